// sockio.cpp - exact-count send and receive, and the "OKOK" handshake.

#include "foundation/sockio.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

namespace {

const char kHandshake[4] = {'O', 'K', 'O', 'K'};

SlowLink* slowLink = nullptr;

// waitAgain - after a failed transfer call: true to call again (an interrupt,
// or a time-out the SlowLink in force waits out). A socket that does not
// block (or a call told not to) fails at once with the same error; nothing
// was waited for then, so that is no time-out.
bool waitAgain(unsigned sock, int flags, int& quiet) {
    if (errno == EINTR) return true;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (slowLink == nullptr || (flags & MSG_DONTWAIT) != 0) return false;
    const int mode = fcntl(static_cast<int>(sock), F_GETFL);
    if (mode < 0 || (mode & O_NONBLOCK) != 0) return false;
    return slowLink->Quiet(++quiet);
}

// moved - some bytes moved: the quiet count starts again
void moved(int& quiet) {
    quiet = 0;
    if (slowLink != nullptr) slowLink->Moved();
}

}  // namespace

// SetSlowLink - replace the SlowLink in force, returning the previous one
SlowLink* SetSlowLink(SlowLink* l) {
    SlowLink* previous = slowLink;
    slowLink = l;
    return previous;
}

// fullsend - send until every byte is out; -1 on a failed send
int fullsend(unsigned sock, const char* data, int len, int flags) {
    if (len <= 0) return 0;
    if (data == nullptr) return -1;
    int sent = 0;
    int quiet = 0;
    while (sent < len) {
        ssize_t n = ::send(static_cast<int>(sock), data + sent, static_cast<size_t>(len - sent),
                           flags | MSG_NOSIGNAL);
        if (n < 0) {
            if (waitAgain(sock, flags, quiet)) continue;
            return -1;
        }
        sent += static_cast<int>(n);
        moved(quiet);
    }
    return 0;
}

// fullrecv - receive until len bytes are in; -1 on failure or early close
int fullrecv(unsigned sock, char* buf, int len, int flags) {
    if (len <= 0) return 0;
    if (buf == nullptr) return -1;
    int got = 0;
    int quiet = 0;
    while (got < len) {
        ssize_t n = ::recv(static_cast<int>(sock), buf + got, static_cast<size_t>(len - got), flags);
        if (n < 0) {
            if (waitAgain(sock, flags, quiet)) continue;
            return -1;
        }
        if (n == 0) return -1;
        got += static_cast<int>(n);
        moved(quiet);
    }
    return 0;
}

// synchronize - send "OKOK" and expect the same four bytes back
bool synchronize(unsigned sock) {
    if (fullsend(sock, kHandshake, sizeof kHandshake, 0) != 0) return false;
    char answer[sizeof kHandshake];
    if (fullrecv(sock, answer, sizeof answer, 0) != 0) return false;
    return std::memcmp(answer, kHandshake, sizeof kHandshake) == 0;
}
