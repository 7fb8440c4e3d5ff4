// klub_login.cpp - the club's login page, the login and the member page.
//
// A login is checked before the visit gets a client: a refused visitor
// leaves no basket and no client behind, and a member's basket is created
// in one step with the member's record number as its header, through the
// one creator of baskets (nowyKlient), so the number cannot be guessed.
#include <cstdio>
#include <cstring>

#include "tables/happykldb.h"
#include "tables/model.h"
#include "cgi/cgic.h"
#include "shop/dispatcher.h"
#include "shop/html.h"
#include "shop/klub.h"
#include "shop/klub_czlonek.h"
#include "shop/klub_strona.h"
#include "shop/nowy_klient.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"

// readPass - the login form, under a fresh banner rotation for no client.
void readPass() {
    wirtualnaReklama wr;
    readFileWR(&wr);
    wr.klient = 0;
    klubStronaBegin(&wr, texts.clubLoginTitle);
    std::fprintf(cgiOut, "<form method=post action=%s?j>\n", PATH.c_str());
    poleNazwy();
    etykietaHasla(texts.clubPassword);
    std::fputs("<input type=password name=fhaslo maxlength=16>\n", cgiOut);
    przyciskOK();
    klubStronaEnd(&wr);
}

// stworzKlientaKlubowego - a checked member's new client, then the member page.
void stworzKlientaKlubowego() {
    const int member = odczytHaslaKlub();
    if (member < 0) return;
    const int client = nowyKlient(member);
    if (client == -1) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    klubKlienta(client);
}

// odczytHaslaKlub - the member's record number, or the refusal and status -1.
int odczytHaslaKlub() {
    char login[kNazwaPole] = {0};
    char haslo[kHasloPole] = {0};
    cgiFormString("fnazwa", login, sizeof login);
    cgiFormString("fhaslo", haslo, sizeof haslo);
    doKodowaniaKlubu(login);
    doKodowaniaKlubu(haslo);
    if (login[0] != 0 && haslo[0] != 0) {
        HAPPYKLDB members(FILE_HAPPYKL, "");
        const happyklitem m = members.happykl(login);
        if (czlonekKlubu(m) && hasloZgodne(m, haslo)) return m.numid;
    }
    // one answer for every refusal: it must not tell a login from a password
    komunikat(texts.clubBadPassword, 999, true, "msg_n.gif");
    setRequestStatus(-1);
    return -1;
}

// klubKlienta - the member page: enter the shop or change the password.
void klubKlienta(int client) {
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;
    klubStronaBegin(&wr, texts.clubMemberTitle);
    std::fprintf(cgiOut, "<form method=post action=%s?K>\n", PATH.c_str());
    std::fprintf(cgiOut,
                 "<center>&nbsp; &nbsp; &nbsp;<input type=\"submit\" name=\"fbutton\" "
                 "value=\"%s\">&nbsp; &nbsp; &nbsp;\n",
                 texts.clubEnter);
    std::fprintf(cgiOut,
                 "<input type=\"submit\" name=\"fbutton\" value=\"%s\">&nbsp; &nbsp; "
                 "&nbsp;</center>\n",
                 texts.clubChange);
    clientField(ClientSpelling::LowerQuoted, client);
    klubStronaEnd(&wr);
}

// klubKlientaEvent - the member page's pressed button.
void klubKlientaEvent() {
    char pressed[256] = {0};
    cgiFormString("fbutton", pressed, sizeof pressed);
    const int client = postedClient();
    if (std::strcmp(pressed, texts.clubEnter) == 0)
        branze(true, client);
    else if (std::strcmp(pressed, texts.clubChange) == 0)
        changePass(client);
}
