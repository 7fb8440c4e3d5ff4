// slog.cpp - the servers' log "update.log" (see slog.h).
#include "transfer/slog.h"

#include <cstdarg>
#include <cstdio>

// slog - opened on first use, closed at program end
Tempfile& slog() {
    static Tempfile log(kLogFile, "a+", false);
    return log;
}

// logLine - format into the log and flush
void logLine(const char* format, ...) {
    if (LogHush::active()) return;
    FILE* f = slog();
    if (f == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fflush(f);
}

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
