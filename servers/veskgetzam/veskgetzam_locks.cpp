// veskgetzam_locks.cpp - the shop's order lock files (see veskgetzam_locks.h).
#include "servers/veskgetzam/veskgetzam_locks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/clock.h"
#include "foundation/mlock.h"

// ShopOrderLocks - orders first, as the shop does; the line lock only with the order lock
ShopOrderLocks::ShopOrderLocks() {
    orders_ = mLock(kShopOrderLock) == 1;
    if (orders_) lines_ = mLock(kShopLineLock) == 1;
    marked_ = CurrentLinuxDateTime();
}

// ~ShopOrderLocks - the line lock, then the order lock
ShopOrderLocks::~ShopOrderLocks() {
    if (lines_) mUnLock(kShopLineLock);
    if (orders_) mUnLock(kShopOrderLock);
}

// keep - a fresh modification time on both files, at most every kLockKeepSeconds
void ShopOrderLocks::keep() {
    const long now = CurrentLinuxDateTime();
    if (!held() || now - marked_ < kLockKeepSeconds) return;
    // A file broken meanwhile is not ours any more; it is not made again.
    utimensat(AT_FDCWD, kShopOrderLock, nullptr, 0);
    utimensat(AT_FDCWD, kShopLineLock, nullptr, 0);
    marked_ = now;
}
