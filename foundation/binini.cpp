// binini.cpp - reading and writing the binary settings records.
//
// A record is read into a scratch block first and copied into the image and
// the destinations only when the whole record arrived, so a short or missing
// file leaves every setting as it was. Texts leave a field only up to its
// terminator and never more than the field's width less one.
#include "foundation/binini.h"

#include <cstring>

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

// readRecord - one whole record from the current position, or nothing.
bool BININI::readRecord(void* block, size_t size) {
  if (!isOpen) return false;
  return std::fread(block, 1, size, file.get()) == size;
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
  netini block{};
  if (!readRecord(&block, sizeof block)) return -1;
  net = block;
  textOut(PATH, net.PATH);
  textOut(URL, net.URL);
  textOut(SKLEPINDEX, net.SKLEPINDEX);
  textOut(MAILSERVER, net.MAILSERVER);
  textOut(PMAILTO, net.PMAILTO);
  intOut(MAXTOWKOSZ, net.MAXTOWKOSZ);
  return 1;
}

// readAll - the shop-look record.
int BININI::readAll(int* L_KOLUMN_BRANZ, int* WRILE, int* WRSZER, int* WRWYS, int* BRSZER,
                    int* BRWYS, int* TOWSZER, int* TOWWYS, int* TOWNSZER, int* TOWNWYS,
                    int* MAXLENGTHINFO, int* KWANT, int* FLAG, int* FLAG_CENA, int* FLAG_HTML,
                    int* HTABLE, char* WALUTA, char (*NAMES)[40], char (*NAMES1)[40],
                    char* CINFO, char* CBACKINFO, char* CNAME, char* CBACKNAME, char* CKOD,
                    char* CBACKKOD, char* CHURT, char* CBACKHURT, char* CDETAL,
                    char* CBACKDETAL, char* CHURTBRUTTO, char* CBACKHURTBRUTTO,
                    char* CDETALBRUTTO, char* CBACKDETALBRUTTO, char* CTABLE, char* CBACKT,
                    char* CFONTT, char* CHEADER, char* CFONTHEADER, char* CBRANZA,
                    char* CBACKBRANZA, char* CHEADERWIN, char* CFONTHEADERWIN, char* CBACKWIN,
                    char* CFONTWIN) {
  veskini block{};
  if (!readRecord(&block, sizeof block)) return -1;
  look = block;
  intOut(L_KOLUMN_BRANZ, look.L_KOLUMN_BRANZ);
  intOut(WRILE, look.WRILE);
  intOut(WRSZER, look.WRSZER);
  intOut(WRWYS, look.WRWYS);
  intOut(BRSZER, look.BRSZER);
  intOut(BRWYS, look.BRWYS);
  intOut(TOWSZER, look.TOWSZER);
  intOut(TOWWYS, look.TOWWYS);
  intOut(TOWNSZER, look.TOWNSZER);
  intOut(TOWNWYS, look.TOWNWYS);
  intOut(MAXLENGTHINFO, look.MAXLENGTHINFO);
  intOut(KWANT, look.KWANT);
  intOut(FLAG, look.FLAG);
  intOut(FLAG_CENA, look.FLAG_CENA);
  intOut(FLAG_HTML, look.FLAG_HTML);
  intOut(HTABLE, look.HTABLE);
  textOut(WALUTA, look.WALUTA);
  for (int i = 0; i < 7; ++i) {
    if (NAMES != nullptr) textOut(NAMES[i], look.NAMES[i]);
    if (NAMES1 != nullptr) textOut(NAMES1[i], look.NAMES1[i]);
  }
  textOut(CINFO, look.CINFO);
  textOut(CBACKINFO, look.CBACKINFO);
  textOut(CNAME, look.CNAME);
  textOut(CBACKNAME, look.CBACKNAME);
  textOut(CKOD, look.CKOD);
  textOut(CBACKKOD, look.CBACKKOD);
  textOut(CHURT, look.CHURT);
  textOut(CBACKHURT, look.CBACKHURT);
  textOut(CDETAL, look.CDETAL);
  textOut(CBACKDETAL, look.CBACKDETAL);
  textOut(CHURTBRUTTO, look.CHURTBRUTTO);
  textOut(CBACKHURTBRUTTO, look.CBACKHURTBRUTTO);
  textOut(CDETALBRUTTO, look.CDETALBRUTTO);
  textOut(CBACKDETALBRUTTO, look.CBACKDETALBRUTTO);
  textOut(CTABLE, look.CTABLE);
  textOut(CBACKT, look.CBACKT);
  textOut(CFONTT, look.CFONTT);
  textOut(CHEADER, look.CHEADER);
  textOut(CFONTHEADER, look.CFONTHEADER);
  textOut(CBRANZA, look.CBRANZA);
  textOut(CBACKBRANZA, look.CBACKBRANZA);
  textOut(CHEADERWIN, look.CHEADERWIN);
  textOut(CFONTHEADERWIN, look.CFONTHEADERWIN);
  textOut(CBACKWIN, look.CBACKWIN);
  textOut(CFONTWIN, look.CFONTWIN);
  return 1;
}

// readAll - the upload record.
int BININI::readAll(char* MAILTO, char* MAILSERVER, char* SERVER_IP_ADDR, char* HTML_PATH) {
  veskupini block{};
  if (!readRecord(&block, sizeof block)) return -1;
  up = block;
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
