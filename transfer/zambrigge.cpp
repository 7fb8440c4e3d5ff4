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

// KeySlots - the slot of every live key of one file, found in one pass, so
// that planning many renames does not scan the file for each key; when the
// pass meets a slot it cannot read or a key twice, it knows nothing and the
// file's own lookup answers, as it would without it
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

    // SlotOf - the slot of the live record with key; negative when there is none
    long SlotOf(int32_t key) {
        if (!whole_) return file_.locateID(key);
        auto at = slots_.find(key);
        return at == slots_.end() ? -2 : at->second;
    }

  private:
    M& file_;
    std::map<int32_t, long> slots_;
    bool whole_ = false;
};

// Rename - one record's new key, by its slot
struct Rename {
    int32_t oldkey, newkey;
    long slot;
};

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Index - {key, pair} entries sorted by key and, under one key, by pair, so
// the first pair listed under a key is the first of the list that has it
template <class Key>
using Index = std::vector<std::pair<Key, std::size_t>>;

// IndexBy - the index of pairs 0 .. n - 1 under keyOf(i)
template <class Key, class Fn>
Index<Key> IndexBy(std::size_t n, Fn&& keyOf) {
    Index<Key> ix;
    ix.reserve(n);
    for (std::size_t i = 0; i < n; ++i) ix.emplace_back(keyOf(i), i);
    std::sort(ix.begin(), ix.end());
    return ix;
}

// FirstUnder - the first pair listed under key; kNone when there is none
template <class Key>
std::size_t FirstUnder(const Index<Key>& ix, Key key) {
    auto at = std::lower_bound(ix.begin(), ix.end(), std::pair<Key, std::size_t>{key, 0});
    return at != ix.end() && at->first == key ? at->second : kNone;
}

// PlanRenames - the pairs, in the order given, that can all be made at once.
// The manager's new keys may be other old keys of the same list (old 20 ->
// 21 while old 21 -> 22): what counts is the state once every rename is
// made, not the state between two of them. A pair is dropped only when that
// state would hold its new key twice: an earlier pair claims the same key,
// or a record that keeps its key holds it. A dropped pair leaves its record
// under its old key, which may in turn drop the pair that claims that key;
// each pair is dropped at most once, so a long chain costs no more than a
// short one. A key the file does not hold, or a record named by an earlier
// pair, is not renamed.
template <class Slots>
std::vector<Rename> PlanRenames(const std::vector<std::pair<int32_t, int32_t>>& pairs, Slots& file) {
    std::vector<Rename> plan;
    {
        std::vector<Rename> named;
        for (const auto& [oldkey, newkey] : pairs) {
            const long slot = file.SlotOf(oldkey);
            if (slot >= 0) named.push_back({oldkey, newkey, slot});
        }
        const Index<long> bySlot = IndexBy<long>(named.size(), [&](std::size_t i) { return named[i].slot; });
        for (std::size_t i = 0; i < named.size(); ++i)
            if (FirstUnder(bySlot, named[i].slot) == i) plan.push_back(named[i]);
    }
    // The records the plan moves, by slot.
    const Index<long> moving = IndexBy<long>(plan.size(), [&](std::size_t i) { return plan[i].slot; });
    const Index<int32_t> claim = IndexBy<int32_t>(plan.size(), [&](std::size_t i) { return plan[i].newkey; });

    std::vector<bool> made(plan.size(), true);
    std::vector<std::size_t> dropped;  // pairs whose record keeps its old key
    auto drop = [&](std::size_t i) {
        made[i] = false;
        dropped.push_back(i);
    };
    for (std::size_t i = 0; i < plan.size(); ++i) {
        if (FirstUnder(claim, plan[i].newkey) != i) {
            drop(i);
            continue;
        }
        const long holder = file.SlotOf(plan[i].newkey);
        if (holder >= 0 && holder != plan[i].slot && FirstUnder(moving, holder) == kNone) drop(i);
    }
    while (!dropped.empty()) {
        const Rename& stays = plan[dropped.back()];
        dropped.pop_back();
        const std::size_t claimant = FirstUnder(claim, stays.oldkey);
        if (claimant != kNone && made[claimant] && plan[claimant].slot != stays.slot) drop(claimant);
    }
    std::vector<Rename> out;
    for (std::size_t i = 0; i < plan.size(); ++i)
        if (made[i]) out.push_back(plan[i]);
    return out;
}

// Plan - the renames of one file's pairs that can be made, nothing written yet
template <class M, class I>
std::vector<Rename> Plan(M& file, const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    KeySlots<M, I> slots(file);
    return PlanRenames(pairs, slots);
}

// Make - the planned renames, slot by slot (updateIDAt: the stamp stays,
// LastUsedID is raised)
template <class M>
void Make(M& file, const std::vector<Rename>& plan) {
    for (const Rename& r : plan) file.updateIDAt(r.slot, r.newkey);
}

// PairsOf - the pairs two tables form by position
KeyPairs PairsOf(const KVTable& old, const KVTable& fresh) {
    KeyPairs out;
    for (int i = 0; i < Pairs(old, fresh); ++i) out.emplace_back(old[i].K, fresh[i].K);
    return out;
}

// Tables - pairs back into an old-key and a new-key table (stamps 0: only K is used)
void Tables(const KeyPairs& pairs, KVTable& old, KVTable& fresh) {
    KVTable o, f;
    for (const auto& [from, to] : pairs) {
        o += KVStruct{from, 0};
        f += KVStruct{to, 0};
    }
    old = o;
    fresh = f;
}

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

// OrderPairs - by position
KeyPairs ZamowieniaKeyUpdateRegistry::OrderPairs() const { return PairsOf(zamold_, zamnew_); }

// LinePairs - by position
KeyPairs ZamowieniaKeyUpdateRegistry::LinePairs() const { return PairsOf(elemold_, elemnew_); }

// TakePairs - both files' tables rebuilt from the pairs
void ZamowieniaKeyUpdateRegistry::TakePairs(const KeyPairs& orders, const KeyPairs& lines) {
    Tables(orders, zamold_, zamnew_);
    Tables(lines, elemold_, elemnew_);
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
    std::vector<std::pair<int32_t, int32_t>> linePairs;
    for (int i = 0; i < lines; ++i) {
        linePairs.emplace_back(elemold_[i].K, elemnew_[i].K);
        kvLog(log, "old %d -> new %d \n", elemold_[i].K, elemnew_[i].K);
    }
    Make(elem, Plan<TtemplKVElemZamMan, elemzamitem>(elem, linePairs));
    printfKVTable(log, elem.GetKVTable(), "ostatecznie zamitem kvs :");

    const int orders = Pairs(zamold_, zamnew_);
    kvLog(log, "in zamowienie %d:\n", orders);
    std::vector<std::pair<int32_t, int32_t>> orderPairs;
    for (int i = orders - 1; i >= 0; --i) {
        orderPairs.emplace_back(zamold_[i].K, zamnew_[i].K);
        kvLog(log, "num %d -- old %d -> new %d \n", i, zamold_[i].K, zamnew_[i].K);
        kvLog(log, "updateID (%d) OK...", i);
        kvLog(log, "UpdateZamowienieID (%d) OK... next loop\n", i);
    }
    // The lines follow their orders in one pass, each line's reference
    // mapped once by the key its order has before. The references go first,
    // the orders after: a run cut short in between leaves every order still
    // under its temporary key, so an order placed meanwhile takes a
    // temporary key below them and can never be taken for one of them when
    // the same pairs are made again.
    const std::vector<Rename> orderPlan = Plan<TtemplKVZamowienieMan, zamowienieitem>(zam, orderPairs);
    std::map<int32_t, int32_t> followed;
    for (const Rename& r : orderPlan) followed.emplace(r.oldkey, r.newkey);
    elem.UpdateZamowienieIDs(followed);
    Make(zam, orderPlan);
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
