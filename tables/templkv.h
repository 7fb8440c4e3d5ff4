// templkv.h - the keyed record file: a record table file whose records also
// carry a record ID and a version stamp.
//
// Interface: PLIKTABLICAKV<H, I, HID>(path), over PLIKTABLICA (templ.h):
//   locateID(ID)            slot of the live record with that ID; -1 read
//                           failure, -2 none
//   scanminIDMaster()       max(LastUsedID, largest live ID + 1)
//   scanminIDSlave()        min(-1, smallest live ID - 1)
//   scanminintkey(offset)   the smallest int32 at the byte offset over the
//                           live records; INT32_MAX when none
//   scanmaxkv(freeslot)     {largest live ID, largest live stamp} (from 0);
//                           freeslot = lowest slot not live (else the count)
//   addkvMaster(item)       adds under a new master ID; returns it
//   addkvMasterAt(item, freeslot, r)  the same, given the lowest slot not
//                           live and scanminIDMaster's answer
//   addkvSlave(item)        adds under a new temporary ID; returns it
//   addkvSlaveAs(item, id)  the same under the temporary ID the caller found
//                           free (-1 when id is not temporary)
//   updatekv(item, ID)      rewrites the live record with that ID, new stamp
//   updatekvAt(item, ID, slot)  the same on a slot the caller located
//   writekvAt(item, ID, slot, stamp)  the same under the given stamp (a
//                           record a synchronisation received keeps the
//                           stamp its peer gave it)
//   delkv(ID)               frees it; the slot, or locateID's negative code
//   updateID(old, new)      renames a record (stamp kept); raises LastUsedID
//   updateIDAt(slot, new)   the same on a slot the caller located
//   updateintkey(old, new, offset)  in every live record, the int32 at the
//                           byte offset becomes new where it was old
//   updateintkeys(pairs, offset)  the same for a list of {old, new} pairs in
//                           one pass: each record's value goes through the
//                           pairs in list order (as one updateintkey per
//                           pair would take it) and is written once
//   remapintkeys(renamed, offset)  the same for a map old -> new in one
//                           pass: each record's value is looked up once, so
//                           a chain or a swap of keys is taken as one step
//   KV_SCAN_ERROR           -2000000000, the scans' failure value
//
// The header H has id, itemsnum, SlaveVal (stamp of the last synchronisation)
// and LastUsedID (highest master ID handed out; never lowered). The record I
// has numid, ID and stamp, reached by name (club records keep the stamp
// before the ID, order records after it).
//
// Contract: scans go from the highest slot down, look at live slots only and
// read each; a slot that cannot be read ends the scan as a failure (it is
// never taken for a free slot), leaving the table's error text for
// allokie(). Every stamp given here is CurrentLinuxDateTime(), raised to
// SlaveVal + 1 when not above SlaveVal; writekvAt alone takes the caller's. Records are written through the
// virtual write, so the slot rules of templ.h hold. The add, update and
// rename operations also put the slot, ID and stamp they settle into the
// caller's buffer. Header rewrites here start from the header as just read
// and put back the count only when this object changed it (as flush does).
// IDs and stamps stop at the int32 range instead of wrapping. The table takes
// no lock: a writer must hold the table's lock file from before the open.
#pragma once

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "foundation/clock.h"
#include "tables/kvstruct.h"
#include "tables/templ.h"

inline constexpr int KV_SCAN_ERROR = -2000000000;

// PLIKTABLICAKV - a keyed table file of header H, record I and table id HID
template <class H, class I, int HID>
class PLIKTABLICAKV : public PLIKTABLICA<H, I, HID> {
    using Base = PLIKTABLICA<H, I, HID>;

  public:
    // PLIKTABLICAKV - open the table file, creating it when absent
    explicit PLIKTABLICAKV(const char* path) : Base(path) {}

    // recreate - nothing: keyed tables have no default content
    void recreate() override {}

    virtual ~PLIKTABLICAKV() {}

    // locateID - the highest live slot whose ID is ID; -1 on a read failure, -2 when none
    int locateID(int ID) {
        if (!opened()) return -1;
        this->success();
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            int live = readlive(rec, k);
            if (live < 0) return -1;
            if (live > 0 && rec.ID == ID) return static_cast<int>(k);
        }
        return -2;
    }

    // scanminIDMaster - the lowest master ID not below LastUsedID and above every live ID
    int scanminIDMaster() {
        this->success();
        H h;
        this->readheader(&h);
        if (!this->allokie()) return KV_SCAN_ERROR;
        long long r = h.LastUsedID;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            int live = readlive(rec, k);
            if (live < 0) return KV_SCAN_ERROR;
            if (live > 0 && rec.ID >= r) r = static_cast<long long>(rec.ID) + 1;
        }
        return clampID(r);
    }

    // scanminIDSlave - the next temporary ID: min(-1, smallest live ID - 1)
    int scanminIDSlave() {
        if (!opened()) return KV_SCAN_ERROR;
        this->success();
        long long r = -1;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            int live = readlive(rec, k);
            if (live < 0) return KV_SCAN_ERROR;
            if (live > 0 && r >= rec.ID) r = static_cast<long long>(rec.ID) - 1;
        }
        return clampID(r);
    }

    // scanminintkey - the smallest int32 at offset over the live records; INT32_MAX when none
    int scanminintkey(int offset) {
        if (!opened()) return KV_SCAN_ERROR;
        this->success();
        // a key outside the record, or over numid, is not a key
        if (offset < 4 || static_cast<std::size_t>(offset) + sizeof(int32_t) > sizeof(I)) return INT32_MAX;
        int32_t r = INT32_MAX;
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            int live = readlive(rec, k);
            if (live < 0) return KV_SCAN_ERROR;
            if (live == 0) continue;
            int32_t v;
            std::memcpy(&v, reinterpret_cast<const unsigned char*>(&rec) + offset, sizeof v);
            r = std::min(r, v);
        }
        return r;
    }

    // scanmaxkv - {largest live ID, largest live stamp}; the lowest slot not live into freeslot
    KVStruct scanmaxkv(int& freeslot) {
        freeslot = static_cast<int>(this->numitems());
        if (!opened()) return KVStruct{-1, -1};
        this->success();
        KVStruct kv{0, 0};
        I rec;
        for (long k = this->numitems() - 1; k >= 0; --k) {
            int live = readlive(rec, k);
            if (live < 0) return KVStruct{-1, -1};
            if (live == 0) {
                freeslot = static_cast<int>(k);
                continue;
            }
            if (rec.ID > kv.K) kv.K = rec.ID;
            if (rec.stamp > kv.V) kv.V = rec.stamp;
        }
        return kv;
    }

    // addkvMaster - add item under a new master ID in the lowest slot not live; the ID
    int addkvMaster(I* item) {
        int freeslot = 0;
        scanmaxkv(freeslot);
        if (!this->allokie()) return KV_SCAN_ERROR;
        int r = scanminIDMaster();
        if (!this->allokie()) return r;
        return addkvMasterAt(item, freeslot, r);
    }

    // addkvMasterAt - addkvMaster once the caller knows the lowest slot not
    // live and what scanminIDMaster gives
    int addkvMasterAt(I* item, long freeslot, int r) {
        H h;
        this->readheader(&h);
        if (!this->allokie()) return KV_SCAN_ERROR;
        int id = h.LastUsedID >= r ? clampID(static_cast<long long>(h.LastUsedID) + 1) : r;
        item->ID = id;
        item->stamp = newstamp(h);
        h.LastUsedID = id;
        this->rewriteheader(h);  // the header goes before the record
        item->numid = static_cast<int32_t>(freeslot);
        this->write(item, freeslot);
        return id;
    }

    // addkvSlave - add item under a new temporary ID in the slot freeitem gives; the ID
    int addkvSlave(I* item) {
        int r = scanminIDSlave();
        if (!this->allokie()) return r;
        return addkvSlaveAs(item, r);
    }

    // addkvSlaveAs - add item under the temporary ID id the caller found free
    // (-1 when id is not temporary), in the slot freeitem gives; the ID
    int addkvSlaveAs(I* item, int id) {
        item->ID = id >= 0 ? -1 : id;
        H h;
        this->readheader(&h);
        if (!this->allokie()) return KV_SCAN_ERROR;
        item->stamp = newstamp(h);
        long slot = this->freeitem();
        item->numid = static_cast<int32_t>(slot);
        this->write(item, slot);
        return item->ID;
    }

    // updatekv - rewrite the live record with ID from item, under a new stamp
    void updatekv(I* item, long ID) {
        int slot = locate(ID);
        if (!this->allokie() || slot < 0) return;
        updatekvAt(item, static_cast<int32_t>(ID), slot);
    }

    // updatekvAt - updatekv on the slot a caller has already located for ID
    void updatekvAt(I* item, int32_t ID, long slot) {
        H h;
        this->readheader(&h);
        if (!this->allokie()) return;
        writekvAt(item, ID, slot, newstamp(h));
    }

    // writekvAt - item into the slot a caller has located for ID, under stamp
    void writekvAt(I* item, int32_t ID, long slot, int32_t stamp) {
        item->stamp = stamp;
        item->numid = static_cast<int32_t>(slot);
        item->ID = ID;
        this->write(item, slot);
    }

    // delkv - free the live record with ID; its slot, or locateID's negative code
    int delkv(long ID) {
        int slot = locate(ID);
        if (slot < 0) return slot;
        this->del(slot);
        return slot;
    }

    // updateID - give the live record with oldID the ID newID, keeping its stamp
    void updateID(int oldID, int newID) {
        int slot = locateID(oldID);
        if (slot < 0) return;
        updateIDAt(slot, newID);
    }

    // updateIDAt - updateID on the slot a caller has already located
    void updateIDAt(long slot, int newID) {
        I rec;
        this->read(&rec, slot);
        if (!this->allokie()) return;
        rec.numid = static_cast<int32_t>(slot);
        rec.ID = newID;
        this->write(&rec, slot);
        H h;
        this->readheader(&h);
        if (!this->allokie()) return;
        if (h.LastUsedID < newID) {
            h.LastUsedID = newID;
            this->rewriteheader(h);
        }
    }

    // updateintkey - in every live record, the int32 at offset becomes newv where it is oldv
    void updateintkey(int oldv, int newv, int offset) { updateintkeys({{oldv, newv}}, offset); }

    // updateintkeys - every live record's int32 at offset through the {old, new} pairs in order, in one pass
    void updateintkeys(const std::vector<std::pair<int32_t, int32_t>>& pairs, int offset) {
        rewriteintkeys(offset, [&pairs](int32_t v) {
            for (const auto& [oldv, newv] : pairs)
                if (v == oldv) v = newv;
            return v;
        });
    }

    // remapintkeys - every live record's int32 at offset replaced once by its
    // value in renamed, where it is a key of it, in one pass
    void remapintkeys(const std::map<int32_t, int32_t>& renamed, int offset) {
        rewriteintkeys(offset, [&renamed](int32_t v) {
            auto at = renamed.find(v);
            return at == renamed.end() ? v : at->second;
        });
    }

  protected:
    // rewriteintkeys - in one pass over the live records, the int32 at offset
    // becomes fn(value); a record is written only when its value changes
    template <class Fn>
    void rewriteintkeys(int offset, Fn&& fn) {
        if (!opened()) return;
        // a key outside the record, or over numid, is not a key
        if (offset < 4 || static_cast<std::size_t>(offset) + sizeof(int32_t) > sizeof(I)) return;
        // Slots beyond the file's end could only fail and be skipped: a header
        // claiming more slots than the file holds starts the walk at its end.
        long top = std::min(this->numitems(), tableFileSlots(this->plik.get(), sizeof(H), sizeof(I)));
        I rec;
        for (long k = top - 1; k >= 0; --k) {
            if (readlive(rec, k) <= 0) continue;
            unsigned char* at = reinterpret_cast<unsigned char*>(&rec) + offset;
            int32_t was;
            std::memcpy(&was, at, sizeof was);
            const int32_t v = fn(was);
            if (v == was) continue;
            std::memcpy(at, &v, sizeof v);
            this->write(&rec, k);
        }
    }

    // newstamp - the current time, raised above the header's SlaveVal
    static int32_t newstamp(const H& h) {
        long long s = CurrentLinuxDateTime();
        if (h.SlaveVal >= s) s = static_cast<long long>(h.SlaveVal) + 1;
        return s > INT32_MAX ? INT32_MAX : static_cast<int32_t>(s);
    }

  private:
    // opened - true when the table has its file; false with the not-open text
    bool opened() {
        if (this->isopen()) return true;
        this->error(TXT_TABLE_NOT_OPENED);
        return false;
    }

    // readlive - read slot k into rec: 1 live, 0 not live, -1 the read failed
    int readlive(I& rec, long k) {
        this->read(&rec, k);
        if (!this->allokie()) return -1;
        return rec.numid == k ? 1 : 0;
    }

    // locate - locateID for a long ID; one outside the int32 range is no record's
    int locate(long ID) {
        if (ID < INT32_MIN || ID > INT32_MAX) {
            if (!opened()) return -1;
            this->success();
            return -2;
        }
        return locateID(static_cast<int>(ID));
    }

    // clampID - an ID kept inside the int32 range
    static int clampID(long long v) {
        if (v > INT32_MAX) return INT32_MAX;
        if (v < INT32_MIN) return INT32_MIN;
        return static_cast<int>(v);
    }
};
