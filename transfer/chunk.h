// chunk.h - Chunk, the typed, reference-counted message of the manager link,
// and AllowedTypes, the set of types a receiver accepts.
//
// Wire format of one chunk (also the file layout of AddToFile/TakeFromFile):
//   offset 0  int32 LE  size: payload bytes
//   offset 4  int32 LE  type code (transfer/chunktypes.h)
//   offset 8  size bytes of payload
// No magic, no checksum, no padding between consecutive chunks.
//
// Interface:
//   Chunk c(len, type)           new payload of len bytes, zero-filled
//   Chunk c(len, src, type)      new payload copied from src
//   Chunk p(path)                path chunk (type 17): text, NUL, one more 0
//   copies share one block      (a byte written through one handle is seen
//                                through every copy; the last owner frees it)
//   Size(), GetType(), (char*)c, as_int()
//   send / recv / typed recv     0 or -1
//   sende / recve                the same, raising the fixed text on failure
//   (Path)c                      the path a type-17 chunk carries
//   AddToFile / TakeFromFile     one chunk to/from a stream: 0, -1, -2
//
// Contract:
// - An announced size is never trusted: a receive refuses a negative size and
//   a size above its limit (the typed receive's `max`, the plain receive's
//   kChunkPlainLimit) before allocating anything, and a failed allocation is
//   a failed receive. A refused or failed header leaves the handle untouched;
//   a payload that breaks off leaves the new, zero-filled, partly read block.
// - Payloads are zero-filled at creation, and the block holds the payload
//   rounded up to whole int32 words (at least one), so as_int()[0] and every
//   word the payload touches can be read without leaving the block; bytes
//   past Size() read as zero.
// - The raising forms throw `const char*` pointing at one of the fixed
//   Windows-1250 texts below; nothing in the chunk layer catches them.
// - A chunk belongs to one thread; the reference count is a plain integer.
#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/path.h"
#include "foundation/tablica.h"
#include "transfer/chunktypes.h"

// The texts the raising forms throw (Windows-1250 bytes).
inline constexpr const char kChunkSendError[] =
    "B\xB3\xB9"
    "d podsystemu sieci.\nNie powiod\xB3"
    "a si\xEA pr\xF3"
    "ba wys\xB3"
    "ania danych";
inline constexpr const char kChunkRecvError[] =
    "B\xB3\xB9"
    "d testu zgodno\x9C"
    "ci danych\npodczas odbierania danych.";
inline constexpr const char kChunkNotPathError[] =
    "Dana nie jest oczekiwan\xB9 dan\xB9\n Chunk::operator Path ()";

// Largest payload the plain receive accepts. It is used before the manager
// has proved its password, so it is bounded too, far above any real chunk
// (the largest are key tables of 8 bytes per record).
inline constexpr int kChunkPlainLimit = 64 * 1024 * 1024;

// AllowedTypes - the type codes a receiver accepts; an empty set accepts all.
class AllowedTypes : public TTablica1D<int> {
  public:
    // AllowedTypes - the set {t}
    explicit AllowedTypes(int t);
    // AllowedTypes - the set {a, b}
    AllowedTypes(int a, int b);
    // AllowedTypes - an element-by-element copy
    AllowedTypes(const AllowedTypes& other);
    AllowedTypes& operator=(const AllowedTypes& other) = default;

    // IsValid - true when the set is empty or holds type
    bool IsValid(int type) const;
};

class Chunk {
  public:
    // Chunk - new block of len zero bytes (a negative len counts as 0)
    explicit Chunk(int len = 0, int type = ChTypePlain);
    // Chunk - new block holding a copy of len bytes from src
    Chunk(int len, const void* src, int type);
    // Chunk - path chunk of type 17: the file form of p, NUL, one more 0
    explicit Chunk(const Path& p);
    // Chunk - share the other's block
    Chunk(const Chunk& other);
    // operator= - release this block, share the other's
    Chunk& operator=(const Chunk& other);
    // ~Chunk - release the block
    ~Chunk();

    // Size - payload bytes
    int Size() const;
    // GetType - type code
    int GetType() const;
    // operator char* - the payload bytes
    operator char*() const;
    // as_int - the payload as int32 words (word 0 always readable)
    int32_t* as_int() const;

    // send - header, then payload; 0 or -1
    int send(unsigned sock, int flags);
    // recv - one chunk of any type, at most kChunkPlainLimit bytes; 0 or -1
    int recv(unsigned sock, int flags);
    // recv - one chunk of at most max bytes and of a type in types; 0 or -1
    int recv(unsigned sock, const AllowedTypes& types, int max, int flags);
    // sende - send, raising kChunkSendError on failure
    void sende(unsigned sock, int flags);
    // recve - plain recv, raising kChunkRecvError on failure
    void recve(unsigned sock, int flags);

    // operator Path - the path of a type-17 chunk; other types raise
    operator Path() const;

    // AddToFile - write the chunk: 0, -1 header not written, -2 payload not written
    int AddToFile(FILE* f) const;
    // TakeFromFile - read one chunk: 0, -1 header not read, -2 payload not read
    int TakeFromFile(FILE* f);

  private:
    struct Block;
    static Block* allocate(int len, int type);
    int receive(unsigned sock, const AllowedTypes* types, int max, int flags);
    void adopt(Block* fresh);

    Block* block_;
};
