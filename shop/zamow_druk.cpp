// zamow_druk.cpp - the printable order forms after a firm's VAT request:
// the answer to the question ("q") and one plain page per producer ("c").
//
// A basket line belongs to producer f when the firm record read for its
// goods' pti_imfirm is live in slot f. The pages go through the producers
// in slot order above the posted "fnr" (0 at first, so the firm of slot 0,
// goods entered by hand, never gets a page); after the last one the thanks
// page follows. The page is ISO-8859-2 in both editions: the firm's name and
// fax are converted from the firm file's Windows-1250 like every record text
// on a page, goods names come as the converting view gives them. The
// amounts are the basket's own (koszyk_sumy.h), so the form a firm signs
// says what the order charged. The date carries its four-digit year.
// Nothing is written to any file.
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/convert.h"
#include "tables/edition/iso_baza.h"
#include "tables/firmdb.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/koszyk_linia.h"
#include "shop/koszyk_sumy.h"
#include "shop/log.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary_wspolne.h"
#include "shop/zamow.h"
#include "shop/zamowienie.h"

namespace {

// producentLinii - the slot of the live firm of live goods g, or -1
long producentLinii(FIRMDB& firms, const towaritem& g) {
    if (g.pti_imfirm < 0) return -1;
    const firmitem f = firms.firm(g.pti_imfirm);
    return f.numid == g.pti_imfirm ? f.numid : -1;
}

// kwota - a cell or value with an amount and the currency
void kwota(const char* format, LICZBA a) { std::fprintf(cgiOut, format, a.getValue(), WALUTA.c_str()); }

// wierszSumy - one row of the sums table
void wierszSumy(const char* label, LICZBA a) {
    std::fputs("<tr>\n", cgiOut);
    std::fprintf(cgiOut, "<td>%s:</td>\n", label);
    kwota("<td>%s %s</td>\n", a);
    std::fputs("</tr>\n", cgiOut);
}

// linijkaDaty - the place-and-date line with the signature blank
void linijkaDaty(const std::tm& t) {
    std::fprintf(cgiOut, "<p align=right>%s %d.%d.%d %s ______________</p>\n", texts.printPlace, t.tm_mday,
                 t.tm_mon + 1, t.tm_year + 1900, texts.printSignature);
}

// firmaNaStronie - a firm record's text field in the page's code page
template <std::size_t N>
std::string firmaNaStronie(const char (&field)[N]) {
    std::string text(field, static_cast<std::size_t>(len(field)));
    CONVERT().winToIso(text.data(), text.size());
    return text;
}

}  // namespace

// ankietaKtoraDruk - "Tak" prints the forms, "Nie" thanks, anything else nothing.
void ankietaKtoraDruk() {
    char pressed[256] = {0};
    cgiFormString("fbutton", pressed, sizeof pressed);
    if (std::strcmp(pressed, texts.yes) == 0)
        listaDrukuj();
    else if (std::strcmp(pressed, texts.no) == 0)
        komunikat(texts.orderThanks, 999, true, "msg_i.gif");
}

// listaDrukuj - the page of the lowest producer above "fnr" with a live line.
void listaDrukuj() {
    long next = LONG_MAX;
    int client = 0;
    {
        FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        const long count = firms.numfirm();
        client = postedClient();
        ZAMOWIENIE basket(std::to_string(client).c_str());
        int shown = 0;
        cgiFormInteger("fnr", &shown, 0);
        // one pass over the lines finds the lowest producer the slot-by-slot
        // search would reach first
        const int n = basket.ileElem();
        for (int i = 0; i < n; ++i) {
            ZAMOWIENIE::zamowionyTowar line;
            towaritem g;
            if (!liniaKoszyka(basket, goods, i, line, g)) continue;
            const long f = producentLinii(firms, g);
            if (f >= 0 && f > shown && f < count && f < next) next = f;
        }
    }
    if (next == LONG_MAX) {
        komunikat(texts.orderThanks, 999, true, "msg_i.gif");
        return;
    }
    listaDrukujFirme(static_cast<int>(next), client);
}

// listaDrukujFirme - producer f's lines, sums, declarations and fax number.
void listaDrukujFirme(int producer, int client) {
    ISO_BAZA_TOWAR goods(FILE_TOWAR);
    FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
    const std::tm now = lokalnyCzas();
    ZAMOWIENIE basket(std::to_string(postedClient()).c_str());
    pageHeadOpen();
    std::fputs("</head>\n", cgiOut);
    std::fprintf(cgiOut, "<body text=\"000000\" bgcolor=\"FFFFFF\"><title>%s</title>\n", texts.printTitle);
    std::fprintf(cgiOut, "<H2><center>%s</center></H2>\n", texts.printHeading);
    std::fputs("<table border=\"0\" cellpadding=\"0\" cellspacing=\"8\">\n", cgiOut);
    std::fputs("<tr>", cgiOut);
    for (const char* head : {texts.basketNo, texts.basketName, texts.basketQuantity, texts.basketUnitPrice,
                             texts.basketPrice, texts.basketVat})
        std::fprintf(cgiOut, "<td><b>%s</b></td>\n", head);
    std::fputs("</tr>\n", cgiOut);

    headerKlub header = -9;
    if (basket.readHeader(&header) != 1) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    const towarhdr h = goods.info_header();
    BasketTotals totals;
    const int n = basket.ileElem();
    for (int i = 0; i < n; ++i) {
        ZAMOWIENIE::zamowionyTowar line;
        towaritem g;
        if (!liniaKoszyka(basket, goods, i, line, g)) continue;
        if (producentLinii(firms, g) != producer) continue;
        if (basket.readHeader(&header) != 1) {
            blad(texts.ioError, 999, "msg_s.gif");
            return;
        }
        // no discount of any kind on the printout
        const LineValues v = lineValues(g, h, line.ilosc, line.transport, header != -9);
        totals.add(v, line.ilosc, false);
        std::fputs("<tr>", cgiOut);
        std::fprintf(cgiOut, "<td>%d.</td>\n", line.towar);
        std::fprintf(cgiOut, "<td>%.*s</td>\n", len(g.name), g.name);
        std::fprintf(cgiOut, "<td>%d</td>\n", line.ilosc);
        kwota("<td>%s %s</td>\n", v.unitPrice);
        kwota("<td>%s %s</td>\n", v.net);
        kwota("<td>%s %s</td>\n", v.vat);
        std::fputs("</tr>\n", cgiOut);
    }
    std::fputs("</table>\n", cgiOut);
    std::fputs("<table border=\"0\">\n", cgiOut);
    wierszSumy(texts.printSum, totals.net);
    wierszSumy(texts.basketVat, totals.vat);
    wierszSumy(texts.basketTransport, totals.transport);
    wierszSumy(texts.sumTotal, totals.net + totals.vat + totals.transport);
    std::fputs("</table>\n", cgiOut);
    std::fputs("<BR>\n", cgiOut);
    std::fprintf(cgiOut, "%s\n", texts.printDeclare);
    std::fputs("<BR>\n", cgiOut);
    linijkaDaty(now);
    std::fputs("<BR>\n", cgiOut);
    const firmitem f = firms.firm(producer);
    std::fprintf(cgiOut, "%s %s %s\n", texts.printAuthorize, firmaNaStronie(f.name).c_str(),
                 texts.printWithout);
    std::fputs("<BR>\n", cgiOut);
    linijkaDaty(now);
    std::fputs("<BR>\n", cgiOut);
    std::fputs("<HR>\n", cgiOut);
    std::fprintf(cgiOut, "<B>%s %s</B>\n", texts.printFax, firmaNaStronie(f.pfi_fax).c_str());
    std::fprintf(cgiOut, "<FORM METHOD=POST ACTION=%s?c>", PATH.c_str());
    std::fprintf(cgiOut, "<input type=hidden name=fnr value=%d>\n", producer);
    std::fprintf(cgiOut, "<input type=hidden name=fklient value=%d>\n", client);
    std::fprintf(cgiOut, "<INPUT TYPE=Submit name=fbutton VALUE=\"%s\">\n", texts.printNext);
    endHtml();
}
