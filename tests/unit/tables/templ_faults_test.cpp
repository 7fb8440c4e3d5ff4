// templ_faults_test.cpp - the record table file and the keyed record file
// when the disk fails them: every failing seek, read, write, header read and
// header write, made to fail through the table files seam, gives its error
// text and sentinel and leaves the file's bytes as they were. Also: a table
// that only read leaves its file untouched when it closes.
//
// Files are built from the documented offsets with TableBytes: the group
// table (id 20, header 20 bytes, count at 4, records of 300 bytes) and the
// order-line file (id 80, header 16 bytes with LastUsedID at 12, records of
// 32 bytes with ID at 4 and stamp at 8).
#include "tables/model.h"
#include "tables/templ.h"
#include "tables/templkv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>

#include "foundation/clock.h"
#include "tests/support/faulty_table_files.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::le32;
using tablebytes::readFile;
using tablebytes::TableBytes;

constexpr std::size_t kHdr = 20, kRec = 300;

// Groups - the group table with nothing of its own
struct Groups : PLIKTABLICANAME<branzahdr, branzaitem, 20> {
    using PLIKTABLICANAME::PLIKTABLICANAME;
    void recreate() override {}
};

using Lines = PLIKTABLICAKV<elemzamhdr, elemzamitem, 80>;

// slotAt - the file offset of a group slot
long long slotAt(long i) { return static_cast<long long>(kHdr + i * kRec); }

// groupFile - a group file of n live slots named "g<i>"
TableBytes groupFile(int n) {
    TableBytes t(kHdr, kRec, 20);
    for (int i = 0; i < n; ++i) t.putText(t.live(i) + 4, "g" + std::to_string(i));
    return t;
}

// fail - a fault plan: the operation op at offset at (-2: at any offset)
std::function<bool(TableOp, long long)> fail(TableOp op, long long at = -2) {
    return [op, at](TableOp o, long long where) { return o == op && (at == -2 || where == at); };
}

class Faults : public ::testing::Test {
  protected:
    void SetUp() override { groupFile(3).save(path); }
    ScratchDir dir;
    std::string path = dir.path("dafault.dag");
    FaultyTableFiles files;
    ScopedTableFiles use{files};
};

// Each operation of the table file, its one failing step, what the caller's
// buffer holds afterwards and the error text; the file is never changed.
TEST_F(Faults, EachFailingOperationGivesItsTextAndSentinelAndLeavesTheFile) {
    struct Case {
        const char* name;
        std::function<bool(TableOp, long long)> plan;
        std::function<int32_t(Groups&)> run;  // the sentinel word the caller sees
        int32_t sentinel;
        const char* text;
    } cases[] = {
        {"read: seek", fail(TableOp::Seek, slotAt(1)),
         [](Groups& t) {
             branzaitem r{};
             t.read(&r, 1);
             return r.numid;
         },
         -666, TXT_TABLE_READ_SEEK},
        {"read: short read", fail(TableOp::Read, slotAt(1)),
         [](Groups& t) {
             branzaitem r{};
             t.read(&r, 1);
             return r.numid;
         },
         -666, TXT_TABLE_READ_SHORT},
        {"write: seek", fail(TableOp::Seek, slotAt(1)),
         [](Groups& t) {
             branzaitem r{};
             r.numid = 1;
             t.write(&r, 1);
             return r.numid;
         },
         1, TXT_TABLE_WRITE_SEEK},
        {"write: short write", fail(TableOp::Write, slotAt(1)),
         [](Groups& t) {
             branzaitem r{};
             r.numid = 1;
             t.write(&r, 1);
             return r.numid;
         },
         1, TXT_TABLE_WRITE_SHORT},
        {"append: short write", fail(TableOp::Write, slotAt(3)),
         [](Groups& t) {
             branzaitem r{};
             r.numid = 3;
             t.write(&r, -1);
             return r.numid;
         },
         3, TXT_TABLE_WRITE_SHORT},
        {"readheader: seek", fail(TableOp::Seek, 0),
         [](Groups& t) {
             branzahdr h{};
             t.readheader(&h);
             return h.id;
         },
         -666, TXT_TABLE_RDHDR_SEEK},
        {"readheader: short read", fail(TableOp::Read, 0),
         [](Groups& t) {
             branzahdr h{};
             t.readheader(&h);
             return h.id;
         },
         -666, TXT_TABLE_RDHDR_SHORT},
        {"writeheader: seek", fail(TableOp::Seek, 0),
         [](Groups& t) {
             branzahdr h{};
             h.id = 7;
             t.writeheader(&h);
             return h.id;
         },
         7, TXT_TABLE_WRHDR_SEEK},
        {"writeheader: short write", fail(TableOp::Write, 0),
         [](Groups& t) {
             branzahdr h{};
             t.writeheader(&h);
             return h.id;
         },
         20, TXT_TABLE_WRHDR_SHORT},
        {"flush: its header read", fail(TableOp::Read, 0),
         [](Groups& t) {
             t.flush();
             return int32_t{0};
         },
         0, TXT_TABLE_RDHDR_SHORT},
        {"flush: its header write", fail(TableOp::Write, 0),
         [](Groups& t) {
             t.flush();
             return int32_t{0};
         },
         0, TXT_TABLE_WRHDR_SHORT},
        {"isactive: its read", fail(TableOp::Read, slotAt(2)),
         [](Groups& t) { return int32_t{t.isactive(2)}; }, 0, TXT_TABLE_READ_SHORT},
        {"numactiveitems: a read", fail(TableOp::Read, slotAt(1)),
         [](Groups& t) { return static_cast<int32_t>(t.numactiveitems()); }, -666, TXT_TABLE_READ_SHORT},
        {"readslots: the block's seek", fail(TableOp::Seek, slotAt(0)),
         [](Groups& t) {
             branzaitem r[3];
             return static_cast<int32_t>(t.readslots(r, 0, 3));
         },
         0, TXT_TABLE_READ_SEEK},
    };
    const Bytes before = readFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Groups t(path.c_str());
            ASSERT_TRUE(t.allokie());
            files.failWhen = c.plan;
            EXPECT_EQ(c.run(t), c.sentinel);
            EXPECT_FALSE(t.allokie());
            EXPECT_STREQ(t.errortext(), c.text);
            EXPECT_EQ(t.numitems(), 3);
            EXPECT_EQ(t.getwritecount(), 0);
            EXPECT_EQ(readFile(path), before);
            files.failWhen = [](TableOp, long long) { return false; };
        }
        EXPECT_EQ(readFile(path), before);
    }
}

// Opening: a file that cannot be opened or created, a new file whose header
// cannot be written (no empty file is left behind), and an existing file
// whose first word or header cannot be read (left as it is).
TEST_F(Faults, FailedOpensLeaveNoFileOrTheFileAsItWas) {
    const std::string fresh = dir.path("new.dag");
    struct Case {
        const char* name;
        std::string file;
        std::function<bool(TableOp, long long)> plan;
        const char* text;
    } cases[] = {
        {"create refused", fresh, fail(TableOp::Create), TXT_TABLE_OPEN},
        {"new header not written", fresh, fail(TableOp::Write, 0), TXT_TABLE_OPEN},
        {"first word: seek", path, fail(TableOp::Seek, 0), TXT_TABLE_BAD_ID},
        {"first word: short read", path, fail(TableOp::Read, 0), TXT_TABLE_BAD_ID},
        {"header: short read", path,
         [n = 0](TableOp op, long long) mutable { return op == TableOp::Read && ++n == 2; },
         TXT_TABLE_RDHDR_SHORT},
    };
    const Bytes before = readFile(path);
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.failWhen = c.plan;
        {
            Groups t(c.file.c_str());
            EXPECT_FALSE(t.isopen());
            EXPECT_STREQ(t.errortext(), c.text);
            branzaitem r{};
            t.read(&r, 0);
            EXPECT_EQ(r.numid, -10007);
        }
        files.failWhen = [](TableOp, long long) { return false; };
        struct stat st {};
        EXPECT_NE(stat(fresh.c_str(), &st), 0);
        EXPECT_EQ(readFile(path), before);
    }
}

// A header rewrite that fails after the record is written does not make the
// write fail: the record is in the file, the header keeps its old count.
TEST_F(Faults, AFailedHeaderRewriteAfterARecordWriteIsNotTheWrites) {
    Groups t(path.c_str());
    files.failWhen = fail(TableOp::Write, 0);
    branzaitem r{};
    r.numid = 3;
    t.write(&r, -1);
    EXPECT_TRUE(t.allokie());
    EXPECT_EQ(t.numitems(), 4);
    EXPECT_EQ(t.getwritecount(), 1);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 4), 3);
    EXPECT_EQ(le32(f, static_cast<std::size_t>(slotAt(3))), 3);
}

// Gap filling that fails on its second free slot keeps the first, counts it,
// and writes no record.
TEST_F(Faults, GapFillingStopsAtItsFailedSlot) {
    Groups t(path.c_str());
    files.failWhen = fail(TableOp::Write, slotAt(4));
    branzaitem r{};
    r.numid = 5;
    t.write(&r, 5);
    EXPECT_STREQ(t.errortext(), TXT_TABLE_WRITE_SHORT);
    EXPECT_EQ(t.numitems(), 4);
    Bytes f = readFile(path);
    EXPECT_EQ(f.size(), static_cast<std::size_t>(slotAt(4)));
    EXPECT_EQ(le32(f, 4), 4);
    EXPECT_EQ(le32(f, static_cast<std::size_t>(slotAt(3))), -10000);
}

// eraseall stops after the first deletion that fails; the slots above it are free.
TEST_F(Faults, EraseallStopsAtItsFailedDeletion) {
    Groups t(path.c_str());
    files.failWhen = fail(TableOp::Write, slotAt(1));
    t.eraseall();
    EXPECT_STREQ(t.errortext(), TXT_TABLE_WRITE_SHORT);
    EXPECT_EQ(t.numitems(), 0);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, static_cast<std::size_t>(slotAt(2))), -10000);
    EXPECT_EQ(le32(f, static_cast<std::size_t>(slotAt(1))), 1);
    EXPECT_EQ(le32(f, static_cast<std::size_t>(slotAt(0))), 0);
}

// A table that only read writes nothing when it closes, so the file keeps
// its bytes and its modification time; one that wrote rewrites its header.
TEST_F(Faults, OnlyATableThatChangedItsFileRewritesTheHeaderOnClose) {
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    {
        Groups t(path.c_str());
        branzaitem r{};
        t.read(&r, 2);
        EXPECT_EQ(t.numactiveitems(), 3);
        EXPECT_EQ(t.findname("g1"), -1);  // groups have no login: nothing found
        branzahdr h{};
        t.readheader(&h);
    }
    EXPECT_EQ(files.count(TableOp::Write), 0);
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    {
        Groups t(path.c_str());
        branzaitem r{};
        t.read(&r, 2);
        t.up2item(&r, 2);
    }
    // the record write, its header rewrite, and the close's header rewrite
    EXPECT_EQ(files.count(TableOp::Write), 3);
}

// The keyed file's operations when a read, the header read or the size query
// fails: their failure values, and nothing written.
TEST_F(Faults, KeyedOperationsFailWithTheirValuesAndWriteNothing) {
    StandingClock clock(1700000000);
    ScopedClock useClock(clock);
    const std::string lines = dir.path("elem.zam");
    TableBytes t(16, 32, 80);
    t.put32(12, 5);
    for (int i = 0; i < 3; ++i) {
        std::size_t at = t.live(i);
        t.put32(at + 4, i + 1);
        t.put32(at + 8, 100 + i);
    }
    t.save(lines);
    const Bytes before = readFile(lines);
    const auto header = fail(TableOp::Read, 0);
    const auto slot1 = fail(TableOp::Read, 16 + 32);
    struct Case {
        const char* name;
        std::function<bool(TableOp, long long)> plan;
        std::function<long(Lines&)> run;
        long want;
        const char* text;
    } cases[] = {
        {"locateID: a slot", slot1, [](Lines& k) { return long{k.locateID(1)}; }, -1, TXT_TABLE_READ_SHORT},
        {"scanminIDMaster: the header", header, [](Lines& k) { return long{k.scanminIDMaster()}; },
         KV_SCAN_ERROR, TXT_TABLE_RDHDR_SHORT},
        {"scanminIDSlave: a slot", slot1, [](Lines& k) { return long{k.scanminIDSlave()}; }, KV_SCAN_ERROR,
         TXT_TABLE_READ_SHORT},
        {"scanmaxkv: a slot", slot1,
         [](Lines& k) {
             int free = 0;
             KVStruct kv = k.scanmaxkv(free);
             return long{kv.K} * 1000 + kv.V;
         },
         -1 * 1000 - 1, TXT_TABLE_READ_SHORT},
        {"addkvMaster: a slot", slot1,
         [](Lines& k) {
             elemzamitem e{};
             return long{k.addkvMaster(&e)};
         },
         KV_SCAN_ERROR, TXT_TABLE_READ_SHORT},
        {"addkvSlave: the header", header,
         [](Lines& k) {
             elemzamitem e{};
             return long{k.addkvSlave(&e)};
         },
         KV_SCAN_ERROR, TXT_TABLE_RDHDR_SHORT},
        {"updatekv: the header", header,
         [](Lines& k) {
             elemzamitem e{};
             e.ID = 77;
             k.updatekv(&e, 2);
             return long{e.ID};
         },
         77, TXT_TABLE_RDHDR_SHORT},
        {"updateID: a slot", slot1,
         [](Lines& k) {
             k.updateID(1, 9);
             return 0L;
         },
         0, TXT_TABLE_READ_SHORT},
        {"updateintkey: the size query", fail(TableOp::Size),
         [](Lines& k) {
             k.updateintkey(1, 9, 4);
             return 0L;
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            Lines k(lines.c_str());
            ASSERT_TRUE(k.allokie());
            files.failWhen = c.plan;
            EXPECT_EQ(c.run(k), c.want);
            EXPECT_STREQ(k.errortext(), c.text);
            files.failWhen = [](TableOp, long long) { return false; };
        }
        EXPECT_EQ(readFile(lines), before);
    }
}

}  // namespace
