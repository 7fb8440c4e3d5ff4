// procstart.cpp - a process's start time read from /proc (see procstart.h).
#include "foundation/procstart.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// the start time is the 22nd field; the first after the command name is the 3rd
constexpr int kStartField = 22 - 3;
// more than any stat line's fields up to the start time, whatever the name
constexpr std::size_t kStatRead = 1024;

}  // namespace

// startTimeFromStat - count the fields after the last ')', take the start time's digits
long long startTimeFromStat(const char* text, std::size_t len) {
    if (text == nullptr) return -1;
    std::size_t i = len;
    while (i > 0 && text[i - 1] != ')') --i;
    if (i == 0) return -1;
    for (int field = 0;; ++field) {
        if (i >= len || text[i] != ' ') return -1;
        ++i;
        const std::size_t start = i;
        while (i < len && text[i] != ' ' && text[i] != '\n') ++i;
        if (i == start) return -1;
        if (field < kStartField) continue;
        long long ticks = 0;
        for (std::size_t k = start; k < i; ++k) {
            if (text[k] < '0' || text[k] > '9') return -1;
            if (ticks > (0x7fffffffffffffffLL - 9) / 10) return -1;
            ticks = ticks * 10 + (text[k] - '0');
        }
        return ticks;
    }
}

// processStartTime - /proc/<pid>/stat read in one go and parsed
long long processStartTime(long pid) {
    if (pid <= 0) return -1;
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[kStatRead];
    std::size_t len = 0;
    while (len < sizeof text) {
        const ssize_t n = ::read(fd, text + len, sizeof text - len);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        len += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return startTimeFromStat(text, len);
}
