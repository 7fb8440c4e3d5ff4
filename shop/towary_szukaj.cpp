// towary_szukaj.cpp - the search form of one group.
//
// Shown when a group page's search button is pressed; the form posts the
// pattern, the search kind and the group to the search pages (command "x").
#include <cstdio>
#include <cstring>

#include "tables/edition/iso_baza.h"
#include "cgi/cgic.h"
#include "shop/html.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "shop/towary.h"

// groupSearchHTML - the search form of group, for the posted client.
void groupSearchHTML(int group) {
    // The client is read from the posted form, not passed in, so this page relies on being reached
    // from a post that carries the client field, as command "2" in branze is.
    const int client = postedClient();
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = client;
    // The groups table lives only inside this block, for the one read of the group record.
    branzaitem g;
    {
        ISO_BAZA_GROUP groups(FILE_BRANZA);
        g = groups.info_group(static_cast<long>(group));
    }
    logoHtml(&wr);
    buttonHtml(1, "5", client, &wr);
    mainTableBegin();
    std::fprintf(cgiOut, "<font color=\"%s\">\n", CFONTT.c_str());
    // strnlen caps the name at its field size, so a name that fills the whole field without a
    // terminator still prints without overrun.
    std::fprintf(cgiOut, "<H2>%s %.*s</H2>\n", texts.groupSearchIn,
                 static_cast<int>(strnlen(g.name, sizeof g.name)), g.name);
    std::fprintf(cgiOut, "<FORM METHOD=POST ACTION=%s?x>", PATH.c_str());
    std::fputs("<p>\n", cgiOut);
    std::fprintf(cgiOut, "<font color=\"%s\" size=4>\n", CFONTT.c_str());
    std::fprintf(cgiOut, "<b>%s:</b>\n", texts.groupSearchName);
    std::fputs("<input type=text size=30 maxlength=256 name=\"fsearch\">\n", cgiOut);
    std::fprintf(cgiOut, "<input type=\"Submit\" Value=\"%s\" Name=\"fb\">\n", texts.groupSearch);
    // Back is a browser history step, not a submit, so it posts nothing.
    std::fprintf(cgiOut, "<input type=\"button\" name=\"prev\" value=\"%s\" onClick=\"history.go(-1)\">\n",
                 texts.groupBack);
    helpButton("help/pomoc10.html");
    std::fprintf(cgiOut,
                 "<br><b>%s:</B>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"
                 "&nbsp;\n",
                 texts.groupSearchOptions);
    // Kind 0 is checked by default, so a search posts fstype 0 unless another kind is picked.
    std::fputs("<input type=radio name=\"fstype\" value=\"0\" checked>\n", cgiOut);
    std::fprintf(cgiOut, "- %s\n", texts.groupSearchByCode);
    std::fputs("<input type=radio name=\"fstype\" value=\"1\">\n", cgiOut);
    std::fprintf(cgiOut, "- %s\n", texts.groupSearchByName);
    std::fputs("<input type=radio name=\"fstype\" value=\"2\">\n", cgiOut);
    std::fprintf(cgiOut, "- %s\n", texts.groupSearchWhole);
    // This form spells the client field Upper, unlike the catalogue pages' Lower, and sends the
    // group as fgroup beside the pattern fsearch.
    clientField(ClientSpelling::Upper, client);
    std::fprintf(cgiOut, "<INPUT TYPE=hidden NAME=fgroup VALUE=%d>\n", group);
    formWR(&wr);
    std::fputs("</font>\n", cgiOut);
    std::fputs("</form>\n", cgiOut);
    std::fputs("</td></tr></table>\n", cgiOut);
    endHtml();
}
