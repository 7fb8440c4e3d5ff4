// zambrigge.cpp - the order key registry (see zambrigge.h).
#include "transfer/zambrigge.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "foundation/tempfile.h"
#include "transfer/kvlog.h"
#include "transfer/kvmanagers.h"

ZamowieniaKeyUpdateRegistry ZamReg(Path("../zamowienia/data.zam", '/'), Path("../zamowienia/elem.zam", '/'));

namespace {

// Pairs - the number of pairs two tables form by position
int Pairs(const KVTable& old, const KVTable& fresh) { return std::min(old.Numitem(), fresh.Numitem()); }

// KeySlots - the slot of every live key of one file, found in one pass and
// kept up to date by the renames made through it, so that renaming many
// records does not scan the file for each; when the pass meets a slot it
// cannot read or a key twice, it knows nothing and the file's own scans
// answer, as they would without it
template <class M, class I>
class KeySlots {
  public:
    // KeySlots - one pass over the file's slots
    explicit KeySlots(M& file) : file_(file) {
        if (!file.isopen()) return;
        I rec;
        for (long k = file.numitems() - 1; k >= 0; --k) {
            file.read(&rec, k);
            if (!file.allokie() || (rec.numid == k && !slots_.try_emplace(rec.ID, k).second)) {
                slots_.clear();
                return;
            }
        }
        whole_ = true;
    }

    // Free - whether newkey can be given to the record with oldkey without a second holder
    bool Free(int oldkey, int newkey) {
        if (newkey == oldkey) return true;
        return whole_ ? slots_.count(newkey) == 0 : file_.locateID(newkey) < 0;
    }

    // Rename - updateID: the live record with oldkey gets newkey, its stamp kept
    void Rename(int oldkey, int newkey) {
        if (!whole_) {
            file_.updateID(oldkey, newkey);
            return;
        }
        auto at = slots_.find(oldkey);
        if (at == slots_.end()) return;
        const long slot = at->second;
        file_.updateIDAt(slot, newkey);
        if (!file_.allokie()) {
            whole_ = false;  // what the file holds now is known to the file alone
            return;
        }
        slots_.erase(at);
        slots_[newkey] = slot;
    }

  private:
    M& file_;
    std::map<int32_t, long> slots_;
    bool whole_ = false;
};

// Assign - replace a pair of tables
void Assign(KVTable& old, KVTable& fresh, const KVTable& fromold, const KVTable& fromfresh) {
    old = fromold;
    fresh = fromfresh;
}

// Validate - the ValidateIDs hook of one record type: trace (slave), then take the pairs
void Validate(const char* what, void (ZamowieniaKeyUpdateRegistry::*take)(const KVTable&, const KVTable&),
              const KVTable& old, const KVTable& fresh, bool slave) {
    if (slave) {
        Tempfile log(kSlaveLogName, "a", false);
        kvLog(log, "inside ValidateIDsSlave<%s> got %d old and %d new\n", what, old.Numitem(),
              fresh.Numitem());
    }
    (ZamReg.*take)(old, fresh);
}

}  // namespace

// ZamowieniaKeyUpdateRegistry - copy the paths; no pairs
ZamowieniaKeyUpdateRegistry::ZamowieniaKeyUpdateRegistry(const Path& orders, const Path& lines)
    : zampath_(orders), elempath_(lines) {}

// TakeOrderKeys - replace the order pairs
void ZamowieniaKeyUpdateRegistry::TakeOrderKeys(const KVTable& old, const KVTable& fresh) {
    Assign(zamold_, zamnew_, old, fresh);
}

// TakeLineKeys - replace the order-line pairs
void ZamowieniaKeyUpdateRegistry::TakeLineKeys(const KVTable& old, const KVTable& fresh) {
    Assign(elemold_, elemnew_, old, fresh);
}

// ChangeKeys - lines first, then orders from the last pair down, each with its lines
void ZamowieniaKeyUpdateRegistry::ChangeKeys() {
    Path zp(zampath_), ep(elempath_);
    TtemplKVZamowienieMan zam(zp.AsFile());
    TtemplKVElemZamMan elem(ep.AsFile());
    Tempfile log(kSlaveLogName, "a", false);

    const int lines = Pairs(elemold_, elemnew_);
    kvLog(log, "in elamzam  %d:\n", lines);
    printfKVTable(log, elem.GetKVTable(), "przed update'ami :");
    KeySlots<TtemplKVElemZamMan, elemzamitem> lineKeys(elem);
    for (int i = 0; i < lines; ++i) {
        const int oldkey = elemold_[i].K, newkey = elemnew_[i].K;
        kvLog(log, "old %d -> new %d \n", oldkey, newkey);
        if (lineKeys.Free(oldkey, newkey)) lineKeys.Rename(oldkey, newkey);
    }
    printfKVTable(log, elem.GetKVTable(), "ostatecznie zamitem kvs :");

    const int orders = Pairs(zamold_, zamnew_);
    kvLog(log, "in zamowienie %d:\n", orders);
    KeySlots<TtemplKVZamowienieMan, zamowienieitem> orderKeys(zam);
    // The lines follow their orders in one pass once every order is renamed:
    // each line's reference goes through the renamings in the order they were
    // made, as one pass per order would take it, and is written once.
    std::vector<std::pair<int32_t, int32_t>> followed;
    for (int i = orders - 1; i >= 0; --i) {
        const int oldkey = zamold_[i].K, newkey = zamnew_[i].K;
        kvLog(log, "num %d -- old %d -> new %d \n", i, oldkey, newkey);
        const bool free = orderKeys.Free(oldkey, newkey);
        if (free) orderKeys.Rename(oldkey, newkey);
        kvLog(log, "updateID (%d) OK...", i);
        if (free) followed.emplace_back(oldkey, newkey);
        kvLog(log, "UpdateZamowienieID (%d) OK... next loop\n", i);
    }
    elem.UpdateZamowienieIDs(followed);
    // The log closes first, then the line file, then the order file.
}

// ValidateOrderIDs - trace on the slave's side, then the order pairs to ZamReg
void ValidateOrderIDs(const KVTable& old, const KVTable& fresh, bool slave) {
    Validate("zamowienie", &ZamowieniaKeyUpdateRegistry::TakeOrderKeys, old, fresh, slave);
}

// ValidateOrderLineIDs - trace on the slave's side, then the line pairs to ZamReg
void ValidateOrderLineIDs(const KVTable& old, const KVTable& fresh, bool slave) {
    Validate("elemzam", &ZamowieniaKeyUpdateRegistry::TakeLineKeys, old, fresh, slave);
}
