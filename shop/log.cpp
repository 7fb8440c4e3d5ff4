// log.cpp - the monthly order log: naming, opening under lockf, writing.
//
// See log.h for the contract. The lock covers the file from offset 0 to the
// end and beyond (length 0), taken after positioning at 0 and before the first
// write, released after the last flush.
#include "shop/log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/clock.h"
#include "foundation/durable.h"

namespace {

const char kLogError[] = "Log Error : Can't open log file";
constexpr std::size_t kSeparatorLength = sizeof LOG::kSeparator - 1;

// endsCut - the file holds text whose last entry has no separator
bool endsCut(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size == 0) return false;
    if (st.st_size < static_cast<off_t>(kSeparatorLength)) return true;
    char tail[kSeparatorLength];
    if (pread(fd, tail, sizeof tail, st.st_size - static_cast<off_t>(sizeof tail)) !=
        static_cast<ssize_t>(sizeof tail))
        return false;  // unreadable: nothing known, nothing added
    return std::memcmp(tail, LOG::kSeparator, sizeof tail) != 0;
}

// writeAll - the bytes with as few writes as the system allows (one, for a file); false when not all went
bool writeAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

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
    ciety_ = endsCut(fd);
}

// LOG::zapisz - the entry so far in one write (after the separator a cut
// entry lacks), synced when asked
bool LOG::zapisz(bool synced) {
    const int fd = fileno(handle_);
    bool written = std::fflush(handle_) == 0;  // text written through the handle goes first
    if (!wpis_.empty()) {
        if (ciety_) wpis_.insert(0, kSeparator, kSeparatorLength);
        written = writeAll(fd, wpis_.data(), wpis_.size()) && written;
        ciety_ = false;
        wpis_.clear();
    }
    if (synced) written = syncFile(fd) == 0 && written;
    return written;
}

// LOG::~LOG - write what was added, release the lock, close.
LOG::~LOG() {
    zapisz(false);
    const int fd = fileno(handle_);
    lseek(fd, 0, SEEK_SET);
    lockf(fd, F_ULOCK, 0);
    std::fclose(handle_);
}

// LOG::operator<< - a long as "%ld".
LOG& LOG::operator<<(long v) { return dopisz(std::to_string(v)); }

// LOG::operator<< - an int as "%d".
LOG& LOG::operator<<(int v) { return dopisz(std::to_string(v)); }

// LOG::operator<< - one byte.
LOG& LOG::operator<<(char v) { return dopisz(std::string(1, v)); }

// LOG::operator<< - a text up to its end.
LOG& LOG::operator<<(const char* v) { return dopisz(v != nullptr ? v : ""); }

// LOG::dopisz - bytes to the entry.
LOG& LOG::dopisz(const std::string& text) {
    wpis_ += text;
    return *this;
}
