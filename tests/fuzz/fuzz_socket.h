// fuzz_socket.h - the fuzz bytes as what a peer sent over a connection.
//
//   PeerBytes link(bytes, len);   a connected socketpair: the bytes written
//                                 to end a, which is then closed for writing
//   link.ok()                     the pair was made
//   link.mine()                   end b, where the receiver under test reads
//   link.takeMine()               end b, now the caller's to close
//   (destruction)                 closes both ends
//
// Callers keep len below the socket buffer (a few tens of KiB), so the write
// completes before anyone reads; what the receiver answers on end b stays
// unread in end a. A pair that cannot be made reports ok() false, mine() -1.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

class PeerBytes {
  public:
    // PeerBytes - a socketpair with the bytes written to end a, closed for writing
    PeerBytes(const char* bytes, size_t len) {
        if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds_) != 0) {
            fds_[0] = fds_[1] = -1;
            return;
        }
        size_t done = 0;
        while (done < len) {
            ssize_t n = ::send(fds_[0], bytes + done, len - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::shutdown(fds_[0], SHUT_WR);
    }
    ~PeerBytes() {
        if (fds_[0] >= 0) ::close(fds_[0]);
        if (fds_[1] >= 0) ::close(fds_[1]);
    }
    PeerBytes(const PeerBytes&) = delete;
    PeerBytes& operator=(const PeerBytes&) = delete;

    // ok - the pair was made
    bool ok() const { return fds_[1] >= 0; }
    // mine - end b: the receiver's side
    int mine() const { return fds_[1]; }
    // takeMine - end b, handed over: code that closes it itself takes it
    int takeMine() {
        int fd = fds_[1];
        fds_[1] = -1;
        return fd;
    }

  private:
    int fds_[2];
};
