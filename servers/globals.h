// globals.h - the program-wide state of a manager-link server.
//
// Interface:
//   MAILTO, MAILSERVER        the error mail's recipient and SMTP server
//   SERVER_IP_ADDR            the dotted IPv4 address the listener binds
//   HTML_PATH                 the static pages directory, trailing separator
//   sockClient                the manager's connected socket; 0 until accepted
//   serverTexts()             the running program's row of the text table
//   useServerTexts(row)       set by serverMain before anything is logged
//
// Contract: the four texts come from the upload record "veskup.ini" and stay
// empty when it is missing or short; each holds at most its width less one
// byte and a terminator. sockClient is never 0 once a connection is accepted
// (descriptor 0 is the server's standard input). Before useServerTexts is
// called, serverTexts() is the password server's row.
#pragma once

#include "servers/texts.h"

extern char MAILTO[128];
extern char MAILSERVER[128];
extern char SERVER_IP_ADDR[64];
extern char HTML_PATH[256];
extern int sockClient;

// serverTexts - the running program's texts
const ServerTexts& serverTexts();

// useServerTexts - make row the running program's texts
void useServerTexts(const ServerTexts& row);
