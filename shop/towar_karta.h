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

#include "tables/model.h"

void towarKarta();
void tabelaKartaTowaru(towaritem* t, towarhdr* header, bool member);
void towarZamow();
