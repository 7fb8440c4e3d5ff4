// veskgetzam_orders.cpp - the two order files synchronised with the manager
// and renumbered to its keys, under the shop's order locks (see veskgetzam.h).
#include "servers/veskgetzam/veskgetzam.h"

#include "foundation/sockio.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/syncfault.h"
#include "servers/orderlocks.h"
#include "servers/veskgetzam/veskgetzam_texts.h"
#include "tables/model.h"
#include "transfer/zambrigge.h"

namespace {

// synchronise - one file as the slave, closed before the "OKOK" confirmation (its answer is not used)
template <class M>
void synchronise(const char* path, ShopOrderLocks& locks) {
    {
        M file(path, locks);
        runSlave(file, path);
    }
    synchronize(static_cast<unsigned>(sockClient));
}

}  // namespace

// collectOrders - orders, order lines, renumbering; the locks held throughout
void collectOrders() {
    ShopOrderLocks locks;
    if (!locks.held()) updateError(kOrderLocksText);
    HeldLinkWait wait(locks);
    synchronise<HeldOrders>(SERVER_FILE_ZAMOWIENIE, locks);
    try {
        synchronise<HeldOrderLines>(SERVER_FILE_ELEMZAM, locks);
    } catch (...) {
        // The manager keeps the orders it took under its keys: left under their
        // temporary keys here, they would be deleted by the next exchange and
        // their lines would name an order that no longer exists.
        ZamReg.ChangeKeys();
        throw;
    }
    ZamReg.ChangeKeys();
}
