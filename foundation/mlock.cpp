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
#include "foundation/wholefile.h"

namespace {

// holderOf - the process id a lock file names; 0 when it names none
long holderOf(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return 0;
    char text[24];
    ssize_t n;
    do {
        n = read(fd, text, sizeof text);
    } while (n < 0 && errno == EINTR);
    close(fd);
    if (n <= 0) return 0;
    long pid = 0;
    ssize_t i = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
        pid = pid * 10 + (text[i] - '0');
        if (pid > 0x3fffffff) return 0;
    }
    // exactly the digits and the line end, as mLock writes them
    if (i == 0 || i + 1 != n || text[i] != '\n') return 0;
    return pid;
}

// holderGone - the file names a process that no longer exists
bool holderGone(const char* path) {
    const long pid = holderOf(path);
    if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// isAbandoned - the lock file at path, of status st, is no one's lock any more
bool isAbandoned(const char* path, const struct stat& st, long now) {
    const long mtime = static_cast<long>(st.st_mtime);
    if (mtime < CurrentClock().BootTime()) return true;
    if (st.st_size == 0 && now - mtime > kLockEmptySeconds) return true;
    return holderGone(path) || now - mtime > kLockStaleSeconds;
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

}  // namespace

// mLock - create the lock file exclusively, waiting while another holds it
int mLock(const char* name) {
    if (name == nullptr || *name == '\0') return -1;
    const std::string holder = std::to_string(static_cast<long>(getpid())) + "\n";
    for (;;) {
        if (linkWhole(name, holder.data(), holder.size(), false) == 0) return 1;
        if (errno == EINTR) continue;
        if (errno != EEXIST) return -1;
        struct stat st;
        if (lstat(name, &st) == 0 && isAbandoned(name, st, CurrentLinuxDateTime())) {
            breakAbandoned(name, st);
        }
        CurrentClock().SleepMillis(kLockRetryMillis);
    }
}

// mUnLock - delete the lock file
int mUnLock(const char* name) {
    if (name == nullptr) return -1;
    return unlink(name) == 0 ? 1 : -1;
}
