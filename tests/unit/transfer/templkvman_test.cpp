// templkvman_test.cpp - the keyed-record managers on their files: the record
// operations the engine calls, the proxy's value and new keys, the club lock
// and the order-line renumbering.
//
// Files are laid out and read back from the documented offsets
// (tests/support/keyed_bytes.h): keyed header 16 bytes (id, count, SlaveVal
// at 8, LastUsedID at 12); club records 416 bytes with the stamp at 4, the
// ID at 8 and the login at 12; order lines 32 bytes with the ID at 4, the
// stamp at 8 and the order reference at 12. Records arrive over
// a socketpair as chunks written byte by byte here. The clock stands still.
#include "transfer/templkvman.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/keyed_bytes.h"
#include "tests/unit/transfer/socket_fixture.h"
#include "transfer/kvmanagers.h"

namespace {

using tablebytes::Bytes;
using tablebytes::le32;
using tablebytes::readFile;
using TempDir = ScratchDir;

constexpr std::size_t kHdr = 16, kClub = 416, kLine = 32;
constexpr int32_t kNow = 1700000000;

// Probe - a manager whose socket the test sets
template <class M>
struct Probe : M {
    using M::M;
    void Use(unsigned s) { this->sock = static_cast<int>(s); }
    const KVTable& Own() const { return this->owntab; }
};
using Club = Probe<TemplKVManager<happyklhdr, happyklitem, 30>>;
using Lines = Probe<TtemplKVElemZamMan>;

// Member - one club slot: ID, stamp, login (slot < 0: a free slot)
struct Member {
    int slot;
    int32_t id, stamp;
    std::string login;
};

// clubFile - a club file with these slots and header words
Bytes clubFile(const std::vector<Member>& members, int32_t slaveVal, int32_t lastUsed) {
    std::vector<tablebytes::KeyedRec> recs;
    for (const Member& m : members)
        recs.push_back(m.slot < 0 ? tablebytes::FreeKeyedSlot()
                                  : tablebytes::KeyedRec{m.id, m.stamp, m.login});
    return tablebytes::keyedFile(30, recs, slaveVal, lastUsed);
}

// clubChunk - the wire bytes of one club record chunk holding login
std::string clubChunk(const std::string& login) {
    std::string payload(kClub, '\0');
    payload.replace(12, login.size(), login);
    return Header(static_cast<int32_t>(kClub), 30) + payload;
}

// slotAt - the file offset of a club slot
std::size_t slotAt(int slot) { return kHdr + static_cast<std::size_t>(slot) * kClub; }

class Managers : public ::testing::Test {
  protected:
    TempDir dir;
    std::string path = dir.path("dafault.dak");
    StandingClock clock{kNow};
    ScopedClock useClock{clock};
};

TEST_F(Managers, InsRecTakesTheKeyItIsGivenAndReceivesTheRecordIntoIt) {
    tablebytes::writeFile(path, clubFile({{0, 3, 100, "trzy"}}, 0, 3));
    SocketPair link;
    {
        Club m(path.c_str());
        m.Use(link.b());
        m.InsRec(7);
        KVTable seven;
        seven += KVStruct{7, 55};
        link.Write(clubChunk("siedem"));
        EXPECT_EQ(m.RecvUpdateRecs(seven), 1);
    }
    Bytes b = readFile(path);
    ASSERT_EQ(b.size(), kHdr + 2 * kClub);
    EXPECT_EQ(le32(b, 12), 7);  // LastUsedID
    EXPECT_EQ(le32(b, slotAt(1)), 1);
    EXPECT_EQ(le32(b, slotAt(1) + 8), 7);
    EXPECT_EQ(le32(b, slotAt(1) + 4), kNow);
    EXPECT_EQ(tablebytes::text(b, slotAt(1) + 12, 32), "siedem");

    // InsRec(2) on a new file: the record has ID 2.
    std::string fresh = dir.path("new.dak");
    {
        Club m(fresh.c_str());
        m.InsRec(2);
    }
    Bytes n = readFile(fresh);
    ASSERT_EQ(n.size(), kHdr + kClub);
    EXPECT_EQ(le32(n, slotAt(0) + 8), 2);
    EXPECT_EQ(le32(n, 12), 2);
}

TEST_F(Managers, InsRecOfAKeyHeldAddsNoSecondRecord) {
    tablebytes::writeFile(path, clubFile({{0, 4, 100, "stary"}}, 0, 4));
    SocketPair link;
    {
        Club m(path.c_str());
        m.Use(link.b());
        KVTable four;
        four += KVStruct{4, 9};
        link.Write(clubChunk("nowy"));
        EXPECT_EQ(m.SlaveRecvRecsIns(four), 1);
    }
    Bytes b = readFile(path);
    ASSERT_EQ(b.size(), kHdr + kClub);
    EXPECT_EQ(le32(b, slotAt(0) + 8), 4);
    EXPECT_EQ(le32(b, slotAt(0) + 4), kNow);
    EXPECT_EQ(tablebytes::text(b, slotAt(0) + 12, 32), "nowy");
}

TEST_F(Managers, ProxyGivesTwoRequestsDistinctKeysInRequestOrder) {
    SocketPair link;
    KVTable requested, fresh;
    requested += KVStruct{-2, 300};
    requested += KVStruct{-1, 400};
    {
        Club m(path.c_str());
        m.Use(link.b());
        link.Write(clubChunk("pierwszy") + clubChunk("drugi"));
        EXPECT_EQ(m.ProxyRecvRecsInsWithCalc(requested, fresh), 2);
    }
    // scanminIDMaster on the empty file gives 0; the next sees 0 and gives 1.
    ASSERT_EQ(fresh.Numitem(), 2);
    EXPECT_EQ(fresh[0].K, 0);
    EXPECT_EQ(fresh[0].V, 300);
    EXPECT_EQ(fresh[1].K, 1);
    EXPECT_EQ(fresh[1].V, 400);
    Bytes b = readFile(path);
    ASSERT_EQ(b.size(), kHdr + 2 * kClub);
    EXPECT_EQ(le32(b, slotAt(0) + 8), 0);
    EXPECT_EQ(tablebytes::text(b, slotAt(0) + 12, 32), "pierwszy");
    EXPECT_EQ(le32(b, slotAt(1) + 8), 1);
    EXPECT_EQ(tablebytes::text(b, slotAt(1) + 12, 32), "drugi");
}

TEST_F(Managers, OwnTableIsSortedAndAnUnreadableFileGivesNone) {
    tablebytes::writeFile(
        path, clubFile({{0, 5, 50, "a"}, {-1, 0, 0, ""}, {0, 2, 20, "b"}, {0, 9, 90, "c"}}, 0, 9));
    {
        Club m(path.c_str());
        ASSERT_EQ(m.CreateKVT(), 0);
        const KVTable& t = m.Own();
        ASSERT_EQ(t.Numitem(), 3);
        EXPECT_EQ(t[0].K, 2);
        EXPECT_EQ(t[0].V, 20);
        EXPECT_EQ(t[1].K, 5);
        EXPECT_EQ(t[2].K, 9);
        EXPECT_EQ(t[2].V, 90);
    }
    // A header claiming a fifth slot the file does not hold.
    Bytes b = readFile(path);
    b[4] = 5;
    tablebytes::writeFile(path, b);
    Club m(path.c_str());
    EXPECT_EQ(m.CreateKVT(), -1);
    EXPECT_EQ(m.Own().Numitem(), 0);
    EXPECT_EQ(m.GetKVTable().Numitem(), 0);
}

TEST_F(Managers, GetRecAndUpdateRecFollowARecordRenamedBehindTheRun) {
    tablebytes::writeFile(path, clubFile({{0, 5, 50, "piec"}, {0, 6, 60, "szesc"}}, 0, 6));
    Club m(path.c_str());
    ASSERT_EQ(m.CreateKVT(), 0);
    happyklitem r;
    std::memset(&r, 0, sizeof r);
    EXPECT_EQ(m.GetRec(r, 8), -2);
    m.updateID(5, 8);  // outside the run's own operations
    EXPECT_EQ(m.GetRec(r, 5), -2);
    ASSERT_EQ(m.GetRec(r, 8), 0);
    EXPECT_STREQ(r.phi_login, "piec");
    std::strcpy(r.phi_login, "osiem");
    m.UpdateRec(r, 5);  // no longer held: nothing
    m.UpdateRec(r, 8);
    m.DelRec(6);
    m.DelRec(6);  // no longer held: nothing
    Bytes b = readFile(path);
    EXPECT_EQ(le32(b, slotAt(0) + 8), 8);
    EXPECT_EQ(tablebytes::text(b, slotAt(0) + 12, 32), "osiem");
    EXPECT_EQ(le32(b, slotAt(1)), -10000);
}

// Apply - inserts (key) and deletions (~key) in order; after CreateKVT when remembered
Bytes Apply(const std::string& path, const Bytes& start, const std::vector<std::pair<char, int>>& steps,
            bool remembered) {
    tablebytes::writeFile(path, start);
    {
        Club m(path.c_str());
        if (remembered) {
            EXPECT_EQ(m.CreateKVT(), 0);
        }
        for (const auto& [op, key] : steps) {
            if (op == 'i')
                m.InsRec(key);
            else
                m.DelRec(key);
        }
    }
    return readFile(path);
}

TEST_F(Managers, RememberedSlotsLeaveTheFileAsTheScansWould) {
    const Member gap{-1, 0, 0, ""};
    struct Case {
        const char* name;
        Bytes start;
        std::vector<std::pair<char, int>> steps;
    } cases[] = {
        {"new file, keys out of order",
         clubFile({}, 0, 0),
         {{'i', 2}, {'i', 5}, {'i', 3}, {'i', 1}, {'i', 0}}},
        {"freed slots, temporary keys, LastUsedID above every ID",
         clubFile({{0, 1, 10, "a"}, gap, {0, -2, 20, "b"}, {0, 7, 30, "c"}, gap}, 0, 12),
         {{'d', 1}, {'i', 9}, {'i', 4}, {'i', -5}, {'i', 13}, {'d', 7}, {'i', 8}}},
        {"a live ID above LastUsedID", clubFile({{0, 10, 10, "a"}, gap}, 0, 3), {{'i', 5}, {'i', 11}}},
        {"a key held already, a key deleted twice",
         clubFile({{0, 3, 10, "a"}, {0, 4, 10, "b"}}, 0, 4),
         {{'i', 4}, {'d', 3}, {'d', 3}, {'i', 6}, {'i', 3}}},
    };
    for (const Case& c : cases) {
        Bytes scanned = Apply(path, c.start, c.steps, false);
        EXPECT_EQ(Apply(path, c.start, c.steps, true), scanned) << c.name;
    }
}

TEST_F(Managers, ASlotTakenBehindTheRunIsNotWrittenOver) {
    tablebytes::writeFile(path, clubFile({{0, 1, 10, "a"}, {-1, 0, 0, ""}, {0, 3, 10, "c"}}, 0, 3));
    Club m(path.c_str());
    ASSERT_EQ(m.CreateKVT(), 0);
    // The free slot 1 is filled by the keyed file's own add, not by the run.
    happyklitem r;
    std::memset(&r, 0, sizeof r);
    std::strcpy(r.phi_login, "inny");
    EXPECT_EQ(m.addkvSlave(&r), -1);
    EXPECT_EQ(r.numid, 1);
    m.InsRec(9);
    happyklitem got;
    ASSERT_EQ(m.GetRec(got, 9), 0);
    EXPECT_EQ(got.numid, 3);
    ASSERT_EQ(m.GetRec(got, -1), 0);
    EXPECT_STREQ(got.phi_login, "inny");
}

TEST_F(Managers, ProxyValueIsAboveEveryStamp) {
    struct Case {
        int32_t top;
        long want;
    } cases[] = {{kNow - 1, kNow}, {kNow, kNow + 1L}, {kNow + 7, kNow + 8L}, {INT32_MAX, INT32_MAX}};
    for (const Case& c : cases) {
        tablebytes::writeFile(path, clubFile({{0, 1, 10, "a"}, {0, 2, c.top, "b"}}, 0, 2));
        Club m(path.c_str());
        EXPECT_EQ(m.CalcProxyVal(), c.want) << c.top;
    }
}

TEST_F(Managers, SlaveValIsTheOnlyHeaderWordWritten) {
    tablebytes::writeFile(path, clubFile({{0, 1, 10, "a"}}, 40, 77));
    {
        Club m(path.c_str());
        EXPECT_EQ(m.GetSlaveVal(), 40);
        m.SetSlaveVal(123456);
    }
    Bytes b = readFile(path);
    EXPECT_EQ(le32(b, 4), 1);
    EXPECT_EQ(le32(b, 8), 123456);
    EXPECT_EQ(le32(b, 12), 77);
}

TEST_F(Managers, OrderLinesFollowTheirOrder) {
    std::string lines = dir.path("elem.zam");
    const int32_t orders[] = {-2, -1, -2, 5};
    std::vector<tablebytes::KeyedRec> recs;
    for (int i = 0; i < 4; ++i) recs.push_back({-10 - i, 100 + i, "", orders[i]});
    tablebytes::writeFile(lines, tablebytes::keyedFile(80, recs, 0, 0));
    Bytes before = readFile(lines);
    {
        Lines m(lines.c_str());
        m.UpdateZamowienieID(-2, 57);
    }
    Bytes after = readFile(lines);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < 4; ++i) {
        std::size_t at = kHdr + static_cast<std::size_t>(i) * kLine;
        EXPECT_EQ(le32(after, at + 12), orders[i] == -2 ? 57 : orders[i]) << i;
        EXPECT_EQ(le32(after, at + 8), 100 + i) << i;
    }
}

TEST_F(Managers, ClubManagerHoldsItsLockWhileOpen) {
    WorkDir in(dir.path());
    tablebytes::writeFile(path, clubFile({{0, 1, 10, "a"}}, 0, 1));
    struct stat st;
    {
        TtemplKVHappyKlMan m(path.c_str());
        EXPECT_TRUE(m.locked());
        EXPECT_TRUE(m.allokie());
        EXPECT_EQ(stat("kl.lck", &st), 0);
        happyklitem r;
        std::memset(&r, 0, sizeof r);
        std::strcpy(r.phi_login, "zmiana");
        m.updatekv(&r, 1);
    }
    EXPECT_NE(stat("kl.lck", &st), 0);
    Bytes b = readFile(path);
    EXPECT_EQ(tablebytes::text(b, slotAt(0) + 12, 32), "zmiana");
    EXPECT_EQ(le32(b, slotAt(0) + 4), kNow);
}

}  // namespace
