// errlog.h - appending formatted messages to a named text log.
//
// Interface:
//   errLogRet(file, format, ...)  appends one message to `file` and returns
//   errLogBye(file, format, ...)  the same, then "errLOG: exit\n", then ends
//                                 the process with status 1
//
// Contract: the file is opened for appending ("a", created when missing),
// written and closed on every call, so a message is on disk when the call
// returns and concurrent writers interleave only whole calls. No newline is
// added: callers end their formats with "\n". The format is a printf format
// checked by the compiler; outside data goes in as an argument ("%s"), never
// as the format. A file that cannot be opened loses the message silently.
#pragma once

#include <cstdarg>

// errLogRet - append one formatted message to file
void errLogRet(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));

// vErrLogRet - errLogRet with the arguments as a va_list
void vErrLogRet(const char* file, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// errLogBye - append one formatted message and "errLOG: exit\n", then exit(1)
[[noreturn]] void errLogBye(const char* file, const char* format, ...) __attribute__((format(printf, 2, 3)));
