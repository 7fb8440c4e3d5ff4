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
//   kFlag*, kCena*, kHtml*  the bits and values of FLAG, FLAG_CENA and
//               FLAG_HTML; clubMode() tells club prices on.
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
extern int L_KOLUMN_BRANZ, WRILE, WRSZER, WRWYS, BRSZER, BRWYS, TOWSZER, TOWWYS, TOWNSZER, TOWNWYS,
    MAXLENGTHINFO, KWANT, FLAG, FLAG_CENA, FLAG_HTML, HTABLE;
extern std::string WALUTA;
extern std::array<std::string, 7> NAMES, NAMES1;
extern std::string CINFO, CBACKINFO, CNAME, CBACKNAME, CKOD, CBACKKOD, CHURT, CBACKHURT, CDETAL, CBACKDETAL,
    CHURTBRUTTO, CBACKHURTBRUTTO, CDETALBRUTTO, CBACKDETALBRUTTO, CTABLE, CBACKT, CFONTT, CHEADER,
    CFONTHEADER, CBRANZA, CBACKBRANZA, CHEADERWIN, CFONTHEADERWIN, CBACKWIN, CFONTWIN;

// FLAG bits: the columns of goods lists and the goods card.
inline constexpr int kFlagCode = 0x1;             // goods code, caption 0
inline constexpr int kFlagName = 0x2;             // name with its choice button, caption 1
inline constexpr int kFlagInfo = 0x4;             // description, caption 2
inline constexpr int kFlagRetailNet = 0x8;        // caption 3
inline constexpr int kFlagWholesaleNet = 0x10;    // caption 4
inline constexpr int kFlagRetailGross = 0x20;     // caption 5
inline constexpr int kFlagWholesaleGross = 0x40;  // caption 6
inline constexpr int kFlagClubNet = 0x80;         // club mode: net, wholesale for members
inline constexpr int kFlagClubGross = 0x100;      // club mode: gross, wholesale for members

// clubMode - FLAG asks for club prices; the retail and wholesale bits are then not looked at
inline bool clubMode() { return (FLAG & (kFlagClubNet | kFlagClubGross)) != 0; }

// FLAG_HTML bits: options of the pages.
inline constexpr int kHtmlUp = 0x1;               // "up.htx" after the body tag
inline constexpr int kHtmlDown = 0x2;             // "down.htx" before the page end
inline constexpr int kHtmlHead = 0x4;             // "head.htx" inside the page head
inline constexpr int kHtmlMediaAutostart = 0x8;   // the card's media file starts by itself
inline constexpr int kHtmlNoHelp = 0x10;          // no help buttons
inline constexpr int kHtmlCatalogue = 0x20;       // catalogue only: no tab bar, no basket button
inline constexpr int kHtmlMailShop = 0x40;        // the order mail to the shop is sent
inline constexpr int kHtmlPrivateRecords = 0x80;  // private orders are written as records too
inline constexpr int kHtmlMailProducers = 0x100;  // the order mails to the producers are sent
inline constexpr int kHtmlMailCustomer = 0x200;   // the confirmation mail to the customer is sent
inline constexpr int kHtmlLanguageBox = 0x400;    // language box on the catalogue pages
inline constexpr int kHtmlPromotionsBox = 0x800;  // promotions box on the same pages
inline constexpr int kHtmlStock = 0x1000;         // stock on the card, lowered by orders
inline constexpr int kHtmlStockWarning = 0x2000;  // with kHtmlStock: warning after an addition
inline constexpr int kHtmlStockShort = 0x4000;    // available / not available, no numbers

// FLAG_CENA values: the unit price of basket lines, printouts and orders; any
// other value is taken as retail.
inline constexpr int kCenaRetail = 0;     // pti_price
inline constexpr int kCenaWholesale = 1;  // pti_price2
inline constexpr int kCenaClub = 2;       // pti_price2 for club members, else pti_price

// ShopSettingsFiles - the two settings files, open for the life of a request.
struct ShopSettingsFiles {
    BININI look{"vesk.ini", "rb"};
    BININI net{"net.ini", "rb"};
};

// loadSettings - clears the globals, then fills them from the open files.
void loadSettings(ShopSettingsFiles& files);
