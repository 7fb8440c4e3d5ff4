// clock_test.cpp - the time seam: the system clock, and a test clock put in
// force for a scope.

#include <gtest/gtest.h>

#include <ctime>

#include "foundation/clock.h"
#include "foundation/small.h"

namespace {

// FixedClock - a clock that reads a set value and records sleeps
struct FixedClock : Clock {
    long value = 0;
    int slept = 0;
    long Now() override { return value; }
    void SleepMillis(int ms) override { slept += ms; }
};

// Without a test clock the stamp is the system's seconds since 1970.
TEST(Clock, SystemTime) {
    long before = static_cast<long>(std::time(nullptr));
    long stamp = CurrentLinuxDateTime();
    long after = static_cast<long>(std::time(nullptr));
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
}

// A scoped clock is in force inside the scope only; scopes nest.
TEST(Clock, ScopedReplacementNestsAndRestores) {
    FixedClock outer, inner;
    outer.value = 1000;
    inner.value = 2000;
    Clock* system = &CurrentClock();
    {
        ScopedClock a(outer);
        EXPECT_EQ(CurrentLinuxDateTime(), 1000);
        {
            ScopedClock b(inner);
            EXPECT_EQ(CurrentLinuxDateTime(), 2000);
            CurrentClock().SleepMillis(30);
        }
        EXPECT_EQ(CurrentLinuxDateTime(), 1000);
    }
    EXPECT_EQ(&CurrentClock(), system);
    EXPECT_EQ(inner.slept, 30);
    EXPECT_EQ(outer.slept, 0);
}

// A fast clock keeps the real date but shortens every wait, never to nothing.
TEST(Clock, FastClockShortensWaitsOnly) {
    FastClock fast(60);
    long before = static_cast<long>(std::time(nullptr));
    long now = fast.Now();
    EXPECT_GE(now, before);
    EXPECT_LE(now, static_cast<long>(std::time(nullptr)));
    struct Case {
        long ms, real;
    } cases[] = {{60000, 1000}, {30000, 500}, {61, 2}, {1, 1}, {0, 0}};
    for (const Case& c : cases) EXPECT_EQ(fast.RealMillis(c.ms), c.real) << c.ms;
    EXPECT_EQ(SystemClock().RealMillis(30000), 30000);
    EXPECT_EQ(FastClock(0).RealMillis(250), 250);  // a rate below 1 counts as 1
}

}  // namespace
