// cgic_forms_test - the field readers on entries set up in-process.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cgi/cgic.h"

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Each test starts and ends with the shared entry list emptied, so entries left by one test or
// case never reach the next.
class CgicForms : public ::testing::Test {
  protected:
    void SetUp() override { cgiFreeEntries(); }
    void TearDown() override { cgiFreeEntries(); }
    // Replaces the whole entry list with fields in the given order; repeated names stay as
    // separate entries, which the select and search tests rely on.
    static void given(const Fields& fields) {
        cgiFreeEntries();
        for (const auto& [name, value] : fields) cgiAppendEntry(name, value);
    }
};

// readString - cgiFormString into a buffer guarded by canary bytes.
struct StringRead {
    int code;
    std::string text;
    // True when the byte just past the first max bytes no longer holds its canary '#'.
    bool overran;
};
// The buffer starts as 4096 '#' bytes. text is taken up to the first zero the reader writes, and
// overran is checked only for a positive max, since zero or below means no limit. Example: with
// max 10, bytes 0 to 9 may change but buf[10] must stay '#'.
StringRead readString(const char* name, int max, bool newlines = true) {
    std::vector<char> buf(4096, '#');
    int code =
        newlines ? cgiFormString(name, buf.data(), max) : cgiFormStringNoNewlines(name, buf.data(), max);
    std::string text(buf.data());
    bool overran = max > 0 && buf[static_cast<size_t>(max)] != '#';
    return {code, text, overran};
}

// From the cases: a CR LF or LF CR pair becomes one line feed, and every other CR or LF becomes
// one line feed of its own, so "a\r\r\nb" gives two. The no-newlines reader drops them all and
// returns the same code.
TEST_F(CgicForms, StringFoldsLineEndRuns) {
    struct Case {
        const char* value;
        const char* folded;
        const char* dropped;
        int code;
    } cases[] = {
        {"line1\r\nline2\r\n\r\nend", "line1\nline2\n\nend", "line1line2end", 0},
        {"a\nb", "a\nb", "ab", 0},
        {"a\n\nb", "a\n\nb", "ab", 0},
        {"a\r\rb", "a\n\nb", "ab", 0},
        {"a\r\r\nb", "a\n\nb", "ab", 0},
        {"a\n\rb", "a\nb", "ab", 0},
        {"a\r\n", "a\n", "a", 0},
        {"\r\na", "\na", "a", 0},
        {"plain", "plain", "plain", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        given({{"t", c.value}});
        StringRead folded = readString("t", 100);
        EXPECT_EQ(folded.text, c.folded);
        EXPECT_EQ(folded.code, c.code);
        StringRead dropped = readString("t", 100, false);
        EXPECT_EQ(dropped.text, c.dropped);
        EXPECT_EQ(dropped.code, c.code);
    }
    // A value of only "\r\n" gets its own check because the two readers give different codes:
    // folding writes one line feed, while dropping leaves nothing.
    given({{"t", "\r\n"}});
    EXPECT_EQ(readString("t", 100).code, cgiFormSuccess);       // one line feed written
    EXPECT_EQ(readString("t", 100, false).code, cgiFormEmpty);  // nothing written
}

// max counts the terminating zero, so max 10 keeps at most 9 characters. A folded line feed counts
// as one character toward that limit: "abcdefg\r\n\r\nx" keeps 7 letters plus "\n\n". Zero or a
// negative max copies everything.
TEST_F(CgicForms, StringKeepsWithinItsLimit) {
    struct Case {
        std::string value;
        int max;
        std::string expected;
        int code;
    } cases[] = {
        {std::string(9, 'n'), 10, std::string(9, 'n'), cgiFormTruncated},  // max - 1 counts as cut
        {std::string(20, 'n'), 10, std::string(9, 'n'), cgiFormTruncated},
        {std::string(8, 'n'), 10, std::string(8, 'n'), cgiFormSuccess},
        {"abc", 1, "", cgiFormTruncated},
        {std::string(300, 'n'), 0, std::string(300, 'n'), cgiFormSuccess},  // no limit
        {std::string(300, 'n'), -5, std::string(300, 'n'), cgiFormSuccess},
        {"abcdefg\r\n\r\nx", 10, "abcdefg\n\n", cgiFormTruncated},  // limit inside a run
        {"abcdefgh\n\nx", 10, "abcdefgh\n", cgiFormTruncated},
        {"abcdefgh\r\n", 10, "abcdefgh\n", cgiFormTruncated},
        {"", 10, "", cgiFormEmpty},
    };
    // Every case must also leave buf[max] untouched.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.substr(0, 20) + " max " + std::to_string(c.max));
        given({{"t", c.value}});
        StringRead r = readString("t", c.max);
        EXPECT_EQ(r.text, c.expected);
        EXPECT_EQ(r.code, c.code);
        EXPECT_FALSE(r.overran);
    }
}

// A field absent from the entries gives empty text and cgiFormNotFound, whatever max is.
TEST_F(CgicForms, MissingStringIsEmptyWithCodeFour) {
    given({{"other", "x"}});
    StringRead r = readString("t", 10);
    EXPECT_EQ(r.text, "");
    EXPECT_EQ(r.code, cgiFormNotFound);
    EXPECT_EQ(readString("T", 10).code, cgiFormNotFound);  // names are case-sensitive
}

// Per the cases, space, tab, CR and LF are skipped, then a sign and decimal digits are read up to
// the first other byte. Overflow clamps to INT_MAX or INT_MIN, and a lone "-" reads as 0.
// Blank-only or non-numeric text gives cgiFormBadType, and both that code and empty or missing
// fields leave the default -1.
TEST_F(CgicForms, IntegerReadsDecimalOrKeepsTheDefault) {
    struct Case {
        const char* value;  // nullptr: no such field
        int expected;
        int code;
    } cases[] = {
        {" 42", 42, cgiFormSuccess},
        {"+7", 7, cgiFormSuccess},
        {"-3x", -3, cgiFormSuccess},
        {"12abc", 12, cgiFormSuccess},
        {"-", 0, cgiFormSuccess},
        {"\t\r\n 5", 5, cgiFormSuccess},
        {"2147483647", INT_MAX, cgiFormSuccess},
        {"2147483648", INT_MAX, cgiFormSuccess},
        {"99999999999999999999999", INT_MAX, cgiFormSuccess},
        {"-2147483648", INT_MIN, cgiFormSuccess},
        {"-99999999999999999999999", INT_MIN, cgiFormSuccess},
        {"abc", -1, cgiFormBadType},
        {"   ", -1, cgiFormBadType},
        {"", -1, cgiFormEmpty},
        {nullptr, -1, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(missing)");
        if (c.value)
            given({{"n", c.value}});
        else
            given({});
        // Starting from 12345 shows that result is written in every case, with the default when
        // nothing is read.
        int result = 12345;
        EXPECT_EQ(cgiFormInteger("n", &result, -1), c.code);
        EXPECT_EQ(result, c.expected);
    }
}

// With bounds 1 to 10 and default 3: a value outside the bounds becomes the nearer bound with
// cgiFormConstrained, and an overflowing value clamps first and then to 10. A bad value yields the
// default unchanged with cgiFormBadType.
TEST_F(CgicForms, IntegerBoundedHoldsTheNearestBound) {
    struct Case {
        const char* value;
        int expected;
        int code;
    } cases[] = {
        {"5", 5, cgiFormSuccess},
        {"0", 1, cgiFormConstrained},
        {"11", 10, cgiFormConstrained},
        {"abc", 3, cgiFormBadType},
        {"99999999999", 10, cgiFormConstrained},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        given({{"n", c.value}});
        int result = 0;
        EXPECT_EQ(cgiFormIntegerBounded("n", &result, 1, 10, 3), c.code);
        EXPECT_EQ(result, c.expected);
    }
    given({});
    int result = 0;
    EXPECT_EQ(cgiFormIntegerBounded("n", &result, 1, 10, 50), cgiFormConstrained);  // default held too
    EXPECT_EQ(result, 10);
}

// Magnitudes beyond the double range, "-inf" among them, clamp to plus or minus DBL_MAX. Any nan
// spelling is cgiFormBadType with the default 9.5, and a leading "." is accepted.
TEST_F(CgicForms, DoubleReadsANumberOrKeepsTheDefault) {
    struct Case {
        const char* value;
        double expected;
        int code;
    } cases[] = {
        {"3.5", 3.5, cgiFormSuccess},
        {" .25", 0.25, cgiFormSuccess},
        {"-2e3", -2000.0, cgiFormSuccess},
        {"+1x", 1.0, cgiFormSuccess},
        {"1e999", DBL_MAX, cgiFormSuccess},
        {"-1e999", -DBL_MAX, cgiFormSuccess},
        {"-inf", -DBL_MAX, cgiFormSuccess},
        {"-nan", 9.5, cgiFormBadType},
        {"nan", 9.5, cgiFormBadType},
        {"x1", 9.5, cgiFormBadType},
        {"", 9.5, cgiFormEmpty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        given({{"d", c.value}});
        double result = 0;
        EXPECT_EQ(cgiFormDouble("d", &result, 9.5), c.code);
        EXPECT_EQ(result, c.expected);
    }
    // 7.5 is above 5 and so becomes 5; within 0 to 10 it stays 7.5. For a missing field the
    // default 1.0 lies below the minimum 2.0, so 2.0 is stored with cgiFormConstrained.
    given({{"d", "7.5"}});
    double result = 0;
    EXPECT_EQ(cgiFormDoubleBounded("d", &result, 0.0, 5.0, 1.0), cgiFormConstrained);
    EXPECT_EQ(result, 5.0);
    EXPECT_EQ(cgiFormDoubleBounded("d", &result, 0.0, 10.0, 1.0), cgiFormSuccess);
    EXPECT_EQ(result, 7.5);
    EXPECT_EQ(cgiFormDoubleBounded("none", &result, 2.0, 10.0, 1.0), cgiFormConstrained);
    EXPECT_EQ(result, 2.0);
}

// Only the first entry of the name counts: "blue" before "red" gives index 2. Matching is
// case-sensitive, and an empty value matches no choice. On failure the default 7 is stored, and
// cgiFormRadio must agree with cgiFormSelectSingle in every case.
TEST_F(CgicForms, SelectSingleFindsTheFirstValueAmongTheChoices) {
    const char* choices[] = {"red", "green", "blue"};
    struct Case {
        Fields fields;
        int expected;
        int code;
    } cases[] = {
        {{{"c", "green"}}, 1, cgiFormSuccess},
        {{{"c", "blue"}, {"c", "red"}}, 2, cgiFormSuccess},
        {{{"c", "Green"}}, 7, cgiFormNoSuchChoice},
        {{{"c", ""}}, 7, cgiFormNoSuchChoice},
        {{}, 7, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        given(c.fields);
        int result = -1;
        EXPECT_EQ(cgiFormSelectSingle("c", choices, 3, &result, 7), c.code);
        EXPECT_EQ(result, c.expected);
        result = -1;
        EXPECT_EQ(cgiFormRadio("c", choices, 3, &result, 7), c.code);
        EXPECT_EQ(result, c.expected);
    }
}

// Each value that matches a choice sets that flag to 1, and all other flags become 0. invalid
// counts the values that match nothing. The code is cgiFormNotFound whenever no value matched,
// even when entries of the name exist. The 9 fill proves that every flag is written.
TEST_F(CgicForms, SelectMultipleFlagsEveryChosenValue) {
    const char* choices[] = {"a", "b", "c"};
    struct Case {
        Fields fields;
        std::vector<int> flags;
        int invalid;
        int code;
    } cases[] = {
        {{{"m", "a"}, {"x", "b"}, {"m", "c"}}, {1, 0, 1}, 0, cgiFormSuccess},
        {{{"m", "b"}, {"m", "zz"}, {"m", "b"}}, {0, 1, 0}, 1, cgiFormSuccess},
        {{{"m", "zz"}, {"m", "yy"}}, {0, 0, 0}, 2, cgiFormNotFound},
        {{}, {0, 0, 0}, 0, cgiFormNotFound},
    };
    for (const Case& c : cases) {
        given(c.fields);
        std::vector<int> flags(3, 9);
        int invalid = -1;
        EXPECT_EQ(cgiFormSelectMultiple("m", choices, 3, flags.data(), &invalid), c.code);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(invalid, c.invalid);
        std::fill(flags.begin(), flags.end(), 9);
        EXPECT_EQ(cgiFormCheckboxMultiple("m", choices, 3, flags.data(), &invalid), c.code);
        EXPECT_EQ(flags, c.flags);
    }
}

// A checkbox is on when its entry exists, even with an empty value. The space needed for "hello"
// is 5 + 1 = 6, counting the terminating zero, and a missing field reports 1.
TEST_F(CgicForms, CheckboxSingleAndSpaceNeeded) {
    given({{"box", ""}, {"s", "hello"}});
    EXPECT_EQ(cgiFormCheckboxSingle("box"), cgiFormSuccess);
    EXPECT_EQ(cgiFormCheckboxSingle("nobox"), cgiFormNotFound);
    int length = 0;
    EXPECT_EQ(cgiFormStringSpaceNeeded("s", &length), cgiFormSuccess);
    EXPECT_EQ(length, 6);
    EXPECT_EQ(cgiFormStringSpaceNeeded("none", &length), cgiFormNotFound);
    EXPECT_EQ(length, 1);
}

// Values come back as stored: empty ones are kept and "\r\n" is not folded. The array ends with a
// null pointer and goes back through cgiStringArrayFree; for a missing name it is still non-null
// and holds only that terminator.
TEST_F(CgicForms, StringMultipleCopiesEveryValueInOrder) {
    given({{"v", "one"}, {"w", "x"}, {"v", ""}, {"v", "three\r\n"}});
    char** values = nullptr;
    ASSERT_EQ(cgiFormStringMultiple("v", &values), cgiFormSuccess);
    ASSERT_NE(values, nullptr);
    std::vector<std::string> got;
    for (char** p = values; *p != nullptr; ++p) got.emplace_back(*p);
    EXPECT_EQ(got, (std::vector<std::string>{"one", "", "three\r\n"}));
    cgiStringArrayFree(values);

    values = nullptr;
    ASSERT_EQ(cgiFormStringMultiple("none", &values), cgiFormNotFound);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], nullptr);
    cgiStringArrayFree(values);
}

// cgiFormEntryFindFirst and cgiFormEntryFindNext walk the entries whose name matches exactly, in
// list order. FindNext returns null once the walk has passed the last match.
TEST_F(CgicForms, SearchWalksEveryEntryOfAName) {
    given({{"a", "1"}, {"b", "x"}, {"a", "2"}, {"A", "3"}});
    std::vector<std::string> values;
    for (cgiFormEntryStruct* e = cgiFormEntryFindFirst("a"); e != nullptr; e = cgiFormEntryFindNext())
        values.push_back(e->value);
    EXPECT_EQ(values, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(cgiFormEntryFindNext(), nullptr);
    EXPECT_EQ(cgiFormEntryFindFirst("zz"), nullptr);

    // A reader between two steps does not disturb the search.
    cgiFormEntryStruct* e = cgiFormEntryFindFirst("a");
    int n = 0;
    cgiFormInteger("b", &n, 0);
    e = cgiFormEntryFindNext();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->value, "2");
}

// Only ASCII letters fold case: '[' and '{' differ in the same bit as a letter pair but are not
// equal, and the non-ASCII bytes are compared exactly. A length difference always makes the
// strings unequal.
TEST(CgicHelpers, StrEqNcIgnoresOnlyTheCaseOfLetters) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"post", "POST", true}, {"PoSt", "pOsT", true}, {"post", "posts", false}, {"posts", "post", false},
        {"", "", true},         {"a[", "A{", false},    {"\xB3", "\xA3", false},  {"get", "gex", false},
    };
    for (const Case& c : cases) EXPECT_EQ(cgiStrEqNc(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

// Only space, tab, CR and LF are skipped, so a vertical tab is returned as found; empty or
// all-blank text gives '\0'.
TEST(CgicHelpers, FirstNonspaceCharSkipsTheFourBlanks) {
    struct Case {
        const char* text;
        char expected;
    } cases[] = {{"  x", 'x'}, {"\t\r\n-1", '-'}, {"", '\0'}, {" \n\t\r", '\0'}, {"\vx", '\v'}};
    for (const Case& c : cases) EXPECT_EQ(cgiFirstNonspaceChar(c.text), c.expected);
}

}  // namespace
