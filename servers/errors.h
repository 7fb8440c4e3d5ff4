// errors.h - the two ways a server exchange fails.
//
// Interface:
//   threadup_error(title, text)   a network or protocol failure: in the
//                                 servers whose row says so, a -1 status goes
//                                 to the manager first; then "Blad krytyczny:
//                                 %s\n" with text is logged and an empty
//                                 IOError_Exception raised (title is unused)
//   updateError(msg)              a refused password or unusable data: "Error:
//                                 %s\n" is logged, the administrator is mailed,
//                                 then either the process ends with status -1
//                                 or an empty IOError_Exception is raised, as
//                                 the running server's row says
//
// Contract: neither returns. A status is only ever sent on a socket that was
// accepted. The mail goes to MAILTO through MAILSERVER from MAILTO itself with
// the subject kMailSubject and the body: the row's first mail line, msg, the
// row's second mail line; a mail that cannot be built or sent is given up,
// its failure (and the server's reply) logged after the message.
#pragma once

// threadup_error - log a fatal exchange error and raise
[[noreturn]] void threadup_error(const char* title, const char* text);

// updateError - log, mail the administrator, then end or raise
[[noreturn]] void updateError(const char* msg);
