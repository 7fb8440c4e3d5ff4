// wizyta.h - the start of a visit on a page that no shop form leads to (the
// search from the start page, the promotion list of a new client, the banner
// landing pages).
//
// Interface:
//   nowaWizyta(wr, client)  starts a fresh banner rotation in wr (readFileWR)
//                           and, when client is 0, takes a new client with an
//                           ordinary customer's basket (nowyKlient, header
//                           -9). Returns the client the page is for, also
//                           stored as wr->klient; -1 when no new client could
//                           be had, after writing the I/O error box alone (no
//                           page head): the page stops there.
//
// Contract: no basket is made here but through nowyKlient, the one creator
// of baskets; a client other than 0 is taken as it stands.
#pragma once

#include "shop/wreklama.h"

// nowaWizyta - fresh banners, and a new client when there is none
int nowaWizyta(wirtualnaReklama* wr, int client);
