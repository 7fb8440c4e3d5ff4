// html.h - the page framework: the pieces every shop page is built from.
//
// Every piece writes to cgiOut, strictly in call order, and reads the shop
// settings (settings.h). A page runs: outHeader (the dispatcher's), logoHtml,
// buttonHtml, mainTableBegin, the content, mainTableEnd, endHtml.
//
//   outHeader()                      "Content-type: text/html" and a blank line
//   pageHeadOpen()                   "<html>", "<head>" and the code page of
//                                    every page: ISO-8859-2 in both editions
//   logoHtml(wr)                     page start to the end of the banner row;
//                                    advances the banner rotation in wr
//   endHtml()                        page part "down.htx" (by FLAG_HTML), page end
//   buttonHtml(type, query, client, wr)
//                                    tab bar: 1 goods tab current, 2 order-list
//                                    tab current, 3 both plain pictures
//   ramkaBegin(title, width) / ramkaEnd()   framed box (width 0: browser's)
//   messageOpen(title, msg, icon, align)
//                                    main table and a framed box up to its
//                                    icon and bold message; the caller writes
//                                    the box's form, ramkaEnd and the table end
//   komunikat(msg, code|letter, dropClient, icon)
//                                    whole message page; code 999 returns to
//                                    the start page, 997 one page back, any
//                                    other posts that command
//   komunikatYesNo(msg, letter|code, icon)  whole "Tak"/"Nie" question page
//   blad(msg, code, icon)            error box and page end inside a page
//   blad(msg, letter, icon)          whole error page
//   multilang(letter, client, group, wr)  language box (group < 0: none)
//   helpOpen() / helpButton(page)    help window script / help button
//   about()                          the about page
//
// Contract: texts passed in are written as they stand (the owner's texts may
// hold HTML); a handler that shows visitor text passes it through htmlEscape
// first. Message pages made by komunikat and komunikatYesNo stop after their
// box, without the page end, as the shop always did; blad ends its page.
#pragma once

#include <string>

#include "shop/wreklama.h"

// outHeader - the response header of every page
void outHeader();
// pageHeadOpen - the page's first lines up to its code-page declaration
void pageHeadOpen();
// logoHtml - page head, optional page parts, banner row
void logoHtml(wirtualnaReklama* wr);
// endHtml - optional "down.htx" and the closing tags
void endHtml();
// buttonHtml - the goods / order-list tab bar
void buttonHtml(int type, const char* query, int client, wirtualnaReklama* wr);
// mainTableBegin - the page's main table and its cell (valign=top on request)
void mainTableBegin(bool valignTop = false);
// mainTableEnd - closes the main table
void mainTableEnd();
// ramkaBegin - opens a framed box with a title row
void ramkaBegin(const char* title, int width);
// ramkaEnd - closes a framed box
void ramkaEnd();
// messageOpen - main table, a framed box with its icon and message
void messageOpen(const char* title, const char* msg, const char* icon, const char* align);
// komunikat - whole message page whose OK button follows the message code
void komunikat(const char* msg, int code, bool dropClient, const char* icon);
// komunikat - whole message page whose OK button posts the command letter
void komunikat(const char* msg, char letter, bool dropClient, const char* icon);
// komunikatYesNo - whole question page posting the letter with "fbutton"
void komunikatYesNo(const char* msg, char letter, const char* icon);
// komunikatYesNo - the same posting a numeric command
void komunikatYesNo(const char* msg, int code, const char* icon);
// blad - error box inside a page already begun, then the page end
void blad(const char* msg, int code, const char* icon);
// blad - whole error page; letter "i" returns to the start page
void blad(const char* msg, char letter, const char* icon);
// multilang - the box that switches to the other edition
void multilang(char letter, int client, int group, wirtualnaReklama* wr);
// helpOpen - the script that opens help pages in their own window
void helpOpen();
// helpButton - a help button for URL + page, unless help is switched off
void helpButton(const char* page);
// about - the about page; its button starts a visit
void about();

// htmlEscape - visitor text made safe to write into a page
std::string htmlEscape(const char* text);
