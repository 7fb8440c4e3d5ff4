// zambrigge_test.cpp - the order key registry on its own: pairs taken from
// the hooks, renumbering with nothing to do, with unpaired keys, with a key
// another order already holds, with new keys that are other old keys of the
// same list, made again after a cut, and on files that cannot be opened.
//
// Files are laid out from the documented offsets (tests/support/
// keyed_bytes.h); "slave.log" is compared with the literal trace texts.
#include "transfer/zambrigge.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tests/support/keyed_bytes.h"

namespace {

using tablebytes::Bytes;
using tablebytes::KeyedRec;
using tablebytes::le32;
using tablebytes::readFile;
using TempDir = ScratchDir;

// Lines - order-line slots {ID, stamp, order reference}
std::vector<KeyedRec> Lines(const std::vector<std::vector<int32_t>>& recs) {
    std::vector<KeyedRec> out;
    for (const auto& r : recs) out.push_back({r[0], r[1], "", r[2]});
    return out;
}

// Orders - order slots {ID, stamp}
std::vector<KeyedRec> Orders(const std::vector<std::vector<int32_t>>& recs) {
    std::vector<KeyedRec> out;
    for (const auto& r : recs) out.push_back({r[0], r[1], "", 0});
    return out;
}

// KeyedFile - orders or order lines with LastUsedID and SlaveVal 0
Bytes KeyedFile(int32_t table, const std::vector<std::vector<int32_t>>& recs, int32_t lastUsed) {
    return tablebytes::keyedFile(table, table == 70 ? Orders(recs) : Lines(recs), 0, lastUsed);
}

// Keys - a key table from the keys given (V 0)
KVTable Keys(std::vector<int32_t> keys) {
    KVTable t;
    for (int32_t k : keys) t += KVStruct{k, 0};
    return t;
}

class Registry : public ::testing::Test {
  protected:
    TempDir dir;
    WorkDir in{dir.path()};
    std::string orders = dir.path("data.zam"), lines = dir.path("elem.zam");
    ZamowieniaKeyUpdateRegistry reg{Path(orders.c_str(), '/'), Path(lines.c_str(), '/')};

    std::string Log() {
        Bytes b = readFile(dir.path("slave.log"));
        return std::string(b.begin(), b.end());
    }
};

TEST_F(Registry, NothingFetchedChangesNothing) {
    Bytes o = KeyedFile(70, {{4, 100}}, 4), l = KeyedFile(80, {{7, 100, 4}}, 7);
    tablebytes::writeFile(orders, o);
    tablebytes::writeFile(lines, l);
    reg.ChangeKeys();
    EXPECT_EQ(readFile(orders), o);
    EXPECT_EQ(readFile(lines), l);
    EXPECT_EQ(Log(),
              "in elamzam  0:\nprzed update'ami : items 1 \n  0:K    7 V  100\n"
              "ostatecznie zamitem kvs : items 1 \n  0:K    7 V  100\nin zamowienie 0:\n");
}

TEST_F(Registry, PairsByPositionAndNeverOntoAHeldKey) {
    // Orders -3, -2, -1 and order 50; the manager answers -3 -> 50 (held by
    // another order), -2 -> 60, and gives -1 no partner.
    tablebytes::writeFile(orders, KeyedFile(70, {{-3, 10}, {-2, 20}, {-1, 30}, {50, 40}}, 50));
    tablebytes::writeFile(lines, KeyedFile(80, {{-9, 1, -3}, {-8, 2, -2}, {-7, 3, -1}}, 0));
    reg.TakeOrderKeys(Keys({-3, -2, -1}), Keys({50, 60}));
    reg.TakeLineKeys(Keys({-9, -8, -7}), Keys({70}));
    reg.ChangeKeys();
    EXPECT_EQ(readFile(orders), KeyedFile(70, {{-3, 10}, {60, 20}, {-1, 30}, {50, 40}}, 60));
    EXPECT_EQ(readFile(lines), KeyedFile(80, {{70, 1, -3}, {-8, 2, 60}, {-7, 3, -1}}, 70));
    const std::string log = Log();
    EXPECT_NE(log.find("in elamzam  1:\n"), std::string::npos);
    EXPECT_NE(
        log.find("in zamowienie 2:\n"
                 "num 1 -- old -2 -> new 60 \nupdateID (1) OK...UpdateZamowienieID (1) OK... next loop\n"
                 "num 0 -- old -3 -> new 50 \nupdateID (0) OK...UpdateZamowienieID (0) OK... next loop\n"),
        std::string::npos);
}

TEST_F(Registry, PairsOfOneFileAreMadeAsOneStep) {
    // Orders {ID, stamp}, lines {ID, stamp, order}; pairs old -> new; the
    // files after, with their LastUsedID.
    using Recs = std::vector<std::vector<int32_t>>;
    struct Case {
        const char* name;
        Recs orders, lines;
        std::vector<int32_t> orderOld, orderNew, lineOld, lineNew;
        Recs ordersAfter, linesAfter;
        int32_t orderLast, lineLast;
    } cases[] = {
        {"a chain upwards: every record ends under the manager's key",
         {{-1, 10}, {21, 11}},
         {{20, 1, 21}, {21, 2, -1}, {22, 3, 21}},
         {-1, 21},
         {21, 22},
         {20, 21, 22},
         {21, 22, 23},
         {{21, 10}, {22, 11}},
         {{21, 1, 22}, {22, 2, 21}, {23, 3, 22}},
         22,
         23},
        {"a chain downwards: each reference follows its own order once",
         {{20, 10}, {21, 11}},
         {{5, 1, 20}, {6, 2, 21}},
         {20, 21},
         {19, 20},
         {},
         {},
         {{19, 10}, {20, 11}},
         {{5, 1, 19}, {6, 2, 20}},
         20,
         0},
        {"a swap",
         {{7, 10}, {8, 11}},
         {{5, 1, 7}, {6, 2, 8}},
         {7, 8},
         {8, 7},
         {5, 6},
         {6, 5},
         {{8, 10}, {7, 11}},
         {{6, 1, 8}, {5, 2, 7}},
         8,
         6},
        {"a chain onto a key that stays: none of it is made",
         {{19, 10}, {20, 11}, {21, 12}},
         {{19, 1, 19}, {20, 2, 20}, {21, 3, 21}},
         {19, 20},
         {20, 21},
         {19, 20},
         {20, 21},
         {{19, 10}, {20, 11}, {21, 12}},
         {{19, 1, 19}, {20, 2, 20}, {21, 3, 21}},
         0,
         0},
        {"two pairs onto one key: the first taken gets it (orders from the last pair)",
         {{-2, 10}, {-1, 11}},
         {{-2, 1, -2}, {-1, 2, -1}},
         {-2, -1},
         {30, 30},
         {-2, -1},
         {30, 30},
         {{-2, 10}, {30, 11}},
         {{30, 1, -2}, {-1, 2, 30}},
         30,
         30},
        {"one record named twice: the first pair taken stands",
         {{-1, 10}},
         {{-1, 1, -1}},
         {-1, -1},
         {40, 41},
         {-1, -1},
         {90, 91},
         {{41, 10}},
         {{90, 1, 41}},
         41,
         90},
        {"a key twice in the line file: the chain is made through the file's own lookup",
         {},
         {{-9, 1, 0}, {20, 2, 0}, {21, 3, 0}, {-9, 4, 0}},
         {},
         {},
         {20, 21},
         {21, 22},
         {},
         {{-9, 1, 0}, {21, 2, 0}, {22, 3, 0}, {-9, 4, 0}},
         0,
         22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tablebytes::writeFile(orders, KeyedFile(70, c.orders, 0));
        tablebytes::writeFile(lines, KeyedFile(80, c.lines, 0));
        reg.TakeOrderKeys(Keys(c.orderOld), Keys(c.orderNew));
        reg.TakeLineKeys(Keys(c.lineOld), Keys(c.lineNew));
        reg.ChangeKeys();
        EXPECT_EQ(readFile(orders), KeyedFile(70, c.ordersAfter, c.orderLast));
        EXPECT_EQ(readFile(lines), KeyedFile(80, c.linesAfter, c.lineLast));
    }
}

TEST_F(Registry, AKeyTwiceInAFileRenamesTheRecordTheFileFindsFirst) {
    // Line -5 is in slots 0 and 2; the file's lookup finds the highest slot.
    // Orders -2 and -1 are renamed on after the other, and every line follows.
    tablebytes::writeFile(orders, KeyedFile(70, {{-2, 10}, {-1, 20}}, 0));
    tablebytes::writeFile(lines, KeyedFile(80, {{-5, 1, -1}, {-6, 2, -2}, {-5, 3, -1}}, 0));
    reg.TakeOrderKeys(Keys({-2, -1}), Keys({40, 41}));
    reg.TakeLineKeys(Keys({-6, -5}), Keys({90, 91}));
    reg.ChangeKeys();
    EXPECT_EQ(readFile(orders), KeyedFile(70, {{40, 10}, {41, 20}}, 41));
    EXPECT_EQ(readFile(lines), KeyedFile(80, {{-5, 1, 41}, {90, 2, 40}, {91, 3, 41}}, 91));
}

TEST_F(Registry, HooksReplaceThePairsAndTraceOnTheSlaveSideOnly) {
    tablebytes::writeFile(orders, KeyedFile(70, {{-1, 10}}, 0));
    tablebytes::writeFile(lines, KeyedFile(80, {{-5, 1, -1}}, 0));
    ValidateOrderIDs(Keys({-1}), Keys({99}), false);
    ValidateOrderIDs(Keys({-1}), Keys({40}), true);
    ValidateOrderLineIDs(Keys({-5}), Keys({90}), true);
    EXPECT_EQ(Log(),
              "inside ValidateIDsSlave<zamowienie> got 1 old and 1 new\n"
              "inside ValidateIDsSlave<elemzam> got 1 old and 1 new\n");
    // The program's own registry works on ../zamowienia/ beside this directory.
    ASSERT_EQ(mkdir(dir.path("update").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.path("zamowienia").c_str(), 0755), 0);
    tablebytes::writeFile(dir.path("zamowienia/data.zam"), KeyedFile(70, {{-1, 10}}, 0));
    tablebytes::writeFile(dir.path("zamowienia/elem.zam"), KeyedFile(80, {{-5, 1, -1}}, 0));
    {
        WorkDir server(dir.path("update"));
        ZamReg.ChangeKeys();
    }
    EXPECT_EQ(readFile(dir.path("zamowienia/data.zam")), KeyedFile(70, {{40, 10}}, 40));
    EXPECT_EQ(readFile(dir.path("zamowienia/elem.zam")), KeyedFile(80, {{90, 1, 40}}, 90));
}

TEST_F(Registry, FilesThatCannotBeOpenedAreLeftAndTheTraceWritten) {
    Bytes wrong = KeyedFile(80, {{-1, 10, 0}}, 0);  // an order-line file where the orders belong
    tablebytes::writeFile(orders, wrong);
    ASSERT_EQ(mkdir(lines.c_str(), 0755), 0);  // a directory where the lines belong
    reg.TakeOrderKeys(Keys({-1}), Keys({40}));
    reg.TakeLineKeys(Keys({-1}), Keys({90}));
    reg.ChangeKeys();
    EXPECT_EQ(readFile(orders), wrong);
    EXPECT_EQ(Log(),
              "in elamzam  1:\nprzed update'ami : items 0 \nold -1 -> new 90 \n"
              "ostatecznie zamitem kvs : items 0 \nin zamowienie 1:\n"
              "num 0 -- old -1 -> new 40 \nupdateID (0) OK...UpdateZamowienieID (0) OK... next loop\n");
}

}  // namespace

TEST_F(Registry, MadeAgainAfterACutItFinishesAndSparesAnOrderPlacedBetween) {
    // Orders -2, -1 and their lines were given 500, 501 and 90, 91, 92; the
    // renumbering was cut short, a customer then placed an order (the shop's
    // next temporary keys), and the same pairs are made again.
    struct Case {
        const char* name;
        std::vector<std::vector<int32_t>> orders, lines;
        int32_t orderLastUsed;
    };
    const std::vector<Case> cases = {
        {"cut after the lines and their references: the new order is -3",
         {{-2, 20}, {-1, 30}, {-3, 40}},
         {{90, 1, 501}, {91, 2, 501}, {92, 3, 500}, {-1, 4, -3}},
         0},
        {"cut once every order was renamed: the new order is -1",
         {{500, 20}, {501, 30}, {-1, 40}},
         {{90, 1, 501}, {91, 2, 501}, {92, 3, 500}, {-1, 4, -1}},
         501},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tablebytes::writeFile(orders, KeyedFile(70, c.orders, c.orderLastUsed));
        tablebytes::writeFile(lines, KeyedFile(80, c.lines, 92));
        reg.TakeOrderKeys(Keys({-2, -1}), Keys({500, 501}));
        reg.TakeLineKeys(Keys({-3, -2, -1}), Keys({90, 91, 92}));
        reg.ChangeKeys();
        // every order under its new key; the new order and its line untouched
        EXPECT_EQ(readFile(orders), KeyedFile(70, {{500, 20}, {501, 30}, c.orders[2]}, 501));
        EXPECT_EQ(readFile(lines), KeyedFile(80, c.lines, 92));
    }
}

TEST_F(Registry, PairsComeBackAsTaken) {
    reg.TakeOrderKeys(Keys({-2, -1, -9}), Keys({500, 501}));
    reg.TakeLineKeys(Keys({-1}), Keys({90}));
    EXPECT_EQ(reg.OrderPairs(), (KeyPairs{{-2, 500}, {-1, 501}}));
    EXPECT_EQ(reg.LinePairs(), (KeyPairs{{-1, 90}}));
    reg.TakePairs({{-5, 7}}, {});
    EXPECT_EQ(reg.OrderPairs(), (KeyPairs{{-5, 7}}));
    EXPECT_EQ(reg.LinePairs(), KeyPairs{});
}
