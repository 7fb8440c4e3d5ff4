// reklama_strony.cpp - the command word of a banner link and its two pages.
#include "shop/reklama_strony.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"
#include "shop/wizyta.h"
#include "shop/zamowienie.h"

namespace {

// The longest digit run of a command word: every int32 fits in ten digits.
constexpr int kDigitsMax = 10;

// digitRun - the length of the run of digits at p, 0 when longer than allowed
int digitRun(const char* p) {
    int n = 0;
    while (p[n] >= '0' && p[n] <= '9') {
        if (++n > kDigitsMax) return 0;
    }
    return n;
}

}  // namespace

// parseIt - the strict command word, or the about page.
void parseIt(bool group, char* command) {
    if (command == nullptr || command[0] != (group ? 'g' : 'd')) {
        about();
        return;
    }
    const char* p = command + 1;
    const int clientDigits = digitRun(p);
    if (clientDigits == 0) {
        about();
        return;
    }
    const std::string client(p, clientDigits);
    p += clientDigits;
    if (*p < 'a' || *p > 'z') {
        about();
        return;
    }
    ++p;
    const int itemDigits = digitRun(p);
    if (itemDigits == 0 || p[itemDigits] != '\0') {
        about();
        return;
    }
    dynamRekl(std::string(p, itemDigits).c_str(), client.c_str(), group);
}

// dynamRekl - the slot (-1 past the int range: no table has it) and the client.
void dynamRekl(const char* item, const char* client, bool group) {
    const long long slot = std::strtoll(item, nullptr, 10);
    const int target = slot > INT_MAX ? -1 : static_cast<int>(slot);
    const int visitor = klientZTekstu(client);
    if (group)
        dynamicznaReklamaBranza(target, visitor);
    else
        dynamicznaReklamaTowar(target, visitor);
}

// dynamicznaReklamaBranza - the group's page or goods list for the banner's client.
void dynamicznaReklamaBranza(int group, int client) {
    wirtualnaReklama wr;
    client = nowaWizyta(&wr, client);
    if (client == -1) return;
    showGroup(group, client, &wr, GroupView::Banner);
}

// dynamicznaReklamaTowar - the goods card for the banner's client.
void dynamicznaReklamaTowar(int goods, int client) {
    wirtualnaReklama wr;
    client = nowaWizyta(&wr, client);
    if (client == -1) return;
    bool ok = true;
    const bool member = isClubMember(client, ok);
    if (!ok) {
        blad(texts.ioError, 999, "msg_s.gif");
        return;
    }
    DaneKarty d = czytajKarte(static_cast<long>(goods));
    static constexpr KartaWidok kLanding = {true,  "<form method=POST action=%s?4>\n",
                                            false, "<input type=Submit name=fbutton VALUE=\"%s\">\n",
                                            false, "help/pomoc2.html",
                                            true};
    stronaKarty(d, member, client, &wr, kLanding, [&] {
        clientField(ClientSpelling::Mixed, client);
        std::fprintf(cgiOut, "<input type=hidden NAME=ftowar VALUE=%d>\n", d.t.numid);
        std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=flasttow VALUE=%d>\n", KWANT);
    });
}
