// klub_czlonek.h - what the club knows of a member record: whether the
// manager made it, whether a password is its own, and how a new password is
// put into it.
//
// Interface:
//   kNazwaPole, kHasloPole   the bytes the login name and a password are read
//                            with from a form (31 and 15 characters)
//   czlonekKlubu(m)          the record is a member the manager made (ID > 0)
//   hasloZgodne(m, posted)   posted is the record's password, compared whole
//   wpiszHaslo(m, text)      text (cut at 15 characters) becomes the
//                            record's password; every byte after it is zero
//   doKodowaniaKlubu(text)   a posted login or password, in place, in the
//                            club file's code page: the Polish edition's
//                            pages post ISO-8859-2, the file holds the
//                            manager's Windows-1250; the English edition's
//                            texts are left as posted
//
// Contract: the stored password is read only within its 16-byte field, so a
// field without a terminator is never read past (and, holding 16 characters,
// matches no posted password). An empty posted password matches nothing.
#pragma once

#include "tables/model.h"

inline constexpr int kNazwaPole = 32;
inline constexpr int kHasloPole = 16;

// czlonekKlubu - a member the manager made
bool czlonekKlubu(const happyklitem& m);

// hasloZgodne - the whole posted password equals the stored one
bool hasloZgodne(const happyklitem& m, const char* posted);

// wpiszHaslo - a new password, zero-filled behind its end
void wpiszHaslo(happyklitem& m, const char* text);

// doKodowaniaKlubu - a posted text in the club file's code page
void doKodowaniaKlubu(char* text);
