// exchangelock.h - the exchange lock: the reset, update and order exchanges
// hold it from before their first step to their end, and a shop request
// that finishes a publishing cut short holds it while it does.
//
// Interface:
//   ExchangeLock lock;        not yet held
//   lock.take()               one try, never waiting: Taken when this process
//                             now holds the lock, Busy when another process
//                             holds it, Unusable when the lock file cannot be
//                             made or locked for another reason
//                             (lock.reason() the system's words for it)
//   lock.held()
//   kExchangeLockFile         the lock file in the update directory
//
// Contract: the lock is a flock on kExchangeLockFile (created 0600 when
// absent, never removed), which must be a plain file: a link, a directory or
// anything else in its place makes it unusable. It belongs to the open file,
// so a forked child inherits it and keeps it after its parent has ended; it
// ends when the last process holding the file ends, however it ends (a
// killed holder leaves no stale lock, and a lock from before a boot is no
// lock at all). The destructor therefore only closes this process's
// descriptor and never unlocks: an unlock by the parent of a fork would
// release the child's lock too. The path is relative to the working
// directory, which must be the update directory.
#pragma once

inline constexpr char kExchangeLockFile[] = "wymiana.lck";
inline constexpr char kLockNotPlainText[] = "to nie jest zwykly plik";

class ExchangeLock {
  public:
    enum class Take { Taken, Busy, Unusable };

    ExchangeLock() = default;
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;
    // ~ExchangeLock - close this process's descriptor of the lock file
    ~ExchangeLock();

    // take - try once to take the lock
    Take take();
    // held - this object holds the lock
    bool held() const { return fd_ >= 0; }
    // reason - why the last take gave Unusable
    const char* reason() const;

  private:
    int fd_ = -1;
    int error_ = 0;
};
