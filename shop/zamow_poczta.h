// zamow_poczta.h - the texts an order submission streams into its mails
// (and, through the shop's mail, into the monthly order log).
//
// Interface:
//   liniaKlienta(m, g, line, z)     the customer's block of one order line:
//                                   Nr, Nazwa, Ilosc, Cena, VAT, then the
//                                   transport cost line and "\n----\n"
//   liniaSklepu(m, g, f, h, line, z)  the shop's and the producers' block:
//                                   Nr, Nazwa, Ilosc, Cena, VAT, Nazwa firmy,
//                                   Sposob transportu, Koszty transportu,
//                                   Sposob platnosci, then "\n----\n"
//   liniaSumy(m, label, amount)     label + ": " + amount + WALUTA + "\n"
//   blokKlienta(m, d, firm, member) the document line and the customer's
//                                   address block with its e-mail note and,
//                                   for a firm, the tax number: the form's
//                                   four groups as written, run together,
//                                   or the member's text
//                                   A member's name, street, phone and tax
//                                   number come from the club record and
//                                   are converted from Windows-1250 to
//                                   ISO-8859-2 for the mail; posted texts
//                                   are written as posted.
//
// Contract: each line block line is label + its leader + value + "\n"; the
// leaders are the same in both editions (with the Polish labels every label
// and leader fill 35 characters). Amounts are written as LICZBA spells them,
// followed directly by WALUTA. Record texts are written only up to the end
// of their fields; kind names of kinds outside 0..4 are empty. Nothing of
// the card data is ever written here.
#pragma once

#include "tables/model.h"
#include "shop/koszyk_sumy.h"
#include "shop/liczba.h"
#include "shop/zamow_dane.h"
#include "shop/zamowienie.h"

// liniaKlienta - one order line in the customer's mail
void liniaKlienta(ZAMOWIENIE& m, const towaritem& g, const ZAMOWIENIE::zamowionyTowar& line,
                  const LineValues& z);

// liniaSklepu - one order line in the shop's or a producer's mail
void liniaSklepu(ZAMOWIENIE& m, const towaritem& g, const firmitem& f, const towarhdr& h,
                 const ZAMOWIENIE::zamowionyTowar& line, const LineValues& z);

// liniaSumy - one total line
void liniaSumy(ZAMOWIENIE& m, const char* label, const LICZBA& amount);

// blokKlienta - the document and the customer, as the shop and the producers get them
void blokKlienta(ZAMOWIENIE& m, const DaneKlienta& d, bool firm, bool member);
