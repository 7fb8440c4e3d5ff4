// towary_promocje.cpp - the promotions box of the catalogue pages.
//
// The box offers the goods header's first pth_promnum promotion types (at
// most four), each as a small form posting to its promotion list ("M", "N",
// "T", "W"). The buttons are the types' button pictures when every offered
// type has one, else text buttons with the types' titles.
#include <cstdio>
#include <cstring>

#include "tables/edition/iso_baza.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/towary_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"

namespace {

// The command letter of each promotion type's list.
constexpr char kPromotionLetters[4] = {'M', 'N', 'T', 'W'};

}  // namespace

// promocje - the promotions box, written into a page already begun.
void promocje(int client, wirtualnaReklama* wr) {
    towarhdr h;
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        h = goods.info_header();
    }
    ramkaBegin(texts.promotionsBox, 85);
    std::fputs("<br>\n", cgiOut);
    std::fputs("<center>\n", cgiOut);
    const int n = h.pth_promnum;
    bool pictures = n >= 1 && n <= 4;
    for (int k = 0; pictures && k < n; ++k) pictures = h.pth_prombutton[k][0] != 0;
    for (int k = 0; k < n && k < 4; ++k) {
        std::fprintf(cgiOut, "<form method=post action=%s?%c>\n", PATH.c_str(), kPromotionLetters[k]);
        if (pictures) {
            std::fprintf(cgiOut,
                         "<input type=image src=\"%sgifs/promocje/%.*s\" width=\"70\" height=\"25\" "
                         "border=0 alt=(%.*s)>\n",
                         URL.c_str(), len(h.pth_prombutton[k]), h.pth_prombutton[k], len(h.pth_promtitle[k]),
                         h.pth_promtitle[k]);
        } else {
            std::fprintf(cgiOut, "<input type=\"submit\" value=\"%.*s\"><br>\n", len(h.pth_promtitle[k]),
                         h.pth_promtitle[k]);
        }
        clientField(ClientSpelling::Lower, client);
        formWR(wr);
        std::fputs("</form>\n", cgiOut);
    }
    std::fputs("</center>\n", cgiOut);
    ramkaEnd();
}
