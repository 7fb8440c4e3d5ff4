// firmdb_test.cpp - the firm table: the fixed firm of a new table, the
// picture directory, deletions that spare slot 0, reads and up2item.
//
// Firm files are built from the documented layout: header 8 bytes (id 40,
// itemsnum at 4), records of 644 bytes with numid at 0, name at 4 (64),
// pfi_email at 324 (64), pfi_dir at 516 (128).
#include "tables/firmdb.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

// isDir - whether path names a directory
bool isDir(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// firms - a firm table of the fixed firm and live firms 1..n named "f<i>"
TableBytes firms(int n) {
    TableBytes t(8, 644, 40);
    t.putText(t.live(0) + 4,
              "wpisane r\xEA"
              "cznie");
    for (int i = 1; i <= n; ++i) t.putText(t.live(i) + 4, "f" + std::to_string(i));
    return t;
}

TEST(FirmDb, NewTableHoldsTheFixedFirmAndTheDirectoryIsMade) {
    ScratchDir dir;
    const std::string pics = dir.path("firmdat");
    {
        FIRMDB db(dir.path("f.daf").c_str(), (pics + "/").c_str());
        EXPECT_TRUE(db.allokie());
        EXPECT_EQ(db.numfirm(), 1);
        EXPECT_EQ(std::string(db.Dir().AsDir()), pics + "/");
    }
    EXPECT_EQ(tablebytes::readFile(dir.path("f.daf")), firms(0).image());
    EXPECT_TRUE(isDir(pics));

    // A table that has firms is left as it is.
    TableBytes three = firms(3);
    three.save(dir.path("g.daf"));
    { FIRMDB db(dir.path("g.daf").c_str(), pics.c_str()); }
    EXPECT_EQ(tablebytes::readFile(dir.path("g.daf")), three.image());
}

TEST(FirmDb, DeletionSparesSlotZeroAndNegativeSlots) {
    ScratchDir dir;
    TableBytes t = firms(3);
    t.save(dir.path("f.daf"));
    {
        FIRMDB db(dir.path("f.daf").c_str(), dir.path().c_str());
        db.del(0);
        db.del(-1);
        db.del(3);
        EXPECT_EQ(db.numfirm(), 4);
    }
    TableBytes expected = firms(2);
    expected.freeSlot(3);
    EXPECT_EQ(tablebytes::readFile(dir.path("f.daf")), expected.image());

    // eraseall through the firm table cannot free the fixed firm either
    {
        FIRMDB db(dir.path("f.daf").c_str(), dir.path().c_str());
        db.eraseall();
        EXPECT_EQ(db.firm(0L).numid, TABLE_FAIL);  // the object has no slots now
    }
    const Bytes after = tablebytes::readFile(dir.path("f.daf"));
    EXPECT_EQ(tablebytes::le32(after, 4), 0);
    EXPECT_EQ(tablebytes::le32(after, 8), 0);  // slot 0 still holds the fixed firm
    EXPECT_EQ(tablebytes::text(after, 12, 64),
              "wpisane r\xEA"
              "cznie");
}

TEST(FirmDb, FirmBySlot) {
    ScratchDir dir;
    TableBytes t = firms(2);
    t.putText(t.slot(2) + 324, "orders@f2.example");
    t.freeSlot(3);
    t.save(dir.path("f.daf"));
    FIRMDB db(dir.path("f.daf").c_str(), dir.path().c_str());

    firmitem f = db.firm(2L);
    EXPECT_EQ(f.numid, 2);
    EXPECT_EQ(std::string(f.name), "f2");
    EXPECT_EQ(std::string(f.pfi_email), "orders@f2.example");
    EXPECT_EQ(db.firm(3L).numid, -10000);

    for (long bad : {4L, -1L}) {
        firmitem e = db.firm(bad);
        EXPECT_EQ(e.numid, -666) << bad;
        EXPECT_EQ(std::string(e.name), "blad podczas odczytu firmy") << bad;
        EXPECT_EQ(e.pfi_email[0], 0) << bad;
        EXPECT_FALSE(db.allokie());
    }
}

TEST(FirmDb, Up2itemCreatesANewSubdirectoryBeforeWriting) {
    ScratchDir dir;
    const std::string pics = dir.path("firmdat");
    TableBytes t = firms(2);
    t.putText(t.slot(1) + 516, "old");
    t.save(dir.path("f.daf"));
    FIRMDB db(dir.path("f.daf").c_str(), pics.c_str());

    struct Case {
        const char* name;
        long slot;
        std::string newDir;
        std::string created;  // directory expected afterwards ("" none)
        std::string absent;   // directory that must not exist ("" none)
    };
    const Case cases[] = {
        {"same name with a trailing separator", 1, "old/", "", pics + "/old"},
        {"new name", 1, "acme", pics + "/acme", ""},
        {"empty name", 2, "", "", ""},
        {"slot beyond the table", 5, "later", pics + "/later", ""},
        {"name leaving the directory", 2, "../escape", "", dir.path("escape")},
    };
    for (const Case& c : cases) {
        firmitem rec{};
        rec.numid = static_cast<int32_t>(c.slot);
        std::snprintf(rec.name, sizeof rec.name, "%s", c.name);
        std::snprintf(rec.pfi_dir, sizeof rec.pfi_dir, "%s", c.newDir.c_str());
        db.up2item(&rec, c.slot);
        EXPECT_TRUE(db.allokie()) << c.name;  // the write's outcome stands
        EXPECT_EQ(std::string(db.firm(c.slot).name), c.name) << c.name;
        if (!c.created.empty()) {
            EXPECT_TRUE(isDir(c.created)) << c.name;
        }
        if (!c.absent.empty()) {
            EXPECT_FALSE(isDir(c.absent)) << c.name;
        }
    }
}

}  // namespace
