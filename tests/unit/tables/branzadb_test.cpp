// branzadb_test.cpp - the group table: its fixed groups, child lookups,
// parents, the subtree search and the missing-picture list.
//
// Group files are built from the documented layout: header 20 bytes (id 20,
// itemsnum at 4), records of 300 bytes with numid at 0, name at 4 (64),
// name2 at 68, pgi_parent at 136, pgi_gif at 140 (80), pgi_gif2 at 220 (80).
#include "tables/branzadb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::TableBytes;

const std::string kMain =
    "Bran\xBF"
    "a g\xB3\xF3wna.";
const std::string kTemp =
    "Bran\xBF"
    "a chwilowa.";

// groupFile - a group table image with the fixed groups 0 and 1 written by hand
TableBytes fixedGroups() {
    TableBytes t(20, 300, 20);
    std::size_t at = t.live(0);
    t.putText(at + 4, kMain);
    at = t.live(1);
    t.putText(at + 4, kTemp);
    t.put32(at + 136, 1);
    return t;
}

// addGroup - a live group at slot with its parent and name
void addGroup(TableBytes& t, int slot, int parent, const std::string& name = "") {
    std::size_t at = t.live(slot);
    t.put32(at + 136, parent);
    t.putText(at + 4, name.empty() ? "g" + std::to_string(slot) : name);
}

// slots - the entries of a slot list
std::vector<long> slots(const TTablica1D<long>& a) {
    std::vector<long> v;
    for (int i = 0; i < a.Numitem(); ++i) v.push_back(a[i]);
    return v;
}

TEST(BranzaDb, OpeningWritesTheFixedGroupsIntoAnEmptyOrOneSlotTable) {
    const Bytes expected = fixedGroups().image();
    ScratchDir dir;
    {
        // a missing file
        BRANZADB db(dir.path("missing.dag").c_str(), "");
        EXPECT_TRUE(db.allokie());
        EXPECT_EQ(db.numitems(), 2);
    }
    EXPECT_EQ(tablebytes::readFile(dir.path("missing.dag")), expected);

    // a table of one slot (some group) is rewritten the same way
    TableBytes one(20, 300, 20);
    addGroup(one, 0, 0, "only one");
    one.save(dir.path("one.dag"));
    { BRANZADB db(dir.path("one.dag").c_str(), ""); }
    EXPECT_EQ(tablebytes::readFile(dir.path("one.dag")), expected);

    // a table of two slots is left alone
    TableBytes two(20, 300, 20);
    addGroup(two, 0, 0, "top");
    addGroup(two, 1, 0, "other");
    const Bytes twoBytes = two.image();
    two.save(dir.path("two.dag"));
    { BRANZADB db(dir.path("two.dag").c_str(), ""); }
    EXPECT_EQ(tablebytes::readFile(dir.path("two.dag")), twoBytes);
}

TEST(BranzaDb, WrongTableIdStaysNotOpenWithItsError) {
    ScratchDir dir;
    TableBytes other(20, 300, 40);
    other.save(dir.path("firm.dag"));
    const Bytes before = tablebytes::readFile(dir.path("firm.dag"));
    {
        BRANZADB db(dir.path("firm.dag").c_str(), "");
        EXPECT_FALSE(db.allokie());
        EXPECT_FALSE(db.isopen());
        EXPECT_EQ(std::string(db.errortext()), TXT_TABLE_BAD_ID);
        EXPECT_EQ(db.info_branza(0L).numid, TABLE_NOTOPEN);
    }
    EXPECT_EQ(tablebytes::readFile(dir.path("firm.dag")), before);
}

// A small tree: groups 2 and 3 under the top, group 4 under 2, slot 5 free.
class SmallTree : public ::testing::Test {
  protected:
    void SetUp() override {
        TableBytes t = fixedGroups();
        addGroup(t, 2, 0, "two");
        addGroup(t, 3, 0, "three");
        addGroup(t, 4, 2, "four");
        t.freeSlot(5);
        t.save(dir.path("g.dag"));
    }
    ScratchDir dir;
};

TEST_F(SmallTree, ChildLookups) {
    BRANZADB db(dir.path("g.dag").c_str(), "");
    EXPECT_EQ(db.ile_branz(0), 2);
    EXPECT_EQ(db.ile_branz(2), 1);
    EXPECT_EQ(db.ile_branz(4), 0);
    EXPECT_TRUE(db.allokie());

    struct Case {
        int parent, n;
        int numid;
        std::string name;
    };
    const std::string range = TXT_BRANZA_RANGE;
    const std::string none = "N/A Zapytanie spoza listy potomkow bran\xBFy.";
    const Case cases[] = {
        {0, 0, 2, "two"},   {0, 1, 3, "three"},   {0, 2, -666, none},
        {2, 0, 4, "four"},  {1, 0, 1, kTemp},  // the temporary group is its own first child...
        {1, 1, -666, none}, {0, -1, -666, range}, {0, 6, -666, range},  // n equal to the slot count
        {0, 5, -666, none},
    };
    for (const Case& c : cases) {
        branzaitem g = db.info_branza(c.parent, c.n);
        EXPECT_EQ(g.numid, c.numid) << c.parent << "," << c.n;
        EXPECT_EQ(std::string(g.name), c.name) << c.parent << "," << c.n;
        branzaitem same = db.info_group(c.parent, c.n);
        EXPECT_EQ(same.numid, g.numid);
        if (c.numid == -666) {
            EXPECT_EQ(g.pgi_parent, 0);
            EXPECT_EQ(g.name2[0], 0);
        }
    }
    // ...which ile_branz does not count.
    EXPECT_EQ(db.ile_branz(1), 0);
}

TEST_F(SmallTree, RecordsAndParentsBySlot) {
    BRANZADB db(dir.path("g.dag").c_str(), "");
    EXPECT_EQ(db.info_branza(4L).numid, 4);
    EXPECT_EQ(db.info_group(3L).numid, 3);
    EXPECT_EQ(db.info_branza(5L).numid, -10000);  // free slots come back as stored
    branzaitem bad = db.info_branza(6L);
    EXPECT_EQ(bad.numid, -666);
    EXPECT_EQ(bad.name[0], 0);
    EXPECT_FALSE(db.allokie());

    EXPECT_EQ(db.przodek_group(4), 2);
    EXPECT_EQ(db.przodek_group(1), 1);
    EXPECT_EQ(db.przodek_group(6), -666);
    EXPECT_EQ(db.przodek_group(-1), -666);
}

TEST_F(SmallTree, AllBelowTheTopAndASubgroup) {
    BRANZADB db(dir.path("g.dag").c_str(), "");
    EXPECT_EQ(slots(db.all_below(0)), (std::vector<long>{0, 2, 3, 4}));
    EXPECT_EQ(slots(db.all_below(2)), (std::vector<long>{2, 4}));
    EXPECT_EQ(slots(db.all_below(1)), (std::vector<long>{1}));
    EXPECT_EQ(slots(db.all_below(4)), (std::vector<long>{4}));
}

TEST(BranzaDb, AllBelowFollowsParentsInAnyOrder) {
    struct Group {
        int slot, parent;
    };
    struct Case {
        const char* name;
        std::vector<Group> groups;
        long root;
        std::vector<long> below;
    };
    const Case cases[] = {
        {"parents in lower slots", {{2, 0}, {3, 2}, {4, 3}}, 2, {2, 3, 4}},
        {"parents in higher slots", {{2, 0}, {5, 6}, {6, 7}, {7, 2}}, 2, {2, 5, 6, 7}},
        {"long backward chain",
         {{2, 9}, {3, 2}, {4, 8}, {5, 4}, {6, 5}, {7, 3}, {8, 7}, {9, 0}},
         9,
         {2, 3, 4, 5, 6, 7, 8, 9}},
        {"parent beyond the table", {{2, 0}, {3, 50}, {4, 3}}, 0, {0, 2}},
        {"negative parent", {{2, 0}, {3, -4}, {4, 3}}, 0, {0, 2}},
        {"cycle off the root", {{2, 0}, {3, 4}, {4, 3}, {5, 4}}, 0, {0, 2}},
        {"root of a cycle", {{2, 3}, {3, 2}}, 2, {2, 3}},
        {"root outside the table", {{2, 0}}, 40, {}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        TableBytes t = fixedGroups();
        for (const Group& g : c.groups) addGroup(t, g.slot, g.parent);
        t.save(dir.path("g.dag"));
        BRANZADB db(dir.path("g.dag").c_str(), "");
        EXPECT_EQ(slots(db.all_below(c.root)), c.below) << c.name;
    }
}

TEST(BranzaDb, AllBelowOnAHeaderClaimingMoreSlotsThanTheFileHolds) {
    ScratchDir dir;
    TableBytes t = fixedGroups();
    addGroup(t, 2, 0);
    addGroup(t, 3, 7);  // a parent among the slots the file lacks
    addGroup(t, 4, 2);
    Bytes b = t.image();
    b[4] = 0x00, b[5] = 0xCA, b[6] = 0x9A, b[7] = 0x3B;  // itemsnum 1,000,000,000
    tablebytes::writeFile(dir.path("g.dag"), b);

    BRANZADB db(dir.path("g.dag").c_str(), "");
    ASSERT_EQ(db.numitems(), 1000000000);
    EXPECT_EQ(slots(db.all_below(0)), (std::vector<long>{0, 2, 4}));
    EXPECT_EQ(slots(db.all_below(7)), (std::vector<long>{7}));
}

TEST(BranzaDb, MissingPicturesOfLiveGroupsHighestSlotFirst) {
    ScratchDir dir;
    const std::string pics = dir.path("brdat");
    for (const char* f : {"brdat/have.gif", "brdat/sub/in.gif"}) dir.touch(f);
    TableBytes t = fixedGroups();
    std::size_t at = t.live(2);
    t.putText(at + 140, "have.gif");
    t.putText(at + 220, "lost2.gif");
    at = t.live(3);
    t.putText(at + 140, "sub/in.gif");
    t.putText(at + 220, std::string(80, 'w'));  // fills its field, no zero byte
    at = t.freeSlot(4);
    t.putText(at + 140, "freed.gif");  // not live: not asked for
    at = t.live(5);
    t.putText(at + 140, "lost5.gif");
    t.put32(at + 136, 0);
    t.save(dir.path("g.dag"));

    BRANZADB db(dir.path("g.dag").c_str(), pics.c_str());
    TTablica1D<Path> missing(0, 10);
    db.gen_missing_files(missing);
    EXPECT_EQ(tablebytes::pathNames(missing),
              (std::vector<std::string>{"lost5.gif", std::string(80, 'w'), "lost2.gif"}));
    EXPECT_EQ(std::string(db.Dir().AsDir()), pics + "/");
}

}  // namespace
