// procstart.h - when a process started, as the kernel counts it, so that a
// process ID worn by another process since can be told apart.
//
// Interface:
//   processStartTime(pid)          the start of the process pid, in clock
//                                  ticks since the boot (the 22nd field of
//                                  /proc/<pid>/stat); -1 when it cannot be
//                                  read (no such process, no /proc)
//   startTimeFromStat(text, len)   the same field from the bytes of such a
//                                  stat line; -1 when they hold none
//
// Contract: two processes that wore one ID one after the other have
// different start times (the ID space would have to wrap within one tick).
// The value belongs to this boot and to the PID namespace the caller sees
// /proc of: a process of another boot or another namespace is not found or
// is found as another. The command name in a stat line is the process's own
// choice and may hold spaces and parentheses, so the fields are counted
// from after the line's last ')', never by splitting the whole line.
#pragma once

#include <cstddef>

// processStartTime - pid's start in ticks since the boot; -1 when unknown
long long processStartTime(long pid);

// startTimeFromStat - the start time field of a /proc/<pid>/stat line; -1 when there is none
long long startTimeFromStat(const char* text, std::size_t len);
