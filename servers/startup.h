// startup.h - the start of every server program, shared by all six mains.
//
// Interface:
//   serverMain(argc, argv, texts, mkupthread)
//       puts texts in force, opens "update.log", reads the upload record
//       "veskup.ini" into MAILTO, MAILSERVER, SERVER_IP_ADDR and HTML_PATH,
//       takes the port from the single argument (atoi; 0 without exactly one
//       argument), logs the opening line and the title line, and calls
//       mkupthread(port) inside a catch-all; returns 0 for main to return
//
// Contract: a missing or short "veskup.ini" leaves the four settings empty
// and the server goes on. Anything that leaves mkupthread (IOError_Exception,
// a chunk-layer text, anything else) is caught and logged as "Wyjatek
// krytyczny. Nieudane polaczenie\n". A program's own mkupthread runs the
// listener and the handshake, then its exchange (and, where a server needs
// one, its own preparation or lock around them).
#pragma once

#include "servers/texts.h"

// serverMain - the whole program around one mkupthread; returns main's status
int serverMain(int argc, char** argv, const ServerTexts& texts, void (*mkupthread)(int port));
