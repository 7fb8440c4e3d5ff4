// main.cpp - nph-veskgetop: the manager fetches the shop's settings files and
// page parts.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure;
// -1 after a refused password has been mailed.
#include "servers/handshake.h"
#include "servers/listener.h"
#include "servers/startup.h"
#include "servers/veskgetop/veskgetop.h"

// mkupthread - listener, handshake, settings sent
void mkupthread(int port) {
    makeServer(port);
    handshake();
    veskgetopExchange();
}

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) { return serverMain(argc, argv, kVeskgetopTexts, mkupthread); }
