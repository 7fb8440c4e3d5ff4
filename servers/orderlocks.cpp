// orderlocks.cpp - the shop's order lock files (see orderlocks.h).
#include "servers/orderlocks.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/clock.h"
#include "servers/globals.h"
#include "servers/linkio.h"

// ShopOrderLocks - the shop's directory's order locks, orders first, as the shop takes them
ShopOrderLocks::ShopOrderLocks() : locks_("../") { marked_ = CurrentLinuxDateTime(); }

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

// HeldLinkWait - the slice as sockClient's time-out, this as the SlowLink in force
HeldLinkWait::HeldLinkWait(ShopOrderLocks& locks) : locks_(locks), previous_(SetSlowLink(this)) {
    setIdleLimit(sockClient, kHeldSliceSeconds);
}

// ~HeldLinkWait - the whole idle limit again, and the previous SlowLink
HeldLinkWait::~HeldLinkWait() {
    setIdleLimit(sockClient, kIdleSeconds);
    SetSlowLink(previous_);
}

// Quiet - a silent slice: the files marked; another slice while within the idle limit
bool HeldLinkWait::Quiet(int times) {
    locks_.mark();
    return times * kHeldSliceSeconds < kIdleSeconds;
}

// Moved - the manager is working: the files kept fresh
void HeldLinkWait::Moved() { locks_.keep(); }
