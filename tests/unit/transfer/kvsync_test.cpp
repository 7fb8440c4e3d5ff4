// kvsync_test.cpp - BeProxy against BeSlave over a socketpair: both files and
// both traces after a run that takes every branch, a proxy that breaks off
// part-way, and the order exchange's two runs followed by the renumbering.
//
// Files are laid out and checked from the documented offsets
// (tests/support/keyed_bytes.h). Traces are compared with the literal texts.
// Both sides run in one process (the proxy on a thread) under one standing
// clock, in a scratch directory laid out as a server's: update/ (working
// directory, traces) beside zamowienia/.
#include <sys/socket.h>
#include <sys/stat.h>

#include <exception>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/keyed_bytes.h"
#include "tests/unit/transfer/socket_fixture.h"
#include "transfer/chunk.h"
#include "transfer/kvmanagers.h"
#include "transfer/templkvman.h"
#include "transfer/zambrigge.h"

namespace {

using tablebytes::Bytes;
using tablebytes::le32;
using tablebytes::readFile;
using TempDir = ScratchDir;

constexpr int32_t kNow = 9000;
using ClubMan = TemplKVManager<happyklhdr, happyklitem, 30>;

using Rec = tablebytes::KeyedRec;
using tablebytes::FreeKeyedSlot;
using tablebytes::keyedFile;

// Text - a whole file as a string
std::string Text(const std::string& path) {
    Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

class RoundTrip : public ::testing::Test {
  protected:
    // MakeTree - the server's directory and the order directory beside it
    static std::string MakeTree(const TempDir& d) {
        mkdir(d.path("zamowienia").c_str(), 0755);
        mkdir(d.path("update").c_str(), 0755);
        return d.path("update");
    }

    // Run - the proxy's part on a thread, the slave's here; the slave's error text or ""
    template <class Proxy, class Slave>
    std::string Run(Proxy proxy, Slave slave) {
        SocketPair link;
        std::exception_ptr proxyError;
        std::thread t([&] {
            try {
                proxy(link.a());
            } catch (...) {
                proxyError = std::current_exception();
            }
            ::shutdown(static_cast<int>(link.a()), SHUT_RDWR);
        });
        std::string error;
        try {
            slave(link.b());
        } catch (const char* text) {
            error = text;
        }
        ::shutdown(static_cast<int>(link.b()), SHUT_RDWR);
        t.join();
        if (proxyError && error.empty()) std::rethrow_exception(proxyError);
        return error;
    }

    // ClubRound - one run of the proxy's club file against the slave's; the slave's error text or ""
    std::string ClubRound() {
        return Run(
            [&](unsigned s) {
                ClubMan m(proxyPath.c_str());
                m.BeProxy(s);
            },
            [&](unsigned s) {
                ClubMan m(slavePath.c_str());
                m.BeSlave(s);
            });
    }

    TempDir dir;
    WorkDir in{MakeTree(dir)};
    StandingClock clock{kNow};
    ScopedClock useClock{clock};
    std::string slavePath = dir.path("update/dafault.dak");
    std::string proxyPath = dir.path("manager.dak");
};

const std::vector<Rec> kSlaveClub = {
    {1, 1000, "ala"}, {2, 1000, "ola"}, {3, 6000, "ela2"}, {-1, 6000, "nowy"}};
const std::vector<Rec> kProxyClub = {
    {1, 6000, "ala2"}, {3, 1000, "ela"}, {7, 6000, "iza"}, {9, 1000, "zuza"}};

TEST_F(RoundTrip, EveryBranchOnBothFilesAndBothTraces) {
    tablebytes::writeFile(slavePath, keyedFile(30, kSlaveClub, 5000, 3));
    tablebytes::writeFile(proxyPath, keyedFile(30, kProxyClub, 0, 9));
    EXPECT_EQ(ClubRound(), "");

    // The slave: 2 deleted, 1 updated, 7 inserted into the freed slot (both
    // under the proxy's stamps), 3 and -1 as they were.
    EXPECT_EQ(
        readFile(slavePath),
        keyedFile(30, {{1, 6000, "ala2"}, {7, 6000, "iza"}, {3, 6000, "ela2"}, {-1, 6000, "nowy"}}, kNow, 7));
    // The proxy: 3 fetched, -1 stored under the new key 10 (appended while 9
    // still lived), 9 deleted last; its own SlaveVal untouched.
    const Rec freed = FreeKeyedSlot();
    EXPECT_EQ(
        readFile(proxyPath),
        keyedFile(30, {{1, 6000, "ala2"}, {3, kNow, "ela2"}, {7, 6000, "iza"}, freed, {10, kNow, "nowy"}}, 0,
                  10));

    EXPECT_EQ(Text("slave.log"),
              "**********************\n hisval 9000 myval 5000\n"
              "mazane  items 1 \n  0:K    2 V 1000\n"
              "updatewane  items 1 \n  0:K    1 V 6000\n"
              "wkladane  items 1 \n  0:K    7 V 6000\n"
              "wyslane upsy  items 1 \n  0:K    3 V 1000\n"
              "req o insy  items 1 \n  0:K   -1 V 6000\n"
              "nowe keye  items 1 \n  0:K   10 V 6000\n");
    EXPECT_EQ(Text("proxy.log"),
              "************************\nmyval = 9000    hisval = 5000\n"
              "Proxy got 4\nK   -1 V 6000\nK    1 V 1000\nK    2 V 1000\nK    3 V 6000\n"
              "Proxy has 4\nK    1 V 6000\nK    3 V 1000\nK    7 V 6000\nK    9 V 1000\n"
              "Gen from both:\nID    1  Val 6000 UP-> 1000\nID    3  Val 1000 UP<- 6000\n"
              "Gen from onlyme (sID = 5000):\nID    7  Val 6000 IN-> \nID    9  Val 1000 x<-- \n"
              "Gen from onlyhe (sID = 5000):\nID   -1  Val 6000 <-IN \nID    2  Val 1000 -->x \n");
}

// Breaking - a proxy whose connection breaks after the insert list, before its records
struct Breaking : ClubMan {
    using ClubMan::ClubMan;
    int SendUpdateRecs(const KVTable& t) override {
        if (++calls == 2) {
            ::shutdown(sock, SHUT_RDWR);
            throw "gone";
        }
        return ClubMan::SendUpdateRecs(t);
    }
    int calls = 0;
};

TEST_F(RoundTrip, ProxyGonePartWay) {
    tablebytes::writeFile(slavePath, keyedFile(30, kSlaveClub, 5000, 3));
    tablebytes::writeFile(proxyPath, keyedFile(30, kProxyClub, 0, 9));
    std::string error = Run(
        [&](unsigned s) {
            Breaking m(proxyPath.c_str());
            m.BeProxy(s);
        },
        [&](unsigned s) {
            ClubMan m(slavePath.c_str());
            m.BeSlave(s);
        });
    EXPECT_EQ(error, kChunkRecvError);
    // The deletion and the update stay; SlaveVal keeps its old value.
    const Rec freed = FreeKeyedSlot();
    EXPECT_EQ(readFile(slavePath),
              keyedFile(30, {{1, 6000, "ala2"}, freed, {3, 6000, "ela2"}, {-1, 6000, "nowy"}}, 5000, 3));
    EXPECT_EQ(Text("slave.log"),
              "**********************\n hisval 9000 myval 5000\n"
              "mazane  items 1 \n  0:K    2 V 1000\n"
              "updatewane  items 1 \n  0:K    1 V 6000\n"
              "wkladane  items 1 \n  0:K    7 V 6000\n");
}

TEST_F(RoundTrip, WhatTheSlaveReceivedStaysAndWhatTheProxyDeletesGoes) {
    tablebytes::writeFile(slavePath, keyedFile(30, {kSlaveClub[0], kSlaveClub[1], kSlaveClub[2]}, 5000, 3));
    tablebytes::writeFile(proxyPath, keyedFile(30, kProxyClub, 0, 9));
    // once - one whole run; the slave's trace of it
    auto once = [&] {
        const std::size_t before = Text("slave.log").size();
        EXPECT_EQ(ClubRound(), "");
        return Text("slave.log").substr(before);
    };
    once();
    // 3 went to the proxy, which stamped it afresh: it comes back once, under
    // the proxy's stamp; 1 and 7 stay where they are.
    const std::string second = once();
    EXPECT_NE(second.find("updatewane  items 1 \n  0:K    3 V 9000\n"), std::string::npos) << second;
    EXPECT_NE(second.find("wyslane upsy  items 0 \n"), std::string::npos) << second;
    // From then on nothing moves either way.
    const std::string third = once();
    for (const char* list : {"mazane ", "updatewane ", "wkladane ", "wyslane upsy ", "req o insy "})
        EXPECT_NE(third.find(std::string(list) + " items 0 \n"), std::string::npos) << list << third;
    // The owner deletes 7 at the proxy: the slave deletes it at the next run.
    {
        ClubMan m(proxyPath.c_str());
        m.DelRec(7);
    }
    EXPECT_NE(once().find("mazane  items 1 \n  0:K    7 V 6000\n"), std::string::npos);
    ClubMan m(slavePath.c_str());
    EXPECT_EQ(m.locateID(7), -2);
}

TEST_F(RoundTrip, OrderExchangeRenumbersOrdersAndTheirLines) {
    const std::string orders = dir.path("zamowienia/data.zam"), lines = dir.path("zamowienia/elem.zam");
    const std::string porders = dir.path("manager.zam"), plines = dir.path("manager.elz");
    const std::vector<Rec> oldOrders = {
        {2, 1000, "Stary"}, {39, 1000, "Inny"}, {-2, 6000, "Drugi"}, {-1, 6000, "Pierwszy"}};
    const std::vector<Rec> oldLines = {
        {3, 1000, "", 2}, {89, 1000, "", 39}, {-6, 6000, "", -2}, {-5, 6000, "", -1}, {-4, 6000, "", -1}};
    tablebytes::writeFile(orders, keyedFile(70, oldOrders, 5000, 39));
    tablebytes::writeFile(lines, keyedFile(80, oldLines, 5000, 89));
    tablebytes::writeFile(porders, keyedFile(70, {oldOrders[0], oldOrders[1]}, 0, 39));
    tablebytes::writeFile(plines, keyedFile(80, {oldLines[0], oldLines[1]}, 0, 89));
    std::string error = Run(
        [&](unsigned s) {
            TtemplKVZamowienieMan o(porders.c_str());
            o.BeProxy(s);
            TtemplKVElemZamMan l(plines.c_str());
            l.BeProxy(s);
        },
        [&](unsigned s) {
            TtemplKVZamowienieMan o("../zamowienia/data.zam");
            o.BeSlave(s);
            TtemplKVElemZamMan l("../zamowienia/elem.zam");
            l.BeSlave(s);
        });
    ASSERT_EQ(error, "");
    ZamReg.ChangeKeys();

    // -2 and -1 became 40 and 41; the lines 90, 91, 92 follow their orders; stamps kept.
    EXPECT_EQ(
        readFile(orders),
        keyedFile(70, {oldOrders[0], oldOrders[1], {40, 6000, "Drugi"}, {41, 6000, "Pierwszy"}}, kNow, 41));
    EXPECT_EQ(
        readFile(lines),
        keyedFile(80, {oldLines[0], oldLines[1], {90, 6000, "", 40}, {91, 6000, "", 41}, {92, 6000, "", 41}},
                  kNow, 92));
    std::string log = Text("slave.log");
    EXPECT_NE(log.find("nowe keye  items 2 \n  0:K   40 V 6000\n  1:K   41 V 6000\n"
                       "inside ValidateIDsSlave<zamowienie> got 2 old and 2 new\n"),
              std::string::npos);
    ASSERT_NE(log.find("inside ValidateIDsSlave<elemzam> got 3 old and 3 new\nin elamzam"),
              std::string::npos);
    EXPECT_EQ(log.substr(log.find("in elamzam")),
              "in elamzam  3:\n"
              "przed update'ami : items 5 \n  0:K   -6 V 6000\n  1:K   -5 V 6000\n  2:K   -4 V 6000\n"
              "  3:K    3 V 1000\n  4:K   89 V 1000\n"
              "old -6 -> new 90 \nold -5 -> new 91 \nold -4 -> new 92 \n"
              "ostatecznie zamitem kvs : items 5 \n  0:K    3 V 1000\n  1:K   89 V 1000\n  2:K   90 V 6000\n"
              "  3:K   91 V 6000\n  4:K   92 V 6000\n"
              "in zamowienie 2:\n"
              "num 1 -- old -1 -> new 41 \nupdateID (1) OK...UpdateZamowienieID (1) OK... next loop\n"
              "num 0 -- old -2 -> new 40 \nupdateID (0) OK...UpdateZamowienieID (0) OK... next loop\n");
}

}  // namespace
