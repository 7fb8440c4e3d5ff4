// templkv_test.cpp - the keyed record file: IDs, stamps, the scans, the add,
// update and rename operations, and the lock files of the order tables.
//
// Files are built and checked from the documented offsets with TableBytes
// (tests/support/table_bytes.h): keyed header 16 bytes (id 0, count
// 4, SlaveVal 8, LastUsedID 12); order lines 32 bytes and orders 1696 bytes
// with ID at 4 and stamp at 8; club members 416 bytes with stamp at 4 and ID
// at 8. The clock is a fake one, so stamps are known exactly and lock waits
// cost nothing.
#include "tables/kvstruct.h"
#include "tables/model.h"
#include "tables/templkv.h"
#include "tables/templkv_l.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "tests/support/faulty_table_files.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::le32;
using tablebytes::readFile;
using tablebytes::TableBytes;
using tablebytes::writeFile;

constexpr std::size_t kHdr = 16, kLine = 32, kOrder = 1696, kClub = 416;
constexpr int32_t kNow = 1700000000;

using Lines = PLIKTABLICAKV<elemzamhdr, elemzamitem, 80>;
using Orders = PLIKTABLICAKV<zamowieniehdr, zamowienieitem, 70>;
using Members = PLIKTABLICAKV<happyklhdr, happyklitem, 30>;

// FakeClock - a fixed time; sleeping runs a hook instead of waiting
struct FakeClock : Clock {
    long Now() override { return now; }
    void SleepMillis(int) override {
        ++sleeps;
        if (onSleep) onSleep();
    }
    long now = kNow;
    int sleeps = 0;
    std::function<void()> onSleep;
};

// Line - one order line as the test writes it: slot, ID, stamp, order
struct Line {
    int slot;  // -1: a free slot
    int32_t id, stamp, order;
};

// lineFile - an order-line file with these slots and header words
TableBytes lineFile(const std::vector<Line>& lines, int32_t slaveVal = 0, int32_t lastUsed = 0) {
    TableBytes t(kHdr, kLine, 80);
    t.put32(8, slaveVal);
    t.put32(12, lastUsed);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        std::size_t at = l.slot < 0 ? t.freeSlot(static_cast<int>(i)) : t.live(static_cast<int>(i));
        if (l.slot < 0) continue;
        t.put32(at + 4, l.id);
        t.put32(at + 8, l.stamp);
        t.put32(at + 12, l.order);
    }
    return t;
}

// lineAt - file offset of an order-line slot
std::size_t lineAt(int slot) { return kHdr + static_cast<std::size_t>(slot) * kLine; }

class KeyedFile : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string path = dir.path("elem.zam");
    FakeClock clock;
    ScopedClock useClock{clock};
};

TEST_F(KeyedFile, NewFileHandsOutMasterIdsFromOne) {
    Lines t(path.c_str());
    ASSERT_TRUE(t.allokie());
    EXPECT_EQ(t.scanminIDMaster(), 0);
    for (int want = 1; want <= 3; ++want) {
        elemzamitem it{};
        it.pei_order = 40 + want;
        EXPECT_EQ(t.addkvMaster(&it), want);
        EXPECT_TRUE(t.allokie());
        EXPECT_EQ(it.ID, want);
        EXPECT_EQ(it.numid, want - 1);
        EXPECT_EQ(it.stamp, kNow);
    }
    Bytes f = readFile(path);
    ASSERT_EQ(f.size(), lineAt(3));
    EXPECT_EQ(le32(f, 4), 3);
    EXPECT_EQ(le32(f, 12), 3);  // LastUsedID
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(le32(f, lineAt(s)), s);
        EXPECT_EQ(le32(f, lineAt(s) + 4), s + 1);
        EXPECT_EQ(le32(f, lineAt(s) + 8), kNow);
        EXPECT_EQ(le32(f, lineAt(s) + 12), 41 + s);
    }
}

TEST_F(KeyedFile, NewFileHandsOutTemporaryIdsDownFromMinusOne) {
    Orders t(path.c_str());
    EXPECT_EQ(t.scanminIDSlave(), -1);
    for (int want : {-1, -2, -3}) {
        zamowienieitem it{};
        std::strcpy(it.pzi_name, "Jan");
        EXPECT_EQ(t.addkvSlave(&it), want);
        EXPECT_EQ(it.ID, want);
    }
    Bytes f = readFile(path);
    ASSERT_EQ(f.size(), kHdr + 3 * kOrder);
    EXPECT_EQ(le32(f, 4), 3);
    EXPECT_EQ(le32(f, 12), 0);  // temporary IDs leave LastUsedID alone
    for (int s = 0; s < 3; ++s) {
        std::size_t at = kHdr + s * kOrder;
        EXPECT_EQ(le32(f, at), s);
        EXPECT_EQ(le32(f, at + 4), -1 - s);
        EXPECT_EQ(le32(f, at + 8), kNow);
        EXPECT_EQ(tablebytes::text(f, at + 84, 250), "Jan");
    }
}

TEST_F(KeyedFile, ClubRecordsKeepTheStampBeforeTheId) {
    std::string p = dir.path("dafault.dak");
    TableBytes b(kHdr, kClub, 30);
    b.put32(8, 2000000000);
    b.save(p);
    Members t(p.c_str());
    happyklitem it{};
    std::strcpy(it.phi_login, "ala");
    EXPECT_EQ(t.addkvMaster(&it), 1);
    Bytes f = readFile(p);
    EXPECT_EQ(le32(f, kHdr + 4), 2000000001);  // stamp
    EXPECT_EQ(le32(f, kHdr + 8), 1);           // ID
    EXPECT_EQ(tablebytes::text(f, kHdr + 12, 32), "ala");
    EXPECT_EQ(t.locateID(1), 0);
}

TEST_F(KeyedFile, StampsAreRaisedAboveSlaveVal) {
    struct Case {
        int32_t slaveVal;
        int32_t stamp;
    } cases[] = {
        {0, kNow}, {kNow - 1, kNow}, {kNow, kNow + 1}, {2000000000, 2000000001}, {INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slaveVal);
        lineFile({{0, 5, 100, 1}}, c.slaveVal, 5).save(path);
        Lines t(path.c_str());
        elemzamitem a{}, b{}, u{};
        t.addkvMaster(&a);
        t.addkvSlave(&b);
        u.pei_qty = 9;
        t.updatekv(&u, 5);
        EXPECT_EQ(a.stamp, c.stamp);
        EXPECT_EQ(b.stamp, c.stamp);
        EXPECT_EQ(u.stamp, c.stamp);
        Bytes f = readFile(path);
        EXPECT_EQ(le32(f, lineAt(0) + 8), c.stamp);
        EXPECT_EQ(le32(f, lineAt(0) + 20), 9);
        EXPECT_EQ(le32(f, 8), c.slaveVal);  // SlaveVal is not this layer's to write
    }
}

TEST_F(KeyedFile, MasterIdsComeFromLastUsedIdAndTheLiveIds) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int32_t lastUsed;
        int scanmin;
        int added;
        int slot;
    } cases[] = {
        {"live ID above LastUsedID", {{0, 10, 1, 0}, {0, 2, 1, 0}}, 3, 11, 11, 2},
        {"freed highest ID not reused", {{0, 1, 1, 0}, {-1, 0, 0, 0}}, 2, 2, 3, 1},
        {"LastUsedID equal to the live maximum", {{0, 4, 1, 0}}, 4, 5, 5, 1},
        {"temporary IDs do not count", {{0, -7, 1, 0}}, 0, 0, 1, 1},
        {"lowest slot not live",
         {{0, 1, 1, 0}, {0, 2, 1, 0}, {-1, 0, 0, 0}, {0, 3, 1, 0}, {-1, 0, 0, 0}},
         3,
         4,
         4,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lineFile(c.lines, 0, c.lastUsed).save(path);
        Lines t(path.c_str());
        EXPECT_EQ(t.scanminIDMaster(), c.scanmin);
        elemzamitem it{};
        EXPECT_EQ(t.addkvMaster(&it), c.added);
        EXPECT_EQ(it.numid, c.slot);
        Bytes f = readFile(path);
        EXPECT_EQ(le32(f, 12), c.added);
        EXPECT_EQ(le32(f, lineAt(c.slot)), c.slot);
        EXPECT_EQ(le32(f, lineAt(c.slot) + 4), c.added);
    }
}

TEST_F(KeyedFile, TemporaryIdsAndTheirSlots) {
    struct Case {
        const char* name;
        std::vector<Line> lines;
        int scanmin;
        int slot;
    } cases[] = {
        {"only master IDs", {{0, 3, 1, 0}, {0, 9, 1, 0}}, -1, 2},
        {"below the smallest", {{0, -4, 1, 0}, {0, 2, 1, 0}, {0, -2, 1, 0}}, -5, 3},
        {"a freed slot above the hint", {{0, -1, 1, 0}, {-1, 0, 0, 0}, {0, -2, 1, 0}}, -3, 1},
        {"freed IDs are free again", {{0, -1, 1, 0}, {-1, 0, 0, 0}}, -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lineFile(c.lines).save(path);
        Lines t(path.c_str());
        EXPECT_EQ(t.scanminIDSlave(), c.scanmin);
        elemzamitem it{};
        EXPECT_EQ(t.addkvSlave(&it), c.scanmin);
        EXPECT_EQ(it.numid, c.slot);
        EXPECT_EQ(le32(readFile(path), lineAt(c.slot) + 4), c.scanmin);
    }
}

TEST_F(KeyedFile, ScanmaxkvGivesLargestIdStampAndLowestFreeSlot) {
    lineFile({{0, 4, 300, 0}, {-1, 0, 0, 0}, {0, -9, 900, 0}, {0, 7, 200, 0}, {-1, 0, 0, 0}}).save(path);
    Lines t(path.c_str());
    int freeslot = -5;
    KVStruct kv = t.scanmaxkv(freeslot);
    EXPECT_EQ(kv.K, 7);
    EXPECT_EQ(kv.V, 900);
    EXPECT_EQ(freeslot, 1);

    lineFile({{0, -3, -8, 0}}).save(path);
    Lines neg(path.c_str());
    kv = neg.scanmaxkv(freeslot);
    EXPECT_EQ(kv.K, 0);
    EXPECT_EQ(kv.V, 0);
    EXPECT_EQ(freeslot, 1);
}

TEST_F(KeyedFile, LocateUpdateAndDeleteById) {
    lineFile({{0, 5, 100, 1}, {0, 6, 100, 1}, {0, 5, 100, 2}, {-1, 0, 0, 0}}).save(path);
    Lines t(path.c_str());
    EXPECT_EQ(t.locateID(5), 2);  // the highest of two
    EXPECT_EQ(t.locateID(6), 1);
    EXPECT_EQ(t.locateID(-10000), -2);  // a free slot's numid is no ID
    EXPECT_EQ(t.locateID(99), -2);

    Bytes before = readFile(path);
    elemzamitem u{};
    u.pei_qty = 3;
    u.ID = 1234;
    t.updatekv(&u, 99);
    EXPECT_EQ(u.ID, 1234);  // untouched when there is no such record
    EXPECT_EQ(t.delkv(99), -2);
    EXPECT_EQ(t.delkv(1L << 40), -2);
    EXPECT_EQ(readFile(path), before);

    t.updatekv(&u, 6);
    EXPECT_EQ(u.numid, 1);
    EXPECT_EQ(u.ID, 6);
    EXPECT_EQ(u.stamp, kNow);
    EXPECT_EQ(t.delkv(5), 2);
    EXPECT_EQ(t.locateID(5), 0);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, lineAt(1) + 4), 6);
    EXPECT_EQ(le32(f, lineAt(1) + 8), kNow);
    EXPECT_EQ(le32(f, lineAt(1) + 20), 3);
    EXPECT_EQ(le32(f, lineAt(2)), -10000);
    EXPECT_EQ(le32(f, 4), 4);
}

TEST_F(KeyedFile, UpdateIdKeepsTheStampAndRaisesLastUsedId) {
    struct Case {
        int newID;
        int32_t lastUsed;
    } cases[] = {{3, 10}, {12, 12}, {-5, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newID);
        lineFile({{0, -1, 777, 0}, {0, 4, 555, 0}}, 0, 10).save(path);
        Lines t(path.c_str());
        t.updateID(-1, c.newID);
        EXPECT_TRUE(t.allokie());
        Bytes f = readFile(path);
        EXPECT_EQ(le32(f, lineAt(0) + 4), c.newID);
        EXPECT_EQ(le32(f, lineAt(0) + 8), 777);
        EXPECT_EQ(le32(f, lineAt(1) + 4), 4);
        EXPECT_EQ(le32(f, 12), c.lastUsed);
    }
    lineFile({{0, -1, 777, 0}}, 0, 10).save(path);
    Bytes before = readFile(path);
    Lines t(path.c_str());
    t.updateID(-2, 50);  // no such record
    EXPECT_EQ(readFile(path), before);
}

TEST_F(KeyedFile, UpdateintkeyRenamesEveryLineOfAnOrder) {
    TableBytes b =
        lineFile({{0, -1, 11, -3}, {0, -2, 12, -4}, {0, -3, 13, -3}, {-1, 0, 0, 0}, {0, -4, 14, -3}}, 0, 6);
    b.put32(lineAt(3) + 12, -3);  // a freed slot that still names the order
    b.save(path);
    Lines t(path.c_str());
    t.updateintkey(-3, 21, 12);
    Bytes f = readFile(path);
    int32_t want[] = {21, -4, 21, -3, 21};
    int32_t stamps[] = {11, 12, 13, 0, 14};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(le32(f, lineAt(s) + 12), want[s]) << s;
        EXPECT_EQ(le32(f, lineAt(s) + 8), stamps[s]) << s;
    }
    EXPECT_EQ(le32(f, 12), 6);
    Bytes before = f;
    for (int off : {-4, 0, 30, 1000}) t.updateintkey(21, 1, off);
    EXPECT_EQ(readFile(path), before);
}

TEST_F(KeyedFile, UpdateintkeysTakesEachValueThroughThePairsInOrder) {
    // As one updateintkey per pair in list order: -3 goes to 5 and on to 7,
    // 5 to 7, -4 to 8; -5 names no pair; the freed slot stays as it was.
    TableBytes b =
        lineFile({{0, -1, 11, -3}, {0, -2, 12, 5}, {0, -3, 13, -4}, {-1, 0, 0, 0}, {0, -4, 14, -5}}, 0, 6);
    b.put32(lineAt(3) + 12, -3);
    b.save(path);
    {
        Lines t(path.c_str());
        t.updateintkeys({{-3, 5}, {-4, 8}, {5, 7}}, 12);
    }
    Bytes f = readFile(path);
    int32_t want[] = {7, 7, 8, -3, -5};
    int32_t stamps[] = {11, 12, 13, 0, 14};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(le32(f, lineAt(s) + 12), want[s]) << s;
        EXPECT_EQ(le32(f, lineAt(s) + 8), stamps[s]) << s;
    }
}

TEST_F(KeyedFile, UpdateintkeyUnderAHeaderClaimingBillionsOfSlots) {
    // The slots above the file's end cannot be read and are skipped; the
    // walk must start at the file's end instead of failing two billion reads.
    TableBytes b = lineFile({{0, -1, 11, -3}, {0, -2, 12, -3}}, 0, 0);
    Bytes raw = b.image();
    for (int k = 0; k < 4; ++k) raw[4 + k] = k < 3 ? 0xFF : 0x7F;
    tablebytes::writeFile(path, raw);
    {
        Lines t(path.c_str());
        ASSERT_EQ(t.numitems(), INT32_MAX);
        t.updateintkey(-3, 21, 12);
        t.flush();
    }
    Bytes f = readFile(path);
    ASSERT_EQ(f.size(), raw.size());
    for (int s = 0; s < 2; ++s) EXPECT_EQ(le32(f, lineAt(s) + 12), 21) << s;
    EXPECT_EQ(le32(f, 4), INT32_MAX);
}

TEST_F(KeyedFile, AnUnreadableSlotFailsEveryScanAndNothingIsWritten) {
    TableBytes b = lineFile({{0, 1, 1, 0}, {-1, 0, 0, 0}}, 0, 1);
    b.put32(4, 4);  // two slots more than the file holds
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(b.bytes().data(), 1, b.bytes().size(), f);
        std::fclose(f);
    }
    Bytes before = readFile(path);
    {
        Lines t(path.c_str());
        int freeslot = 0;
        EXPECT_EQ(t.locateID(1), -1);
        EXPECT_FALSE(t.allokie());
        EXPECT_EQ(t.scanminIDMaster(), KV_SCAN_ERROR);
        EXPECT_EQ(t.scanminIDSlave(), KV_SCAN_ERROR);
        EXPECT_EQ(t.scanminintkey(12), KV_SCAN_ERROR);
        KVStruct kv = t.scanmaxkv(freeslot);
        EXPECT_EQ(kv.K, -1);
        EXPECT_EQ(kv.V, -1);
        elemzamitem it{};
        EXPECT_EQ(t.addkvMaster(&it), KV_SCAN_ERROR);
        EXPECT_EQ(t.addkvSlave(&it), KV_SCAN_ERROR);
        EXPECT_STREQ(t.errortext(), TXT_TABLE_READ_SHORT);
        t.updatekv(&it, 1);
        EXPECT_EQ(t.delkv(1), -1);
        t.updateID(1, 2);
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(KeyedFile, NotOpenTableReportsEveryOperation) {
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fclose(f);
    }
    Lines t(path.c_str());
    int freeslot = 0;
    elemzamitem it{};
    EXPECT_EQ(t.locateID(1), -1);
    EXPECT_STREQ(t.errortext(), TXT_TABLE_NOT_OPENED);
    EXPECT_EQ(t.scanminIDMaster(), KV_SCAN_ERROR);
    EXPECT_EQ(t.scanminIDSlave(), KV_SCAN_ERROR);
    EXPECT_EQ(t.scanmaxkv(freeslot).K, -1);
    EXPECT_EQ(t.addkvMaster(&it), KV_SCAN_ERROR);
    EXPECT_EQ(t.addkvSlave(&it), KV_SCAN_ERROR);
    EXPECT_EQ(t.delkv(1), -1);
    EXPECT_STREQ(t.errortext(), TXT_TABLE_NOT_OPENED);
    EXPECT_TRUE(readFile(path).empty());
}

class LockedTables : public ::testing::Test {
  protected:
    ScratchDir dir;
    WorkDir cwd{dir.path()};
    FakeClock clock;
    ScopedClock useClock{clock};
};

// exists - a file of that name is in the working directory
bool exists(const char* name) {
    struct stat st;
    return ::stat(name, &st) == 0;
}

TEST_F(LockedTables, LockFileHeldWhileOpenAndRemovedAfter) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    {
        ZAMOWIENIEKV_L z(FILE_ZAMOWIENIE, true);
        EXPECT_TRUE(exists("zam.lck"));
        EXPECT_FALSE(exists("elzam.lck"));
        ELEMZAMKV_L e(FILE_ELEMZAM, true);
        EXPECT_TRUE(exists("elzam.lck"));
        EXPECT_TRUE(z.allokie() && e.allokie());
        EXPECT_TRUE(z.locked() && e.locked());
        zamowienieitem o{};
        EXPECT_EQ(z.addkvSlave(&o), -1);
        elemzamitem l{};
        l.pei_order = o.ID;
        EXPECT_EQ(e.addkvSlave(&l), -1);
    }
    EXPECT_FALSE(exists("zam.lck"));
    EXPECT_FALSE(exists("elzam.lck"));
    EXPECT_EQ(le32(readFile("zamowienia/data.zam"), 4), 1);
    EXPECT_EQ(le32(readFile("zamowienia/elem.zam"), kHdr + 12), -1);
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(LockedTables, WithoutLockNoLockFileIsTouched) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    {
        std::FILE* f = std::fopen("elzam.lck", "w");  // another process's lock
        std::fclose(f);
    }
    {
        ELEMZAMKV_L e(FILE_ELEMZAM, false);
        ZAMOWIENIEKV_L z(FILE_ZAMOWIENIE, false);
        EXPECT_TRUE(e.allokie() && z.allokie());
        EXPECT_FALSE(e.locked());
        EXPECT_FALSE(exists("zam.lck"));
    }
    EXPECT_TRUE(exists("elzam.lck"));
    EXPECT_EQ(clock.sleeps, 0);
}

TEST_F(LockedTables, TheLockIsTakenBeforeTheTableIsOpened) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    {
        std::FILE* f = std::fopen("zam.lck", "w");  // held by another process
        std::fclose(f);
    }
    bool tableSeenWhileWaiting = true;
    clock.onSleep = [&] {
        tableSeenWhileWaiting = exists("zamowienia/data.zam");
        ::unlink("zam.lck");  // the other process is done
    };
    {
        ZAMOWIENIEKV_L z(FILE_ZAMOWIENIE, true);
        EXPECT_EQ(clock.sleeps, 1);
        EXPECT_FALSE(tableSeenWhileWaiting);
        EXPECT_TRUE(z.allokie());
        EXPECT_TRUE(exists("zamowienia/data.zam"));
        EXPECT_TRUE(exists("zam.lck"));
    }
    EXPECT_FALSE(exists("zam.lck"));
}

TEST_F(LockedTables, NoLockNoTable) {
    // A working directory that has gone: the lock file cannot be made, so
    // the table is not opened rather than written without its lock.
    std::string gone = dir.path("gone");
    ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
    std::string table = dir.path("data.zam");
    {
        WorkDir inGone(gone);
        ASSERT_EQ(::rmdir(gone.c_str()), 0);
        ZAMOWIENIEKV_L z(table.c_str(), true);
        EXPECT_FALSE(z.locked());
        EXPECT_FALSE(z.allokie());
        zamowienieitem o{};
        z.addkvSlave(&o);
        EXPECT_STREQ(z.errortext(), TXT_TABLE_NOT_OPENED);
    }
    EXPECT_FALSE(exists(table.c_str()));
}

// The next order's temporary ID is below every live order and every order a
// live line names: lines whose order record is gone (a restored copy can
// hold them) are never taken over by the new order.
TEST_F(LockedTables, TheNextOrderIsBelowEveryOrderALineNames) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    struct Case {
        const char* name;
        std::vector<int32_t> orders;  // live order IDs, in slots from 0
        std::vector<Line> lines;
        int next;
    } cases[] = {
        {"empty files", {}, {}, -1},
        {"lines of the live orders", {-1, 7}, {{0, -1, 1, -1}, {0, -2, 1, 7}}, -2},
        {"stray lines below the orders", {-1}, {{0, -1, 1, -1}, {0, -2, 1, -2}, {0, -3, 1, -2}}, -3},
        {"stray lines and no order", {}, {{0, -1, 1, -4}}, -5},
        {"stray lines of a collected order", {-2}, {{0, 5, 1, 3}, {0, -1, 1, -2}}, -3},
        {"a freed line names nothing", {-1}, {{-1, 0, 0, 0}, {0, -1, 1, -1}}, -2},
        {"stray lines at the bottom of the range", {}, {{0, -1, 1, INT32_MIN}}, INT32_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableBytes o(kHdr, kOrder, 70);
        for (std::size_t k = 0; k < c.orders.size(); ++k)
            o.put32(o.live(static_cast<int>(k)) + 4, c.orders[k]);
        o.save(FILE_ZAMOWIENIE);
        lineFile(c.lines).save(FILE_ELEMZAM);
        ZAMOWIENIEKV_L z(FILE_ZAMOWIENIE, false);
        ELEMZAMKV_L e(FILE_ELEMZAM, false);
        EXPECT_EQ(nextOrderTemp(z, e), c.next);
        zamowienieitem it{};
        EXPECT_EQ(z.addkvSlaveAs(&it, c.next), c.next);
        EXPECT_EQ(le32(readFile(FILE_ZAMOWIENIE), kHdr + c.orders.size() * kOrder + 4), c.next);
    }
    // a line file that cannot be read names no ID
    TableBytes cut = lineFile({{0, -1, 1, -1}});
    cut.put32(4, 3);  // two slots more than the file holds
    writeFile(FILE_ELEMZAM, cut.bytes());
    ZAMOWIENIEKV_L z(FILE_ZAMOWIENIE, false);
    ELEMZAMKV_L e(FILE_ELEMZAM, false);
    EXPECT_EQ(nextOrderTemp(z, e), KV_SCAN_ERROR);
    EXPECT_FALSE(e.allokie());
}

}  // namespace

namespace {

// addLines - n new lines of order -1 and one rewrite of slot 0: what an order
// that fails later has written
void addLines(ELEMZAMKV_L& e, int n) {
    for (int i = 0; i < n; ++i) {
        elemzamitem l{};
        l.pei_order = -1;
        l.pei_towar = i;
        e.addkvSlave(&l);
        ASSERT_TRUE(e.allokie());
    }
    elemzamitem first{};
    first.pei_qty = 9;
    e.updatekv(&first, 5);
    ASSERT_TRUE(e.allokie());
}

}  // namespace

TEST_F(LockedTables, UndoPutsTheFileBackByteForByte) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    // a free slot between two live ones: the first new line reuses it, the
    // others are appended
    const Bytes before = lineFile({{0, 5, 100, 7}, {-1, 0, 0, 0}, {2, 6, 100, 7}}, 50, 6).image();
    for (int added : {0, 1, 3}) {
        SCOPED_TRACE(added);
        writeFile(FILE_ELEMZAM, before);
        {
            ELEMZAMKV_L e(FILE_ELEMZAM, true);
            e.beginundo();
            addLines(e, added);
            EXPECT_NE(readFile(FILE_ELEMZAM), before);
            EXPECT_TRUE(e.undo());
        }
        EXPECT_EQ(readFile(FILE_ELEMZAM), before);
        EXPECT_FALSE(exists("elzam.lck"));
    }
}

TEST_F(LockedTables, UndoWithoutCuttingFreesWhatWasAdded) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    const Bytes before = lineFile({{0, 5, 100, 7}, {-1, 0, 0, 0}, {2, 6, 100, 7}}, 50, 6).image();
    writeFile(FILE_ELEMZAM, before);
    FaultyTableFiles files;
    ScopedTableFiles use(files);
    files.failWhen = [](TableOp op, long long) { return op == TableOp::Truncate; };
    {
        ELEMZAMKV_L e(FILE_ELEMZAM, true);
        e.beginundo();
        addLines(e, 3);
        EXPECT_FALSE(e.undo());
    }
    // the old slots as they were, the two appended ones free, counted
    TableBytes expected =
        lineFile({{0, 5, 100, 7}, {-1, 0, 0, 0}, {2, 6, 100, 7}, {-1, 0, 0, 0}, {-1, 0, 0, 0}}, 50, 6);
    EXPECT_EQ(readFile(FILE_ELEMZAM), expected.image());
}

TEST_F(LockedTables, UndoWithoutBeginundoDoesNothing) {
    ASSERT_EQ(::mkdir("zamowienia", 0755), 0);
    ELEMZAMKV_L e(FILE_ELEMZAM, true);
    EXPECT_FALSE(e.undo());
}
