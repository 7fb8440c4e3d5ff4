// koszyk_linia.cpp - a basket line and its live goods (see koszyk_linia.h).
#include "shop/koszyk_linia.h"

// liniaKoszyka - read the line, skip a cancelled one, then its goods must be live.
bool liniaKoszyka(ZAMOWIENIE& basket, ISO_BAZA_TOWAR& goods, int i, ZAMOWIENIE::zamowionyTowar& line,
                  towaritem& g) {
    if (basket.readTowar(&line, i) != 1 || line.towar == -666) return false;
    g = goods.info_towar(static_cast<long>(line.towar));
    return towarZywy(g, line.towar);
}
