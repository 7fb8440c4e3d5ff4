// settings.h - the shop settings: process globals every page reads.
//
// Loaded once per request by loadSettings(), first thing in cgiMain and
// before any output, from the two binary records in the working directory
// (the cgi directory): the shop-look record "vesk.ini" and the net record
// "net.ini". Read-only afterwards.
//
//   PATH        the edition's own URL: the net record's path + "vesk.exe"
//               (English edition: + "veske.exe"); action of every form
//   PATH1       the other edition's URL (the language box only)
//   URL         base URL of pictures and help pages; SKLEPINDEX start page
//   MAILSERVER, PMAILTO, FMAILTO, KMAILTO (both copies of PMAILTO)
//   MAXTOWKOSZ  quantity limit of one addition to the basket
//   the 16 look integers, WALUTA, NAMES (captions the edition shows),
//   NAMES1 (English captions as stored) and the 25 colours.
//
// Contract: a missing or short record leaves its globals empty and zero, not
// an error. Texts are std::string, cut at their field width, so nothing
// derived from them (PATH plus a program name) can overflow. WALUTA and NAMES
// are converted from Windows-1250 to ISO-8859-2; colours are kept as stored.
// L_KOLUMN_BRANZ and KWANT below 1 become 1 (the goods lists divide by them).
#pragma once

#include <array>
#include <string>

#include "foundation/binini.h"

// Net record and what derives from it.
extern std::string PATH, PATH1, URL, SKLEPINDEX, MAILSERVER, PMAILTO, FMAILTO, KMAILTO;
extern int MAXTOWKOSZ;

// Shop-look record, in record order.
extern int L_KOLUMN_BRANZ, WRILE, WRSZER, WRWYS, BRSZER, BRWYS, TOWSZER, TOWWYS, TOWNSZER,
    TOWNWYS, MAXLENGTHINFO, KWANT, FLAG, FLAG_CENA, FLAG_HTML, HTABLE;
extern std::string WALUTA;
extern std::array<std::string, 7> NAMES, NAMES1;
extern std::string CINFO, CBACKINFO, CNAME, CBACKNAME, CKOD, CBACKKOD, CHURT, CBACKHURT, CDETAL,
    CBACKDETAL, CHURTBRUTTO, CBACKHURTBRUTTO, CDETALBRUTTO, CBACKDETALBRUTTO, CTABLE, CBACKT,
    CFONTT, CHEADER, CFONTHEADER, CBRANZA, CBACKBRANZA, CHEADERWIN, CFONTHEADERWIN, CBACKWIN,
    CFONTWIN;

// FLAG_HTML bits the page framework reads.
inline constexpr int kHtmlUp = 0x1;          // "up.htx" after the body tag
inline constexpr int kHtmlDown = 0x2;        // "down.htx" before the page end
inline constexpr int kHtmlHead = 0x4;        // "head.htx" inside the page head
inline constexpr int kHtmlNoHelp = 0x10;     // no help buttons
inline constexpr int kHtmlCatalogue = 0x20;  // catalogue only: no tab bar

// ShopSettingsFiles - the two settings files, open for the life of a request.
struct ShopSettingsFiles {
    BININI look{"vesk.ini", "rb"};
    BININI net{"net.ini", "rb"};
};

// loadSettings - clears the globals, then fills them from the open files.
void loadSettings(ShopSettingsFiles &files);
