// koszyk.h - a new client, the basket page and the order forms.
//
// Interface:
//   stworzKlienta()            command "0": a new client with an ordinary
//                              basket (nowyKlient), then the top groups.
//   listaZamowien(mode)        command "5" (mode 0) and the cancelling view
//                              (mode 1): the basket's live lines with unit
//                              price, net, VAT and unit transport, the totals
//                              (sum, club discount for members, purchase
//                              discount, sum less discounts, VAT, transport,
//                              total) and the buttons to the order forms.
//   ankietaKtora()             command "6": passes every line through
//                              rezygnujTowar with its posted number ("0",
//                              "1", ...), then acts on the pressed button.
//   ankietaDlaPrywat(card), ankietaDlaFirm(card)
//                              commands "8" and "9": the order form of a
//                              person or a firm (card fields when card), or
//                              the club member's short form.
//
// Contract: the client is the posted "fklient" when it is a client number;
// no page here creates a basket but stworzKlienta. A basket that is missing
// or shorter than its header ends the page in the I/O error box; a line
// whose goods slot holds no live goods record is passed over like a
// cancelled one (koszyk_linia.h). A line that cannot be rewritten while
// cancelling ends the page in the error box too (lines rewritten before it
// stay rewritten). Payment and transport kinds of lines are bounds-checked
// wherever they are used (koszyk_sumy.h).
#pragma once

void stworzKlienta();
void listaZamowien(int mode);
void ankietaKtora();
void ankietaDlaPrywat(bool card);
void ankietaDlaFirm(bool card);
