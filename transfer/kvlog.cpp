// kvlog.cpp - trace pieces and list lines (see kvlog.h).
#include "transfer/kvlog.h"

#include <cstdarg>

// kvLog - vfprintf, then fflush; nothing on a null stream
void kvLog(FILE* f, const char* format, ...) {
    if (f == nullptr) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(f, format, ap);
    va_end(ap);
    std::fflush(f);
}

// kvLogEntry - vfprintf alone; nothing on a null stream
void kvLogEntry(FILE* f, const char* format, ...) {
    if (f == nullptr) return;
    va_list ap;
    va_start(ap, format);
    std::vfprintf(f, format, ap);
    va_end(ap);
}

// kvFlush - fflush; nothing on a null stream
void kvFlush(FILE* f) {
    if (f != nullptr) std::fflush(f);
}
