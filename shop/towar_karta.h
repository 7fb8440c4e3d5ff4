// towar_karta.h - the goods card, adding to the basket and the stock warning.
//
// Interface:
//   towarKarta()        command "3", posted by a goods list: "fbutton"
//                       "Początek" gives the top groups, "Powrót" the parent
//                       of the list's group (branze); anything else the card
//                       of the goods in slot "ftowary" (slot 0 when none was
//                       posted), whose form posts to command "4".
//   tabelaKartaTowaru(t, header, member)
//                       the rows of a card table (number, prices by FLAG,
//                       transport and payment choices, stock by FLAG_HTML,
//                       description, link); the caller writes the table
//                       element around them. Reused by every page that
//                       shows a card.
//   czytajKarte(slot)   what a card shows: the goods record in slot, the goods
//                       header and the goods' group through the converting
//                       readers, and for a price on request the firm record
//                       as stored.
//   stronaKarty(d, member, client, wr, view, hidden)
//                       a whole card page of d: title, picture, the card rows,
//                       media file, quantity, buttons; view says what the
//                       goods card, the search card and the banner landing
//                       card spell differently, hidden writes the form's
//                       own hidden fields (the rotation fields follow).
//   kartaAlboPowrot(slot, client, button, d, member)
//                       what the card commands do before their page: reads
//                       the card (czytajKarte) and the member flag; writes the
//                       I/O error box when that flag cannot be read, the top
//                       groups for "Początek", the parent group for "Powrót"
//                       (branze), and returns false for all three; true when
//                       the card page is to be written.
//   dodajDoKoszyka(button, quantity, client, slot, payment, transport, icon)
//                       what the add commands do first: a quantity of
//                       MAXTOWKOSZ or more gives the too-many message (with
//                       icon), "Początek" the top groups (Koniec); unless the
//                       button is "Powrót" a positive quantity of a slot
//                       that holds its live goods record appends the line
//                       (Dodano; a refused or failed write the I/O error
//                       box, Koniec); else Pominieto.
//   towarZamow()        command "4", posted by the card and by the stock
//                       warning: checks the quantity against MAXTOWKOSZ,
//                       appends the basket line, warns when the stock may not
//                       cover it (FLAG_HTML 0x1000 with 0x2000) and returns to
//                       the goods list the card came from ("flasttow").
//
// Contract: pages go to cgiOut in the page framework's skeleton; record
// texts come through the converting readers and are written as stored, the
// firm record unconverted. In club mode a card whose basket header cannot be
// read writes only the I/O error box. A line is added only for a positive
// quantity below MAXTOWKOSZ, kinds 0..4 and an existing basket of a client
// number (KLIENT::zapisDoTemp); a refused or failed write shows the I/O error
// box and no goods list. A line once added stays, warning or not.
#pragma once

#include <functional>

#include "tables/model.h"
#include "shop/wreklama.h"

// DaneKarty - the records one card page shows
struct DaneKarty {
    towaritem t{};
    towarhdr h{};
    branzaitem group{};
    firmitem firm{};         // read only for a price on request
    bool onRequest = false;  // pti_flags bit kPriceOnRequest
};

// KartaWidok - how a card page differs from the goods card
struct KartaWidok {
    bool valignTop;        // the main cell aligned to the top (banner landing)
    const char* formOpen;  // the form's opening; %s is PATH
    bool searchMedia;      // media file after four breaks, never starting by itself
    const char* submit;    // spelling of the submit buttons; %s is the label
    bool backButton;       // "Powrót" between the basket button and "Początek"
    const char* help;      // the help page
    bool footer;           // the empty centred line after the form (banner landing)
};

// Dodanie - what the first steps of an add command came to
enum class Dodanie { Koniec, Dodano, Pominieto };

void towarKarta();
bool kartaAlboPowrot(long slot, int client, const char* button, DaneKarty& d, bool& member);
Dodanie dodajDoKoszyka(const char* button, int quantity, int client, int slot, int payment, int transport,
                       const char* icon);
DaneKarty czytajKarte(long slot);
void stronaKarty(DaneKarty& d, bool member, int client, wirtualnaReklama* wr, const KartaWidok& v,
                 const std::function<void()>& hidden);
void tabelaKartaTowaru(towaritem* t, towarhdr* header, bool member);
void towarZamow();
