// main.cpp - nph-veskgetzam: the manager collects the orders and sends back
// its stock numbers.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure.
#include "servers/exlock.h"
#include "servers/handshake.h"
#include "servers/leftovers.h"
#include "servers/listener.h"
#include "transfer/publishing.h"
#include "servers/startup.h"
#include "servers/veskgetzam/veskgetzam.h"

// mkupthread - the exchange lock, listener, handshake, order exchange
void mkupthread(int port) {
    ExchangeLock lock;
    if (!beginExchange(lock)) return;
    sweepTemporaries();
    makeServer(port);
    handshake();
    finishPublishing();
    veskgetzamExchange();
}

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) { return serverMain(argc, argv, kVeskgetzamTexts, mkupthread); }
