// happykldb.cpp - the club-member table (see happykldb.h).
#include "tables/happykldb.h"

HAPPYKLDB::HAPPYKLDB(const char* path, const char* /*dir*/) : PLIKTABLICANAME(path) {}

HAPPYKLDB::~HAPPYKLDB() = default;

// HAPPYKLDB::recreate - zero header first, then every slot freed
void HAPPYKLDB::recreate() {
    happyklhdr h{};
    writeheader(&h);
    eraseall();
    flush();
}

// HAPPYKLDB::happykl - the record in the slot; __nomoreklients on a failed read
happyklitem HAPPYKLDB::happykl(int slot) {
    happyklitem k{};
    read(&k, slot);
    if (!allokie()) return __nomoreklients;
    return k;
}

// HAPPYKLDB::happykl - the live member holding the login; __nomoreklients otherwise
happyklitem HAPPYKLDB::happykl(const char* login) {
    const long slot = findname(login);
    if (slot < 0) return __nomoreklients;
    happyklitem k{};
    read(&k, slot);
    if (!allokie() || k.numid != slot) return __nomoreklients;
    return k;
}
