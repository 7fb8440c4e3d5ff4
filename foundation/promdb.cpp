// promdb.cpp - the promotion table (see promdb.h).
#include "foundation/promdb.h"

#include <ctime>

#include "foundation/clock.h"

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
    for (long slot = 0; slot < numitems(); ++slot) {
        if (!isactive(slot)) {
            if (!allokie()) break;  // the file ends here, whatever its header says
            continue;
        }
        promitem p = info_prom(slot);
        if (p.ppi_type == type && now <= p.ppi_expiry) return true;
    }
    return false;
}
