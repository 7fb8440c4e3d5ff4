// slog.cpp - the servers' log "update.log".
#include "servers/slog.h"

#include <cstdarg>
#include <cstdio>

// slog - opened on first use, closed at program end
Tempfile& slog() {
    static Tempfile log(kLogFile, "a+", false);
    return log;
}

// logLine - format into the log and flush
void logLine(const char* format, ...) {
    FILE* f = slog();
    if (f == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(f, format, args);
    va_end(args);
    std::fflush(f);
}
