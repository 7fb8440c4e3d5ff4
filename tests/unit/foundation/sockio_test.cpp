// sockio_test.cpp - exact-count transfers and the "OKOK" handshake over
// real socket pairs.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/sockio.h"

namespace {

// SocketPair - two connected stream sockets, closed on destruction
struct SocketPair {
    int ours = -1, peer = -1;
    SocketPair() {
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            ours = fds[0];
            peer = fds[1];
        }
    }
    ~SocketPair() {
        closePeer();
        if (ours >= 0) close(ours);
    }
    void closePeer() {
        if (peer >= 0) close(peer);
        peer = -1;
    }
};

// pattern - bytes that show a lost, doubled or reordered stretch
std::vector<char> pattern(size_t size) {
    std::vector<char> data(size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + i / 251);
    return data;
}

// A transfer larger than the socket buffers arrives whole and in order.
TEST(SockIo, LargeTransferRoundTrip) {
    SocketPair sp;
    ASSERT_GE(sp.ours, 0);
    const std::vector<char> data = pattern(3 * 1024 * 1024);
    std::vector<char> got(data.size());
    int recvRc = 1;
    std::thread reader([&] { recvRc = fullrecv(sp.peer, got.data(), static_cast<int>(got.size()), 0); });
    EXPECT_EQ(fullsend(sp.ours, data.data(), static_cast<int>(data.size()), 0), 0);
    reader.join();
    EXPECT_EQ(recvRc, 0);
    EXPECT_TRUE(got == data);
}

// Non-positive lengths move nothing and succeed.
TEST(SockIo, NonPositiveLengthsDoNothing) {
    SocketPair sp;
    char buf[4] = {'x', 'x', 'x', 'x'};
    for (int len : {0, -1}) {
        EXPECT_EQ(fullsend(sp.ours, "abcd", len, 0), 0);
        EXPECT_EQ(fullrecv(sp.ours, buf, len, 0), 0);
    }
    EXPECT_EQ(std::string(buf, 4), "xxxx");
}

// A peer that closes before all bytes arrive makes fullrecv fail.
TEST(SockIo, RecvFailsWhenPeerClosesEarly) {
    struct Case {
        std::string sent;
        int wanted;
        int rc;
    } cases[] = {
        {"abc", 8, -1}, {"", 1, -1}, {"abcdefgh", 8, 0}, {"abcdefghij", 8, 0},  // the surplus stays unread
    };
    for (const Case& c : cases) {
        SocketPair sp;
        ASSERT_EQ(write(sp.peer, c.sent.data(), c.sent.size()), static_cast<ssize_t>(c.sent.size()));
        sp.closePeer();
        char buf[16];
        EXPECT_EQ(fullrecv(sp.ours, buf, c.wanted, 0), c.rc) << c.sent;
        if (c.rc == 0) {
            EXPECT_EQ(std::string(buf, c.wanted), c.sent.substr(0, c.wanted));
        }
    }
}

// A send to a closed peer returns -1 instead of killing the process.
TEST(SockIo, SendToClosedPeerFailsWithoutSignal) {
    SocketPair sp;
    sp.closePeer();
    EXPECT_EQ(fullsend(sp.ours, "data", 4, 0), -1);
}

void onAlarm(int) {}

// TickingAlarm - SIGALRM every few milliseconds, without SA_RESTART, so that
// a blocked send or receive sees EINTR; everything is restored on destruction
struct TickingAlarm {
    struct sigaction old {};
    bool armed = false;
    TickingAlarm() {
        struct sigaction sa {};
        sa.sa_handler = onAlarm;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGALRM, &sa, &old) != 0) return;
        itimerval tick{{0, 2000}, {0, 2000}};
        armed = setitimer(ITIMER_REAL, &tick, nullptr) == 0;
    }
    ~TickingAlarm() {
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        sigaction(SIGALRM, &old, nullptr);
    }
};

// A receive interrupted by a signal is resumed, not reported as a failure.
TEST(SockIo, InterruptedRecvIsRetried) {
    SocketPair sp;
    TickingAlarm alarm;
    ASSERT_TRUE(alarm.armed);

    pid_t child = fork();  // interval timers are not inherited: the child writes undisturbed
    ASSERT_GE(child, 0);
    if (child == 0) {
        usleep(100 * 1000);
        ssize_t n = write(sp.peer, "12345678", 8);
        _exit(n == 8 ? 0 : 1);
    }
    char buf[8];
    int rc = fullrecv(sp.ours, buf, 8, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(std::string(buf, 8), "12345678");
}

// A send blocked on a full socket and interrupted by a signal is resumed:
// every byte arrives once and in order.
TEST(SockIo, InterruptedSendIsRetried) {
    SocketPair sp;
    const std::vector<char> data = pattern(2 * 1024 * 1024);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(sp.ours);
        usleep(100 * 1000);  // let the sender fill the buffers and block
        std::vector<char> got(data.size());
        size_t have = 0;
        while (have < got.size()) {
            ssize_t n = read(sp.peer, got.data() + have, got.size() - have);
            if (n <= 0) _exit(2);
            have += static_cast<size_t>(n);
        }
        _exit(got == data ? 0 : 1);
    }
    int rc;
    {
        TickingAlarm alarm;
        ASSERT_TRUE(alarm.armed);
        rc = fullsend(sp.ours, data.data(), static_cast<int>(data.size()), 0);
    }
    close(sp.ours);  // a sender that gave up must not leave the peer waiting
    sp.ours = -1;
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the peer saw other bytes";
}

// Recorder - a SlowLink that waits up to a number of silent time-outs in a
// row, records what it was told, and can make the peer send a byte when the
// count reaches a given value (so the test needs no race with a timer)
struct Recorder : SlowLink {
    int allowed = 0;
    int feedAt = 0;  // the count at which the peer sends one byte (0: never)
    int peer = -1;
    std::vector<int> quiet;  // each Quiet's count, in order
    int moved = 0;
    bool Quiet(int times) override {
        quiet.push_back(times);
        if (times == feedAt && write(peer, "x", 1) != 1) return false;
        return times < allowed;
    }
    void Moved() override { ++moved; }
};

// timeOut - a receive and send time-out of ms on sock
void timeOut(int sock, int ms) {
    timeval t{ms / 1000, (ms % 1000) * 1000};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

// A time-out fails the transfer, unless the SlowLink in force waits it out;
// bytes that move start the count of silent time-outs again.
TEST(SockIo, SlowLinkWaitsOutTimeOuts) {
    struct Case {
        const char* what;
        bool slowLink;
        int allowed, feedAt;
        int rc;
        std::vector<int> quiet;
        int moved;
    } cases[] = {
        {"no slow link: the first time-out fails", false, 0, 0, -1, {}, 0},
        {"three silent slices, then give up", true, 3, 0, -1, {1, 2, 3}, 0},
        {"a byte after every second slice", true, 3, 2, 0, {1, 2, 1, 2, 1, 2, 1, 2}, 4},
    };
    for (const Case& c : cases) {
        SocketPair sp;
        timeOut(sp.ours, 20);
        Recorder rec;
        rec.allowed = c.allowed;
        rec.feedAt = c.feedAt;
        rec.peer = sp.peer;
        char buf[4];
        int rc;
        if (c.slowLink) {
            ScopedSlowLink use(rec);
            rc = fullrecv(sp.ours, buf, 4, 0);
        } else {
            rc = fullrecv(sp.ours, buf, 4, 0);
        }
        EXPECT_EQ(rc, c.rc) << c.what;
        EXPECT_EQ(rec.quiet, c.quiet) << c.what;
        EXPECT_EQ(rec.moved, c.moved) << c.what;
    }
}

// A socket that does not block, or a call told not to, waited for nothing:
// its failure is no time-out and the SlowLink is not asked.
TEST(SockIo, SlowLinkNotAskedWithoutAWait) {
    for (bool nonBlocking : {true, false}) {
        SocketPair sp;
        if (nonBlocking) fcntl(sp.ours, F_SETFL, fcntl(sp.ours, F_GETFL) | O_NONBLOCK);
        Recorder rec;
        rec.allowed = 5;
        ScopedSlowLink use(rec);
        char buf[4];
        EXPECT_EQ(fullrecv(sp.ours, buf, 4, nonBlocking ? 0 : MSG_DONTWAIT), -1) << nonBlocking;
        EXPECT_TRUE(rec.quiet.empty()) << nonBlocking;
    }
}

// A send into a peer that reads nothing waits out its time-outs in the same way.
TEST(SockIo, SlowLinkWaitsOutASendTimeOut) {
    SocketPair sp;
    timeOut(sp.ours, 20);
    Recorder rec;
    rec.allowed = 2;
    const std::vector<char> data = pattern(4 * 1024 * 1024);
    ScopedSlowLink use(rec);
    EXPECT_EQ(fullsend(sp.ours, data.data(), static_cast<int>(data.size()), 0), -1);
    EXPECT_EQ(rec.quiet, (std::vector<int>{1, 2}));
    EXPECT_GT(rec.moved, 0);
}

// synchronize: true only for the four bytes "OKOK"; it always sends them first.
TEST(SockIo, SynchronizeAnswers) {
    struct Case {
        std::string answer;
        bool closeAfter;
        bool result;
    } cases[] = {
        {"OKOK", false, true},  {"OKOKextra", false, true}, {"OKNO", false, false},
        {"okok", false, false}, {"OK", true, false},        {"", true, false},
    };
    for (const Case& c : cases) {
        SocketPair sp;
        ASSERT_EQ(write(sp.peer, c.answer.data(), c.answer.size()), static_cast<ssize_t>(c.answer.size()));
        if (c.closeAfter) shutdown(sp.peer, SHUT_WR);
        EXPECT_EQ(synchronize(sp.ours), c.result) << c.answer;
        char sent[5] = {};
        EXPECT_EQ(read(sp.peer, sent, 4), 4);
        EXPECT_STREQ(sent, "OKOK");
    }
}

// synchronize with a peer that is gone answers false.
TEST(SockIo, SynchronizeWithClosedPeer) {
    SocketPair sp;
    sp.closePeer();
    EXPECT_FALSE(synchronize(sp.ours));
}

}  // namespace
