// main.cpp - nph-veskop: the manager sends the shop's settings files, page
// parts and pictures.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure;
// -1 after a refused password has been mailed.
#include "servers/handshake.h"
#include "servers/listener.h"
#include "servers/startup.h"
#include "servers/veskop/veskop.h"

// mkupthread - listener, handshake, settings received
void mkupthread(int port) {
    makeServer(port);
    handshake();
    veskopExchange();
}

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) { return serverMain(argc, argv, kVeskopTexts, mkupthread); }
