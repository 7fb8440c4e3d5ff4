// publishing.cpp - working copies put live (see publishing.h).
#include "transfer/publishing.h"

#include "foundation/mlock.h"
#include "tables/model.h"
#include "transfer/exchangelock.h"
#include "transfer/orderlocks.h"
#include "transfer/publish.h"
#include "transfer/recount.h"
#include "transfer/slog.h"
#include "transfer/worktables.h"

// syncWorkingCopies - each of the set that exists
void syncWorkingCopies(unsigned tables) {
    for (int i = 0; i < kTableCount; ++i)
        if (tables & tableBit(i)) syncNamedFile(kTables[i].work);
}

// publishWorkingCopies - locks, recount, copies; the markers once all are live
bool publishWorkingCopies(unsigned tables, const char* doneLine) {
    ShopOrderLocks locks;
    if (!locks.held()) logLine("%s", kOrderLocksText);
    recountStock(kTables[kGoodsIndex].work, kTables[kStockIndex].work);
    if (doneLine != nullptr) logLine("%s", doneLine);
    bool whole = true;
    for (int i = 0; i < kTableCount; ++i)
        if ((tables & tableBit(i)) && !copyOrLog(kTables[i].work, kTables[i].live, kTables[i].ext))
            whole = false;
    if (!whole) return false;
    if (tables == kAllTables) markPublished();
    clearPublishing();
    return true;
}

namespace {

// finishSet - the set, with the stock counted from nothing; true once all are live
bool finishSet(unsigned tables) {
    // A recount cut short may have left its table part-written.
    deleteFile(kTables[kStockIndex].work);
    return publishWorkingCopies(tables, nullptr);
}

}  // namespace

// finishPublishing - the marker's set, announced in the log
void finishPublishing() {
    const unsigned tables = publishingTables();
    if (tables == 0) return;
    logLine("%s", kFinishLine);
    finishSet(tables);
}

// finishPublishingAtOnce - one try at the lock; the set finished under it, in one line
AtOnce finishPublishingAtOnce() {
    ExchangeLock lock;
    const ExchangeLock::Take take = lock.take();
    if (take == ExchangeLock::Take::Busy) return AtOnce::Busy;
    const unsigned tables = take == ExchangeLock::Take::Taken ? publishingTables() : 0;
    if (take == ExchangeLock::Take::Taken && tables == 0) return AtOnce::Nothing;
    bool whole = false;
    if (tables != 0) {
        mUnLock(LOCK_STAN);
        LogHush hush;
        whole = finishSet(tables);
    }
    if (whole) {
        logLine("%s", kAtOnceDoneLine);
        return AtOnce::Done;
    }
    // Every request tries again while the marker stays; the log tells it once.
    if (!lastLogLineIs(kAtOnceFailedLine)) logLine("%s", kAtOnceFailedLine);
    return AtOnce::Failed;
}
