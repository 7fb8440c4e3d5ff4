// szukaj_karta.cpp - the goods card opened from the search results and
// adding to the basket from it.
//
// The card carries the search fields on, with "flasttow" set to the first hit
// the visitor saw; after adding, the forward search from there redraws the
// result page the card was opened from (a backward page comes back as the
// same hits drawn forward).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/szukaj.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"

// towarKartaZSearch - the card of the chosen hit, or the way back to the groups.
void towarKartaZSearch() {
    char button[64] = {0}, slot[10] = {0};
    cgiFormString("fbutton", button, sizeof button);
    const PolaSzukania f = czytajPolaSzukania();
    cgiFormString("ftowary", slot, sizeof slot);
    const int client = postedClient();
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;

    DaneKarty d;
    bool member = false;
    if (!kartaAlboPowrot(static_cast<long>(std::atoi(slot)), client, button, d, member)) return;
    static constexpr KartaWidok kSearchCard = {false, "<FORM METHOD=POST ACTION=%s?i>\n",
                                               true,  "<INPUT TYPE=Submit name=fbutton VALUE=\"%s\">\n",
                                               true,  "help/pomoc3.html",
                                               false};
    stronaKarty(d, member, client, &wr, kSearchCard, [&] {
        clientField(ClientSpelling::Upper, client);
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=ftowar VALUE=%d>\n", d.t.numid);
        // the result page is drawn again from its first hit
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"flasttow\" VALUE=%d>\n", f.first);
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"ffirstptow\" VALUE=%d>\n", f.first);
        searchHiddenTail(f.text, f.type, f.prev, postedSearchGroup());
    });
}

// towarZamowZSearch - the quantity limit, the basket line, the result page again.
void towarZamowZSearch() {
    char button[256] = {0};
    int quantity = 0, payment = 0, transport = 0, slot = 0;
    cgiFormString("fbutton", button, sizeof button);
    cgiFormInteger("fzamow", &quantity, 0);
    cgiFormInteger("frodzplatn", &payment, 0);
    cgiFormInteger("fkoszttrans", &transport, 0);
    cgiFormInteger("ftowar", &slot, 0);
    const int client = postedClient();
    // no stock check here: the search card never warned
    if (dodajDoKoszyka(button, quantity, client, slot, payment, transport, "msg_i.gif") == Dodanie::Koniec)
        return;
    formSearchMain(false, postedSearchGroup());
}
