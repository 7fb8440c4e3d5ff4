// promdb_test.cpp - the promotion table: records by slot and the expiry test
// in local standard time, with the clock and the time zone fixed.
//
// Files are built from the documented layout: header 8 bytes (id 2500,
// itemsnum at 4), records of 16 bytes: numid, ppi_towar at 4, ppi_type at 8,
// ppi_expiry at 12.
#include "tables/promdb.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/clock.h"
#include "tests/support/table_bytes.h"
#include "tests/support/zone_guard.h"

namespace {

using tablebytes::TableBytes;

// 2026-07-01 12:00:00 UTC: summer, so summer time would move it if applied
constexpr long kUtcNow = 1782907200;
// Central European standard time is one hour east of UTC.
constexpr long kLocalNow = kUtcNow + 3600;

// addProm - a live promotion record
void addProm(TableBytes& t, int slot, int goods, int type, long expiry) {
    std::size_t at = t.live(slot);
    t.put32(at + 4, goods);
    t.put32(at + 8, type);
    t.put32(at + 12, static_cast<int32_t>(expiry));
}

TEST(PromDb, ActiveWhileTheExpiryIsNotBeforeLocalNow) {
    StandingClock clock(kUtcNow);
    ScopedClock useClock(clock);
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    EXPECT_EQ(promNow(), kLocalNow);

    ScratchDir dir;
    TableBytes t(8, 16, 2500);
    addProm(t, 0, 11, 2, kLocalNow);      // expires this very second
    addProm(t, 1, 12, 1, kLocalNow - 1);  // expired a second ago
    addProm(t, 2, 13, 0, kLocalNow + 3600);
    std::size_t at = t.freeSlot(3);  // a freed promotion of type 3, far from expiry
    t.put32(at + 8, 3);
    t.put32(at + 12, static_cast<int32_t>(kLocalNow + 100000));
    t.save(dir.path("p.dan"));

    PROMDB db(dir.path("p.dan").c_str(), "");
    EXPECT_EQ(db.ile_prom(), 4);
    struct Case {
        long type;
        bool active;
    };
    const Case cases[] = {{2, true}, {1, false}, {0, true}, {3, false}, {7, false}};
    for (const Case& c : cases) EXPECT_EQ(db.jest_aktywna(c.type), c.active) << "type " << c.type;
}

TEST(PromDb, RecordsBySlot) {
    ScratchDir dir;
    TableBytes t(8, 16, 2500);
    addProm(t, 0, 42, 3, 1000);
    t.freeSlot(1);
    t.save(dir.path("p.dan"));
    PROMDB db(dir.path("p.dan").c_str(), "");
    promitem p = db.info_prom(0);
    EXPECT_EQ(p.numid, 0);
    EXPECT_EQ(p.ppi_towar, 42);
    EXPECT_EQ(p.ppi_type, 3);
    EXPECT_EQ(p.ppi_expiry, 1000);
    EXPECT_EQ(db.info_prom(1).numid, -10000);
    promitem bad = db.info_prom(2);
    EXPECT_EQ(bad.numid, -666);
    EXPECT_EQ(bad.ppi_towar, 0);
    EXPECT_EQ(bad.ppi_type, 0);
    EXPECT_EQ(bad.ppi_expiry, 0);
}

}  // namespace
