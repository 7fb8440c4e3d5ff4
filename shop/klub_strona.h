// klub_strona.h - the pieces the club's login page, member page and
// password-change form share.
//
// Interface:
//   klubStronaBegin(wr, title)  page head and banners (wr), the plain tab
//                               bar, the main table, "<center>" and a framed
//                               box titled title, up to its first line break
//   klubStronaEnd(wr)           the rotation fields of the form, its end, the
//                               box, the main table and the page end
//   poleNazwy()                 the login name's label and field ("fnazwa")
//   etykietaHasla(label)        the label of a password field
//   przyciskOK()                the spacing and the centred OK button
//
// Contract: written to cgiOut in the edition's words; no field is ever
// written with a value, so nothing a visitor typed comes back in a page.
#pragma once

#include "shop/wreklama.h"

// klubStronaBegin - a club page up to the inside of its box
void klubStronaBegin(wirtualnaReklama* wr, const char* title);

// klubStronaEnd - the form's rotation fields and the page's end
void klubStronaEnd(wirtualnaReklama* wr);

// poleNazwy - the login name field with its label
void poleNazwy();

// etykietaHasla - a password field's label
void etykietaHasla(const char* label);

// przyciskOK - the OK button under the fields
void przyciskOK();
