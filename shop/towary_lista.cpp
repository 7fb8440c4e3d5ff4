// towary_lista.cpp - a group's goods list and the goods table rows.
//
// The goods of a group are its live goods records in slot order; a list page
// shows KWANT of them from a 0-based position, with a list form to the goods
// card (command "3") and a paging form back to command "2". The paging form
// carries the page's end rounded up to a multiple of KWANT, so "next" starts
// there and "previous" 2*KWANT before it, also from a short last page.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tables/edition/iso_baza.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/liczba.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/towary_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"

namespace {

// cellBegin / cellEnd - a goods table cell with its colours.
void cellBegin(const std::string& back, const std::string& font) {
    std::fprintf(cgiOut, "<td bgcolor=\"%s\">\n", back.c_str());
    std::fprintf(cgiOut, "<font color=\"%s\">\n", font.c_str());
}
void cellEnd() {
    std::fputs("</font>\n", cgiOut);
    std::fputs("</td>\n", cgiOut);
}

// caption - one caption cell of the header row.
void caption(int index) {
    std::fprintf(cgiOut, "<td><font color=\"%s\">%s</font></td>\n", CFONTHEADER.c_str(),
                 NAMES[index].c_str());
}

// priceCell - a price with or without VAT, or the phone of a price on request.
void priceCell(const towaritem& t, const PriceColumn& c, const std::string& phone, bool onRequest) {
    if (onRequest) {
        std::fprintf(cgiOut, "<img src=\"%s/phone.gif\" width=\"16\" height=\"12\">&nbsp; %s\n", URL.c_str(),
                     phone.c_str());
        return;
    }
    LICZBA price = columnPrice(t, c);
    std::fprintf(cgiOut, "%s %s\n", price.getValue(), WALUTA.c_str());
}

}  // namespace

// naglowkiListaTowarow - the caption row of a goods table.
void naglowkiListaTowarow(bool member) {
    std::fprintf(cgiOut, "<tr bgcolor=\"%s\">\n", CHEADER.c_str());
    if (FLAG & kFlagCode) caption(0);
    if (FLAG & kFlagName) caption(1);
    if (FLAG & kFlagInfo) caption(2);
    PriceColumn cols[4];
    const int n = priceColumns(member, cols);
    for (int i = 0; i < n; ++i) caption(cols[i].caption);
    std::fputs("</tr>\n", cgiOut);
}

// daneListaTowarow - one goods row; its radio is checked when k is first.
void daneListaTowarow(towaritem* t, bool member, int first, int k) {
    std::fputs("<tr>\n", cgiOut);
    if (FLAG & kFlagCode) {
        cellBegin(CBACKKOD, CKOD);
        std::fprintf(cgiOut, "%.*s\n", len(t->pri_code), t->pri_code);
        cellEnd();
    }
    if (FLAG & kFlagName) {
        cellBegin(CBACKNAME, CNAME);
        std::fprintf(cgiOut,
                     k == first ? "<INPUT TYPE=radio NAME=ftowary VALUE=%d checked>%.*s\n"
                                : "<INPUT TYPE=radio NAME=ftowary VALUE=%d>%.*s\n",
                     t->numid, len(t->name), t->name);
        cellEnd();
    }
    if (FLAG & kFlagInfo) {
        cellBegin(CBACKINFO, CINFO);
        // the limit counts the terminator; widened so no limit overflows
        const int shown = static_cast<int>(std::clamp(static_cast<int64_t>(MAXLENGTHINFO) - 1, int64_t{0},
                                                      static_cast<int64_t>(len(t->pti_info))));
        std::fprintf(cgiOut, "%.*s\n", shown, t->pti_info);
        cellEnd();
    }
    PriceColumn cols[4];
    const int n = priceColumns(member, cols);
    const bool onRequest = (t->pti_flags & kPriceOnRequest) != 0;
    const std::string phone = (onRequest && n > 0) ? firmPhone(t->pti_imfirm) : std::string();
    for (int i = 0; i < n; ++i) {
        cellBegin(columnBack(cols[i]), columnFont(cols[i]));
        priceCell(*t, cols[i], phone, onRequest);
        cellEnd();
    }
    std::fputs("</tr>\n", cgiOut);
}

// towary - one page of a group's goods with its list and paging forms.
void towary(int group, int client, int start, bool backward, wirtualnaReklama* wr) {
    wr->klient = client;
    bool headerOk = true;
    const bool member = isClubMember(client, headerOk);
    if (!headerOk) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }

    logoHtml(wr);
    buttonHtml(1, "5", client, wr);
    mainTableBegin(true);
    ISO_BAZA_TOWAR goods(FILE_TOWAR);
    goods.useGroupIndex();
    const int64_t count = goods.ile_towarow(group);
    ISO_BAZA_GROUP groups(FILE_BRANZA);
    const branzaitem g = groups.info_group(static_cast<long>(group));

    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    groupTitle(g, true);

    // positions in 64 bits: a hand-made request may post any int
    int64_t first = start;
    if (backward) first -= 2 * static_cast<int64_t>(KWANT);
    if (first < 0) first = 0;
    int64_t end = std::min(first + KWANT, count);

    if (count > 0) {
        std::fprintf(cgiOut, "%s %lld %s %lld %s %lld.<br>\n", texts.goodsFrom,
                     static_cast<long long>(first + 1), texts.goodsTo, static_cast<long long>(end),
                     texts.goodsOf, static_cast<long long>(count));
    }
    std::fputs("</font>\n", cgiOut);
    std::fprintf(cgiOut, "<form method=post action=%s?3>\n", PATH.c_str());
    if (count == 0) {
        std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
        std::fprintf(cgiOut, "<h3>%s</h3>\n", texts.goodsNone);
        std::fputs("</font>\n", cgiOut);
        std::fputs("<br>\n", cgiOut);
        end = 0;
    } else {
        std::fputs("<table cellpadding=4 width=100% border=0>\n", cgiOut);
        naglowkiListaTowarow(member);
        for (int64_t k = first; k < end; ++k) {
            towaritem t = goods.info_towar(group, static_cast<int>(k));
            daneListaTowarow(&t, member, static_cast<int>(first), static_cast<int>(k));
        }
        std::fputs("</table>\n", cgiOut);
        std::fputs("<BR>\n", cgiOut);
        std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.goodsCard);
    }
    std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.groupBack);
    std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.groupStart);
    helpButton("help/pomoc2.html");
    clientField(ClientSpelling::LowerQuoted, client);
    std::fprintf(cgiOut, "<input type=hidden name=\"fbranzeprzodek\" value=%d>\n", group);
    std::fprintf(cgiOut, "<input type=hidden name=\"flasttow\" value=%lld>\n", static_cast<long long>(end));
    formWR(wr);
    std::fputs("</form>", cgiOut);

    sideColumn(client, group, wr, "</td><td width=\"70\">\n", "</td><td width=\"70\" valign=top>\n");
    std::fputs("</td></tr></table>\n", cgiOut);

    std::fprintf(cgiOut, "<form method=post action=%s?2>", PATH.c_str());
    if (end != count) {
        std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.goodsNext);
    }
    if (first > 1) {
        std::fprintf(cgiOut, "<input type=Submit name=\"fbutton\" value=\"%s\">\n", texts.goodsPrev);
    }
    clientField(ClientSpelling::LowerQuoted, client);
    std::fprintf(cgiOut, "<input type=hidden name=\"fbranze\" value=%d>\n", group);
    int64_t rounded = end;
    if (end % KWANT > 0) rounded = (end / KWANT + 1) * KWANT;
    std::fprintf(cgiOut, "<input type=hidden name=\"flasttow\" value=%lld>\n",
                 static_cast<long long>(rounded));
    formWR(wr);
    std::fputs("</form>", cgiOut);
    endHtml();
}
