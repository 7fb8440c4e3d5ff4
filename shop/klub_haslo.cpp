// klub_haslo.cpp - the member's password change.
//
// The member is looked up and the old password checked on the plain table
// first, so a wrong answer never waits for the club lock. The change itself
// runs under "kl.lck" (held by the club-member manager from its opening to
// its end): the record is read again there and checked again, so a change
// made meanwhile by another process is neither overwritten nor bypassed, and
// only then is the new password put in, zero-filled, and the record
// rewritten by its ID with updatekv, whose fresh stamp lets the next update
// exchange carry it to the owner's manager.
#include <cstdio>
#include <cstring>

#include "tables/happykldb.h"
#include "tables/model.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/klub.h"
#include "shop/klub_czlonek.h"
#include "shop/klub_strona.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "transfer/kvmanagers.h"

namespace {

// Ocena - what a member record says to a login and an old password.
enum class Ocena { Zgodny, BrakCzlonka, ZleHaslo };

// ocen - whether the record is the login's member and holds that password
Ocena ocen(const happyklitem& m, const char* login, const char* haslo) {
    if (!czlonekKlubu(m) || std::strncmp(m.phi_login, login, sizeof m.phi_login) != 0)
        return Ocena::BrakCzlonka;
    return hasloZgodne(m, haslo) ? Ocena::Zgodny : Ocena::ZleHaslo;
}

// odmowa - the message page of a refusal
void odmowa(Ocena o) {
    if (o == Ocena::BrakCzlonka)
        komunikat(texts.clubBadData, 997, false, "msg_n.gif");
    else
        komunikat(texts.clubBadPassword, 997, false, "msg_n.gif");
}

// przeczytajCzlonka - the member of a login as the file holds it now
happyklitem przeczytajCzlonka(const char* login) {
    HAPPYKLDB members(FILE_HAPPYKL, "");
    return members.happykl(login);
}

// zapiszHaslo - under the club lock: the member read again, checked again,
// and rewritten with the new password; the page says how it ended
void zapiszHaslo(const char* login, const char* stare, const char* nowe) {
    TtemplKVHappyKlMan manager(FILE_HAPPYKL);
    if (!manager.locked()) {
        komunikat(texts.ioError, 999, false, "msg_s.gif");
        return;
    }
    // read through a table opened now: the manager opened the file before it
    // waited for the lock, and its stream may still hold what the file said
    // then, before another process's change
    happyklitem m = przeczytajCzlonka(login);
    const Ocena o = ocen(m, login, stare);
    if (o != Ocena::Zgodny) {
        odmowa(o);
        return;
    }
    wpiszHaslo(m, nowe);
    m.numid = TABLE_FAIL;  // updatekv puts the slot here only when it writes
    manager.updatekv(&m, m.ID);
    if (!manager.allokie() || m.numid < 0) {
        komunikat(texts.ioError, 999, false, "msg_s.gif");
        return;
    }
    // the confirmation is the message page posting "2" for the client, with
    // the warning picture; the lock goes when the manager closes after it
    komunikat(texts.clubChanged, 2, false, "warning.gif");
}

}  // namespace

// changePass - the form of the login, the old password and the new one twice.
void changePass(int client) {
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;
    klubStronaBegin(&wr, texts.clubChange);
    std::fprintf(cgiOut, "<form method=post action=%s?C>\n", PATH.c_str());
    poleNazwy();
    etykietaHasla(texts.clubOldPassword);
    std::fputs("<input type=password name=fhasloold maxlength=16>&nbsp; &nbsp;<br>\n", cgiOut);
    etykietaHasla(texts.clubNewPassword);
    std::fputs("<input type=password name=fhaslonew maxlength=16>&nbsp; &nbsp;<br>\n", cgiOut);
    etykietaHasla(texts.clubRetype);
    std::fputs("<input type=password name=fhaslore maxlength=16>\n", cgiOut);
    przyciskOK();
    clientField(ClientSpelling::Lower, client);
    klubStronaEnd(&wr);
}

// changePassEvent - the posted change checked, then stored under the lock.
void changePassEvent() {
    char login[kNazwaPole] = {0};
    char stare[kHasloPole] = {0};
    char nowe[kHasloPole] = {0};
    char kopia[kHasloPole] = {0};
    const struct {
        const char* name;
        char* text;
        int size;
    } fields[] = {{"fnazwa", login, kNazwaPole},
                  {"fhasloold", stare, kHasloPole},
                  {"fhaslonew", nowe, kHasloPole},
                  {"fhaslore", kopia, kHasloPole}};
    for (const auto& f : fields) {
        cgiFormString(f.name, f.text, f.size);
        if (f.text[0] == 0) {
            komunikat(texts.clubNotFilled, 997, false, "msg_s.gif");
            return;
        }
        doKodowaniaKlubu(f.text);
    }
    if (std::strcmp(nowe, kopia) != 0) {
        komunikat(texts.clubRetypeDiffers, 997, false, "msg_s.gif");
        return;
    }
    // judged once without the lock, so a refusal never waits for it
    const Ocena o = ocen(przeczytajCzlonka(login), login, stare);
    if (o != Ocena::Zgodny) {
        odmowa(o);
        return;
    }
    zapiszHaslo(login, stare, nowe);
}
