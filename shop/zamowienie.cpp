// zamowienie.cpp - the basket file, the order mail and the log entry of one
// order object.
//
// See zamowienie.h for the layout and the contract. Every basket access
// positions the stream itself and flushes after each write, so that a
// handler reading after writing sees what it wrote and a crash loses nothing
// that was reported written.
#include "shop/zamowienie.h"

#include <sys/file.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

const char* const kSeparator = LOG::kSeparator;

const char kMailHeader[] = "Content-Type: text/plain; charset=iso-8859-2";

// lineOffset - where line i of a basket starts.
long lineOffset(long i) { return 4 + 16 * i; }

// BasketLock - an exclusive flock on an open basket for one scope.
class BasketLock {
  public:
    explicit BasketLock(int fd) : fd_(fd) {
        int r;
        do {
            r = flock(fd_, LOCK_EX);
        } while (r != 0 && errno == EINTR);
        held_ = r == 0;
    }
    ~BasketLock() {
        if (held_) flock(fd_, LOCK_UN);
    }
    BasketLock(const BasketLock&) = delete;
    BasketLock& operator=(const BasketLock&) = delete;
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

}  // namespace

// klientZTekstu - 1..2147483647 written plainly, as the pages write numbers.
int klientZTekstu(const char* text) {
    if (text == nullptr || text[0] < '1' || text[0] > '9') return 0;
    long long n = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = n * 10 + (*p - '0');
        if (n > INT32_MAX) return 0;
    }
    return static_cast<int>(n);
}

// poprawnyKlient - a client text names a client number and nothing else.
bool poprawnyKlient(const char* text) { return klientZTekstu(text) != 0; }

// plikKoszyka - "temp/" + client text + ".tmp", never cut.
std::string plikKoszyka(const char* name) { return std::string("temp/") + name + ".tmp"; }

// ZAMOWIENIE::ZAMOWIENIE - a basket-only object.
ZAMOWIENIE::ZAMOWIENIE(const char* name) { openBasket(name); }

// ZAMOWIENIE::ZAMOWIENIE - a basket with its order mail and, optionally, the log.
ZAMOWIENIE::ZAMOWIENIE(const char* name, bool log, const char* to, const char* server, const char* subject,
                       const char* from) {
    openBasket(name);
    if (log) log_ = std::make_unique<LOG>("a+t");
    mail_ = std::make_unique<EMAIL>(to, from, server, subject, kMailHeader);
}

// ZAMOWIENIE::~ZAMOWIENIE - close the basket, end the log entry, drop the mail.
ZAMOWIENIE::~ZAMOWIENIE() {
    basket_.reset();
    open_ = false;
    zakonczLog();
    mail_.reset();
}

// ZAMOWIENIE::zakonczLog - the separator, then the log released; once only.
void ZAMOWIENIE::zakonczLog() {
    if (!log_) return;
    // text still held back belongs to an entry that did not happen; an
    // entry zapiszLog ended has its separator already
    held_.clear();
    holding_ = false;
    if (!zakonczony_) *log_ << kSeparator;
    log_.reset();
}

// ZAMOWIENIE::openBasket - open the client's basket when it exists.
void ZAMOWIENIE::openBasket(const char* name) {
    // a client text names a file: anything but a plain number opens nothing,
    // and a page that only reads or adds must not leave a basket behind for
    // any number a visitor posts
    if (!poprawnyKlient(name)) return;
    basket_.reset(std::fopen(plikKoszyka(name).c_str(), "r+b"));
    open_ = basket_ != nullptr;
}

// ZAMOWIENIE::readAt - n bytes at offset into buf; 1, or -1 when not all there.
int ZAMOWIENIE::readAt(long offset, void* buf, size_t n) {
    if (!open_ || offset < 0) return -1;
    if (std::fseek(basket_.get(), offset, SEEK_SET) != 0) return -1;
    return std::fread(buf, n, 1, basket_.get()) == 1 ? 1 : -1;
}

// ZAMOWIENIE::writeAt - n bytes from buf at offset, flushed; 1, or -1.
int ZAMOWIENIE::writeAt(long offset, const void* buf, size_t n) {
    if (!open_) return -1;
    if (std::fseek(basket_.get(), offset, SEEK_SET) != 0) return -1;
    if (std::fwrite(buf, n, 1, basket_.get()) != 1) return -1;
    return std::fflush(basket_.get()) == 0 ? 1 : -1;
}

// ZAMOWIENIE::readHeader - read the header word.
int ZAMOWIENIE::readHeader(headerKlub* h) {
    headerKlub v;
    if (readAt(0, &v, sizeof v) != 1) return -1;
    *h = v;
    return 1;
}

// ZAMOWIENIE::writeHeader - write the header word at offset 0.
int ZAMOWIENIE::writeHeader(headerKlub* h) { return writeAt(0, h, sizeof *h); }

// ZAMOWIENIE::readTowar - read line i.
int ZAMOWIENIE::readTowar(zamowionyTowar* l, int i) {
    zamowionyTowar v;
    if (i < 0 || readAt(lineOffset(i), &v, sizeof v) != 1) return -1;
    *l = v;
    return 1;
}

// ZAMOWIENIE::writeTowar - append a line after the last whole line, locked.
int ZAMOWIENIE::writeTowar(zamowionyTowar* l) {
    if (!open_) return -1;
    // two adds at once would both read the same size and write the same slot
    BasketLock lock(fileno(basket_.get()));
    if (!lock.held()) return -1;
    const long size = basketSize();
    // no line before the header: the basket's owner is not known yet
    if (size < 4) return -1;
    // a torn partial line at the end is overwritten rather than shifting every
    // later line off its slot
    return writeAt(lineOffset((size - 4) / 16), l, sizeof *l);
}

// ZAMOWIENIE::rezygnujTowar - cancel n pieces of line i; n < 0 cancels all.
int ZAMOWIENIE::rezygnujTowar(int i, int n) {
    if (readTowar(&linia, i) != 1) return -1;
    if (n < 0 || static_cast<long>(linia.ilosc) - n <= 0) {
        linia.towar = -666;
    } else {
        linia.ilosc -= n;
    }
    return writeAt(lineOffset(i), &linia, sizeof linia);
}

// ZAMOWIENIE::basketSize - the basket file's size in bytes; -1 when not open.
long ZAMOWIENIE::basketSize() {
    if (!open_) return -1;
    if (std::fseek(basket_.get(), 0, SEEK_END) != 0) return -1;
    return std::ftell(basket_.get());
}

// ZAMOWIENIE::ileElem - the number of whole lines; -1 when not open.
int ZAMOWIENIE::ileElem() {
    const long size = basketSize();
    if (size < 0) return -1;
    return static_cast<int>((size - 4) / 16);
}

// ZAMOWIENIE::removeFile - close the basket and delete the client's file.
int ZAMOWIENIE::removeFile(const char* name) {
    basket_.reset();
    open_ = false;
    if (!poprawnyKlient(name)) return -1;
    return std::remove(plikKoszyka(name).c_str()) == 0 ? 0 : -1;
}

// ZAMOWIENIE::wstrzymajLog - hold the log's text back from now on.
void ZAMOWIENIE::wstrzymajLog() { holding_ = true; }

// ZAMOWIENIE::zapiszLog - what was held back and the separator, in one
// write, synced; later text makes an entry of its own.
bool ZAMOWIENIE::zapiszLog() {
    holding_ = false;
    bool written = true;
    if (log_) {
        log_->dopisz(held_);
        log_->dopisz(kSeparator);
        written = log_->zapisz(true);
        zakonczony_ = true;
    }
    held_.clear();
    return written;
}

// ZAMOWIENIE::doLogu - text to the log, or held back for it.
void ZAMOWIENIE::doLogu(const std::string& text) {
    if (!log_) return;
    if (holding_) {
        held_ += text;
    } else {
        log_->dopisz(text);
        zakonczony_ = false;
    }
}

// ZAMOWIENIE::writeNrZam - the order-number line, to the mail and the log.
int ZAMOWIENIE::writeNrZam(const char* client, bool mailOnly) {
    const std::tm t = lokalnyCzas();
    nrZam_ = "nr. zamowienia: " + std::to_string(t.tm_year) + (client ? client : "") +
             std::to_string(t.tm_mon + 1) + std::to_string(t.tm_mday) + "\n\n";
    if (mail_) *mail_ << nrZam_.c_str();
    if (mailOnly) return 1;
    if (!log_) return -1;
    doLogu(nrZam_);
    return static_cast<int>(nrZam_.size());
}

// ZAMOWIENIE::writeDate - the date line, to the log only.
int ZAMOWIENIE::writeDate() {
    const std::tm t = lokalnyCzas();
    doLogu("Dzien: " + std::to_string(t.tm_mday) + " Czas: " + std::to_string(t.tm_hour) + ":" +
           std::to_string(t.tm_min) + "\n\n");
    return 1;
}

// ZAMOWIENIE::operator<< - a long to the mail and the log.
ZAMOWIENIE& ZAMOWIENIE::operator<<(long v) {
    if (mail_) *mail_ << v;
    doLogu(std::to_string(v));
    return *this;
}

// ZAMOWIENIE::operator<< - an int to the mail and the log.
ZAMOWIENIE& ZAMOWIENIE::operator<<(int v) {
    if (mail_) *mail_ << v;
    doLogu(std::to_string(v));
    return *this;
}

// ZAMOWIENIE::operator<< - a byte to the mail and the log.
ZAMOWIENIE& ZAMOWIENIE::operator<<(char v) {
    if (mail_) *mail_ << v;
    doLogu(std::string(1, v));
    return *this;
}

// ZAMOWIENIE::operator<< - a text to the mail and the log.
ZAMOWIENIE& ZAMOWIENIE::operator<<(const char* v) {
    if (v == nullptr) v = "";
    if (mail_) *mail_ << v;
    doLogu(v);
    return *this;
}

// ZAMOWIENIE::SendMail - send the order mail now; EmailExcept on failure.
void ZAMOWIENIE::SendMail() {
    if (mail_) mail_->SendMail();
}

// ZAMOWIENIE::budzetPoczty - the order mail's waits share budget.
void ZAMOWIENIE::budzetPoczty(const MailBudget* budget) {
    if (mail_) mail_->SetBudget(budget);
}

// ZAMOWIENIE::AddRcpt - one more recipient of the order mail.
void ZAMOWIENIE::AddRcpt(const char* address) {
    if (mail_) mail_->AddRcpt(address);
}

// ZAMOWIENIE::odmowy - the recipients the server refused in the last SendMail.
const std::vector<MailRefusal>& ZAMOWIENIE::odmowy() const {
    static const std::vector<MailRefusal> none;
    return mail_ ? mail_->Refused() : none;
}
