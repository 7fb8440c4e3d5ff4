// orderlocks.cpp - the shop's order lock files (see orderlocks.h).
#include "transfer/orderlocks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/clock.h"

// ShopOrderLocks - the shop's directory's order locks, orders first, as the shop takes them
ShopOrderLocks::ShopOrderLocks(long waitMillis) : locks_("../", waitMillis) {
    marked_ = CurrentLinuxDateTime();
}

// keep - a fresh modification time on both files, at most every kLockKeepSeconds
void ShopOrderLocks::keep() {
    const long now = CurrentLinuxDateTime();
    if (now - marked_ >= kLockKeepSeconds) mark();
}

// mark - a fresh modification time on both files
void ShopOrderLocks::mark() {
    if (!held()) return;
    // A file broken meanwhile is not ours any more; it is not made again.
    utimensat(AT_FDCWD, kShopOrderLock, nullptr, 0);
    utimensat(AT_FDCWD, kShopLineLock, nullptr, 0);
    marked_ = CurrentLinuxDateTime();
}
