// publishing_atonce.cpp - a publishing cut short, finished by a caller that
// is no exchange when the exchange lock is free now (see publishing.h).
#include "transfer/publishing.h"

#include <unistd.h>

#include "foundation/mlock.h"
#include "tables/model.h"
#include "transfer/exchangelock.h"
#include "transfer/publish.h"
#include "transfer/slog.h"

// finishPublishingAtOnce - one try at the lock; under it the exchanges' finish, bounded at the order locks
AtOnce finishPublishingAtOnce() {
    ExchangeLock lock;
    const ExchangeLock::Take take = lock.take();
    if (take == ExchangeLock::Take::Busy) return AtOnce::Busy;
    if (take == ExchangeLock::Take::Taken) {
        if (publishingTables() == 0) return AtOnce::Nothing;
        mUnLock(LOCK_STAN);
        bool had = false;
        {
            LogHush hush;
            had = finishPublishing(kShopFinishLockMillis);
        }
        // The order locks stayed taken: the page goes on, a later caller finishes.
        if (!had) return AtOnce::Busy;
        if (::access(kPublishingMarker, F_OK) != 0) {
            logLine("%s", kAtOnceDoneLine);
            return AtOnce::Done;
        }
    }
    // Every request tries again while the marker stays; the log tells it once.
    if (!lastLogLineIs(kAtOnceFailedLine)) logLine("%s", kAtOnceFailedLine);
    return AtOnce::Failed;
}
