// veskpass_exchange.cpp - nph-veskpass: the new manager password.
#include "servers/veskpass/veskpass.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/linkio.h"
#include "servers/passwd.h"
#include "transfer/slog.h"
#include "servers/texts.h"
#include "transfer/filebody.h"

namespace {

constexpr char kPasswordSavedLine[] = "Operacja zmiany hasla zakonczona sukcesem.\n";
constexpr char kPasswordFailedLine[] = "Blad podczas zapisu hasla\n";

}  // namespace

// veskpassExchange - receive, hash and store, answer, close
void veskpassExchange() {
    ChFileBody body;
    if (body.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, kRecvBrokenText);
    // An empty password would admit anyone from the next handshake on.
    int result = -1;
    if (body.GetType() == ChTypeFileBody) {
        const std::string password = payloadText(body);
        if (!password.empty()) result = storePassword(password);
    }
    std::memset(static_cast<char*>(body), 0, static_cast<size_t>(body.Size()));
    sendStatus(result == 0 ? 0 : -1);
    logLine("%s", result == 0 ? kPasswordSavedLine : kPasswordFailedLine);
    close(sockClient);
}
