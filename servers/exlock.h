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
//   beginExchange(lock)       an exchange's first step: true once lock is
//                             held; false when another exchange holds it,
//                             after logging kBusyLine and answering the
//                             request "ERR ERR " (sendMesg80 with kPortFailed)
//   kExchangeLockFile         the lock file in the update directory
//
// Contract: the lock is a flock on kExchangeLockFile (created 0600 when
// absent, never removed). It belongs to the open file, so a forked child
// inherits it and keeps it after its parent has ended; it ends when the
// last process holding the file ends, however it ends (a killed exchange
// leaves no stale lock). The destructor therefore only closes this
// process's descriptor and never unlocks: an unlock by the parent of a fork
// would release the child's lock too.
//
// Only the exchanges take the stock lock file "stan.lck" of the update
// directory, one at a time: a stock lock file beginExchange finds once it
// holds the lock was left by an exchange that was killed, and is removed,
// or it would hold this exchange's stock recount until it counts as
// abandoned.
#pragma once

inline constexpr char kExchangeLockFile[] = "wymiana.lck";
// another exchange holds the lock: this request is refused
inline constexpr char kBusyLine[] = "Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n";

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

// beginExchange - the lock taken for this exchange, or the request refused; true when held
bool beginExchange(ExchangeLock& lock);
