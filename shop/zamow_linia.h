// zamow_linia.h - the money of one line of a placed order.
//
// Interface:
//   zamowionaLinia(g, h, quantity, transportKind, member)
//       the basket's line values (koszyk_sumy.h: unit price by FLAG_CENA,
//       net, unit transport) with the order's own VAT rule: the unit VAT is
//       the unit price x pti_vat/10000, rounded, and the line VAT is the
//       quantity times that rounded unit VAT; the club discount is taken on
//       net + that line VAT.
//
// Contract: the order records and mails carry these amounts, which may
// differ by a cent from the basket page's (three pieces at 10.03 with 22 %:
// the order's VAT is 6.63, the page's 6.62).
#pragma once

#include <cstdint>

#include "tables/model.h"
#include "shop/koszyk_sumy.h"
#include "shop/liczba.h"

// ZamowionaLinia - the amounts of one order line
struct ZamowionaLinia {
    LineValues v;    // unit price, net, line VAT, club discount, unit transport
    LICZBA unitVat;  // the VAT of one piece, rounded
};

// zamowionaLinia - the amounts of quantity pieces of goods g in an order
ZamowionaLinia zamowionaLinia(const towaritem& g, const towarhdr& h, int32_t quantity, int32_t transportKind,
                              bool member);
