// nowy_klient.h - the one way a visit gets a client number and a basket.
//
// Every page that starts a visit (a new client, a club login, the search,
// promotion and banner landing pages that take a new client) calls
// nowyKlient and nothing else; no other code creates basket files.
//
// Interface:
//   nowyKlient(header)   a new client: advances the client counter
//                        "baza/lclient.dat" (KLIENT::nrKlienta), draws a
//                        random number 1..2147483647 from the system's
//                        random source and creates its basket
//                        "temp/<n>.tmp" exclusively, holding only the
//                        header word (-9: an ordinary customer; a club
//                        member's slot). Returns n, or -1 when the counter
//                        cannot be advanced, the random source fails, no
//                        free number turns up in a bounded number of draws,
//                        or the basket cannot be created and written whole.
//   setRandomSource(src) replaces the random source (nullptr: the system's);
//                        returns the previous one. For tests only.
//
// Contract: client numbers cannot be guessed from one another (the counter
// is still advanced, as the installation and the manager's statistics
// expect, but its value is not the number). A number whose basket exists is
// never handed out again: the basket is created with O_EXCL and a clash
// draws again. A basket that could not be written whole is removed.
#pragma once

#include <cstdint>

#include "shop/zamowienie.h"

// RandomSource - fills *out with 32 random bits; false when it cannot
using RandomSource = bool (*)(uint32_t* out);

// nowyKlient - a new client number with its basket holding header
int nowyKlient(headerKlub header = -9);

// setRandomSource - the random source in force; nullptr for the system's
RandomSource setRandomSource(RandomSource src);
