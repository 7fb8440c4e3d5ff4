// sklep_wspolne.h - what every shop page knows of its visitor and shares
// with the others: the posted client number, the hidden field that carries
// it on, the club-member test and a firm's phone.
//
// Interface:
//   postedClient()        the client number of the posted "fklient" (read
//                         as text, at most 255 bytes): 1..2147483647 when
//                         the text is exactly such a decimal number, else 0
//                         (no client: no basket is ever opened for it).
//   clientField(spelling, client)
//                         the hidden "fklient" field with the number, in one
//                         of the five byte spellings the pages use.
//   isClubMember(client, ok)
//                         in club mode (clubMode()), whether the client's
//                         basket header names a club member (not -9);
//                         outside club mode false. ok is cleared when the
//                         header cannot be read: no client, no basket, a
//                         basket shorter than its header.
//   firmPhone(firm)       the phone of the firm in that slot, as stored
//                         (Windows-1250, unconverted), cut at its field.
//
// Contract: nothing here creates a basket; the only creator of baskets is
// nowyKlient (nowy_klient.h). The field is written to cgiOut.
#pragma once

#include <string>

// ClientSpelling - the spellings of the hidden client field
enum class ClientSpelling {
    Lower,        // <input type=hidden name=fklient value=N>
    LowerQuoted,  // <input type=hidden name="fklient" value=N>
    Upper,        // <INPUT TYPE=hidden NAME=fklient VALUE=N>
    UpperQuoted,  // <INPUT TYPE=hidden NAME="fklient" VALUE=N>
    Mixed,        // <input type=hidden NAME=fklient VALUE=N>
};

// postedClient - the posted client number, 0 when the text names no client
int postedClient();

// clientField - the hidden field carrying the client number, and a line end
void clientField(ClientSpelling spelling, int client);

// isClubMember - in club mode, whether the client's basket belongs to a member
bool isClubMember(int client, bool& ok);

// firmPhone - a firm's phone text as stored
std::string firmPhone(int firm);
