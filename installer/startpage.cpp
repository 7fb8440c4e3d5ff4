// startpage.cpp - the start page, piece by piece.
//
// Two pieces run on without a line end (the window options of the help
// script, the help button's tag), so the next piece continues their line.
#include "installer/startpage.h"

namespace {

// The page before the entry links: head, help script, title block.
const char kHead[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2//EN\">\n"
    "<HTML>\n"
    "<HEAD>\n"
    "<meta http-equiv=\"Content-Type\"\n"
    "content=\"text/html; charset=iso-8859-2\">\n"
    "<script language=\"JavaScript\">\n"
    "<!-- Hiding\n"
    "     function helpOpen(url) {\n"
    "        msg=open(url,\"Pomoc\",\"toolbar=no,directories=no,menubar=no,"
    "        scrollbars=yes,resizable=yes,width=400,height=350\");\n"
    "     }\n"
    "// -->\n"
    "</script>\n"
    "\t<TITLE>Velnora</TITLE>\n"
    "</HEAD>\n"
    "<BODY BACKGROUND=\"tloi.gif\" BGCOLOR=\"#ffffff\">\n"
    "<IMG SRC=\"logo.gif\" BORDER=0 ALIGN=right ALT=\"VN\">\n"
    "<IMG SRC=\"vn.gif\" BORDER=0 ALIGN=left ALT=\"Velnora\">\n"
    "<BR Clear=left><P><H2>\n"
    "<font color=\"#603000\" size=4>\n"
    "Zakupy w Internecie\n"
    "</font>\n"
    "</H2>\n"
    "<P><BR Clear=right>\n"
    "<hr>\n"
    "<font color=\"#603000\" size=4>\n"
    "<blink>Atrakcyjne ceny!!!</blink><br>\n"
    "Du\xbf"
    "e rabaty!!!<br>\n"
    "Dodatkowe rabaty dla klient\xf3w klubowych!!!<br>\n"
    "Uproszczona procedura zakupu dla klient\xf3w klubowych!!!</font><br><br>\n"
    "<CENTER>\n";

// The search form after the action line, and the end of the page.
const char kSearchAndEnd[] =
    "<p>\n"
    "<font color=\"#000060\" size=4>\n"
    "<b>Nazwa szukanego towaru:</b>\n"
    "<input type=text size=42 maxlength=256 name=\"fsearch\">\n"
    "<input type=\"Submit\" Value=\"Szukaj\" Name=\"fb\">\n"
    "<input type=\"button\" name=\"helpbutton\" value=\"Pomoc\" "
    "onclick=\"helpOpen('pomoc10.html')\"><br>\n"
    "<b>Opcje szukania:</B>\n"
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;\n"
    "<input type=radio name=\"fstype\" value=\"0\" checked>\n"
    "- tylko po kodzie towaru\n"
    "<input type=radio name=\"fstype\" value=\"1\">\n"
    "-tylko po nazwie towaru\n"
    "<input type=radio name=\"fstype\" value=\"2\">\n"
    "- w ca\xb3"
    "ej bazie\n"
    "</font>\n"
    "</form>\n"
    "<br><hr>\n"
    "<br><br>\n"
    "</BODY>\n"
    "</HTML>\n";

}  // namespace

// writeStartPage - the whole start page onto out
bool writeStartPage(FILE* out, const char* url, const char* dir) {
    // A null stream returns false before anything is written.
    if (out == nullptr) return false;
    // A null url or dir is written as nothing, so with no url the entry links begin at "cgi-bin/"
    // and resolve relative to the page's own location.
    if (url == nullptr) url = "";
    if (dir == nullptr) dir = "";
    // The head ends by opening CENTER, which stays open over the three entry links until the third
    // one's fputs closes it.
    std::fputs(kHead, out);
    // The url and dir are written as they stand, so their trailing slashes make the path: url "U/"
    // and dir "shop/" give "U/cgi-bin/shop/vesk.exe?0".
    std::fprintf(out, "<A HREF=\"%scgi-bin/%svesk.exe?0\">\n", url, dir);
    std::fputs("<IMG SRC=\"wej.gif\" WIDTH=159 HEIGHT=38 BORDER=0 ALT=\"Wejscie\"></A>\n", out);
    std::fprintf(out, "<A HREF=\"%scgi-bin/%svesk.exe?a\">\n", url, dir);
    std::fputs(
        "<IMG SRC=\"klub.gif\" WIDTH=159 HEIGHT=38 BORDER=0 "
        "ALT=\"Wejscie dla klienta klubowego\"></A>\n",
        out);
    // The last entry link is the club sign-up (command l); CENTER is closed in the same piece.
    std::fprintf(out, "<A HREF=\"%scgi-bin/%svesk.exe?l\">\n", url, dir);
    std::fputs(
        "<IMG SRC=\"zapis.gif\" WIDTH=159 HEIGHT=38 BORDER=0 "
        "ALT=\"Zapis do klubu\"></A></CENTER>\n",
        out);
    std::fputs(
        "<HR>\n"
        "<h2>\n"
        "<font color=\"#000060\" size=4>\n"
        "Wyszukiwanie towaru:\n"
        "</font></h2>\n"
        "<IMG SRC=\"new.gif\" WIDTH=30 HEIGHT=20 BORDER=0 ALIGN=\"right\" "
        "ALT=\"Nowosc\">\n",
        out);
    // The form action uses only dir, from the site root, and ignores url; the matching "</form>"
    // is in kSearchAndEnd, which must follow.
    std::fprintf(out, "<form action=\"/cgi-bin/%svesk.exe?s\" METHOD=\"POST\">\n", dir);
    std::fputs(kSearchAndEnd, out);
    // The write results are not checked one by one: the stream's error flag stays set after any
    // failed write, so this one test covers them all. Data still buffered is only written at
    // fclose, so the caller must also check that result.
    return std::ferror(out) == 0;
}
