// slog.h - "update.log", the log every server exchange is written to.
//
// Interface:
//   slog()                     the Tempfile on "update.log" (mode "a+", kept)
//   logLine(format, ...)       one formatted line into it
//   lastLogLineIs(line)        whether line (ending in its line end) is the
//                              log's last line
//   LogHush hush;              while one lives, logLine writes nothing
//   peerText(text)             a text from the peer as the log shows it:
//                              each control byte (0x00-0x1F, 0x7F) as
//                              "\xNN", every other byte as it stands
//
// Contract: the log is opened in the working directory on the first call,
// which serverMain makes before anything else (a shop request that finishes
// a publishing cut short makes it from the update directory), and closed
// when the program ends. Every line is flushed as it is written, so a process ended by a signal
// or by a fork's parent leaves no line unwritten and none written twice, and
// the lines of several server processes sharing the file never split. Log
// lines are Windows-1250; outside data goes in as an argument, never as the
// format, and a text from the peer (a version text, a name) goes in through
// peerText, so it can neither end its line nor forge another. A log that
// cannot be opened loses its lines silently.
#pragma once

#include <string>

#include "foundation/tempfile.h"

// kLogFile - the servers' log in the update directory
inline constexpr char kLogFile[] = "update.log";

// slog - the open log
Tempfile& slog();

// logLine - append one formatted line and flush it
void logLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// lastLogLineIs - the log ends with line, which starts a line of its own
bool lastLogLineIs(const char* line);

// LogHush - for its scope, the log's lines are dropped: a caller that
// reports a whole step in one line of its own runs the step's code so
class LogHush {
  public:
    LogHush();
    ~LogHush();
    LogHush(const LogHush&) = delete;
    LogHush& operator=(const LogHush&) = delete;
    // active - some LogHush lives
    static bool active() { return alive_ > 0; }

  private:
    static int alive_;
};

// peerText - text with its control bytes escaped for the log
std::string peerText(const std::string& text);
