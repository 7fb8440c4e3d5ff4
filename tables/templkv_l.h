// templkv_l.h - the keyed order and order-line tables that hold their lock
// file while they are open.
//
// Interface:
//   ZAMOWIENIEKV_L(path, lock)   orders (table id 70), lock file "zam.lck"
//   ELEMZAMKV_L(path, lock)      order lines (table id 80), lock file "elzam.lck"
//   PLIKTABLICAKV_L<H, I, HID, LOCK>  the pattern both follow
//     beginundo()     from now on every record write first keeps what it
//                     overwrites (once per slot), with the file's length
//                     and header as they are now
//     undo()          puts the file back as it was at beginundo: the kept
//                     slots rewritten, the header rewritten, then the file
//                     cut back to its length; true when all of it was done.
//                     Where the file cannot be cut, the slots added since
//                     are freed instead (and the count stays raised).
//   nextOrderTemp(orders, lines)  the temporary ID the next order takes:
//                     below every live order's ID and every order ID a live
//                     line names; KV_SCAN_ERROR when a file cannot be read
//
// A line can name an order the order file no longer holds (a copy of the
// running shop can hold the line file read after the order file): a new
// order under that ID would own those lines, so the next order's ID is
// below them too.
//
// Contract: with lock true the lock file (named relative to the working
// directory) is taken with mLock, waiting while another process holds it,
// before the table file is opened and its slot count read; the destructor
// rewrites the header and closes the file first and only then removes the
// lock file. When the lock file cannot be taken at all, the table is not
// opened (allokie() false, every operation reports the not-open text)
// rather than written without the lock. With lock false no lock file is
// touched.
#pragma once

#include <climits>
#include <cstddef>
#include <map>

#include "foundation/mlock.h"
#include "tables/model.h"
#include "tables/templkv.h"

// PLIKTABLICAKV_L - a keyed table opened under the lock file LOCK
template <class H, class I, int HID, const char* LOCK>
class PLIKTABLICAKV_L : public PLIKTABLICAKV<H, I, HID> {
  public:
    // PLIKTABLICAKV_L - take the lock (when asked), then open the table
    PLIKTABLICAKV_L(const char* path, bool lock) : PLIKTABLICAKV_L(path, lock, lock && mLock(LOCK) == 1) {}

    // ~PLIKTABLICAKV_L - close the table, then release the lock
    ~PLIKTABLICAKV_L() override {
        this->close();
        if (holdslock) mUnLock(LOCK);
    }

    // locked - the object holds the lock file
    bool locked() const { return holdslock; }

    // beginundo - keep the file's length and header, and from now on each slot's old bytes
    void beginundo() {
        kept.clear();
        keeping = false;
        if (!this->plik) return;
        startsize = this->plik->Size();
        startcount = this->nitems;
        this->readheader(&startheader);
        keeping = startsize >= 0 && this->allokie();
    }

    // write - keep the slot's bytes before its first write since beginundo
    void write(I* rec, long i) override {
        if (keeping && this->plik) {
            const long k = i < 0 ? this->nitems : i;
            if (kept.find(k) == kept.end()) {
                Kept old{};
                if (k < startcount) {
                    this->read(&old.rec, k);
                    old.had = this->allokie();
                }
                kept.emplace(k, old);
            }
        }
        PLIKTABLICAKV<H, I, HID>::write(rec, i);
    }

    // undo - the kept slots back, the old header back, then the file cut to its old length
    bool undo() {
        if (!keeping) return false;
        keeping = false;
        bool done = true;
        for (auto& [k, old] : kept) {
            if (k >= startcount) continue;
            if (!old.had) this->freeRecord(old.rec);
            PLIKTABLICAKV<H, I, HID>::write(&old.rec, k);
            done = done && this->allokie();
        }
        // The header goes before the cut: killed in between, the file is
        // longer than its header claims, which reads whole; the other way
        // round the header would claim slots the file no longer holds.
        const long added = this->nitems;
        this->nitems = startcount;
        this->rewriteheader(startheader);
        done = done && this->allokie();
        if (this->plik->Truncate(startsize)) return done;
        // the file keeps its length: what was added since is counted again, but not live
        this->nitems = added;
        for (auto& [k, old] : kept) {
            if (k < startcount) continue;
            this->freeRecord(old.rec);
            PLIKTABLICAKV<H, I, HID>::write(&old.rec, k);
        }
        return false;
    }

  private:
    // Kept - a slot's bytes before its first write since beginundo
    struct Kept {
        I rec;
        bool had;  // the slot was there and read; else it is freed on undo
    };

    PLIKTABLICAKV_L(const char* path, bool lock, bool locked)
        : PLIKTABLICAKV<H, I, HID>(lock && !locked ? nullptr : path), holdslock(locked) {}

    bool holdslock;             // the object holds the lock file
    bool keeping = false;       // writes are kept for undo
    long long startsize = -1;   // the file's length at beginundo
    long startcount = 0;        // the slot count at beginundo
    H startheader{};            // the header at beginundo
    std::map<long, Kept> kept;  // each written slot's bytes before its first write
};

// ZAMOWIENIEKV_L - the order table under "zam.lck"
class ZAMOWIENIEKV_L : public PLIKTABLICAKV_L<zamowieniehdr, zamowienieitem, TID_ZAMOWIENIE, LOCK_ZAM> {
  public:
    using PLIKTABLICAKV_L::PLIKTABLICAKV_L;
};

// ELEMZAMKV_L - the order-line table under "elzam.lck"
class ELEMZAMKV_L : public PLIKTABLICAKV_L<elemzamhdr, elemzamitem, TID_ELEMZAM, LOCK_ELZAM> {
  public:
    using PLIKTABLICAKV_L::PLIKTABLICAKV_L;
};

// nextOrderTemp - the next order's temporary ID: below every live order's ID
// and every order ID a live line names; KV_SCAN_ERROR when a scan fails
inline int nextOrderTemp(ZAMOWIENIEKV_L& orders, ELEMZAMKV_L& lines) {
    const int order = orders.scanminIDSlave();
    if (!orders.allokie()) return KV_SCAN_ERROR;
    const int named = lines.scanminintkey(offsetof(elemzamitem, pei_order));
    if (!lines.allokie()) return KV_SCAN_ERROR;
    if (named > order) return order;
    return named == INT32_MIN ? INT32_MIN : named - 1;
}
