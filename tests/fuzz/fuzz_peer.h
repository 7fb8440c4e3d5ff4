// fuzz_peer.h - a peer that has said everything: the fuzz input waiting on
// a socket for the code under test to read.
//
//   int fds[2];
//   if (!fuzzPeerSocket(bytes, len, fds)) return 0;
//   ... read from fds[1] ...
//
// fuzzPeerSocket makes a connected socket pair, writes the len bytes to
// fds[0] and closes that end for writing, so the reader meets the end of the
// stream after them. The caller closes both descriptors. Inputs must stay
// below the socket buffer (the write does not wait for a reader).
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>

// fuzzPeerSocket - the pair with the input written to end 0; false when none was made
inline bool fuzzPeerSocket(const char* bytes, size_t len, int fds[2]) {
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return false;
  size_t done = 0;
  while (done < len) {
    ssize_t n = ::send(fds[0], bytes + done, len - done, MSG_NOSIGNAL);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::shutdown(fds[0], SHUT_WR);
  return true;
}
