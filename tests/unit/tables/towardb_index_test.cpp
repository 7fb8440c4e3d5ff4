// towardb_index_test.cpp - the goods table's group index and its large-block
// scans: group lists the same with and without the index file, whatever that
// file holds (stale, cut short, garbage, contradicted by the table); an index
// written only for a table that stood unchanged long enough; no index (and
// no stray file) where the directory cannot be written; a record moved
// between groups, a table replaced by rename; scans and searches across
// several read blocks, and their read failures.
//
// Goods files are built from the documented layout (header 3200 bytes, count
// at 12; records of 2372 bytes, numid at 0, name at 4, pti_branza at 588).
// The clock is a standing one, so "long enough" is the test's to choose.
#include "tables/towardb.h"
#include "tables/towardb_index.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "tests/support/faulty_table_files.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::readFile;
using tablebytes::TableBytes;
using tablebytes::writeFile;

constexpr std::size_t kHdr = 3200, kRec = 2372;
// slots one scan read takes
constexpr long kPerRead = static_cast<long>(TOWARDB::kScanBytes / kRec);

// goodsFile - n goods, slot i live in group groupOf(i) (a negative group: a free slot)
template <class GroupOf>
TableBytes goodsFile(int n, GroupOf groupOf) {
    TableBytes t(kHdr, kRec, 10, 12);
    for (int i = 0; i < n; ++i) {
        const int g = groupOf(i);
        std::size_t at = g < 0 ? t.freeSlot(i) : t.live(i);
        if (g >= 0) t.put32(at + 588, g);
        t.putText(at + 4, "towar " + std::to_string(i));
    }
    return t;
}

// standard - 1000 goods over groups 2..6, every seventh slot free, slot 10
// neither live nor free
TableBytes standard() {
    TableBytes t = goodsFile(1000, [](int i) { return i % 7 == 3 ? -1 : 2 + i % 5; });
    t.put32(t.slot(10), 99);
    return t;
}

// scanned - the live slots of group g in the bytes, as the table would list them
std::vector<long> scanned(const Bytes& b, int g) {
    std::vector<long> v;
    for (long i = 0; kHdr + (i + 1) * kRec <= b.size(); ++i) {
        const std::size_t at = kHdr + i * kRec;
        if (tablebytes::le32(b, at) == i && tablebytes::le32(b, at + 588) == g) v.push_back(i);
    }
    return v;
}

// listed - the group's goods as a goods table gives them, with or without the index
std::vector<long> listed(const std::string& path, int group, bool indexed) {
    TOWARDB t(path.c_str(), "");
    if (indexed) t.useGroupIndex();
    std::vector<long> v;
    const int n = t.ile_towarow(group);
    for (int k = 0; k < n; ++k) v.push_back(t.info_towar(group, k).numid);
    return v;
}

// slotsOf - the entries of a slot list
std::vector<long> slotsOf(const TTablica1D<long>& a) {
    std::vector<long> v;
    for (int i = 0; i < a.Numitem(); ++i) v.push_back(a[i]);
    return v;
}

// entries - the names in a directory
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> v;
    for (const auto& e : std::filesystem::directory_iterator(dir)) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class GroupIndex : public ::testing::Test {
  protected:
    void SetUp() override { standard().save(path); }

    // expectListsAsScanned - every group (and one without goods) as the bytes say
    void expectListsAsScanned() {
        const Bytes b = readFile(path);
        for (int g : {2, 3, 4, 5, 6, 99, 7, -666}) {
            EXPECT_EQ(listed(path, g, true), scanned(b, g)) << "group " << g;
            EXPECT_EQ(listed(path, g, false), scanned(b, g)) << "group " << g;
        }
    }
    // indexUsable - an index of the table as it is now answers for group 2
    bool indexUsable() {
        TOWARDB t(path.c_str(), "");
        GroupIndexKey key;
        key.slotCount = static_cast<int32_t>(t.numitems());
        std::vector<int32_t> slots;
        return t.identity(key.table) && readGroupIndex(index, key, 2, slots);
    }

    ScratchDir dir;
    std::string path = dir.path("dafault.dat");
    std::string index = groupIndexPath(path);
    StandingClock later{static_cast<long>(std::time(nullptr)) + 60};
    ScopedClock useLater{later};
};

TEST_F(GroupIndex, ListsAreTheSameFromTheIndexAndFromAScan) {
    EXPECT_EQ(listed(path, 2, true), scanned(readFile(path), 2));
    ASSERT_TRUE(indexUsable());
    expectListsAsScanned();
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"dafault.dat", "dafault.dat.idx"}));
}

TEST_F(GroupIndex, AnIndexedListReadsOnlyItsIndexAndItsGroupsRecords) {
    listed(path, 2, true);
    FaultyTableFiles files;
    ScopedTableFiles use(files);
    TOWARDB t(path.c_str(), "");
    t.useGroupIndex();
    const int n = t.ile_towarow(4);
    ASSERT_GT(n, 100);
    for (int k = 0; k < 20; ++k) t.info_towar(4, k);
    // header at open (2), index (3), the 20 records
    EXPECT_EQ(files.count(TableOp::Read), 2 + 3 + 20);
}

// The index's slots are checked a block at a time: a page reads only the
// blocks of its positions, and a spoiled block met later turns that list
// into a scan, which writes a sound index in its place.
TEST_F(GroupIndex, APageReadsOnlyTheBlocksOfItsPositions) {
    listed(path, 2, true);
    const Bytes good = readFile(index);
    const std::size_t blocksAt = 72 + 5 * 12, blockBytes = 4 + 4 * kIndexBlockSlots;
    ASSERT_GT(good.size(), blocksAt + 2 * blockBytes);
    Bytes spoiled = good;
    spoiled[blocksAt + blockBytes + 8] ^= 1;  // block 1: positions 256..511, groups 3 to 5
    writeFile(index, spoiled);
    const std::vector<long> want = scanned(readFile(path), 2);
    {
        FaultyTableFiles files;
        ScopedTableFiles use(files);
        TOWARDB t(path.c_str(), "");
        t.useGroupIndex();
        ASSERT_GT(t.ile_towarow(2), 100);
        for (int k = 0; k < 20; ++k) EXPECT_EQ(t.info_towar(2, k).numid, want[static_cast<std::size_t>(k)]);
        // header at open (2), index header, directory and block 0 (3), the 20 records
        EXPECT_EQ(files.count(TableOp::Read), 2 + 3 + 20);
    }
    EXPECT_EQ(readFile(index), spoiled);
    EXPECT_EQ(listed(path, 4, true), scanned(readFile(path), 4));
    EXPECT_EQ(readFile(index), good);
}

TEST_F(GroupIndex, WrittenOnlyForATableThatStoodUnchangedLongEnough) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const long changed = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    for (long now : {changed, changed + 1}) {
        StandingClock clock(now);
        ScopedClock use(clock);
        EXPECT_EQ(listed(path, 2, true), scanned(readFile(path), 2));
        EXPECT_FALSE(std::filesystem::exists(index)) << now - changed;
    }
    StandingClock clock(changed + kIndexSettleSeconds);
    ScopedClock use(clock);
    listed(path, 2, true);
    EXPECT_TRUE(indexUsable());
}

// A record moved into another group by a rewrite in place that keeps the
// file's size and puts its modification time back: the change time tells.
TEST_F(GroupIndex, ARecordMovedBetweenGroupsInPlace) {
    listed(path, 2, true);
    ASSERT_TRUE(indexUsable());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    Bytes b = readFile(path);
    const std::size_t at = kHdr + 12 * kRec;  // slot 12: group 2 + 12 % 5 = 4
    ASSERT_EQ(tablebytes::le32(b, at + 588), 4);
    b[at + 588] = 2;
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    std::fseek(f, static_cast<long>(at + 588), SEEK_SET);
    std::fputc(2, f);
    std::fclose(f);
    const std::array<struct timespec, 2> times{st.st_atim, st.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0);
    ASSERT_EQ(readFile(path), b);
    EXPECT_FALSE(indexUsable());
    expectListsAsScanned();
    EXPECT_TRUE(indexUsable());  // rebuilt for the new state
}

TEST_F(GroupIndex, ATableReplacedByRename) {
    listed(path, 3, true);
    ASSERT_TRUE(indexUsable());
    const std::string fresh = dir.path("new.dat");
    goodsFile(300, [](int i) { return 3 + i % 2; }).save(fresh);
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    EXPECT_FALSE(indexUsable());
    expectListsAsScanned();
    EXPECT_EQ(listed(path, 3, true).size(), 150u);
}

// A table changed by another process while the scan runs: the scan's lists
// serve this object, but no index is written from them.
TEST_F(GroupIndex, ATableChangedDuringTheScanGetsNoIndex) {
    FaultyTableFiles files;
    const long long second = static_cast<long long>(kHdr + kPerRead * kRec);
    const std::string target = path;
    files.failWhen = [&](TableOp op, long long at) {
        if (op == TableOp::Read && at == second) {
            std::FILE* f = std::fopen(target.c_str(), "r+b");
            std::fseek(f, static_cast<long>(kHdr + 5 * kRec + 588), SEEK_SET);
            std::fputc(3, f);  // slot 5 moves from group 2 to group 3
            std::fclose(f);
        }
        return false;
    };
    ScopedTableFiles use(files);
    listed(path, 2, true);
    EXPECT_FALSE(std::filesystem::exists(index));
    files.failWhen = [](TableOp, long long) { return false; };
    expectListsAsScanned();
    EXPECT_TRUE(indexUsable());
}

// An index that cannot be the table's, however it came to be, is not read;
// the next list scans and writes a good one in its place.
TEST_F(GroupIndex, StaleCutShortOrGarbageIndexFilesAreIgnoredAndReplaced) {
    listed(path, 2, true);
    const Bytes good = readFile(index);
    ASSERT_GT(good.size(), 72u + 5 * 12);
    // the index of another state of the table, its key intact
    const std::string other = dir.path("other.dat");
    goodsFile(1000, [](int i) { return 2 + (i + 1) % 5; }).save(other);
    listed(other, 2, true);
    const Bytes stale = readFile(groupIndexPath(other));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"empty", {}},
        {"header cut short", Bytes(good.begin(), good.begin() + 40)},
        {"cut after the directory", Bytes(good.begin(), good.begin() + 72 + 5 * 12)},
        {"last slot cut off", Bytes(good.begin(), good.end() - 4)},
        {"one byte too many",
         [&] {
             Bytes b = good;
             b.push_back(0);
             return b;
         }()},
        {"garbage of the right length", Bytes(good.size(), 0xA5)},
        {"a slot of the group changed",
         [&] {
             Bytes b = good;
             b[72 + 5 * 12 + 4] ^= 1;
             return b;
         }()},
        {"a directory count changed",
         [&] {
             Bytes b = good;
             b[72 + 8] ^= 1;
             return b;
         }()},
        {"the key's inode changed",
         [&] {
             Bytes b = good;
             b[16] ^= 1;
             return b;
         }()},
        {"another table's index",
         [&] {
             // the other table's lists under this table's key: only the checksums could tell
             Bytes b = stale;
             std::copy(good.begin(), good.begin() + 60, b.begin());
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(index, c.bytes);
        EXPECT_FALSE(indexUsable());
        expectListsAsScanned();
        EXPECT_EQ(readFile(index), good);
    }
}

// An index whose every check passes but which the table contradicts (here:
// written with wrong lists under the right key) is removed by the first
// record read through it that is not the group's.
TEST_F(GroupIndex, AnIndexContradictedByTheTableIsRemoved) {
    GroupIndexKey key;
    {
        TOWARDB t(path.c_str(), "");
        key.slotCount = static_cast<int32_t>(t.numitems());
        ASSERT_TRUE(t.identity(key.table));
    }
    GroupIndexBuilder wrong;
    wrong.add(2, 1);  // slot 1 is of group 3
    wrong.add(2, 5);
    ASSERT_TRUE(wrong.publish(index, key));
    ASSERT_TRUE(indexUsable());
    {
        TOWARDB t(path.c_str(), "");
        t.useGroupIndex();
        ASSERT_EQ(t.ile_towarow(2), 2);
        EXPECT_EQ(t.info_towar(2, 0).numid, 1);  // returned as read
    }
    EXPECT_FALSE(std::filesystem::exists(index));
    expectListsAsScanned();
}

// Where the index cannot be written (no temporary file, no rename, a failed
// write) or the table's identity cannot be told, the lists are scanned and
// no file is left behind.
TEST_F(GroupIndex, ADirectoryThatCannotBeWrittenMeansScansAndNoStrayFiles) {
    for (TableOp op : {TableOp::CreateTemp, TableOp::Write, TableOp::Rename, TableOp::Identity}) {
        FaultyTableFiles files;
        files.failWhen = [op](TableOp o, long long) { return o == op; };
        ScopedTableFiles use(files);
        expectListsAsScanned();
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"dafault.dat"}) << static_cast<int>(op);
        if (op == TableOp::Write || op == TableOp::Rename) {
            EXPECT_GT(files.count(TableOp::CreateTemp), 0);
        }
    }
}

// Scans read many slots at once: a list, a forward and a backward search
// across several blocks give what slot-by-slot reads would.
TEST_F(GroupIndex, ScansAcrossReadBlocks) {
    const Bytes b = readFile(path);
    FaultyTableFiles files;
    ScopedTableFiles use(files);
    TOWARDB t(path.c_str(), "");
    EXPECT_EQ(listed(path, 6, false), scanned(b, 6));
    const int reads = files.count(TableOp::Read);
    TTablica1D<long> groups(10, 10);
    groups += 5;
    std::vector<long> want;
    for (long s : scanned(b, 5))
        if (s >= 100) want.push_back(s);
    TTablica1D<long> found = t.find_towars_forward("towar", "name", groups, 100, 100000);
    EXPECT_EQ(slotsOf(found), want);
    // 900 records in blocks of kPerRead
    EXPECT_EQ(files.count(TableOp::Read) - reads, (900 + kPerRead - 1) / kPerRead);
    std::vector<long> down(want.rbegin(), want.rend());
    down.resize(40);
    found = t.find_towars_backward("towar", "name", groups, 999, 40);
    EXPECT_EQ(slotsOf(found), down);
    EXPECT_TRUE(t.allokie());
}

// A read failing in the middle of a scan: the search gives nothing, the list
// keeps what came before the failure and is made again by the next call.
TEST_F(GroupIndex, AReadFailingInTheSecondBlock) {
    const Bytes b = readFile(path);
    FaultyTableFiles files;
    ScopedTableFiles use(files);
    TOWARDB t(path.c_str(), "");
    t.useGroupIndex();
    const long long second = static_cast<long long>(kHdr + kPerRead * kRec);
    files.failWhen = [second](TableOp op, long long at) { return op == TableOp::Read && at == second; };
    TTablica1D<long> groups(10, 10);
    groups += 2;
    EXPECT_EQ(t.find_towars_forward("", "name", groups, 0, 100000).Numitem(), 0);
    EXPECT_STREQ(t.errortext(), TXT_TABLE_READ_SHORT);
    std::vector<long> before;
    for (long s : scanned(b, 2))
        if (s < kPerRead) before.push_back(s);
    EXPECT_EQ(t.ile_towarow(2), static_cast<int>(before.size()));
    EXPECT_FALSE(std::filesystem::exists(index));
    files.failWhen = [](TableOp, long long) { return false; };
    EXPECT_EQ(t.ile_towarow(2), static_cast<int>(scanned(b, 2).size()));
    EXPECT_TRUE(std::filesystem::exists(index));
}

// A header claiming more slots than the file holds: the scan ends where the
// file does, as slot-by-slot reads would.
TEST_F(GroupIndex, AHeaderClaimingMoreSlotsThanTheFileHolds) {
    Bytes b = readFile(path);
    b.resize(kHdr + 700 * kRec + 100);
    b[12] = 0xE8;  // 1000 slots claimed, little-endian 0x3E8
    b[13] = 0x03;
    writeFile(path, b);
    TOWARDB t(path.c_str(), "");
    t.useGroupIndex();
    EXPECT_EQ(t.ile_towarow(3), static_cast<int>(scanned(b, 3).size()));
    EXPECT_STREQ(t.errortext(), TXT_TABLE_READ_SHORT);
    EXPECT_FALSE(std::filesystem::exists(index));
}

}  // namespace
