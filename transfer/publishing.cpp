// publishing.cpp - working copies put live (see publishing.h).
#include "transfer/publishing.h"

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
bool publishWorkingCopies(unsigned tables, const char* doneLine, long lockWaitMillis) {
    ShopOrderLocks locks(lockWaitMillis);
    if (locks.busy()) return false;
    if (!locks.held()) logLine("%s", kOrderLocksText);
    recountStock(kTables[kGoodsIndex].work, kTables[kStockIndex].work);
    if (doneLine != nullptr) logLine("%s", doneLine);
    bool whole = true;
    for (int i = 0; i < kTableCount; ++i)
        if ((tables & tableBit(i)) && !copyOrLog(kTables[i].work, kTables[i].live, kTables[i].ext))
            whole = false;
    if (!whole) return true;
    if (tables == kAllTables) markPublished();
    clearPublishing();
    return true;
}

// finishPublishing - the marker's set, with the stock counted from nothing
bool finishPublishing(long lockWaitMillis) {
    const unsigned tables = publishingTables();
    if (tables == 0) return true;
    logLine("%s", kFinishLine);
    // A recount cut short may have left its table part-written.
    deleteFile(kTables[kStockIndex].work);
    return publishWorkingCopies(tables, nullptr, lockWaitMillis);
}
