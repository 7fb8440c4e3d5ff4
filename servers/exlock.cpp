// exlock.cpp - the exchange lock (see exlock.h).
#include "servers/exlock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/mlock.h"
#include "servers/listener.h"
#include "servers/slog.h"
#include "tables/model.h"

// ExchangeLock::~ExchangeLock - close without unlocking
ExchangeLock::~ExchangeLock() {
    if (fd_ >= 0) ::close(fd_);
}

// ExchangeLock::take - open the lock file and try an exclusive flock once
bool ExchangeLock::take() {
    if (fd_ >= 0) return true;
    const int fd = ::open(kExchangeLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

// beginExchange - take the lock and clear a killed exchange's stock lock; else refuse
bool beginExchange(ExchangeLock& lock) {
    if (!lock.take()) {
        logLine("%s", kBusyLine);
        sendMesg80(kPortFailed);
        return false;
    }
    mUnLock(LOCK_STAN);
    return true;
}
