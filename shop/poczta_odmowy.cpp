// poczta_odmowy.cpp - refused and failed shop mails in the error log.
#include "shop/poczta_odmowy.h"

#include "foundation/errlog.h"
#include "tables/orderundo.h"

namespace {

// pozycja - "<failure>: <recipients>", with ": <reply>" when there is one
std::string pozycja(const char* failure, const std::string& to, const std::string& reply) {
    std::string line = std::string(failure) + ": " + to;
    if (!reply.empty()) line += ": " + reply;
    return line + "\n";
}

}  // namespace

// zglosPoczte - one error-log entry for the mail, or nothing when it went whole
void zglosPoczte(const std::string& heading, const ZAMOWIENIE& mail, const EmailExcept* failure,
                 const std::string& to) {
    std::string entry;
    for (const MailRefusal& r : mail.odmowy()) entry += pozycja(kEmailRefused, r.recipient, r.reply);
    if (entry.empty() && failure) entry = pozycja(failure->what(), to, failure->reply());
    if (entry.empty()) return;
    errLogRet(kShopErrorLog, "%s\n%s", heading.c_str(), entry.c_str());
}
