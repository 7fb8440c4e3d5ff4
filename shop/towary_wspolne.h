// towary_wspolne.h - small pieces the catalogue pages share.
//
// Interface:
//   len(field)        the length of a record's text field, never read past
//                     the field's width (a field the manager filled to its
//                     last byte has no terminator).
//   sideColumn(client, group, wr, languageCell, promotionsCell)
//                     the side column of the group and goods list pages:
//                     the language box (FLAG_HTML 0x400) opened by
//                     languageCell and the promotions box (0x800) opened by
//                     promotionsCell, or by "<br>\n" under a language box.
#pragma once

#include <cstddef>
#include <cstring>

#include "shop/wreklama.h"

// len - a record text's length, never past its field.
template <size_t N>
int len(const char (&field)[N]) {
  return static_cast<int>(strnlen(field, N));
}

// sideColumn - the language and promotions boxes, as the settings ask.
void sideColumn(int client, int group, wirtualnaReklama* wr, const char* languageCell,
                const char* promotionsCell);
