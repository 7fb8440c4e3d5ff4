// templ_crc_test.cpp - the table checksum: the step over bytes, the walk over
// header and slots, and the values of freshly created working copies.
//
// Expected values come from the documented rule (the bytes as one base-256
// number modulo 34833), folded here over the raw file bytes as read from
// disk, and from the known values of the five fresh tables.
#include "tables/templ_crc.h"

#include <gtest/gtest.h>

#include <string>

#include "tables/branzadb.h"
#include "tables/firmdb.h"
#include "tables/promdb.h"
#include "tables/reklamadb.h"
#include "tables/towardb.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

// foldFile - the documented remainder of a whole file's bytes
int foldFile(const Bytes& b) {
    unsigned long long r = 0;
    for (unsigned char c : b) r = (r * 256 + c) % 34833;
    return static_cast<int>(r);
}

TEST(CalcCrc16, WorkedValuesAndChaining) {
    struct Case {
        std::string data;
        int start;
        int crc;
    };
    const Case cases[] = {
        {"abc", 0, 7740},
        {std::string(8, '\0'), 0, 0},
        {"", 1234, 1234},
        {std::string(1, '\xFF'), 0, 255},
        {std::string(2, '\xFF'), 0, 65535 % 34833},
        {"c", (97 * 256 + 98) % 34833, 7740},    // "abc" in two steps
        {std::string(4096, '\xFF'), 34832, -1},  // filled in below
        {"", 0, -1},                             // 4099 varied bytes, filled in below
    };
    for (Case c : cases) {
        if (c.data.empty() && c.crc < 0)
            for (int i = 0; i < 4099; ++i) c.data += static_cast<char>(i * 37 + (i >> 8));
        int want = c.crc;
        if (want < 0) {
            unsigned long long r = static_cast<unsigned>(c.start);
            for (unsigned char b : c.data) r = (r * 256 + b) % 34833;
            want = static_cast<int>(r);
        }
        EXPECT_EQ(calccrc16(c.data.data(), static_cast<int>(c.data.size()), c.start), want) << c.data.size();
    }
}

TEST(CalcAllCrc, FreshWorkingCopies) {
    ScratchDir dir;
    TOWARDB goods(dir.path("dafault.dat").c_str(), "");
    BRANZADB groups(dir.path("dafault.dag").c_str(), dir.path("brdat").c_str());
    FIRMDB firms(dir.path("dafault.daf").c_str(), dir.path("firmdat").c_str());
    REKLAMADB adverts(dir.path("dafault.dar").c_str(), dir.path("reklama").c_str());
    PROMDB prom(dir.path("dafault.dan").c_str(), "");
    EXPECT_EQ(calcallcrc(goods), 31375);
    EXPECT_EQ(calcallcrc(groups), 27723);
    EXPECT_EQ(calcallcrc(firms), 5899);
    EXPECT_EQ(calcallcrc(adverts), 6122);
    EXPECT_EQ(calcallcrc(prom), 9997);
}

TEST(CalcAllCrc, WholeFileFreeSlotsIncluded) {
    ScratchDir dir;
    TableBytes a(8, 16, 2500);
    a.live(0);
    a.put32(a.live(1) + 4, 77);
    a.freeSlot(2);
    a.save(dir.path("a.dan"));
    TableBytes b = a;
    b.put32(b.freeSlot(2) + 12, 5);  // same live records, other bytes in the free slot
    b.save(dir.path("b.dan"));
    PROMDB ta(dir.path("a.dan").c_str(), "");
    PROMDB tb(dir.path("b.dan").c_str(), "");
    EXPECT_EQ(calcallcrc(ta), foldFile(tablebytes::readFile(dir.path("a.dan"))));
    EXPECT_EQ(calcallcrc(tb), foldFile(tablebytes::readFile(dir.path("b.dan"))));
    EXPECT_NE(calcallcrc(ta), calcallcrc(tb));
}

TEST(CalcAllCrc, UnreadableTableGivesMinusOne) {
    ScratchDir dir;
    TableBytes t(8, 16, 2500);
    t.live(0);
    t.live(1);
    Bytes img = t.image();
    img[4] = 3;  // the header claims a third slot the file does not hold
    tablebytes::writeFile(dir.path("short.dan"), img);
    PROMDB shortTable(dir.path("short.dan").c_str(), "");
    EXPECT_EQ(calcallcrc(shortTable), -1);
    EXPECT_FALSE(shortTable.allokie());

    TableBytes other(8, 644, 40);
    other.save(dir.path("firm.dan"));
    PROMDB notOpen(dir.path("firm.dan").c_str(), "");  // another table's id: not open
    EXPECT_EQ(calcallcrc(notOpen), -1);
}

}  // namespace
