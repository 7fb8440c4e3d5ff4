// main.cpp - nph-veskgetop: the manager fetches the shop's settings files and
// page parts.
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

int main(int argc, char** argv) { return serverMain(argc, argv, kVeskgetopTexts, mkupthread); }
