// exlock.cpp - an exchange's first step (see exlock.h).
#include "servers/exlock.h"

#include "foundation/clock.h"
#include "foundation/mlock.h"
#include "tables/model.h"
#include "transfer/slog.h"
#include "servers/listener.h"

// beginExchange - take the lock, waiting out a busy one for a bounded time; else refuse
bool beginExchange(ExchangeLock& lock) {
    long waited = 0;
    for (;;) {
        const ExchangeLock::Take t = lock.take();
        if (t == ExchangeLock::Take::Taken) break;
        if (t == ExchangeLock::Take::Unusable) {
            logLine(kLockUnusableLine, lock.reason());
            sendMesg80(kPortFailed);
            return false;
        }
        if (waited >= 1000L * kExchangeWaitSeconds) {
            logLine("%s", kBusyLine);
            sendMesg80(kPortFailed);
            return false;
        }
        CurrentClock().SleepMillis(kExchangeRetryMillis);
        waited += kExchangeRetryMillis;
    }
    mUnLock(LOCK_STAN);
    return true;
}
