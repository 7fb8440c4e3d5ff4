// exlock.h - one manager exchange at a time: the reset, update and order
// exchanges each hold the exchange lock (transfer/exchangelock.h) from
// before their first step to their end.
//
// Interface:
//   beginExchange(lock)       an exchange's first step: true once lock is
//                             held. While another exchange holds it, waits
//                             for it, up to kExchangeWaitSeconds, trying
//                             again every kExchangeRetryMillis; false after
//                             that bound, having logged kBusyLine and
//                             answered the request "ERR ERR " (sendMesg80
//                             with kPortFailed). An unusable lock file is
//                             answered so at once, with kLockUnusableLine in
//                             the log instead.
//
// Contract: the manager starts its next exchange as soon as one has given its final
// status, while the one before may still recount and publish: the wait lets
// that request through instead of refusing it. The wait comes before the
// HTTP reply, so the reply alone comes later: the bound stays below the
// time a web server gives a program for its first output (Apache's Timeout,
// 60 seconds in the configuration the tests run under), so a refused
// request still gets its "ERR ERR " rather than the web server's error. The
// wait's sleeps go through the clock seam (foundation/clock.h), and a clock
// that waits less shortens the bound with them.
//
// Only the exchange lock's holder (an exchange, or a shop request that
// finishes a publishing) takes the stock lock file "stan.lck" of the update
// directory: a stock lock file beginExchange finds once it holds the lock
// was left by a holder that was killed, and is removed, or it would hold
// this exchange's stock recount until it counts as abandoned.
#pragma once

#include "transfer/exchangelock.h"

inline constexpr int kExchangeWaitSeconds = 50;
inline constexpr int kExchangeRetryMillis = 100;
// another exchange held the lock for the whole wait: this request is refused
inline constexpr char kBusyLine[] = "Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n";
// the lock file cannot be made or locked ("%s": what the system says why)
inline constexpr char kLockUnusableLine[] =
    "Nie mozna zalozyc blokady wymiany w pliku wymiana.lck (%s). Zadanie odrzucone.\n";

// beginExchange - the lock taken for this exchange, waited for while busy, or the request refused; true when held
bool beginExchange(ExchangeLock& lock);
