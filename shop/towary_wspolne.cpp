// towary_wspolne.cpp - the group title and the side column of the catalogue
// pages.
#include "shop/towary_wspolne.h"

#include <cstdio>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/towary.h"

namespace {

// Page-side bits of FLAG_HTML.
constexpr int kLanguageBox = 0x400;
constexpr int kPromotionsBox = 0x800;

}  // namespace

// groupTitle - the title picture when the group has one, else its name.
void groupTitle(const branzaitem& g, bool onList) {
  if (g.pgi_gif[0] == 0) {
    std::fprintf(cgiOut, "<h2>%.*s</h2>\n", len(g.name), g.name);
  } else if (onList) {
    std::fprintf(cgiOut,
                 "<img src=\"%sgifs/brdat/%.*s\" alt=\"%.*s\" align=\"down\" width=\"%d\" "
                 "height=\"%d\">&nbsp; &nbsp; &nbsp;\n",
                 URL.c_str(), len(g.pgi_gif), g.pgi_gif, len(g.name), g.name, BRSZER, BRWYS);
  } else {
    std::fprintf(cgiOut,
                 "<img src=\"%sgifs/brdat/%.*s\" align=\"down\" alt=\"%.*s\" width=\"%d\" "
                 "height=\"%d\"><br>\n",
                 URL.c_str(), len(g.pgi_gif), g.pgi_gif, len(g.name), g.name, BRSZER, BRWYS);
  }
}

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
