// orderlocks_test.cpp - the servers take the shop's order locks from their
// update directory and, taking them, roll back an order a killed checkout
// left unfinished in the shop's directory, before anything else; a bounded
// taking leaves locks that stay another's as they were and touches nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/clock.h"

#include "transfer/orderlocks.h"
#include "tables/orderundo.h"
#include "tables/standb.h"
#include "tests/support/proc_stat.h"
#include "tests/support/scratch_test.h"

namespace {

class ShopOrderLocksTest : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        for (const char* d : {"update", "baza", "zamowienia"}) ASSERT_EQ(::mkdir((dir / d).c_str(), 0755), 0);
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(::chdir((dir / "update").c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(::chdir(cwd), 0); }

    char cwd[4096] = {};
};

TEST_F(ShopOrderLocksTest, TakingThemRollsBackTheShopsUnfinishedOrder) {
    {
        STANDB_L s("../baza/dafault.dam", false);
        stanitem st{0, 93};  // 7 pieces taken by an order that was killed
        s.write(&st, 0);
    }
    OrderUndo u;
    u.stock = {{0, 1, 100}};
    ASSERT_TRUE(orderUndoBegin("../", u));
    {
        ShopOrderLocks locks;
        EXPECT_TRUE(locks.held());
        EXPECT_TRUE(std::filesystem::exists(dir / "zam.lck"));
        EXPECT_TRUE(std::filesystem::exists(dir / "elzam.lck"));
        EXPECT_FALSE(std::filesystem::exists(dir / "stan.lck"));
        EXPECT_FALSE(std::filesystem::exists(dir / "zamowienia" / "undo.dat"));
        STANDB_L s("../baza/dafault.dam", false);
        EXPECT_EQ(s.getstan(0), 100);
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "zam.lck"));
    EXPECT_FALSE(std::filesystem::exists(dir / "elzam.lck"));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "update"));
}

TEST_F(ShopOrderLocksTest, ABoundedTakingLeavesLocksThatStayAnothers) {
    const std::string living = lockLine(getppid(), statStartTime(getppid()));
    const std::string worn = lockLine(getppid(), statStartTime(getppid()) + 1);  // another's ID now
    struct Case {
        const char* what;
        std::string orders, lines;  // the lock files planted; "": none
        bool busy;
    } cases[] = {
        {"the order lock another's", living, "", true},
        {"the line lock another's", "", living, true},
        {"an abandoned order lock", worn, "", false},
        {"both free", "", "", false},
    };
    StandingClock clock(std::time(nullptr));  // the waits cost nothing
    ScopedClock use(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.orders.empty()) std::ofstream(dir / "zam.lck") << c.orders;
        if (!c.lines.empty()) std::ofstream(dir / "elzam.lck") << c.lines;
        OrderUndo u;
        ASSERT_TRUE(orderUndoBegin("../", u));
        {
            ShopOrderLocks locks(2000);
            EXPECT_EQ(locks.busy(), c.busy);
            EXPECT_EQ(locks.held(), !c.busy);
            // nothing rolled back under locks not had
            EXPECT_EQ(std::filesystem::exists(dir / "zamowienia" / "undo.dat"), c.busy);
        }
        EXPECT_EQ(bytes(dir / "zam.lck"), c.busy ? c.orders : "");
        EXPECT_EQ(bytes(dir / "elzam.lck"), c.busy ? c.lines : "");
        std::filesystem::remove(dir / "zam.lck");
        std::filesystem::remove(dir / "elzam.lck");
        std::filesystem::remove(dir / "zamowienia" / "undo.dat");
    }
}

}  // namespace
