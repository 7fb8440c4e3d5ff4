// handshake.cpp - the version check and the password check of every server.
#include "servers/handshake.h"

#include "foundation/clock.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/linkio.h"
#include "servers/listener.h"
#include "servers/passwd.h"
#include "transfer/slog.h"
#include "servers/texts.h"
#include "transfer/filebody.h"

namespace {
// Milliseconds spent after the -1 answer to a wrong version, before threadup_error ends the
// exchange.
constexpr int kMismatchPauseMillis = 2000;
}  // namespace

// handshake - version, "passwd", password
void handshake() {
    const ServerTexts& texts = serverTexts();

    ChFileBody version;
    if (recvBounded(version, kHandshakeLimit) != 0) threadup_error(kNetTitle, kVersionRecvText);
    const std::string managerVersion = payloadText(version);
    logLine(kServerVersionLine, kProtocolVersion);
    logLine(kManagerVersionLine, peerText(managerVersion).c_str());
    // An exact text comparison: any extra or different byte counts as a mismatch.
    if (managerVersion != kProtocolVersion) {
        sendStatus(-1);
        CurrentClock().SleepMillis(kMismatchPauseMillis);
        threadup_error(kNetTitle, kVersionMismatchText);
    }
    sendStatus(0);

    // The password file is made sure of before the password arrives, so checkPassword always has
    // one to read.
    ensurePasswordFile(texts.newPasswdSize);
    ChFileBody password;
    if (recvBounded(password, kHandshakeLimit) != 0) threadup_error(kNetTitle, texts.passwordReceiveText);
    PasswordCheck check = checkPassword(payloadText(password));
    // The deadline ends whatever the check found, so the failure path below runs without it.
    endLoginDeadline();
    if (texts.traceLines) logLine(kPasswordLine);
    // Both failures answer -1 first; an unreadable "passwd" is told apart from a wrong password in
    // the log and mail.
    if (check != PasswordCheck::PasswordRight) {
        sendStatus(-1);
        updateError(check == PasswordCheck::PasswordUnreadable ? kPasswdUnreadableText
                                                               : texts.wrongPasswordText);
    }
    sendStatus(0);
}
