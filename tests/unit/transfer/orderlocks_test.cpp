// orderlocks_test.cpp - the servers take the shop's order locks from their
// update directory and, taking them, roll back an order a killed checkout
// left unfinished in the shop's directory, before anything else.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "transfer/orderlocks.h"
#include "tables/orderundo.h"
#include "tables/standb.h"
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

}  // namespace
