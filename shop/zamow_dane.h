// zamow_dane.h - the customer data of one order submission: read from the
// posted full form or from the club member's record, checked, and put into
// the order record.
//
// Interface:
//   czytajAnkiete(firm, d)   the form variant. Checks, in this order:
//                            fnazwisko, fulica, fnr, fmiasto, fkod, ftelefon
//                            not empty; femail, when given, one plain
//                            address (adresPoprawny) once the blanks
//                            before and after it are gone; ctyp, when given, with
//                            cnumer and cdata; a firm's frach not empty and,
//                            when it is "VAT", fnip0..fnip3 not negative.
//   grupaNip(name, text)     one posted tax-number group: its value as
//                            cgiFormInteger reads it (0 when empty), and in
//                            text the group as it is written out - the
//                            digits the customer typed, leading zeros kept
//                            ("000" stays "000"), a minus kept; a group whose
//                            digits do not give its value (no digits, a
//                            value beyond int) is written as its value.
//   czytajCzlonka(firm, header, d)
//                            the member variant: a firm's frach not empty,
//                            then name, street, phone (and a firm's tax
//                            number) from the club record at the basket
//                            header's slot; NieCzlonek when the header
//                            names no club member (-9, the ordinary
//                            customer's, or a slot without a live member
//                            the manager made).
//   jednaLinia(text)         every CR and LF of a posted text (in place)
//                            replaced by a blank
//   adresPoprawny(a)         one address usable as a recipient: no blank or
//                            control byte (so no CR or LF), no "<" or ">",
//                            no "," or ";" that would list a second one.
//   wpiszKlienta(o, d, firm, member)
//                            name, address, phone, e-mail, tax number and
//                            card data into the order record.
//
// Contract: every text is a single line (a posted CR or LF became a blank,
// so no field can put lines of its own into the log or a mail) of at most
// 255 bytes (the forms' 256-byte buffers);
// club record texts are read only inside their fields. Record texts are cut
// to their fields as the order layout allows (name 248, address 249, phone
// 28, e-mail 62, copied tax number 14, formatted tax number 15, card data
// 767 bytes), zero-filled, never written past. The form's tax number goes
// into the record as its four written groups separated by single blanks.
#pragma once

#include <string>

#include "tables/model.h"
#include "shop/zamowienie.h"

// DaneKlienta - who orders and how
struct DaneKlienta {
    std::string name, street, number, city, code, phone, email;
    bool card = false;  // card data were given
    std::string cardType, cardNumber, cardExpiry;
    std::string document;                       // frach: "VAT" or "rachunek uproszczony" (firm)
    bool vat = false;                           // the document is "VAT"
    std::string nip[4] = {"0", "0", "0", "0"};  // the four tax-number groups as written (firm form)
    std::string memberNip;                      // the member's tax-number text (firm member)
};

// Ankieta - the outcome of reading the customer data
enum class Ankieta {
    Dobra,          // complete
    Niewypelniona,  // a required text missing, or an unusable e-mail address
    ZlyNip,         // a negative tax-number group with a VAT request
    NieCzlonek,     // the member variant on a basket of no club member
};

// czytajAnkiete - the posted full form
Ankieta czytajAnkiete(bool firm, DaneKlienta& d);

// grupaNip - a posted tax-number group's value; its written form into text
int grupaNip(const char* name, std::string& text);

// czytajCzlonka - the club member's data
Ankieta czytajCzlonka(bool firm, headerKlub header, DaneKlienta& d);

// jednaLinia - a text made one line: each CR and LF a blank, in place
void jednaLinia(char* text);

// adresPoprawny - whether a posted e-mail address is one plain address
bool adresPoprawny(const std::string& a);

// wpiszKlienta - the customer's fields of the order record
void wpiszKlienta(zamowienieitem& o, const DaneKlienta& d, bool firm, bool member);
