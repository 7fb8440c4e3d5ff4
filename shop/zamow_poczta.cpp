// zamow_poczta.cpp - the order mails' line blocks, total lines and customer
// block (see zamow_poczta.h).
#include "shop/zamow_poczta.h"

#include <string>

#include "foundation/convert.h"
#include "shop/settings.h"
#include "shop/texts.h"
#include "shop/towary_wspolne.h"

namespace {

// The leaders after each label, the same in both editions.
constexpr char kLeadNo[] = ":................................";
constexpr char kLeadName[] = ":.............................";
constexpr char kLeadQuantity[] = ":.............................";
constexpr char kLeadPrice[] = ":..............";
constexpr char kLeadVat[] = ":.......................";
constexpr char kLeadFirm[] = ":.......................";
constexpr char kLeadDelivery[] = ":.................";
constexpr char kLeadTransport[] = ":.";
constexpr char kLeadPayment[] = ":..................";

// pole - a record text, never read past its field
template <size_t N>
std::string pole(const char (&field)[N]) {
    return std::string(field, static_cast<size_t>(len(field)));
}

// rodzaj - the name of kind k of a header's five, empty outside them
std::string rodzaj(const char (&names)[5][44], int32_t k) {
    return rodzajPoprawny(k) ? pole(names[k]) : std::string();
}

// zKlubu - a club record's text in the mail's code page: the manager wrote
// it in Windows-1250, the mails of both editions are ISO-8859-2
std::string zKlubu(std::string text) {
    CONVERT().winToIso(text.data(), text.size());
    return text;
}

// kwota - an amount and the currency, then the line end
void kwota(ZAMOWIENIE& m, const LICZBA& a) { m << a << WALUTA.c_str() << "\n"; }

// poczatek - Nr, Nazwa, Ilosc, Cena and VAT of a line
void poczatek(ZAMOWIENIE& m, const towaritem& g, const ZAMOWIENIE::zamowionyTowar& line,
              const LineValues& z) {
    m << texts.mailNo << kLeadNo << static_cast<int>(g.numid) << "\n";
    m << texts.mailName << kLeadName << pole(g.name).c_str() << "\n";
    m << texts.mailQuantity << kLeadQuantity << static_cast<int>(line.ilosc) << "\n";
    m << texts.mailPrice << kLeadPrice;
    kwota(m, z.unitPrice);
    m << texts.mailVat << kLeadVat;
    kwota(m, z.unitVat);
}

}  // namespace

// liniaKlienta - the customer sees prices and the transport cost, no firm or kinds.
void liniaKlienta(ZAMOWIENIE& m, const towaritem& g, const ZAMOWIENIE::zamowionyTowar& line,
                  const LineValues& z) {
    poczatek(m, g, line, z);
    m << texts.mailTransport << kLeadTransport << z.unitTransport << WALUTA.c_str() << "\n----\n";
}

// liniaSklepu - the whole line as the shop and the producers need it.
void liniaSklepu(ZAMOWIENIE& m, const towaritem& g, const firmitem& f, const towarhdr& h,
                 const ZAMOWIENIE::zamowionyTowar& line, const LineValues& z) {
    poczatek(m, g, line, z);
    m << texts.mailFirm << kLeadFirm << pole(f.name).c_str() << "\n";
    m << texts.mailDelivery << kLeadDelivery << rodzaj(h.pth_rodztr_names, line.transport).c_str() << "\n";
    m << texts.mailTransport << kLeadTransport;
    kwota(m, z.unitTransport);
    m << texts.mailPayment << kLeadPayment << rodzaj(h.pth_rodzpl_names, line.platnosc).c_str() << "\n----\n";
}

// liniaSumy - label, colon, amount and currency.
void liniaSumy(ZAMOWIENIE& m, const char* label, const LICZBA& amount) {
    m << label << ": ";
    kwota(m, amount);
}

// blokKlienta - document line, address, phone, e-mail and, for a firm, the tax number.
void blokKlienta(ZAMOWIENIE& m, const DaneKlienta& posted, bool firm, bool member) {
    // the posted form's texts arrive in the page's code page, the member's
    // come from the club record
    DaneKlienta d = posted;
    if (member)
        for (std::string* t : {&d.name, &d.street, &d.phone, &d.memberNip}) *t = zKlubu(*t);
    if (firm)
        m << texts.mailDocument << ": " << d.document.c_str() << "\n";
    else
        m << texts.mailDocumentBill << "\n";
    m << "\n" << texts.mailCustomer << "\n";
    m << texts.mailAddress << ": \n";
    m << d.name.c_str() << "\n";
    m << texts.mailStreet << " " << d.street.c_str() << " " << d.number.c_str() << "\n";
    m << d.code.c_str() << " " << d.city.c_str() << "\n";
    m << "\n" << texts.mailPhone << ": " << d.phone.c_str() << "\n";
    m << "E-Mail"
      << ": " << d.email.c_str() << "\n";
    if (!d.email.empty()) {
        // the person's note has a blank before it, the firm's none
        if (!firm) m << " ";
        m << texts.mailEmailNote << "\n";
    }
    if (!firm) return;
    m << "NIP"
      << ": ";
    if (member)
        m << d.memberNip.c_str();
    else
        for (const std::string& group : d.nip) m << group.c_str();
    m << "\n";
}
