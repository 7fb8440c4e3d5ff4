// mlock.cpp - lock files taken by exclusive creation, released by deletion.
//
// An abandoned lock (its holder gone, or older than kLockStaleSeconds) is
// broken by renaming it to a name private to this process first: rename is
// atomic, so of two waiters that judged the same file abandoned only one
// moves it, and the one that moves a fresh lock taken in between can see
// that (another inode, a living holder, a new modification time) and put it
// back with link(), which never overwrites.

#include "foundation/mlock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/clock.h"
#include "foundation/procstart.h"
#include "foundation/wholefile.h"

namespace {

// the longest line of either form: a ten-digit ID, a space, twenty digits, the line end
constexpr std::size_t kLongestLine = 10 + 1 + 20 + 1;

// LockLine - what a lock file holds, as far as the judgement goes
struct LockLine {
    enum Kind { Unreadable, Empty, Garbage, OldForm, NewForm } kind = Unreadable;
    long pid = 0;
    long long start = 0;
};

// digits - the decimal number at text[i], i moved past it; -1 when none or above limit
// (a limit of at most (LLONG_MAX - 9) / 10, so the next digit cannot overflow)
long long digits(const char* text, std::size_t n, std::size_t& i, long long limit) {
    const std::size_t from = i;
    long long value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) return -1;
    }
    return i == from ? -1 : value;
}

// parseLine - the form of a lock file's bytes: "<pid>\n" or "<pid> <start>\n", else garbage
LockLine parseLine(const char* text, std::size_t n) {
    LockLine line;
    if (n == 0) {
        line.kind = LockLine::Empty;
        return line;
    }
    line.kind = LockLine::Garbage;
    std::size_t i = 0;
    const long long pid = digits(text, n, i, 0x3fffffff);
    if (pid <= 0 || i >= n) return line;
    line.pid = static_cast<long>(pid);
    if (text[i] == '\n') {
        if (i + 1 == n) line.kind = LockLine::OldForm;
        return line;
    }
    if (text[i] != ' ') return line;
    ++i;
    line.start = digits(text, n, i, (0x7fffffffffffffffLL - 9) / 10);
    if (line.start >= 0 && i + 1 == n && text[i] == '\n') line.kind = LockLine::NewForm;
    return line;
}

// readLine - the lock file at path read and parsed; Unreadable when it cannot be read
LockLine readLine(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return LockLine{};
    char text[kLongestLine + 1];  // one byte more: a longer file is no line of ours
    std::size_t n = 0;
    bool failed = false;
    while (n < sizeof text) {
        const ssize_t got = read(fd, text + n, sizeof text - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        n += static_cast<std::size_t>(got);
    }
    close(fd);
    return failed ? LockLine{} : parseLine(text, n);
}

// processGone - no process wears the ID (a living one of another user counts as there)
bool processGone(long pid) { return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

// holderGone - the process the line names is known to be gone
bool holderGone(const LockLine& line) {
    const long self = static_cast<long>(getpid());
    if (line.kind == LockLine::OldForm) return line.pid != self && processGone(line.pid);
    const long long started = processStartTime(line.pid);
    if (started >= 0) return started != line.start;  // another process wears the ID now
    // No start time to compare: the rule of the old form.
    return line.pid != self && processGone(line.pid);
}

// isAbandoned - the lock file at path, of status st, is no one's lock any more
bool isAbandoned(const char* path, const struct stat& st, long now) {
    const long mtime = static_cast<long>(st.st_mtime);
    if (mtime < CurrentClock().BootTime()) return true;
    if (now - mtime > kLockStaleSeconds) return true;
    const LockLine line = readLine(path);
    switch (line.kind) {
        case LockLine::Unreadable:
            return false;
        case LockLine::Empty:
            return now - mtime > kLockEmptySeconds;
        case LockLine::Garbage:
            return true;
        case LockLine::OldForm:
        case LockLine::NewForm:
            return holderGone(line);
    }
    return false;
}

// breakAbandoned - remove the lock file judged abandoned from `judged`
void breakAbandoned(const char* name, const struct stat& judged) {
    std::string aside = std::string(name) + ".brk." + std::to_string(static_cast<long>(getpid()));
    if (rename(name, aside.c_str()) != 0) return;  // another waiter moved it first
    struct stat moved;
    bool same = lstat(aside.c_str(), &moved) == 0 && moved.st_dev == judged.st_dev &&
                moved.st_ino == judged.st_ino && isAbandoned(aside.c_str(), moved, CurrentLinuxDateTime());
    if (!same) {
        // A lock taken after our judgement: give it back to its holder.
        if (link(aside.c_str(), name) != 0) {
            // Someone took the free name meanwhile; the moved file is no lock now.
        }
    }
    unlink(aside.c_str());
}

// holderText - this process's line: its ID and start time, or the ID alone without /proc
std::string holderText() {
    const long self = static_cast<long>(getpid());
    const long long started = processStartTime(self);
    if (started < 0) return std::to_string(self) + "\n";
    return std::to_string(self) + " " + std::to_string(started) + "\n";
}

}  // namespace

// mLock - create the lock file exclusively, waiting while another holds it
int mLock(const char* name) { return mLockWithin(name, kLockNoLimit); }

// mLockWithin - create the lock file exclusively, waiting up to waitMillis while another holds it
int mLockWithin(const char* name, long waitMillis) {
    if (name == nullptr || *name == '\0') return -1;
    const std::string holder = holderText();
    long waited = 0;
    for (;;) {
        if (linkWhole(name, holder.data(), holder.size(), false) == 0) return 1;
        if (errno == EINTR) continue;
        if (errno != EEXIST) return -1;
        struct stat st;
        if (lstat(name, &st) == 0 && isAbandoned(name, st, CurrentLinuxDateTime())) {
            breakAbandoned(name, st);
        }
        if (waitMillis != kLockNoLimit && waited >= waitMillis) return 0;
        CurrentClock().SleepMillis(kLockRetryMillis);
        waited += kLockRetryMillis;
    }
}

// mUnLock - delete the lock file
int mUnLock(const char* name) {
    if (name == nullptr) return -1;
    return unlink(name) == 0 ? 1 : -1;
}
