// towary_wspolne.h - small pieces the catalogue pages share.
//
// Interface:
//   len(field)        the length of a record's text field, never read past
//                     the field's width (a field the manager filled to its
//                     last byte has no terminator).
//   groupTitle(g, onList)
//                     the title of a shown group: its title picture (the
//                     goods list's element when onList, else the group
//                     page's), or "<h2>name</h2>" when it has none.
//   priceColumns(member, out)
//                     the price columns FLAG shows, in their order (at
//                     most four); club mode gives a member the wholesale
//                     prices, anybody else the retail ones.
//   columnPrice(t, c), columnBack(c), columnFont(c)
//                     a column's amount (gross = net + VAT through LICZBA)
//                     and its background and font colour.
//   pti_flags bit kPriceOnRequest: goods whose price the firm gives by phone.
//   sideColumn(client, group, wr, languageCell, promotionsCell, letter)
//                     the side column of the group and goods list pages:
//                     the language box (FLAG_HTML 0x400, posting letter to
//                     the other edition) opened by languageCell and the
//                     promotions box (0x800) opened by promotionsCell, or by
//                     "<br>\n" under a language box.
#pragma once

#include <cstddef>
#include <cstring>

#include <string>

#include "tables/model.h"
#include "shop/liczba.h"
#include "shop/wreklama.h"

// pti_flags bit: price on request (the firm's phone instead of amounts).
inline constexpr int kPriceOnRequest = 0x1;

// PriceColumn - one price column as a goods table or card shows it.
struct PriceColumn {
    int caption;     // index into NAMES
    bool wholesale;  // wholesale price and colours, else retail
    bool gross;      // with VAT
};

// priceColumns - the price columns FLAG shows, for a member or not; their count.
int priceColumns(bool member, PriceColumn out[4]);

// columnPrice - the goods' amount in a price column.
LICZBA columnPrice(const towaritem& t, const PriceColumn& c);

// columnBack - a price column's background colour.
const std::string& columnBack(const PriceColumn& c);

// columnFont - a price column's font colour.
const std::string& columnFont(const PriceColumn& c);

// len - a record text's length, never past its field.
template <size_t N>
int len(const char (&field)[N]) {
    return static_cast<int>(strnlen(field, N));
}

// groupTitle - a group's title picture or its name as a heading.
void groupTitle(const branzaitem& g, bool onList);

// sideColumn - the language and promotions boxes, as the settings ask.
void sideColumn(int client, int group, wirtualnaReklama* wr, const char* languageCell,
                const char* promotionsCell, char letter = '2');
