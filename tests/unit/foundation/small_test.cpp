// small_test.cpp - the byte-string and line helpers, byte for byte.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/itoa.h"
#include "foundation/small.h"

namespace {

// strupr: a..z only; bytes of the Polish code pages stay as they are.
TEST(Small, StruprChangesOnlyAsciiLowerCase) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"abc", "ABC"},
        {"\xB1"
         "bc",
         "\xB1"
         "BC"},  // ISO-8859-2 a-ogonek, then ASCII
        {"\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF", "\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"},
        {"a-z{`}0", "A-Z{`}0"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string buf = c.in;
        EXPECT_EQ(strupr(buf.data()), buf.data());
        EXPECT_EQ(buf, c.out) << c.in;
    }
    EXPECT_EQ(strupr(nullptr), nullptr);
}

// strrep and strcxc replace every occurrence in either direction.
TEST(Small, ReplaceForwardAndBackward) {
    struct Case {
        const char* in;
        char from, to;
        const char* out;
    } cases[] = {
        {"a\\b\\c", '\\', '/', "a/b/c"},
        {"///", '/', '\\', "\\\\\\"},
        {"abc", 'x', 'y', "abc"},
        {"", 'a', 'b', ""},
    };
    for (const Case& c : cases) {
        std::string fwd = c.in, back = c.in;
        strrep(fwd.data(), c.from, c.to);
        strcxc(back.data(), c.from, c.to);
        EXPECT_EQ(fwd, c.out) << c.in;
        EXPECT_EQ(back, c.out) << c.in;
    }
}

// strcnt counts, and tolerates a null pointer.
TEST(Small, StrcntCounts) {
    EXPECT_EQ(strcnt("a.b.c.", '.'), 3);
    EXPECT_EQ(strcnt("abc", '.'), 0);
    EXPECT_EQ(strcnt(nullptr, '.'), 0);
}

// strwos removes blanks and tabs, in place or into another buffer.
TEST(Small, StrwosRemovesBlanksAndTabs) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {" a = b\t", "a=b"}, {"", ""}, {"\t \t", ""}, {"x\ny", "x\ny"},  // only blanks and tabs go
    };
    for (const Case& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        strwos(buf, buf);
        EXPECT_STREQ(buf, c.out) << "in place: " << c.in;
        char other[32] = "garbage";
        strwos(other, c.in);
        EXPECT_STREQ(other, c.out) << c.in;
    }
    char out[4] = "zz";
    strwos(out, nullptr);
    EXPECT_STREQ(out, "");
}

// firstchar skips blanks, tabs and newlines only.
TEST(Small, Firstchar) {
    EXPECT_EQ(firstchar(" \t\nx y"), 'x');
    EXPECT_EQ(firstchar(" \r"), '\r');
    EXPECT_EQ(firstchar(" \t\n"), '\0');
    EXPECT_EQ(firstchar(""), '\0');
    EXPECT_EQ(firstchar(nullptr), '\0');
}

// safestrncpy: at most n-1 bytes, zero bytes up to n, nothing beyond n.
TEST(Small, SafestrncpyPadsAndTerminates) {
    struct Case {
        const char* src;
        int n;
        std::vector<char> expected;  // the first n bytes
    } cases[] = {
        {"abcdef", 4, {'a', 'b', 'c', 0}},
        {"ab", 6, {'a', 'b', 0, 0, 0, 0}},
        {"abc", 4, {'a', 'b', 'c', 0}},
        {"abc", 1, {0}},
        {"", 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::memset(buf, 'X', sizeof buf);
        EXPECT_EQ(safestrncpy(buf, c.src, c.n), buf);
        EXPECT_EQ(std::vector<char>(buf, buf + c.n), c.expected) << c.src << " n=" << c.n;
        EXPECT_EQ(buf[c.n], 'X') << "wrote past n for " << c.src;
    }
}

// setmem takes the length before the value.
TEST(Small, SetmemArgumentOrder) {
    char buf[6] = {1, 1, 1, 1, 1, 1};
    setmem(buf, 4, 'q');
    EXPECT_EQ(std::string(buf, 6), std::string("qqqq\x01\x01"));
}

// streamWith - a temporary stdio stream holding the given bytes
FILE* streamWith(const std::string& bytes) {
    FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return f;
}

// fscanline: splitting long lines, empty lines and the last unterminated line.
TEST(Small, FscanlineSequence) {
    struct Step {
        const char* line;
        int rc;
    };
    struct Case {
        std::string input;
        int n;
        std::vector<Step> steps;
    } cases[] = {
        {"abcdefg\nxy", 5, {{"abcd", 0}, {"efg", 1}, {"xy", -1}}},
        {"", 5, {{"", -1}}},
        {"\n\nab\n", 4, {{"", 3}, {"", 3}, {"ab", 1}, {"", -1}}},
        {"abcd", 5, {{"abcd", 0}, {"", -1}}},
        {"a\r\nb\n", 8, {{"a\r", 5}, {"b", 6}}},
    };
    for (const Case& c : cases) {
        FILE* f = streamWith(c.input);
        for (size_t k = 0; k < c.steps.size(); ++k) {
            char buf[16];
            std::memset(buf, 'X', sizeof buf);
            int rc = fscanline(f, buf, c.n);
            EXPECT_EQ(rc, c.steps[k].rc) << "input " << c.input.size() << " bytes, call " << k;
            EXPECT_STREQ(buf, c.steps[k].line) << "call " << k;
        }
        std::fclose(f);
    }
}

// itoaU writes decimal whatever the radix, and returns the length.
TEST(Itoa, DecimalWhateverTheRadix) {
    struct Case {
        int value, radix;
        const char* text;
    } cases[] = {
        {-5, 16, "-5"},
        {0, 10, "0"},
        {255, 16, "255"},
        {2147483647, 2, "2147483647"},
        {-2147483647 - 1, 10, "-2147483648"},
    };
    for (const Case& c : cases) {
        char buf[kItoaBufSize];
        int n = itoaU(c.value, buf, c.radix);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
    }
}

}  // namespace
