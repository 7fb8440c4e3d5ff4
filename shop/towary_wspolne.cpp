// towary_wspolne.cpp - the group title and the side column of the catalogue
// pages.
#include "shop/towary_wspolne.h"

#include <cstdio>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/towary.h"

// priceColumns - ordinary mode: retail before wholesale, net before gross
// within each; club mode: the member's wholesale or everybody's retail.
int priceColumns(bool member, PriceColumn out[4]) {
    int n = 0;
    if (clubMode()) {
        if (FLAG & kFlagClubNet) out[n++] = {member ? 4 : 3, member, false};
        if (FLAG & kFlagClubGross) out[n++] = {member ? 6 : 5, member, true};
        return n;
    }
    if (FLAG & kFlagRetailNet) out[n++] = {3, false, false};
    if (FLAG & kFlagRetailGross) out[n++] = {5, false, true};
    if (FLAG & kFlagWholesaleNet) out[n++] = {4, true, false};
    if (FLAG & kFlagWholesaleGross) out[n++] = {6, true, true};
    return n;
}

// columnPrice - the column's net price, with VAT added through LICZBA for gross.
LICZBA columnPrice(const towaritem& t, const PriceColumn& c) {
    LICZBA net(static_cast<long>(c.wholesale ? t.pti_price2 : t.pti_price));
    if (!c.gross) return net;
    LICZBA vat = (t.pti_vat / 10000.0) * net;
    return net + vat;
}

// columnBack / columnFont - wholesale or retail colours.
const std::string& columnBack(const PriceColumn& c) { return c.wholesale ? CBACKHURT : CBACKDETAL; }
const std::string& columnFont(const PriceColumn& c) { return c.wholesale ? CHURT : CDETAL; }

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
                const char* promotionsCell, char letter) {
    if (FLAG_HTML & kHtmlLanguageBox) {
        std::fputs(languageCell, cgiOut);
        multilang(letter, client, group, wr);
    }
    if (FLAG_HTML & kHtmlPromotionsBox) {
        std::fputs((FLAG_HTML & kHtmlLanguageBox) ? "<br>\n" : promotionsCell, cgiOut);
        promocje(client, wr);
    }
}
