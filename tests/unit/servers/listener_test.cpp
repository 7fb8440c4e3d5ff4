// listener_test.cpp - the bind rule of the listener on a given port, who
// may take the port (the requester's address), and the servers' exception.
#include "servers/listener.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "servers/admission.h"
#include "servers/ioerror.h"

namespace {

// Socket - one IPv4 stream socket, closed at the end of the scope
struct Socket {
    Socket() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {}
    ~Socket() { ::close(fd); }
    int fd;
};

// FreePort - a port that was free a moment ago on 127.0.0.1
int FreePort() {
    Socket s;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s.fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return -1;
    return ntohs(a.sin_port);
}

TEST(BindPort, GivenPort) {
    const in_addr_t lo = htonl(INADDR_LOOPBACK);
    {
        int port = FreePort();
        Socket s;
        EXPECT_EQ(bindPort(s.fd, lo, port), port);
        ASSERT_EQ(::listen(s.fd, 1), 0);
        Socket other;
        EXPECT_EQ(bindPort(other.fd, lo, port), kPortFailed);  // taken
    }
    for (int outside : {-5, 65536, 70000}) {
        Socket s;
        EXPECT_EQ(bindPort(s.fd, lo, outside), kPortFailed) << outside;
        sockaddr_in a{};
        socklen_t len = sizeof a;
        ASSERT_EQ(::getsockname(s.fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
        EXPECT_EQ(a.sin_port, 0) << outside;  // nothing was bound
    }
}

TEST(Admission, OnlyTheRequestersAddress) {
    struct Case {
        const char* remoteAddr;  // REMOTE_ADDR; nullptr: none
        const char* peer;        // the connection's IPv4 address
        bool admitted;
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "127.0.0.2", false},
        {"192.0.2.7", "192.0.2.7", true},
        {"192.0.2.7", "192.0.2.8", false},
        {"::ffff:192.0.2.7", "192.0.2.7", true},  // a web server listening on IPv6
        {"::FFFF:192.0.2.7", "192.0.2.7", true},
        {"0:0:0:0:0:ffff:c000:207", "192.0.2.7", true},
        {"::ffff:192.0.2.7", "192.0.2.8", false},
        {"2001:db8::7", "192.0.2.7", false},  // IPv6 proper never reaches an IPv4 port
        {"::1", "127.0.0.1", false},
        {"::192.0.2.7", "192.0.2.7", false},  // IPv4-compatible, not mapped
        {"", "0.0.0.0", false},
        {nullptr, "127.0.0.1", false},
        {"127.1", "127.0.0.1", false},  // not the dotted form a web server writes
        {"127.0.0.1 ", "127.0.0.1", false},
        {"localhost", "127.0.0.1", false},
    };
    for (const Case& c : cases) {
        in_addr peer{};
        ASSERT_EQ(inet_pton(AF_INET, c.peer, &peer), 1) << c.peer;
        const Admission owner(c.remoteAddr);
        EXPECT_EQ(owner.admits(peer), c.admitted)
            << (c.remoteAddr ? c.remoteAddr : "(none)") << " " << c.peer;
    }
}

TEST(IOErrorException, TextsCutToTheirFields) {
    const std::string longTitle(300, 't');
    const std::string longDetail(300, 'd');
    IOError_Exception e(longTitle.c_str(), longDetail.c_str());
    EXPECT_EQ(std::string(e.Title()), std::string(127, 't'));
    EXPECT_EQ(std::string(e.Detail()), std::string(255, 'd'));
    IOError_Exception copy(e);
    EXPECT_STREQ(copy.Message(), e.Detail());
    IOError_Exception empty(nullptr, nullptr);
    EXPECT_STREQ(empty.Title(), "");
    EXPECT_STREQ(empty.Message(), "");
}

}  // namespace
