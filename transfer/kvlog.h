// kvlog.h - the synchronisation traces: "slave.log" on the server side,
// "proxy.log" on the manager side.
//
// Interface:
//   kSlaveLogName, kProxyLogName   the file names (relative to the working
//                                  directory, appended to, never truncated)
//   kvLog(f, format, ...)          one formatted piece, flushed at once
//   kvLogEntry(f, format, ...)     one line of a list, buffered: the caller
//                                  flushes after the list (kvFlush)
//   kvFlush(f)                     flush what is buffered
//
// Contract: every piece and every whole list is flushed before the run acts
// on it, so two streams on the same log (the run's own and the order
// registry's line) interleave in program order, and a run that ends by an
// error leaves its trace up to that point; the lines of one list are not
// flushed one by one (a list may hold a whole file's keys). A null stream (a
// log that could not be opened) writes nothing: the trace is never a reason
// to stop a synchronisation.
#pragma once

#include <cstdio>

inline constexpr char kSlaveLogName[] = "slave.log";
inline constexpr char kProxyLogName[] = "proxy.log";

// kvLog - write one formatted piece to f and flush it
void kvLog(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

// kvLogEntry - write one formatted line to f, unflushed
void kvLogEntry(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));

// kvFlush - flush f (nothing on a null stream)
void kvFlush(FILE* f);
