// kvtable_test.cpp - key tables: their order at the ends of the int32 range,
// the trace lines, and the lists the proxy's merge decides.
#include "transfer/kvtable.h"

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "transfer/kvplan.h"

namespace {

// Table - a key table from {K, V} pairs
KVTable Table(std::vector<KVStruct> pairs) {
    KVTable t;
    for (const KVStruct& p : pairs) t += p;
    return t;
}

// Pairs - the entries of a table as {K, V} pairs
std::vector<std::pair<int, int>> Pairs(const KVTable& t) {
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < t.Numitem(); ++i) out.emplace_back(t[i].K, t[i].V);
    return out;
}

// Traced - what f writes to a stream
template <class F>
std::string Traced(F f) {
    // open_memstream gives a FILE* that fills a heap buffer; buf and len are only final once
    // fclose flushes it, so the string is copied after the close and buf is then released with
    // free.
    char* buf = nullptr;
    size_t len = 0;
    FILE* mem = open_memstream(&buf, &len);
    f(mem);
    std::fclose(mem);
    std::string out(buf, len);
    std::free(buf);
    return out;
}

TEST(KeyTable, OrderHoldsAtTheEndsOfTheRange) {
    // The keys are the two ends of int32, whose difference does not fit in an int32, and only the
    // sign of each comparison is checked.
    KVStruct low{INT32_MIN, 0}, high{INT32_MAX, 0}, zero{0, 0};
    EXPECT_LT(KVStructCompare(&low, &high), 0);
    EXPECT_GT(KVStructCompare(&high, &low), 0);
    EXPECT_EQ(KVStructCompare(&zero, &zero), 0);

    // Negative keys and both extremes arrive out of order; after sorting they must be ascending by
    // K, with each V staying with its key.
    KVTable t = Table({{INT32_MAX, 1}, {-3, 2}, {INT32_MIN, 3}, {0, 4}, {7, 5}});
    SortKVTable(t);
    EXPECT_EQ(Pairs(t),
              (std::vector<std::pair<int, int>>{{INT32_MIN, 3}, {-3, 2}, {0, 4}, {7, 5}, {INT32_MAX, 1}}));
    KVTable empty;
    SortKVTable(empty);
    EXPECT_EQ(empty.Numitem(), 0);
}

TEST(KeyTable, TraceLines) {
    KVTable t = Table({{-3, 6000}, {12345, 7}});
    int n = 0;
    // Each entry's index, K and V are padded to a minimum width, which 12345 overruns; the return
    // value is the entry count.
    EXPECT_EQ(Traced([&](FILE* f) { n = printfKVTable(f, t, "req o insy "); }),
              "req o insy  items 2 \n  0:K   -3 V 6000\n  1:K 12345 V    7\n");
    EXPECT_EQ(n, 2);
    // With a null stream the count is still expected.
    EXPECT_EQ(printfKVTable(nullptr, t, "x"), 2);
}

TEST(ProxyPlan, EveryBranchAndItsTrace) {
    // Own (proxy) and peer (slave) tables, sorted; S = 50.
    KVTable own = Table({{1, 60}, {2, 10}, {3, 10}, {5, 40}, {6, 70}, {8, 50}});
    KVTable peer = Table({{-4, 60}, {-2, 50}, {1, 20}, {2, 10}, {3, 30}, {4, 10}});
    KVPlan plan;
    // Worked branches with S = 50: keys in both go up when own V is higher (1: 60 > 20), go to
    // fetch when own V is lower (3: 10 < 30), or stay when equal (2). Own-only keys go to owndel
    // below S (5: 40) and to ins above it (6: 70). Peer-only keys go to insreq above S (-4: 60)
    // and to del below it (4: 10). A V equal to S (8 or -2) lands in no list and is traced as
    // STRANGE.
    std::string trace = Traced([&](FILE* f) { plan = PlanKVSync(own, peer, 50, f); });
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(Pairs(plan.up), (P{{1, 60}}));
    EXPECT_EQ(Pairs(plan.fetch), (P{{3, 10}}));
    EXPECT_EQ(Pairs(plan.owndel), (P{{5, 40}}));
    EXPECT_EQ(Pairs(plan.ins), (P{{6, 70}}));
    EXPECT_EQ(Pairs(plan.del), (P{{4, 10}}));
    EXPECT_EQ(Pairs(plan.insreq), (P{{-4, 60}}));
    EXPECT_EQ(trace,
              "Gen from both:\n"
              "ID    1  Val   60 UP->   20\n"
              "ID    2  Val   10  ==    10\n"
              "ID    3  Val   10 UP<-   30\n"
              "Gen from onlyme (sID =   50):\n"
              "ID    5  Val   40 x<-- \n"
              "ID    6  Val   70 IN-> \n"
              "STRANGE Only me ID    8  Val   50 is equl to hisval \n"
              "Gen from onlyhe (sID =   50):\n"
              "ID   -4  Val   60 <-IN \n"
              "STRANGE Only he ID   -2  Val   50 is equl to hisval \n"
              "ID    4  Val   10 -->x \n");
}

TEST(ProxyPlan, StampsAtTheEndsOfTheRange) {
    KVTable own = Table({{1, INT32_MAX}, {2, INT32_MIN}});
    KVTable peer = Table({{1, INT32_MIN}, {2, INT32_MAX}, {3, INT32_MIN}});
    // S = 0 and no trace: key 1 (MAX vs MIN) must go up, key 2 (MIN vs MAX) must be fetched, and
    // peer-only key 3 (MIN, below 0) must be deleted, so no comparison may wrap.
    KVPlan plan = PlanKVSync(own, peer, 0, nullptr);
    EXPECT_EQ(Pairs(plan.up), (std::vector<std::pair<int, int>>{{1, INT32_MAX}}));
    EXPECT_EQ(Pairs(plan.fetch), (std::vector<std::pair<int, int>>{{2, INT32_MIN}}));
    EXPECT_EQ(Pairs(plan.del), (std::vector<std::pair<int, int>>{{3, INT32_MIN}}));
}

}  // namespace
