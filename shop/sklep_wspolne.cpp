// sklep_wspolne.cpp - the posted client, its hidden field, the member test
// and the firm phone.
#include "shop/sklep_wspolne.h"

#include <cstdio>
#include <cstring>

#include "cgi/cgic.h"
#include "tables/firmdb.h"
#include "tables/model.h"
#include "shop/settings.h"
#include "shop/zamowienie.h"

// postedClient - "fklient" as text, a client number only when it is one exactly.
int postedClient() {
    char text[256] = {0};
    cgiFormString("fklient", text, sizeof text);
    return klientZTekstu(text);
}

// clientField - one hidden field, spelt as the page it belongs to spells it.
void clientField(ClientSpelling spelling, int client) {
    switch (spelling) {
        case ClientSpelling::Lower:
            std::fprintf(cgiOut, "<input type=hidden name=fklient value=%d>\n", client);
            break;
        case ClientSpelling::LowerQuoted:
            std::fprintf(cgiOut, "<input type=hidden name=\"fklient\" value=%d>\n", client);
            break;
        case ClientSpelling::Upper:
            std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=fklient VALUE=%d>\n", client);
            break;
        case ClientSpelling::UpperQuoted:
            std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=\"fklient\" VALUE=%d>\n", client);
            break;
        case ClientSpelling::Mixed:
            std::fprintf(cgiOut, "<input type=hidden NAME=fklient VALUE=%d>\n", client);
            break;
    }
}

// isClubMember - the basket header decides, and only in club mode.
bool isClubMember(int client, bool& ok) {
    ok = true;
    if (!clubMode()) return false;
    ZAMOWIENIE basket(std::to_string(client).c_str());
    headerKlub h = -9;
    if (basket.readHeader(&h) != 1) {
        ok = false;
        return false;
    }
    return h != -9;
}

// firmPhone - the firm record read unconverted, its phone field as a string.
std::string firmPhone(int firm) {
    FIRMDB firms(FILE_FIRM, SHOP_DIR_FIRMDAT);
    const firmitem f = firms.firm(firm);
    return std::string(f.pfi_phone, strnlen(f.pfi_phone, sizeof f.pfi_phone));
}
