// table_bytes.h - table files built and checked byte by byte, for the tests
// of the table classes.
//
// The fixtures are written from the documented offsets (header size, record
// size, field offsets given as numbers in each test), never through the
// record structs, so a misread offset in the structs cannot pass unnoticed.
//
// Interface:
//   TableBytes t(headerSize, recordSize, id, countOffset);
//   t.put32(at, v), t.putText(at, s)  raw bytes at a file offset
//   t.slot(i)                         file offset of slot i (the file grows)
//   t.live(i), t.freeSlot(i)          numid = i / -10000 (record zero-filled)
//   t.image(), t.save(path)           the bytes / the file, itemsnum = slots made
//   readFile(path), le32(bytes, at)   the bytes of a file, one word of them
//   writeFile(path, bytes)            a file of exactly these bytes
//   pathNames(list)                   the file-form texts of a list of paths
// The directory the files go in is a ScratchDir (scratch_dir.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/path.h"
#include "foundation/tablica.h"
#include "tests/support/scratch_dir.h"

namespace tablebytes {

using Bytes = std::vector<unsigned char>;

// le32 - the little-endian int32 at offset at
inline int32_t le32(const Bytes& b, std::size_t at) {
    if (at + 4 > b.size()) return INT32_MIN;
    uint32_t v =
        uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    return static_cast<int32_t>(v);
}

// readFile - every byte of a file (empty when it cannot be read)
inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// writeFile - a file holding exactly the bytes
inline void writeFile(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// text - the bytes at offset at up to the first zero, at most width of them
inline std::string text(const Bytes& b, std::size_t at, std::size_t width) {
    std::string s;
    for (std::size_t i = at; i < at + width && i < b.size() && b[i] != 0; ++i) s += static_cast<char>(b[i]);
    return s;
}

class TableBytes {
  public:
    // TableBytes - a header of headerSize zero bytes holding the table id
    TableBytes(std::size_t headerSize, std::size_t recordSize, int32_t id, std::size_t countOffset = 4)
        : bytes_(headerSize, 0), header_(headerSize), record_(recordSize), countAt_(countOffset) {
        put32(0, id);
    }

    // put32 - a little-endian int32 at a file offset
    void put32(std::size_t at, int32_t v) {
        grow(at + 4);
        for (int k = 0; k < 4; ++k) bytes_[at + k] = static_cast<unsigned char>(uint32_t(v) >> (8 * k));
    }

    // putText - the bytes of s at a file offset, without a terminating zero
    void putText(std::size_t at, const std::string& s) {
        grow(at + s.size());
        std::memcpy(bytes_.data() + at, s.data(), s.size());
    }

    // slot - file offset of slot i, growing the file to hold it
    std::size_t slot(int i) {
        std::size_t at = header_ + static_cast<std::size_t>(i) * record_;
        grow(at + record_);
        if (i + 1 > slots_) slots_ = i + 1;
        return at;
    }

    // live - slot i zero-filled with numid i; returns its offset
    std::size_t live(int i) {
        std::size_t at = slot(i);
        std::memset(bytes_.data() + at, 0, record_);
        put32(at, i);
        return at;
    }

    // freeSlot - slot i as a free record
    std::size_t freeSlot(int i) {
        std::size_t at = slot(i);
        std::memset(bytes_.data() + at, 0, record_);
        put32(at, -10000);
        return at;
    }

    // image - the file's bytes with itemsnum = the slots made
    Bytes image() {
        put32(countAt_, slots_);
        return bytes_;
    }

    // save - write the file with its slot count
    void save(const std::string& path) { writeFile(path, image()); }

    const Bytes& bytes() const { return bytes_; }

  private:
    void grow(std::size_t n) {
        if (bytes_.size() < n) bytes_.resize(n, 0);
    }

    Bytes bytes_;
    std::size_t header_;
    std::size_t record_;
    std::size_t countAt_;
    int slots_ = 0;
};

// pathNames - the file-form text of every path in the list, in order
inline std::vector<std::string> pathNames(TTablica1D<Path>& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Numitem(); ++i) names.push_back(list[i].AsFile());
    return names;
}

}  // namespace tablebytes
