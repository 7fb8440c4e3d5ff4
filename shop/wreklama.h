// wreklama.h - the banner rotation carried from page to page.
//
// Every page opens with a row of WRILE banner slots. Banners are advertisement
// records of position 1 ("first kind") and 2 ("second kind"); after every r
// banners of the first kind one of the second kind is shown, r being the
// advertisement table's display ratio. The state travels in five hidden form
// fields so that a visitor's consecutive pages continue the rotation.
//
// Interface:
//   formWR(wr)        writes the five hidden fields into the form being written.
//   readFormWR(wr)    reads them back (default 0 each); leaves wr->klient.
//   readFileWR(wr)    starts afresh from the advertisement table; leaves
//                     wr->klient.
//   odstepWR(wr, c)   writes the banner of slot letter c and advances.
//   reklamaWR(wr, second, c)
//                     writes the next banner of one kind and advances it.
//
// Contract: banner links of kinds "t" and "b" carry the client number and the
// slot letter ("?d<client><letter><goods>", "?g<client><letter><group>"), so a
// slot letter must be one of "a".."z": odstepWR writes nothing and leaves the
// state alone for any other letter, which caps the row at 26 banners. Record
// texts are written as the manager stored them. readFileWR, odstepWR and
// reklamaWR open "baza/dafault.dar" (picture directory "reklama/") for the
// call only.
#pragma once

#include <cstdint>

// wirtualnaReklama - the rotation state of one page.
struct wirtualnaReklama {
    int32_t klient = 0;   // client number put into banner links (0: new client)
    int32_t odstep = 0;   // "fodstep": first-kind banners since the last second-kind one
    int32_t filehi = 0;   // "filehi": live first-kind records minus 1 (-1: none)
    int32_t filelo = 0;   // "filelo": live second-kind records minus 1 (-1: none)
    int32_t ktoryhi = 0;  // "fktoryhi": index of the next first-kind banner
    int32_t ktorylo = 0;  // "fktorylo": index of the next second-kind banner
};

void formWR(wirtualnaReklama* wr);
void readFormWR(wirtualnaReklama* wr);
void readFileWR(wirtualnaReklama* wr);
void odstepWR(wirtualnaReklama* wr, char letter);
void reklamaWR(wirtualnaReklama* wr, int second, char letter);
