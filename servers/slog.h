// slog.h - "update.log", the log every server exchange is written to.
//
// Interface:
//   slog()                     the Tempfile on "update.log" (mode "a+", kept)
//   logLine(format, ...)       one formatted line into it
//
// Contract: the log is opened in the working directory on the first call,
// which serverMain makes before anything else, and closed when the program
// ends. Every line is flushed as it is written, so a process ended by a signal
// or by a fork's parent leaves no line unwritten and none written twice, and
// the lines of several server processes sharing the file never split. Log
// lines are Windows-1250; outside data goes in as an argument, never as the
// format. A log that cannot be opened loses its lines silently.
#pragma once

#include "foundation/tempfile.h"

// kLogFile - the servers' log in the update directory
inline constexpr char kLogFile[] = "update.log";

// slog - the open log
Tempfile& slog();

// logLine - append one formatted line and flush it
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
