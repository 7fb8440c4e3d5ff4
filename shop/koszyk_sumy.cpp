// koszyk_sumy.cpp - line values, totals and the purchase-discount rate.
#include "shop/koszyk_sumy.h"

#include "shop/settings.h"
#include "shop/zamowienie.h"

namespace {

// factor - a rate in 1/10000 as the factor LICZBA multiplies by
double factor(int32_t rate) { return rate / 10000.0; }

// unitPrice - the price FLAG_CENA puts on a basket line
int32_t unitPrice(const towaritem& g, bool member) {
    if (FLAG_CENA == kCenaWholesale) return g.pti_price2;
    if (FLAG_CENA == kCenaClub && member) return g.pti_price2;
    return g.pti_price;
}

}  // namespace

// lineValues - every amount of one line. The VAT is rounded per piece and
// then multiplied, as the order records and mails have always stored it.
LineValues lineValues(const towaritem& g, const towarhdr& h, int32_t quantity, int32_t transportKind,
                      bool member) {
    LineValues v;
    v.unitPrice = LICZBA(static_cast<long>(unitPrice(g, member)));
    v.net = static_cast<double>(quantity) * v.unitPrice;
    v.unitVat = factor(g.pti_vat) * v.unitPrice;
    v.vat = static_cast<double>(quantity) * v.unitVat;
    v.club = factor(g.pti_rabatklub) * (v.net + v.vat);
    if (rodzajPoprawny(transportKind) && g.pti_rodztr[transportKind] >= 0) {
        LICZBA cost(static_cast<long>(g.pti_rodztr[transportKind]));
        v.unitTransport = cost + factor(h.pth_rodztr_rates[transportKind]) * cost;
    }
    return v;
}

// discountRate - the threshold band base falls in; a threshold itself
// belongs to the band below it.
int32_t discountRate(const rabat_info& r, const LICZBA& base) {
    if (base.cmpLiczba(r.prog[4]) == 2) return r.rabat[4];
    for (int i = 0; i < 4; ++i)
        if (base.cmpLiczba(r.prog[i]) == 2 && base.cmpLiczba(r.prog[i + 1]) == 1) return r.rabat[i];
    return 0;
}

// BasketTotals::add - one line into the sums.
void BasketTotals::add(const LineValues& v, int32_t quantity, bool member) {
    net = net + v.net;
    vat = vat + v.vat;
    LICZBA lineTransport = static_cast<double>(quantity) * v.unitTransport;
    transport = transport + lineTransport;
    if (member) club = club + v.club;
}

// BasketTotals::finish - the discount on the sum less the club discount.
void BasketTotals::finish(const rabat_info& r) {
    const LICZBA base = net - club;
    discount = factor(discountRate(r, base)) * base;
}

// BasketTotals::afterDiscount - the sum after both discounts.
LICZBA BasketTotals::afterDiscount() const { return net - discount - club; }

// BasketTotals::total - what the customer pays.
LICZBA BasketTotals::total() const { return afterDiscount() + vat + transport; }
