// binini.cpp - reading and writing the binary settings records.
//
// A record is read into a scratch block first and copied into the image and
// the destinations only when the whole record arrived, so a short or missing
// file leaves every setting as it was. Texts leave a field only up to its
// terminator and never more than the field's width less one.
#include "foundation/binini.h"

#include <cstring>
#include <iterator>

namespace {

// textOut - copies a record text into a destination of the field's width.
template <size_t N>
void textOut(char* dst, const char (&field)[N]) {
    if (dst == nullptr) return;
    size_t n = strnlen(field, N - 1);
    std::memcpy(dst, field, n);
    dst[n] = '\0';
}

// intOut - copies a record integer into its destination.
void intOut(int* dst, int32_t value) {
    if (dst != nullptr) *dst = value;
}

// textIn - sets a field: the text cut to width less one, zeros behind it.
template <size_t N>
void textIn(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    if (text == nullptr) return;
    std::memcpy(field, text, strnlen(text, N - 1));
}

}  // namespace

// BININI - opens the file; reading waits for readAll.
BININI::BININI(const char* path, const char* mode)
    : file(path && mode ? std::fopen(path, mode) : nullptr), isOpen(file != nullptr) {}

// readImage - one whole record from the current position, copied into the
// image only when all of it arrived.
template <typename Record>
bool BININI::readImage(Record& image) {
    if (!isOpen) return false;
    Record block{};
    if (std::fread(&block, 1, sizeof block, file.get()) != sizeof block) return false;
    image = block;
    return true;
}

// writeRecord - rewinds and writes one whole record image, flushed.
int BININI::writeRecord(const void* block, size_t size) {
    if (!isOpen) return -1;
    std::rewind(file.get());
    if (std::fwrite(block, 1, size, file.get()) != size) return -1;
    // A full disk shows itself only when the buffer goes out.
    if (std::fflush(file.get()) != 0) return -1;
    return 1;
}

// readAll - the net record.
int BININI::readAll(char* PATH, char* URL, char* SKLEPINDEX, char* MAILSERVER, char* PMAILTO,
                    int* MAXTOWKOSZ) {
    if (!readImage(net)) return -1;
    textOut(PATH, net.PATH);
    textOut(URL, net.URL);
    textOut(SKLEPINDEX, net.SKLEPINDEX);
    textOut(MAILSERVER, net.MAILSERVER);
    textOut(PMAILTO, net.PMAILTO);
    intOut(MAXTOWKOSZ, net.MAXTOWKOSZ);
    return 1;
}

// readAll - the shop-look record; integers and colours go out in record order.
int BININI::readAll(int* L_KOLUMN_BRANZ, int* WRILE, int* WRSZER, int* WRWYS, int* BRSZER, int* BRWYS,
                    int* TOWSZER, int* TOWWYS, int* TOWNSZER, int* TOWNWYS, int* MAXLENGTHINFO, int* KWANT,
                    int* FLAG, int* FLAG_CENA, int* FLAG_HTML, int* HTABLE, char* WALUTA, char (*NAMES)[40],
                    char (*NAMES1)[40], char* CINFO, char* CBACKINFO, char* CNAME, char* CBACKNAME,
                    char* CKOD, char* CBACKKOD, char* CHURT, char* CBACKHURT, char* CDETAL, char* CBACKDETAL,
                    char* CHURTBRUTTO, char* CBACKHURTBRUTTO, char* CDETALBRUTTO, char* CBACKDETALBRUTTO,
                    char* CTABLE, char* CBACKT, char* CFONTT, char* CHEADER, char* CFONTHEADER, char* CBRANZA,
                    char* CBACKBRANZA, char* CHEADERWIN, char* CFONTHEADERWIN, char* CBACKWIN,
                    char* CFONTWIN) {
    if (!readImage(look)) return -1;
    int* const ints[] = {L_KOLUMN_BRANZ, WRILE,   WRSZER,        WRWYS, BRSZER, BRWYS,     TOWSZER,   TOWWYS,
                         TOWNSZER,       TOWNWYS, MAXLENGTHINFO, KWANT, FLAG,   FLAG_CENA, FLAG_HTML, HTABLE};
    static constexpr int32_t veskini::*kInts[] = {
        &veskini::L_KOLUMN_BRANZ, &veskini::WRILE,     &veskini::WRSZER,        &veskini::WRWYS,
        &veskini::BRSZER,         &veskini::BRWYS,     &veskini::TOWSZER,       &veskini::TOWWYS,
        &veskini::TOWNSZER,       &veskini::TOWNWYS,   &veskini::MAXLENGTHINFO, &veskini::KWANT,
        &veskini::FLAG,           &veskini::FLAG_CENA, &veskini::FLAG_HTML,     &veskini::HTABLE};
    static_assert(std::size(ints) == std::size(kInts));
    for (size_t i = 0; i < std::size(kInts); ++i) intOut(ints[i], look.*kInts[i]);

    textOut(WALUTA, look.WALUTA);
    for (int i = 0; i < 7; ++i) {
        if (NAMES != nullptr) textOut(NAMES[i], look.NAMES[i]);
        if (NAMES1 != nullptr) textOut(NAMES1[i], look.NAMES1[i]);
    }

    char* const colours[] = {CINFO,       CBACKINFO,       CNAME,          CBACKNAME,        CKOD,
                             CBACKKOD,    CHURT,           CBACKHURT,      CDETAL,           CBACKDETAL,
                             CHURTBRUTTO, CBACKHURTBRUTTO, CDETALBRUTTO,   CBACKDETALBRUTTO, CTABLE,
                             CBACKT,      CFONTT,          CHEADER,        CFONTHEADER,      CBRANZA,
                             CBACKBRANZA, CHEADERWIN,      CFONTHEADERWIN, CBACKWIN,         CFONTWIN};
    static constexpr char(veskini::*kColours[])[8] = {&veskini::CINFO,          &veskini::CBACKINFO,
                                                      &veskini::CNAME,          &veskini::CBACKNAME,
                                                      &veskini::CKOD,           &veskini::CBACKKOD,
                                                      &veskini::CHURT,          &veskini::CBACKHURT,
                                                      &veskini::CDETAL,         &veskini::CBACKDETAL,
                                                      &veskini::CHURTBRUTTO,    &veskini::CBACKHURTBRUTTO,
                                                      &veskini::CDETALBRUTTO,   &veskini::CBACKDETALBRUTTO,
                                                      &veskini::CTABLE,         &veskini::CBACKT,
                                                      &veskini::CFONTT,         &veskini::CHEADER,
                                                      &veskini::CFONTHEADER,    &veskini::CBRANZA,
                                                      &veskini::CBACKBRANZA,    &veskini::CHEADERWIN,
                                                      &veskini::CFONTHEADERWIN, &veskini::CBACKWIN,
                                                      &veskini::CFONTWIN};
    static_assert(std::size(colours) == std::size(kColours));
    for (size_t i = 0; i < std::size(kColours); ++i) textOut(colours[i], look.*kColours[i]);
    return 1;
}

// readAll - the upload record.
int BININI::readAll(char* MAILTO, char* MAILSERVER, char* SERVER_IP_ADDR, char* HTML_PATH) {
    if (!readImage(up)) return -1;
    textOut(MAILTO, up.MAILTO);
    textOut(MAILSERVER, up.MAILSERVER);
    textOut(SERVER_IP_ADDR, up.SERVER_IP_ADDR);
    textOut(HTML_PATH, up.HTML_PATH);
    return 1;
}

// writeNetAll - the net record image, 580 bytes at offset 0.
int BININI::writeNetAll() { return writeRecord(&net, sizeof net); }

// writeAllUp - the upload record image, 576 bytes at offset 0.
int BININI::writeAllUp() { return writeRecord(&up, sizeof up); }

// setPath - net PATH.
void BININI::setPath(const char* text) { textIn(net.PATH, text); }
// setURL - net URL.
void BININI::setURL(const char* text) { textIn(net.URL, text); }
// setIndex - net SKLEPINDEX.
void BININI::setIndex(const char* text) { textIn(net.SKLEPINDEX, text); }
// setMailServer - net MAILSERVER.
void BININI::setMailServer(const char* text) { textIn(net.MAILSERVER, text); }
// setMailTo - net PMAILTO.
void BININI::setMailTo(const char* text) { textIn(net.PMAILTO, text); }
// setMaxTowKosz - net MAXTOWKOSZ.
void BININI::setMaxTowKosz(int value) { net.MAXTOWKOSZ = value; }
// setMailToUp - upload MAILTO.
void BININI::setMailToUp(const char* text) { textIn(up.MAILTO, text); }
// setMailServerUp - upload MAILSERVER.
void BININI::setMailServerUp(const char* text) { textIn(up.MAILSERVER, text); }
// setServerIP - upload SERVER_IP_ADDR.
void BININI::setServerIP(const char* text) { textIn(up.SERVER_IP_ADDR, text); }
// setHtmlPath - upload HTML_PATH.
void BININI::setHtmlPath(const char* text) { textIn(up.HTML_PATH, text); }
