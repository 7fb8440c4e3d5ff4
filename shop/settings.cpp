// settings.cpp - loading the shop settings from "vesk.ini" and "net.ini".
//
// The records are read through BININI into field-wide buffers and kept as
// strings. The English edition differs in three places only: it swaps the
// two program URLs, shows the English captions, and converts those instead.
#include "shop/settings.h"

#include <cstring>

#include "foundation/convert.h"
#include "foundation/edition.h"

std::string PATH, PATH1, URL, SKLEPINDEX, MAILSERVER, PMAILTO, FMAILTO, KMAILTO;
int MAXTOWKOSZ;

int L_KOLUMN_BRANZ, WRILE, WRSZER, WRWYS, BRSZER, BRWYS, TOWSZER, TOWWYS, TOWNSZER, TOWNWYS, MAXLENGTHINFO,
    KWANT, FLAG, FLAG_CENA, FLAG_HTML, HTABLE;
std::string WALUTA;
std::array<std::string, 7> NAMES, NAMES1;
std::string CINFO, CBACKINFO, CNAME, CBACKNAME, CKOD, CBACKKOD, CHURT, CBACKHURT, CDETAL, CBACKDETAL,
    CHURTBRUTTO, CBACKHURTBRUTTO, CDETALBRUTTO, CBACKDETALBRUTTO, CTABLE, CBACKT, CFONTT, CHEADER,
    CFONTHEADER, CBRANZA, CBACKBRANZA, CHEADERWIN, CFONTHEADERWIN, CBACKWIN, CFONTWIN;

namespace {

constexpr const char* kOwnProgram = velnora::kEnglish ? "veske.exe" : "vesk.exe";
constexpr const char* kOtherProgram = velnora::kEnglish ? "vesk.exe" : "veske.exe";

// The look record's integers and colours in record order, for one loop each.
int* const lookInts[] = {&L_KOLUMN_BRANZ, &WRILE,     &WRSZER,    &WRWYS,   &BRSZER,        &BRWYS,
                         &TOWSZER,        &TOWWYS,    &TOWNSZER,  &TOWNWYS, &MAXLENGTHINFO, &KWANT,
                         &FLAG,           &FLAG_CENA, &FLAG_HTML, &HTABLE};
std::string* const colours[] = {
    &CINFO,       &CBACKINFO,       &CNAME,          &CBACKNAME,        &CKOD,
    &CBACKKOD,    &CHURT,           &CBACKHURT,      &CDETAL,           &CBACKDETAL,
    &CHURTBRUTTO, &CBACKHURTBRUTTO, &CDETALBRUTTO,   &CBACKDETALBRUTTO, &CTABLE,
    &CBACKT,      &CFONTT,          &CHEADER,        &CFONTHEADER,      &CBRANZA,
    &CBACKBRANZA, &CHEADERWIN,      &CFONTHEADERWIN, &CBACKWIN,         &CFONTWIN};
static_assert(std::size(lookInts) == 16 && std::size(colours) == 25);

// text - a field-wide buffer as a string, cut at its zero or its width
template <std::size_t N>
std::string text(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// clearSettings - every global back to its program-start value
void clearSettings() {
    for (std::string* s :
         {&PATH, &PATH1, &URL, &SKLEPINDEX, &MAILSERVER, &PMAILTO, &FMAILTO, &KMAILTO, &WALUTA})
        s->clear();
    MAXTOWKOSZ = 0;
    for (int* i : lookInts) *i = 0;
    for (auto& n : NAMES) n.clear();
    for (auto& n : NAMES1) n.clear();
    for (std::string* c : colours) c->clear();
}

// loadNet - the net record and the URLs and mail addresses derived from it
void loadNet(BININI& file) {
    netini r{};
    int max = 0;
    if (file.readAll(r.PATH, r.URL, r.SKLEPINDEX, r.MAILSERVER, r.PMAILTO, &max) == 1) {
        PATH = text(r.PATH);
        URL = text(r.URL);
        SKLEPINDEX = text(r.SKLEPINDEX);
        MAILSERVER = text(r.MAILSERVER);
        PMAILTO = text(r.PMAILTO);
        MAXTOWKOSZ = max;
    }
    PATH1 = PATH + kOtherProgram;
    PATH += kOwnProgram;
    KMAILTO = PMAILTO;
    FMAILTO = PMAILTO;
}

// loadLook - the shop-look record, the edition's captions, the clamps
void loadLook(BININI& file) {
    veskini r{};
    int v[16] = {};
    char c[25][8] = {};
    if (file.readAll(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10], &v[11],
                     &v[12], &v[13], &v[14], &v[15], r.WALUTA, r.NAMES, r.NAMES1, c[0], c[1], c[2], c[3],
                     c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13], c[14], c[15], c[16],
                     c[17], c[18], c[19], c[20], c[21], c[22], c[23], c[24]) == 1) {
        for (int i = 0; i < 16; i++) *lookInts[i] = v[i];
        WALUTA = text(r.WALUTA);
        for (int i = 0; i < 7; i++) {
            NAMES[i] = text(r.NAMES[i]);
            NAMES1[i] = text(r.NAMES1[i]);
        }
        for (int i = 0; i < 25; i++) *colours[i] = text(c[i]);
    }
    if (velnora::kEnglish) NAMES = NAMES1;
    if (L_KOLUMN_BRANZ < 1) L_KOLUMN_BRANZ = 1;
    if (KWANT < 1) KWANT = 1;
    CONVERT convert;
    convert.winToIso(WALUTA.data(), WALUTA.size());
    for (auto& n : NAMES) convert.winToIso(n.data(), n.size());
}

}  // namespace

void loadSettings(ShopSettingsFiles& files) {
    clearSettings();
    loadNet(files.net);
    loadLook(files.look);
}
