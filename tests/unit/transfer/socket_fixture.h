// socket_fixture.h - real connected sockets for the chunk tests.
//
// SocketPair: a connected AF_UNIX stream pair. LoopbackPair: a TCP connection
// over 127.0.0.1 (listener on an ephemeral port, then connect and accept).
// MakeLink(tcp) gives either, for tests that run over both.
// Both close whatever they still hold when destroyed. The helpers write raw
// bytes to one end and read everything the other end delivers, so tests
// compare the wire against literal bytes.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// Bytes - a byte string from a list of values
inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Le32 - the four little-endian bytes of v
inline std::string Le32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    return Bytes({int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF), int(u >> 24)});
}

// Header - the 8-byte wire header for size and type
inline std::string Header(int32_t size, int32_t type) { return Le32(size) + Le32(type); }

class ConnectedPair {
  public:
    ConnectedPair() = default;
    ConnectedPair(const ConnectedPair&) = delete;
    ConnectedPair& operator=(const ConnectedPair&) = delete;
    ~ConnectedPair() {
        CloseA();
        CloseB();
    }
    unsigned a() const { return static_cast<unsigned>(a_); }
    unsigned b() const { return static_cast<unsigned>(b_); }
    void CloseA() {
        if (a_ >= 0) ::close(a_);
        a_ = -1;
    }
    void CloseB() {
        if (b_ >= 0) ::close(b_);
        b_ = -1;
    }
    // Write - put raw bytes on end a
    void Write(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(a_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            ASSERT_GT(n, 0);
            done += static_cast<size_t>(n);
        }
    }
    // Offer - put raw bytes on end a until done or the peer stops reading
    void Offer(const std::string& bytes) {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::send(a_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return;
            done += static_cast<size_t>(n);
        }
    }
    // DrainB - close end a for writing and read all that end b receives
    std::string DrainB() {
        ::shutdown(a_, SHUT_WR);
        std::string out;
        char buf[4096];
        for (;;) {
            ssize_t n = ::recv(b_, buf, sizeof buf, 0);
            if (n <= 0) break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

  protected:
    int a_ = -1;
    int b_ = -1;
};

class SocketPair : public ConnectedPair {
  public:
    SocketPair() {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0) {
            a_ = fds[0];
            b_ = fds[1];
        }
    }
};

class LoopbackPair : public ConnectedPair {
  public:
    LoopbackPair() {
        int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            if (listener >= 0) ::close(listener);
            return;
        }
        a_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::connect(a_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            b_ = ::accept(listener, nullptr, nullptr);
        ::close(listener);
    }
};

// MakeLink - a fresh connection: loopback TCP when tcp, else a socketpair
inline std::unique_ptr<ConnectedPair> MakeLink(bool tcp) {
    if (tcp) return std::make_unique<LoopbackPair>();
    return std::make_unique<SocketPair>();
}
