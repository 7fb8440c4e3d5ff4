// standb_test.cpp - the stock table: reading and lowering stock, and the
// lock file "stan.lck" held from before the open to after the close.
//
// Files are built from the documented layout: header 8 bytes (id 170,
// itemsnum at 4), records of 8 bytes: numid, psi_stan at 4. The recount's
// inputs likewise: goods header 3200 bytes (itemsnum at 12), goods records
// of 2372 bytes with the uploaded stock at 2368; order-line header 16 bytes
// (id 80), lines of 32 bytes with the goods slot at 16 and the quantity at 20.
#include "tables/standb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <optional>
#include <string>

#include "foundation/clock.h"
#include "tables/towardb.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

// exists - whether a file of that name exists
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// stock - a stock table of the given counts in slots 0, 1, ...
TableBytes stock(std::initializer_list<int> counts) {
    TableBytes t(8, 8, 170);
    int slot = 0;
    for (int c : counts) t.put32(t.live(slot++) + 4, c);
    return t;
}

TEST(StanDb, ReadAndLowerStock) {
    ScratchDir dir;
    TableBytes t = stock({3, 10, -4});
    t.put32(t.freeSlot(3) + 4, 8);
    t.save(dir.path("s.dam"));
    {
        STANDB_L db(dir.path("s.dam").c_str(), false);
        struct Case {
            long slot;
            long stan;
        };
        const Case reads[] = {{0, 3}, {1, 10}, {2, -4}, {3, 8}, {4, -1}, {-1, -1}};
        for (const Case& c : reads) EXPECT_EQ(db.getstan(c.slot), c.stan) << "slot " << c.slot;

        EXPECT_EQ(db.subtraction(0, 5), -2);  // no lower bound
        EXPECT_TRUE(db.allokie());
        EXPECT_EQ(db.subtraction(1, 0), 10);
        EXPECT_EQ(db.subtraction(2, -6), 2);
        EXPECT_EQ(db.subtraction(4, 1), -1);  // beyond the end: nothing written
        EXPECT_FALSE(db.allokie());
        EXPECT_EQ(db.numitems(), 4);
    }
    TableBytes expected = stock({-2, 10, 2});
    expected.put32(expected.freeSlot(3) + 4, 8);
    EXPECT_EQ(tablebytes::readFile(dir.path("s.dam")), expected.image());
}

TEST(StanDb, LockFileHeldWhileTheTableIsOpen) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    stock({1}).save("s.dam");
    {
        STANDB_L db("s.dam", true);
        EXPECT_TRUE(db.allokie());
        EXPECT_TRUE(db.holdsLock());
        EXPECT_TRUE(exists("stan.lck"));
        EXPECT_EQ(db.subtraction(0, 1), 0);
    }
    EXPECT_FALSE(exists("stan.lck"));

    // Without locking the lock file is neither taken nor touched.
    dir.touch("stan.lck");
    {
        STANDB_L db("s.dam", false);
        EXPECT_FALSE(db.holdsLock());
        EXPECT_EQ(db.getstan(0), 0);
    }
    EXPECT_TRUE(exists("stan.lck"));
}

// ReleasingClock - a clock whose first wait is when the other holder lets go;
// it notes whether the table file existed while the lock was being waited for
class ReleasingClock : public Clock {
  public:
    long Now() override { return static_cast<long>(std::time(nullptr)); }
    void SleepMillis(int) override {
        ++sleeps;
        tableSeenWhileWaiting = tableSeenWhileWaiting || exists("s.dam");
        unlink("stan.lck");
    }
    int sleeps = 0;
    bool tableSeenWhileWaiting = false;
};

TEST(StanDb, WaitsForTheLockBeforeOpening) {
    ScratchDir dir;
    WorkDir cwd(dir.path());
    dir.touch("stan.lck");  // a fresh lock of another process
    ReleasingClock clock;
    ScopedClock use(clock);
    {
        STANDB_L db("s.dam", true);  // a missing table: opening creates it
        EXPECT_TRUE(db.holdsLock());
        EXPECT_TRUE(db.allokie());
        EXPECT_TRUE(exists("s.dam"));
    }
    EXPECT_EQ(clock.sleeps, 1);
    EXPECT_FALSE(clock.tableSeenWhileWaiting);
    EXPECT_FALSE(exists("stan.lck"));
}

TEST(StanDb, LockThatCannotBeCreatedLeavesTheTableClosed) {
    ScratchDir dir;
    const std::string table = dir.path("s.dam");
    const std::string gone = dir.path("gone");
    ASSERT_EQ(mkdir(gone.c_str(), 0755), 0);
    {
        WorkDir cwd(gone);
        ASSERT_EQ(rmdir(gone.c_str()), 0);  // no file can be created here now
        STANDB_L db(table.c_str(), true);
        EXPECT_FALSE(db.allokie());
        EXPECT_FALSE(db.isopen());
        EXPECT_FALSE(db.holdsLock());
        EXPECT_EQ(std::string(db.errortext()), TXT_STAN_LOCK);
        EXPECT_EQ(db.getstan(0), -1);
    }
    EXPECT_FALSE(exists(table));
}

TEST(StanDb, StockStaysInsideTheInt32Range) {
    ScratchDir dir;
    stock({INT32_MIN + 2, INT32_MAX - 1}).save(dir.path("s.dam"));
    {
        STANDB_L db(dir.path("s.dam").c_str(), false);
        EXPECT_EQ(db.subtraction(0, 5), INT32_MIN);
        EXPECT_EQ(db.subtraction(1, -5), INT32_MAX);
        EXPECT_EQ(db.subtraction(1, LONG_MIN), INT32_MAX);
    }
    EXPECT_EQ(tablebytes::readFile(dir.path("s.dam")), stock({INT32_MIN, INT32_MAX}).image());
}

// goodsStock - a goods table image of live records with these uploaded stocks
// (a slot holding nullopt is a free slot)
TableBytes goodsStock(std::initializer_list<std::optional<int>> stocks) {
    TableBytes t(3200, 2372, 10, 12);
    int slot = 0;
    for (const std::optional<int>& st : stocks) {
        if (st)
            t.put32(t.live(slot) + 2368, *st);
        else
            t.put32(t.freeSlot(slot) + 2368, 77);  // freed goods keep no stock record
        ++slot;
    }
    return t;
}

// orderLines - an order-line file image: {live, goods slot, quantity} per slot
struct Line {
    bool live;
    int goods, qty;
};
TableBytes orderLines(std::initializer_list<Line> lines) {
    TableBytes t(16, 32, 80);
    t.put32(8, 1000);  // SlaveVal and LastUsedID, carried as they are
    t.put32(12, 40);
    int slot = 0;
    for (const Line& l : lines) {
        std::size_t at = l.live ? t.live(slot) : t.freeSlot(slot);
        t.put32(at + 4, 100 + slot);
        t.put32(at + 16, l.goods);
        t.put32(at + 20, l.qty);
        ++slot;
    }
    return t;
}

// RecountDir - a server's update directory beside the shop's order directory
class Recount : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(mkdir(dir.path("update").c_str(), 0755), 0); }
    // withOrders - create the order directory with its order-line file
    void withOrders(TableBytes lines) {
        ASSERT_EQ(mkdir(dir.path("zamowienia").c_str(), 0755), 0);
        lines.save(dir.path("zamowienia/elem.zam"));
    }
    ScratchDir dir;
};

TEST_F(Recount, UploadedStockLessTheLiveOrderLines) {
    withOrders(orderLines({{true, 0, 3}, {true, 0, 4}, {false, 0, 100}, {true, 3, 1}, {true, 9, 2}}));
    const Bytes linesBefore = tablebytes::readFile(dir.path("zamowienia/elem.zam"));
    goodsStock({10, 5, std::nullopt, -2}).save(dir.path("update/g.dat"));
    WorkDir cwd(dir.path("update"));
    {
        TOWARDB goods("g.dat", "");
        STANDB_L db("s.dam", true);
        EXPECT_EQ(db.updatedb(&goods), 4);
        EXPECT_TRUE(db.allokie());
    }
    TableBytes expected = stock({3, 5});
    expected.freeSlot(2);
    expected.put32(expected.live(3) + 4, -3);
    EXPECT_EQ(tablebytes::readFile("s.dam"), expected.image());
    EXPECT_EQ(tablebytes::readFile(dir.path("zamowienia/elem.zam")), linesBefore);
    EXPECT_FALSE(exists("stan.lck"));

    // The order lines are read once, whatever the number of goods.
    const std::string pass =
        "Otwiera sie dobrze\n"
        "Ilosc elem zamowien: 5\n"
        "Numid zamowionego towaru: 0\n"
        "Numid zamowionego towaru: 0\n"
        "Numid zamowionego towaru: 3\n"
        "Numid zamowionego towaru: 9\n";
    const Bytes log = tablebytes::readFile("stan.log");
    EXPECT_EQ(std::string(log.begin(), log.end()), pass);
}

TEST_F(Recount, StockRecordsAlreadyOnFileBesideTheGoods) {
    withOrders(orderLines({{true, 1, 4}}));
    goodsStock({std::nullopt, 7}).save(dir.path("update/g.dat"));
    WorkDir cwd(dir.path("update"));
    stock({50, 60, 70}).save("s.dam");  // slot 0 has no live goods, slot 2 no goods at all
    {
        TOWARDB goods("g.dat", "");
        STANDB_L db("s.dam", false);
        EXPECT_EQ(db.updatedb(&goods), 4);
    }
    EXPECT_EQ(tablebytes::readFile("s.dam"), stock({50, 3, 70}).image());
}

TEST_F(Recount, WithoutAnOrderLineFileTheUploadedStockStands) {
    ASSERT_EQ(mkdir(dir.path("zamowienia").c_str(), 0755), 0);  // the directory, but no file
    goodsStock({4, 0}).save(dir.path("update/g.dat"));
    WorkDir cwd(dir.path("update"));
    {
        TOWARDB goods("g.dat", "");
        STANDB_L db("s.dam", false);
        EXPECT_EQ(db.updatedb(&goods), 4);
    }
    EXPECT_EQ(tablebytes::readFile("s.dam"), stock({4, 0}).image());
    const Bytes log = tablebytes::readFile("stan.log");
    EXPECT_EQ(std::string(log.begin(), log.end()), "Ilosc elem zamowien: 0\n");
    EXPECT_FALSE(exists(dir.path("zamowienia/elem.zam")));  // read only: never created
}

TEST_F(Recount, FailedStockWriteOrNoGoodsGivesMinusFour) {
    withOrders(orderLines({}));
    goodsStock({4}).save(dir.path("update/g.dat"));
    WorkDir cwd(dir.path("update"));
    TableBytes notStock(8, 8, 40);
    notStock.save("s.dam");
    const Bytes before = tablebytes::readFile("s.dam");
    {
        TOWARDB goods("g.dat", "");
        STANDB_L db("s.dam", false);  // a firm file: the stock table does not open
        EXPECT_EQ(db.updatedb(&goods), -4);
        EXPECT_FALSE(db.allokie());
        STANDB_L other("s2.dam", false);
        EXPECT_EQ(other.updatedb(nullptr), -4);
        EXPECT_EQ(std::string(other.errortext()), TXT_STAN_NOGOODS);
    }
    EXPECT_EQ(tablebytes::readFile("s.dam"), before);
}

}  // namespace
