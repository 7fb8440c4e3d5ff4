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
//   sideColumn(client, group, wr, languageCell, promotionsCell)
//                     the side column of the group and goods list pages:
//                     the language box (FLAG_HTML 0x400) opened by
//                     languageCell and the promotions box (0x800) opened by
//                     promotionsCell, or by "<br>\n" under a language box.
#pragma once

#include <cstddef>
#include <cstring>

#include "tables/model.h"
#include "shop/wreklama.h"

// len - a record text's length, never past its field.
template <size_t N>
int len(const char (&field)[N]) {
  return static_cast<int>(strnlen(field, N));
}

// groupTitle - a group's title picture or its name as a heading.
void groupTitle(const branzaitem& g, bool onList);

// sideColumn - the language and promotions boxes, as the settings ask.
void sideColumn(int client, int group, wirtualnaReklama* wr, const char* languageCell,
                const char* promotionsCell);
