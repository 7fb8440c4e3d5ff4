// klub_strona.cpp - the club pages' frame and login fields (see klub_strona.h).
#include "shop/klub_strona.h"

#include <cstdio>

#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/texts.h"

// klubStronaBegin - head, plain tabs, main table, the box and its first break.
void klubStronaBegin(wirtualnaReklama* wr, const char* title) {
    logoHtml(wr);
    buttonHtml(3, "brak", 0, nullptr);
    mainTableBegin();
    std::fputs("<center>\n", cgiOut);
    ramkaBegin(title, 0);
    std::fputs("<br>\n", cgiOut);
}

// klubStronaEnd - rotation fields, form end, box end, table end, page end.
void klubStronaEnd(wirtualnaReklama* wr) {
    formWR(wr);
    std::fputs("</form>\n", cgiOut);
    ramkaEnd();
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}

// poleNazwy - "Nazwa" and the login field, 32 characters at most.
void poleNazwy() {
    std::fprintf(cgiOut, "&nbsp; &nbsp;<b>%s:</b>\n", texts.clubUser);
    std::fputs("<input type=text name=fnazwa maxlength=32>&nbsp; &nbsp;<br>\n", cgiOut);
}

// etykietaHasla - a password label, its colon followed by a hard space.
void etykietaHasla(const char* label) { std::fprintf(cgiOut, "&nbsp; &nbsp;<b>%s:&nbsp;</b>\n", label); }

// przyciskOK - two breaks, then the centred submit button.
void przyciskOK() {
    std::fputs("&nbsp; &nbsp;<br><br>\n", cgiOut);
    std::fputs("<center><input type=\"submit\" value=\"  OK  \"></center>\n", cgiOut);
}
