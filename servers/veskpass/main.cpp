// main.cpp - nph-veskpass: the manager changes its password.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure.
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

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) { return serverMain(argc, argv, kVeskpassTexts, mkupthread); }
