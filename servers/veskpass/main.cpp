// main.cpp - nph-veskpass: the manager changes its password.
#include "servers/handshake.h"
#include "servers/listener.h"
#include "servers/startup.h"
#include "servers/veskpass/veskpass.h"

// mkupthread - listener, handshake, password change
void mkupthread(int port) {
  makeServer(port);
  handshake();
  veskpassExchange();
}

int main(int argc, char** argv) { return serverMain(argc, argv, kVeskpassTexts, mkupthread); }
