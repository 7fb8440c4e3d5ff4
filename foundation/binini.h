// binini.h - the binary settings records "net.ini", "vesk.ini", "veskup.ini".
//
// Each file holds one fixed-layout record from offset 0 and nothing else:
//   netini     (580 bytes)  the shop's addresses and mail settings, ASCII
//   veskini    (840 bytes)  the shop-look record made by the manager, Windows-1250
//   veskupini  (576 bytes)  the manager-link servers' mail, address and page dir
// Integers are int32 little-endian; a text is zero-terminated within its width.
//
// BININI opens one file and holds an image of each record; it reads or
// writes the one that belongs to that file, always as one whole block.
//   - readAll(...) reads a whole record from the stream and only then copies
//     every field out: 1 on success, -1 when the file did not open or holds
//     fewer bytes than the record (the destinations are then left alone).
//     Text destinations must be at least as wide as their field; a text with
//     no zero byte in its field is cut to the field's width less one, so the
//     copy always ends with its terminator inside the destination.
//   - the setters cut a text to its field's width less one and zero-fill the
//     rest of the field, so the same settings always give the same bytes.
//   - writeNetAll()/writeAllUp() rewind and write the whole image: 1 when all
//     of it reached the file, -1 otherwise (also when the file is not open).
// There is no writer for the shop-look record: the manager produces it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

static_assert(std::endian::native == std::endian::little,
              "settings records are copied as whole little-endian blocks");

// netini - the net record, "net.ini".
struct netini {
    char PATH[128];
    char URL[128];
    char SKLEPINDEX[64];
    char MAILSERVER[128];
    char PMAILTO[128];
    int32_t MAXTOWKOSZ;
};
static_assert(sizeof(netini) == 580);
static_assert(offsetof(netini, PATH) == 0);
static_assert(offsetof(netini, URL) == 128);
static_assert(offsetof(netini, SKLEPINDEX) == 256);
static_assert(offsetof(netini, MAILSERVER) == 320);
static_assert(offsetof(netini, PMAILTO) == 448);
static_assert(offsetof(netini, MAXTOWKOSZ) == 576);

// veskini - the shop-look record, "vesk.ini".
struct veskini {
    int32_t L_KOLUMN_BRANZ;
    int32_t WRILE;
    int32_t WRSZER;
    int32_t WRWYS;
    int32_t BRSZER;
    int32_t BRWYS;
    int32_t TOWSZER;
    int32_t TOWWYS;
    int32_t TOWNSZER;
    int32_t TOWNWYS;
    int32_t MAXLENGTHINFO;
    int32_t KWANT;
    int32_t FLAG;
    int32_t FLAG_CENA;
    int32_t FLAG_HTML;
    int32_t HTABLE;
    char WALUTA[15];
    char NAMES[7][40];
    char NAMES1[7][40];
    char CINFO[8];
    char CBACKINFO[8];
    char CNAME[8];
    char CBACKNAME[8];
    char CKOD[8];
    char CBACKKOD[8];
    char CHURT[8];
    char CBACKHURT[8];
    char CDETAL[8];
    char CBACKDETAL[8];
    char CHURTBRUTTO[8];
    char CBACKHURTBRUTTO[8];
    char CDETALBRUTTO[8];
    char CBACKDETALBRUTTO[8];
    char CTABLE[8];
    char CBACKT[8];
    char CFONTT[8];
    char CHEADER[8];
    char CFONTHEADER[8];
    char CBRANZA[8];
    char CBACKBRANZA[8];
    char CHEADERWIN[8];
    char CFONTHEADERWIN[8];
    char CBACKWIN[8];
    char CFONTWIN[8];
    char unused[1];  // last byte of the record, never read
};
static_assert(sizeof(veskini) == 840);
static_assert(offsetof(veskini, L_KOLUMN_BRANZ) == 0);
static_assert(offsetof(veskini, WRILE) == 4);
static_assert(offsetof(veskini, WRSZER) == 8);
static_assert(offsetof(veskini, WRWYS) == 12);
static_assert(offsetof(veskini, BRSZER) == 16);
static_assert(offsetof(veskini, BRWYS) == 20);
static_assert(offsetof(veskini, TOWSZER) == 24);
static_assert(offsetof(veskini, TOWWYS) == 28);
static_assert(offsetof(veskini, TOWNSZER) == 32);
static_assert(offsetof(veskini, TOWNWYS) == 36);
static_assert(offsetof(veskini, MAXLENGTHINFO) == 40);
static_assert(offsetof(veskini, KWANT) == 44);
static_assert(offsetof(veskini, FLAG) == 48);
static_assert(offsetof(veskini, FLAG_CENA) == 52);
static_assert(offsetof(veskini, FLAG_HTML) == 56);
static_assert(offsetof(veskini, HTABLE) == 60);
static_assert(offsetof(veskini, WALUTA) == 64);
static_assert(offsetof(veskini, NAMES) == 79);
static_assert(offsetof(veskini, NAMES1) == 359);
static_assert(offsetof(veskini, CINFO) == 639);
static_assert(offsetof(veskini, CBACKINFO) == 647);
static_assert(offsetof(veskini, CNAME) == 655);
static_assert(offsetof(veskini, CBACKNAME) == 663);
static_assert(offsetof(veskini, CKOD) == 671);
static_assert(offsetof(veskini, CBACKKOD) == 679);
static_assert(offsetof(veskini, CHURT) == 687);
static_assert(offsetof(veskini, CBACKHURT) == 695);
static_assert(offsetof(veskini, CDETAL) == 703);
static_assert(offsetof(veskini, CBACKDETAL) == 711);
static_assert(offsetof(veskini, CHURTBRUTTO) == 719);
static_assert(offsetof(veskini, CBACKHURTBRUTTO) == 727);
static_assert(offsetof(veskini, CDETALBRUTTO) == 735);
static_assert(offsetof(veskini, CBACKDETALBRUTTO) == 743);
static_assert(offsetof(veskini, CTABLE) == 751);
static_assert(offsetof(veskini, CBACKT) == 759);
static_assert(offsetof(veskini, CFONTT) == 767);
static_assert(offsetof(veskini, CHEADER) == 775);
static_assert(offsetof(veskini, CFONTHEADER) == 783);
static_assert(offsetof(veskini, CBRANZA) == 791);
static_assert(offsetof(veskini, CBACKBRANZA) == 799);
static_assert(offsetof(veskini, CHEADERWIN) == 807);
static_assert(offsetof(veskini, CFONTHEADERWIN) == 815);
static_assert(offsetof(veskini, CBACKWIN) == 823);
static_assert(offsetof(veskini, CFONTWIN) == 831);
static_assert(offsetof(veskini, unused) == 839);

// veskupini - the upload record, "veskup.ini".
struct veskupini {
    char MAILTO[128];
    char MAILSERVER[128];
    char SERVER_IP_ADDR[64];
    char HTML_PATH[256];
};
static_assert(sizeof(veskupini) == 576);
static_assert(offsetof(veskupini, MAILTO) == 0);
static_assert(offsetof(veskupini, MAILSERVER) == 128);
static_assert(offsetof(veskupini, SERVER_IP_ADDR) == 256);
static_assert(offsetof(veskupini, HTML_PATH) == 320);

// BININI - one settings file and the images of the three records.
class BININI {
  public:
    // BININI - opens path with a stdio mode ("rb" reads, "wb" empties at once).
    BININI(const char* path, const char* mode);
    // ~BININI - closes the stream when it opened.
    ~BININI() = default;
    BININI(const BININI&) = delete;
    BININI& operator=(const BININI&) = delete;

    // readAll - the net record into the shop's settings.
    int readAll(char* PATH, char* URL, char* SKLEPINDEX, char* MAILSERVER, char* PMAILTO, int* MAXTOWKOSZ);

    // readAll - the shop-look record: sixteen integers, currency, captions, colours.
    int readAll(int* L_KOLUMN_BRANZ, int* WRILE, int* WRSZER, int* WRWYS, int* BRSZER, int* BRWYS,
                int* TOWSZER, int* TOWWYS, int* TOWNSZER, int* TOWNWYS, int* MAXLENGTHINFO, int* KWANT,
                int* FLAG, int* FLAG_CENA, int* FLAG_HTML, int* HTABLE, char* WALUTA, char (*NAMES)[40],
                char (*NAMES1)[40], char* CINFO, char* CBACKINFO, char* CNAME, char* CBACKNAME, char* CKOD,
                char* CBACKKOD, char* CHURT, char* CBACKHURT, char* CDETAL, char* CBACKDETAL,
                char* CHURTBRUTTO, char* CBACKHURTBRUTTO, char* CDETALBRUTTO, char* CBACKDETALBRUTTO,
                char* CTABLE, char* CBACKT, char* CFONTT, char* CHEADER, char* CFONTHEADER, char* CBRANZA,
                char* CBACKBRANZA, char* CHEADERWIN, char* CFONTHEADERWIN, char* CBACKWIN, char* CFONTWIN);

    // readAll - the upload record into the servers' settings.
    int readAll(char* MAILTO, char* MAILSERVER, char* SERVER_IP_ADDR, char* HTML_PATH);

    // fileIsOpen - whether the open succeeded.
    bool fileIsOpen() const { return isOpen; }

    // writeNetAll - rewinds and writes the whole net record image.
    int writeNetAll();
    // writeAllUp - rewinds and writes the whole upload record image.
    int writeAllUp();

    // Setters of the net record image.
    void setPath(const char* text);
    void setURL(const char* text);
    void setIndex(const char* text);
    void setMailServer(const char* text);
    void setMailTo(const char* text);
    void setMaxTowKosz(int value);
    // Setters of the upload record image.
    void setMailToUp(const char* text);
    void setMailServerUp(const char* text);
    void setServerIP(const char* text);
    void setHtmlPath(const char* text);

  private:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    // readImage - one whole record from the stream into its image, or nothing.
    template <typename Record>
    bool readImage(Record& image);
    // writeRecord - rewinds and writes one whole record image.
    int writeRecord(const void* block, size_t size);

    netini net{};
    veskini look{};
    veskupini up{};
    std::unique_ptr<FILE, FileCloser> file;
    bool isOpen = false;
};
