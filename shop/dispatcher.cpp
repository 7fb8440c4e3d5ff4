// dispatcher.cpp - cgiMain: settings, header, the page of the command letter.
//
// The command table lists every letter that has a page; any other letter
// falls through to the about page, exactly like an unknown one.
#include "shop/dispatcher.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/klub.h"
#include "shop/koszyk.h"
#include "shop/promocje.h"
#include "shop/publikacja.h"
#include "shop/reklama_strony.h"
#include "shop/settings.h"
#include "shop/szukaj.h"
#include "shop/texts.h"
#include "shop/towar_karta.h"
#include "shop/towary.h"
#include "shop/zamow.h"

namespace {

// The command word as handlers see it: at most this many characters.
constexpr std::size_t kCommandMax = 511;

// The status the running request ends with; handlers set it.
int requestStatus = 0;

// The rows of the command table.
// A letter written twice runs its first row.
const ShopCommand kCommands[] = {
    {'0', [](char*) { stworzKlienta(); }},          // a new client, then the top groups
    {'1', [](char*) { branze(true, 0); }},          // top groups, fresh banners, client 0
    {'2', [](char*) { branze(false, 0); }},         // group pages and goods lists by the form
    {'3', [](char*) { towarKarta(); }},             // goods card
    {'4', [](char*) { towarZamow(); }},             // adding to the basket
    {'5', [](char*) { listaZamowien(0); }},         // basket page
    {'6', [](char*) { ankietaKtora(); }},           // basket buttons: cancelling, order form choice
    {'8', [](char*) { ankietaDlaPrywat(false); }},  // order form of a person
    {'9', [](char*) { ankietaDlaFirm(false); }},    // order form of a firm
    {'s', [](char*) { formSearchMain(true, 0); }},  // search from the start page, new client
    {'x', [](char*) { formSearchMain(false, postedSearchGroup()); }},  // search pages
    {'h', [](char*) { towarKartaZSearch(); }},                         // goods card from the search results
    {'i', [](char*) { towarZamowZSearch(); }},                         // adding from the search card
    {'M', [](char*) { promocjaTows(0, true); }},                       // promotion lists of the posted client
    {'N', [](char*) { promocjaTows(1, true); }},
    {'T', [](char*) { promocjaTows(2, true); }},
    {'W', [](char*) { promocjaTows(3, true); }},
    {'m', [](char*) { promocjaTows(0, false); }},  // the same for a new client
    {'n', [](char*) { promocjaTows(1, false); }},
    {'t', [](char*) { promocjaTows(2, false); }},
    {'w', [](char*) { promocjaTows(3, false); }},
    {'d', [](char* word) { parseIt(false, word); }},  // banner landing: goods card
    {'g', [](char* word) { parseIt(true, word); }},   // banner landing: group page
    {'p', [](char*) { odczytAnkietyPoj(5); }},        // a person's order from the form
    {'u', [](char*) { odczytAnkietyPoj(0); }},        // a club member's person order
    {'f', [](char*) { odczytAnkietyFirm(5); }},       // a firm's order from the form
    {'b', [](char*) { odczytAnkietyFirm(0); }},       // a club member's firm order
    {'q', [](char*) { ankietaKtoraDruk(); }},         // the answer to the printout question
    {'c', [](char*) { listaDrukuj(); }},              // the next producer's printable form
    {'a', [](char*) { readPass(); }},                 // club login page
    {'j', [](char*) { stworzKlientaKlubowego(); }},   // club login check, member page
    {'K', [](char*) { klubKlientaEvent(); }},         // member page buttons
    {'C', [](char*) { changePassEvent(); }},          // password change
    {'l', [](char*) { wyborZapisKlub(); }},           // sign-up type page
    {'k', [](char*) { ankietaKtoraKlub(); }},         // sign-up type choice
    {'r', [](char*) { ankietaZapisKlub(0); }},        // sign-up form of a person
    {'o', [](char*) { ankietaZapisKlub(1); }},        // sign-up form of a firm
    {'z', [](char*) { odczytAnkietyKlubPoj(); }},     // sign-up of a person
    {'e', [](char*) { odczytAnkietyKlubFirm(); }},    // sign-up of a firm
};

// findHandler - the handler of a letter, or none
PageHandler findHandler(char letter, std::span<const ShopCommand> table) {
    if (letter == '\0') return nullptr;
    for (const ShopCommand& c : table)
        if (c.letter == letter) return c.run;
    return nullptr;
}

}  // namespace

std::span<const ShopCommand> shopCommands() { return kCommands; }

void setRequestStatus(int status) { requestStatus = status; }

void ioErrorPage() {
    pageHeadOpen();
    helpOpen();
    std::fprintf(cgiOut, "<title>%s</title>\n", texts.product);
    std::fputs("</head>\n", cgiOut);
    std::fprintf(cgiOut, "<body background=\"%stlo.gif\" bgcolor=\"#FFFFFF\">\n", URL.c_str());
    blad(texts.ioError, 999, "msg_s.gif");
}

int dispatchCommand(int argc, const char* command, std::span<const ShopCommand> table) {
    requestStatus = 0;
    ShopSettingsFiles files;
    loadSettings(files);
    std::string word;
    if (argc >= 2 && command) word.assign(command, strnlen(command, kCommandMax));
    PageHandler handler = word.empty() ? nullptr : findHandler(word[0], table);
    outHeader();
    try {
        dokonczPublikacje();
        if (handler)
            handler(word.data());
        else
            about();
    } catch (...) {
        ioErrorPage();
    }
    return requestStatus;
}

int cgiMain(int argc, char* command) { return dispatchCommand(argc, command, shopCommands()); }
