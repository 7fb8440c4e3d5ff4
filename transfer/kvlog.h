// kvlog.h - the synchronisation traces: "slave.log" on the server side,
// "proxy.log" on the manager side.
//
// Interface:
//   kSlaveLogName, kProxyLogName   the file names (relative to the working
//                                  directory, appended to, never truncated)
//   kvLog(f, format, ...)          one formatted piece, flushed at once
//
// Contract: every piece is flushed as it is written, so two streams on the
// same log (the run's own and the order registry's line) interleave in
// program order, and a run that ends by an error leaves its trace up to
// that point. A null stream (a log that could not be opened) writes nothing:
// the trace is never a reason to stop a synchronisation.
#pragma once

#include <cstdio>

inline constexpr char kSlaveLogName[] = "slave.log";
inline constexpr char kProxyLogName[] = "proxy.log";

// kvLog - write one formatted piece to f and flush it
void kvLog(FILE* f, const char* format, ...) __attribute__((format(printf, 2, 3)));
