// liczba_test - money amounts: construction, carry, rounding of rates, text.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <limits>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "shop/liczba.h"
#include "shop/zamowienie.h"
#include "tests/support/scratch_dir.h"

namespace {

// getValue returns text owned by the amount, so it is copied into a std::string while the by-value
// parameter still exists.
std::string text(LICZBA a) { return a.getValue(); }

struct TextCase {
    LICZBA amount;
    const char* expected;
};

// A long gives hundredths, while two ints give whole units and hundredths; the text always has two
// decimals, e.g. LICZBA(12, 5) is 12.05.
TEST(LiczbaText, FromHundredthsAndParts) {
    const TextCase cases[] = {
        {LICZBA(1234L), "12.34"}, {LICZBA(5L), "0.05"},     {LICZBA(1200L), "12.00"},
        {LICZBA(0L), "0.00"},     {LICZBA(12, 5), "12.05"}, {LICZBA(12, 50), "12.50"},
        {LICZBA(), "0.00"},       {LICZBA(99L), "0.99"},    {LICZBA(100L), "1.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.amount), c.expected);
}

struct BinCase {
    LICZBA a, b;
    const char *sum, *difference;
};

// 0.99 + 0.01 carries the hundredths into a whole unit; 2.00 - 0.01 borrows one back, giving 1.99.
TEST(LiczbaArithmetic, CarryAndBorrow) {
    const BinCase cases[] = {
        {LICZBA(99L), LICZBA(1L), "1.00", "0.98"},    {LICZBA(200L), LICZBA(1L), "2.01", "1.99"},
        {LICZBA(150L), LICZBA(75L), "2.25", "0.75"},  {LICZBA(1000L), LICZBA(1000L), "20.00", "0.00"},
        {LICZBA(199L), LICZBA(199L), "3.98", "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(c.a + c.b), c.sum) << text(c.a) << " + " << text(c.b);
        EXPECT_EQ(text(c.a - c.b), c.difference) << text(c.a) << " - " << text(c.b);
    }
}

struct RateCase {
    double factor;
    long hundredths;
    const char* expected;
};

TEST(LiczbaMultiply, RoundsHalfDownOnTheDouble) {
    const RateCase cases[] = {
        {0.22, 1250, "2.75"},   // 12 x 0.22 = 2.64 and 50 x 0.22 / 100 = 0.11
        {0.5, 25, "0.12"},      // 0.125: an exact half rounds down
        {0.5, 5, "0.02"},       // 0.025 likewise
        {0.22, 4545, "10.00"},  // 9.999: the hundredths reach 100 and carry
        {0.07, 50, "0.04"},     // 3.5000000000000004 hundredths round up
        {1.0, 1234, "12.34"},  {0.0, 1234, "0.00"},
        {3.7, 0, "0.00"},      {1.22, 1000, "12.20"},  // gross from net at 22 %
        {1.07, 999, "10.69"},                          // 10.6893
        {0.9, 1111, "10.00"},                          // 9.999
        {2.0, 4999, "99.98"},
    };
    // The factor is a double on the left of the product.
    for (const auto& c : cases)
        EXPECT_EQ(text(c.factor * LICZBA(c.hundredths)), c.expected) << c.factor << " x " << c.hundredths;
}

TEST(LiczbaMultiply, GrossFromNetAndRate) {
    // The pages compute gross as (1 + rate / 10000) x net.
    const struct {
        int rate;
        long net;
        const char* gross;
    } cases[] = {
        {2200, 1000, "12.20"}, {2200, 1250, "15.25"}, {700, 4545, "48.63"},
        {0, 999, "9.99"},      {2300, 1, "0.01"},     {800, 12345, "133.33"},
    };
    // E.g. rate 800 on 123.45: 1.08 x 123.45 = 133.326, shown as 133.33.
    for (const auto& c : cases)
        EXPECT_EQ(text((1 + c.rate / 10000.0) * LICZBA(c.net)), c.gross) << c.rate << " " << c.net;
}

// Prices and rates come from record files: any int32 may arrive. The results
// must stay defined (the sanitizer build stops on a signed overflow) and read
// as numbers; what lies beyond the two int32 fields is held at their limit.
TEST(LiczbaHostile, RecordExtremesStayDefinedAndReadable) {
    // max is the largest amount, INT_MAX whole units with 99 hundredths; min has INT_MIN whole
    // units.
    const LICZBA max(INT_MAX, 99), min(INT_MIN, 0);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Results beyond the range are held at 2147483647.99 or -2147483648.99. Hundredths alone may
    // carry: INT_MAX plus INT_MAX hundredths is 4294967294 hundredths, or 42949672.94.
    const TextCase cases[] = {
        {LICZBA(long{INT_MAX}), "21474836.47"},
        {LICZBA(long{INT_MIN}), "-21474836.48"},
        {max + max, "2147483647.99"},
        {max + LICZBA(1L), "2147483647.99"},
        {LICZBA(INT_MAX, 0) + LICZBA(1L), "2147483647.01"},
        {min - max, "-2147483648.99"},
        {min - LICZBA(1L), "-2147483648.01"},
        {LICZBA(INT_MIN, INT_MIN) + LICZBA(INT_MIN, INT_MIN), "-2147483648.99"},
        {LICZBA(0, INT_MAX) + LICZBA(0, INT_MAX), "42949672.94"},
        {LICZBA(1L) - LICZBA(2L), "-0.01"},
        {LICZBA(0L) - LICZBA(long{INT_MAX}), "-21474836.47"},
        {(1 + INT_MAX / 10000.0) * LICZBA(long{INT_MAX}), "2147483647.99"},
        {(1 + INT_MIN / 10000.0) * LICZBA(long{INT_MAX}), "-2147483648.99"},
        {(1 + INT_MIN / 10000.0) * LICZBA(100L), "-214747.36"},
        {(INT_MAX / 10000.0) * max, "2147483647.99"},
        {inf * LICZBA(150L), "2147483647.99"},
        {-inf * LICZBA(150L), "-2147483648.99"},
        {inf * LICZBA(100L), "0.00"},  // inf x 1 + inf x 0 / 100 is no number
        {inf * LICZBA(0L), "0.00"},
        {nan * LICZBA(100L), "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.amount), c.expected);

    // getInt gives hundredths, held at the int limits: LICZBA(INT_MAX, 0) would be INT_MAX x 100
    // and reads INT_MAX.
    const struct {
        LICZBA amount;
        int expected;
    } ints[] = {
        {LICZBA(INT_MAX, 0), INT_MAX},    {max + max, INT_MAX},
        {LICZBA(INT_MIN, 0), INT_MIN},    {LICZBA(long{INT_MIN}), INT_MIN},
        {LICZBA(long{INT_MAX}), INT_MAX},
    };
    for (const auto& c : ints) EXPECT_EQ(c.amount.getInt(), c.expected) << text(c.amount);

    // cmpLiczba(h) compares the amount in hundredths with h, giving 2 when the amount is greater
    // and 1 otherwise. min is INT_MIN whole units, far below INT_MIN hundredths, so it gives 1.
    EXPECT_EQ(LICZBA().cmpLiczba(INT_MIN), 2);
    EXPECT_EQ(max.cmpLiczba(INT_MAX), 2);
    EXPECT_EQ(min.cmpLiczba(INT_MIN), 1);
}

TEST(LiczbaCompare, NotGreaterIsOne) {
    const struct {
        long amount;
        int h;
        int expected;
    } cases[] = {
        {1000, 1000, 1}, {1001, 1000, 2}, {999, 1000, 1}, {1099, 1100, 1}, {1100, 1099, 2}, {0, 0, 1},
    };
    // Equal also gives 1, as 1000 against 1000 shows.
    for (const auto& c : cases) EXPECT_EQ(LICZBA(c.amount).cmpLiczba(c.h), c.expected) << c.amount;
    LICZBA any;
    // The two-argument form, called here on a default amount, compares its two arguments and gives
    // 2 only when the first is greater.
    EXPECT_EQ(any.cmpLiczba(LICZBA(10, 0), LICZBA(10, 0)), 1);
    EXPECT_EQ(any.cmpLiczba(LICZBA(10, 1), LICZBA(10, 0)), 2);
    EXPECT_EQ(any.cmpLiczba(LICZBA(9, 99), LICZBA(10, 0)), 1);
}

TEST(LiczbaAccess, PartsAndHundredths) {
    LICZBA a(1234L);
    EXPECT_EQ(a.getC(), 12);
    EXPECT_EQ(a.getU(), 34);
    EXPECT_EQ(a.getInt(), 1234);
    // Assigning an int sets whole units, so 7 becomes 700 hundredths.
    a = 7;
    EXPECT_EQ(a.getInt(), 700);
}

TEST(LiczbaText, CopiesOwnTheirText) {
    LICZBA a(1234L);
    const char* ta = a.getValue();
    LICZBA b(a);
    b = LICZBA(5L);
    const char* tb = b.getValue();
    // Each object keeps its own text: ta still reads 12.34 after b, copied from a, is given a new
    // value.
    EXPECT_NE(ta, tb);
    EXPECT_STREQ(ta, "12.34");
    EXPECT_STREQ(tb, "0.05");
    LICZBA c;
    c = a;
    EXPECT_STREQ(c.getValue(), "12.34");
    EXPECT_STREQ(a.getValue(), "12.34");
}

TEST(LiczbaOrderText, WrittenIntoTheOrderLog) {
    namespace fs = std::filesystem;
    // temp/ is created in the scratch directory before the order is opened there.
    ScratchDir dir;
    fs::create_directories(dir.dir() / "temp");
    std::string log;
    {
        WorkDir cwd(dir.path());
        {
            ZAMOWIENIE z("1", true, "shop@localhost", "127.0.0.1", "order", "shop@localhost");
            // Streaming an amount writes the same text that getValue gives.
            z << LICZBA(1205L) << ' ' << LICZBA(1250L) << ' ' << LICZBA(7L) << ' ' << LICZBA(0L) << ' '
              << LICZBA(long{INT_MIN}) << ' ' << (LICZBA(1L) - LICZBA(2L));
        }
        // The test finds the log by its .dat extension rather than by name.
        for (const auto& e : fs::directory_iterator(dir.dir()))
            if (e.path().extension() == ".dat") log = fileBytes(e.path());
    }
    // Only the first line of the log is compared.
    EXPECT_EQ(log.substr(0, log.find('\n')), "12.05 12.50 0.07 0.00 -21474836.48 -0.01");
}

}  // namespace
