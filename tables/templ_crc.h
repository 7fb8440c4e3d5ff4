// templ_crc.h - the table checksum both ends of the manager link compute to
// tell whether their copies of a table are equal.
//
// Interface:
//   calccrc16(data, len, crc)   one checksum step over len bytes from crc
//   calcallcrc(table)           the checksum of a whole table file: its
//                               header, then every slot in ascending order,
//                               free slots included; -1 when a read fails
//   kCrcModulus                 34833: every checksum lies in 0..34832
//
// Contract: the checksum is the remainder of the table's bytes, read as one
// big base-256 number, divided by kCrcModulus (it is no polynomial CRC,
// whatever the name says). Values are computed on unsigned words wide
// enough for every step and stay below the modulus, so nothing overflows.
// The table is read through its own read and readheader; its error text
// reports a failed read.
#pragma once

#include <cstdint>

#include "tables/templ.h"

inline constexpr uint32_t kCrcModulus = 34833;

// calccrc16 - crc = (crc * 256 + b) mod 34833 for every byte b of data
inline int calccrc16(const void* data, int len, int crc) {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    uint64_t c = static_cast<uint32_t>(crc) % kCrcModulus;
    int k = 0;
    // Four bytes a step give the same remainder as four single steps: c stays
    // below 2^16, so c * 2^32 plus the four bytes stays below 2^48.
    for (; k + 4 <= len; k += 4) {
        const uint64_t word = (uint64_t{p[k]} << 24) | (uint64_t{p[k + 1]} << 16) |
                              (uint64_t{p[k + 2]} << 8) | uint64_t{p[k + 3]};
        c = ((c << 32) | word) % kCrcModulus;
    }
    for (; k < len; ++k) c = (c * 256u + p[k]) % kCrcModulus;
    return static_cast<int>(c);
}

// calcallcrc - the checksum of header and every slot; -1 when one cannot be read
template <class H, class I, int HID>
int calcallcrc(PLIKTABLICA<H, I, HID>& table) {
    H h{};
    table.readheader(&h);
    if (!table.allokie()) return -1;
    int crc = calccrc16(&h, static_cast<int>(sizeof h), 0);
    for (long i = 0; i < table.numitems(); ++i) {
        I rec{};
        table.read(&rec, i);
        if (!table.allokie()) return -1;
        crc = calccrc16(&rec, static_cast<int>(sizeof rec), crc);
    }
    return crc;
}
