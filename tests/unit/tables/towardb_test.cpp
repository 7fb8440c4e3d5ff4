// towardb_test.cpp - the goods table: group lists and their cache, reads by
// slot, the header and discount table, the text search and the list of
// missing goods files.
//
// Goods files are built from the documented layout: header 3200 bytes (id 10,
// itemsnum at 12, discount thresholds at 16..35 and rates at 36..55),
// records of 2372 bytes with numid at 0, name at 4 (256), name2 at 260,
// pri_code at 516 (64), pti_branza at 588, pti_info at 608 (256), the card
// picture at 1120, the name pictures at 1312 and 1504, the media file at
// 2144 (each 192).
#include "tables/towardb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::TableBytes;

// goodsTable - an empty goods table image
TableBytes goodsTable() { return TableBytes(3200, 2372, 10, 12); }

// addGoods - a live goods record in its group
std::size_t addGoods(TableBytes& t, int slot, int group, const std::string& name = "",
                     const std::string& code = "", const std::string& info = "") {
    std::size_t at = t.live(slot);
    t.put32(at + 588, group);
    t.putText(at + 4, name);
    t.putText(at + 516, code);
    t.putText(at + 608, info);
    return at;
}

// slots - the entries of a slot list
std::vector<long> slots(const TTablica1D<long>& a) {
    std::vector<long> v;
    for (int i = 0; i < a.Numitem(); ++i) v.push_back(a[i]);
    return v;
}

// isZeroAfterNumid - every byte of a record but numid is 0
template <class R>
bool isZeroAfterNumid(const R& r) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&r);
    for (std::size_t i = 4; i < sizeof r; ++i)
        if (p[i] != 0) return false;
    return true;
}

class GroupLists : public ::testing::Test {
  protected:
    void SetUp() override {
        TableBytes t = goodsTable();
        addGoods(t, 7, 4, "seven");
        addGoods(t, 2, 4, "two");
        addGoods(t, 9, 4, "nine");
        addGoods(t, 3, 5, "three");
        t.put32(t.freeSlot(5) + 588, 4);  // a freed goods of the group
        t.put32(t.live(6), 99);           // neither live nor free
        t.put32(t.slot(6) + 588, 4);
        t.live(0);
        t.save(path);
    }
    ScratchDir dir;
    std::string path = dir.path("g.dat");
};

TEST_F(GroupLists, LiveGoodsOfAGroupInSlotOrder) {
    TOWARDB db(path.c_str(), "");
    EXPECT_EQ(db.ile_towarow(4), 3);
    EXPECT_EQ(db.info_towar(4, 0).numid, 2);
    EXPECT_EQ(std::string(db.info_towar(4, 1).name), "seven");
    EXPECT_EQ(db.info_towar(4, 2).numid, 9);
    EXPECT_EQ(db.ile_towarow(5), 1);
    EXPECT_EQ(db.info_towar(5, 0).numid, 3);
    EXPECT_EQ(db.ile_towarow(8), 0);
    for (auto [group, k] : {std::pair{4, 3}, {4, -1}, {8, 0}}) {
        towaritem none = db.info_towar(group, k);
        EXPECT_EQ(none.numid, -666) << group << "," << k;
        EXPECT_TRUE(isZeroAfterNumid(none)) << group << "," << k;
    }
}

TEST_F(GroupLists, ListRebuiltOnlyAfterAWriteThroughTheSameObject) {
    TOWARDB db(path.c_str(), "");
    ASSERT_EQ(db.ile_towarow(4), 3);
    {
        // Another writer moves slot 3 into group 4: the list held is kept.
        TOWARDB other(path.c_str(), "");
        towaritem rec = other.info_towar(3L);
        rec.pti_branza = 4;
        other.write(&rec, 3);
        ASSERT_TRUE(other.allokie());
    }
    EXPECT_EQ(db.ile_towarow(4), 3);
    EXPECT_EQ(db.info_towar(4, 1).numid, 7);

    // A write through this object makes the next call scan again.
    towaritem zero = db.info_towar(0L);
    db.write(&zero, 0);
    EXPECT_EQ(db.ile_towarow(4), 4);
    EXPECT_EQ(db.info_towar(4, 1).numid, 3);
}

TEST_F(GroupLists, RecordsAndHeader) {
    TOWARDB db(path.c_str(), "");
    EXPECT_EQ(std::string(db.info_towar(9L).name), "nine");
    EXPECT_EQ(db.info_towar(5L).numid, -10000);
    towaritem bad = db.info_towar(10L);
    EXPECT_EQ(bad.numid, -666);
    EXPECT_TRUE(isZeroAfterNumid(bad));
    towarhdr h = db.info_header();
    EXPECT_EQ(h.id, 10);
    EXPECT_EQ(h.itemsnum, 10);
}

TEST(TowarDb, DiscountTableFromTheHeader) {
    ScratchDir dir;
    TableBytes t = goodsTable();
    for (int i = 0; i < 5; ++i) {
        t.put32(16 + 4 * i, 10000 * (i + 1));
        t.put32(36 + 4 * i, 100 * (i + 1));
    }
    t.save(dir.path("g.dat"));
    {
        TOWARDB db(dir.path("g.dat").c_str(), "");
        rabat_info r = db.readrabat();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(r.prog[i], 10000 * (i + 1));
            EXPECT_EQ(r.rabat[i], 100 * (i + 1));
        }
    }
    // A file that is not a goods table: no discount, header sentinel.
    TableBytes other(3200, 2372, 20, 12);
    other.save(dir.path("x.dat"));
    TOWARDB db(dir.path("x.dat").c_str(), "");
    rabat_info none = db.readrabat();
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(none.prog[i], 0);
        EXPECT_EQ(none.rabat[i], 0);
    }
    towarhdr h = db.info_header();
    EXPECT_EQ(h.id, TABLE_NOTOPEN);
    EXPECT_TRUE(isZeroAfterNumid(h));
}

class Search : public ::testing::Test {
  protected:
    void SetUp() override {
        TableBytes t = goodsTable();
        addGoods(t, 0, 1, "xABCx", "K-1");
        addGoods(t, 1, 1, "xabcx");
        addGoods(t, 2, 2, "other", "abc-7");
        addGoods(t, 3, 1, "plain", "", "has abc inside");
        t.putText(t.freeSlot(4) + 4, "abc");
        t.put32(t.slot(4) + 588, 1);
        addGoods(t, 5, 3, "abc");  // group not searched
        std::size_t at = addGoods(t, 6, 1);
        t.putText(at + 4, std::string(256, 'z'));  // name fills its field...
        t.putText(at + 260, "abc");                // ...and name2 follows it
        addGoods(t, 7, 1,
                 "\xB9"
                 "abc");  // a Polish letter first
        addGoods(t, 8, 1, std::string(255, 'a'));
        t.save(path);
    }
    ScratchDir dir;
    std::string path = dir.path("g.dat");
};

TEST_F(Search, ForwardAndBackward) {
    struct Case {
        const char* name;
        std::string pattern;
        const char* field;
        std::vector<long> groups;
        long start;
        int max;
        bool forward;
        std::vector<long> found;
    };
    const std::string a255(255, 'a');
    const Case cases[] = {
        {"name, either case", "abc", "name", {1, 2}, 0, 100, true, {0, 1, 7}},
        {"code only", "abc", "code", {1, 2}, 0, 100, true, {2}},
        {"name, code or description", "aBc", "all", {1, 2}, 0, 100, true, {0, 1, 2, 3, 7}},
        {"text read inside its field only", "zabc", "all", {1, 2}, 0, 100, true, {}},
        {"empty pattern", "", "name", {1, 2}, 0, 100, true, {0, 1, 2, 3, 6, 7, 8}},
        {"another field passes everything",
         "nothing like it",
         "price",
         {1},
         0,
         100,
         true,
         {0, 1, 3, 6, 7, 8}},
        {"Polish letter as stored",
         "\xB9"
         "abc",
         "name",
         {1},
         0,
         100,
         true,
         {7}},
        {"Polish letters keep their case",
         "\xA5"
         "ABC",
         "name",
         {1},
         0,
         100,
         true,
         {}},
        {"duplicate group entries", "abc", "name", {1, 1}, 0, 100, true, {0, 0, 1, 1, 7, 7}},
        {"group not listed", "abc", "name", {3}, 0, 100, true, {5}},
        {"no groups", "abc", "name", {}, 0, 100, true, {}},
        {"from slot 1, max 2", "abc", "all", {1, 2}, 1, 2, true, {1, 2}},
        {"max reached by duplicates", "abc", "name", {1, 1}, 0, 3, true, {0, 0, 1, 1}},
        {"backward from 7", "abc", "name", {1}, 7, 100, false, {7, 1, 0}},
        {"backward, max 2", "abc", "all", {1, 2}, 3, 2, false, {3, 2}},
        {"forward from the end", "abc", "name", {1}, 9, 100, true, {}},
        {"pattern of 255 bytes", a255, "name", {1}, 0, 100, true, {8}},
        {"pattern cut to 255 bytes", a255 + "QQQ", "name", {1}, 0, 100, true, {8}},
        {"longer pattern that differs inside", std::string(254, 'a') + "Q", "name", {1}, 0, 100, true, {}},
    };
    TOWARDB db(path.c_str(), "");
    for (const Case& c : cases) {
        TTablica1D<long> groups(10, 10);
        for (long g : c.groups) groups += g;
        TTablica1D<long> found =
            c.forward ? db.find_towars_forward(c.pattern.c_str(), c.field, groups, c.start, c.max)
                      : db.find_towars_backward(c.pattern.c_str(), c.field, groups, c.start, c.max);
        EXPECT_EQ(slots(found), c.found) << c.name;
        EXPECT_TRUE(db.allokie()) << c.name;
    }
}

TEST_F(Search, FailedReadGivesNothing) {
    TOWARDB db(path.c_str(), "");
    TTablica1D<long> groups(10, 10);
    groups += 1;
    // Backward from beyond the end: the first read fails, so no hit survives.
    EXPECT_TRUE(slots(db.find_towars_backward("abc", "name", groups, 12, 100)).empty());
    EXPECT_FALSE(db.allokie());
    EXPECT_TRUE(slots(db.find_towars_forward("abc", "name", groups, -1, 100)).empty());
    EXPECT_FALSE(db.allokie());
}

TEST(TowarDb, MissingGoodsFilesRelativeToTheFirmDirectory) {
    ScratchDir dir;
    const std::string pics = dir.path("firmdat");
    for (const char* f : {"firmdat/acme/card.gif", "firmdat/n1.gif", "firmdat/n2.gif", "firmdat/card.gif"})
        dir.touch(f);
    TableBytes t = goodsTable();
    std::size_t at = addGoods(t, 0, 1);
    t.putText(at + 1120, "acme/card.gif");
    t.putText(at + 1312, "acme/name.gif");
    t.putText(at + 2144, "clip.avi");
    t.putText(at + 1504, "acme/name2.gif");
    at = addGoods(t, 1, 1);  // all present, no media file
    t.putText(at + 1120, "card.gif");
    t.putText(at + 1312, "n1.gif");
    t.putText(at + 1504, "n2.gif");
    at = t.freeSlot(2);  // used whether live or not
    t.putText(at + 1120, "freed.gif");
    t.save(dir.path("g.dat"));

    TOWARDB db(dir.path("g.dat").c_str(), "");
    FIRMDB firms(dir.path("f.daf").c_str(), pics.c_str());
    TTablica1D<Path> missing(0, 10);
    db.check_file_and_add(missing, &firms, 1);
    EXPECT_EQ(missing.Numitem(), 0);
    db.check_file_and_add(missing, &firms, 0);
    db.check_file_and_add(missing, &firms, 2);
    db.check_file_and_add(missing, &firms, 3);  // beyond the table: nothing
    EXPECT_EQ(tablebytes::pathNames(missing),
              (std::vector<std::string>{"acme/name.gif", "clip.avi", "acme/name2.gif", "freed.gif"}));

    db.check_file_and_add(missing, nullptr, 0);
    EXPECT_EQ(std::string(db.errortext()), "TOWARDB::check_file_and_add null pointer as firm");
    EXPECT_EQ(missing.Numitem(), 4);
}

}  // namespace
