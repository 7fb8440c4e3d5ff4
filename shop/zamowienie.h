// zamowienie.h - one client's basket file, with the optional order mail and
// the monthly order log.
//
// Basket file "temp/<client>.tmp" (relative to the working directory), binary
// little-endian: an int32 header (headerKlub: -9 for an ordinary customer,
// else the club member's slot), then 16-byte lines {goods slot, quantity,
// payment kind, transport kind}. Line i starts at 4 + 16*i; the line count is
// (size - 4) / 16, a trailing partial line ignored. Lines are appended and
// rewritten in place, never removed: a cancelled line keeps its slot with
// goods number -666.
//
// Interface:
//   ZAMOWIENIE(name)    basket only. name must be a client text (the decimal
//                       number 1..2147483647 without sign, blank or leading
//                       zero, poprawnyKlient); any other text opens no file.
//                       A missing basket stays missing: only nowyKlient
//                       (nowy_klient.h) creates basket files.
//   ZAMOWIENIE(name, log, to, server, subject, from)
//                       as above, plus the order mail (always) and, when log
//                       is true, the monthly log (may throw LOG::LogExcept).
//   readHeader/writeHeader, readTowar/writeTowar, rezygnujTowar: 1 on
//                       success, -1 on failure; every one of them fails on a
//                       basket that is not open, and writeTowar also on a
//                       basket without its header. writeTowar reads the
//                       basket's size and writes its line under an exclusive
//                       flock of the basket file, so concurrent appends by
//                       several processes each keep their own whole line.
//   ileElem()           the line count; -1 when the basket is not open.
//   writeNrZam, writeDate, operator<<, SendMail, AddRcpt: the order mail and
//                       log texts (see the functions).
//   budzetPoczty(b)     the mail's waits share the budget b (foundation/email.h).
//   odmowy()            the recipients the last SendMail found refused.
//   nrZam()             the order-number line writeNrZam wrote last.
//   wstrzymajLog()      from now on the log's text is held back ...
//   zapiszLog()         ... until this writes it with the separator, in one
//                       write, and brings the log to the disk; later text
//                       makes an entry of its own, written with its
//                       separator when the object goes. False when the
//                       text could not all be written or synced.
//                       Text still held back when the object goes is never
//                       written: an order undone leaves only the separator.
//   zakonczLog()        ends the log entry now, as the destructor would
//                       (text still held back dropped, the separator, the
//                       log's lock released); the mail stays to be sent.
//   naglowek, linia     the object's own buffers, passed back by the handlers.
//
// Contract: the destructor closes the basket, ends a log entry with the
// separator "\n" + 50 "-" + "\n" (also when nothing else was written; not
// again after zapiszLog) and releases the log, each entry in one write
// (shop/log.h), then drops the mail unsent. A mail leaves only through
// SendMail, which throws EmailExcept on failure.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/email.h"
#include "shop/log.h"

// headerKlub - the basket file's header word.
using headerKlub = int32_t;

// klientZTekstu - the client number a client text names, 0 when it names none
int klientZTekstu(const char* text);

// poprawnyKlient - true when text is a client text: a client number exactly
bool poprawnyKlient(const char* text);

// rodzajPoprawny - a payment or transport kind is one of the five, 0..4
inline bool rodzajPoprawny(int32_t kind) { return kind >= 0 && kind <= 4; }

// plikKoszyka - the basket file of a client text: "temp/" + text + ".tmp"
std::string plikKoszyka(const char* name);

class ZAMOWIENIE {
  public:
    // zamowionyTowar - one basket line as stored.
    struct zamowionyTowar {
        int32_t towar;      // goods slot; -666 when cancelled
        int32_t ilosc;      // pieces
        int32_t platnosc;   // payment kind 0..4
        int32_t transport;  // transport kind 0..4
    };

    explicit ZAMOWIENIE(const char* name);
    ZAMOWIENIE(const char* name, bool log, const char* to, const char* server, const char* subject,
               const char* from);
    ~ZAMOWIENIE();
    ZAMOWIENIE(const ZAMOWIENIE&) = delete;
    ZAMOWIENIE& operator=(const ZAMOWIENIE&) = delete;

    int readHeader(headerKlub* h);
    int writeHeader(headerKlub* h);
    int readTowar(zamowionyTowar* l, int i);
    int writeTowar(zamowionyTowar* l);
    int rezygnujTowar(int i, int n);
    int ileElem();
    int removeFile(const char* name);

    int writeNrZam(const char* client, bool mailOnly);
    int writeDate();

    ZAMOWIENIE& operator<<(long v);
    ZAMOWIENIE& operator<<(int v);
    ZAMOWIENIE& operator<<(char v);
    ZAMOWIENIE& operator<<(const char* v);

    void SendMail();
    void AddRcpt(const char* address);
    void budzetPoczty(const MailBudget* budget);
    const std::vector<MailRefusal>& odmowy() const;

    const std::string& nrZam() const { return nrZam_; }
    void wstrzymajLog();
    bool zapiszLog();
    void zakonczLog();

    bool otwarty() const { return open_; }

    headerKlub naglowek = -9;  // header buffer
    zamowionyTowar linia{};    // line buffer

  private:
    void openBasket(const char* name);
    int readAt(long offset, void* buf, size_t n);
    int writeAt(long offset, const void* buf, size_t n);
    long basketSize();
    void doLogu(const std::string& text);

    // FileCloser - closes the basket file, also when a constructor throws.
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    std::unique_ptr<EMAIL> mail_;
    std::unique_ptr<LOG> log_;
    bool open_ = false;
    std::unique_ptr<FILE, FileCloser> basket_;
    std::string nrZam_;        // the last order-number line
    bool holding_ = false;     // log text is held back in held_
    bool zakonczony_ = false;  // zapiszLog ended the entry and nothing came after
    std::string held_;
};

static_assert(std::endian::native == std::endian::little, "basket files are little-endian");
static_assert(sizeof(headerKlub) == 4);
static_assert(sizeof(ZAMOWIENIE::zamowionyTowar) == 16);
static_assert(offsetof(ZAMOWIENIE::zamowionyTowar, towar) == 0);
static_assert(offsetof(ZAMOWIENIE::zamowionyTowar, ilosc) == 4);
static_assert(offsetof(ZAMOWIENIE::zamowionyTowar, platnosc) == 8);
static_assert(offsetof(ZAMOWIENIE::zamowionyTowar, transport) == 12);
