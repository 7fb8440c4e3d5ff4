// klub_zapis.cpp - the club's sign-up: the type page, the forms and the
// application mailed to the shop and written to the monthly order log.
//
// The application travels through an order mail object without a basket:
// the sign-up forms post no client, and an application has nothing to do
// with any basket file. Opening the object takes the monthly log's lock
// before any field is read, so applications and orders are logged one at a
// time; the entry ends with the separator line, also after a refusal. The
// entry is ended and the log released before the mail is sent, and the mail
// waits no longer than kClubMailMillis: a mail server that never answers
// keeps neither the other customers' orders nor this page waiting past the
// web server's time. The texts are single lines: a posted line break would
// put lines of the visitor's own into the log and the mail.
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/email.h"
#include "cgi/cgic.h"
#include "shop/ankieta_pola.h"
#include "shop/html.h"
#include "shop/klub.h"
#include "shop/poczta_odmowy.h"
#include "shop/settings.h"
#include "shop/texts.h"
#include "shop/zamow_dane.h"
#include "shop/zamowienie.h"

namespace {

// kPole - the bytes each sign-up text is read with
constexpr int kPole = 256;
// the application's mail, as an order's mails together: well inside the shipped Timeout 60
constexpr long kClubMailMillis = 20000;

// The required fields, in the order they are checked, and their names.
enum Pole { Nazwisko, Ulica, Nr, Miasto, Kod, Telefon, Wymagane };
const char* const kWymagane[Wymagane] = {"fnazwisko", "fulica", "fnr", "fmiasto", "fkod", "ftelefon"};

// startStrony - fresh banners for no client, the head and the plain tab bar
void startStrony(wirtualnaReklama* wr) {
    readFileWR(wr);
    wr->klient = 0;
    logoHtml(wr);
    buttonHtml(3, "brak", 0, nullptr);
    mainTableBegin();
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
}

// wyslijZapis - send the application; a failure, before it goes on to the
// I/O error page, is written to the error log with the applicant's name and
// address, so the owner learns of an application the mail never brought.
void wyslijZapis(ZAMOWIENIE& application, const char* name, const char* email) {
    try {
        application.SendMail();
    } catch (const EmailExcept& e) {
        zglosPoczte(std::string(texts.clubSubject) + ": " + name + " <" + email + ">", application, &e,
                    KMAILTO);
        throw;
    }
}

// zapis - one application of a person or a firm.
void zapis(bool firm) {
    ZAMOWIENIE application("", true, KMAILTO.c_str(), MAILSERVER.c_str(), texts.clubSubject, FMAILTO.c_str());
    char pola[Wymagane][kPole] = {};
    for (int i = 0; i < Wymagane; ++i) {
        cgiFormString(kWymagane[i], pola[i], kPole);
        jednaLinia(pola[i]);
        if (pola[i][0] == 0) {
            komunikat(texts.clubNotFilled, 997, false, "msg_s.gif");
            return;
        }
    }
    char email[kPole] = {0};
    cgiFormString("femail", email, sizeof email);
    jednaLinia(email);
    std::string nip[4];
    if (firm) {
        for (int i = 0; i < 4; ++i) {
            if (grupaNip(("fnip" + std::to_string(i)).c_str(), nip[i]) < 0) {
                komunikat(texts.clubBadNip, 997, false, "msg_s.gif");
                return;
            }
        }
    }
    application << (firm ? texts.clubMailFirm : texts.clubMailPerson) << "\n";
    application.writeDate();
    application << pola[Nazwisko] << "\n";
    application << texts.clubMailStreet << " " << pola[Ulica] << " " << pola[Nr] << "\n";
    application << pola[Kod] << " " << pola[Miasto] << "\n";
    application << "\n" << texts.clubMailPhone << ": " << pola[Telefon] << "\n";
    application << texts.clubMailEmail << ": " << email << "\n";
    if (firm) {
        application << texts.clubMailNip << ": ";
        for (const std::string& part : nip) application << part.c_str();
        application << "\n";
    }
    application.zakonczLog();
    MailBudget budget(kClubMailMillis);
    application.budzetPoczty(&budget);
    wyslijZapis(application, pola[Nazwisko], email);
    komunikat(texts.clubThanks, 999, true, "msg_i.gif");
}

}  // namespace

// wyborZapisKlub - the two buttons choosing a firm's or a person's form.
void wyborZapisKlub() {
    wirtualnaReklama wr;
    startStrony(&wr);
    std::fprintf(cgiOut, "<H2>%s:</H2>\n", texts.clubTypeTitle);
    std::fputs("</font>\n", cgiOut);
    std::fprintf(cgiOut, "<FORM METHOD=POST ACTION=%s?k>", PATH.c_str());
    std::fputs("<center>\n", cgiOut);
    for (const char* label : {texts.clubTypeFirm, texts.clubTypePerson})
        std::fprintf(cgiOut, "<INPUT TYPE=Submit VALUE=\"%s\" name=\"fbutton\"><br><br>\n", label);
    helpButton("help/pomoc8.html");
    std::fputs("</center>\n", cgiOut);
    formWR(&wr);
    std::fputs("</form>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// ankietaKtoraKlub - the person's button opens the person's form; anything
// else, no button included, the firm's.
void ankietaKtoraKlub() {
    char pressed[kPole] = {0};
    cgiFormString("fbutton", pressed, sizeof pressed);
    ankietaZapisKlub(std::strcmp(pressed, texts.clubTypePerson) == 0 ? 0 : 1);
}

// ankietaZapisKlub - the sign-up form of a person (0) or a firm (1).
void ankietaZapisKlub(int firm) {
    wirtualnaReklama wr;
    startStrony(&wr);
    std::fprintf(cgiOut, "<h1>%s</h1>\n", texts.clubFormTitle);
    std::fprintf(
        cgiOut,
        firm ? "<form action=\"%s?e\" METHOD=\"POST\">\n" : "<form action=\"%s?z\" METHOD=\"POST\">\n",
        PATH.c_str());
    polaAnkiety(firm != 0);
    if (firm)
        polaNip();
    else
        std::fputs("<br><br>\n", cgiOut);
    std::fprintf(cgiOut, "<input type=\"Submit\" Value=\"%s\">\n", texts.clubSend);
    std::fprintf(cgiOut, "<input type=\"Reset\" Value=\"%s\">\n", texts.formReset);
    std::fprintf(cgiOut, "<input type=\"button\" value=\"%s\" onClick=\"parent.location.href='%s'\">\n",
                 texts.formCancel, URL.c_str());
    helpButton("help/pomoc9.html");
    formWR(&wr);
    std::fputs("</form>\n", cgiOut);
    std::fputs("</font>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// odczytAnkietyKlubPoj - a person's application.
void odczytAnkietyKlubPoj() { zapis(false); }

// odczytAnkietyKlubFirm - a firm's application.
void odczytAnkietyKlubFirm() { zapis(true); }
