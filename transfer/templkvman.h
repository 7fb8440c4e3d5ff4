// templkvman.h - TemplKVManager<H, I, N>: a keyed record file (tables/
// templkv.h) that is at the same time the synchronisation engine for itself.
//
// Interface: TemplKVManager(path) opens (or creates) the file; the engine's
// operations (transfer/vkvmanager.h, transfer/vkvrecords.h) on it:
//   CreateKVT       every live {ID, stamp}, slots from the last down, sorted
//   GetSlaveVal / SetSlaveVal   the header's SlaveVal
//   CalcProxyVal    the current time, or the largest live stamp + 1 when that
//                   is not below it
//   NewIDCalc       scanminIDMaster
//   InsRec(id)      a blank record under id: addkvMaster (id >= 0) or
//                   addkvSlave (id < 0), renamed to id with updateID when
//                   the add chose another ID
//   DelRec, GetRec, UpdateRec   delete, read, rewrite (fresh stamp) the live
//                   record with that ID
//   KeepRec         rewrite the live record with that ID under a given stamp
//   ValidateIDsSlave / ValidateIDsMaster   nothing for club members; orders
//                   (70) and order lines (80) hand their pairs to the order
//                   key registry (transfer/zambrigge.h)
// Destruction: the engine part, then the file is closed.
//
// Contract:
// - CreateKVT reads every slot; a slot that cannot be read, or a file that is
//   not open, gives -1 and an empty table (the engine then stops the run),
//   and OwnTableFault tells why: another table's id, a header claiming more
//   slots than the file holds, or the table's error text.
// - While a run lasts, the manager remembers what CreateKVT read: the slot
//   of every key and the slots not live, kept up to date by its own
//   operations. A remembered slot is read and checked before it is used;
//   a slot found changed behind the run's back (or duplicate IDs in the
//   file) makes it fall back to the file's own scans (locateID, addkvMaster)
//   for the rest of the run. So a run does not rescan the file for every
//   record it moves, and the file comes out byte for byte as the scans
//   would leave it.
// - The header is rewritten from its current bytes: only SlaveVal changes,
//   so records another process appended meanwhile keep their count.
// - A key already held is not added a second time by InsRec: the record
//   received for it is written over the one held, and IDs stay unique.
// - A record, deletion or header that cannot be read or written ends the run
//   with the receive error, so SlaveVal is never advanced over a change that
//   did not happen (the proxy would later delete what the slave never got).
// - Stamps and values stay inside the int32 range.
#pragma once

#include <climits>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>

#include "foundation/clock.h"
#include "tables/model.h"
#include "tables/templkv.h"
#include "transfer/vkvrecords.h"
#include "transfer/zambrigge.h"

// TemplKVManager - keyed file of header H and record I, synchronised under code N
template <class H, class I, int N>
class TemplKVManager : public PLIKTABLICAKV<H, I, N>, public VKVtemplstructManager<I, N> {
    using File = PLIKTABLICAKV<H, I, N>;

  public:
    // TemplKVManager - open (or create) the keyed file at path
    explicit TemplKVManager(const char* path) : File(path) {}
    ~TemplKVManager() override = default;

    // CreateKVT - every live {ID, stamp}, from the last slot down, then sorted
    int CreateKVT() override {
        this->owntab.ClearFrom(0);
        Forget();
        fault_ = KVTableFault{};
        if (!this->isopen()) {
            Describe();
            return -1;
        }
        bool unique = true;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            this->read(&rec, k);
            if (!this->allokie()) {
                Describe();
                this->owntab.ClearFrom(0);
                Forget();
                return -1;
            }
            if (rec.numid != k) {
                free_.insert(k);
                continue;
            }
            this->owntab += KVStruct{rec.ID, rec.stamp};
            unique =
                slots_.try_emplace(rec.ID, k).second && unique;  // the highest slot, as locateID finds it
        }
        known_ = unique;
        SortKVTable(this->owntab);
        return 0;
    }

    // GetSlaveVal - SlaveVal from the header; the receive error when unreadable
    long GetSlaveVal() override {
        H h;
        this->readheader(&h);
        if (!this->allokie()) kvRunError();
        return h.SlaveVal;
    }

    // SetSlaveVal - the header as it stands, with SlaveVal = v
    void SetSlaveVal(long v) override {
        H h;
        this->readheader(&h);
        if (!this->allokie()) kvRunError();
        h.SlaveVal = clamp32(v);
        this->rewriteheader(h);
        if (!this->allokie()) kvRunError();
    }

    // CalcProxyVal - above every stamp of the file, and not below the current time
    long CalcProxyVal() override {
        const long long now = CurrentLinuxDateTime();
        int freeslot = 0;
        const KVStruct most = this->scanmaxkv(freeslot);
        if (!this->allokie()) kvRunError();
        return clamp32(most.V >= now ? static_cast<long long>(most.V) + 1 : now);
    }

    // NewIDCalc - scanminIDMaster; the receive error when the file cannot be read
    int NewIDCalc() override {
        const int r = this->scanminIDMaster();
        if (!this->allokie()) kvRunError();
        return r;
    }

    // InsRec - a blank record under id, unless a live record holds id already
    void InsRec(int id) override {
        const long held = slotOf(id);
        if (held >= 0) return;
        if (held != -2) kvRunError();
        I blank;
        std::memset(static_cast<void*>(&blank), 0, sizeof blank);
        const long spare = id >= 0 ? LowestFree() : -1;
        int got;
        if (spare >= 0) {
            got = this->addkvMasterAt(&blank, spare, MinMaster());
        } else {
            got = id >= 0 ? this->addkvMaster(&blank) : this->addkvSlave(&blank);
        }
        if (!this->allokie()) kvRunError();
        const long slot = blank.numid;
        // The record just added is the only one with the ID it got.
        if (got != id) this->updateIDAt(slot, id);
        if (!this->allokie()) kvRunError();
        if (known_) {
            slots_[id] = slot;
            free_.erase(slot);
        }
    }

    // DelRec - free the live record with id; none: nothing
    void DelRec(int id) override {
        const long slot = slotOf(id);
        if (slot == -2) return;
        if (slot < 0) kvRunError();
        this->del(slot);
        if (!this->allokie()) kvRunError();
        slots_.erase(id);
        if (known_) free_.insert(slot);
    }

    // GetRec - the live record with id into r: 0, -1 read failure, -2 none
    int GetRec(I& r, int id) override {
        const long slot = slotOf(id);
        if (slot < 0) return static_cast<int>(slot);
        I got;
        this->read(&got, slot);
        if (!this->allokie()) return -1;
        r = got;
        return 0;
    }

    // UpdateRec - r over the live record with id, under its slot, ID and a fresh stamp
    void UpdateRec(const I& r, int id) override {
        const long slot = slotOf(id);
        if (slot == -2) return;
        if (slot < 0) kvRunError();
        I copy = r;
        this->updatekvAt(&copy, id, slot);
        if (!this->allokie()) kvRunError();
    }

    // KeepRec - r over the live record with id, under its slot, ID and the given stamp
    void KeepRec(const I& r, int id, int32_t stamp) override {
        const long slot = slotOf(id);
        if (slot == -2) return;
        if (slot < 0) kvRunError();
        I copy = r;
        this->writekvAt(&copy, id, slot, stamp);
        if (!this->allokie()) kvRunError();
    }

    // ValidateIDsSlave - orders and order lines: the pairs to the registry, traced
    void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) override {
        if constexpr (N == TID_ZAMOWIENIE) ValidateOrderIDs(old, fresh, true);
        if constexpr (N == TID_ELEMZAM) ValidateOrderLineIDs(old, fresh, true);
    }

    // ValidateIDsMaster - the same pairs to the registry, untraced
    void ValidateIDsMaster(const KVTable& old, const KVTable& fresh) override {
        if constexpr (N == TID_ZAMOWIENIE) ValidateOrderIDs(old, fresh, false);
        if constexpr (N == TID_ELEMZAM) ValidateOrderLineIDs(old, fresh, false);
    }

    // OwnTableFault - what the last CreateKVT found wrong with the file
    KVTableFault OwnTableFault() const override { return fault_; }

  private:
    // Describe - why the file cannot give its key table, as it stands now
    void Describe() {
        const long held = tableFileSlots(this->plik.get(), sizeof(H), sizeof(I));
        if (!this->isopen() && this->foundid() != 0 && this->foundid() != N) {
            fault_.kind = KVTableFault::kWrongId;
            fault_.found = this->foundid();
            fault_.want = N;
        } else if (this->isopen() && this->numitems() > held) {
            fault_.kind = KVTableFault::kShortFile;
            fault_.claimed = this->numitems();
            fault_.held = held;
        } else {
            fault_.kind = KVTableFault::kUnreadable;
            fault_.text = this->errortext();
            while (!fault_.text.empty() && fault_.text.back() == '\n') fault_.text.pop_back();
        }
    }

    // slotOf - the slot of the live record with id; -1 read failure, -2 none.
    // A remembered slot is used when it still holds that record; while the
    // run knows the whole file, a key it does not know is not there; anything
    // else is looked up in the file.
    long slotOf(int id) {
        auto at = slots_.find(id);
        if (at != slots_.end()) {
            I rec;
            this->read(&rec, at->second);
            if (this->allokie() && rec.numid == at->second && rec.ID == id) return at->second;
            Forget();  // changed behind the run's back: trust the file alone from now on
        } else if (known_) {
            return -2;
        }
        return this->locateID(id);
    }

    // LowestFree - the lowest slot not live, when the run knows it for sure; else -1
    long LowestFree() {
        if (!known_) return -1;
        const long slot = free_.empty() ? this->numitems() : *free_.begin();
        if (slot >= this->numitems()) return slot;
        I rec;
        this->read(&rec, slot);
        if (!this->allokie()) kvRunError();
        if (rec.numid != slot) return slot;
        Forget();
        return -1;
    }

    // MinMaster - what scanminIDMaster gives: LastUsedID, or the largest live ID + 1 when that is not below it
    int MinMaster() {
        H h;
        this->readheader(&h);
        if (!this->allokie()) kvRunError();
        long long r = h.LastUsedID;
        if (!slots_.empty() && slots_.rbegin()->first >= r)
            r = static_cast<long long>(slots_.rbegin()->first) + 1;
        return clamp32(r);
    }

    // Forget - stop relying on what the run remembers of the file
    void Forget() {
        slots_.clear();
        free_.clear();
        known_ = false;
    }

    // clamp32 - v held inside the int32 range
    static int32_t clamp32(long long v) {
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return static_cast<int32_t>(v);
    }

    std::map<int32_t, long> slots_;  // key -> slot of each live record, as the run knows it
    std::set<long> free_;            // slots not live, as the run knows them
    bool known_ = false;             // slots_ and free_ describe the whole file
    KVTableFault fault_;             // what the last CreateKVT found wrong
};
