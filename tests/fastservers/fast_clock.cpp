// fast_clock.cpp - linked into the test builds of the exchange servers
// (build/bin/fast/): a FastClock in force before main, so that each of the
// servers' waits (the exchange lock's bound, the accept and login deadlines,
// the slices and the idle limit) lasts kFastRate times less, while dates,
// record stamps and lock-file ages stay real. Nothing else differs from the
// programs the web server runs.
#include "foundation/clock.h"

namespace {

constexpr int kFastRate = 10;

FastClock fastClock(kFastRate);
const bool inForce = (SetClock(&fastClock), true);

}  // namespace
