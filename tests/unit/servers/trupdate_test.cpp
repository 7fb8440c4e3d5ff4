// trupdate_test.cpp - the manager's table edits: an edit list received from
// the wire, applied to table files, and the checksum record they are
// compared by.
//
// The wire bytes are written here from the chunk format (int32 size, int32
// type, payload) and the table files from the documented layouts (promotion
// header 8 bytes, records 16; firm records 644; table ids 2500 and 40).
#include "servers/trupdate.h"

#include <gtest/gtest.h>

#include <string>

#include "servers/crcinfo.h"
#include "tables/firmdb.h"
#include "tables/promdb.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"
#include "tests/unit/transfer/socket_fixture.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

using PromEdits = TABLICATRUPDATE<promhdr, promitem, 2500>;

// chunk - one chunk on the wire
std::string chunk(int type, const std::string& payload) {
    return Header(static_cast<int32_t>(payload.size()), type) + payload;
}

// promRecord - the 16 bytes of a promotion record
std::string promRecord(int numid, int towar, int type, int expiry) {
    return Le32(numid) + Le32(towar) + Le32(type) + Le32(expiry);
}

// head - the count chunk of an edit list
std::string head(int count) { return chunk(7, Le32(count)); }

// promTable - a promotion table of n live slots, slot i naming goods 10 + i
TableBytes promTable(int n) {
    TableBytes t(8, 16, 2500);
    for (int i = 0; i < n; ++i) t.put32(t.live(i) + 4, 10 + i);
    return t;
}

TEST(EditList, ReceivedInOrderWithTypesAndPayloads) {
    SocketPair link;
    link.Write(head(3) + chunk(3, promRecord(1, 2, 3, 4)) + chunk(4, Le32(2)) + chunk(5, "xy"));
    PromEdits list;
    EXPECT_EQ(list.recv(link.b(), 0), 0);
    ASSERT_EQ(list.Numitem(), 3);
    EXPECT_EQ(list[0].GetType(), 3);
    EXPECT_EQ(std::string(static_cast<char*>(list[0]), 16), promRecord(1, 2, 3, 4));
    EXPECT_EQ(list[1].GetType(), 4);
    EXPECT_EQ(list[1].as_int()[0], 2);
    EXPECT_EQ(list[2].GetType(), 5);
    EXPECT_EQ(list[2].Size(), 2);
}

TEST(EditList, HeadsAndBreaks) {
    struct Case {
        const char* what;
        std::string wire;
        bool closeAfter;
        int result;  // the sum of the receptions
        int items;
    };
    const Case cases[] = {
        {"empty list", head(0), false, 0, 0},
        {"head not of type 7", chunk(11, Le32(0)), false, 0, 0},
        {"head short of its count", chunk(7, "ab"), false, -1, 0},
        {"negative count", head(-2), false, -1, 0},
        {"no head at all", "", true, -1, 0},
        {"two of three items", head(3) + chunk(4, Le32(0)) + chunk(4, Le32(1)), true, -1, 2},
        {"one of four items", head(4) + chunk(4, Le32(0)), true, -3, 1},
        {"item larger than a record", head(1) + chunk(3, std::string(17, 'a')), false, -1, 0},
    };
    for (const Case& c : cases) {
        SocketPair link;
        if (!c.wire.empty()) link.Write(c.wire);
        if (c.closeAfter) link.CloseA();
        PromEdits list;
        EXPECT_EQ(list.recv(link.b(), 0), c.result) << c.what;
        EXPECT_EQ(list.Numitem(), c.items) << c.what;
    }
}

// applyTo - receive the wire as an edit list and apply it to the promotion file
int applyTo(const std::string& path, const std::string& wire) {
    SocketPair link;
    link.Write(wire);
    PromEdits list;
    if (list.recv(link.b(), 0) != 0) return -1;
    PROMDB table(path.c_str(), "");
    return trupdate(table, list);
}

TEST(TrUpdate, WriteDeleteHeaderAndSkippedItems) {
    ScratchDir dir;
    const std::string path = dir.path("p.dan");
    struct Case {
        const char* what;
        std::string items;
        int count;
        TableBytes after;
    };
    TableBytes gap = promTable(3);
    gap.freeSlot(3);
    gap.freeSlot(4);
    gap.live(5);
    gap.put32(gap.slot(5) + 4, 7);
    TableBytes deleted = promTable(3);
    deleted.freeSlot(2);
    TableBytes replaced = promTable(3);
    replaced.put32(replaced.slot(1) + 12, 99);
    const Case cases[] = {
        {"record beyond the end", chunk(3, promRecord(5, 7, 0, 0)), 1, gap},
        {"delete slot 2", chunk(4, Le32(2)), 1, deleted},
        {"replace slot 1", chunk(3, promRecord(1, 11, 0, 99)), 1, replaced},
        {"header with a wrong id and count", chunk(6, Le32(40) + Le32(77)), 1, promTable(3)},
        {"other types", chunk(5, Le32(1)) + chunk(0, "") + chunk(2, Le32(0)), 3, promTable(3)},
        {"short record, short delete, short header",
         chunk(3, promRecord(1, 0, 0, 0).substr(0, 15)) + chunk(4, "\x01") + chunk(6, Le32(2500)), 3,
         promTable(3)},
        {"record naming a negative slot", chunk(3, promRecord(-3, 1, 1, 1)), 1, promTable(3)},
    };
    for (const Case& c : cases) {
        promTable(3).save(path);
        EXPECT_EQ(applyTo(path, head(c.count) + c.items), c.count) << c.what;
        TableBytes want = c.after;
        EXPECT_EQ(tablebytes::readFile(path), want.image()) << c.what;
    }
}

TEST(TrUpdate, FirmDeletionKeepsTheFixedFirm) {
    ScratchDir dir;
    const std::string path = dir.path("f.daf");
    TableBytes firms(8, 644, 40);
    firms.live(0);
    firms.putText(firms.slot(0) + 4, "recznie");
    firms.live(1);
    firms.save(path);
    SocketPair link;
    link.Write(head(2) + chunk(4, Le32(0)) + chunk(4, Le32(1)));
    TABLICATRUPDATE<firmhdr, firmitem, 40> list;
    ASSERT_EQ(list.recv(link.b(), 0), 0);
    {
        FIRMDB table(path.c_str(), dir.path("firmdat").c_str());
        EXPECT_EQ(trupdate(table, list), 2);
    }
    firms.freeSlot(1);
    EXPECT_EQ(tablebytes::readFile(path), firms.image());
}

TEST(CrcInfo, RecordLayoutOnTheWire) {
    crcinfo c{1, 2, 0, 4, 5, 6};
    ChCrcInfo ch(c);
    EXPECT_EQ(ch.GetType(), 12);
    EXPECT_EQ(std::string(static_cast<char*>(ch), 24),
              Le32(1) + Le32(2) + Le32(0) + Le32(4) + Le32(5) + Le32(6));
}

}  // namespace
