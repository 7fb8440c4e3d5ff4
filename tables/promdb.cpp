// promdb.cpp - the promotion table (see promdb.h).
#include "tables/promdb.h"

#include <ctime>

#include "foundation/clock.h"
#include "tables/picturelist.h"

// promNow - the clock's seconds minus the standard offset west of UTC
long promNow() {
    tzset();
    return CurrentClock().Now() - static_cast<long>(timezone);
}

PROMDB::PROMDB(const char* path, const char* dir) : PLIKTABLICA2(path), dir_(dir, '/') {}

PROMDB::~PROMDB() = default;

// PROMDB::recreate - an emptied table
void PROMDB::recreate() {
    eraseall();
    flush();
}

// PROMDB::info_prom - the record in the slot; sentinel and zeros on failure
promitem PROMDB::info_prom(long slot) {
    promitem p{};
    read(&p, slot);
    return p;
}

// PROMDB::jest_aktywna - a live promotion of the type expiring now or later
bool PROMDB::jest_aktywna(long type) {
    const long now = promNow();
    bool active = false;
    forLiveInSlotOrder<promitem>(*this, [&](const promitem& p) {
        active = p.ppi_type == type && now <= p.ppi_expiry;
        return !active;
    });
    return active;
}
