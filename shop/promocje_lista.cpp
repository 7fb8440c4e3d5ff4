// promocje_lista.cpp - the promotion list of one type.
#include <cstdio>

#include "tables/edition/iso_baza.h"
#include "tables/promdb.h"
#include "cgi/cgic.h"
#include "shop/dispatcher.h"
#include "shop/html.h"
#include "shop/promocje.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"
#include "shop/towary_wspolne.h"
#include "shop/wizyta.h"

namespace {

// The lower-case command letter of each type: the language box posts it to
// the other edition, where the visitor starts anew.
constexpr char kNewClientLetters[4] = {'m', 'n', 't', 'w'};

// promotionRows - the goods of the type's promotions that have not expired.
void promotionRows(ISO_BAZA_TOWAR& goods, PROMDB& promotions, int type, bool member) {
    // The time is read once, so every slot is compared against the same moment.
    const long now = promNow();
    int row = 0;
    // Slots are walked from 0 up; a goods item that sits in two live promotions of the type gets
    // two rows.
    for (long slot = 0; slot < promotions.ile_prom(); ++slot) {
        if (!promotions.isactive(slot)) continue;
        const promitem p = promotions.info_prom(slot);
        // An expiry equal to now is still listed: with now 1000, expiry 1000 stays and expiry 999
        // is skipped.
        if (p.ppi_type != type || p.ppi_expiry < now) continue;
        towaritem t = goods.info_towar(static_cast<long>(p.ppi_towar));
        // row counts only the rows written, so skipped slots leave no gaps in the numbering.
        daneListaTowarow(&t, member, 0, row++);
    }
}

}  // namespace

// promocjaTows - the list of one promotion type for the posted or a new client.
void promocjaTows(int type, bool knownClient) {
    // Any other type writes nothing; the bound also keeps the type index in range for the header's
    // title and picture arrays and for kNewClientLetters.
    if (type < 0 || type > 3) return;
    ISO_BAZA_TOWAR goods(FILE_TOWAR);
    PROMDB promotions(FILE_PROM, "");
    const towarhdr h = goods.info_header();

    wirtualnaReklama wr;
    int client;
    if (knownClient) {
        // The rotation comes from the form, but its client is overwritten with the posted one.
        client = postedClient();
        readFormWR(&wr);
        wr.klient = client;
    } else {
        client = nowaWizyta(&wr, 0);
        // No page has been started yet, so failing here ends the request with status 1 and no
        // markup.
        if (client == -1) {
            setRequestStatus(1);
            return;
        }
    }
    bool ok = true;
    const bool member = isClubMember(client, ok);
    // A failed membership read ends the request with the I/O error box before any page markup.
    if (!ok) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }

    logoHtml(&wr);
    buttonHtml(1, "5", client, &wr);
    mainTableBegin(true);
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    // The 60-byte title need not end in a zero, so it is printed with len as the precision.
    const char(&title)[60] = h.pth_promtitle[type];
    // The picture is used only when its name has a first byte; otherwise the title becomes a
    // heading.
    if (h.pth_promgif[type][0] != 0) {
        std::fprintf(cgiOut,
                     "<img src=\"%sgifs/promocje/%.*s\" align=\"down\" alt=\"%.*s\" width=\"%d\" "
                     "height=\"%d\"><br>\n",
                     URL.c_str(), len(h.pth_promgif[type]), h.pth_promgif[type], len(title), title, BRSZER,
                     BRWYS);
    } else {
        std::fprintf(cgiOut, "<h2>%.*s</h2>\n", len(title), title);
    }
    std::fputs("</font>\n", cgiOut);
    std::fprintf(cgiOut, "<form method=post action=%s?3>\n", PATH.c_str());
    // When jest_aktywna is false, no rows are tried and the "none" text replaces the table. The
    // buttons below follow in either case.
    if (promotions.jest_aktywna(type)) {
        std::fputs("<table cellpadding=4 width=100% border=0>\n", cgiOut);
        naglowkiListaTowarow(member);
        promotionRows(goods, promotions, type, member);
        std::fputs("</table>\n", cgiOut);
        std::fputs("<br>\n", cgiOut);
        std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.goodsCard);
    } else {
        std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
        std::fprintf(cgiOut, "<h3>%s</h3>\n", texts.goodsNone);
        std::fputs("</font>\n", cgiOut);
        std::fputs("<br>\n", cgiOut);
    }
    std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.groupBack);
    std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.groupStart);
    helpButton("help/pomoc2.html");
    // The client and rotation go inside the form, so the card page (command "3") receives them.
    clientField(ClientSpelling::LowerQuoted, client);
    formWR(&wr);
    std::fputs("</form>", cgiOut);
    sideColumn(client, 0, &wr, "</td><td width=\"70\" valign=top>\n", "</td><td width=\"70\">\n",
               kNewClientLetters[type]);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}
