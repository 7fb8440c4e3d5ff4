// clock.h - the one seam through which the programs read the time and sleep.
//
// Interface:
//   CurrentLinuxDateTime()      whole seconds since 1 January 1970 (UTC)
//   CurrentClock()              the clock in force: the system's, or one a test set
//   CurrentClock().SleepMillis(ms)  wait, through the same seam
//   SetClock(&c) / SetClock(nullptr)  replace the clock / go back to the system's
//   ScopedClock use(c);         replace it for one scope
//   StandingClock c(t);         a clock that stays at t and never waits
//   FastClock c(rate);          real dates, but every wait rate times shorter
//   CurrentClock().RealMillis(ms)  how long the kernel is to time a wait of ms
//                               on this clock (a socket time-out, a timer)
//   CurrentClock().BootTime()   when the machine last started, in the same
//                               seconds as Now (whole, rounded down)
//
// Contract: production code never calls time() or sleep() for anything a
// test must control (lock waits, record stamps); it asks CurrentClock().
// Two calls in the same second may give the same value. Waits the kernel
// times for us (socket time-outs, the servers' deadlines) are asked for in
// RealMillis of their length, so a clock that waits less shortens them too.
// The seam is process-wide and not thread-safe: the programs have no threads.
#pragma once

class Clock {
  public:
    virtual ~Clock() = default;
    // Now - whole seconds since 1 January 1970
    virtual long Now() = 0;
    // SleepMillis - wait for ms milliseconds (nothing when ms <= 0)
    virtual void SleepMillis(int ms) = 0;
    // RealMillis - the real milliseconds a wait of ms on this clock lasts; at
    // least 1 for a positive ms, since a time-out of 0 means none at all
    virtual long RealMillis(long ms) { return ms; }
    // BootTime - when the machine started, in Now's seconds: the system's
    // real time less the time it has run (no /proc needed)
    virtual long BootTime();
};

// SystemClock - the real clock: time() and nanosleep()
class SystemClock : public Clock {
  public:
    long Now() override;
    void SleepMillis(int ms) override;
};

// StandingClock - a clock that stays at one moment and never waits; tests and
// test drivers put it in force to make dates, stamps and lock waits repeatable
class StandingClock : public Clock {
  public:
    explicit StandingClock(long now, long boot = 0) : now_(now), boot_(boot) {}
    long Now() override { return now_; }
    void SleepMillis(int) override {}
    long BootTime() override { return boot_; }

  private:
    long now_;
    long boot_;  // 0: the machine counts as started before any date the clock gives
};

// FastClock - the system's dates, stamps and lock-file ages, with every wait
// (a sleep, and what RealMillis gives the kernel) rate times shorter; test
// builds of the servers put it in force so that their minutes pass in seconds
class FastClock : public Clock {
  public:
    explicit FastClock(int rate) : rate_(rate > 0 ? rate : 1) {}
    long Now() override;
    void SleepMillis(int ms) override;
    long RealMillis(long ms) override;

  private:
    int rate_;
};

// CurrentClock - the clock in force
Clock& CurrentClock();

// SetClock - make c the clock in force (nullptr: the system's); returns the previous one
Clock* SetClock(Clock* c);

// ScopedClock - puts a clock in force for one scope and restores the previous one
class ScopedClock {
  public:
    explicit ScopedClock(Clock& c) : previous_(SetClock(&c)) {}
    ~ScopedClock() { SetClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

  private:
    Clock* previous_;
};

// CurrentLinuxDateTime - the current time as whole seconds since 1970 (UTC)
long CurrentLinuxDateTime();
