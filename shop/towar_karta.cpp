// towar_karta.cpp - the goods card page and its table rows.
//
// The card shows one goods record in full: title (picture or group and goods
// name), picture, the rows of tabelaKartaTowaru, media file, quantity field
// and the buttons. Goods with price on request, and every goods of a
// catalogue-only shop, get a mail button in place of the basket button.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tables/edition/iso_baza.h"
#include "tables/firmdb.h"
#include "tables/standb.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"
#include "shop/towary_wspolne.h"

namespace {

// caption - a caption cell with the card's own text.
void caption(const char* text) {
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><b><font color=\"%s\">%s</font></b></td>\n", CHEADER.c_str(),
                 CFONTHEADER.c_str(), text);
}

// namedCaption - a caption cell with a column caption of the settings and a colon.
void namedCaption(int index) {
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><b><font color=\"%s\">%s:</font></b></td>\n", CHEADER.c_str(),
                 CFONTHEADER.c_str(), NAMES[index].c_str());
}

// valueCell - a value cell holding text.
void valueCell(const std::string& back, const std::string& font, const char* text) {
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">%s</font></td>\n", back.c_str(), font.c_str(),
                 text);
}

// priceRows - one row per price column, or the firm's phone for a price on request.
void priceRows(const towaritem& t, bool member) {
    PriceColumn cols[4];
    const int n = priceColumns(member, cols);
    const bool onRequest = (t.pti_flags & kPriceOnRequest) != 0;
    const std::string phone = (onRequest && n > 0) ? firmPhone(t.pti_imfirm) : std::string();
    for (int i = 0; i < n; ++i) {
        std::fputs("</tr><tr>\n", cgiOut);
        namedCaption(cols[i].caption);
        if (onRequest) {
            std::fprintf(cgiOut,
                         "<td bgcolor=\"%s\"><font color=\"%s\"><img src=\"%s/phone.gif\" width=\"16\" "
                         "height=\"12\">&nbsp; %s</font></td>\n",
                         columnBack(cols[i]).c_str(), columnFont(cols[i]).c_str(), URL.c_str(),
                         phone.c_str());
            continue;
        }
        LICZBA price = columnPrice(t, cols[i]);
        std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">%s %s</font></td>\n",
                     columnBack(cols[i]).c_str(), columnFont(cols[i]).c_str(), price.getValue(),
                     WALUTA.c_str());
    }
}

// radio - one choice of a radio group, the first one written checked.
void radio(const char* name, int value, const char* label, int label_len, bool& first) {
    std::fprintf(cgiOut,
                 first ? "<input type=radio name=%s value=%d checked>%.*s<br>\n"
                       : "<input type=radio name=%s value=%d>%.*s<br>\n",
                 name, value, label_len, label);
    first = false;
}

// kindRows - the transport kinds the goods offer, then its payment kinds.
void kindRows(const towaritem& t, const towarhdr& h) {
    std::fputs("</tr><tr>\n", cgiOut);
    caption(texts.cardDelivery);
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">\n", CBACKNAME.c_str(), CNAME.c_str());
    bool first = true;
    for (int k = 0; k < 5; ++k) {
        // a negative cost means the goods do not travel this way
        if (t.pti_rodztr[k] >= 0)
            radio("fkoszttrans", k, h.pth_rodztr_names[k], len(h.pth_rodztr_names[k]), first);
    }
    std::fputs("</font></td>\n", cgiOut);

    std::fputs("</tr><tr>\n", cgiOut);
    caption(texts.cardPayment);
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">\n", CBACKNAME.c_str(), CNAME.c_str());
    first = true;
    for (int i = 0; i < len(t.pti_rodzpl); ++i) {
        const char c = t.pti_rodzpl[i];
        if (c < '0' || c > '4') continue;
        const int v = c - '0';
        radio("frodzplatn", v, h.pth_rodzpl_names[v], len(h.pth_rodzpl_names[v]), first);
    }
    std::fputs("</font></td>\n", cgiOut);
    std::fputs("</tr><tr>\n", cgiOut);
}

// stockRow - the stock state, by the stock file and the uploaded stock.
void stockRow(const towaritem& t) {
    long s = -1;
    {
        STANDB_L stock(FILE_STAN, false);
        s = stock.getstan(t.numid);
    }
    caption(texts.cardStock);
    if (s <= 0 && t.pti_stan > 0) {
        valueCell(CBACKNAME, CNAME, texts.stockOverOrdered);
    } else if (t.pti_stan <= 0) {
        valueCell(CBACKNAME, CNAME, texts.stockNone);
    } else if (FLAG_HTML & kHtmlStockShort) {
        valueCell(CBACKNAME, CNAME, texts.stockAvailable);
    } else {
        std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">%ld %s</font></td>\n", CBACKNAME.c_str(),
                     CNAME.c_str(), s, "");
    }
    std::fputs("</tr><tr>\n", cgiOut);
}

// textOf - a record's text field as a string, never read past the field.
template <size_t N>
std::string textOf(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// mailButton - the price-information button mailing the firm or the shop.
void mailButton(const firmitem* firm) {
    std::string to = PMAILTO;
    if (firm != nullptr && firm->pfi_email[0] != 0) to = textOf(firm->pfi_email);
    std::fprintf(cgiOut,
                 "<INPUT TYPE=\"button\" VALUE=\"%s\" onClick=\"parent.location.href='mailto:%s'\">\n",
                 texts.cardPriceInfo, to.c_str());
}

}  // namespace

// stronaKarty - the card page of d, spelt and finished as the view asks.
void stronaKarty(DaneKarty& d, bool member, int client, wirtualnaReklama* wr, const KartaWidok& v,
                 const std::function<void()>& hidden) {
    towaritem& t = d.t;
    logoHtml(wr);
    buttonHtml(1, "5", client, wr);
    mainTableBegin(v.valignTop);
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    if (t.pti_namegif[0] != 0) {
        std::fprintf(cgiOut,
                     "<img src=\"%sgifs/firmdat/%.*s\" alt=\"%.*s\" align=\"down\" width=\"%d\" "
                     "height=\"%d\"><br>\n",
                     URL.c_str(), len(t.pti_namegif), t.pti_namegif, len(t.name), t.name, TOWNSZER, TOWNWYS);
    } else {
        std::fprintf(cgiOut, "<H3>%.*s</H3>\n", len(d.group.name), d.group.name);
        std::fprintf(cgiOut, "<H2>%.*s</H2>\n", len(t.name), t.name);
    }
    std::fputs("</font>\n", cgiOut);
    if (t.pti_giffilename[0] != 0) {
        std::fprintf(cgiOut, "<img src=\"%sgifs/firmdat/%.*s\" align=\"right\" width=\"%d\" height=\"%d\">\n",
                     URL.c_str(), len(t.pti_giffilename), t.pti_giffilename, TOWSZER, TOWWYS);
    }
    std::fprintf(cgiOut, v.formOpen, PATH.c_str());
    std::fputs("<table border=\"0\" width=65% cellpadding=\"4\" cellspacing=\"1\">\n", cgiOut);
    tabelaKartaTowaru(&t, &d.h, member);
    std::fputs("</table>\n", cgiOut);
    if (t.pti_mediafile[0] != 0) {
        const char* media = v.searchMedia
                                ? "<br><br><br><br><embed src=\"%sgifs/firmdat/%.*s\" align=\"right\" "
                                  "width=\"140\" height=\"50\" border=\"0\">\n"
                            : (FLAG_HTML & kHtmlMediaAutostart)
                                ? "<br><br><br><br><br><embed src=\"%sgifs/firmdat/%.*s\" autostart=true "
                                  "align=\"right\" width=\"140\" height=\"50\" border=\"0\">\n"
                                : "<br><br><br><br><br><embed src=\"%sgifs/firmdat/%.*s\" align=\"right\" "
                                  "width=\"140\" height=\"50\" border=\"0\">\n";
        std::fprintf(cgiOut, media, URL.c_str(), len(t.pti_mediafile), t.pti_mediafile);
    }
    std::fputs("<table border=\"0\" width=60% cellpadding=\"4\" cellspacing=\"1\"><tr>\n", cgiOut);
    caption(texts.cardQuantity);
    std::fprintf(cgiOut, "<td bgcolor=\"%s\">\n", CBACKNAME.c_str());
    std::fputs("<INPUT TYPE=text NAME=fzamow SIZE=3 VALUE=1><BR>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    std::fputs("<BR>\n", cgiOut);

    if ((FLAG_HTML & kHtmlCatalogue) || d.onRequest) {
        mailButton(d.onRequest ? &d.firm : nullptr);
    } else {
        std::fprintf(cgiOut, v.submit, texts.cardPut);
    }
    if (v.backButton) std::fprintf(cgiOut, v.submit, texts.groupBack);
    std::fprintf(cgiOut, v.submit, texts.groupStart);
    helpButton(v.help);
    hidden();
    formWR(wr);
    std::fputs("</FORM>", cgiOut);
    if (v.footer)
        std::fprintf(cgiOut, "<center><font size=\"2\" color=\"%s\">%s</font></center>\n", CFONTT.c_str(),
                     "");
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// czytajKarte - the goods record, its header and group, converted; the firm unconverted.
DaneKarty czytajKarte(long slot) {
    DaneKarty d;
    {
        ISO_BAZA_TOWAR goods(FILE_TOWAR);
        d.t = goods.info_towar(slot);
        d.h = goods.info_header();
    }
    {
        ISO_BAZA_GROUP groups(FILE_BRANZA);
        d.group = groups.info_group(static_cast<long>(d.t.pti_branza));
    }
    d.onRequest = (d.t.pti_flags & kPriceOnRequest) != 0;
    if (d.onRequest) {
        FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
        d.firm = firms.firm(d.t.pti_imfirm);
    }
    return d;
}

// tabelaKartaTowaru - the card rows of goods t, from "<tr>" to "</tr>".
void tabelaKartaTowaru(towaritem* t, towarhdr* header, bool member) {
    std::fputs("<tr>\n", cgiOut);
    caption(texts.cardNumber);
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">%d</font></td>\n", CBACKNAME.c_str(),
                 CNAME.c_str(), t->numid);
    priceRows(*t, member);
    kindRows(*t, *header);
    if (FLAG_HTML & kHtmlStock) stockRow(*t);
    namedCaption(2);
    std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\">%.*s</font></td>\n", CBACKINFO.c_str(),
                 CINFO.c_str(), len(t->pti_info), t->pti_info);
    if (t->pti_linktopage[0] != 0) {
        std::fputs("</tr><tr>\n", cgiOut);
        caption(texts.cardMoreInfo);
        std::fprintf(cgiOut, "<td bgcolor=\"%s\"><font color=\"%s\"><a href=\"%.*s\">%.*s</a></font></td>\n",
                     CBACKINFO.c_str(), CINFO.c_str(), len(t->pti_linktopage), t->pti_linktopage,
                     len(t->pti_linktopage), t->pti_linktopage);
    }
    std::fputs("</tr>\n", cgiOut);
}

// kartaAlboPowrot - the card's records and the member flag, unless the
// member flag cannot be read or the button leads back to the group pages.
bool kartaAlboPowrot(long slot, int client, const char* button, DaneKarty& d, bool& member) {
    d = czytajKarte(slot);
    bool ok = true;
    member = isClubMember(client, ok);
    if (!ok) {
        blad(texts.ioError, 999, "msg_s.gif");
        return false;
    }
    if (std::strcmp(button, texts.groupStart) == 0) {
        branze(true, client);
        return false;
    }
    if (std::strcmp(button, texts.groupBack) == 0) {
        branze(false, client);
        return false;
    }
    return true;
}

// towarKarta - the card of the chosen goods, or the list's "Powrót"/"Początek".
void towarKarta() {
    char slot[10] = {0}, button[10] = {0};
    int last = 0;
    cgiFormString("ftowary", slot, sizeof slot);
    const int client = postedClient();
    cgiFormInteger("flasttow", &last, 0);
    cgiFormString("fbutton", button, sizeof button);
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;

    DaneKarty d;
    bool member = false;
    if (!kartaAlboPowrot(static_cast<long>(std::atoi(slot)), client, button, d, member)) return;
    static constexpr KartaWidok kCard = {false, "<FORM METHOD=POST ACTION=%s?4>\n",
                                         false, "<INPUT TYPE=Submit name=fbutton VALUE=\"%s\">\n",
                                         true,  "help/pomoc3.html",
                                         false};
    stronaKarty(d, member, client, &wr, kCard, [&] {
        clientField(ClientSpelling::Upper, client);
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=ftowar VALUE=%d>\n", d.t.numid);
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=flasttow VALUE=%d>\n", last);
    });
}
