// dispatcher.cpp - cgiMain: settings, header, the page of the command letter.
//
// The command table lists the letters whose pages are built; every other
// letter falls through to the about page, exactly like an unknown one, so a
// page family goes live by adding its rows here. The letters still to come,
// with their pages: "C" club
// password change; "K" club member's choice; "M" "N" "T" "W" promotions 0-3
// of the posted client; "a" club login; "b" club firm order; "c" printable
// order form; "d"/"g" banner landing on a goods card / group page; "e" club
// firm sign-up; "f" firm order; "h"/"i" goods card / adding from the search
// results; "j" club login check; "k" club sign-up type choice; "l" club
// sign-up type page; "m" "n" "t" "w" promotions 0-3 of a new client; "o"/"r"
// club sign-up form for a firm / a person; "p" private order; "q" VAT
// invoice answer; "s" search from the start page; "u" club member's private
// order; "x" search pages; "z" club sign-up of a person.
#include "shop/dispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/koszyk.h"
#include "shop/settings.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"

namespace {

// The command word as handlers see it: at most this many characters.
constexpr std::size_t kCommandMax = 511;

// The rows of the command table; see the file's heading for the letters to come.
// A letter written twice runs its first row.
const ShopCommand kCommands[] = {
    {'0', [](char *) { stworzKlienta(); }},   // a new client, then the top groups
    {'1', [](char *) { branze(true, 0); }},   // top groups, fresh banners, client 0
    {'2', [](char *) { branze(false, 0); }},  // group pages and goods lists by the form
    {'3', [](char *) { towarKarta(); }},      // goods card
    {'4', [](char *) { towarZamow(); }},      // adding to the basket
    {'5', [](char *) { listaZamowien(0); }},  // basket page
    {'6', [](char *) { ankietaKtora(); }},    // basket buttons: cancelling, order form choice
    {'8', [](char *) { ankietaDlaPrywat(false); }},  // order form of a person
    {'9', [](char *) { ankietaDlaFirm(false); }},    // order form of a firm
};

// findHandler - the handler of a letter, or none
PageHandler findHandler(char letter, std::span<const ShopCommand> table) {
    if (letter == '\0') return nullptr;
    for (const ShopCommand &c : table)
        if (c.letter == letter) return c.run;
    return nullptr;
}

}  // namespace

std::span<const ShopCommand> shopCommands() { return kCommands; }

void ioErrorPage() {
    std::fputs("<html>\n", cgiOut);
    std::fputs("<head>\n", cgiOut);
    std::fputs("<meta http-equiv=\"Content-Type\"\n", cgiOut);
    std::fprintf(cgiOut, "content=\"text/html; charset=%s\">\n", texts.ioErrorCharset);
    helpOpen();
    std::fprintf(cgiOut, "<title>%s</title>\n", texts.product);
    std::fputs("</head>\n", cgiOut);
    std::fprintf(cgiOut, "<body background=\"%stlo.gif\" bgcolor=\"#FFFFFF\">\n", URL.c_str());
    blad(texts.ioError, 999, "msg_s.gif");
}

int dispatchCommand(int argc, const char *command, std::span<const ShopCommand> table) {
    ShopSettingsFiles files;
    loadSettings(files);
    std::string word;
    if (argc >= 2 && command) word.assign(command, strnlen(command, kCommandMax));
    PageHandler handler = word.empty() ? nullptr : findHandler(word[0], table);
    outHeader();
    try {
        if (handler)
            handler(word.data());
        else
            about();
    } catch (...) {
        ioErrorPage();
    }
    return 0;
}

int cgiMain(int argc, char *command) { return dispatchCommand(argc, command, shopCommands()); }
