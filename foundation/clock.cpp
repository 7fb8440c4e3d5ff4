// clock.cpp - the system clock and the process-wide clock seam.
//
// The clock in force starts as the system's; tests replace it through
// SetClock/ScopedClock so that lock waits and stamps need no real time.

#include "foundation/clock.h"

#include <cerrno>
#include <ctime>

namespace {

// systemClock - the one system clock object
SystemClock& systemClock() {
    static SystemClock clock;
    return clock;
}

Clock* current = nullptr;

}  // namespace

// Clock::BootTime - the wall time less the time the machine has run, rounded down
//
// Both come from clock_gettime rather than /proc, which a chroot may hide;
// the clock that counts since boot keeps counting through a suspend, so the
// difference stays the moment of the boot. A failure answers 0: no lock then
// counts as older than the boot, and the other rules of abandonment decide.
long Clock::BootTime() {
    auto wall = timespec{};
    auto sinceBoot = timespec{};
    if (clock_gettime(CLOCK_REALTIME, &wall) != 0 || clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0) return 0;
    long long ns = (static_cast<long long>(wall.tv_sec) - sinceBoot.tv_sec) * 1000000000LL +
                   (wall.tv_nsec - sinceBoot.tv_nsec);
    long long s = ns / 1000000000LL;
    if (ns < 0 && ns % 1000000000LL != 0) --s;
    return static_cast<long>(s);
}

// SystemClock::Now - seconds since 1970 from the system
long SystemClock::Now() { return static_cast<long>(std::time(nullptr)); }

// SystemClock::SleepMillis - sleep, resuming after interrupting signals
void SystemClock::SleepMillis(int ms) {
    if (ms <= 0) return;
    auto left = timespec{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// FastClock::Now - the real time
long FastClock::Now() { return systemClock().Now(); }

// FastClock::SleepMillis - a real sleep rate times shorter
void FastClock::SleepMillis(int ms) {
    if (ms > 0) systemClock().SleepMillis(static_cast<int>(RealMillis(ms)));
}

// FastClock::RealMillis - ms / rate, rounded up so a wait never vanishes
long FastClock::RealMillis(long ms) { return ms <= 0 ? ms : (ms + rate_ - 1) / rate_; }

// CurrentClock - the clock a test set, or the system's
Clock& CurrentClock() { return current ? *current : systemClock(); }

// SetClock - replace the clock in force, returning the previous one
Clock* SetClock(Clock* c) {
    Clock* previous = current;
    current = c;
    return previous;
}

// CurrentLinuxDateTime - seconds since 1970 from the clock in force
long CurrentLinuxDateTime() { return CurrentClock().Now(); }
