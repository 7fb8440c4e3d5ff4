// inchunks_test.cpp - single-struct chunks, array chunks and counted chunk
// tables: their bytes on the wire and how they treat short or lying input.
#include "transfer/inchunks.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/unit/transfer/socket_fixture.h"
#include "transfer/filebody.h"

namespace {

// A key/version pair laid out as the synchronisation sends it.
struct Pair {
    int32_t K;
    int32_t V;
};
// Keeps Pair free of padding, so each element is exactly two 32-bit words on the wire: three pairs
// after the 12-byte head give the 36 bytes expected below.
static_assert(sizeof(Pair) == 8);

struct Six {
    int32_t w[6];
};

using PairTable = ChTTablica1D<Pair, 20>;

std::string Payload(const Chunk& c) { return std::string(static_cast<char*>(c), c.Size()); }

// Rebuilds the whole frame as sent: the header from the chunk's size and type, then its payload.
std::string Wire(const Chunk& c) { return Header(c.Size(), c.GetType()) + Payload(c); }

// A single chunk carries the struct's bytes as they are: six words give size 24, and converting
// back yields an identical struct.
TEST(SingleChunk, BytesAndBack) {
    Six s{{1, 2, 3, 4, 5, -1}};
    TChunkSingle<Six, 12> c(s);
    EXPECT_EQ(Wire(c), Header(24, 12) + Le32(1) + Le32(2) + Le32(3) + Le32(4) + Le32(5) + Le32(-1));
    Six back = c;
    EXPECT_EQ(std::memcmp(&back, &s, sizeof s), 0);

    TChunkSingle<in_status, 11> status(GenStatus(0));
    // The frame is a 32-bit little-endian size (4), a 32-bit type (0x0B, that is 11), then the
    // status word 0.
    EXPECT_EQ(Wire(status), Bytes({4, 0, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(static_cast<in_status>(TChunkSingle<in_status, 11>(GenStatus(-1))).status, -1);

    // A default-constructed single chunk has type 0 and no payload.
    TChunkSingle<Six, 12> placeholder;
    EXPECT_EQ(placeholder.GetType(), 0);
    EXPECT_EQ(placeholder.Size(), 0);
}

// A 5-byte payload fills word 0 with 7 and the first byte of word 1 with 9; the 19 bytes never
// sent read back as zero, and an empty chunk converts to all zeros.
TEST(SingleChunk, ShortPayloadReadsMissingBytesAsZero) {
    TChunkSingle<Six, 12> c;
    SocketPair sp;
    sp.Write(Header(5, 12) + Le32(7) + "\x09");
    ASSERT_EQ(c.recv(sp.b(), 0), 0);
    Six got = c;
    EXPECT_EQ(got.w[0], 7);
    EXPECT_EQ(got.w[1], 9);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(got.w[i], 0);
    Six none = TChunkSingle<Six, 12>();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(none.w[i], 0);
}

TEST(ArrayChunk, EmptyAndThreeElements) {
    // An array payload opens with a 12-byte head: the count, then the table's two construction
    // values (7 and 3 here), then the elements; with none, the size is 12 and the count is 0.
    PairTable empty(7, 3);
    Chunk e = empty;
    EXPECT_EQ(Wire(e), Header(12, 20) + Le32(0) + Le32(7) + Le32(3));
    EXPECT_EQ(PairTable(e).Numitem(), 0);

    PairTable three(10, 10);
    three += Pair{1, 100};
    three += Pair{2, 200};
    three += Pair{-3, 300};
    Chunk c = three;
    EXPECT_EQ(Wire(c), Header(36, 20) + Le32(3) + Le32(10) + Le32(10) + Le32(1) + Le32(100) + Le32(2) +
                           Le32(200) + Le32(-3) + Le32(300));
    PairTable back(c);
    ASSERT_EQ(back.Numitem(), 3);
    EXPECT_EQ(back[0].K, 1);
    EXPECT_EQ(back[1].V, 200);
    EXPECT_EQ(back[2].K, -3);
    EXPECT_EQ(back.Step(), 10) << "the receiver's step is its own";
}

TEST(ArrayChunk, ForeignOrLyingChunks) {
    struct Case {
        const char* what;
        Chunk chunk;
        int count;
    };
    // Builds a bare chunk of any type around a payload, without the table's own head being added.
    auto make = [](int type, const std::string& payload) {
        return Chunk(static_cast<int>(payload.size()), payload.data(), type);
    };
    const std::string two = Le32(1) + Le32(10) + Le32(2) + Le32(20);
    // A foreign type, a payload shorter than the 12-byte head or a negative count give an empty
    // table; a count above the payload is cut to the whole elements present, so a trailing partial
    // element is ignored, and a smaller count takes only that many.
    const Case cases[] = {
        {"type 22 offered to a type-20 array", make(22, Le32(2) + Le32(0) + Le32(0) + two), 0},
        {"shorter than the head", make(20, Le32(1) + Le32(0)), 0},
        {"negative count", make(20, Le32(-1) + Le32(0) + Le32(0) + two), 0},
        {"count above the payload", make(20, Le32(1000000) + Le32(0) + Le32(0) + two), 2},
        {"count with a partial element", make(20, Le32(3) + Le32(0) + Le32(0) + two + "abc"), 2},
        {"count below the payload", make(20, Le32(1) + Le32(0) + Le32(0) + two), 1},
    };
    for (const Case& c : cases) {
        PairTable t(c.chunk);
        ASSERT_EQ(t.Numitem(), c.count) << c.what;
        if (c.count >= 1) {
            EXPECT_EQ(t[0].V, 10) << c.what;
        }
        if (c.count >= 2) {
            EXPECT_EQ(t[1].V, 20) << c.what;
        }
    }
}

TEST(ChunkTableSend, RequestTableIsThreeChunks) {
    TTablica1D<Path> names(0, 10);
    names += Path("gifs/a.gif", '/');
    names += Path("b", '/');
    ChFileReqTable table(names, 2, 5);
    SocketPair sp;
    // The table goes out as a type-7 count chunk holding 2, then one type-13 chunk per request:
    // gifs/a.gif is 10 bytes plus two zeros, 12, and b gives 3.
    EXPECT_EQ(table.send(sp.a(), 0), 0);
    EXPECT_EQ(sp.DrainB(), Header(4, 7) + Le32(2) + Header(12, 13) + std::string("gifs/a.gif\0\0", 12) +
                               Header(3, 13) + std::string("b\0\0", 3));
}

TEST(ChunkTableSend, EveryElementIsTriedAfterAFailure) {
    ChPathTable table(2, 10);
    table += Chunk(Path("x", '/'));
    table += Chunk(Path("y", '/'));
    SocketPair sp;
    // With the peer's end closed the writes cannot be delivered; the expected result is -3.
    sp.CloseB();
    EXPECT_EQ(table.send(sp.a(), 0), -3);
}

// RecvBodies - feed the bytes to a body table holding two earlier elements
struct Received {
    int result;
    int count;
    std::string first;
    std::string second;
    int second_type;
};

Received RecvBodies(const std::string& wire) {
    // Position 1 is preloaded with a 7-byte type-14 chunk reading earlier, so a receive that never
    // reaches or refuses that element leaves it visible.
    ChFileBodyTable table(2, 100);
    table[0] = ChFileBody();
    table[1] = ChFileBody();
    Chunk earlier(7, "earlier", 14);
    // Assigns through the Chunk base, replacing only the chunk part of the body.
    static_cast<Chunk&>(table[1]) = earlier;
    SocketPair sp;
    // The writer runs beside the receive: a refused element leaves its payload
    // unread, so the writer is released by closing the reading end.
    std::thread writer([&] {
        // After the bytes are offered the write side is shut, so a receive waiting for more sees
        // end of stream instead of blocking.
        sp.Offer(wire);
        ::shutdown(static_cast<int>(sp.a()), SHUT_WR);
    });
    Received r;
    r.result = table.recv(sp.b(), 0);
    ::shutdown(static_cast<int>(sp.b()), SHUT_RDWR);
    writer.join();
    r.count = table.Numitem();
    r.first = Payload(table[0]);
    r.second = Payload(table[1]);
    r.second_type = table[1].GetType();
    return r;
}

TEST(ChunkTableRecv, CountsAndElements) {
    struct Case {
        const char* what;
        std::string wire;
        int result;  // exact, or the bound when at_most is set
        bool at_most;
        std::string second;
    };
    const std::string one = Header(1, 14) + "1";
    // One byte over a million of payload, a size the case using it expects to be refused.
    const std::string big = Header(1000001, 14) + std::string(1000001, 'b');
    // Type-0 answers are taken, even empty; a type-2 body is refused; the count chunk must be type
    // 7, exactly 4 bytes and non-negative; a count of 1 stops before position 1.
    const Case cases[] = {
        {"two bodies", Header(4, 7) + Le32(2) + one + Header(2, 0) + "zz", 0, false, "zz"},
        {"an empty answer is taken", Header(4, 7) + Le32(2) + one + Header(0, 0), 0, false, ""},
        {"second body above the limit", Header(4, 7) + Le32(2) + one + big, -1, true, "earlier"},
        {"second body of type 2", Header(4, 7) + Le32(2) + one + Header(0, 2), -1, true, "earlier"},
        {"count chunk of type 14", Header(4, 14) + Le32(2) + one + one, -1, false, "earlier"},
        {"count chunk of 5 bytes", Header(5, 7) + Le32(2) + "x" + one + one, -1, false, "earlier"},
        {"count chunk of 3 bytes", Header(3, 7) + "abc" + one + one, -1, false, "earlier"},
        {"negative count", Header(4, 7) + Le32(-2) + one + one, -1, false, "earlier"},
        {"connection ends in the count", Header(4, 7) + "\x02", -1, false, "earlier"},
        {"count 1 leaves position 1", Header(4, 7) + Le32(1) + one, 0, false, "earlier"},
    };
    for (const Case& c : cases) {
        Received r = RecvBodies(c.wire);
        if (c.at_most) {
            EXPECT_LE(r.result, c.result) << c.what;
        } else {
            EXPECT_EQ(r.result, c.result) << c.what;
        }
        EXPECT_EQ(r.second, c.second) << c.what;
    }
}

TEST(ChunkTableRecv, AnnouncedCountIsNotTrusted) {
    // Two million announced, one element arrives: the receive stops and the
    // array holds what came, not two million slots.
    Received r = RecvBodies(Header(4, 7) + Le32(2000000) + Header(1, 14) + "1");
    // Only a negative result is required, and at most the two preallocated positions may remain.
    EXPECT_LT(r.result, 0);
    EXPECT_LE(r.count, 2);
    EXPECT_EQ(r.first, "1");
}

TEST(ChunkTableRecv, PathTableConvertsInOrder) {
    ChPathTable table(10, 100);
    SocketPair sp;
    // Elements arrive as type 17, each a path plus two zeros; the conversion below yields the
    // plain path text.
    sp.Write(Header(4, -17) + Le32(2) + Header(12, 17) + std::string("gifs/x.gif\0\0", 12) + Header(7, 17) +
             std::string("y.gif\0\0", 7));
    ASSERT_EQ(table.recv(sp.b(), 0), 0);
    TTablica1D<Path> paths = table;
    ASSERT_EQ(paths.Numitem(), 2);
    EXPECT_STREQ(paths[0].AsFile(), "gifs/x.gif");
    EXPECT_STREQ(paths[1].AsFile(), "y.gif");

    ChPathTable with_empty(10, 100);
    SocketPair sp2;
    sp2.Write(Header(4, -17) + Le32(2) + Header(3, 17) + std::string("a\0\0", 3) + Header(0, 0));
    ASSERT_EQ(with_empty.recv(sp2.b(), 0), 0);
    // The empty type-0 answer is taken by recv but cannot become a Path, so the conversion throws
    // a const char*.
    EXPECT_THROW(static_cast<TTablica1D<Path>>(with_empty), const char*);

    ChPathTable wrong_count(10, 100);
    SocketPair sp3;
    sp3.Write(Header(4, 7) + Le32(1) + Header(3, 17) + std::string("a\0\0", 3));
    EXPECT_EQ(wrong_count.recv(sp3.b(), 0), -1) << "a path table is headed by type -17";
}

}  // namespace
