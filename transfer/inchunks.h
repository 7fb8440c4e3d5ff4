// inchunks.h - containers that put structured data into chunks.
//
// Interface:
//   TChunkSingle<T, N>        one plain struct T as one chunk of type N
//     TChunkSingle()            empty placeholder of type 0
//     TChunkSingle(t)           a copy of t's bytes
//     (T)single                 T from the payload's first sizeof(T) bytes
//   ChTTablica1D<T, N>        a TTablica1D<T> that is one chunk of type N:
//                               int32 count, int32 capacity, int32 step (the
//                               sender's; the receiver ignores both), then
//                               count raw elements; size 12 + count*sizeof(T)
//     (Chunk)array              the chunk
//     ChTTablica1D(chunk)       the array back (capacity 10, step 10)
//   TChunkTable<T, L, H>      a TTablica1D of chunks (T is Chunk or derived)
//                               on the wire as a count chunk of type H (one
//                               int32) and then one chunk per element
//     send(sock, flags)         count chunk, then every element, even after a
//                               failure; the sum of the results (0: all sent)
//     recv(sock, flags)         count chunk (type H, exactly 4 bytes), then
//                               count elements of an accepted type and at
//                               most L bytes each, into positions 0..count-1
//
// Contract:
// - Elements and structs are plain fixed-size data copied as raw bytes.
// - Nothing is read past a payload: a TChunkSingle payload shorter than T
//   gives a T whose missing bytes are zero; a ChTTablica1D chunk whose count
//   is negative or larger than its payload takes only the whole elements
//   present (none for a negative count); a wrong type or a payload under 12
//   bytes gives an empty array.
// - TChunkTable::recv trusts no announced count: the array grows one
//   element per element received, and the receive stops at the first element
//   that fails or is refused (the stream is out of step from there on),
//   counting every element not received as -1. A missing, refused, short or
//   negative count chunk gives -1 and receives no element. Positions from
//   count on keep what they held; a refused position keeps its old content.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "foundation/tablica.h"
#include "transfer/chunk.h"

template <class T, int N>
class TChunkSingle : public Chunk {
    static_assert(std::is_trivially_copyable_v<T>, "a single chunk carries raw bytes");

  public:
    // TChunkSingle - empty placeholder of type 0
    TChunkSingle() : Chunk(0, ChTypeEmpty) {}
    // TChunkSingle - a copy of t's bytes under type N
    TChunkSingle(const T& t) : Chunk(static_cast<int>(sizeof(T)), &t, N) {}

    // operator T - T from the payload; bytes the payload lacks are zero
    operator T() const {
        T t;
        std::memset(static_cast<void*>(&t), 0, sizeof(T));
        size_t n = std::min(static_cast<size_t>(Size()), sizeof(T));
        std::memcpy(static_cast<void*>(&t), static_cast<const char*>(*this), n);
        return t;
    }
};

template <class T, int N>
class ChTTablica1D : public TTablica1D<T> {
    static_assert(std::is_trivially_copyable_v<T>, "array chunks carry raw bytes");
    static constexpr int kHead = 12;

  public:
    // ChTTablica1D - empty array with the given capacity and step
    ChTTablica1D(int initial = 10, int step = 10) : TTablica1D<T>(initial, step) {}
    ChTTablica1D(const ChTTablica1D& other) = default;
    ChTTablica1D& operator=(const ChTTablica1D& other) = default;
    ~ChTTablica1D() = default;

    // ChTTablica1D - the array a type-N chunk carries; anything else: empty
    explicit ChTTablica1D(const Chunk& c) : TTablica1D<T>(10, 10) {
        if (c.GetType() != N || c.Size() < kHead) return;
        const char* p = c;
        int32_t count;
        std::memcpy(&count, p, sizeof count);
        if (count <= 0) return;
        size_t whole = static_cast<size_t>(c.Size() - kHead) / sizeof(T);
        int n = static_cast<int>(std::min(static_cast<size_t>(count), whole));
        if (n == 0) return;
        (*this)[n - 1];  // grows once and makes n elements
        std::memcpy(static_cast<void*>(this->Data()), p + kHead, static_cast<size_t>(n) * sizeof(T));
    }

    // operator Chunk - count, capacity, step, then the elements
    operator Chunk() const {
        const int n = this->Numitem();
        size_t bytes = kHead + static_cast<size_t>(n) * sizeof(T);
        if (bytes > static_cast<size_t>(INT32_MAX)) throw std::bad_alloc();
        Chunk c(static_cast<int>(bytes), N);
        int32_t head[3] = {n, this->Capacity(), this->Step()};
        char* p = c;
        std::memcpy(p, head, sizeof head);
        if (n > 0) std::memcpy(p + kHead, static_cast<const void*>(this->Data()), bytes - kHead);
        return c;
    }
};

template <class T, int L, int H>
class TChunkTable : public TTablica1D<T> {
    static_assert(std::is_base_of_v<Chunk, T>, "a chunk table holds chunks");

  public:
    // TChunkTable - empty table accepting the element types in types
    TChunkTable(const AllowedTypes& types, int initial, int step)
        : TTablica1D<T>(initial, step), types_(types) {}

    // send - count chunk, then every element; sum of the results
    int send(unsigned sock, int flags) {
        const int n = this->Numitem();
        Chunk count(4, H);
        count.as_int()[0] = n;
        int sum = count.send(sock, flags);
        for (int i = 0; i < n; ++i) sum += (*this)[i].send(sock, flags);
        return sum;
    }

    // recv - count chunk, then the elements; 0, or minus those not received
    int recv(unsigned sock, int flags) {
        Chunk count;
        if (count.recv(sock, AllowedTypes(H), 4, flags) != 0 || count.Size() != 4) return -1;
        const int32_t n = count.as_int()[0];
        if (n < 0) return -1;
        for (int32_t i = 0; i < n; ++i) {
            if ((*this)[i].recv(sock, types_, L, flags) != 0) return -(n - i);
        }
        return 0;
    }

  private:
    AllowedTypes types_;
};
