// linkio_test.cpp - status chunks, the bounded receive and the idle limit,
// over a real socket pair standing for the manager's connection.
#include "servers/linkio.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "servers/globals.h"
#include "tests/unit/transfer/socket_fixture.h"

namespace {

// Link - a socket pair whose end b is the server's sockClient
class Link : public ::testing::Test {
  protected:
    // SetUp points the global sockClient at the pair's end b, so sendStatus, recvStatus and
    // recvBounded, which take no socket argument, use that end. TearDown sets it back to 0 so no
    // later test sees this pair.
    void SetUp() override { sockClient = static_cast<int>(pair.b()); }
    void TearDown() override { sockClient = 0; }
    SocketPair pair;
};

// A status chunk is an 8-byte header, size 4 and type 11, followed by the value as a little-endian
// int32. This test expects both 12-byte chunks from one read of up to 64 bytes.
TEST_F(Link, StatusChunkOnTheWire) {
    sendStatus(0);
    sendStatus(-1);
    std::string out;
    char buf[64];
    ssize_t n = ::recv(static_cast<int>(pair.a()), buf, sizeof buf, 0);
    out.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
    EXPECT_EQ(out, Header(4, 11) + Le32(0) + Header(4, 11) + Le32(-1));
}

TEST_F(Link, StatusReceiveTakesOnlyAWholeStatus) {
    struct Case {
        const char* what;
        std::string wire;
        int result;
        int value;
    };
    const Case cases[] = {
        {"zero", Header(4, 11) + Le32(0), 0, 0},
        {"minus one", Header(4, 11) + Le32(-1), 0, -1},
        {"another type", Header(4, 14) + Le32(0), -1, 7},
        {"empty status", Header(0, 11), -1, 7},
        {"too long", Header(8, 11) + Le32(0) + Le32(0), -1, 7},
        {"broken off", Header(4, 11) + "\x01", -1, 7},
    };
    // Each case gets its own pair, and end a is closed after writing, so a short or missing
    // payload ends as end of stream instead of a wait. value starts at 7, so every failing case
    // also shows that recvStatus left it untouched.
    for (const Case& c : cases) {
        SocketPair p;
        sockClient = static_cast<int>(p.b());
        p.Write(c.wire);
        p.CloseA();
        int value = 7;
        EXPECT_EQ(recvStatus(value), c.result) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
    }
}

// The second header announces 4097 bytes, which is over kHandshakeLimit. recvBounded returns -1 on
// that header alone, and the chunk still holds the first payload.
TEST_F(Link, BoundedReceiveRefusesBeforeAllocating) {
    Chunk c;
    pair.Write(Header(5, 14) + "2.8.1" + Header(4097, 14));
    ASSERT_EQ(recvBounded(c, kHandshakeLimit), 0);
    EXPECT_EQ(payloadText(c), "2.8.1");
    EXPECT_EQ(recvBounded(c, kHandshakeLimit), -1);
    EXPECT_EQ(payloadText(c), "2.8.1");  // the refused header left the chunk alone
}

// The text ends at the first zero byte, or at the payload's size if no zero comes first.
TEST(PayloadText, StopsAtZeroOrTheEnd) {
    EXPECT_EQ(payloadText(Chunk(9, "abc\0def!", 14)), "abc");
    EXPECT_EQ(payloadText(Chunk(3, "abc", 14)), "abc");
    EXPECT_EQ(payloadText(Chunk(0, 2)), "");
}

// With a one-second idle limit and a peer that never writes, recvStatus gives up with -1 after at
// least 900 ms.
TEST_F(Link, SilentPeerEndsTheWait) {
    ASSERT_EQ(setIdleLimit(sockClient, 1), 0);
    int value = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(recvStatus(value), -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
}

}  // namespace
