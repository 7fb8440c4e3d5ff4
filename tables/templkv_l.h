// templkv_l.h - the keyed order and order-line tables that hold their lock
// file while they are open.
//
// Interface:
//   ZAMOWIENIEKV_L(path, lock)   orders (table id 70), lock file "zam.lck"
//   ELEMZAMKV_L(path, lock)      order lines (table id 80), lock file "elzam.lck"
//   PLIKTABLICAKV_L<H, I, HID, LOCK>  the pattern both follow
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

  private:
    PLIKTABLICAKV_L(const char* path, bool lock, bool locked)
        : PLIKTABLICAKV<H, I, HID>(lock && !locked ? nullptr : path), holdslock(locked) {}

    bool holdslock;  // the object holds the lock file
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
