// exchangelock.cpp - the exchange lock (see exchangelock.h).
#include "transfer/exchangelock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// ExchangeLock::~ExchangeLock - close without unlocking
ExchangeLock::~ExchangeLock() {
    if (fd_ >= 0) ::close(fd_);
}

// ExchangeLock::take - open the plain lock file and try an exclusive flock once
ExchangeLock::Take ExchangeLock::take() {
    if (fd_ >= 0) return Take::Taken;
    const int fd = ::open(kExchangeLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) {
        error_ = errno;
        return Take::Unusable;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error_ = 0;  // something else than a plain file in its place
        ::close(fd);
        return Take::Unusable;
    }
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK) return Take::Busy;
        error_ = why;
        return Take::Unusable;
    }
    fd_ = fd;
    return Take::Taken;
}

// ExchangeLock::reason - why the last take found the lock unusable
const char* ExchangeLock::reason() const { return error_ != 0 ? std::strerror(error_) : kLockNotPlainText; }
