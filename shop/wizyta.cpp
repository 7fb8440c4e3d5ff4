// wizyta.cpp - a fresh rotation and, for client 0, a new client.
#include "shop/wizyta.h"

#include "shop/html.h"
#include "shop/nowy_klient.h"
#include "shop/texts.h"

// nowaWizyta - readFileWR, then nowyKlient when the page names no client.
int nowaWizyta(wirtualnaReklama* wr, int client) {
    readFileWR(wr);
    if (client == 0) {
        client = nowyKlient(-9);
        if (client == -1) {
            blad(texts.ioError, 999, "msg_s.gif");
            return -1;
        }
    }
    wr->klient = client;
    return client;
}
