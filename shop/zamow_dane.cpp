// zamow_dane.cpp - reading, checking and recording the customer data (see
// zamow_dane.h).
#include "shop/zamow_dane.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/small.h"
#include "tables/happykldb.h"
#include "cgi/cgic.h"
#include "shop/klub_czlonek.h"

namespace {

// pole - a posted single-line text, at most 255 bytes, without line breaks
std::string pole(const char* name) {
    char buf[256] = {0};
    cgiFormString(name, buf, sizeof buf);
    jednaLinia(buf);
    return buf;
}

// bezOdstepow - text without the blanks before and after it: a phone's
// keyboard adds one after an address it suggests
std::string bezOdstepow(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// adres - the posted address without the blanks before and after it; they
// are cut before line breaks turn into blanks, so an address with a line
// break keeps a blank inside and is refused as ever
std::string adres(const char* name) {
    char buf[256] = {0};
    cgiFormString(name, buf, sizeof buf);
    std::string text = bezOdstepow(buf);
    jednaLinia(text.data());
    return text;
}

// wymagane - read a posted text into out; false when it is empty
bool wymagane(const char* name, std::string& out) {
    out = pole(name);
    return !out.empty();
}

// tekst - a record's text field as a string, never past the field
template <size_t N>
std::string tekst(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

}  // namespace

// jednaLinia - every CR and LF of text a blank.
void jednaLinia(char* text) {
    for (char* p = text; *p != 0; ++p)
        if (*p == '\r' || *p == '\n') *p = ' ';
}

// adresPoprawny - one address, nothing that could end or split a command line.
bool adresPoprawny(const std::string& a) {
    for (unsigned char c : a)
        if (c <= ' ' || c == 0x7f || c == '<' || c == '>' || c == ',' || c == ';') return false;
    return true;
}

// czytajAnkiete - the form variant's fields, each check in its place.
Ankieta czytajAnkiete(bool firm, DaneKlienta& d) {
    if (!wymagane("fnazwisko", d.name) || !wymagane("fulica", d.street) || !wymagane("fnr", d.number) ||
        !wymagane("fmiasto", d.city) || !wymagane("fkod", d.code) || !wymagane("ftelefon", d.phone))
        return Ankieta::Niewypelniona;
    d.email = adres("femail");
    // the address becomes a mail recipient: anything but one plain address
    // could name further recipients or break the mail dialogue
    if (!d.email.empty() && !adresPoprawny(d.email)) return Ankieta::Niewypelniona;
    if (wymagane("ctyp", d.cardType)) {
        if (!wymagane("cnumer", d.cardNumber) || !wymagane("cdata", d.cardExpiry))
            return Ankieta::Niewypelniona;
        d.card = true;
    }
    if (!firm) return Ankieta::Dobra;
    if (!wymagane("frach", d.document)) return Ankieta::Niewypelniona;
    d.vat = d.document == "VAT";
    const char* names[4] = {"fnip0", "fnip1", "fnip2", "fnip3"};
    for (int i = 0; i < 4; ++i)
        if (grupaNip(names[i], d.nip[i]) < 0 && d.vat) return Ankieta::ZlyNip;
    return Ankieta::Dobra;
}

// grupaNip - the value decides; the typed digits are what the owner invoices against.
int grupaNip(const char* name, std::string& text) {
    int value = 0;
    cgiFormInteger(name, &value, 0);
    text = std::to_string(value);
    char typed[256] = {0};
    cgiFormString(name, typed, sizeof typed);
    const char* p = typed + std::strspn(typed, " \n\r\t");
    const bool minus = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    const std::string digits(p, std::strspn(p, "0123456789"));
    // a tax number's groups carry their zeros ("000", "01"): only the value
    // tells a number, and the digits are kept when they spell that value
    const size_t first = digits.find_first_not_of('0');
    const std::string significant = first == std::string::npos ? "0" : digits.substr(first);
    const std::string magnitude = std::to_string(std::llabs(static_cast<long long>(value)));
    if (!digits.empty() && significant == magnitude) text = (minus && value != 0 ? "-" : "") + digits;
    return value;
}

// czytajCzlonka - the document kind first, then the club record's data.
Ankieta czytajCzlonka(bool firm, headerKlub header, DaneKlienta& d) {
    // without a member there is no name, address or phone to order with: the
    // header must name the slot of a member the manager made
    HAPPYKLDB members(FILE_HAPPYKL, "");
    const happyklitem m = header >= 0 ? members.happykl(header) : happyklitem{};
    if (header < 0 || m.numid != header || !czlonekKlubu(m)) return Ankieta::NieCzlonek;
    if (firm) {
        if (!wymagane("frach", d.document)) return Ankieta::Niewypelniona;
        d.vat = d.document == "VAT";
    }
    d.name = tekst(m.phi_name);
    d.street = tekst(m.phi_address);
    d.phone = tekst(m.phi_phone);
    if (firm) d.memberNip = tekst(m.phi_nip);
    return Ankieta::Dobra;
}

// wpiszKlienta - the texts of the customer block and the card, cut to their fields.
void wpiszKlienta(zamowienieitem& o, const DaneKlienta& d, bool firm, bool member) {
    safestrncpy(o.pzi_name, d.name.c_str(), 249);
    std::snprintf(o.pzi_address, 250, "%s %s %s %s", d.street.c_str(), d.number.c_str(), d.code.c_str(),
                  d.city.c_str());
    safestrncpy(o.pzi_phone, d.phone.c_str(), 29);
    safestrncpy(o.pzi_email, d.email.c_str(), 63);
    if (!firm)
        safestrncpy(o.pzi_nip, "0-0-0-0", 15);
    else if (member)
        safestrncpy(o.pzi_nip, d.memberNip.c_str(), 15);
    else
        std::snprintf(o.pzi_nip, 16, "%s %s %s %s", d.nip[0].c_str(), d.nip[1].c_str(), d.nip[2].c_str(),
                      d.nip[3].c_str());
    if (d.card)
        std::snprintf(o.pzi_card, 768, "%s %s %s", d.cardType.c_str(), d.cardNumber.c_str(),
                      d.cardExpiry.c_str());
}
