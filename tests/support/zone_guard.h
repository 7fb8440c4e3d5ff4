// zone_guard.h - test fixture: a scope run under a fixed time zone, so that
// local dates and hours come out the same on every machine.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

// ZoneGuard - runs a scope under the time zone tz
class ZoneGuard {
  public:
    explicit ZoneGuard(const char* tz) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (had_)
            setenv("TZ", old_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};
