// koszyk_linia.h - which basket lines still order goods.
//
// A basket line names its goods by slot. The goods table can change under a
// basket (a reset may shrink it or free slots), and a request can post any
// slot, so a line counts only while its slot holds the slot's own live goods
// record.
//
// Interface:
//   towarZywy(g, slot)    g, read from slot, is that slot's live record
//   liniaKoszyka(basket, goods, i, line, g)
//                         line i and its goods record when the line is
//                         readable, not cancelled and its goods are live;
//                         false otherwise
//
// Contract: a line that is not live is treated everywhere as a cancelled
// one: no page, total, order form, order or printout shows or uses it, and
// it never stops the rest of the basket. The basket file is not changed.
#pragma once

#include "tables/edition/iso_baza.h"
#include "tables/model.h"
#include "shop/zamowienie.h"

// towarZywy - the record is the live goods record of its slot
inline bool towarZywy(const towaritem& g, long slot) { return slot >= 0 && g.numid == slot; }

// liniaKoszyka - line i when it orders live goods, with the goods record
bool liniaKoszyka(ZAMOWIENIE& basket, ISO_BAZA_TOWAR& goods, int i, ZAMOWIENIE::zamowionyTowar& line,
                  towaritem& g);
