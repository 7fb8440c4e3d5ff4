// szukaj.h - the search: result pages that page forward and backward, the
// search card and adding to the basket from it.
//
// Interface:
//   formSearchMain(newClient, group)
//                        commands "s" (newClient, group 0) and "x": reads
//                        "fbutton", "fsearch" (255 bytes), "fstype" (one
//                        character: 0 code, 1 name, 2 name, code or
//                        description), "flasttow", "ffirstptow", "fprev"; the
//                        Polish edition turns the text into the records' code
//                        page; "Zobacz poprzednie towary" searches backward,
//                        anything else forward.
//   searchTowarForward(text, type, newClient, group, start, prev)
//   searchTowarBackward(text, type, group, start, prev)
//                        the KWANT hits from slot start up (forward) or the
//                        KWANT before hit start (backward) among the goods of
//                        group and the groups below it; the result page or
//                        the not-found page. A forward search of a new client
//                        takes the client (nowaWizyta) after searching; when
//                        none can be had only the I/O error box is written and
//                        the request ends with status 1.
//   towarKartaZSearch()  command "h": the card of "ftowary" (its form posts
//                        to "i" with the search fields), or "Początek" /
//                        "Powrót" to the group pages.
//   towarZamowZSearch()  command "i": the quantity limit, the basket line,
//                        then the forward result page from the first hit the
//                        visitor saw. No stock check.
//   postedSearchGroup()  the posted "fgroup" (default 0), read for "x".
//   czytajPolaSzukania() the posted "fsearch", "fstype", "flasttow",
//                        "ffirstptow" and "fprev" (defaults 0, 0, -1).
//   searchHiddenTail(text, type, prev, group)
//                        the hidden "fsearch", "fstype", "fprev" and "fgroup"
//                        fields that every search form carries.
//
// Contract: the search state lives only in the hidden fields. The search text
// is written back HTML-escaped (a double quote or ">" cannot end the hidden
// value early); "fstype" of the search card likewise. A type other than 0, 1
// and 2 finds nothing. The scan over the goods table is TOWARDB's
// find_towars_forward / find_towars_backward alone.
#pragma once

// PolaSzukania - the search state as posted
struct PolaSzukania {
    char text[256];  // "fsearch", at most 255 bytes
    char type[2];    // "fstype", one character
    int last;        // "flasttow": where a forward search starts
    int first;       // "ffirstptow": where a backward search starts
    int prev;        // "fprev": the first hit of the second page, -1 unknown
};

void formSearchMain(bool newClient, int group);
void searchTowarForward(char* text, int type, bool newClient, int group, int start, int prev);
void searchTowarBackward(char* text, int type, int group, int start, int prev);
void towarKartaZSearch();
void towarZamowZSearch();
int postedSearchGroup();
PolaSzukania czytajPolaSzukania();
void searchHiddenTail(const char* text, const char* type, int prev, int group);
