// itoa.h - decimal text of an int, for the numbers on the shop's pages.
//
// Interface:
//   itoaU(value, buf, radix)  writes value as "%d" into buf, returns its length
//
// Contract: always decimal (the radix is ignored; the callers pass 10 or
// nothing they rely on); buf must hold kItoaBufSize bytes, the longest text
// ("-2147483648") with its terminator.
#pragma once

inline constexpr int kItoaBufSize = 12;

// itoaU - decimal text of value into buf; number of characters written
int itoaU(int value, char* buf, int radix);
