// ankieta.cpp - the order forms of a person and of a firm.
//
// An ordinary customer (basket header -9) fills in the full form, posted to
// "p" (person) or "f" (firm); a club member, whose data the club record
// holds, only confirms on the short form, posted to "u" or "b". Card fields
// are asked for when a live line is paid by card (payment kind 4); the card
// types are the goods header's names as stored.
#include <cstdio>
#include <cstring>
#include <string>

#include "tables/towardb.h"
#include "cgi/cgic.h"
#include "shop/ankieta_pola.h"
#include "shop/html.h"
#include "shop/koszyk.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary_wspolne.h"
#include "shop/zamowienie.h"

namespace {

// TextField - one labelled text field of the full form.
struct TextField {
    const char* labelFormat;
    const char* label;  // nullptr: the label chosen for the form's kind
    const char* input;
};

}  // namespace

// polaAnkiety - the full form's text fields, in order.
void polaAnkiety(bool firm) {
    const TextField list[] = {
        {"<p><b>%s:</b>\n", nullptr, "<input type=text size=42 maxlength=256 name=\"fnazwisko\"></p>\n"},
        {"<p><b>%s:</b><br>\n", texts.formAddress, ""},
        {"%s:&nbsp; &nbsp;\n", texts.formStreet, "<input type=text size=27 maxlength=256 name=\"fulica\">\n"},
        {"&nbsp; %s:\n", texts.formNumber, "<input type=text size=7 maxlength=256 name=\"fnr\"><br>\n"},
        {"%s:\n", texts.formCity, "<input type=text size=24 maxlength=256 name=\"fmiasto\">\n"},
        {"&nbsp; %s:\n", texts.formCode, "<input type=text size=8 maxlength=256 name=\"fkod\"></p>\n"},
        {"<p><b>%s:</b>\n", texts.formPhone,
         "<input type=text size=29 maxlength=256 name=\"ftelefon\"><br><br>\n"},
        {"<p><b>%s:</b>\n", texts.formEmail,
         "<input type=text size=29 maxlength=256 name=\"femail\"><br><br>\n"},
    };
    for (const TextField& f : list) {
        const char* label = f.label ? f.label : (firm ? texts.formFirmName : texts.formPersonName);
        std::fprintf(cgiOut, f.labelFormat, label);
        std::fputs(f.input, cgiOut);
    }
}

// polaNip - the tax number's label and its four parts.
void polaNip() {
    std::fprintf(cgiOut, "<b>%s:</b>\n", texts.formNip);
    std::fputs("<input type=text size=3 maxlength=3 name=\"fnip0\">-\n", cgiOut);
    std::fputs("<input type=text size=3 maxlength=3 name=\"fnip1\">-\n", cgiOut);
    std::fputs("<input type=text size=3 maxlength=3 name=\"fnip2\">-\n", cgiOut);
    std::fputs("<input type=text size=3 maxlength=3 name=\"fnip3\"><br><br>\n", cgiOut);
}

namespace {

// cardFields - the card type choice, number and expiry date.
void cardFields() {
    towarhdr h{};
    {
        TOWARDB goods(FILE_TOWAR, "");
        h = goods.info_header();
    }
    std::fprintf(cgiOut, "<p><b>%s</b><br>\n", texts.formCard);
    std::fprintf(cgiOut, "%s <select name=\"ctyp\">\n", texts.formCardType);
    for (int i = 0; i < 10; ++i) {
        const char* name = h.pth_cardnames[i];
        if (name[0] == 0) continue;
        const int n = len(h.pth_cardnames[i]);
        std::fprintf(cgiOut,
                     i == 0 ? "<option value=\"%.*s\" selected>%.*s\n" : "<option value=\"%.*s\">%.*s\n", n,
                     name, n, name);
    }
    std::fputs("</select><br><br>\n", cgiOut);
    std::fprintf(cgiOut, "%s &nbsp; &nbsp;<input type=text size=29 maxlength=256 name=\"cnumer\"><br><br>\n",
                 texts.formCardNumber);
    std::fprintf(cgiOut, "%s &nbsp; <input type=text size=29 maxlength=256 name=\"cdata\"><br><br>\n",
                 texts.formCardExpiry);
}

// documentChoice - the firm's kind of document; the full form ends the
// heading and the radios with one line break fewer than the short form
void documentChoice(bool full) {
    std::fprintf(cgiOut, full ? "<b>%s:</b><br>" : "<b>%s:</b><br>\n", texts.formDocument);
    std::fprintf(cgiOut, "%s:\n", texts.formInvoice);
    std::fputs("<input type=radio name=\"frach\" value=\"VAT\">\n", cgiOut);
    std::fprintf(cgiOut, "%s:\n", texts.formBill);
    std::fputs(full ? "<input type=radio name=\"frach\" value=\"rachunek uproszczony\"><br><br>\n"
                    : "<input type=radio name=\"frach\" value=\"rachunek uproszczony\"><br>\n",
               cgiOut);
}

// fullForm - the ordinary customer's form.
void fullForm(bool firm, bool card) {
    std::fprintf(
        cgiOut,
        firm ? "<form action=\"%s?f\" METHOD=\"POST\">\n" : "<form action=\"%s?p\" METHOD=\"POST\">\n",
        PATH.c_str());
    polaAnkiety(firm);
    if (card) cardFields();
    if (firm) {
        documentChoice(true);
        polaNip();
    }
    std::fprintf(cgiOut, "<font color=\"#ff0000\" size=4>%s</font><br><br>\n", texts.formCommitment);
    std::fprintf(cgiOut, "<input type=\"Submit\" Value=\"%s\">\n", texts.formConfirm);
    std::fprintf(cgiOut, "<input type=\"Reset\" Value=\"%s\">\n", texts.formReset);
}

// shortForm - the club member's confirmation.
void shortForm(bool firm) {
    std::fprintf(cgiOut, "<h2>%s</h2>\n", texts.formClubTitle);
    std::fprintf(
        cgiOut,
        firm ? "<form action=\"%s?b\" METHOD=\"POST\">\n" : "<form action=\"%s?u\" METHOD=\"POST\">\n",
        PATH.c_str());
    if (firm) documentChoice(false);
    std::fprintf(cgiOut, "<br><font color=\"#ff0000\" size=4>%s</font><br><br>\n", texts.formCommitment);
    std::fprintf(cgiOut, "<input type=\"Submit\" Value=\"%s\">\n", texts.formConfirm);
}

// orderForm - the page of either form.
void orderForm(bool firm, bool card) {
    wirtualnaReklama wr;
    readFormWR(&wr);
    const int client = postedClient();
    wr.klient = client;
    logoHtml(&wr);
    buttonHtml(3, "brak", 0, nullptr);
    mainTableBegin();
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    headerKlub header = -9;
    {
        ZAMOWIENIE basket(std::to_string(client).c_str());
        // without a basket there is nothing to order: say so now rather than
        // after the customer filled in the form
        if (basket.readHeader(&header) != 1) {
            blad(texts.ioError, 999, "msg_s.gif");
            return;
        }
    }
    if (header == -9)
        fullForm(firm, card);
    else
        shortForm(firm);
    std::fprintf(cgiOut, "<input type=\"button\" value=\"%s\" onClick=\"parent.location.href='%s'\">\n",
                 texts.formCancel, URL.c_str());
    helpButton(firm ? "help/pomoc7.html" : "help/pomoc6.html");
    clientField(ClientSpelling::Upper, client);
    formWR(&wr);
    std::fputs("</form>\n", cgiOut);
    std::fputs("</font>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

}  // namespace

// ankietaDlaPrywat - the order form of a private person.
void ankietaDlaPrywat(bool card) { orderForm(false, card); }

// ankietaDlaFirm - the order form of a firm.
void ankietaDlaFirm(bool card) { orderForm(true, card); }
