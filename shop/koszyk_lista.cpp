// koszyk_lista.cpp - the new client, the basket page and its buttons.
//
// Every press of a basket-page button passes every line through
// rezygnujTowar: on the ordinary page no number fields are posted, so only
// lines whose quantity is 0 or less are cancelled; in the cancelling view
// each field takes that many pieces off its line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/edition/iso_baza.h"
#include "tables/happykldb.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/koszyk.h"
#include "shop/koszyk_linia.h"
#include "shop/koszyk_sumy.h"
#include "shop/nowy_klient.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"
#include "shop/towary_wspolne.h"
#include "shop/zamowienie.h"

namespace {

// Order buttons by the firm indicator: ordinary customers get both.
constexpr int kOrdinary = -1;

// head - a column head, with or without its closing font tag.
void head(const char* text, bool closed = true) {
    std::fprintf(
        cgiOut,
        closed ? "<td><b><font color=\"%s\">%s</font></b></td>\n" : "<td><b><font color=\"%s\">%s</b></td>\n",
        CFONTHEADER.c_str(), text);
}

// amountCell - one amount of a line row.
void amountCell(LICZBA a) {
    std::fprintf(cgiOut, "<td><font color=\"%s\">%s %s</font></td>\n", CNAME.c_str(), a.getValue(),
                 WALUTA.c_str());
}

// nipValue - a tax-number text read as a decimal number, 0 when it is none
long nipValue(const happyklitem& m) {
    const std::string text(m.phi_nip, strnlen(m.phi_nip, sizeof m.phi_nip));
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<long>(v);
}

// summaryRow - one summary row: a blank cell, the label cell, the value cell.
void summaryRow(const char* start, const char* labelFormat, const char* label, const std::string& value) {
    std::fputs(start, cgiOut);
    std::fputs("<td></td>\n", cgiOut);
    std::fprintf(cgiOut, labelFormat, CHEADER.c_str(), CFONTHEADER.c_str(), label);
    std::fputs(value.c_str(), cgiOut);
    std::fputs("</tr>\n", cgiOut);
}

// cell - a value cell: format with the background and the amount's text,
// plus the currency or the font colour where the format asks for them
std::string cell(const char* format, LICZBA a, bool currency, bool font = false) {
    char buf[512];
    if (font)
        std::snprintf(buf, sizeof buf, format, CBACKNAME.c_str(), CNAME.c_str(), a.getValue(),
                      WALUTA.c_str());
    else if (currency)
        std::snprintf(buf, sizeof buf, format, CBACKNAME.c_str(), a.getValue(), WALUTA.c_str());
    else
        std::snprintf(buf, sizeof buf, format, CBACKNAME.c_str(), a.getValue());
    return buf;
}

// summary - the totals under the lines.
void summary(const BasketTotals& t, bool member) {
    const char* plain = "<td bgcolor=\"%s\"><font color=\"%s\">%s</font></td>\n";
    const char* strong = "<td bgcolor=\"%s\"><font color=\"%s\"><strong>%s</strong></font></td>\n";
    const char* colon = "<td bgcolor=\"%s\"><font color=\"%s\">%s:</font></td>\n";
    const char* value = "<td bgcolor=\"%s\"><font color=\"%s\">%s %s</font></td>\n";
    summaryRow("<tr></tr>\n<tr>\n", plain, texts.sumNet,
               cell("<td bgcolor=\"%s\">%s %s</td>\n", t.net, true));
    if (member)
        summaryRow("<tr></tr>\n<tr>\n", strong, texts.sumClub,
                   cell("<td bgcolor=\"%s\"><b>%s</b></td>\n", t.club, false));
    summaryRow(
        "<tr>\n", strong, texts.sumDiscount,
        cell("<td bgcolor=\"%s\"><font color=\"#ff0000\"><b>%s %s</b></font></td>\n", t.discount, true));
    summaryRow("<tr>\n", plain, texts.sumAfter,
               cell("<td bgcolor=\"%s\"><font color=\"#FF0000\"><strong>%s %s</strong></font></td>\n",
                    t.afterDiscount(), true));
    summaryRow("<tr>\n", colon, texts.basketVat, cell(value, t.vat, true, true));
    summaryRow("<tr>\n", colon, texts.basketTransport, cell(value, t.transport, true, true));
    summaryRow("<tr>\n", "<td bgcolor=\"%s\"><strong><font color=\"%s\">%s:</font></strong></td>\n",
               texts.sumTotal, cell(value, t.total(), true, true));
}

// button - one basket button.
void button(const char* label) {
    std::fprintf(cgiOut, "<INPUT TYPE=Submit VALUE=\"%s\" name=\"fbutton\">\n", label);
}

// lines - the basket's live lines into the table and the totals; a line
// whose goods are gone is passed over like a cancelled one
void lines(ZAMOWIENIE& basket, ISO_BAZA_TOWAR& goods, const towarhdr& h, bool member, int mode,
           BasketTotals& totals) {
    const int n = basket.ileElem();
    for (int i = 0; i < n; ++i) {
        ZAMOWIENIE::zamowionyTowar line;
        towaritem g;
        if (!liniaKoszyka(basket, goods, i, line, g)) continue;
        const LineValues v = lineValues(g, h, line.ilosc, line.transport, member);
        totals.add(v, line.ilosc, member);
        std::fprintf(cgiOut, "<tr bgcolor=\"%s\">\n", CBACKNAME.c_str());
        std::fprintf(cgiOut, "<td><font color=\"%s\">%d</font></td>\n", CNAME.c_str(), line.towar);
        std::fprintf(cgiOut, "<td><font color=\"%s\">%.*s</font></td>\n", CNAME.c_str(), len(g.name), g.name);
        std::fprintf(cgiOut, "<td><font color=\"%s\">%d</font></td>\n", CNAME.c_str(), line.ilosc);
        if (mode == 1) {
            std::fprintf(cgiOut, "<td><input type=text name=%d size=3></td>\n", i);
        } else {
            amountCell(v.unitPrice);
            amountCell(v.net);
            amountCell(v.vat);
            amountCell(v.unitTransport);
        }
        std::fputs("</tr>\n", cgiOut);
    }
}

}  // namespace

// stworzKlienta - a new client and basket, then the top groups.
void stworzKlienta() {
    const int client = nowyKlient(-9);
    if (client == -1) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    branze(true, client);
}

// listaZamowien - the basket page, ordinary (0) or cancelling (1).
void listaZamowien(int mode) {
    ISO_BAZA_TOWAR goods(FILE_TOWAR);
    const int client = postedClient();
    ZAMOWIENIE basket(std::to_string(client).c_str());
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;
    logoHtml(&wr);
    buttonHtml(2, "2", client, &wr);
    mainTableBegin();
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    std::fprintf(cgiOut, "<H2>%s</H2>\n", mode == 1 ? texts.basketCancelTitle : texts.basketTitle);
    std::fputs("</font>\n", cgiOut);
    std::fprintf(cgiOut, "<FORM METHOD=POST ACTION=%s?6>", PATH.c_str());
    std::fputs("<table border=\"0\" cellpadding=\"4\" cellspacing=\"1\">\n", cgiOut);
    std::fprintf(cgiOut, "<tr bgcolor=\"%s\">\n", CHEADER.c_str());
    head(texts.basketNo);
    head(texts.basketName, false);
    head(texts.basketQuantity, false);
    if (mode == 1) {
        head(texts.basketCancel);
    } else {
        head(texts.basketUnitPrice);
        head(texts.basketPrice);
        head(texts.basketVat);
        head(texts.basketTransport);
    }
    std::fputs("</tr>\n", cgiOut);

    headerKlub header = -9;
    if (basket.readHeader(&header) != 1) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    const bool member = header != -9;
    const towarhdr h = goods.info_header();
    BasketTotals totals;
    lines(basket, goods, h, member, mode, totals);
    totals.finish(goods.readrabat());

    long firm = kOrdinary;
    {
        HAPPYKLDB members(FILE_HAPPYKL, "");
        if (basket.readHeader(&header) != 1) {
            blad(texts.ioError, 999, "msg_s.gif");
            return;
        }
        if (header != -9) firm = nipValue(members.happykl(header));
    }
    if (mode != 1) summary(totals, header != -9);

    std::fputs("</table>\n", cgiOut);
    std::fputs("<BR>\n", cgiOut);
    std::fputs("<BR>\n", cgiOut);
    if (mode == 1) {
        button(texts.basketNewList);
    } else if (firm == kOrdinary) {
        button(texts.basketForFirm);
        button(texts.basketForPerson);
    } else if (firm == 0) {
        button(texts.basketForPerson);
    } else if (firm > 0) {
        button(texts.basketForFirm);
    }
    button(texts.basketCancelItem);
    helpButton(mode == 1 ? "help/pomoc5.html" : "help/pomoc4.html");
    clientField(ClientSpelling::Upper, client);
    formWR(&wr);
    std::fputs("</form>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// ankietaKtora - the posted cancellations, then the page of the pressed button.
void ankietaKtora() {
    const int client = postedClient();
    char pressed[256] = {0};
    cgiFormString("fbutton", pressed, sizeof pressed);
    int cards = 0;
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        ZAMOWIENIE basket(std::to_string(client).c_str());
        const int n = basket.ileElem();
        for (int j = 0; j < n; ++j) {
            int pieces = 0;
            cgiFormInteger(std::to_string(j).c_str(), &pieces, 0);
            if (basket.rezygnujTowar(j, pieces) != 1) {
                blad(texts.ioError, 999, "msg_s.gif");
                return;
            }
            // payment kind 4 is the card; a line whose goods are gone orders nothing
            ZAMOWIENIE::zamowionyTowar line;
            towaritem g;
            if (liniaKoszyka(basket, goods, j, line, g) && line.platnosc == 4) ++cards;
        }
    }
    if (std::strcmp(pressed, texts.basketForPerson) == 0) {
        ankietaDlaPrywat(cards > 0);
    } else if (std::strcmp(pressed, texts.basketForFirm) == 0) {
        ankietaDlaFirm(cards > 0);
    } else if (std::strcmp(pressed, texts.basketNewList) == 0) {
        listaZamowien(0);
    } else if (std::strcmp(pressed, texts.basketCancelItem) == 0) {
        listaZamowien(1);
    }
}
