// promocje_test - the promotion list at the edge of expiry: with the clock
// standing and the time zone fixed, a promotion that expires this very
// second is listed and one that expired a second ago is not.
//
// Files are built from the documented layouts: goods header 3200 bytes, goods
// records 2372 bytes with the name at 4, itemsnum at 12; promotion header 8 bytes, records of
// 16 bytes (numid, ppi_towar at 4, ppi_type at 8, ppi_expiry at 12).
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "foundation/clock.h"
#include "shop/promocje.h"
#include "shop/settings.h"
#include "tests/support/table_bytes.h"
#include "page_fixture.h"

namespace {

using tablebytes::TableBytes;

// 2026-07-01 12:00:00 UTC; "EST5" keeps no summer time: local = UTC - 5 h.
constexpr long kUtcNow = 1782907200;
constexpr long kLocalNow = kUtcNow - 5 * 3600;

class PromotionEdge : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) oldZone_ = old;
        setenv("TZ", "EST5", 1);
        tzset();
        FLAG = kFlagName;
        FLAG_HTML = kHtmlNoHelp;
    }
    void TearDown() override {
        if (hadZone_)
            setenv("TZ", oldZone_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
        FLAG = 0;
        FLAG_HTML = 0;
        PageFixture::TearDown();
    }

  private:
    bool hadZone_ = false;
    std::string oldZone_;
};

TEST_F(PromotionEdge, ExpiryEqualToNowIsListedASecondEarlierIsNot) {
    TableBytes goods(3200, 2372, 10, 12);  // itemsnum sits at 12 in the goods header
    for (int i = 0; i < 3; ++i) goods.putText(goods.live(i) + 4, "Towar " + std::to_string(i));
    goods.save("baza/dafault.dat");
    TableBytes proms(8, 16, 2500);
    const long expiries[] = {kLocalNow - 1, kLocalNow, kLocalNow + 1};
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = proms.live(i);
        proms.put32(at + 4, i);
        proms.put32(at + 12, static_cast<int32_t>(expiries[i]));
    }
    proms.save("baza/dafault.dan");

    StandingClock clock(kUtcNow);
    ScopedClock use(clock);
    promocjaTows(0, true);
    const std::string p = page();
    EXPECT_EQ(p.find("NAME=ftowary VALUE=0"), std::string::npos) << p;
    EXPECT_NE(p.find("<INPUT TYPE=radio NAME=ftowary VALUE=1 checked>Towar 1\n"), std::string::npos) << p;
    EXPECT_NE(p.find("<INPUT TYPE=radio NAME=ftowary VALUE=2>Towar 2\n"), std::string::npos) << p;

    // a second later the promotion of slot 1 has expired too
    StandingClock later(kUtcNow + 1);
    ScopedClock useLater(later);
    promocjaTows(0, true);
    const std::string q = page();
    EXPECT_EQ(q.find("NAME=ftowary VALUE=1"), std::string::npos) << q;
    EXPECT_NE(q.find("<INPUT TYPE=radio NAME=ftowary VALUE=2 checked>Towar 2\n"), std::string::npos);
}

}  // namespace
