// kvmanagers.h - the three keyed-record managers the programs open by name.
//
// Interface:
//   TtemplKVHappyKlMan(path)     club members (30); holds "kl.lck" while open
//   TtemplKVZamowienieMan(path)  orders (70); no lock
//   TtemplKVElemZamMan(path)     order lines (80); no lock
//     UpdateZamowienieID(old, new)  every live line whose order reference
//                                   (byte 12) is old gets new, stamp kept
//     UpdateZamowienieIDs(renamed)  the same for every order renamed at
//                                   once (old key -> new key): each line's
//                                   reference is looked up once, so a chain
//                                   of renames is not followed twice; every
//                                   line read and written once
//
// Contract: the club manager opens the file first and then takes "kl.lck"
// (relative to the working directory) with mLock, waiting while another
// process holds it; its destructor removes the lock file and then closes the
// file. When the lock file cannot be created at all, the file is closed
// again (every operation then reports the not-open text) rather than written
// without the lock, and no lock file is removed at the end. Everything else
// is TemplKVManager's (transfer/templkvman.h).
#pragma once

#include <cstdint>
#include <map>

#include "tables/model.h"
#include "transfer/templkvman.h"

// TtemplKVHappyKlMan - the club-member file under "kl.lck"
class TtemplKVHappyKlMan : public TemplKVManager<happyklhdr, happyklitem, TID_HAPPYKL> {
  public:
    // TtemplKVHappyKlMan - open the file, then take "kl.lck"
    explicit TtemplKVHappyKlMan(const char* path);
    // ~TtemplKVHappyKlMan - remove "kl.lck", then close the file
    ~TtemplKVHappyKlMan() override;

    // locked - the object holds "kl.lck"
    bool locked() const { return holdslock_; }

  private:
    bool holdslock_;
};

// TtemplKVZamowienieMan - the order file
class TtemplKVZamowienieMan : public TemplKVManager<zamowieniehdr, zamowienieitem, TID_ZAMOWIENIE> {
  public:
    // TtemplKVZamowienieMan - open (or create) the order file
    explicit TtemplKVZamowienieMan(const char* path) : TemplKVManager(path) {}
};

// TtemplKVElemZamMan - the order-line file
class TtemplKVElemZamMan : public TemplKVManager<elemzamhdr, elemzamitem, TID_ELEMZAM> {
  public:
    // TtemplKVElemZamMan - open (or create) the order-line file
    explicit TtemplKVElemZamMan(const char* path) : TemplKVManager(path) {}

    // UpdateZamowienieID - the order reference old becomes new in every live line
    void UpdateZamowienieID(int oldkey, int newkey);
    // UpdateZamowienieIDs - each order reference that renamed holds becomes its new key, in one pass
    void UpdateZamowienieIDs(const std::map<int32_t, int32_t>& renamed);
};
