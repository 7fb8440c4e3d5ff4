// convert_test.cpp - the Windows-1250 / ISO-8859-2 byte maps.
//
// The whole 256-byte table of each direction is compared with the six byte
// pairs written out here; Polish letters are cross-checked against the C
// library's iconv, a converter that shares nothing with the code under test.
#include "foundation/convert.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

struct Pair {
    unsigned char from;
    unsigned char to;
};

// Windows-1250 -> ISO-8859-2 for Ś Ź ś ź Ą ą.
const Pair kWinIso[] = {{0x8C, 0xA6}, {0x8F, 0xAC}, {0x9C, 0xB6}, {0x9F, 0xBC}, {0xA5, 0xA1}, {0xB9, 0xB1}};
// ISO-8859-2 -> Windows-1250 for the same letters.
const Pair kIsoWin[] = {{0xA6, 0x8C}, {0xAC, 0x8F}, {0xB6, 0x9C}, {0xBC, 0x9F}, {0xA1, 0xA5}, {0xB1, 0xB9}};

// expected - the map entry for b under the given pairs
unsigned char expected(const Pair (&pairs)[6], unsigned b) {
    for (const Pair& p : pairs)
        if (p.from == b) return p.to;
    return static_cast<unsigned char>(b);
}

// allBytes - the 256 byte values in order
std::string allBytes() {
    std::string s(256, '\0');
    for (unsigned i = 0; i < 256; ++i) s[i] = static_cast<char>(i);
    return s;
}

// viaIconv - convert with the C library, or "" when it cannot convert
std::string viaIconv(const char* from, const char* to, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::vector<char> inbuf(in.begin(), in.end());
    std::vector<char> outbuf(in.size() * 4 + 4);
    char* ip = inbuf.data();
    char* op = outbuf.data();
    size_t il = inbuf.size(), ol = outbuf.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "";
    return std::string(outbuf.data(), op);
}

TEST(Convert, WholeTableEachDirection) {
    CONVERT c;
    std::string w = allBytes();
    c.winToIso(w.data(), w.size());
    std::string i = allBytes();
    c.isoToWin(i.data(), i.size());
    for (unsigned b = 0; b < 256; ++b) {
        EXPECT_EQ(static_cast<unsigned char>(w[b]), expected(kWinIso, b)) << "winToIso byte " << b;
        EXPECT_EQ(static_cast<unsigned char>(i[b]), expected(kIsoWin, b)) << "isoToWin byte " << b;
        EXPECT_EQ(CONVERT::winToIsoByte(static_cast<unsigned char>(b)), expected(kWinIso, b));
        EXPECT_EQ(CONVERT::isoToWinByte(static_cast<unsigned char>(b)), expected(kIsoWin, b));
    }
}

TEST(Convert, MapsAreOneWayNotSwaps) {
    CONVERT c;
    // The target bytes of one direction are left alone by that direction.
    std::string isoTargets = "\xA6\xAC\xB6\xBC\xA1\xB1";
    c.winToIso(isoTargets.data());
    EXPECT_EQ(isoTargets, "\xA6\xAC\xB6\xBC\xA1\xB1");
    std::string winTargets = "\x8C\x8F\x9C\x9F\xA5\xB9";
    c.isoToWin(winTargets.data());
    EXPECT_EQ(winTargets, "\x8C\x8F\x9C\x9F\xA5\xB9");
}

TEST(Convert, ZeroTerminatedTexts) {
    struct Case {
        const char* name;
        std::string in;
        std::string toIso;
        std::string toWin;
    };
    const Case cases[] = {
        {"empty", "", "", ""},
        {"ascii", "Abc 123 ~", "Abc 123 ~", "Abc 123 ~"},
        {"zrodlo",
         "\x8Fr\xF3"
         "d\xB3o",
         "\xACr\xF3"
         "d\xB3o",
         "\x8Fr\xF3"
         "d\xB3o"},
        {"plus-minus byte", "\xB1", "\xB1", "\xB9"},
    };
    CONVERT c;
    for (const Case& k : cases) {
        std::string a = k.in;
        c.winToIso(a.data());
        EXPECT_EQ(a, k.toIso) << k.name;
        std::string b = a;
        c.isoToWin(b.data());
        EXPECT_EQ(b, k.toWin) << k.name;
    }
}

TEST(Convert, StopsAtTheZeroOrTheWidth) {
    CONVERT c;
    // A text form stops at its zero; the bytes behind it stay Windows-1250.
    char text[4] = {'\x8C', '\0', '\x8C', '\0'};
    c.winToIso(text);
    EXPECT_EQ(std::string(text, 4), std::string("\xA6\0\x8C\0", 4));

    // A full field with no zero: only its width is converted, not the guard.
    char field[5] = {'\x8C', '\x8C', '\x8C', '\x8C', '\x8C'};
    c.winToIsoField(field, 4);
    EXPECT_EQ(std::string(field, 5), "\xA6\xA6\xA6\xA6\x8C");
    // A field with a zero inside its width stops there.
    char field2[4] = {'\xB9', '\0', '\xB9', '\xB9'};
    c.winToIsoField(field2, 4);
    EXPECT_EQ(std::string(field2, 4), std::string("\xB1\0\xB9\xB9", 4));
    c.isoToWinField(field, 2);
    EXPECT_EQ(std::string(field, 5), "\x8C\x8C\xA6\xA6\x8C");

    // A length form goes over embedded zeros up to the length, no further.
    char body[5] = {'\x9C', '\0', '\x9F', '\xA5', '\x8F'};
    c.winToIso(body, 4);
    EXPECT_EQ(std::string(body, 5), std::string("\xB6\0\xBC\xA1\x8F", 5));
    c.isoToWin(body, 4);
    EXPECT_EQ(std::string(body, 5), std::string("\x9C\0\x9F\xA5\x8F", 5));

    // Null pointers are left alone.
    c.winToIso(nullptr);
    c.isoToWin(nullptr, 3);
    c.winToIsoField(nullptr, 3);
}

// Every Polish letter, small and capital, in Windows-1250.
const std::string kPolishWin = "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF";

TEST(Convert, PolishLettersAgreeWithIconv) {
    const std::string iso = viaIconv("CP1250", "ISO-8859-2", kPolishWin);
    ASSERT_EQ(iso.size(), kPolishWin.size()) << "iconv lacks CP1250 or ISO-8859-2";
    CONVERT c;
    std::string a = kPolishWin;
    c.winToIso(a.data());
    EXPECT_EQ(a, iso);
    std::string b = iso;
    c.isoToWin(b.data());
    EXPECT_EQ(b, kPolishWin);
    EXPECT_EQ(viaIconv("ISO-8859-2", "CP1250", iso), kPolishWin);
}

TEST(Convert, ChangedBytesAgreeWithIconv) {
    // Every byte a map changes is a letter both code pages hold, and iconv
    // converts it the same way.
    for (unsigned b = 0x80; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        const unsigned char toIso = CONVERT::winToIsoByte(static_cast<unsigned char>(b));
        if (toIso != b) {
            EXPECT_EQ(viaIconv("CP1250", "ISO-8859-2", one), std::string(1, static_cast<char>(toIso)))
                << "byte " << b;
        }
        const unsigned char toWin = CONVERT::isoToWinByte(static_cast<unsigned char>(b));
        if (toWin != b) {
            EXPECT_EQ(viaIconv("ISO-8859-2", "CP1250", one), std::string(1, static_cast<char>(toWin)))
                << "byte " << b;
        }
    }
}

TEST(Convert, SentenceRoundTrip) {
    // "Zażółć gęślą jaźń. ŚŹĄ" in Windows-1250.
    const std::string win = "Za\xBF\xF3\xB3\xE6 g\xEA\x9C\x6C\xB9 ja\x9F\xF1. \x8C\x8F\xA5";
    const std::string iso = viaIconv("CP1250", "ISO-8859-2", win);
    ASSERT_FALSE(iso.empty());
    CONVERT c;
    std::string t = win;
    c.winToIso(t.data(), t.size());
    EXPECT_EQ(t, iso);
    c.isoToWin(t.data(), t.size());
    EXPECT_EQ(t, win);
}

}  // namespace
