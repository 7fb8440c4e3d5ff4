// towary_wspolne.cpp - the side column of the catalogue pages.
#include "shop/towary_wspolne.h"

#include <cstdio>

#include "shop/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/towary.h"

namespace {

// Page-side bits of FLAG_HTML.
constexpr int kLanguageBox = 0x400;
constexpr int kPromotionsBox = 0x800;

}  // namespace

// sideColumn - the language box and the promotions box, each when switched on.
void sideColumn(int client, int group, wirtualnaReklama* wr, const char* languageCell,
                const char* promotionsCell) {
  if (FLAG_HTML & kLanguageBox) {
    std::fputs(languageCell, cgiOut);
    multilang('2', client, group, wr);
  }
  if (FLAG_HTML & kPromotionsBox) {
    std::fputs((FLAG_HTML & kLanguageBox) ? "<br>\n" : promotionsCell, cgiOut);
    promocje(client, wr);
  }
}
