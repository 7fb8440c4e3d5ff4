// convert.h - text conversion between Windows-1250 and ISO-8859-2.
//
// The manager writes every table text in Windows-1250; the Polish shop's
// pages are ISO-8859-2. The two code pages place six Polish letters (Ś Ź ś ź
// Ą ą) on different bytes and agree on every other byte.
//
// Interface:
//   CONVERT c;
//   c.winToIso(text) / c.isoToWin(text)       zero-terminated text, in place
//   c.winToIso(data, len) / c.isoToWin(...)   exactly len bytes, zeros included
//                                             (a page part with no terminator)
//   c.winToIsoField(field, width) / ...       a fixed-width record field: up
//                                             to its zero byte or its width,
//                                             whichever comes first
//   CONVERT::winToIsoByte(b) / isoToWinByte(b) one byte through the map
//
// Contract: each map is one-way, not an exchange: winToIso turns 8C 8F 9C 9F
// A5 B9 into A6 AC B6 BC A1 B1 and leaves every other byte, A1 A6 AC B1 B6 BC
// included, as it is; isoToWin is the reverse map with the same property.
// Nothing is read or written outside the bytes named by the call; a null
// pointer is left alone.
#pragma once

#include <cstddef>

class CONVERT {
  public:
    // CONVERT - holds nothing; the maps are constants
    CONVERT() = default;

    // winToIso - Windows-1250 to ISO-8859-2, up to the terminating zero
    void winToIso(char* text) const;
    // isoToWin - ISO-8859-2 to Windows-1250, up to the terminating zero
    void isoToWin(char* text) const;

    // winToIso - Windows-1250 to ISO-8859-2 over exactly len bytes
    void winToIso(char* data, std::size_t len) const;
    // isoToWin - ISO-8859-2 to Windows-1250 over exactly len bytes
    void isoToWin(char* data, std::size_t len) const;

    // winToIsoField - Windows-1250 to ISO-8859-2 inside a field of width bytes
    void winToIsoField(char* field, std::size_t width) const;
    // isoToWinField - ISO-8859-2 to Windows-1250 inside a field of width bytes
    void isoToWinField(char* field, std::size_t width) const;

    // winToIsoByte - the Windows-1250 to ISO-8859-2 map entry of one byte
    static unsigned char winToIsoByte(unsigned char b);
    // isoToWinByte - the ISO-8859-2 to Windows-1250 map entry of one byte
    static unsigned char isoToWinByte(unsigned char b);
};
