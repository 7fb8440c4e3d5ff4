// veskgetzam_orders.cpp - the two order files synchronised with the manager
// and renumbered to its keys, under the shop's order locks, with the new
// keys and the manager's values kept on the disk until the files carry them
// (see veskgetzam.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <sys/socket.h>

#include "foundation/durable.h"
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
    bool cut = false;               // the exchange before this one was cut short
    PendingValues values;           // the manager's values kept so far
    std::vector<int32_t> doubtful;  // order lines sent to the manager whose new keys never arrived
    std::size_t sureBefore = 0;     // how many of them were in doubt before this exchange sent its lines
    bool awaitingKeys = false;      // the lines are sent, their new keys not yet here
};

// closedByManager - the manager closed the link in order (all it sent was
// read): it sent no new keys, so it took the synchronisation back
bool closedByManager() {
    char c;
    return ::recv(sockClient, &c, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

// keepAll - the registry's pairs, the values kept so far and the lines in
// doubt in the key file; the folder synced unless folderNow is false
bool keepAll(const Collection& run, bool folderNow = true) {
    if (savePendingKeys(PendingKeys{ZamReg.OrderPairs(), ZamReg.LinePairs(), run.values, run.doubtful},
                        folderNow))
        return true;
    logLine("%s", kPendingKeysNotSavedLine);
    return false;
}

// Body - a record's content past numid, ID and stamp
template <class I>
std::string Body(const I& r) {
    constexpr std::size_t kPrefix = 3 * sizeof(int32_t);
    return std::string(reinterpret_cast<const char*>(&r) + kPrefix, sizeof r - kPrefix);
}

// KeptKeys - an order file whose synchronisation brings the records it
// wrote to the disk before the manager's new keys can arrive, keeps those
// keys with the manager's value the moment they arrive (before the value is
// stored), and, after an exchange cut short, stores no second copy of a
// record it still holds under a temporary key. The order lines (notes set)
// are also noted in doubt before they are sent to the manager, and the
// next synchronisation leaves those out of its key table: the manager
// sends back as new the copies it stored under keys the shop never learnt,
// and each such copy becomes the key of the line it equals (content and
// order), so neither side holds a line twice.
template <class Held, class I>
class KeptKeys : public Held {
  public:
    // KeptKeys - open the file as Held does; its value goes to run.values.*value
    KeptKeys(const char* path, ShopOrderLocks& locks, Collection& run, int32_t PendingValues::*value,
             bool notes)
        : Held(path, locks), path_(path), locks_(locks), run_(run), value_(value), notes_(notes) {}

    // CreateKVT - the engine's table without the live records in doubt,
    // which wait for their copies instead of being offered again
    int CreateKVT() override {
        const int r = Held::CreateKVT();
        doubts_.clear();
        doubtKeys_.clear();
        if (r != 0 || !notes_ || run_.doubtful.empty()) return r;
        const std::set<int32_t> doubtful(run_.doubtful.begin(), run_.doubtful.end());
        const KVTable all = this->owntab;
        this->owntab.ClearFrom(0);
        for (int i = 0; i < all.Numitem(); ++i) {
            if (all[i].K >= 0 || doubtful.count(all[i].K) == 0) {
                this->owntab += all[i];
                continue;
            }
            I rec;
            if (this->GetRec(rec, all[i].K) != 0) {  // unreadable: offered by mistake, a line twice
                this->owntab.ClearFrom(0);
                return -1;
            }
            doubts_.emplace(Body(rec), all[i].K);
            doubtKeys_.insert(all[i].K);
        }
        withheld_ = doubtKeys_;
        return r;
    }

    // SlaveBeforeInsertSends - the order lines asked for noted in doubt
    // before the first is sent (the folder is synced once they are sent);
    // when the note cannot be written nothing is sent
    void SlaveBeforeInsertSends(const KVTable& requested) override {
        if (!notes_ || requested.Numitem() == 0) return;
        run_.sureBefore = run_.doubtful.size();
        run_.awaitingKeys = true;
        for (int i = 0; i < requested.Numitem(); ++i) run_.doubtful.push_back(requested[i].K);
        if (!keepAll(run_, false)) kvRunError();
        noted_ = true;
    }

    // SlaveBeforeNewKeys - the records this file wrote on the disk; when they
    // cannot be, the exchange ends here, before the manager's keys could be
    // kept for records the disk may not hold
    void SlaveBeforeNewKeys() override {
        if (!this->sync()) kvRunError();
        if (noted_) syncDirectoryOf(kPendingKeysFile);
    }

    void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) override {
        Held::ValidateIDsSlave(old, fresh);
        if (!matched_.empty()) {
            KeyPairs lines = ZamReg.LinePairs();
            lines.insert(lines.end(), matched_.begin(), matched_.end());
            ZamReg.TakePairs(ZamReg.OrderPairs(), lines);
        }
        run_.values.*value_ = this->hisval;
        if (notes_) run_.doubtful.clear();
        run_.awaitingKeys = false;
        keepAll(run_);
    }

    // SetSlaveVal - the records in doubt the manager did not send back
    // stamped above v first, so the next exchange offers them rather than
    // deleting them, each named in the log
    void SetSlaveVal(long v) override {
        const int32_t fresh = stampAbove(v);
        for (const int32_t key : doubtKeys_) {
            I rec;
            const int got = this->GetRec(rec, key);
            if (got == -2) continue;  // deleted with its order
            if (got != 0) kvRunError();
            this->KeepRec(rec, key, fresh);
            if constexpr (std::is_same_v<I, elemzamitem>) logLine(kDoubtResentLine, key, rec.pei_order);
        }
        Held::SetSlaveVal(v);
    }

    // SlaveRecvRecsIns - as the engine's, but a record equal to a line in
    // doubt becomes that line's key (the line takes its stamp and is renamed
    // with the new keys); after a cut a record whose content is that of a
    // temporary record (one each) is not stored: the manager took it in the
    // cut exchange, whose new keys never arrived, and the temporary record is
    // offered to it again in this one
    int SlaveRecvRecsIns(const KVTable& t) override {
        if (!run_.cut && doubts_.empty()) return Held::SlaveRecvRecsIns(t);
        locks_.keep();
        std::multimap<std::string, int32_t> temporaries;
        if (run_.cut) temporaries = Temporaries();
        for (int i = 0; i < t.Numitem(); ++i) {
            const I r = this->RecvRec();
            auto doubt = doubts_.find(Body(r));
            if (doubt != doubts_.end()) {
                const int32_t key = doubt->second;
                doubts_.erase(doubt);
                doubtKeys_.erase(key);
                this->KeepRec(r, key, std::min(t[i].V, this->hisval));
                matched_.emplace_back(key, t[i].K);
                logLine(kDoubtTakenLine, static_cast<int>(key), static_cast<int>(t[i].K));
                continue;
            }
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
    // Temporaries - the content of every live record under a temporary key, but those in doubt
    std::multimap<std::string, int32_t> Temporaries() {
        std::multimap<std::string, int32_t> out;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            this->read(&rec, k);
            if (!this->allokie()) kvRunError();
            if (rec.numid == k && rec.ID < 0 && withheld_.count(rec.ID) == 0) out.emplace(Body(rec), rec.ID);
        }
        return out;
    }

    const char* path_;
    ShopOrderLocks& locks_;
    Collection& run_;
    int32_t PendingValues::*value_;
    bool notes_;          // order lines: noted in doubt, left out, taken back
    bool noted_ = false;  // this run wrote lines in doubt to the key file
    std::multimap<std::string, int32_t>
        doubts_;                   // content -> key of the records left out, not yet taken back
    std::set<int32_t> doubtKeys_;  // their keys
    std::set<int32_t> withheld_;   // every record left out of the table
    KeyPairs matched_;             // {key in doubt, the manager's key of its copy}
};

// synchronise - one file as the slave, closed and synced before the "OKOK" confirmation (its answer is not used)
template <class Held, class I>
void synchronise(const char* path, ShopOrderLocks& locks, Collection& run, int32_t PendingValues::*value,
                 bool notes) {
    {
        KeptKeys<Held, I> file(path, locks, run, value, notes);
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
    run.cut = finishCutCollection(run.values, run.doubtful);
    // Written before anything is synchronised: an exchange cut short from
    // here on leaves it, and the next one knows.
    keepAll(run);
    HeldLinkWait wait(locks);
    synchronise<HeldOrders, zamowienieitem>(SERVER_FILE_ZAMOWIENIE, locks, run, &PendingValues::orders,
                                            false);
    try {
        dropOrphanLines();
        synchronise<HeldOrderLines, elemzamitem>(SERVER_FILE_ELEMZAM, locks, run, &PendingValues::lines,
                                                 true);
    } catch (...) {
        // The manager keeps the orders it took under its keys: left under their
        // temporary keys here, they would be deleted by the next exchange and
        // their lines would name an order that no longer exists. The file
        // stays, without the pairs once they are made, to tell the next
        // exchange that this one was cut short. Lines whose new keys the
        // manager closed the link without sending are not in doubt.
        if (run.awaitingKeys && closedByManager()) run.doubtful.resize(run.sureBefore);
        if (renumber(ZamReg, run.values)) {
            if (!savePendingKeys(PendingKeys{{}, {}, run.values, run.doubtful}))
                logLine("%s", kPendingKeysNotSavedLine);
        }
        throw;
    }
    if (renumber(ZamReg, run.values)) removePendingKeys();
}
