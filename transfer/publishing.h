// publishing.h - a set of working copies put live: the stock recounted and
// published under the shop's order locks, and a publishing cut short
// finished by the next exchange or by the shop's next request.
//
// Interface:
//   syncWorkingCopies(tables)  the working copies of the set (those that
//                              exist) synced, ready for markPublishing
//                              (publish.h)
//   publishWorkingCopies(tables, doneLine[, lockWaitMillis])
//                              under the shop's order locks (orderlocks.h):
//                              the stock working copy recounted
//                              (recount.h), doneLine logged (when not null),
//                              then each working copy of the set copied over
//                              its live file in kTables order; once all are
//                              live, kPublishedMarker is written when the set
//                              is all seven tables, and the publishing
//                              marker is removed; false, with nothing
//                              published, when an order lock was still
//                              another's after lockWaitMillis (no limit
//                              unless given)
//   finishPublishing([lockWaitMillis])
//                              when a publishing marker is there: kFinishLine
//                              logged, the stock working copy counted afresh
//                              and the set it names published as above; false
//                              as publishWorkingCopies gives it
//   finishPublishingAtOnce()   for a caller that is no exchange (a shop
//                              request): when the exchange lock can be had
//                              at once (transfer/exchangelock.h) and a
//                              publishing marker is there, finishPublishing
//                              waiting at most kShopFinishLockMillis for each
//                              order lock, with none of its lines logged but
//                              one: kAtOnceDoneLine once the marker is gone,
//                              kAtOnceFailedLine (unless that is the log's
//                              last line already) when it stays although the
//                              order locks were had; nothing when they were
//                              not (Busy)
//   kShopFinishLockMillis      that wait: about one checkout's hold of them
//   kOrderLocksText            the shop's order lock files could not be made
//
// Contract: the shop's order submission takes "zam.lck", then "elzam.lck",
// then its stock lock; the exchanges take the first two in the same order
// and then only the update directory's own "stan.lck" (in the recount), so
// nothing waits in a circle. From the recount's reading of the order lines
// until the stock it computed is live no order can be placed, so no stock
// decrement of the shop is written over; an order waiting meanwhile lowers
// the published stock once it goes on. Lock files that cannot be made are
// logged and the publishing goes on as it did without them. A copy that
// fails is logged ("Nie istnieje plik dafault.%s\n") and leaves the
// publishing marker, so the next exchange tries again; the exchanges call
// finishPublishing after the handshake and before anything else (a reset or
// update before it prepares new working copies, which removes the marker).
//
// finishPublishingAtOnce never waits for the exchange lock: a live exchange
// holding it finishes the publishing itself, and while it waits for its
// manager the request goes on. Nor does it wait for the order locks longer
// than a checkout holds them: a lock that stays taken longer (a checkout on
// a slow disk, or a lock file the lock rule still gives to a living process,
// foundation/mlock.h) leaves the publishing to a later request or the next
// exchange, and the page is served from the tables as they are. Holding it, it removes a stock lock file of
// the update directory as beginExchange does (only the lock's holder takes
// that file, so one found was left by a holder that was killed). Killed
// anywhere, it leaves the marker, so the next caller finishes again. The
// working directory must be the update directory.
#pragma once

#include "foundation/mlock.h"

// the shop's order lock files could not be created
inline constexpr char kOrderLocksText[] = "Nie mozna zalozyc blokad plikow zamowien\n";
// a publishing cut short is finished
inline constexpr char kFinishLine[] = "Dokonczenie publikacji baz z przerwanej wymiany\n";

// a shop request finished a publishing cut short
inline constexpr char kAtOnceDoneLine[] = "Sklep dokonczyl publikacje baz z przerwanej wymiany\n";
// a shop request could not finish it (the marker stays)
inline constexpr char kAtOnceFailedLine[] = "Sklep nie mogl dokonczyc publikacji baz z przerwanej wymiany\n";

// A checkout holds the order locks for a few synced writes, a small part of
// this on a working disk; a page that waits this long more is still far
// inside the web server's time-out.
inline constexpr long kShopFinishLockMillis = 2000;

// AtOnce - what finishPublishingAtOnce did (Busy: the exchange lock, or an order lock past the wait)
enum class AtOnce { Nothing, Busy, Done, Failed };

// syncWorkingCopies - the set's working copies on the disk
void syncWorkingCopies(unsigned tables);

// publishWorkingCopies - recount and publish under the order locks; the markers follow; false when they were busy
bool publishWorkingCopies(unsigned tables, const char* doneLine, long lockWaitMillis = kLockNoLimit);

// finishPublishing - a publishing cut short, finished; false when the order locks were busy
bool finishPublishing(long lockWaitMillis = kLockNoLimit);

// finishPublishingAtOnce - a publishing cut short finished when the exchange lock is free now
AtOnce finishPublishingAtOnce();
