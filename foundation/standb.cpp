// standb.cpp - the stock table and its lock file (see standb.h).
#include "foundation/standb.h"

#include "foundation/mlock.h"

STANDB_L::STANDB_L(const char* path, bool lock) : STANDB_L(path, lock, lock && mLock(LOCK_STAN) == 1) {}

STANDB_L::STANDB_L(const char* path, bool lock, bool held)
    : PLIKTABLICA2(lock && !held ? nullptr : path), held_(held) {
    if (lock && !held) error(TXT_STAN_LOCK);
}

STANDB_L::~STANDB_L() {
    close();
    if (held_) mUnLock(LOCK_STAN);
}

// STANDB_L::recreate - an emptied table
void STANDB_L::recreate() {
    eraseall();
    flush();
}

// STANDB_L::getstan - psi_stan as stored, -1 on a failed read
long STANDB_L::getstan(long slot) {
    stanitem s{};
    read(&s, slot);
    if (!allokie()) return -1;
    return s.psi_stan;
}

// STANDB_L::subtraction - stock minus qty, written back into the same slot
long STANDB_L::subtraction(long slot, long qty) {
    stanitem s{};
    read(&s, slot);
    if (!allokie()) return -1;
    s.psi_stan = static_cast<int32_t>(static_cast<long long>(s.psi_stan) - qty);
    write(&s, slot);
    return s.psi_stan;
}
