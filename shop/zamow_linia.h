// zamow_linia.h - the money of one line of a placed order.
//
// Interface:
//   zamowionaLinia(g, h, quantity, transportKind, member)
//       the basket's own line values (koszyk_sumy.h), with the rounded VAT
//       of one piece beside them for the mails' per-piece line.
//
// Contract: an order line carries exactly the amounts the basket page and
// the printable form showed for it; nothing here computes anything of its
// own.
#pragma once

#include <cstdint>

#include "tables/model.h"
#include "shop/koszyk_sumy.h"
#include "shop/liczba.h"

// ZamowionaLinia - the amounts of one order line
struct ZamowionaLinia {
    LineValues v;    // unit price, net, unit VAT, line VAT, club discount, unit transport
    LICZBA unitVat;  // the VAT of one piece, rounded (v.unitVat)
};

// zamowionaLinia - the amounts of quantity pieces of goods g in an order
inline ZamowionaLinia zamowionaLinia(const towaritem& g, const towarhdr& h, int32_t quantity,
                                     int32_t transportKind, bool member) {
    ZamowionaLinia z;
    z.v = lineValues(g, h, quantity, transportKind, member);
    z.unitVat = z.v.unitVat;
    return z;
}
