// slog_tail.cpp - the log's last line read back, and scopes without log
// lines (see slog.h).
#include "transfer/slog.h"

#include <cstdio>
#include <cstring>
#include <string>

// lastLogLineIs - the log's tail read back, with the line end before it
bool lastLogLineIs(const char* line) {
    FILE* f = slog();
    if (f == nullptr) return false;
    const long n = static_cast<long>(std::strlen(line));
    if (std::fseek(f, 0, SEEK_END) != 0) return false;
    const long size = std::ftell(f);
    bool same = false;
    if (size >= n) {
        const long from = size > n ? size - n - 1 : 0;
        std::string tail(static_cast<size_t>(size - from), '\0');
        if (std::fseek(f, from, SEEK_SET) == 0 && std::fread(tail.data(), 1, tail.size(), f) == tail.size())
            same =
                (size == n || tail[0] == '\n') && std::memcmp(tail.data() + (tail.size() - n), line, n) == 0;
    }
    // A read may not be followed by a write without a positioning between them.
    std::fseek(f, 0, SEEK_END);
    return same;
}

int LogHush::alive_ = 0;

// LogHush - one more scope without log lines
LogHush::LogHush() { ++alive_; }

// ~LogHush - one fewer
LogHush::~LogHush() { --alive_; }
