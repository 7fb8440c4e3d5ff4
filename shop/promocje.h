// promocje.h - the promotion lists: the goods of one promotion type's live,
// unexpired promotions in a goods table, from which a card is opened.
//
// Interface:
//   promocjaTows(type, knownClient)
//                        the list of type 0..3. knownClient (commands "M",
//                        "N", "T", "W", posted by the promotions box): the
//                        posted client and rotation. Otherwise ("m", "n",
//                        "t", "w", posted by the language box of the other
//                        edition): a fresh rotation and a new client
//                        (nowaWizyta); when none can be had only the I/O
//                        error box is written and the request ends with
//                        status 1.
//
// Contract: a promotion is listed while its expiry (local standard time,
// promNow) is now or later; the time is taken once per page. Rows follow the
// promotion slots from 0 up, the same goods once per promotion; the first
// row written is checked. The type's title and title picture come from the
// goods header through the converting reader (second language in the
// English edition). The list form posts to the goods card (command "3").
#pragma once

void promocjaTows(int type, bool knownClient);
