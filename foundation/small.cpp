// small.cpp - byte-string and line helpers.
//
// Plain byte loops: no locale, no code page, no allocation.

#include "foundation/small.h"

#include <cstring>

// setmem - set length bytes of buf to value
void setmem(void* buf, int length, int value) {
    if (buf == nullptr || length <= 0) return;
    std::memset(buf, value, static_cast<size_t>(length));
}

// strupr - a..z to A..Z, every other byte unchanged
char* strupr(char* s) {
    if (s == nullptr) return s;
    for (char* p = s; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    }
    return s;
}

// strrep - replace from by to, first to last
void strrep(char* s, char from, char to) {
    if (s == nullptr || from == '\0') return;
    for (char* p = s; *p; ++p) {
        if (*p == from) *p = to;
    }
}

// strcxc - replace from by to, last to first
void strcxc(char* s, char from, char to) {
    if (s == nullptr || from == '\0') return;
    for (size_t i = std::strlen(s); i > 0; --i) {
        if (s[i - 1] == from) s[i - 1] = to;
    }
}

// strcnt - count the occurrences of c
int strcnt(const char* s, char c) {
    if (s == nullptr) return 0;
    int n = 0;
    for (const char* p = s; *p; ++p) {
        if (*p == c) ++n;
    }
    return n;
}

// strwos - copy without blanks and tabs
void strwos(char* out, const char* in) {
    if (out == nullptr) return;
    if (in == nullptr) {
        out[0] = '\0';
        return;
    }
    // The write position never passes the read position, so out == in is safe.
    char* w = out;
    for (const char* r = in; *r; ++r) {
        if (*r != ' ' && *r != '\t') *w++ = *r;
    }
    *w = '\0';
}

// firstchar - first byte that is not white space
char firstchar(const char* s) {
    if (s == nullptr) return '\0';
    for (const char* p = s; *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n') return *p;
    }
    return '\0';
}

// safestrncpy - bounded copy, zero-filled to n bytes
char* safestrncpy(char* dst, const char* src, int n) {
    if (dst == nullptr || n < 1) return dst;
    int i = 0;
    if (src != nullptr) {
        for (; i < n - 1 && src[i]; ++i) dst[i] = src[i];
    }
    std::memset(dst + i, 0, static_cast<size_t>(n - i));
    return dst;
}

// fscanline - one line, bounded by the buffer
int fscanline(FILE* f, char* buf, int n) {
    if (buf == nullptr || n < 1) return -1;
    int room = n - 1;
    int len = 0;
    bool atEnd = false;
    while (room > 0) {
        int c = (f != nullptr) ? std::fgetc(f) : EOF;
        if (c == EOF) {
            atEnd = true;
            break;
        }
        if (c == '\n') break;
        buf[len++] = static_cast<char>(c);
        --room;
    }
    buf[len] = '\0';
    return atEnd ? -1 : room;
}
