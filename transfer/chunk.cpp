// chunk.cpp - Chunk and AllowedTypes (see chunk.h for the contract).
//
// One heap block per payload: a small head (reference count, size, type)
// followed by the payload. Size and type sit next to each other in the head
// in wire order, so the 8-byte header goes to the socket straight from the
// block. The block is allocated zero-filled and rounded up to whole int32
// words, never less than one word.
#include "transfer/chunk.h"

#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/sockio.h"

static_assert(std::endian::native == std::endian::little,
              "chunks are written as raw memory: the wire is little-endian");

struct Chunk::Block {
    int32_t refs;
    int32_t size;  // followed directly by type: the wire header
    int32_t type;

    char* payload() { return reinterpret_cast<char*>(this + 1); }
    char* header() { return reinterpret_cast<char*>(&size); }
};

namespace {
constexpr int kHeaderBytes = 8;
}  // namespace

// allocate - zero-filled block for len payload bytes; null when it cannot be had
Chunk::Block* Chunk::allocate(int len, int type) {
    static_assert(sizeof(Block) == 12 && offsetof(Block, size) == 4 && offsetof(Block, type) == 8,
                  "the wire header is the block's size and type, back to back");
    if (len < 0) len = 0;
    size_t words = (static_cast<size_t>(len) + 3) / 4;
    if (words == 0) words = 1;
    void* raw = std::calloc(1, sizeof(Block) + words * 4);
    if (!raw) return nullptr;
    Block* b = static_cast<Block*>(raw);
    b->refs = 1;
    b->size = len;
    b->type = type;
    return b;
}

// adopt - release the present block and take over a fresh one
void Chunk::adopt(Block* fresh) {
    if (--block_->refs == 0) std::free(block_);
    block_ = fresh;
}

// Chunk - new zero-filled block
Chunk::Chunk(int len, int type) : block_(allocate(len, type)) {
    if (!block_) throw std::bad_alloc();
}

// Chunk - new block copied from src
Chunk::Chunk(int len, const void* src, int type) : Chunk(len, type) {
    if (src && block_->size > 0) std::memcpy(block_->payload(), src, block_->size);
}

// Chunk - path chunk: file form, NUL, one more zero byte
Chunk::Chunk(const Path& p) : block_(nullptr) {
    Path copy(p);
    const char* text = copy.AsFile();
    size_t len = std::strlen(text);
    if (len > static_cast<size_t>(kChunkPlainLimit)) throw std::bad_alloc();
    block_ = allocate(static_cast<int>(len) + 2, ChTypePath);
    if (!block_) throw std::bad_alloc();
    std::memcpy(block_->payload(), text, len);
}

// Chunk - share the other's block
Chunk::Chunk(const Chunk& other) : block_(other.block_) { ++block_->refs; }

// operator= - share the other's block, releasing this one
Chunk& Chunk::operator=(const Chunk& other) {
    if (block_ == other.block_) return *this;
    ++other.block_->refs;
    adopt(other.block_);
    return *this;
}

// ~Chunk - release the block; the last owner frees it
Chunk::~Chunk() {
    if (--block_->refs == 0) std::free(block_);
}

// Size - payload bytes
int Chunk::Size() const { return block_->size; }

// GetType - type code
int Chunk::GetType() const { return block_->type; }

// operator char* - the payload
Chunk::operator char*() const { return block_->payload(); }

// as_int - the payload as int32 words
int32_t* Chunk::as_int() const { return reinterpret_cast<int32_t*>(block_->payload()); }

// send - header then payload, each in one fullsend
int Chunk::send(unsigned sock, int flags) {
    if (fullsend(sock, block_->header(), kHeaderBytes, flags) != 0) return -1;
    if (fullsend(sock, block_->payload(), block_->size, flags) != 0) return -1;
    return 0;
}

// receive - the one receive path: header, checks, allocation, payload
int Chunk::receive(unsigned sock, const AllowedTypes* types, int max, int flags) {
    int32_t head[2];
    if (fullrecv(sock, reinterpret_cast<char*>(head), kHeaderBytes, flags) != 0) return -1;
    const int32_t size = head[0];
    const int32_t type = head[1];
    if (size < 0 || size > max) return -1;
    if (types && !types->IsValid(type)) return -1;
    Block* fresh = allocate(size, type);
    if (!fresh) return -1;
    adopt(fresh);
    return fullrecv(sock, block_->payload(), size, flags) == 0 ? 0 : -1;
}

// recv - plain receive, bounded by kChunkPlainLimit
int Chunk::recv(unsigned sock, int flags) { return receive(sock, nullptr, kChunkPlainLimit, flags); }

// recv - typed receive: size at most max, type in types
int Chunk::recv(unsigned sock, const AllowedTypes& types, int max, int flags) {
    return receive(sock, &types, max, flags);
}

// sende - send or raise
void Chunk::sende(unsigned sock, int flags) {
    if (send(sock, flags) != 0) throw static_cast<const char*>(kChunkSendError);
}

// recve - receive or raise
void Chunk::recve(unsigned sock, int flags) {
    if (recv(sock, flags) != 0) throw static_cast<const char*>(kChunkRecvError);
}

// operator Path - the text up to its NUL or the payload's end, as a '/' path
Chunk::operator Path() const {
    if (block_->type != ChTypePath) throw static_cast<const char*>(kChunkNotPathError);
    const char* text = block_->payload();
    std::string s(text, strnlen(text, static_cast<size_t>(block_->size)));
    return Path(s.c_str(), '/');
}

// AddToFile - the wire layout into a stream
int Chunk::AddToFile(FILE* f) const {
    if (std::fwrite(block_->header(), kHeaderBytes, 1, f) != 1) return -1;
    if (std::fwrite(block_->payload(), static_cast<size_t>(block_->size), 1, f) != 1) return -2;
    return 0;
}

// TakeFromFile - the wire layout out of a stream; a bad size reads nothing
int Chunk::TakeFromFile(FILE* f) {
    int32_t head[2];
    if (std::fread(head, kHeaderBytes, 1, f) != 1) return -1;
    if (head[0] < 0 || head[0] > kChunkPlainLimit) return -2;
    Block* fresh = allocate(head[0], head[1]);
    if (!fresh) return -2;
    adopt(fresh);
    if (std::fread(block_->payload(), static_cast<size_t>(block_->size), 1, f) != 1) return -2;
    return 0;
}

// AllowedTypes - {t}: capacity 1, step 100
AllowedTypes::AllowedTypes(int t) : TTablica1D<int>(1, 100) { *this += t; }

// AllowedTypes - {a, b}: capacity 2, step 100
AllowedTypes::AllowedTypes(int a, int b) : TTablica1D<int>(2, 100) {
    *this += a;
    *this += b;
}

// AllowedTypes - element copy into capacity 10, step 10
AllowedTypes::AllowedTypes(const AllowedTypes& other) : TTablica1D<int>(10, 10) {
    for (int i = 0; i < other.Numitem(); ++i) *this += other[i];
}

// IsValid - empty accepts all; otherwise membership
bool AllowedTypes::IsValid(int type) const {
    if (Numitem() == 0) return true;
    for (int i = 0; i < Numitem(); ++i)
        if ((*this)[i] == type) return true;
    return false;
}
