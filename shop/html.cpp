// html.cpp - the page framework and the message pages.
//
// Every literal here is the shop's own page text and is written byte for
// byte; the edition's words come from texts.h. The banner row and the hidden
// rotation fields belong to the banner rotation (wreklama.h); this file only
// says where they go.
#include "shop/html.h"

#include <algorithm>
#include <cstdio>

#include "cgi/cgic.h"
#include "shop/settings.h"
#include "shop/sklep_wspolne.h"
#include "shop/texts.h"
#include "transfer/filebody.h"

namespace {

// Banner slots are lettered "a" onwards; a row ends at "z".
constexpr int kMaxBannerSlots = 26;

// out - one literal to the page
void out(const char* text) { std::fputs(text, cgiOut); }

// pagePart - a page part read whole as a file body, then a line feed
void pagePart(const char* name) {
    ChFileBody body(name);
    if (body.GetType() == ChTypeFileBody && body.Size() > 0)
        std::fwrite(static_cast<char*>(body), 1, static_cast<size_t>(body.Size()), cgiOut);
    out("\n");
}

}  // namespace

void messageOpen(const char* title, const char* msg, const char* icon, const char* align) {
    mainTableBegin();
    out("<center>\n");
    ramkaBegin(title, 0);
    out("<br>\n");
    out("<p align=\"center\">&nbsp; &nbsp;\n");
    std::fprintf(cgiOut, "<img src=\"%s%s\" width=\"28\" height=\"28\" align=%s> &nbsp; &nbsp;\n",
                 URL.c_str(), icon, align);
    std::fprintf(cgiOut, "<b>%s</b> &nbsp; &nbsp;</p>\n", msg);
}

namespace {

// messageButton - the OK button of a message code (999, 997 or a command)
void messageButton(int code, int client) {
    if (code == 999) {
        out("<form>\n");
        out("<center>\n");
        std::fprintf(cgiOut,
                     "<input type=\"button\" value=\"  OK  \" "
                     "onClick=\"parent.location.href='%s%s'\">\n",
                     URL.c_str(), SKLEPINDEX.c_str());
    } else if (code == 997) {
        out("<form>\n");
        out("<center>\n");
        out("<input type=\"button\" value=\"  OK  \" onClick=\"history.go(-1)\">\n");
    } else {
        std::fprintf(cgiOut, "<form method=post action=%s?%d>\n", PATH.c_str(), code);
        out("<center><input type=\"submit\" value=\"  OK  \"></center>\n");
        clientField(ClientSpelling::Lower, client);
    }
}

// letterButton - the OK button posting a command letter
void letterButton(char letter, int client) {
    std::fprintf(cgiOut, "<form method=post action=%s?%c>\n", PATH.c_str(), letter);
    out("<center><input type=\"submit\" value=\"  OK  \"></center>\n");
    clientField(ClientSpelling::Lower, client);
}

// yesNoButtons - the two "fbutton" buttons of a question page
void yesNoButtons(const char* action, int client) {
    std::fprintf(cgiOut, "<form method=post action=%s?%s>\n", PATH.c_str(), action);
    std::fprintf(cgiOut, "<center><input type=\"submit\" name=fbutton value=\"%s\">\n", texts.yes);
    std::fprintf(cgiOut, "<input type=\"submit\" name=fbutton value=\"%s\"></center>\n", texts.no);
    clientField(ClientSpelling::Lower, client);
}

// messageClose - rotation fields, end of the form, box and main table
void messageClose(wirtualnaReklama* wr) {
    formWR(wr);
    out("</form>\n");
    ramkaEnd();
    out("</td></tr></table>\n");
}

// postedRotation - the posted banner state with the given banner client
wirtualnaReklama postedRotation(int bannerClient) {
    wirtualnaReklama wr;
    readFormWR(&wr);
    wr.klient = bannerClient;
    return wr;
}

// pageStart - head, banners and the plain tab bar of a whole message page
void pageStart(wirtualnaReklama* wr) {
    logoHtml(wr);
    buttonHtml(3, "brak", 0, nullptr);
}

// messagePage - a whole message page whose OK button `button` writes for the
// posted client
template <class Button>
void messagePage(const char* msg, bool dropClient, const char* icon, Button button) {
    int client = postedClient();
    wirtualnaReklama wr = postedRotation(dropClient ? 0 : client);
    pageStart(&wr);
    messageOpen(texts.message, msg, icon, "middle");
    button(client);
    messageClose(&wr);
}

// question - the question page for a command written as text
void question(const char* msg, const char* action, const char* icon) {
    int client = postedClient();
    wirtualnaReklama wr = postedRotation(0);
    pageStart(&wr);
    messageOpen(texts.message, msg, icon, "left");
    yesNoButtons(action, client);
    messageClose(&wr);
}

// tabCell - one tab: the current one as a plain picture, the other as the
// picture button of the form that posts query
void tabCell(bool current, const char* query, const char* nowPicture, const char* nowAlt,
             const char* linkPicture, const char* linkAlt) {
    if (current) {
        std::fprintf(cgiOut, "<td bgcolor =\"%s\">\n", CBACKT.c_str());
        std::fprintf(cgiOut, "<img src=\"%s%s\" width=\"83\" height=\"21\" border=0 alt=[%s]>\n", URL.c_str(),
                     nowPicture, nowAlt);
    } else {
        out("<td>\n");
        std::fprintf(cgiOut, "<form method=post action=%s?%s>", PATH.c_str(), query);
        std::fprintf(cgiOut,
                     "<input type=image src=\"%s%s\" width=\"83\" height=\"21\" border=0 "
                     "alt=(%s)>\n",
                     URL.c_str(), linkPicture, linkAlt);
    }
    out("</td>\n");
}

}  // namespace

void outHeader() { cgiHeaderContentType("text/html"); }

void helpOpen() {
    out("<script language=\"JavaScript\">\n");
    out("<!-- Hiding\n");
    out("     function helpOpen(url) {\n");
    std::fprintf(cgiOut,
                 "       msg=open(url,\"DisplayWindow\",\"toolbar=no,directories=no,menubar=no,"
                 "scrollbars=yes,resizable=yes,width=%d,height=%d\");\n",
                 450, 450);
    out("     }\n");
    out("// -->\n");
    out("</script>\n");
}

void helpButton(const char* page) {
    if (FLAG_HTML & kHtmlNoHelp) return;
    std::fprintf(cgiOut,
                 "<input type=\"button\" name=\"helpbutton\" value=\"%s\" "
                 "onclick=\"helpOpen('%s%s')\">\n",
                 texts.help, URL.c_str(), page);
}

// Both editions write their pages in ISO-8859-2: the currency and the
// captions are converted to it at load, the Polish record texts as they are
// read, and the English edition's own literals are ASCII, which reads the
// same in it.
void pageHeadOpen() {
    out("<html>\n");
    out("<head>\n");
    out("<meta http-equiv=\"Content-Type\"\n");
    out("content=\"text/html; charset=iso-8859-2\">\n");
}

void logoHtml(wirtualnaReklama* wr) {
    pageHeadOpen();
    helpOpen();
    std::fprintf(cgiOut, "<title>%s %s</title>\n", texts.product, texts.version);
    if (FLAG_HTML & kHtmlHead) pagePart("head.htx");
    out("</head>\n");
    std::fprintf(cgiOut, "<body background=\"%stlo.gif\" bgcolor=\"#FFFFFF\">\n", URL.c_str());
    if (FLAG_HTML & kHtmlUp) pagePart("up.htx");
    out("<form method=post>\n");
    out("<center>\n");
    int slots = std::clamp(WRILE, 0, kMaxBannerSlots);
    for (int i = 0; i < slots; i++) odstepWR(wr, static_cast<char>('a' + i));
    out("</center>\n");
    out("</form>\n");
}

void endHtml() {
    if (FLAG_HTML & kHtmlDown) pagePart("down.htx");
    out("</body></html>\n");
}

void buttonHtml(int type, const char* query, int client, wirtualnaReklama* wr) {
    if (FLAG_HTML & kHtmlCatalogue) return;
    out("<table  cellspacing=0 cellpadding=0 border=0><tr>\n");
    tabCell(type != 2, query, texts.goodsTabNow, texts.goodsTabNowAlt, texts.goodsTabLink, texts.goodsTab);
    tabCell(type != 1, query, texts.listTabNow, texts.listTab, texts.listTabLink, texts.listTab);
    out("<td>\n");
    std::fprintf(cgiOut,
                 "<img src=\"%slinia.gif\" width=\"141\" height=\"21\" border=0 "
                 "alt=___________________>\n",
                 URL.c_str());
    out("</td>\n");
    if (type == 1 || type == 2) {
        out("<td>\n");
        clientField(ClientSpelling::Lower, client);
        formWR(wr);
        out("</form>\n");
        out("</td>\n");
    }
    out("</tr></table>\n");
}

void mainTableBegin(bool valignTop) {
    std::fprintf(cgiOut,
                 "<table border=%d  width=100%% cellpadding=15 cellspacing=0 "
                 "bordercolor=\"%s\">\n",
                 HTABLE, CTABLE.c_str());
    std::fprintf(cgiOut, "<tr><td  width=99%% bgcolor=\"%s\"%s>\n", CBACKT.c_str(),
                 valignTop ? " valign=top" : "");
}

void mainTableEnd() { out("</td></tr></table>\n"); }

void ramkaBegin(const char* title, int width) {
    if (width == 0)
        out("<table border=\"1\" cellspacing=\"0\">\n");
    else
        std::fprintf(cgiOut, "<table border=\"1\" cellspacing=\"0\" width=\"%d\">\n", width);
    std::fprintf(cgiOut, "<tr bgcolor=\"%s\"><td>\n", CHEADERWIN.c_str());
    std::fprintf(cgiOut, "<img src=\"%slogo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n",
                 URL.c_str());
    std::fprintf(cgiOut, "<b><font color = \"%s\" size=\"2\">%s</font></b></td>\n", CFONTHEADERWIN.c_str(),
                 title);
    std::fprintf(cgiOut, "<tr bgcolor=\"%s\">\n", CBACKWIN.c_str());
    std::fprintf(cgiOut, "<td><font color=\"%s\">\n", CFONTWIN.c_str());
}

void ramkaEnd() { out("</td></font></tr></table>\n"); }

void komunikat(const char* msg, int code, bool dropClient, const char* icon) {
    messagePage(msg, dropClient, icon, [code](int client) { messageButton(code, client); });
}

void komunikat(const char* msg, char letter, bool dropClient, const char* icon) {
    messagePage(msg, dropClient, icon, [letter](int client) { letterButton(letter, client); });
}

void komunikatYesNo(const char* msg, char letter, const char* icon) {
    const char action[2] = {letter, '\0'};
    question(msg, action, icon);
}

void komunikatYesNo(const char* msg, int code, const char* icon) {
    question(msg, std::to_string(code).c_str(), icon);
}

void blad(const char* msg, int code, const char* icon) {
    int client = postedClient();
    wirtualnaReklama wr = postedRotation(client);
    messageOpen(texts.error, msg, icon, "middle");
    messageButton(code, client);
    messageClose(&wr);
    endHtml();
}

void blad(const char* msg, char letter, const char* icon) {
    int client = postedClient();
    wirtualnaReklama wr = postedRotation(client);
    pageStart(&wr);
    messageOpen(texts.error, msg, icon, "middle");
    if (letter == 'i')
        messageButton(999, client);
    else
        letterButton(letter, client);
    messageClose(&wr);
    endHtml();
}

void multilang(char letter, int client, int group, wirtualnaReklama* wr) {
    ramkaBegin(texts.language, 80);
    std::fprintf(cgiOut, "<form method=post action=%s?%c>\n", PATH1.c_str(), letter);
    out("<br>\n");
    out("<center>\n");
    std::fprintf(cgiOut,
                 "<input type=image src=\"%s%s\" width=\"32\" height=\"32\" border=0 "
                 "alt=(%s)>\n",
                 URL.c_str(), texts.languagePicture, texts.languageAlt);
    out("<br></center>\n");
    clientField(ClientSpelling::Lower, client);
    if (group >= 0) std::fprintf(cgiOut, "<input type=hidden name=fbranze value=%d>\n", group);
    formWR(wr);
    out("</form>\n");
    ramkaEnd();
}

void about() {
    wirtualnaReklama wr;
    readFileWR(&wr);
    wr.klient = 0;
    logoHtml(&wr);
    out("<center>\n");
    ramkaBegin(texts.aboutTitle, 0);
    out("<br>\n");
    out("<center>\n");
    std::fprintf(cgiOut, "<b>%s %s</b><br>\n", texts.aboutProduct, texts.version);
    std::fprintf(cgiOut, "<form method=post action=%s?0>\n", PATH.c_str());
    std::fprintf(cgiOut, "<center><input type=\"submit\" value=\"  %s  \"></center>\n", texts.welcome);
    out("</form>\n");
    ramkaEnd();
}

std::string htmlEscape(const char* text) {
    std::string s;
    for (const char* p = text; p && *p; ++p) {
        switch (*p) {
            case '&':
                s += "&amp;";
                break;
            case '<':
                s += "&lt;";
                break;
            case '>':
                s += "&gt;";
                break;
            case '"':
                s += "&quot;";
                break;
            case '\'':
                s += "&#39;";
                break;
            default:
                s += *p;
        }
    }
    return s;
}
