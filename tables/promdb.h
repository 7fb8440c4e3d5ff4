// promdb.h - PROMDB, the promotion table ("baza/dafault.dan", table id 2500):
// goods on promotion, each with a promotion type and an expiry time.
//
// Interface:
//   PROMDB(path, dir)     opens the table; dir is kept, not used
//   recreate()            an emptied table
//   ile_prom()            the slot count
//   info_prom(slot)       the record as stored; sentinel and zeros on failure
//   jest_aktywna(type)    some live promotion of the type has not expired
//
// Contract: expiry times and "now" are seconds since 1970 counted in the
// local standard time: the clock (foundation/clock.h, so tests can set it)
// minus the time zone's offset west of UTC, summer time not applied. A
// promotion whose expiry equals now is still active.
#pragma once

#include "tables/model.h"
#include "foundation/path.h"
#include "tables/templ.h"

// promNow - the current local standard time in seconds since 1970
long promNow();

class PROMDB : public PLIKTABLICA2<promhdr, promitem, TID_PROM> {
  public:
    // PROMDB - open the promotion table
    PROMDB(const char* path, const char* dir);
    ~PROMDB() override;

    // recreate - an emptied table
    void recreate() override;

    // ile_prom - the slot count
    long ile_prom() const { return numitems(); }
    // info_prom - the record in the slot, as stored
    promitem info_prom(long slot);
    // jest_aktywna - whether a live promotion of the type has not expired
    bool jest_aktywna(long type);

  private:
    Path dir_;
};
