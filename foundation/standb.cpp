// standb.cpp - the stock table and its lock file (see standb.h).
#include "foundation/standb.h"

#include "foundation/mlock.h"

StanLock::StanLock(bool lock) {
    if (!lock) return;
    if (mLock(LOCK_STAN) == 1)
        held_ = true;
    else
        failed_ = true;
}

// StanLock::release - delete the lock file this object created
void StanLock::release() {
    if (held_) mUnLock(LOCK_STAN);
    held_ = false;
}

STANDB_L::STANDB_L(const char* path, bool lock) : StanLock(lock), PLIKTABLICA2(failed_ ? nullptr : path) {
    if (failed_) error(TXT_STAN_LOCK);
}

STANDB_L::~STANDB_L() {
    close();
    release();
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
