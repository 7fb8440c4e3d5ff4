// happykldb_test.cpp - the club-member table read by slot and by login.
//
// Files are built from the documented layout: header 16 bytes (id 30,
// itemsnum at 4, SlaveVal at 8, LastUsedID at 12), records of 416 bytes
// with numid at 0, stamp at 4, ID at 8, phi_login at 12 (32), phi_name at 44.
#include "tables/happykldb.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/table_bytes.h"

namespace {

using tablebytes::TableBytes;

// addMember - a live member with its ID and login
std::size_t addMember(TableBytes& t, int slot, int id, const std::string& login) {
    std::size_t at = t.live(slot);
    t.put32(at + 4, 1000 + slot);
    t.put32(at + 8, id);
    t.putText(at + 12, login);
    return at;
}

// expectNoMember - the record of a failed lookup
void expectNoMember(const happyklitem& k, const std::string& what) {
    EXPECT_EQ(k.numid, -666) << what;
    EXPECT_EQ(k.stamp, -666) << what;
    EXPECT_EQ(k.ID, 0) << what;
    EXPECT_EQ(std::string(k.phi_login), "no more klients") << what;
    EXPECT_EQ(k.phi_name[0], 0) << what;
}

class Members : public ::testing::Test {
  protected:
    void SetUp() override {
        TableBytes t(16, 416, 30);
        addMember(t, 0, 5, "anna");
        std::size_t at = t.freeSlot(1);
        t.putText(at + 12, "bob");
        t.put32(at + 8, 6);
        addMember(t, 2, 7, "");
        addMember(t, 3, 8, "Anna");
        at = addMember(t, 4, 9, std::string(32, 'x'));  // fills its field, no zero byte
        t.putText(at + 44, "yz");
        t.save(path);
    }
    ScratchDir dir;
    std::string path = dir.path("k.dak");
};

TEST_F(Members, ByLogin) {
    HAPPYKLDB db(path.c_str(), "");
    struct Case {
        std::string login;
        int numid;  // -666: no member
        int id;
    };
    const Case cases[] = {
        {"anna", 0, 5},      {"Anna", 3, 8},
        {"", 2, 7},          {std::string(32, 'x'), 4, 9},
        {"bob", -666, 0},  // only a freed slot holds it
        {"ann", -666, 0},    {std::string(32, 'x') + "yz", -666, 0},
        {"nobody", -666, 0},
    };
    for (const Case& c : cases) {
        happyklitem k = db.happykl(c.login.c_str());
        if (c.numid == -666) {
            expectNoMember(k, c.login);
        } else {
            EXPECT_EQ(k.numid, c.numid) << c.login;
            EXPECT_EQ(k.ID, c.id) << c.login;
            EXPECT_EQ(k.stamp, 1000 + c.numid) << c.login;
        }
    }
}

TEST_F(Members, BySlot) {
    HAPPYKLDB db(path.c_str(), "");
    EXPECT_EQ(db.happykl(3).ID, 8);
    happyklitem freed = db.happykl(1);
    EXPECT_EQ(freed.numid, -10000);
    EXPECT_EQ(freed.ID, 6);  // as stored
    expectNoMember(db.happykl(5), "slot 5");
    expectNoMember(db.happykl(-1), "slot -1");
}

TEST(HappyklDb, EmptyLoginWithoutSuchAMember) {
    ScratchDir dir;
    TableBytes t(16, 416, 30);
    addMember(t, 0, 5, "anna");
    t.save(dir.path("k.dak"));
    HAPPYKLDB db(dir.path("k.dak").c_str(), "");
    expectNoMember(db.happykl(""), "empty login");
}

TEST(HappyklDb, RecreateZeroesTheKeyedHeaderAndFreesEverySlot) {
    ScratchDir dir;
    TableBytes t(16, 416, 30);
    t.put32(8, 77);
    t.put32(12, 9);
    addMember(t, 0, 5, "anna");
    addMember(t, 1, 6, "bob");
    t.save(dir.path("k.dak"));
    {
        HAPPYKLDB db(dir.path("k.dak").c_str(), "");
        db.recreate();
        EXPECT_TRUE(db.allokie());
        EXPECT_EQ(db.numitems(), 0);
    }
    TableBytes expected(16, 416, 30);
    expected.freeSlot(0);
    expected.freeSlot(1);
    tablebytes::Bytes want = expected.image();
    for (int k = 4; k < 8; ++k) want[k] = 0;  // the count the object now has
    EXPECT_EQ(tablebytes::readFile(dir.path("k.dak")), want);
}

}  // namespace
