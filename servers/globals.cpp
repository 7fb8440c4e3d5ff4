// globals.cpp - the program-wide state of a manager-link server.
#include "servers/globals.h"

char MAILTO[128];
char MAILSERVER[128];
char SERVER_IP_ADDR[64];
char HTML_PATH[256];
int sockClient = 0;

namespace {
const ServerTexts* running = &kVeskpassTexts;
}  // namespace

// serverTexts - the row in force
const ServerTexts& serverTexts() { return *running; }

// useServerTexts - put a row in force
void useServerTexts(const ServerTexts& row) { running = &row; }
