// zamow_linia.cpp - an order line's amounts (see zamow_linia.h).
#include "shop/zamow_linia.h"

// zamowionaLinia - the basket's values, then the order's VAT and club discount.
ZamowionaLinia zamowionaLinia(const towaritem& g, const towarhdr& h, int32_t quantity, int32_t transportKind,
                              bool member) {
    ZamowionaLinia z;
    z.v = lineValues(g, h, quantity, transportKind, member);
    z.unitVat = (g.pti_vat / 10000.0) * z.v.unitPrice;
    z.v.vat = static_cast<double>(quantity) * z.unitVat;
    z.v.club = (g.pti_rabatklub / 10000.0) * (z.v.net + z.v.vat);
    return z;
}
