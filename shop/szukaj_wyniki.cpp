// szukaj_wyniki.cpp - the search's result pages and their paging.
//
// A page asks the goods table for KWANT + 1 hits: one more than it shows, so
// that it knows whether a next page exists and where it starts. Forward, hit
// 0 is the first one shown; backward, the search starts at the first hit of
// the page being left, so hit 0 is that hit and hits KWANT..1 are the page
// before it, shown in ascending slot order. "fprev" remembers where the
// second page starts: a backward page whose hit 0 is that slot is the first
// page and offers no previous button.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/convert.h"
#include "foundation/edition.h"
#include "tables/branzadb.h"
#include "tables/edition/iso_baza.h"
#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "shop/dispatcher.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/szukaj.h"
#include "shop/texts.h"
#include "shop/towary.h"
#include "shop/wizyta.h"

namespace {

// searchField - the goods text a search type looks in; none for an unknown type
const char* searchField(int type) {
    switch (type) {
        case 0:
            return "code";
        case 1:
            return "name";
        case 2:
            return "all";
        default:
            return nullptr;
    }
}

// hitLimit - the hits one page asks for: KWANT and the first of the next page
int hitLimit() { return KWANT < INT_MAX ? KWANT + 1 : INT_MAX; }

// findHits - the slots of the matching goods of group and the groups below it.
// This is the search's only pass over the goods table.
std::vector<long> findHits(const char* text, int type, int group, int start, bool backward) {
    std::vector<long> hits;
    const char* field = searchField(type);
    if (field == nullptr) return hits;
    TTablica1D<long> groups;
    {
        BRANZADB tree(FILE_BRANZA, "");
        groups = tree.all_below(group);
    }
    const int limit = hitLimit();
    TOWARDB goods(FILE_TOWAR, "");
    const TTablica1D<long> found = backward ? goods.find_towars_backward(text, field, groups, start, limit)
                                            : goods.find_towars_forward(text, field, groups, start, limit);
    for (int i = 0; i < found.Numitem() && i < limit; ++i) hits.push_back(found[i]);
    return hits;
}

// Page - what one result page shows and carries on.
struct Page {
    const char* text;        // the search text as searched
    int type, group, prev;   // "fstype", "fgroup", "fprev" as written
    std::vector<long> rows;  // the slots shown, in order; the first checked
    int last;                // "flasttow"; -1: not written
    int first;               // "ffirstptow"
    bool next, previous;     // the paging buttons offered
};

// hiddenFields - the search state in one form of a result page.
void hiddenFields(const Page& p, int client) {
    clientField(ClientSpelling::UpperQuoted, client);
    if (p.last != -1) std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"flasttow\" VALUE=%d>\n", p.last);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"ffirstptow\" VALUE=%d>\n", p.first);
    searchHiddenTail(p.text, std::to_string(p.type).c_str(), p.prev, p.group);
}

// resultPage - the result table with its card form, then the paging form.
void resultPage(const Page& p, int client, wirtualnaReklama* wr) {
    wr->klient = client;
    logoHtml(wr);
    bool ok = true;
    const bool member = isClubMember(client, ok);
    if (!ok) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    buttonHtml(1, "5", client, wr);
    mainTableBegin();
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    std::fprintf(cgiOut, "<H2>%s</H2>\n", texts.searchResults);
    std::fputs("</font>\n", cgiOut);

    std::fprintf(cgiOut, "<FORM METHOD=POST ACTION=%s?h>\n", PATH.c_str());
    std::fputs("<table cellpadding=4 width=100% border=0>\n", cgiOut);
    naglowkiListaTowarow(member);
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        for (size_t i = 0; i < p.rows.size(); ++i) {
            towaritem t = goods.info_towar(p.rows[i]);
            daneListaTowarow(&t, member, 0, static_cast<int>(i));
        }
    }
    std::fputs("</table>\n", cgiOut);
    std::fputs("<BR>\n", cgiOut);
    std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.goodsCard);
    std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.groupStart);
    helpButton("help/pomoc2.html");
    hiddenFields(p, client);
    formWR(wr);
    std::fputs("</FORM>", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);

    std::fprintf(cgiOut, "<form method=post action=%s?x>", PATH.c_str());
    if (p.next) std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.goodsNext);
    if (p.previous)
        std::fprintf(cgiOut, "<INPUT TYPE=Submit name=\"fbutton\" VALUE=\"%s\">\n", texts.goodsPrev);
    hiddenFields(p, client);
    formWR(wr);
    std::fputs("</FORM>", cgiOut);
    endHtml();
}

}  // namespace

// searchHiddenTail - "fsearch", "fstype", "fprev" and "fgroup", the text escaped.
void searchHiddenTail(const char* text, const char* type, int prev, int group) {
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"fsearch\" VALUE=\"%s\">\n", htmlEscape(text).c_str());
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"fstype\" VALUE=%s>\n", htmlEscape(type).c_str());
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"fprev\" VALUE=%d>\n", prev);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"fgroup\" VALUE=%d>\n", group);
}

// postedSearchGroup - the group whose subtree command "x" searches.
int postedSearchGroup() {
    int group = 0;
    cgiFormInteger("fgroup", &group, 0);
    return group;
}

// czytajPolaSzukania - the search fields of the request.
PolaSzukania czytajPolaSzukania() {
    PolaSzukania f{};
    cgiFormString("fsearch", f.text, sizeof f.text);
    cgiFormString("fstype", f.type, sizeof f.type);
    cgiFormInteger("flasttow", &f.last, 0);
    cgiFormInteger("ffirstptow", &f.first, 0);
    cgiFormInteger("fprev", &f.prev, -1);
    return f;
}

// formSearchMain - the posted search fields, then a forward or backward page.
void formSearchMain(bool newClient, int group) {
    char button[66] = {0};
    cgiFormString("fbutton", button, sizeof button);
    PolaSzukania f = czytajPolaSzukania();
    // the records are Windows-1250; the English edition searches as posted
    if (!velnora::kEnglish) CONVERT().isoToWin(f.text);
    if (std::strcmp(button, texts.goodsPrev) == 0)
        searchTowarBackward(f.text, std::atoi(f.type), group, f.first, f.prev);
    else
        searchTowarForward(f.text, std::atoi(f.type), newClient, group, f.last, f.prev);
}

// searchTowarForward - the page of the KWANT hits from slot start up.
void searchTowarForward(char* text, int type, bool newClient, int group, int start, int prev) {
    const std::vector<long> hits = findHits(text, type, group, start, false);
    wirtualnaReklama wr;
    int client;
    if (newClient) {
        client = nowaWizyta(&wr, 0);
        if (client == -1) {
            setRequestStatus(1);
            return;
        }
    } else {
        client = postedClient();
        readFormWR(&wr);
    }
    if (hits.empty()) {
        komunikat(texts.searchNotFound, 997, false, "msg_i.gif");
        endHtml();
        return;
    }
    const size_t shown = static_cast<size_t>(KWANT);
    const bool more = hits.size() > shown;
    if (prev == -1 && more) prev = static_cast<int>(hits[shown]);
    Page p{text, type, group, prev, {}, -1, static_cast<int>(hits[0]), more, start >= KWANT};
    p.rows.assign(hits.begin(), more ? hits.begin() + static_cast<long>(shown) : hits.end());
    if (more) p.last = static_cast<int>(hits[shown]);
    resultPage(p, client, &wr);
}

// searchTowarBackward - the page of the hits before the first one shown.
void searchTowarBackward(char* text, int type, int group, int start, int prev) {
    const std::vector<long> hits = findHits(text, type, group, start, true);
    const int client = postedClient();
    wirtualnaReklama wr;
    readFormWR(&wr);
    if (hits.empty()) {
        komunikat(texts.searchNotFound, 999, false, "msg_i.gif");
        endHtml();
        return;
    }
    // normally KWANT hits lie before hit 0; when the goods changed meanwhile
    // only those found are shown, and a lone hit 0 shows itself
    const size_t top = hits.size() - 1;
    const size_t bottom = top > 0 ? 1 : 0;
    Page p{text, type,           group, prev, {}, static_cast<int>(hits[0]), static_cast<int>(hits[top]),
           true, prev != hits[0]};
    for (size_t i = top + 1; i-- > bottom;) p.rows.push_back(hits[i]);
    resultPage(p, client, &wr);
}
