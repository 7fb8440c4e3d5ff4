// poczta_odmowy.h - what became of a shop mail that did not reach all its
// recipients, written to the error log.
//
// Interface:
//   zglosPoczte(heading, mail, failure, to)
//       after SendMail: each recipient the server refused, with its reply;
//       when SendMail raised failure and named no refused recipient, the
//       failure, the recipients to and the server's reply (if any)
//
// Contract: one entry per call, in one write, under the heading line (the
// order's number line, or the sign-up it was): "<failure>: <recipients>"
// or "<failure>: <recipients>: <code and text of the reply>" (for a mail
// not tried because the request's mail time was spent, that time in place
// of a reply: foundation/email.h). Nothing is
// written when the mail went to every recipient. The owner reads there
// which mails never left and why: the shop has told the customer otherwise.
#pragma once

#include <string>

#include "foundation/email.h"
#include "shop/zamowienie.h"

// zglosPoczte - the refused recipients, or the failure, of one mail
void zglosPoczte(const std::string& heading, const ZAMOWIENIE& mail, const EmailExcept* failure,
                 const std::string& to);
