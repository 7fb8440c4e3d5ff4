// kvmanagers.cpp - the club lock and the order-line renumbering (see kvmanagers.h).
#include "transfer/kvmanagers.h"

#include <cstddef>

#include "foundation/mlock.h"

// TtemplKVHappyKlMan - open, then lock; no lock, no open file
TtemplKVHappyKlMan::TtemplKVHappyKlMan(const char* path)
    : TemplKVManager(path), holdslock_(mLock(LOCK_KL) == 1) {
    if (!holdslock_) close();
}

// ~TtemplKVHappyKlMan - unlock; the base then closes the file
TtemplKVHappyKlMan::~TtemplKVHappyKlMan() {
    if (holdslock_) mUnLock(LOCK_KL);
}

static_assert(offsetof(elemzamitem, pei_order) == 12);

// UpdateZamowienieID - updateintkey on the order reference
void TtemplKVElemZamMan::UpdateZamowienieID(int oldkey, int newkey) {
    updateintkey(oldkey, newkey, offsetof(elemzamitem, pei_order));
}

// UpdateZamowienieIDs - remapintkeys on the order reference
void TtemplKVElemZamMan::UpdateZamowienieIDs(const std::map<int32_t, int32_t>& renamed) {
    remapintkeys(renamed, offsetof(elemzamitem, pei_order));
}
