// veskgetzam_orders.cpp - the two order files synchronised with the manager
// and renumbered to its keys, under the shop's order locks, with the new
// keys kept on the disk until the files carry them (see veskgetzam.h).
#include "servers/veskgetzam/veskgetzam.h"

#include <string>

#include "foundation/errlog.h"
#include "foundation/path.h"
#include "foundation/sockio.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/orderlocks.h"
#include "servers/publish.h"
#include "servers/publishing.h"
#include "servers/slog.h"
#include "servers/syncfault.h"
#include "servers/veskgetzam/veskgetzam_keys.h"
#include "servers/veskgetzam/veskgetzam_texts.h"
#include "tables/model.h"
#include "tables/orderundo.h"
#include "transfer/zambrigge.h"

namespace {

// the shop's error log names a renumbering that did not reach the disk
constexpr char kRenumberFailedLine[] =
    "Nie mozna zapisac nowych kluczy zamowien w plikach zamowien; klucze zostaja w update/noweklucze.dat do "
    "nastepnego odbioru zamowien\n";

// KeptKeys - an order file whose synchronisation, once the manager's new
// keys have arrived and before the manager's value is stored, brings the
// records it wrote to the disk and then the new keys of both files
template <class Held>
class KeptKeys : public Held {
  public:
    // KeptKeys - open the file as Held does
    KeptKeys(const char* path, ShopOrderLocks& locks) : Held(path, locks), path_(path) {}

    void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) override {
        Held::ValidateIDsSlave(old, fresh);
        syncNamedFile(path_);
        if (!savePendingKeys(ZamReg)) logLine("%s", kPendingKeysNotSavedLine);
    }

  private:
    const char* path_;
};

// synchronise - one file as the slave, closed and synced before the "OKOK" confirmation (its answer is not used)
template <class M>
void synchronise(const char* path, ShopOrderLocks& locks) {
    {
        KeptKeys<M> file(path, locks);
        runSlave(file, path);
    }
    syncNamedFile(path);
    synchronize(static_cast<unsigned>(sockClient));
}

// renumber - the registry's pairs made in both files, which reach the disk
// before the kept keys go; a file that cannot even be opened keeps them
void renumber(ZamowieniaKeyUpdateRegistry& reg) {
    reg.ChangeKeys();
    const bool lines = syncNamedFile(SERVER_FILE_ELEMZAM) == 0;
    const bool orders = syncNamedFile(SERVER_FILE_ZAMOWIENIE) == 0;
    if (lines && orders)
        removePendingKeys();
    else
        errLogRet((std::string("../") + kShopErrorLog).c_str(), "%s", kRenumberFailedLine);
}

// finishPendingKeys - the keys an exchange cut short kept, made now
void finishPendingKeys() {
    KeyPairs orders, lines;
    const int found = loadPendingKeys(orders, lines);
    if (found < 0) logLine("%s", kPendingKeysBadLine);
    if (found <= 0) return;
    logLine("%s", kPendingKeysDoneLine);
    ZamowieniaKeyUpdateRegistry kept(Path(SERVER_FILE_ZAMOWIENIE, '/'), Path(SERVER_FILE_ELEMZAM, '/'));
    kept.TakePairs(orders, lines);
    renumber(kept);
}

}  // namespace

// collectOrders - kept keys first, then orders, order lines, renumbering; the locks held throughout
void collectOrders() {
    ShopOrderLocks locks;
    if (!locks.held()) updateError(kOrderLocksText);
    finishPendingKeys();
    HeldLinkWait wait(locks);
    synchronise<HeldOrders>(SERVER_FILE_ZAMOWIENIE, locks);
    try {
        synchronise<HeldOrderLines>(SERVER_FILE_ELEMZAM, locks);
    } catch (...) {
        // The manager keeps the orders it took under its keys: left under their
        // temporary keys here, they would be deleted by the next exchange and
        // their lines would name an order that no longer exists.
        renumber(ZamReg);
        throw;
    }
    renumber(ZamReg);
}
