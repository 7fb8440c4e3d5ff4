// small.h - byte-string and line helpers shared by every program.
//
// Interface (all strings zero-terminated, all work in place unless stated):
//   setmem(buf, length, value)      length bytes of buf set to value
//   strupr(s)                       a..z become A..Z; every other byte stays
//   strrep(s, from, to)             every `from` becomes `to`, first to last
//   strcxc(s, from, to)             the same, scanning from the last character
//   strcnt(s, c)                    occurrences of c in s (0 for a null s)
//   strwos(out, in)                 in without blanks and tabs (out may be in)
//   firstchar(s)                    first byte not blank/tab/newline, else 0
//   safestrncpy(dst, src, n)        at most n-1 bytes, zero-padded to n bytes
//   fscanline(f, buf, n)            one line into buf (see below)
//   CurrentLinuxDateTime()          from foundation/clock.h
//
// Contract: nothing depends on a locale or a code page: "letter" means the
// bytes a..z only, so the Polish letters of both code pages are left alone.
// A null pointer is treated as an empty string and nothing is written
// through it. The helpers report nothing.
//
// fscanline reads up to n-1 bytes of one line, consuming but not storing the
// newline, and terminates buf. It returns -1 when it stopped at the end of
// the file (so a last line without a newline comes back with -1), otherwise
// the room left in buf: 0 when the line filled it (the rest of that line is
// returned by the next call), n-1 for an empty line.
#pragma once

#include <cstdio>

#include "foundation/clock.h"

// setmem - set length bytes of buf to value (length before value)
void setmem(void* buf, int length, int value);

// strupr - turn the bytes a..z of s into A..Z; returns s
char* strupr(char* s);

// strrep - replace every `from` in s by `to`, first character to last
void strrep(char* s, char from, char to);

// strcxc - replace every `from` in s by `to`, last character to first
void strcxc(char* s, char from, char to);

// strcnt - number of occurrences of c in s; 0 for a null s
int strcnt(const char* s, char c);

// strwos - copy in to out without blanks and tabs; out may be the same buffer
void strwos(char* out, const char* in);

// firstchar - first byte of s that is not a blank, tab or newline; 0 if none
char firstchar(const char* s);

// safestrncpy - copy at most n-1 bytes, zero-fill dst up to n bytes; returns dst
char* safestrncpy(char* dst, const char* src, int n);

// fscanline - read one line of at most n-1 bytes; -1 at end of file, else room left
int fscanline(FILE* f, char* buf, int n);
