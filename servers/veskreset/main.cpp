// main.cpp - nph-veskreset, or nph-veskup in the update build: the manager
// replaces the shop's databases, or sends its changes to them.
//
// Started by the web server in the update directory with the port to use as
// its only argument, if any. Exit status 0, also after a caught failure.
#include "foundation/mlock.h"
#include "servers/exlock.h"
#include "servers/globals.h"
#include "servers/handshake.h"
#include "servers/listener.h"
#include "servers/slog.h"
#include "servers/startup.h"
#include "servers/veskreset/veskreset.h"
#include "servers/veskreset/veskreset_texts.h"
#include "tables/model.h"

// mkupthread - the exchange lock, the working copies, listener, handshake, exchange
void mkupthread(int port) {
    ExchangeLock lock;
    if (!lock.take()) {
        logLine("%s", kBusyLine);
        sendMesg80(kPortFailed);
        return;
    }
    // Only the exchanges take the stock lock of this directory, one at a time:
    // a lock file found now was left by an exchange that was killed, and
    // would hold this one's stock recount for good.
    mUnLock(LOCK_STAN);
    deleteWorkingCopies();
    if (kUpdateBuild) copyTmp();
    WorkingTables tables(HTML_PATH);
    makeServer(port);
    handshake();
    resetExchange(tables);
}

// main - one manager request: the reply, then (in the child) one exchange
int main(int argc, char** argv) {
    return serverMain(argc, argv, kUpdateBuild ? kVeskupTexts : kVeskresetTexts, mkupthread);
}
