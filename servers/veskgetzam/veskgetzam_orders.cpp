// veskgetzam_orders.cpp - the two order files synchronised with the manager
// and renumbered to its keys, under the shop's order locks, with the new
// keys and the manager's values kept on the disk until the files carry them
// (see veskgetzam.h).
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "foundation/errlog.h"
#include "foundation/path.h"
#include "foundation/sockio.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/heldlinkwait.h"
#include "transfer/publish.h"
#include "transfer/publishing.h"
#include "transfer/slog.h"
#include "servers/syncfault.h"
#include "servers/veskgetzam/veskgetzam.h"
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

// Collection - what one order exchange knows across its two synchronisations
struct Collection {
    bool cut = false;      // the exchange before this one was cut short
    PendingValues values;  // the manager's values kept so far
};

// keepAll - the registry's pairs and the values kept so far, on the disk
void keepAll(const Collection& run) {
    if (!savePendingKeys(ZamReg.OrderPairs(), ZamReg.LinePairs(), run.values))
        logLine("%s", kPendingKeysNotSavedLine);
}

// KeptKeys - an order file whose synchronisation brings the records it
// wrote to the disk before the manager's new keys can arrive, keeps those
// keys with the manager's value the moment they arrive (before the value is
// stored), and, after an exchange cut short, stores no second copy of a
// record it still holds under a temporary key
template <class Held, class I>
class KeptKeys : public Held {
  public:
    // KeptKeys - open the file as Held does; its value goes to run.values.*value
    KeptKeys(const char* path, ShopOrderLocks& locks, Collection& run, int32_t PendingValues::*value)
        : Held(path, locks), path_(path), locks_(locks), run_(run), value_(value) {}

    // SlaveBeforeNewKeys - the records this file wrote on the disk; when they
    // cannot be, the exchange ends here, before the manager's keys could be
    // kept for records the disk may not hold
    void SlaveBeforeNewKeys() override {
        if (!this->sync()) kvRunError();
    }

    void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) override {
        Held::ValidateIDsSlave(old, fresh);
        run_.values.*value_ = this->hisval;
        keepAll(run_);
    }

    // SlaveRecvRecsIns - as the engine's, but after a cut a record whose
    // content is that of a temporary record (one each) is not stored: the
    // manager took it in the cut exchange, whose new keys never arrived, and
    // the temporary record is offered to it again in this one
    int SlaveRecvRecsIns(const KVTable& t) override {
        if (!run_.cut) return Held::SlaveRecvRecsIns(t);
        locks_.keep();
        std::multimap<std::string, int32_t> temporaries = Temporaries();
        for (int i = 0; i < t.Numitem(); ++i) {
            const I r = this->RecvRec();
            auto twin = temporaries.find(Body(r));
            if (twin != temporaries.end()) {
                logLine(kTwinSkippedLine, static_cast<int>(t[i].K), static_cast<int>(twin->second), path_);
                temporaries.erase(twin);
                continue;
            }
            this->InsRec(t[i].K);
            this->Take(r, t[i]);
        }
        return t.Numitem();
    }

  private:
    // Body - a record's content past numid, ID and stamp
    static std::string Body(const I& r) {
        constexpr std::size_t kPrefix = 3 * sizeof(int32_t);
        return std::string(reinterpret_cast<const char*>(&r) + kPrefix, sizeof r - kPrefix);
    }

    // Temporaries - the content of every live record under a temporary key
    std::multimap<std::string, int32_t> Temporaries() {
        std::multimap<std::string, int32_t> out;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            this->read(&rec, k);
            if (!this->allokie()) kvRunError();
            if (rec.numid == k && rec.ID < 0) out.emplace(Body(rec), rec.ID);
        }
        return out;
    }

    const char* path_;
    ShopOrderLocks& locks_;
    Collection& run_;
    int32_t PendingValues::*value_;
};

// synchronise - one file as the slave, closed and synced before the "OKOK" confirmation (its answer is not used)
template <class Held, class I>
void synchronise(const char* path, ShopOrderLocks& locks, Collection& run, int32_t PendingValues::*value) {
    {
        KeptKeys<Held, I> file(path, locks, run, value);
        runSlave(file, path);
    }
    syncNamedFile(path);
    synchronize(static_cast<unsigned>(sockClient));
}

// liveOrderKeys - the key of every live order into keys; false when the file cannot be read whole
bool liveOrderKeys(std::set<int32_t>& keys) {
    TtemplKVZamowienieMan file(SERVER_FILE_ZAMOWIENIE);
    if (!file.isopen()) return false;
    zamowienieitem rec;
    for (long k = file.numitems() - 1; k >= 0; --k) {
        file.read(&rec, k);
        if (!file.allokie()) return false;
        if (rec.numid == k) keys.insert(rec.ID);
    }
    return true;
}

// dropOrphanLines - the order lines still under temporary keys whose order
// is no longer on file, deleted and synced: the manager deleted that order
// (the owner handled it) before it took these lines, which an exchange cut
// short left behind; offered now, they would be lines of no order on both
// sides, counted in the stock for good
void dropOrphanLines() {
    std::set<int32_t> orders;
    if (!liveOrderKeys(orders)) return;
    TtemplKVElemZamMan lines(SERVER_FILE_ELEMZAM);
    if (!lines.isopen()) return;
    int dropped = 0;
    elemzamitem rec;
    for (long k = lines.numitems() - 1; k >= 0; --k) {
        lines.read(&rec, k);
        if (!lines.allokie()) break;
        if (rec.numid != k || rec.ID >= 0 || orders.count(rec.pei_order) != 0) continue;
        lines.del(k);
        if (!lines.allokie()) break;
        ++dropped;
    }
    if (dropped == 0) return;
    lines.sync();
    logLine(kOrphanLinesLine, dropped);
}

// renumber - the registry's pairs made in both files, the records taken
// below the manager's values; true once both are on the disk
bool renumber(ZamowieniaKeyUpdateRegistry& reg, const PendingValues& values) {
    reg.ChangeKeys();
    settleTaken(reg.OrderPairs(), reg.LinePairs(), values);
    const bool lines = syncNamedFile(SERVER_FILE_ELEMZAM) == 0;
    const bool orders = syncNamedFile(SERVER_FILE_ZAMOWIENIE) == 0;
    if (lines && orders) return true;
    errLogRet((std::string("../") + kShopErrorLog).c_str(), "%s", kRenumberFailedLine);
    return false;
}

}  // namespace

// collectOrders - a cut exchange finished, then orders, order lines, renumbering; the locks held throughout
void collectOrders() {
    ShopOrderLocks locks;
    if (!locks.held()) updateError(kOrderLocksText);
    Collection run;
    run.cut = finishCutCollection(run.values);
    // Written before anything is synchronised: an exchange cut short from
    // here on leaves it, and the next one knows.
    keepAll(run);
    HeldLinkWait wait(locks);
    synchronise<HeldOrders, zamowienieitem>(SERVER_FILE_ZAMOWIENIE, locks, run, &PendingValues::orders);
    try {
        dropOrphanLines();
        synchronise<HeldOrderLines, elemzamitem>(SERVER_FILE_ELEMZAM, locks, run, &PendingValues::lines);
    } catch (...) {
        // The manager keeps the orders it took under its keys: left under their
        // temporary keys here, they would be deleted by the next exchange and
        // their lines would name an order that no longer exists. The file
        // stays, without the pairs once they are made, to tell the next
        // exchange that this one was cut short.
        if (renumber(ZamReg, run.values)) {
            if (!savePendingKeys({}, {}, run.values)) logLine("%s", kPendingKeysNotSavedLine);
        }
        throw;
    }
    if (renumber(ZamReg, run.values)) removePendingKeys();
}
