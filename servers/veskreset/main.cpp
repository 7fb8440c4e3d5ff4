// main.cpp - nph-veskreset, or nph-veskup in the update build: the manager
// replaces the shop's databases, or sends its changes to them.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure.
#include "servers/exlock.h"
#include "servers/globals.h"
#include "servers/handshake.h"
#include "servers/leftovers.h"
#include "servers/listener.h"
#include "transfer/publishing.h"
#include "servers/startup.h"
#include "servers/veskreset/veskreset.h"

// mkupthread - the exchange lock, listener, handshake, then the working copies and the exchange
void mkupthread(int port) {
    ExchangeLock lock;
    if (!beginExchange(lock)) return;
    sweepTemporaries();
    makeServer(port);
    handshake();
    finishPublishing();
    prepareWorkingCopies();
    WorkingTables tables(HTML_PATH);
    resetExchange(tables);
}

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) {
    return serverMain(argc, argv, kUpdateBuild ? kVeskupTexts : kVeskresetTexts, mkupthread);
}
