// chunk_test.cpp - the chunk's wire format, sharing, receive refusals and the
// raising forms, over real sockets (socketpair and loopback TCP).
#include "transfer/chunk.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/unit/transfer/socket_fixture.h"

namespace {

// The three fixed texts, as Windows-1250 bytes encoded outside this code.
const std::string kSendText =
    Bytes({0x42, 0xB3, 0xB9, 0x64, 0x20, 0x70, 0x6F, 0x64, 0x73, 0x79, 0x73, 0x74, 0x65, 0x6D, 0x75, 0x20,
           0x73, 0x69, 0x65, 0x63, 0x69, 0x2E, 0x0A, 0x4E, 0x69, 0x65, 0x20, 0x70, 0x6F, 0x77, 0x69, 0x6F,
           0x64, 0xB3, 0x61, 0x20, 0x73, 0x69, 0xEA, 0x20, 0x70, 0x72, 0xF3, 0x62, 0x61, 0x20, 0x77, 0x79,
           0x73, 0xB3, 0x61, 0x6E, 0x69, 0x61, 0x20, 0x64, 0x61, 0x6E, 0x79, 0x63, 0x68});
// The text that every failing recve throws, both when a size is refused and when the peer closes
// early; it is kept as raw bytes, so the comparison is byte for byte.
const std::string kRecvText =
    Bytes({0x42, 0xB3, 0xB9, 0x64, 0x20, 0x74, 0x65, 0x73, 0x74, 0x75, 0x20, 0x7A, 0x67, 0x6F,
           0x64, 0x6E, 0x6F, 0x9C, 0x63, 0x69, 0x20, 0x64, 0x61, 0x6E, 0x79, 0x63, 0x68, 0x0A,
           0x70, 0x6F, 0x64, 0x63, 0x7A, 0x61, 0x73, 0x20, 0x6F, 0x64, 0x62, 0x69, 0x65, 0x72,
           0x61, 0x6E, 0x69, 0x61, 0x20, 0x64, 0x61, 0x6E, 0x79, 0x63, 0x68, 0x2E});
// The text thrown when a chunk whose type is not the path type (17) is converted to a Path.
const std::string kNotPathText =
    Bytes({0x44, 0x61, 0x6E, 0x61, 0x20, 0x6E, 0x69, 0x65, 0x20, 0x6A, 0x65, 0x73, 0x74, 0x20,
           0x6F, 0x63, 0x7A, 0x65, 0x6B, 0x69, 0x77, 0x61, 0x6E, 0xB9, 0x20, 0x64, 0x61, 0x6E,
           0xB9, 0x0A, 0x20, 0x43, 0x68, 0x75, 0x6E, 0x6B, 0x3A, 0x3A, 0x6F, 0x70, 0x65, 0x72,
           0x61, 0x74, 0x6F, 0x72, 0x20, 0x50, 0x61, 0x74, 0x68, 0x20, 0x28, 0x29});

// Payload - the chunk's payload as a byte string
std::string Payload(const Chunk& c) { return std::string(static_cast<char*>(c), c.Size()); }

// A chunk with a recognisable earlier block, to see that refusals keep it.
Chunk Marker() { return Chunk(3, "old", 99); }

// Checks that a refused or failed receive left the handle on Marker's block, with type 99 and
// payload "old". A receive that replaced the handle would fail here.
void ExpectMarker(const Chunk& c) {
    EXPECT_EQ(c.GetType(), 99);
    EXPECT_EQ(Payload(c), "old");
}

// The wire form is a 4-byte little-endian size, then a 4-byte type, then the payload. In "status
// 0", size 4 and type 11 (0x0B) are followed by the four zero bytes of the int. Path chunks take
// type 17 and carry the text plus two zero bytes, so "a/b/c.gif" gives 9 + 2 = 11. The directory
// form "x/" loses its trailing separator: 1 + 2 = 3.
TEST(ChunkWire, BytesOnTheWire) {
    struct Case {
        const char* what;
        Chunk chunk;
        std::string wire;
    };
    int32_t zero = 0;
    const Case cases[] = {
        {"default chunk", Chunk(), Header(0, 2)},
        {"empty typed", Chunk(0, 7), Header(0, 7)},
        {"status 0", Chunk(4, &zero, 11), Bytes({4, 0, 0, 0, 0x0B, 0, 0, 0, 0, 0, 0, 0})},
        {"negative type", Chunk(4, "\x01\x02\x03\x04", -17), Header(4, -17) + "\x01\x02\x03\x04"},
        {"path a/b/c.gif", Chunk(Path("a/b/c.gif", '/')), Header(11, 17) + std::string("a/b/c.gif\0\0", 11)},
        {"path in directory form", Chunk(Path("x/", '/')), Header(3, 17) + std::string("x\0\0", 3)},
    };
    for (const Case& c : cases) {
        SocketPair s;
        Chunk copy(c.chunk);
        ASSERT_EQ(copy.send(s.a(), 0), 0) << c.what;
        // DrainB takes everything that reached the other end, so an extra or missing byte fails
        // the comparison.
        EXPECT_EQ(s.DrainB(), c.wire) << c.what;
    }
}

TEST(ChunkWire, NewPayloadIsZeroFilled) {
    Chunk c(4096, 5);
    EXPECT_EQ(Payload(c), std::string(4096, '\0'));
    Chunk empty(0, 5);
    // An empty payload, read as ints, still gives a zero first word.
    EXPECT_EQ(empty.as_int()[0], 0) << "word 0 of an empty payload reads as zero";
    Chunk three(3, "\xFF\xFF\xFF", 5);
    // The three 0xFF bytes fill the low bytes of a little-endian word, and the absent fourth byte
    // is zero: 0x00FFFFFF.
    EXPECT_EQ(three.as_int()[0], 0x00FFFFFF) << "the missing fourth byte reads as zero";
}

TEST(ChunkWire, RoundTripOverSocketpairAndTcp) {
    const std::string payloads[] = {std::string(), std::string("abc"), std::string("\0\x01\xFF", 3),
                                    std::string(300000, 'q')};
    for (const std::string& p : payloads) {
        for (bool tcp : {false, true}) {
            std::unique_ptr<ConnectedPair> link = MakeLink(tcp);
            ASSERT_GE(static_cast<int>(link->b()), 0);
            Chunk out(static_cast<int>(p.size()), p.data(), -3);
            // A payload larger than the socket buffer needs a reader while it is sent.
            int sent = -9;
            // sent starts at -9, so a send that never ran cannot pass as 0.
            std::thread sender([&] { sent = out.send(link->a(), 0); });
            // Receiving into Marker shows that a prior 3-byte block is replaced, including by the
            // empty payload.
            Chunk in = Marker();
            int got = in.recv(link->b(), 0);
            // sent is written by the other thread, so it is read only after join.
            sender.join();
            ASSERT_EQ(sent, 0);
            ASSERT_EQ(got, 0);
            EXPECT_EQ(in.GetType(), -3);
            EXPECT_EQ(Payload(in), p) << (tcp ? "tcp" : "socketpair");
        }
    }
}

// Copies and assignments share one block: a byte changed through first shows in second.
TEST(ChunkSharing, CopiesShareOneBlock) {
    auto first = std::make_unique<Chunk>(4, "abcd", 9);
    Chunk second(*first);
    static_cast<char*>(*first)[0] = 'X';
    EXPECT_EQ(Payload(second), "Xbcd");
    Chunk third;
    third = second;
    // Destroying first must leave the shared block alive for second and third.
    first.reset();
    EXPECT_EQ(Payload(second), "Xbcd");
    EXPECT_EQ(Payload(third), "Xbcd");
    EXPECT_EQ(second.GetType(), 9);

    Chunk only(2, "hi", 5);
    Chunk& alias = only;
    // Self-assignment through a reference must keep the block and the type.
    only = alias;
    EXPECT_EQ(Payload(only), "hi");
    EXPECT_EQ(only.GetType(), 5);
}

TEST(ChunkSharing, ReceivingReplacesOnlyThisHandle) {
    SocketPair s;
    s.Write(Header(1, 8) + "z");
    Chunk received = Marker();
    // other shares Marker's block. A successful recv gives received a new block and does not write
    // into the shared one, so other still reads "old".
    Chunk other(received);
    ASSERT_EQ(received.recv(s.b(), 0), 0);
    EXPECT_EQ(Payload(received), "z");
    ExpectMarker(other);
}

TEST(ChunkReceive, TypedReceiveLimitsAndSets) {
    struct Case {
        const char* what;
        std::string wire;
        AllowedTypes types;
        int max;
        int result;
    };
    // ClearFrom(0) empties the set, and an empty set accepts any type, as the membership test
    // below also shows.
    AllowedTypes any(7);
    any.ClearFrom(0);
    const Case cases[] = {
        {"type 7 size 4", Header(4, 7) + "abcd", AllowedTypes(7), 4, 0},
        {"size 5 above limit 4", Header(5, 7) + "abcde", AllowedTypes(7), 4, -1},
        {"type 8 not in {7}", Header(4, 8) + "abcd", AllowedTypes(7), 4, -1},
        {"empty set takes any type", Header(2, 12345) + "ab", any, 4, 0},
        {"{14, 0} takes 14", Header(1, 14) + "x", AllowedTypes(14, 0), 10, 0},
        {"{14, 0} takes 0", Header(0, 0), AllowedTypes(14, 0), 10, 0},
        {"{14, 0} refuses 2", Header(0, 2), AllowedTypes(14, 0), 10, -1},
        {"negative size", Header(-1, 7), AllowedTypes(7), 4, -1},
        {"largest size above limit 4", Header(INT32_MAX, 7), AllowedTypes(7), 4, -1},
    };
    for (const Case& c : cases) {
        SocketPair s;
        s.Write(c.wire);
        Chunk in = Marker();
        // The four-argument recv checks the type against the set and the size against max. It
        // returns 0 or -1.
        EXPECT_EQ(in.recv(s.b(), c.types, c.max, 0), c.result) << c.what;
        if (c.result == 0) {
            // On success, rebuilding the wire from Size, GetType and the payload must give back
            // exactly the bytes sent.
            EXPECT_EQ(Header(in.Size(), in.GetType()) + Payload(in), c.wire) << c.what;
        } else {
            ExpectMarker(in);
        }
    }
}

// After refusing a size of 5 against a limit of 4, recv has taken only the 8-byte header. The five
// payload bytes stay readable on the socket.
TEST(ChunkReceive, RefusedPayloadStaysInTheStream) {
    SocketPair s;
    s.Write(Header(5, 7) + "abcde");
    Chunk in = Marker();
    EXPECT_EQ(in.recv(s.b(), AllowedTypes(7), 4, 0), -1);
    char rest[5];
    // MSG_WAITALL makes this recv wait for all 5 bytes instead of returning a partial read.
    ASSERT_EQ(::recv(static_cast<int>(s.b()), rest, 5, MSG_WAITALL), 5);
    EXPECT_EQ(std::string(rest, 5), "abcde");
}

// The forms without a limit are bounded by kChunkPlainLimit. One byte above it, the largest int
// and any negative size are all refused.
TEST(ChunkReceive, PlainFormsRefuseNegativeAndHugeSizes) {
    const std::string headers[] = {Header(-1, 2), Header(INT32_MIN, 2), Header(INT32_MAX, 2),
                                   Header(kChunkPlainLimit + 1, 2)};
    for (const std::string& h : headers) {
        {
            SocketPair s;
            s.Write(h);
            Chunk in = Marker();
            EXPECT_EQ(in.recv(s.b(), 0), -1);
            ExpectMarker(in);
        }
        {
            SocketPair s;
            s.Write(h);
            Chunk in = Marker();
            try {
                // recve reports the same refusal by throwing a const char* instead of returning
                // -1.
                in.recve(s.b(), 0);
                ADD_FAILURE() << "recve accepted a bad size";
            } catch (const char* e) {
                EXPECT_EQ(std::string(e), kRecvText);
            }
            ExpectMarker(in);
        }
    }
}

// With nothing sent, or the header cut off, the handle keeps Marker. Once a whole header has
// arrived, the handle already holds a new 10-byte zero-filled block. The 3 bytes that came are
// followed by 7 zeros.
TEST(ChunkReceive, PeerClosingMidway) {
    struct Case {
        const char* what;
        std::string sent;
        bool handle_replaced;
    };
    const Case cases[] = {
        {"nothing", "", false},
        {"mid-header", Header(10, 3).substr(0, 5), false},
        {"mid-payload", Header(10, 3) + "abc", true},
    };
    for (const Case& c : cases) {
        // Bit 0 of run picks TCP and bit 1 picks recve, so the four runs cover both transports
        // with both forms.
        for (int run = 0; run < 4; ++run) {
            const bool tcp = run & 1;
            const bool raising = run & 2;
            const std::string what =
                std::string(c.what) + (tcp ? ", tcp" : ", socketpair") + (raising ? ", recve" : ", recv");
            std::unique_ptr<ConnectedPair> link = MakeLink(tcp);
            ASSERT_GE(static_cast<int>(link->b()), 0) << what;
            link->Write(c.sent);
            // Closing the sending side after the write makes the receiver meet end of stream at
            // the chosen point.
            link->CloseA();
            Chunk in = Marker();
            if (raising) {
                try {
                    in.recve(link->b(), 0);
                    ADD_FAILURE() << what;
                } catch (const char* e) {
                    EXPECT_EQ(std::string(e), kRecvText) << what;
                }
            } else {
                EXPECT_EQ(in.recv(link->b(), 0), -1) << what;
            }
            if (c.handle_replaced) {
                EXPECT_EQ(in.Size(), 10) << what;
                EXPECT_EQ(Payload(in), std::string("abc") + std::string(7, '\0')) << what;
            } else {
                ExpectMarker(in);
            }
        }
    }
}

TEST(ChunkSend, FailureToAClosedPeer) {
    SocketPair s;
    s.CloseB();
    Chunk c(3, "abc", 1);
    // A send to a closed peer returns -1. sende throws kSendText instead.
    EXPECT_EQ(c.send(s.a(), 0), -1);
    try {
        c.sende(s.a(), 0);
        ADD_FAILURE() << "sende to a closed peer succeeded";
    } catch (const char* e) {
        EXPECT_EQ(std::string(e), kSendText);
    }
    SocketPair ok;
    // The same chunk, sent through sende after a failed send, still goes out whole.
    EXPECT_NO_THROW(c.sende(ok.a(), 0));
    EXPECT_EQ(ok.DrainB(), Header(3, 1) + "abc");
}

TEST(ChunkPath, ConvertsBackAndRefusesOtherTypes) {
    // A type-17 chunk converts back to the path it was built from.
    Path p = static_cast<Path>(Chunk(Path("a/b/c.gif", '/')));
    EXPECT_STREQ(p.AsFile(), "a/b/c.gif");

    // Without a terminating zero the text ends with the payload.
    Path unterminated = static_cast<Path>(Chunk(3, "x/y", 17));
    EXPECT_STREQ(unterminated.AsFile(), "x/y");

    // Any type other than 17, including 0, 2, 14 and negative types, throws kNotPathText on
    // conversion.
    for (int type : {14, 0, 2, -17}) {
        try {
            Path q = static_cast<Path>(Chunk(3, "x/y", type));
            ADD_FAILURE() << "type " << type << " converted to a path";
        } catch (const char* e) {
            EXPECT_EQ(std::string(e), kNotPathText);
        }
    }
}

// TempStream - an anonymous file holding the given bytes, rewound
std::unique_ptr<FILE, int (*)(FILE*)> TempStream(const std::string& bytes) {
    // The tmpfile is closed, and so removed, by the deleter. An empty string skips fwrite, and
    // rewind puts reads at the start.
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::tmpfile(), &std::fclose);
    if (!bytes.empty()) std::fwrite(bytes.data(), bytes.size(), 1, f.get());
    std::rewind(f.get());
    return f;
}

// Rewinds and reads in 256-byte pieces until fread returns 0, giving the whole stream.
std::string StreamBytes(FILE* f) {
    std::rewind(f);
    std::string out;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    return out;
}

TEST(ChunkFile, AddToFileWritesTheWireLayout) {
    auto f = TempStream("");
    EXPECT_EQ(Chunk(3, "abc", 13).AddToFile(f.get()), 0);
    // An empty payload returns -2, yet its header still reaches the stream, as the expected bytes
    // below show.
    EXPECT_EQ(Chunk(0, 7).AddToFile(f.get()), -2) << "an empty payload is not one item";
    EXPECT_EQ(StreamBytes(f.get()), Header(3, 13) + "abc" + Header(0, 7));
}

// A short header gives -1 and keeps the handle. A short or empty payload gives -2 with the handle
// already replaced by type 13. A negative or huge size gives -2 and keeps Marker.
TEST(ChunkFile, TakeFromFileResults) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        bool replaced;
    };
    const Case cases[] = {
        {"whole chunk", Header(3, 13) + "abc", 0, true},
        {"short header", Header(3, 13).substr(0, 6), -1, false},
        {"short payload", Header(3, 13) + "ab", -2, true},
        {"empty payload", Header(0, 13), -2, true},
        {"negative size", Header(-4, 13) + "abcd", -2, false},
        {"huge size", Header(INT32_MAX, 13), -2, false},
    };
    for (const Case& c : cases) {
        auto f = TempStream(c.bytes);
        Chunk in = Marker();
        EXPECT_EQ(in.TakeFromFile(f.get()), c.result) << c.what;
        if (c.replaced) {
            EXPECT_EQ(in.GetType(), 13) << c.what;
        } else {
            ExpectMarker(in);
        }
    }
}

// Constructing from one or two types makes those types valid. A copy keeps the members, with
// capacity and step 10. Clearing from 0 leaves an empty set, which accepts every type.
TEST(AllowedTypesSet, Membership) {
    AllowedTypes one(17);
    AllowedTypes two(17, 0);
    AllowedTypes copy(two);
    EXPECT_TRUE(one.IsValid(17));
    EXPECT_FALSE(one.IsValid(0));
    EXPECT_TRUE(copy.IsValid(0));
    EXPECT_TRUE(copy.IsValid(17));
    EXPECT_FALSE(copy.IsValid(14));
    EXPECT_EQ(copy.Capacity(), 10);
    EXPECT_EQ(copy.Step(), 10);
    copy.ClearFrom(0);
    EXPECT_TRUE(copy.IsValid(14)) << "an empty set accepts every type";
}

}  // namespace
