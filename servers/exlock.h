// exlock.h - one manager exchange at a time: the reset, update and order
// exchanges each hold the exchange lock from before their first step to
// their end.
//
// Interface:
//   ExchangeLock lock;        not yet held
//   lock.take()               true when this process now holds the lock;
//                             false at once when another exchange holds it
//                             (or the lock file cannot be made)
//   lock.held()
//   kExchangeLockFile         the lock file in the update directory
//
// Contract: the lock is a flock on kExchangeLockFile (created 0600 when
// absent, never removed). It belongs to the open file, so a forked child
// inherits it and keeps it after its parent has ended; it ends when the
// last process holding the file ends, however it ends (a killed exchange
// leaves no stale lock). The destructor therefore only closes this
// process's descriptor and never unlocks: an unlock by the parent of a fork
// would release the child's lock too.
#pragma once

inline constexpr char kExchangeLockFile[] = "wymiana.lck";

class ExchangeLock {
public:
    ExchangeLock() = default;
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;
    // ~ExchangeLock - close this process's descriptor of the lock file
    ~ExchangeLock();

    // take - try once to take the lock; true when held
    bool take();
    // held - this object holds the lock
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
