// towar_zamow.cpp - adding to the basket and the stock warning.
//
// The quantity is checked first, so even the card's "Powrót" and "Początek"
// with too large a quantity in its field show the too-many message. A line
// is appended only for a positive quantity; the stock warning follows the
// append, and the line stays in the basket whatever it says.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "tables/edition/iso_baza.h"
#include "tables/standb.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/klient.h"
#include "shop/koszyk_linia.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"

namespace {

// stockWarning - the page saying the stock may not cover what was just added.
void stockWarning(const towaritem& t, long stock, int quantity, int client, int last, wirtualnaReklama* wr) {
    std::string msg;
    if (FLAG_HTML & kHtmlStockShort) {
        msg = texts.stockWarnRefused;
    } else {
        // the uploaded stock less the current one is what orders already took
        const long long ordered = static_cast<long long>(t.pti_stan) - stock;
        msg = std::string(texts.stockWarnIn) + " " + std::to_string(t.pti_stan) + " " +
              texts.stockWarnOrdered + " " + std::to_string(ordered) + ", " + texts.stockWarnYou + " " +
              std::to_string(quantity) + " " + texts.stockWarnPieces + texts.stockWarnRefused;
    }
    logoHtml(wr);
    buttonHtml(3, "brak", 0, nullptr);
    messageOpen(texts.message, msg.c_str(), "msg_i.gif", "middle");
    std::fprintf(cgiOut, "<form method=post action=%s?4>\n", PATH.c_str());
    std::fputs("<center><input type=\"submit\" name=\"fbutton\" value=\"  OK  \"></center>\n", cgiOut);
    clientField(ClientSpelling::Lower, client);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=flasttow VALUE=%d>\n", last);
    // the OK button posts no quantity: it adds nothing and goes back to the
    // list of these goods
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=ftowar VALUE=%d>\n", t.numid);
    formWR(wr);
    std::fputs("</form>\n", cgiOut);
    ramkaEnd();
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// listStart - the first position of the list page that ended at last.
int listStart(int last) {
    if (last <= KWANT) return 0;
    return static_cast<int>((static_cast<int64_t>(last) / KWANT - 1) * KWANT);
}

}  // namespace

// dodajDoKoszyka - the quantity limit, the way to the top, the basket line.
Dodanie dodajDoKoszyka(const char* button, int quantity, int client, int slot, int payment, int transport,
                       const char* icon) {
    if (quantity >= MAXTOWKOSZ) {
        komunikat(texts.tooMany, 997, false, icon);
        return Dodanie::Koniec;
    }
    if (std::strcmp(button, texts.groupStart) == 0) {
        branze(true, client);
        return Dodanie::Koniec;
    }
    if (std::strcmp(button, texts.groupBack) == 0 || quantity <= 0) return Dodanie::Pominieto;
    // a slot the goods table does not hold live goods in orders nothing: a
    // card left open over a reset, or a made-up request
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        if (!towarZywy(goods.info_towar(static_cast<long>(slot)), slot)) return Dodanie::Pominieto;
    }
    KLIENT basket;
    if (basket.zapisDoTemp(std::to_string(client).c_str(), slot, quantity, payment, transport) == -1) {
        blad(texts.ioError, 999, "msg_s.gif");
        return Dodanie::Koniec;
    }
    return Dodanie::Dodano;
}

// towarZamow - the quantity check, the basket line, the warning, the way back.
void towarZamow() {
    char button[256] = {0};
    int transport = 0, payment = 0, quantity = 0, slot = 0, last = 20;
    cgiFormString("fbutton", button, sizeof button);
    cgiFormInteger("fkoszttrans", &transport, 0);
    cgiFormInteger("frodzplatn", &payment, 0);
    cgiFormInteger("fzamow", &quantity, 0);
    const int client = postedClient();
    cgiFormInteger("ftowar", &slot, 0);
    cgiFormInteger("flasttow", &last, 20);
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;
    towaritem t;
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        t = goods.info_towar(static_cast<long>(slot));
    }

    const Dodanie added = dodajDoKoszyka(button, quantity, client, slot, payment, transport, "msg_s.gif");
    if (added == Dodanie::Koniec) return;
    if (added == Dodanie::Dodano) {
        if ((FLAG_HTML & kHtmlStock) && (FLAG_HTML & kHtmlStockWarning)) {
            long stock = 0;
            {
                STANDB_L table(FILE_STAN, false);
                stock = table.getstan(t.numid);
            }
            if (static_cast<long long>(stock) - quantity < 0) {
                stockWarning(t, stock, quantity, client, last, &wr);
                return;
            }
        }
    }
    towary(t.pti_branza, client, listStart(last), false, &wr);
}
