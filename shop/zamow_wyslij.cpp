// zamow_wyslij.cpp - the order submission of a person ("p", "u") and of a
// firm ("f", "b").
//
// One submission, under the monthly log's lock until its order is stored:
// check the customer data; open the order and order-line tables (a firm's
// order always, a person's with FLAG_HTML 0x80) and add the empty order
// under a temporary key below every order ID on file, its lines' too; stream the kind text and the order-number line
// into the shop's mail (and so into the log); for every live basket line
// lower the stock (0x1000), add up its money, stream its blocks into the
// customer's, the shop's and its producer's mail and store the order line;
// then the totals, the customer block and the completed order record
// (updatekv). Then the order tables close, the order locks go and the log
// entry ends with its separator, releasing the log; only then the mails
// (0x40 shop, 0x200 customer, 0x100 producers) and the page. A mail server
// that keeps one customer waiting keeps no other customer waiting behind
// it: each checkout's mails run beside the others', each within its own
// budget.
//
// The checkout goes in phases: read the form and the basket (czytaj); store
// under the locks (zapisz); let go in one step (Zapis::zwolnij: an order not
// completed undone while its tables and locks are held, the tables closed,
// the locks released), then the log entry's end, which releases the log,
// also when a step failed before the order was stored; the mails
// (wyslijPoczte); the page (strona).
//
// An order is whole or not at all. A submission that writes records or
// stock holds the order locks (tables/orderundo.h: taking them first rolls
// back an order a killed process left unfinished), reads the basket once,
// and before it changes anything writes the undo record: the order and line
// files' lengths and headers and the stock of every goods slot it orders.
// A failure on the way (a line or the record that cannot be written, the
// basket header gone) puts the order and line files back as they were, adds
// the stock back and drops the mails, under the locks still held; the log
// entry, held back until then, gets only its separator. A kill on the way is
// undone by whoever takes the locks next. A complete order's files and log
// entry are synced before the undo record goes, and the record goes before
// any mail or page: the customer is thanked only for an order on the disk.
// Once the order is the owner's (its records stored, or else the shop's mail
// sent or not asked for), a mail that cannot be sent is written to the error
// log with the order's number and its recipients, the other mails are still
// tried, and the customer is thanked: an I/O error page would make the
// customer order again. All the mails of one submission share
// kOrderMailMillis, well inside the web server's time for a request, so a
// mail server that accepts and never answers costs the page that and no
// more; the mails it leaves unsent are named in the error log.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/clock.h"
#include "foundation/email.h"
#include "foundation/errlog.h"
#include "foundation/small.h"
#include "tables/edition/iso_baza.h"
#include "tables/happykldb.h"
#include "tables/orderundo.h"
#include "tables/standb.h"
#include "tables/templkv_l.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/koszyk_linia.h"
#include "shop/poczta_odmowy.h"
#include "shop/koszyk_sumy.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/zamow.h"
#include "shop/zamow_dane.h"
#include "shop/zamow_poczta.h"
#include "shop/zamowienie.h"

namespace {

constexpr char kSubject[] = "Zamowienie";
constexpr char kOrderFile[] = "./zamowienia/data.zam";
constexpr char kLineFile[] = "./zamowienia/elem.zam";
constexpr char kStockFile[] = "./baza/dafault.dam";
constexpr char kLogWriteError[] = "Log Error : Can't write log file";
// all the mails of one order together: well inside the shipped Timeout 60
constexpr long kOrderMailMillis = 20000;

using Poczta = std::unique_ptr<ZAMOWIENIE>;

// Producent - a producer's mail and its recipients
struct Producent {
    Poczta mail;
    std::string to;
};

// doDysku - the order and line files and the stock on the disk; true when
// synced. The stock table is opened only to sync it: a table that wrote
// nothing writes nothing as it closes, so nothing follows the sync
bool doDysku(ZAMOWIENIEKV_L* orders, ELEMZAMKV_L* lines, bool stock) {
    if (orders && !orders->sync()) return false;
    if (lines && !lines->sync()) return false;
    if (!stock) return true;
    STANDB_L table(kStockFile, true);
    return table.sync();
}

// Wycofanie - what a submission has stored of an order not yet completed;
// undone when it goes unless kept. It lives inside the order tables' lives.
// Once the undo is done whole the undo record goes too; else it stays for
// whoever takes the order locks next.
class Wycofanie {
  public:
    Wycofanie(ZAMOWIENIEKV_L* orders, ELEMZAMKV_L* lines) : orders_(orders), lines_(lines) {
        if (orders_) orders_->beginundo();
        if (lines_) lines_->beginundo();
    }
    ~Wycofanie() {
        if (!kept_) cofnij();
    }
    Wycofanie(const Wycofanie&) = delete;
    Wycofanie& operator=(const Wycofanie&) = delete;

    // zapisany - the undo record is on the disk
    void zapisany() { recorded_ = true; }
    // odjete - quantity pieces taken off the stock of goods slot
    void odjete(int32_t slot, int32_t quantity) { taken_.push_back({slot, quantity}); }
    // zatrzymaj - the order is complete: keep everything
    void zatrzymaj() { kept_ = true; }

  private:
    // cofnij - the line and order files as they were, the stock given back,
    // all on the disk before the record goes: a power loss after its removal
    // must not bring back half an order that nothing would undo any more
    void cofnij() {
        bool done = true;
        if (lines_) {
            done = lines_->undo() && done;
            done = lines_->sync() && done;
        }
        if (orders_) {
            done = orders_->undo() && done;
            done = orders_->sync() && done;
        }
        if (!taken_.empty()) {
            {
                STANDB_L stock(kStockFile, true);
                for (const auto& [slot, quantity] : taken_) {
                    stock.subtraction(slot, -static_cast<long>(quantity));
                    done = stock.allokie() && done;
                }
            }
            // synced once closed: the close rewrites the header
            done = doDysku(nullptr, nullptr, true) && done;
        }
        if (!recorded_) return;
        if (!done || !orderUndoEnd("")) orderUndoFailed("");
    }

    ZAMOWIENIEKV_L* orders_;
    ELEMZAMKV_L* lines_;
    std::vector<std::pair<int32_t, int32_t>> taken_;
    bool recorded_ = false;
    bool kept_ = false;
};

// LiniaZamowienia - a basket line that orders live goods, with its goods
struct LiniaZamowienia {
    ZAMOWIENIE::zamowionyTowar line;
    towaritem goods;
};

// zapiszCofniecie - the undo record of the order about to be stored: the
// order files as they are (when open), with the temporary ID the order is to
// take into firstOrder, and the stock of every slot ordered
bool zapiszCofniecie(ZAMOWIENIEKV_L* orders, ELEMZAMKV_L* lines, const std::vector<LiniaZamowienia>& basket,
                     bool stock, int& firstOrder) {
    OrderUndo undo;
    if (orders && lines) {
        OrderUndoHead& h = undo.head;
        h.tables = 1;
        FileIdentity o, l;
        if (!orders->identity(o) || !lines->identity(l)) return false;
        h.orderSize = static_cast<int32_t>(o.size);
        h.lineSize = static_cast<int32_t>(l.size);
        orders->readheader(&h.orderHeader);
        lines->readheader(&h.lineHeader);
        firstOrder = nextOrderTemp(*orders, *lines);
        const int firstLine = lines->scanminIDSlave();
        if (!orders->allokie() || !lines->allokie()) return false;
        h.orderFirstTemp = firstOrder;
        h.lineFirstTemp = firstLine >= 0 ? -1 : firstLine;
    }
    if (stock && !basket.empty()) {
        STANDB_L table(kStockFile, true);
        for (const LiniaZamowienia& z : basket) {
            const int32_t slot = z.goods.numid;
            const bool seen = std::any_of(undo.stock.begin(), undo.stock.end(),
                                          [slot](const OrderUndoStock& e) { return e.slot == slot; });
            if (seen) continue;
            const long stan = table.getstan(slot);
            const bool had = table.allokie();
            undo.stock.push_back({slot, had ? 1 : 0, had ? static_cast<int32_t>(stan) : 0});
        }
    }
    return orderUndoBegin("", undo);
}

// nowaPoczta - a mail to one recipient, without the log
Poczta nowaPoczta(const std::string& client, const std::string& to) {
    return std::make_unique<ZAMOWIENIE>(client.c_str(), false, to.c_str(), MAILSERVER.c_str(), kSubject,
                                        FMAILTO.c_str());
}

// linia - the order-number line without its line ends
std::string linia(const std::string& number) { return number.substr(0, number.find_last_not_of('\n') + 1); }

// wyslij - send a mail when its FLAG_HTML bit is set; false when it failed.
// A failure is written to the error log (the order's number line, the
// failure, the recipients and the server's reply), and raised on while the
// order has reached nobody; a recipient refused among others is written
// there too, and the mail has gone to the rest.
bool wyslij(ZAMOWIENIE& m, int bit, const std::string& number, const std::string& to, bool reached,
            const MailBudget& budget) {
    if (!(FLAG_HTML & bit)) return true;
    try {
        m.budzetPoczty(&budget);
        m.SendMail();
        zglosPoczte(linia(number), m, nullptr, to);
        return true;
    } catch (const EmailExcept& e) {
        zglosPoczte(linia(number), m, &e, to);
        if (!reached) throw;
        return false;
    }
}

// tekst - a record text as a string, never past its field
template <size_t N>
std::string tekst(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// Skladanie - one submission across its phases: the form, the basket, the
// order record as it fills in, the totals and the mails. The members keep
// the order the checkout has always opened its files in.
struct Skladanie {
    // Skladanie - the client, the shop's mail with its log held back
    Skladanie(bool isFirm, bool isForm)
        : firm(isFirm),
          form(isForm),
          client(std::to_string(postedClient())),
          shop(client.c_str(), true, FMAILTO.c_str(), MAILSERVER.c_str(), kSubject, FMAILTO.c_str()) {
        shop.wstrzymajLog();
    }

    const bool firm;
    const bool form;
    zamowienieitem order{};
    ISO_BAZA_TOWAR goods{FILE_TOWAR};
    ISO_BAZA_FIRMA firms{FILE_FIRM};
    const std::string client;
    ZAMOWIENIE shop;
    // one mail per producer slot, made at its first line and kept in slot order
    std::map<int32_t, Producent> producers;
    headerKlub header = -9;
    DaneKlienta d;
    Poczta customer;
    std::vector<LiniaZamowienia> basket;
    std::unique_ptr<HAPPYKLDB> members;
    LICZBA total;
    bool stored = false;  // the order's records are on the disk
};

// Zapis - what storing an order holds, let go in one step (zwolnij): the
// order locks, the order and line tables under them, and the undo of an
// order not completed
struct Zapis {
    Zapis() = default;
    Zapis(const Zapis&) = delete;
    Zapis& operator=(const Zapis&) = delete;
    ~Zapis() { zwolnij(); }

    // zwolnij - the order undone unless kept (while its tables and their
    // locks are held), then the line table, the order table, the locks
    void zwolnij() {
        undo.reset();
        lines.reset();
        orders.reset();
        locks.reset();
    }

    std::unique_ptr<OrderLocks> locks;
    std::unique_ptr<ZAMOWIENIEKV_L> orders;
    std::unique_ptr<ELEMZAMKV_L> lines;
    std::unique_ptr<Wycofanie> undo;
};

// bladIO - the I/O error page; false, for the phase that stops on it
bool bladIO() {
    blad(texts.ioError, 999, "msg_s.gif");
    return false;
}

// czytaj - the club header, the customer data and the basket (read once:
// the undo record covers exactly what is stored); false after its page
bool czytaj(Skladanie& s) {
    if (s.shop.readHeader(&s.header) != 1) return bladIO();
    const Ankieta checked = s.form ? czytajAnkiete(s.firm, s.d) : czytajCzlonka(s.firm, s.header, s.d);
    if (checked == Ankieta::Niewypelniona) {
        komunikat(texts.orderNotFilled, 997, false, "msg_s.gif");
        return false;
    }
    if (checked == Ankieta::NieCzlonek) return bladIO();
    if (checked == Ankieta::ZlyNip) {
        komunikat(texts.orderBadNip, 997, false, "msg_s.gif");
        return false;
    }
    if (!s.d.email.empty()) s.customer = nowaPoczta(s.client, s.d.email);
    for (int i = 0, n = s.shop.ileElem(); i < n; ++i) {
        LiniaZamowienia z;
        if (liniaKoszyka(s.shop, s.goods, i, z.line, z.goods)) s.basket.push_back(z);
    }
    return true;
}

// otworz - the order locks, the order tables, the undo record and the empty
// order under its temporary ID, as far as the shop's settings ask for them;
// the order's ID into orderId. False after the error page.
bool otworz(Skladanie& s, Zapis& z, bool records, bool stock, int& orderId) {
    if (records || stock) {
        z.locks = std::make_unique<OrderLocks>("");
        if (!z.locks->held()) return bladIO();
    }
    if (records) {
        z.orders = std::make_unique<ZAMOWIENIEKV_L>(kOrderFile, false);
        z.lines = std::make_unique<ELEMZAMKV_L>(kLineFile, false);
        if (!z.orders->isopen() || !z.lines->isopen()) return bladIO();
    }
    z.undo = std::make_unique<Wycofanie>(z.orders.get(), z.lines.get());
    if (z.locks) {
        if (!zapiszCofniecie(z.orders.get(), z.lines.get(), s.basket, stock, orderId)) return bladIO();
        z.undo->zapisany();
    }
    if (z.orders) {
        orderId = z.orders->addkvSlaveAs(&s.order, orderId);
        if (!z.orders->allokie()) return bladIO();
    }
    return true;
}

// producent - a line of the basket into its producer's mail, the mail made
// at the producer's first line; a producer without an order address gets none
void producent(Skladanie& s, const char* kind, const towaritem& g, const firmitem& f, const towarhdr& h,
               const ZAMOWIENIE::zamowionyTowar& line, const LineValues& v) {
    const bool live = g.pti_imfirm >= 0 && f.numid == g.pti_imfirm;
    if (!live || f.pfi_email[0] == '\0') return;
    Producent& p = s.producers[f.numid];
    if (!p.mail) {
        p.to = tekst(f.pfi_email);
        p.mail = nowaPoczta(s.client, p.to);
        if (f.pfi_email2[0] != '\0') {
            p.mail->AddRcpt(tekst(f.pfi_email2).c_str());
            p.to += ", " + tekst(f.pfi_email2);
        }
        *p.mail << kind;
        p.mail->writeNrZam(s.client.c_str(), true);
    }
    liniaSklepu(*p.mail, g, f, h, line, v);
}

// pozycje - every basket line: the stock lowered, the money added up, the
// mails' blocks, the order line stored. False after the error page.
bool pozycje(Skladanie& s, Zapis& z, bool stock, int orderId, const char* kind, BasketTotals& totals) {
    const bool member = s.header != -9;
    const towarhdr h = s.goods.info_header();
    for (const LiniaZamowienia& entry : s.basket) {
        const ZAMOWIENIE::zamowionyTowar& line = entry.line;
        const towaritem& g = entry.goods;
        const firmitem f = s.firms.firm(g.pti_imfirm);
        if (stock) {
            STANDB_L table(kStockFile, true);
            table.subtraction(g.numid, line.ilosc);
            if (table.allokie()) z.undo->odjete(g.numid, line.ilosc);
        }
        const LineValues v = lineValues(g, h, line.ilosc, line.transport, member);
        totals.add(v, line.ilosc, member);
        if (s.customer) liniaKlienta(*s.customer, g, line, v);
        liniaSklepu(s.shop, g, f, h, line, v);
        if (z.lines) {
            elemzamitem e{};
            e.pei_order = orderId;
            e.pei_towar = g.numid;
            e.pei_qty = line.ilosc;
            e.pei_rodzpl = line.platnosc;
            e.pei_rodztr = line.transport;
            z.lines->addkvSlave(&e);
            if (!z.lines->allokie()) return bladIO();
        }
        producent(s, kind, g, f, h, line, v);
    }
    return true;
}

// sumy - the club's share (the club header read again), the totals into
// the customer's and the shop's mails and into the order record. False
// after the error page.
bool sumy(Skladanie& s, BasketTotals& totals) {
    s.members = std::make_unique<HAPPYKLDB>(FILE_HAPPYKL, "");
    if (s.shop.readHeader(&s.header) != 1) return bladIO();
    if (s.header != -9) {
        const happyklitem m = s.members->happykl(s.header);
        if (s.customer) {
            *s.customer << "\n\n";
            liniaSumy(*s.customer, texts.mailClub, totals.club);
        }
        s.shop << "\n";
        liniaSumy(s.shop, texts.mailClub, totals.club);
        s.order.pzi_rabatklub = totals.club.getInt();
        s.order.pzi_member = m.ID;
    } else {
        s.order.pzi_member = -9;
    }
    totals.finish(s.goods.readrabat());

    for (ZAMOWIENIE* m : {s.customer.get(), &s.shop}) {
        if (!m) continue;
        liniaSumy(*m, texts.mailDiscount, totals.discount);
        liniaSumy(*m, texts.mailSum, totals.net);
        liniaSumy(*m, texts.basketVat, totals.vat);
        liniaSumy(*m, texts.basketTransport, totals.transport);
    }
    s.order.pzi_rabat = totals.discount.getInt();
    s.order.pzi_netto = totals.net.getInt();
    s.order.pzi_vat = totals.vat.getInt();
    s.order.pzi_transport = totals.transport.getInt();
    s.total = totals.net + totals.vat + totals.transport - totals.discount - totals.club;
    if (s.customer) {
        liniaSumy(*s.customer, texts.mailTotal, s.total);
        *s.customer << "\n" << texts.orderThanks;
    }
    liniaSumy(s.shop, texts.mailTotal, s.total);
    s.order.pzi_total = s.total.getInt();
    return true;
}

// zapisz - the order stored under the order locks, its mails written as it
// goes, and everything on the disk before its undo record goes; false after
// the error page, with what was stored left to the undo
bool zapisz(Skladanie& s, Zapis& z) {
    const bool records = s.firm || (FLAG_HTML & kHtmlPrivateRecords);
    const bool stock = (FLAG_HTML & kHtmlStock) != 0;
    int orderId = 0;
    if (!otworz(s, z, records, stock, orderId)) return false;

    if (s.customer) {
        *s.customer << texts.orderConfirm;
        s.customer->writeNrZam(s.client.c_str(), true);
    }
    const char* kind = s.firm ? texts.orderKindFirm : texts.orderKindPerson;
    s.shop << kind;
    s.order.pzi_nrlen = s.shop.writeNrZam(s.client.c_str(), false);
    s.shop.writeDate();
    s.order.pzi_date = static_cast<int32_t>(CurrentLinuxDateTime());
    safestrncpy(s.order.pzi_kind, kind, 29);

    BasketTotals totals;
    if (!pozycje(s, z, stock, orderId, kind, totals)) return false;
    if (!sumy(s, totals)) return false;
    blokKlienta(s.shop, s.d, s.firm, !s.form);
    s.order.pzi_firm = s.firm ? 1 : 0;
    wpiszKlienta(s.order, s.d, s.firm, !s.form);

    s.stored = static_cast<bool>(z.orders);
    if (z.orders) {
        z.orders->updatekv(&s.order, orderId);
        if (!z.orders->allokie()) return bladIO();
    }
    // the order is complete: on the disk before its undo record goes
    if (!doDysku(z.orders.get(), z.lines.get(), stock && !s.basket.empty())) return bladIO();
    if (!s.shop.zapiszLog())
        errLogRet(kShopErrorLog, "%s\n%s\n", linia(s.shop.nrZam()).c_str(), kLogWriteError);
    if (z.locks && !orderUndoEnd("")) return bladIO();
    // it stays
    z.undo->zatrzymaj();
    return true;
}

// wyslijPoczte - the mails of a stored order, all within one budget: the
// owner has the order once it is stored, or by the shop's mail, or (with
// that mail off) by the log alone
void wyslijPoczte(Skladanie& s) {
    MailBudget budget(kOrderMailMillis);
    bool reached = s.stored || !(FLAG_HTML & kHtmlMailShop);
    const std::string& number = s.shop.nrZam();
    if (s.firm) {
        if (s.customer) wyslij(*s.customer, kHtmlMailCustomer, number, s.d.email, reached, budget);
        s.customer.reset();
        wyslij(s.shop, kHtmlMailShop, number, FMAILTO, reached, budget);
    } else {
        if (wyslij(s.shop, kHtmlMailShop, number, FMAILTO, reached, budget)) reached = true;
        if (s.customer) wyslij(*s.customer, kHtmlMailCustomer, number, s.d.email, reached, budget);
        s.customer.reset();
    }
    for (auto& entry : s.producers) {
        Producent& p = entry.second;
        if (s.firm) liniaSumy(*p.mail, texts.mailTotal, s.total);
        blokKlienta(*p.mail, s.d, s.firm, !s.form);
        wyslij(*p.mail, kHtmlMailProducers, number, p.to, reached, budget);
        p.mail.reset();
    }
}

// strona - the page after the mails: a firm with a VAT invoice is asked
// about its order forms, everyone else thanked
void strona(const Skladanie& s) {
    if (s.firm && s.d.vat)
        komunikatYesNo(texts.orderVatQuestion, 'q', "msg_q.gif");
    else
        komunikat(texts.orderThanks, 999, true, "msg_i.gif");
}

// zloz - one submission of a person's or a firm's order, form or member
// variant: read, store under the locks, let the locks and the log go, then
// the mails and the page
void zloz(bool firm, bool form) {
    Skladanie s(firm, form);
    if (!czytaj(s)) return;
    {
        Zapis z;
        const bool stored = zapisz(s, z);
        // the club table of a checkout that stops closes before the undo
        if (!stored) s.members.reset();
        // nothing another customer waits for is held through the mails
        z.zwolnij();
        s.shop.zakonczLog();
        if (!stored) return;
    }
    wyslijPoczte(s);
    strona(s);
}

}  // namespace

// odczytAnkietyPoj - a private person's order: 0 member variant, else form.
void odczytAnkietyPoj(int variant) { zloz(false, variant != 0); }

// odczytAnkietyFirm - a firm's order: 0 member variant, else form.
void odczytAnkietyFirm(int variant) { zloz(true, variant != 0); }
