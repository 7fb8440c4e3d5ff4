// log.cpp - the monthly order log: naming, opening under lockf, writing.
//
// See log.h for the contract. The lock covers the file from offset 0 to the
// end and beyond (length 0), taken after positioning at 0 and before the first
// write, released after the last flush.
#include "shop/log.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "foundation/clock.h"

namespace {

const char kLogError[] = "Log Error : Can't open log file";

}  // namespace

// lokalnyCzas - the local time now, read through the clock seam.
std::tm lokalnyCzas() {
    std::time_t now = static_cast<std::time_t>(CurrentClock().Now());
    std::tm t{};
    localtime_r(&now, &t);
    return t;
}

// LOG::makename - the month's log name for the current local time.
char* LOG::makename(char* buf) {
    std::tm t = lokalnyCzas();
    std::snprintf(buf, 32, "%d-%d.dat", t.tm_mon + 1, t.tm_year);
    return buf;
}

// LOG::LOG - open the month's log and lock it whole, waiting for any holder.
LOG::LOG(const char* mode) : handle_(nullptr) {
    makename(name_);
    handle_ = std::fopen(name_, mode);
    if (handle_ == nullptr) throw LogExcept(kLogError);
    const int fd = fileno(handle_);
    lseek(fd, 0, SEEK_SET);
    while (lockf(fd, F_LOCK, 0) != 0) {
        // interrupted waits are retried; other failures leave the log unlocked,
        // as a system without locks would
        if (errno != EINTR) break;
    }
    std::fseek(handle_, 0, SEEK_END);
}

// LOG::~LOG - flush what was written, release the lock, close.
LOG::~LOG() {
    std::fflush(handle_);
    const int fd = fileno(handle_);
    lseek(fd, 0, SEEK_SET);
    lockf(fd, F_ULOCK, 0);
    std::fclose(handle_);
}

// LOG::operator<< - write a long with "%ld".
LOG& LOG::operator<<(long v) {
    std::fprintf(handle_, "%ld", v);
    return *this;
}

// LOG::operator<< - write an int with "%d".
LOG& LOG::operator<<(int v) {
    std::fprintf(handle_, "%d", v);
    return *this;
}

// LOG::operator<< - write one byte.
LOG& LOG::operator<<(char v) {
    std::fprintf(handle_, "%c", v);
    return *this;
}

// LOG::operator<< - write a text.
LOG& LOG::operator<<(const char* v) {
    std::fprintf(handle_, "%s", v != nullptr ? v : "");
    return *this;
}
