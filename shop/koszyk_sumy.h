// koszyk_sumy.h - the money of a basket: the values of one basket line and
// the order totals with the purchase discount.
//
// Interface:
//   lineValues(g, h, quantity, transportKind, member)
//                      unit price (by FLAG_CENA; wholesale for a member when
//                      it is 2), line net = unit price x quantity, unit VAT =
//                      unit price x pti_vat/10000 rounded, line VAT = quantity
//                      x that rounded unit VAT, line club discount = (net +
//                      VAT) x pti_rabatklub/10000, unit transport = c + c x
//                      s/10000 with c the goods' cost of the kind and s the
//                      header's surcharge rate of the kind.
//   BasketTotals       NET, VAT, TRANS (quantity x unit transport), CLUB
//                      (members only), DISC; add() takes one line, finish()
//                      chooses the discount rate for BASE = NET - CLUB;
//                      afterDiscount() = NET - DISC - CLUB, total() adds VAT
//                      and TRANS.
//   discountRate(r, base)  r4 above t4, else ri for the first i in 0..3
//                      with ti < base <= ti+1, else 0 (1/10000).
//
// Contract: the basket page, the printable order form, the order record and
// the order mails all take their amounts from here, so what the customer is
// shown is what the order charges, to the grosz (three pieces at 10.03 with
// 22 % VAT: unit VAT 2.21, line VAT 6.63, never the 6.62 of 30.09).
// Rates are 1/10000 and applied through LICZBA's product with its
// rounding; amounts at the int32 fields' limits are held there, never wrap.
// A transport kind outside 0..4 or a negative cost of its kind means the
// kind is not offered: the unit transport is 0 and adds nothing, so a
// hand-made basket can neither read outside the kind tables nor lower a
// total with a negative cost.
#pragma once

#include <cstdint>

#include "tables/model.h"
#include "shop/liczba.h"

// LineValues - the amounts of one basket line.
struct LineValues {
    LICZBA unitPrice;
    LICZBA net;
    LICZBA unitVat;  // the VAT of one piece, rounded
    LICZBA vat;      // quantity x unitVat
    LICZBA club;
    LICZBA unitTransport;
};

// lineValues - the amounts of a line of quantity pieces of goods g.
LineValues lineValues(const towaritem& g, const towarhdr& h, int32_t quantity, int32_t transportKind,
                      bool member);

// discountRate - the purchase-discount rate for an amount, in 1/10000.
int32_t discountRate(const rabat_info& r, const LICZBA& base);

// BasketTotals - the totals of an order.
struct BasketTotals {
    LICZBA net, vat, transport, club, discount;
    // add - one line's amounts; its club discount only for a member
    void add(const LineValues& v, int32_t quantity, bool member);
    // finish - the purchase discount on NET - CLUB
    void finish(const rabat_info& r);
    // afterDiscount - NET - DISC - CLUB
    LICZBA afterDiscount() const;
    // total - NET - DISC - CLUB + VAT + TRANS
    LICZBA total() const;
};
