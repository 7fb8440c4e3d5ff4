// itoa.cpp - decimal text of an int.

#include "foundation/itoa.h"

#include <cstdio>

// itoaU - "%d" of value into buf, whatever the radix
int itoaU(int value, char* buf, int /*radix*/) {
    if (buf == nullptr) return 0;
    return std::snprintf(buf, kItoaBufSize, "%d", value);
}
