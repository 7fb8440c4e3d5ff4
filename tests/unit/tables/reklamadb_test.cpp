// reklamadb_test.cpp - the advertisement table: the fresh header, the
// picture directory, banners by position and the missing-picture list.
//
// Files are built from the documented layout: header 16 bytes (id 50,
// itemsnum at 4, prh_ratio at 8, a reserved word at 12), records of 532
// bytes with numid at 0, name at 4 (256), pre_gif at 456 (64) and
// pre_position at 520.
#include "tables/reklamadb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

// addBanner - a live advertisement of a position
std::size_t addBanner(TableBytes& t, int slot, int position, const std::string& gif = "") {
    std::size_t at = t.live(slot);
    t.put32(at + 520, position);
    t.putText(at + 4, "ad" + std::to_string(slot));
    t.putText(at + 456, gif);
    return at;
}

TEST(ReklamaDb, EmptyTableGetsAFreshHeaderAndTheDirectoryIsMade) {
    ScratchDir dir;
    const std::string pics = dir.path("reklama");
    {
        REKLAMADB db(dir.path("r.dar").c_str(), (pics + "/").c_str());
        EXPECT_TRUE(db.allokie());
        EXPECT_EQ(db.numitems(), 0);
        EXPECT_EQ(db.info_ratio(), 2);
    }
    TableBytes fresh(16, 532, 50);
    fresh.put32(8, 2);
    fresh.put32(12, 1);
    EXPECT_EQ(tablebytes::readFile(dir.path("r.dar")), fresh.image());
    struct stat st;
    EXPECT_TRUE(stat(pics.c_str(), &st) == 0 && S_ISDIR(st.st_mode));

    // A table with advertisements keeps its header.
    TableBytes kept(16, 532, 50);
    kept.put32(8, 5);
    addBanner(kept, 0, 1);
    const Bytes keptBytes = kept.image();
    kept.save(dir.path("k.dar"));
    {
        REKLAMADB db(dir.path("k.dar").c_str(), pics.c_str());
        EXPECT_EQ(db.info_ratio(), 5);
    }
    EXPECT_EQ(tablebytes::readFile(dir.path("k.dar")), keptBytes);
}

TEST(ReklamaDb, BannersByPosition) {
    ScratchDir dir;
    TableBytes t(16, 532, 50);
    addBanner(t, 0, 1);
    addBanner(t, 1, 2);
    t.put32(t.freeSlot(2) + 520, 1);
    addBanner(t, 3, 1);
    t.save(dir.path("r.dar"));
    REKLAMADB db(dir.path("r.dar").c_str(), dir.path().c_str());

    EXPECT_EQ(db.numof_reklamas(1), 2);
    EXPECT_EQ(db.numof_reklamas(2), 1);
    EXPECT_EQ(db.numof_reklamas(3), 0);
    struct Case {
        int position, n, numid;
        std::string name;
    };
    const Case cases[] = {
        {1, 0, 0, "ad0"},
        {1, 1, 3, "ad3"},
        {2, 0, 1, "ad1"},
        {1, 2, -666, "reklamma out of range"},
        {1, -1, -666, "reklamma out of range"},
        {3, 0, -666, "reklamma out of range"},
    };
    for (const Case& c : cases) {
        reklamaitem r = db.info_reklama(c.position, c.n);
        EXPECT_EQ(r.numid, c.numid) << c.position << "," << c.n;
        EXPECT_EQ(std::string(r.name), c.name) << c.position << "," << c.n;
        if (c.numid == -666) {
            EXPECT_EQ(r.pre_position, 0);
            EXPECT_EQ(r.pre_gif[0], 0);
        }
    }
}

TEST(ReklamaDb, RecordsBySlot) {
    ScratchDir dir;
    TableBytes t(16, 532, 50);
    addBanner(t, 0, 2, "a.gif");
    t.put32(t.freeSlot(1) + 520, 1);
    t.save(dir.path("r.dar"));
    REKLAMADB db(dir.path("r.dar").c_str(), dir.path().c_str());

    reklamaitem live = db.info_reklama(0L);
    EXPECT_EQ(live.numid, 0);
    EXPECT_EQ(live.pre_position, 2);
    EXPECT_EQ(std::string(live.pre_gif), "a.gif");
    EXPECT_EQ(db.info_reklama(1L).numid, -10000);  // a freed slot comes back as stored
    for (long slot : {2L, -1L}) {
        reklamaitem bad = db.info_reklama(slot);
        EXPECT_EQ(bad.numid, -666) << slot;
        EXPECT_EQ(bad.name[0], 0) << slot;
        EXPECT_EQ(bad.pre_position, 0) << slot;
        EXPECT_FALSE(db.allokie()) << slot;
    }
}

TEST(ReklamaDb, HeaderClaimingMoreSlotsThanTheFileHolds) {
    ScratchDir dir;
    TableBytes t(16, 532, 50);
    t.put32(8, 2);
    addBanner(t, 0, 1);
    addBanner(t, 1, 1);
    Bytes b = t.image();
    b[4] = 0xFF, b[5] = 0xFF, b[6] = 0xFF, b[7] = 0x7F;  // itemsnum 2^31 - 1
    tablebytes::writeFile(dir.path("r.dar"), b);

    // The scans end where the file ends instead of trying every claimed slot.
    REKLAMADB db(dir.path("r.dar").c_str(), dir.path().c_str());
    EXPECT_EQ(db.numof_reklamas(1), 2);
    EXPECT_EQ(db.info_reklama(1, 1).numid, 1);
    EXPECT_EQ(db.info_reklama(1, 2).numid, -666);
}

TEST(ReklamaDb, MissingPicturesOfLiveBannersHighestSlotFirst) {
    ScratchDir dir;
    const std::string pics = dir.path("reklama");
    dir.touch("reklama/have.gif");
    TableBytes t(16, 532, 50);
    addBanner(t, 0, 1, "lost0.gif");
    addBanner(t, 1, 2, "have.gif");
    t.putText(t.freeSlot(2) + 456, "freed.gif");
    addBanner(t, 3, 1, "");
    addBanner(t, 4, 2, std::string(64, 'p'));  // fills its field, no zero byte
    t.save(dir.path("r.dar"));

    REKLAMADB db(dir.path("r.dar").c_str(), pics.c_str());
    TTablica1D<Path> missing(0, 10);
    db.gen_missing_files(missing);
    EXPECT_EQ(tablebytes::pathNames(missing), (std::vector<std::string>{std::string(64, 'p'), "lost0.gif"}));
}

}  // namespace
