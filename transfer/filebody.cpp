// filebody.cpp - file requests, file bodies, their tables and GenStatus
// (see filebody.h for the contract).
#include "transfer/filebody.h"

#include <sys/stat.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

}  // namespace

// GenStatus - the status word
in_status GenStatus(int value) { return in_status{value}; }

// ChFileReq - empty placeholder
ChFileReq::ChFileReq() : Chunk(0, ChTypeEmpty) {}

// ChFileReq - name, NUL, one more zero byte (the block is zero-filled)
ChFileReq::ChFileReq(const char* name) : Chunk(0, ChTypeEmpty) {
    if (!name) name = "";
    size_t len = std::strlen(name);
    if (len > static_cast<size_t>(INT_MAX - 2)) throw std::bad_alloc();
    // The block is zero-filled: the two bytes after the name are the zeros.
    Chunk::operator=(Chunk(static_cast<int>(len) + 2, ChTypeFileReq));
    std::memcpy(static_cast<char*>(*this), name, len);
}

// ChFileBody - empty placeholder
ChFileBody::ChFileBody() : Chunk(0, ChTypeEmpty) {}

// ChFileBody - the whole regular file, or the empty "not read" chunk
ChFileBody::ChFileBody(const char* path) : Chunk(0, ChTypePlain) {
    if (!path) return;
    FilePtr f(std::fopen(path, "rb"));
    if (!f) return;
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (st.st_size < 0 || st.st_size > INT_MAX) return;
    const int size = static_cast<int>(st.st_size);
    Chunk body(size, ChTypeFileBody);
    if (size > 0 && std::fread(static_cast<char*>(body), static_cast<size_t>(size), 1, f.get()) != 1) return;
    Chunk::operator=(body);
}

// Save - write the whole content over path
int ChFileBody::Save(const char* path) const {
    if (GetType() != ChTypeFileBody) return -1;
    FILE* f = path ? std::fopen(path, "wb") : nullptr;
    if (!f) return -2;
    bool whole = std::fwrite(static_cast<const char*>(*this), static_cast<size_t>(Size()), 1, f) == 1;
    if (std::fclose(f) != 0) whole = false;
    return whole ? 0 : -3;
}

// ChFileReqTable - one request per path in order
ChFileReqTable::ChFileReqTable(const TTablica1D<Path>& paths, int /*unused*/, int factor)
    : TChunkTable(AllowedTypes(ChTypeFileReq), factor * paths.Numitem(), 100) {
    for (int i = 0; i < paths.Numitem(); ++i) {
        Path name(paths[i]);
        *this += ChFileReq(name.AsFile());
    }
}

// ChFileBodyTable - bodies or empty answers
ChFileBodyTable::ChFileBodyTable(int initial, int step)
    : TChunkTable(AllowedTypes(ChTypeFileBody, ChTypeEmpty), initial, step) {}

// ChPathTable - path chunks or empty answers
ChPathTable::ChPathTable(int initial, int step)
    : TChunkTable(AllowedTypes(ChTypePath, ChTypeEmpty), initial, step) {}

// operator TTablica1D<Path> - each element converted; type 0 raises
ChPathTable::operator TTablica1D<Path>() const {
    TTablica1D<Path> out(10, 10);
    for (int i = 0; i < Numitem(); ++i) out += static_cast<Path>((*this)[i]);
    return out;
}
