// errors.cpp - threadup_error and updateError.
#include "servers/errors.h"

#include <cstdlib>
#include <string>

#include "foundation/email.h"
#include "servers/globals.h"
#include "servers/ioerror.h"
#include "servers/linkio.h"
#include "transfer/slog.h"

// threadup_error - optional -1 status, the fatal line, the raise
void threadup_error(const char* /*title*/, const char* text) {
    if (serverTexts().statusOnFatal && sockClient > 0) sendStatus(-1);
    logLine(kFatalLine, text);
    throw IOError_Exception(nullptr, nullptr);
}

// updateError - the error line, the mail, then exit or raise
void updateError(const char* msg) {
    const ServerTexts& texts = serverTexts();
    logLine(kErrorLine, msg);
    try {
        // from the administrator's own address: a server that refuses a
        // sender it cannot qualify would refuse any name of this host's
        EMAIL mail(MAILTO, MAILTO, MAILSERVER, kMailSubject, nullptr);
        mail << texts.mailLine1 << msg << texts.mailLine2;
        mail.SendMail();
    } catch (const EmailExcept& e) {
        // The log holds the message; a lost mail changes nothing that
        // follows, but the log says so: the owner would wait for it.
        const std::string reply = e.reply().empty() ? "" : ": " + peerText(e.reply());
        logLine("%s: %s%s\n", e.what(), peerText(MAILTO).c_str(), reply.c_str());
    }
    if (texts.exitAfterMail) std::exit(-1);
    throw IOError_Exception(nullptr, nullptr);
}
