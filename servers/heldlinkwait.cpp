// heldlinkwait.cpp - waits on the manager under the order locks (see heldlinkwait.h).
#include "servers/heldlinkwait.h"

#include "servers/globals.h"
#include "servers/linkio.h"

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
