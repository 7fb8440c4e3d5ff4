// heldlinkwait.h - waiting on the manager while the shop's order locks are
// held (transfer/orderlocks.h), without letting them grow stale.
//
// Interface:
//   HeldLinkWait wait(locks); for its scope every wait on sockClient runs in
//                             slices of kHeldSliceSeconds: each slice that
//                             passes in silence marks both files, every byte
//                             that moves keeps them; the manager may stay
//                             silent up to kIdleSeconds, as at any other time
//
// Contract: a manager stores the orders it fetched before it sends their
// new keys, and may take long over it: it gets the whole idle limit, since
// an exchange cut short there would leave them under their temporary keys,
// to be fetched again by the next one. The locks must outlive the wait.
#pragma once

#include "foundation/sockio.h"
#include "transfer/orderlocks.h"

inline constexpr int kHeldSliceSeconds = 10;

// HeldLinkWait - waits on sockClient in slices that keep the locks fresh
class HeldLinkWait : public SlowLink {
  public:
    // HeldLinkWait - slices on sockClient, this in force; locks must outlive this object
    explicit HeldLinkWait(ShopOrderLocks& locks);
    // ~HeldLinkWait - the idle limit and the SlowLink as they were
    ~HeldLinkWait() override;
    HeldLinkWait(const HeldLinkWait&) = delete;
    HeldLinkWait& operator=(const HeldLinkWait&) = delete;

    bool Quiet(int times) override;
    void Moved() override;

  private:
    ShopOrderLocks& locks_;
    SlowLink* previous_;
};
