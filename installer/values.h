// values.h - the values of "install.ini" as the installer takes them.
//
// Interface:
//   kRoom                          room of a path or URL value, terminator included
//   kKeys                          every key, the room the installer gives its
//                                  value and the longest value its use holds
//   needValue(ini, key, buf, room) the value into buf, or the message naming
//                                  the missing key printed: false
//   leadingNumber(text)            an optional sign and the leading digits
//                                  (0 when none), held in the int range
//   checkValues(ini)               (inst.h) every present value within its
//                                  limit, the joined ones too, IndexHtml a
//                                  bare file name of no installation file,
//                                  VNDir and HTMLDir relative without ".."
//
// Contract: values come from the administrator's file; they are never cut
// silently: a value that would not fit is refused by checkValues before
// anything is written, so needValue never cuts one either.
#pragma once

#include <cstddef>

#include "installer/ini.h"

inline constexpr int kRoom = 256;

// Prefix of the net record's PATH before VNDir.
inline constexpr char kCgiPrefix[] = "/cgi-bin/";

// ValueKey - one key of "install.ini"
struct ValueKey {
    const char* key;
    int room;      // bytes the installer reads it into
    size_t limit;  // longest value its own use holds
};

// Widths of the settings fields, less their terminator.
inline constexpr size_t kNetText = 127;   // PATH, URL, MAILSERVER, PMAILTO; upload MAILTO, MAILSERVER
inline constexpr size_t kShortText = 63;  // SKLEPINDEX, SERVER_IP_ADDR
inline constexpr size_t kHtmlPath = 255;  // upload HTML_PATH

// The keys in the order the installer asks for them.
inline constexpr ValueKey kKeys[] = {
    {"CgiBinPath", kRoom, kRoom - 1}, {"VNDir", kRoom, kNetText - (sizeof kCgiPrefix - 1)},
    {"HtdocsPath", kRoom, kRoom - 1}, {"HTMLDir", kRoom, kRoom - 1},
    {"AlarmVN", 128, kNetText},       {"UrlVN", kRoom, kNetText},
    {"IPHost", 64, kShortText},       {"IndexHtml", 64, kShortText},
    {"MailSerwer", 128, kNetText},    {"RootVN", 128, kNetText},
    {"MaxTow", kRoom, kRoom - 1},
};

// needValue - the value of key, or its missing-key message
bool needValue(const INIFile& ini, const char* key, char* buf, int room);

// leadingNumber - sign and leading digits of text, clamped to int
int leadingNumber(const char* text);
