// main.cpp - nph-veskop: the manager sends the shop's settings files, page
// parts and pictures.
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

int main(int argc, char** argv) { return serverMain(argc, argv, kVeskopTexts, mkupthread); }
