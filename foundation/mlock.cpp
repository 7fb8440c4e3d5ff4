// mlock.cpp - lock files taken by exclusive creation, released by deletion.
//
// An abandoned lock (older than kLockStaleSeconds) is broken by renaming it
// to a name private to this process first: rename is atomic, so of two
// waiters that judged the same file abandoned only one moves it, and the one
// that moves a fresh lock taken in between can see that (another inode, a new
// modification time) and put it back with link(), which never overwrites.

#include "foundation/mlock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/clock.h"

namespace {

// isAbandoned - whether a lock file's status says it is older than the limit
bool isAbandoned(const struct stat& st, long now) {
    return now - static_cast<long>(st.st_mtime) > kLockStaleSeconds;
}

// breakAbandoned - remove the lock file judged abandoned from `judged`
void breakAbandoned(const char* name, const struct stat& judged) {
    std::string aside = std::string(name) + ".brk." + std::to_string(static_cast<long>(getpid()));
    if (rename(name, aside.c_str()) != 0) return;  // another waiter moved it first
    struct stat moved;
    bool same = lstat(aside.c_str(), &moved) == 0 && moved.st_dev == judged.st_dev &&
                moved.st_ino == judged.st_ino && isAbandoned(moved, CurrentLinuxDateTime());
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
    for (;;) {
        int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            return 1;
        }
        if (errno == EINTR) continue;
        if (errno != EEXIST) return -1;
        struct stat st;
        if (lstat(name, &st) == 0 && isAbandoned(st, CurrentLinuxDateTime())) {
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
