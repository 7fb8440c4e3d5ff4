// startpage.h - the shop's generated start page.
//
// The static page a visitor opens first: the three entries into the shop
// (commands 0, a and l: first visit, club login, club sign-up) and a goods
// search form posting straight to the search command "s". Its pictures and
// the help page "pomoc10.html" are named bare, so they must lie beside it.
//
// Interface:
//   writeStartPage(out, url, dir)  the page, ISO-8859-2, onto an open stream;
//                                  url: the site URL ending in "/"; dir: the
//                                  shop's directory in cgi-bin, ending in "/"
//
// Contract: the entry links are absolute (url + "cgi-bin/" + dir), the form
// action a path from the site root ("/cgi-bin/" + dir), so the web server
// must serve the cgi directory as "/cgi-bin/" + dir under the same site. The
// values go in as they stand. Returns false when the stream reports an
// error; the caller still closes it.
#pragma once

#include <cstdio>

// writeStartPage - the whole start page onto out
bool writeStartPage(FILE* out, const char* url, const char* dir);
