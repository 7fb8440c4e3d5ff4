// templ_test.cpp - the record table file: opening, slots, free slots, the
// header, and what the file holds afterwards.
//
// Files are built and checked from the documented offsets with TableBytes
// (tests/support/table_bytes.h), never through the record structs.
// Most cases use the group table (id 20: header 20 bytes, count at 4, record
// 300 bytes, name at 4); the goods table (id 10: header 3200 bytes, count at
// 12, record 2372 bytes) checks the header words that only it has.
#include "tables/model.h"
#include "tables/templ.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::le32;
using tablebytes::readFile;
using tablebytes::TableBytes;

constexpr std::size_t kGrpHdr = 20, kGrpRec = 300, kGoodsHdr = 3200, kGoodsRec = 2372;

// Groups - the group table with nothing of its own
struct Groups : PLIKTABLICANAME<branzahdr, branzaitem, 20> {
    using PLIKTABLICANAME::PLIKTABLICANAME;
    // recreate does nothing, so only the base template's own opening, slot and header behaviour is
    // exercised. The same holds for the other three test types below.
    void recreate() override {}
};

// Goods - the goods table with nothing of its own
struct Goods : PLIKTABLICA2<towarhdr, towaritem, 10> {
    using PLIKTABLICA2::PLIKTABLICA2;
    void recreate() override {}
};

// Club - the club-member table, for findname
struct Club : PLIKTABLICANAME<happyklhdr, happyklitem, 30> {
    using PLIKTABLICANAME::PLIKTABLICANAME;
    void recreate() override {}
};

// Traced - records which virtual operations the base sends its own work through
struct Traced : PLIKTABLICA2<branzahdr, branzaitem, 20> {
    using PLIKTABLICA2::PLIKTABLICA2;
    void recreate() override {}
    // Logs the slot and the record's numid before passing the call on. Test 819 shows that the
    // base routes its own gap filling and up2item through this virtual write, so those calls
    // appear here too.
    void write(branzaitem* rec, long i) override {
        calls.push_back("write " + std::to_string(i) + " " + std::to_string(rec->numid));
        PLIKTABLICA2::write(rec, i);
    }
    // Logs the slot, then defers to the base. Test 819 shows that the base then marks the slot
    // free through the virtual write, so each del is followed by a "write i -10000" entry.
    void del(long i) override {
        calls.push_back("del " + std::to_string(i));
        PLIKTABLICA2::del(i);
    }
    // Ordered log of intercepted calls, which the test clears between phases.
    std::vector<std::string> calls;
};

// groupFile - a group file of n live slots named "g<i>"
TableBytes groupFile(int n) {
    // TableBytes takes the header size, record size and table id. live(i) returns slot i's offset
    // after marking it live, and the name goes 4 bytes in.
    TableBytes t(kGrpHdr, kGrpRec, 20);
    for (int i = 0; i < n; ++i) t.putText(t.live(i) + 4, "g" + std::to_string(i));
    return t;
}

// group - a group record with the given numid and name
branzaitem group(int32_t numid, const char* name) {
    // Value-initialised so every unused byte is zero. strncpy with size-1 leaves the last byte
    // zero, so the name is always terminated.
    branzaitem r{};
    r.numid = numid;
    std::strncpy(r.name, name, sizeof r.name - 1);
    return r;
}

// saveRaw - a file of exactly these bytes (the count left as the bytes say)
void saveRaw(const std::string& p, const Bytes& b) {
    // Writes the bytes exactly as given, so a header count can disagree with the slots that
    // follow. An empty vector skips fwrite and leaves a zero-length file.
    std::FILE* f = std::fopen(p.c_str(), "wb");
    if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// slotAt - the file offset of a group slot
std::size_t slotAt(long i) { return kGrpHdr + static_cast<std::size_t>(i) * kGrpRec; }

// expectFree - the slot holds -10000 and zeros
void expectFree(const Bytes& f, long i) {
    // The size check comes first so the byte loop never reads past the file. A free slot is the
    // word -10000 followed by zeros to the slot's end; for slot 2 that is bytes 620 to 919.
    ASSERT_GE(f.size(), slotAt(i + 1));
    EXPECT_EQ(le32(f, slotAt(i)), -10000) << "slot " << i;
    for (std::size_t k = slotAt(i) + 4; k < slotAt(i + 1); ++k)
        ASSERT_EQ(f[k], 0) << "slot " << i << " byte " << k;
}

// Each test gets its own scratch directory; path is the group table's file inside it.
class TableFile : public ::testing::Test {
  protected:
    ScratchDir dir;
    std::string path = dir.path("dafault.dag");
};

// Opening a path that does not exist must create a file that holds only a zeroed header with the
// id in its first byte. For goods that is 3200 bytes starting with 10; for the club table it is 16
// bytes starting with 30. The table must report zero items.
TEST_F(TableFile, MissingFileIsCreatedWithItsHeaderOnly) {
    struct Case {
        const char* name;
        int id;
        std::size_t size;
        // A plain function pointer, which the captureless lambdas below convert to.
        long (*open)(const std::string&);
    } cases[] = {
        {"goods", 10, kGoodsHdr,
         [](const std::string& p) {
             Goods t(p.c_str());
             return t.allokie() ? t.numitems() : -1;
         }},
        {"groups", 20, kGrpHdr,
         [](const std::string& p) {
             Groups t(p.c_str());
             return t.allokie() ? t.numitems() : -1;
         }},
        {"club", 30, 16,
         [](const std::string& p) {
             Club t(p.c_str());
             return t.allokie() ? t.numitems() : -1;
         }},
    };
    for (const Case& c : cases) {
        std::string p = dir.path(c.name);
        EXPECT_EQ(c.open(p), 0) << c.name;
        Bytes want(c.size, 0);
        want[0] = static_cast<unsigned char>(c.id);
        EXPECT_EQ(readFile(p), want) << c.name;
    }
}

// Each file must be refused without being touched. After refusal, every operation must behave as
// on a closed table.
TEST_F(TableFile, RefusedFilesAreLeftAloneAndReportNotOpen) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* text;
    } cases[] = {
        {"empty file", {}, TXT_TABLE_BAD_ID},
        {"two bytes", {20, 0}, TXT_TABLE_BAD_ID},
        {"firm table's id", TableBytes(8, 644, 40).bytes(), TXT_TABLE_BAD_ID},
        {"header cut short", {20, 0, 0, 0, 0, 0, 0, 0}, TXT_TABLE_RDHDR_SHORT},
        {"negative count",
         [] {
             TableBytes t(kGrpHdr, kGrpRec, 20);
             t.put32(4, -3);
             return t.bytes();
         }(),
         TXT_TABLE_RDHDR_SHORT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        saveRaw(path, c.bytes);
        {
            Groups t(path.c_str());
            EXPECT_FALSE(t.allokie());
            EXPECT_FALSE(t.isopen());
            EXPECT_STREQ(t.errortext(), c.text);
            EXPECT_EQ(t.numitems(), 0);

            // On a table that is not open, write, read, readheader and writeheader all stamp
            // -10007 into the first word of the caller's buffer. freeitem returns the same value.
            branzaitem r = group(0, "x");
            t.write(&r, -1);
            EXPECT_EQ(r.numid, -10007);
            EXPECT_STREQ(t.errortext(), " PLIKTABLICA - FILE NOT OPENED\n");
            r.numid = 0;
            t.read(&r, 0);
            EXPECT_EQ(r.numid, -10007);
            branzahdr h{};
            t.readheader(&h);
            EXPECT_EQ(h.id, -10007);
            h.id = 0;
            t.writeheader(&h);
            EXPECT_EQ(h.id, -10007);
            EXPECT_EQ(t.freeitem(), -10007);
            // success clears the error state, so the text checked next is the one isactive sets
            // itself.
            t.success();
            EXPECT_FALSE(t.isactive(0));
            EXPECT_STREQ(t.errortext(), TXT_TABLE_NOT_OPENED);
            t.success();
            t.flush();
            EXPECT_FALSE(t.allokie());
            t.del(0);
            t.eraseall();
            EXPECT_EQ(t.findname("x"), -1);
            EXPECT_EQ(t.numactiveitems(), 0);
        }
        // The file still equals what saveRaw wrote: neither the refused open, nor any of the
        // calls, nor the destructor wrote to it.
        EXPECT_EQ(readFile(path), c.bytes);
    }
}

TEST_F(TableFile, ErrorTextsAreTheSystemsBytes) {
    // every text typed out again here; the Polish letters as Windows-1250
    // bytes, one by one
    const std::string l = "\xB3", e = "\xEA", c = "\xE6", z = "\xBF", s = "\x9C";
    struct Case {
        const char* text;
        std::string want;
    } cases[] = {
        {TXT_TABLE_NOT_OPENED, " PLIKTABLICA - FILE NOT OPENED\n"},
        {TXT_TABLE_NEW_OPEN,
         "Nie uda" + l + "o si" + e + " otworzy" + c + " starej ani stworzy" + c + " nowej bazy danych"},
        {TXT_TABLE_NEW_WRITE, "PLIKTABLICA::New nie moze otworzyc nowego pliku"},
        {TXT_TABLE_OPEN,
         "PLIKTABLICA - nie mo" + z + "na otworzy" + c + " starego ani stworzy" + c + " nowego pliku danych"},
        {TXT_TABLE_BAD_ID, "PLIKTABLICA - plik danych istnieje ale zawiera niew" + l + "a" + s +
                               "ciwy numer indentyfiakcyjny\n"},
        {TXT_TABLE_READ_RANGE, "PLIKTABLICA::read proba odczytu poza zakresem danych"},
        {TXT_TABLE_READ_SEEK, "PLIKTABLICA::read nie moze ustawic wskaznika"},
        {TXT_TABLE_READ_SHORT, "PLIKTABLICA::read nie moze odczytac danych"},
        {TXT_TABLE_WRITE_SEEK, "PLIKTABLICA::write nie moze ustawic sie na miejscu zapisu"},
        {TXT_TABLE_WRITE_SHORT, "PLIKTABLICA::write nie moze dokonac zapisu"},
        {TXT_TABLE_RDHDR_SEEK, "PLIKTABLICA::readheader nie moze ustawic wskaznika na 0"},
        {TXT_TABLE_RDHDR_SHORT, "PLIKTABLICA::readheader nie moze odczytac danych"},
        {TXT_TABLE_WRHDR_SEEK, "PLIKTABLICA::writeheader nie moze ustawic sie na miejscu zapisu"},
        {TXT_TABLE_WRHDR_SHORT, "PLIKTABLICA::writeheader nie moze dokonac zapisu"},
    };
    for (const Case& k : cases) EXPECT_EQ(std::string(k.text), k.want);
}

// A path inside missing directories can be neither opened nor created. A null path gives the same
// open text.
TEST_F(TableFile, UnopenablePathReportsTheOpenText) {
    Groups t(dir.path("no/such/dir/x.dag").c_str());
    EXPECT_FALSE(t.isopen());
    EXPECT_STREQ(t.errortext(), TXT_TABLE_OPEN);
    Groups n(nullptr);
    EXPECT_STREQ(n.errortext(), TXT_TABLE_OPEN);
}

// The goods header keeps its count at offset 12, not 4. The TableBytes fourth argument says so.
// Words at 4 and 8 and the reserved word at 1396 must survive both the append's header rewrite and
// the flush.
TEST_F(TableFile, GoodsHeaderKeepsWordsAtFourAndEightAndCountsAtTwelve) {
    TableBytes t(kGoodsHdr, kGoodsRec, 10, 12);
    t.put32(4, 0x11223344);
    t.put32(8, -5);
    t.put32(1396, 0x7E7E7E7E);  // reserved range
    t.live(0);
    t.save(path);
    {
        Goods g(path.c_str());
        ASSERT_TRUE(g.allokie());
        EXPECT_EQ(g.numitems(), 1);
        towaritem r{};
        r.numid = 1;
        g.write(&r, -1);
        Bytes f = readFile(path);
        EXPECT_EQ(le32(f, 12), 2);
        EXPECT_EQ(le32(f, 4), 0x11223344);
        EXPECT_EQ(le32(f, 8), -5);
        // The appended record lands in slot 1, at 3200 + 2372 = 5572.
        EXPECT_EQ(le32(f, kGoodsHdr + kGoodsRec), 1);
        g.flush();
    }
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 0), 10);
    EXPECT_EQ(le32(f, 4), 0x11223344);
    EXPECT_EQ(le32(f, 8), -5);
    EXPECT_EQ(le32(f, 12), 2);
    EXPECT_EQ(le32(f, 1396), 0x7E7E7E7E);
}

TEST_F(TableFile, WritesAtTheEndPastTheEndAndIntoALiveSlot) {
    struct Case {
        const char* name;
        long slot;      // where write is asked to put the record
        int32_t numid;  // the record's own numid
        long count;     // slot count afterwards
        long landed;    // the slot that holds the record
        long writes;    // writecount afterwards
        bool live;      // isactive(landed)
    } cases[] = {
        {"append with -1", -1, 3, 4, 3, 1, true},          {"append at the count", 3, 3, 4, 3, 1, true},
        {"past the end fills a gap", 5, 5, 6, 5, 3, true}, {"into a live slot", 1, 1, 3, 1, 1, true},
        {"numid not set by write", 2, 0, 3, 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        groupFile(3).save(path);
        Groups t(path.c_str());
        branzaitem r = group(c.numid, "new");
        t.write(&r, c.slot);
        EXPECT_TRUE(t.allokie());
        EXPECT_EQ(t.numitems(), c.count);
        EXPECT_EQ(t.getwritecount(), c.writes);
        EXPECT_EQ(t.isactive(c.landed), c.live);

        Bytes f = readFile(path);  // before the close: the write has flushed everything
        ASSERT_EQ(f.size(), slotAt(c.count));
        EXPECT_EQ(le32(f, 4), c.count);
        EXPECT_EQ(le32(f, slotAt(c.landed)), c.numid);
        EXPECT_EQ(tablebytes::text(f, slotAt(c.landed) + 4, 64), "new");
        // Slots between the old end (3) and the landed slot must be free; this only runs in the
        // gap case.
        for (long k = 3; k < c.landed; ++k) expectFree(f, k);
        // Every original slot the write did not land on keeps its "g<k>" name.
        for (long k = 0; k < 3; ++k) {
            if (k == c.landed) continue;
            EXPECT_EQ(tablebytes::text(f, slotAt(k) + 4, 64), "g" + std::to_string(k));
        }
    }
}

// On 3 slots, write(5) logs the record first, then the free markers for slots 3 and 4. eraseall on
// the 6 slots gives 12 calls: a del then its free-marking write for each slot, from slot 5 down.
// That puts "del 0" at index 10.
TEST_F(TableFile, BaseSendsItsOwnWritesThroughTheVirtualOperations) {
    groupFile(3).save(path);
    Traced t(path.c_str());
    branzaitem r = group(5, "x");
    t.write(&r, 5);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"write 5 5", "write 3 -10000", "write 4 -10000"}));
    t.calls.clear();
    t.up2item(&r, 5);
    t.del(1);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"write 5 5", "del 1", "write 1 -10000"}));
    t.calls.clear();
    t.eraseall();
    EXPECT_EQ(t.calls.size(), 12u);
    EXPECT_EQ(t.calls.front(), "del 5");
    EXPECT_EQ(t.calls[10], "del 0");
}

// Slots -1, 3 (equal to the count) and 1000 are out of range. Each such read sets only numid to
// -666 and leaves the rest of the caller's record, here the name, as it was.
TEST_F(TableFile, ReadOutOfRangeAndIsactiveKeepsTheEarlierFailure) {
    groupFile(3).save(path);
    Groups t(path.c_str());
    for (long i : {-1L, 3L, 1000L}) {
        branzaitem r = group(7, "keep");
        t.read(&r, i);
        EXPECT_EQ(r.numid, -666) << i;
        EXPECT_STREQ(r.name, "keep") << i;
        EXPECT_STREQ(t.errortext(), "PLIKTABLICA::read proba odczytu poza zakresem danych") << i;
    }
    // An out-of-range isactive also fails with the range text. A later in-range isactive makes
    // allokie true again.
    EXPECT_FALSE(t.isactive(3));
    EXPECT_FALSE(t.allokie());
    EXPECT_STREQ(t.errortext(), TXT_TABLE_READ_RANGE);
    EXPECT_TRUE(t.isactive(2));
    EXPECT_TRUE(t.allokie());
    branzaitem r{};
    t.read(&r, 1);
    EXPECT_EQ(r.numid, 1);
    EXPECT_STREQ(r.name, "g1");
}

// The header claims 5 slots but the file holds only 2. The count is taken as read, so slot 3 fails
// as a short read and numactiveitems gives -666. freeitem gives the count, 5.
TEST_F(TableFile, CountBeyondTheFileGivesAShortRead) {
    TableBytes b = groupFile(2);
    b.put32(4, 5);
    std::string p = dir.path("short.dag");
    saveRaw(p, b.bytes());
    Groups t(p.c_str());
    EXPECT_EQ(t.numitems(), 5);
    branzaitem r{};
    t.read(&r, 3);
    EXPECT_EQ(r.numid, -666);
    EXPECT_STREQ(t.errortext(), "PLIKTABLICA::read nie moze odczytac danych");
    EXPECT_EQ(t.numactiveitems(), -666);
    EXPECT_EQ(t.freeitem(), 5);
}

// Hint trace: del(2) sets the hint to 2 and del(5) raises it to 5, so freeitem finds 5. Refilling
// slot 5 leaves the hint at 5 and freeitem returns the count, 7. A write at slot 1 lowers the
// hint, so slot 2 is found again.
TEST_F(TableFile, DeleteFreeitemAndTheHint) {
    groupFile(7).save(path);
    Groups t(path.c_str());
    t.del(2);
    EXPECT_EQ(t.getfreehint(), 2);
    t.del(5);
    EXPECT_EQ(t.getfreehint(), 5);
    expectFree(readFile(path), 2);
    expectFree(readFile(path), 5);
    EXPECT_EQ(t.freeitem(), 5);
    EXPECT_EQ(t.numactiveitems(), 5);
    branzaitem r = group(5, "again");
    t.write(&r, 5);
    EXPECT_EQ(t.freeitem(), 7);  // slot 2 is free but below the hint
    EXPECT_EQ(t.getfreehint(), 5);
    r = group(1, "low");
    t.write(&r, 1);  // a write below lowers the hint again
    EXPECT_EQ(t.freeitem(), 2);

    // del(-1) appends a free slot at the end, so the count goes from 7 to 8 both in memory and in
    // the file.
    t.del(-1);
    EXPECT_EQ(t.numitems(), 8);
    expectFree(readFile(path), 7);
    EXPECT_EQ(le32(readFile(path), 4), 8);
}

TEST_F(TableFile, FreeitemWithoutFreeSlotsGivesTheCount) {
    groupFile(4).save(path);
    Groups t(path.c_str());
    EXPECT_EQ(t.freeitem(), 4);
    EXPECT_EQ(t.getfreehint(), 0);
}

// eraseall frees all 7 slots and sets numitems to 0, but the on-disk count stays 7. The next
// append goes to slot 0 and writes count 1. The file is never shortened.
TEST_F(TableFile, EraseallThenAWrite) {
    groupFile(7).save(path);
    Groups t(path.c_str());
    t.eraseall();
    EXPECT_TRUE(t.allokie());
    EXPECT_EQ(t.numitems(), 0);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 4), 7);
    for (long k = 0; k < 7; ++k) expectFree(f, k);
    branzaitem r = group(0, "first");
    t.write(&r, -1);
    f = readFile(path);
    EXPECT_EQ(le32(f, 4), 1);
    EXPECT_EQ(le32(f, slotAt(0)), 0);
    EXPECT_EQ(tablebytes::text(f, slotAt(0) + 4, 64), "first");
    EXPECT_EQ(f.size(), slotAt(7));  // never shortened
}

// The temporary is destroyed at the end of the statement, and its close rewrites the header with
// count 0.
TEST_F(TableFile, EraseallThenCloseWritesTheEmptyCount) {
    groupFile(3).save(path);
    { Groups(path.c_str()).eraseall(); }
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 4), 0);
    EXPECT_EQ(f.size(), slotAt(3));
}

// writeheader overwrites id and count in the caller's buffer with the table's own values, 20 and
// 3. The other words, at 8 and 16, are written as given.
TEST_F(TableFile, WriteheaderSetsIdAndCountInTheCallersBuffer) {
    groupFile(3).save(path);
    Groups t(path.c_str());
    branzahdr h{};
    h.id = 99;
    h.itemsnum = 99;
    h.pgh_checksum1 = 0x0A0B0C0D;
    h.pgh_groupsnum = 12;
    t.writeheader(&h);
    EXPECT_TRUE(t.allokie());
    EXPECT_EQ(h.id, 20);
    EXPECT_EQ(h.itemsnum, 3);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 0), 20);
    EXPECT_EQ(le32(f, 4), 3);
    EXPECT_EQ(le32(f, 8), 0x0A0B0C0D);
    EXPECT_EQ(le32(f, 16), 12);
    branzahdr back{};
    t.readheader(&back);
    EXPECT_EQ(back.pgh_checksum1, 0x0A0B0C0D);
}

// Club layout: header 16 bytes, record 416 bytes, login 12 bytes in with a 32-byte field. Matching
// is exact and case-sensitive and skips free slots, so prefixes, extensions and the empty string
// miss. A login that fills all 32 bytes still matches; the "tail" at 44 is not read as part of it.
TEST_F(TableFile, FindnameMatchesLiveLoginsExactly) {
    TableBytes b(16, 416, 30);
    b.putText(b.live(0) + 12, "ala");
    b.putText(b.live(1) + 12, "Ola");
    b.putText(b.freeSlot(2) + 12, "ewa");
    b.putText(b.live(3) + 12, "ola");
    std::size_t four = b.live(4);
    b.putText(four + 12, std::string(32, 'z'));  // fills its field, no zero byte
    b.putText(four + 44, "tail");
    b.save(path);
    Club t(path.c_str());
    struct Case {
        const char* login;
        long slot;
    } cases[] = {{"ala", 0},
                 {"ola", 3},
                 {"Ola", 1},
                 {"ewa", -1},
                 {"al", -1},
                 {"alaa", -1},
                 {"", -1},
                 {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 4},
                 {"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzztail", -1}};
    for (const Case& c : cases) EXPECT_EQ(t.findname(c.login), c.slot) << c.login;
}

TEST_F(TableFile, AHeaderClaimingBillionsOfSlotsEndsTheSearchesWhereTheFileEnds) {
    // Two club members in the file, a header that claims the int32 maximum:
    // findname and freeitem must end at the file's end, not try every slot.
    TableBytes b(16, 416, 30);
    b.putText(b.live(0) + 12, "ala");
    b.putText(b.live(1) + 12, "ola");
    Bytes raw = b.image();
    // Bytes FF FF FF 7F at offset 4, read little-endian, give the count INT32_MAX, as the
    // assertion below confirms.
    for (int k = 0; k < 4; ++k) raw[4 + k] = k < 3 ? 0xFF : 0x7F;
    saveRaw(path, raw);
    Club t(path.c_str());
    ASSERT_TRUE(t.allokie());
    ASSERT_EQ(t.numitems(), INT32_MAX);
    struct Case {
        const char* login;
        long slot;
    } cases[] = {{"ola", 1}, {"ala", 0}, {"ewa", -1}};
    for (const Case& c : cases) EXPECT_EQ(t.findname(c.login), c.slot) << c.login;
    // No free slot is found before the file ends, so freeitem gives the header count and the hint
    // stays 0.
    EXPECT_EQ(t.freeitem(), INT32_MAX);
    EXPECT_EQ(t.getfreehint(), 0);
}

// Slot 2^40 and slot 8000000 (8000000 × 300 bytes past the header) are both refused with the
// write-seek text. The count stays 2 and no byte changes.
TEST_F(TableFile, SlotFarPastAnySaneSizeFailsLikeASeek) {
    groupFile(2).save(path);
    Bytes before = readFile(path);
    Groups t(path.c_str());
    for (long i : {1L << 40, 8000000L}) {
        branzaitem r = group(0, "far");
        t.write(&r, i);
        EXPECT_STREQ(t.errortext(), "PLIKTABLICA::write nie moze ustawic sie na miejscu zapisu") << i;
        EXPECT_EQ(t.numitems(), 2);
    }
    EXPECT_EQ(readFile(path), before);
}

// Text is placed where slot 1 would start, behind the only live slot. before is that image with
// count 1, and the file must still equal it after open and close. The trailing bytes are neither
// counted nor removed.
TEST_F(TableFile, BytesBehindTheLastSlotAreIgnoredAndKept) {
    TableBytes b = groupFile(1);
    b.putText(slotAt(1), "junk behind the last slot");
    b.save(path);
    b.put32(4, 1);
    Bytes before = b.bytes();
    {
        Groups t(path.c_str());
        EXPECT_EQ(t.numitems(), 1);
        EXPECT_EQ(t.numactiveitems(), 1);
    }
    EXPECT_EQ(readFile(path), before);
}

TEST_F(TableFile, AFailedRecordWriteIsReported) {
    groupFile(2).save(path);
    // A child process with a file-size limit at the current length: the
    // append cannot reach the disk, and write must say so.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // With SIGXFSZ ignored, exceeding the limit makes the write call fail instead of killing
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        // The size limit is set at slotAt(2) = 620 bytes, the file's current length, so any append
        // fails.
        struct rlimit lim = {static_cast<rlim_t>(slotAt(2)), static_cast<rlim_t>(slotAt(2))};
        setrlimit(RLIMIT_FSIZE, &lim);
        // Each failed check sets its own bit, so the exit status tells the parent which one
        // failed.
        int code = 0;
        {
            Groups t(path.c_str());
            branzaitem r = group(2, "too big");
            t.write(&r, -1);
            if (std::strcmp(t.errortext(), TXT_TABLE_WRITE_SHORT) != 0) code |= 1;
            if (t.numitems() != 2) code |= 2;
            if (t.getwritecount() != 0) code |= 4;
        }
        // _exit leaves the child without running the test framework's exit handling.
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent sees the header count still at 2.
    EXPECT_EQ(le32(readFile(path), 4), 2);
}

// The ready pipe tells the child the reader has opened the file; the done pipe tells the reader
// the append is finished. The reader's in-place rewrite, flush and close must not put its own
// count of 2 over the appender's 3.
TEST_F(TableFile, AReaderThatStaysOpenDoesNotHideAnotherProcesssAppend) {
    groupFile(2).save(path);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // the appender: waits until the reader has opened, appends, closes
        char c;
        if (::read(ready[0], &c, 1) != 1) _exit(3);
        int code = 0;
        {
            Groups t(path.c_str());
            branzaitem r = group(2, "appended");
            t.write(&r, -1);
            if (!t.allokie() || t.numitems() != 3) code = 1;
        }
        if (::write(done[1], "x", 1) != 1) code = 4;
        _exit(code);
    }
    {
        // the reader: opens before the append, reads, rewrites a record in
        // place and flushes, then closes after the append
        Groups t(path.c_str());
        ASSERT_EQ(t.numitems(), 2);
        ASSERT_EQ(::write(ready[1], "x", 1), 1);
        char c;
        ASSERT_EQ(::read(done[0], &c, 1), 1);
        branzaitem r{};
        t.read(&r, 1);
        EXPECT_STREQ(r.name, "g1");
        t.up2item(&r, 1);
        t.flush();
        // The reader still reports its own count, 2, yet the file ends with 3.
        EXPECT_EQ(t.numitems(), 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    Bytes f = readFile(path);
    EXPECT_EQ(le32(f, 4), 3);
    EXPECT_EQ(le32(f, slotAt(2)), 2);
    EXPECT_EQ(tablebytes::text(f, slotAt(2) + 4, 64), "appended");
    // A fresh open sees all three slots live.
    Groups again(path.c_str());
    EXPECT_EQ(again.numactiveitems(), 3);
    for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

}  // namespace
