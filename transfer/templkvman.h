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
//   ValidateIDsSlave / ValidateIDsMaster   nothing for club members; orders
//                   (70) and order lines (80) hand their pairs to the order
//                   key registry (transfer/zambrigge.h)
// Destruction: the engine part, then the file is closed.
//
// Contract:
// - CreateKVT reads every slot; a slot that cannot be read, or a file that is
//   not open, gives -1 and an empty table (the engine then stops the run).
// - While a run lasts, the slot of each key comes from the table CreateKVT
//   read, checked by reading that slot before it is used (a slot changed
//   behind the run's back is looked up afresh with locateID), so a run does
//   not rescan the file for every record it moves.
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
#include <unordered_map>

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
    slots_.clear();
    if (!this->isopen()) return -1;
    I rec;
    for (long k = this->numitems() - 1; k >= 0; --k) {
      this->read(&rec, k);
      if (!this->allokie()) {
        this->owntab.ClearFrom(0);
        slots_.clear();
        return -1;
      }
      if (rec.numid != k) continue;
      this->owntab += KVStruct{rec.ID, rec.stamp};
      slots_.try_emplace(rec.ID, k);  // the highest slot, as locateID finds it
    }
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
    if (slotOf(id) >= 0) return;
    I blank;
    std::memset(static_cast<void*>(&blank), 0, sizeof blank);
    const int got = id >= 0 ? this->addkvMaster(&blank) : this->addkvSlave(&blank);
    if (!this->allokie()) kvRunError();
    if (got != id) {
      this->updateID(got, id);
      if (!this->allokie()) kvRunError();
    }
    slots_[id] = blank.numid;
  }

  // DelRec - free the live record with id; none: nothing
  void DelRec(int id) override {
    const long slot = slotOf(id);
    if (slot < 0) return;
    this->del(slot);
    if (!this->allokie()) kvRunError();
    slots_.erase(id);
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
    if (slot < 0) return;
    I copy = r;
    this->updatekvAt(&copy, id, slot);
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

 private:
  // slotOf - the slot of the live record with id; -1 read failure, -2 none.
  // A remembered slot is used when it still holds that record; anything
  // else is looked up in the file.
  long slotOf(int id) {
    auto at = slots_.find(id);
    if (at != slots_.end()) {
      I rec;
      this->read(&rec, at->second);
      if (this->allokie() && rec.numid == at->second && rec.ID == id) return at->second;
      slots_.erase(at);
    }
    const int slot = this->locateID(id);
    if (slot >= 0) slots_[id] = slot;
    return slot;
  }

  // clamp32 - v held inside the int32 range
  static int32_t clamp32(long long v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
  }

  std::unordered_map<int32_t, long> slots_;  // key -> slot, as the run knows it
};
