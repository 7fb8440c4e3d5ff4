// filebody.h - files as chunks: requests, bodies, tables of them, and the
// one-word status a server sends after each step.
//
// Interface:
//   ChFileReq(name)          type 13: name, NUL, one more 0 (size len + 2)
//   ChFileBody(path)         type 14 holding the whole file, byte for byte,
//                            no terminator; a file that cannot be read whole
//                            (missing, unreadable, a directory, one that
//                            shrinks while read) gives the empty type-2 chunk
//   body.Save(path)          0 written whole; -1 not a type-14 body (nothing
//                            touched); -2 cannot open for "wb"; -3 not written
//                            whole (an empty body also gives -3, after
//                            creating the file empty)
//   ChFileReqTable(paths, a, b)   one request per path (its file form), sent
//                            as a count chunk of type 7 and the requests
//   ChFileBodyTable(i, s)    received: count type 7, bodies {14, 0} of at
//                            most 1000000 bytes
//   ChPathTable(i, s)        received: count type -17, paths {17, 0} of at
//                            most 10000 bytes; converts to TTablica1D<Path>
//                            (an element of type 0 raises kChunkNotPathError)
//   GenStatus(v)             in_status holding v (0 success, -1 failure)
//
// Contract: a body's content is not a text; readers stop at Size(). Save
// leaves no file open on any path. The tables' receive rules are those of
// TChunkTable (transfer/inchunks.h).
#pragma once

#include <cstdint>
#include <cstddef>

#include "foundation/path.h"
#include "foundation/tablica.h"
#include "transfer/chunk.h"
#include "transfer/inchunks.h"

// in_status - payload of a type-11 status chunk
struct in_status {
    int32_t status;  // 0 success, -1 failure
};
static_assert(sizeof(in_status) == 4 && offsetof(in_status, status) == 0);

// GenStatus - an in_status holding value
in_status GenStatus(int value);

class ChFileReq : public Chunk {
  public:
    // ChFileReq - empty chunk of type 0
    ChFileReq();
    // ChFileReq - request for name: its bytes, NUL, one more 0
    explicit ChFileReq(const char* name);
};

class ChFileBody : public Chunk {
  public:
    // ChFileBody - empty chunk of type 0
    ChFileBody();
    // ChFileBody - the whole file at path, or the empty type-2 chunk
    explicit ChFileBody(const char* path);

    // Save - write the content over path: 0, -1, -2, -3
    int Save(const char* path) const;
};

// Largest element payloads the three tables accept.
inline constexpr int kFileReqLimit = 1000;
inline constexpr int kFileBodyLimit = 1000000;
inline constexpr int kPathLimit = 10000;

class ChFileReqTable : public TChunkTable<ChFileReq, kFileReqLimit, ChTypeCount> {
  public:
    // ChFileReqTable - one request per path; capacity factor * paths, step 100
    ChFileReqTable(const TTablica1D<Path>& paths, int unused, int factor);
};

class ChFileBodyTable : public TChunkTable<ChFileBody, kFileBodyLimit, ChTypeCount> {
  public:
    // ChFileBodyTable - empty table accepting bodies and empty answers
    ChFileBodyTable(int initial, int step);
};

class ChPathTable : public TChunkTable<Chunk, kPathLimit, ChTypePathCount> {
  public:
    // ChPathTable - empty table accepting path chunks and empty answers
    ChPathTable(int initial, int step);

    // operator TTablica1D<Path> - element i as a path, in index order
    operator TTablica1D<Path>() const;
};
