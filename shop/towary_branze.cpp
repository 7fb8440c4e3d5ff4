// towary_branze.cpp - the group page and the resolution of command "2".
//
// A group page shows the child groups of one group as radio buttons in a
// grid of L_KOLUMN_BRANZ columns, sorted by display order, with buttons to
// enter the chosen group, to go up, to go to the top and to search. A group
// without child groups is shown as its goods list (towary_lista.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tables/edition/iso_baza.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/towary_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"

namespace {

// groupPage - the child groups of group, sorted, in a grid with the buttons;
// the banner landing's page spells its title, cells and buttons its own way.
void groupPage(ISO_BAZA_GROUP& groups, int group, int count, int client, wirtualnaReklama* wr,
               GroupView view) {
    const bool landing = view == GroupView::Banner;
    std::vector<branzaitem> children(count);
    for (int i = 0; i < count; ++i) children[i] = groups.info_group(group, i);
    quickSort(0, count - 1, children.data());

    logoHtml(wr);
    buttonHtml(1, "5", client, wr);
    mainTableBegin(true);
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    const branzaitem shown = groups.info_group(static_cast<long>(group));
    if (landing && shown.pgi_gif[0] != 0) {
        std::fprintf(cgiOut,
                     "<img src=\"%sgifs/brdat/%.*s\" alt=\"%.*s\" align=\"down\" width=\"%d\" "
                     "height=\"%d\">\n",
                     URL.c_str(), len(shown.pgi_gif), shown.pgi_gif, len(shown.name), shown.name, BRSZER,
                     BRWYS);
    } else {
        groupTitle(shown, false);
    }
    std::fprintf(cgiOut, "<form method=post action=%s?2>\n", PATH.c_str());
    std::fputs("<table width=100% cellpadding=4 border=0>\n", cgiOut);
    std::fputs("<tr>\n", cgiOut);
    int inRow = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && ++inRow == L_KOLUMN_BRANZ) {
            std::fputs("</tr><tr>\n", cgiOut);
            inRow = 0;
        }
        const branzaitem& c = children[i];
        std::fprintf(cgiOut, "<td width=%d%% bgcolor=\"%s\">\n", 100 / L_KOLUMN_BRANZ,
                     (landing ? CBACKNAME : CBACKBRANZA).c_str());
        std::fprintf(cgiOut, "<font color=\"%s\">\n", (landing ? CNAME : CBRANZA).c_str());
        if (i == 0) {
            std::fprintf(cgiOut, "<input type=radio name=fbranze value=%d checked>%.*s<br>\n", c.numid,
                         len(c.name), c.name);
        } else {
            std::fprintf(cgiOut, "<input type=radio name=fbranze value=%d>%.*s &nbsp; &nbsp;<br>\n", c.numid,
                         len(c.name), c.name);
        }
        std::fputs("</font>\n", cgiOut);
        std::fputs("</td>\n", cgiOut);
    }
    std::fputs("</tr>\n", cgiOut);
    std::fputs("</table>\n", cgiOut);
    std::fputs("<br>\n", cgiOut);
    if (!landing) std::fputs("</font>\n", cgiOut);

    std::fprintf(cgiOut, "<input type=Submit name=fbutton value=\"%s\">\n", texts.groupInto);
    if (group != 0) {
        std::fprintf(cgiOut, "<input type=Submit name=fbutton value=\"%s\">\n", texts.groupBack);
        std::fprintf(cgiOut, "<input type=Submit name=fglowa value=\"%s\">\n", texts.groupStart);
    }
    if (!landing) std::fprintf(cgiOut, "<input type=Submit name=fbutton value=\"%s\">\n", texts.groupSearch);
    helpButton("help/pomoc1.html");
    clientField(ClientSpelling::Lower, client);
    std::fprintf(cgiOut, "<input type=hidden name=fbranzeprzodek value=%d>\n", group);
    formWR(wr);
    std::fputs("</form>", cgiOut);

    sideColumn(client, group, wr, "</td><td width=\"70\" valign=top>\n", "</td><td width=\"70\">\n");
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

}  // namespace

// showGroup - the group's page, or its goods list when it has no child groups.
void showGroup(int group, int client, wirtualnaReklama* wr, GroupView view) {
    ISO_BAZA_GROUP groups(FILE_BRANZA);
    const int count = groups.ile_branz(group);
    if (count <= 0) {
        towary(group, client, 0, false, wr);
        return;
    }
    groupPage(groups, group, count, client, wr, view);
}

namespace {

// number - the decimal number a short text field holds, as atoi reads it.
int number(const char* text) { return std::atoi(text); }

}  // namespace

// quickSort - items[lo..hi] ascending by display order, the shop's own scheme.
void quickSort(int lo, int hi, branzaitem* items) {
    if (lo >= hi) return;
    const int32_t pivot = items[(lo + hi) / 2].pgi_order;
    int i = lo, j = hi;
    while (i <= j) {
        while (items[i].pgi_order < pivot) ++i;
        while (items[j].pgi_order > pivot) --j;
        if (i <= j) {
            const branzaitem t = items[i];
            items[i] = items[j];
            items[j] = t;
            ++i;
            --j;
        }
    }
    if (lo < j) quickSort(lo, j, items);
    if (i < hi) quickSort(i, hi, items);
}

// branze - the top group (fromStart) or the page the posted form asks for.
void branze(bool fromStart, int client) {
    wirtualnaReklama wr;
    if (fromStart) {
        readFileWR(&wr);
        wr.klient = client;
        showGroup(0, client, &wr, GroupView::Catalogue);
        return;
    }
    char button[256], head[256], chosen[10], shown[10];
    int last = 0;
    cgiFormString("fbutton", button, sizeof button);
    cgiFormString("fglowa", head, sizeof head);
    cgiFormString("fbranze", chosen, sizeof chosen);
    cgiFormString("fbranzeprzodek", shown, sizeof shown);
    client = postedClient();
    cgiFormInteger("flasttow", &last, 0);
    readFormWR(&wr);
    wr.klient = client;

    int group;
    if (std::strcmp(button, texts.groupBack) != 0) {
        group = number(chosen);
        if (std::strcmp(button, texts.groupSearch) == 0) {
            groupSearchHTML(group);
            return;
        }
    } else {
        ISO_BAZA_GROUP groups(FILE_BRANZA);
        group = static_cast<int>(groups.przodek_group(number(shown)));
    }
    if (std::strcmp(head, texts.groupStart) == 0) group = 0;
    if (std::strcmp(button, texts.goodsNext) == 0) {
        towary(number(chosen), client, last, false, &wr);
        return;
    }
    if (std::strcmp(button, texts.goodsPrev) == 0) {
        towary(number(chosen), client, last, true, &wr);
        return;
    }
    showGroup(group, client, &wr, GroupView::Catalogue);
}
