// standb_test.cpp - the stock table: reading and lowering stock, and the
// lock file "stan.lck" held from before the open to after the close.
//
// Files are built from the documented layout: header 8 bytes (id 170,
// itemsnum at 4), records of 8 bytes: numid, psi_stan at 4.
#include "foundation/standb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "foundation/clock.h"
#include "tests/unit/foundation/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;
using tablebytes::TempDir;
using tablebytes::WorkDir;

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
    TempDir dir;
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
    TempDir dir;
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
    ASSERT_EQ(system("touch stan.lck"), 0);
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
    TempDir dir;
    WorkDir cwd(dir.path());
    ASSERT_EQ(system("touch stan.lck"), 0);  // a fresh lock of another process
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
    TempDir dir;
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

}  // namespace
