// convert.cpp - the two one-way byte maps between Windows-1250 and ISO-8859-2.
//
// Each map is a 256-entry table built at compile time from the six byte pairs
// in which the code pages differ; every conversion is one pass through it.
#include "foundation/convert.h"

#include <array>
#include <cstring>

namespace {

using ByteMap = std::array<unsigned char, 256>;

struct BytePair {
    unsigned char from;
    unsigned char to;
};

// The letters Ś Ź ś ź Ą ą, as Windows-1250 byte -> ISO-8859-2 byte.
constexpr BytePair kWinIsoPairs[] = {
    {0x8C, 0xA6}, {0x8F, 0xAC}, {0x9C, 0xB6}, {0x9F, 0xBC}, {0xA5, 0xA1}, {0xB9, 0xB1},
};

// makeMap - identity map with the pairs applied one way (from -> to or back)
constexpr ByteMap makeMap(bool winToIso) {
    ByteMap m{};
    for (unsigned i = 0; i < m.size(); ++i) m[i] = static_cast<unsigned char>(i);
    for (const BytePair& p : kWinIsoPairs) {
        if (winToIso)
            m[p.from] = p.to;
        else
            m[p.to] = p.from;
    }
    return m;
}

constexpr ByteMap kWinToIso = makeMap(true);
constexpr ByteMap kIsoToWin = makeMap(false);

// apply - run len bytes through a map in place
void apply(const ByteMap& map, char* data, std::size_t len) {
    if (data == nullptr) return;
    for (std::size_t i = 0; i < len; ++i)
        data[i] = static_cast<char>(map[static_cast<unsigned char>(data[i])]);
}

// fieldLength - length of the text in a field: up to its zero byte or its width
std::size_t fieldLength(const char* field, std::size_t width) {
    if (field == nullptr) return 0;
    const void* zero = std::memchr(field, 0, width);
    return zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - field) : width;
}

}  // namespace

void CONVERT::winToIso(char* text) const {
    if (text) apply(kWinToIso, text, std::strlen(text));
}

void CONVERT::isoToWin(char* text) const {
    if (text) apply(kIsoToWin, text, std::strlen(text));
}

void CONVERT::winToIso(char* data, std::size_t len) const { apply(kWinToIso, data, len); }

void CONVERT::isoToWin(char* data, std::size_t len) const { apply(kIsoToWin, data, len); }

void CONVERT::winToIsoField(char* field, std::size_t width) const {
    apply(kWinToIso, field, fieldLength(field, width));
}

void CONVERT::isoToWinField(char* field, std::size_t width) const {
    apply(kIsoToWin, field, fieldLength(field, width));
}

unsigned char CONVERT::winToIsoByte(unsigned char b) { return kWinToIso[b]; }

unsigned char CONVERT::isoToWinByte(unsigned char b) { return kIsoToWin[b]; }
