// slog.cpp - the servers' log "update.log" (see slog.h).
#include "transfer/slog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {
int hushes = 0;  // LogHush objects alive
}  // namespace

// slog - opened on first use, closed at program end
Tempfile& slog() {
    static Tempfile log(kLogFile, "a+", false);
    return log;
}

// logLine - format into the log and flush
void logLine(const char* format, ...) {
    if (hushes > 0) return;
    FILE* f = slog();
    if (f == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fflush(f);
}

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

// LogHush - one more scope without log lines
LogHush::LogHush() { ++hushes; }

// ~LogHush - one fewer
LogHush::~LogHush() { --hushes; }

// peerText - "\xNN" for each control byte
std::string peerText(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c != 0x7F) {
            out += ch;
            continue;
        }
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 0x0F];
    }
    return out;
}
