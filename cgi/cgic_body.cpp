// cgic_body.cpp - reading the request body before a deadline.
//
// The time left is taken afresh before every wait, so the deadline bounds
// the whole read however the bytes are spread over it. Interrupting signals
// resume the wait with the time that is left.
#include "cgi/cgic_body.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>

namespace {

using Steady = std::chrono::steady_clock;

// millisLeft - whole milliseconds until deadline, rounded up, at most INT_MAX.
int millisLeft(Steady::time_point deadline) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Steady::now()).count();
    if (left <= 0) return 0;
    return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

// readStream - a stream that never waits, read with fread.
bool readStream(FILE* in, char* data, size_t size) {
    size_t got = 0;
    while (got < size) {
        size_t n = std::fread(data + got, 1, size - got, in);
        if (n == 0) return false;
        got += n;
    }
    return true;
}

}  // namespace

// cgiReadBodyBytes - poll and read the descriptor until size bytes or the deadline.
bool cgiReadBodyBytes(FILE* in, char* data, size_t size, int deadlineMillis) {
    if (in == nullptr) return false;
    int fd = fileno(in);
    if (fd < 0) return readStream(in, data, size);
    Steady::time_point deadline = Steady::now() + std::chrono::milliseconds(deadlineMillis);
    size_t got = 0;
    while (got < size) {
        int left = millisLeft(deadline);
        if (left == 0) return false;
        pollfd waitFor{fd, POLLIN, 0};
        int ready = poll(&waitFor, 1, left);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        ssize_t n = read(fd, data + got, size - got);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}
