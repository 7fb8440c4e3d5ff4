// errlog.cpp - formatted messages appended to a named log file.

#include "foundation/errlog.h"

#include <cstdio>
#include <cstdlib>

// vErrLogRet - open for appending, write the formatted message, close
void vErrLogRet(const char* file, const char* format, va_list args) {
    if (file == nullptr || format == nullptr) return;
    FILE* f = std::fopen(file, "a");
    if (f == nullptr) return;
    std::vfprintf(f, format, args);
    std::fclose(f);
}

// errLogRet - append one formatted message
void errLogRet(const char* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vErrLogRet(file, format, args);
    va_end(args);
}

// errLogBye - append the message and the exit line, then end the process
void errLogBye(const char* file, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vErrLogRet(file, format, args);
    va_end(args);
    errLogRet(file, "%s", "errLOG: exit\n");
    std::exit(1);
}
