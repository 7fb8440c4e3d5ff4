// handshake.h - the manager proves its protocol version and its password.
//
// Interface:
//   handshake()   on sockClient, directly after makeServer: receives the
//                 version text and answers a status (0 when it is
//                 kProtocolVersion); makes sure "passwd" exists; receives the
//                 password and answers a status (0 when it is right). Returns
//                 when both passed.
//
// Contract: both receives are bounded to kHandshakeLimit bytes, since the
// peer is not yet known. A version text that differs, or that does not
// arrive, ends the exchange through threadup_error (after a -1 status and a
// two-second pause for a wrong version); a password that does not arrive
// likewise. A wrong password, or a "passwd" that cannot be read, is answered
// with -1 and ends through updateError (log, mail, then exit or raise as the
// server's row says). The passwords themselves are never logged; the
// version text is logged with its control bytes escaped (servers/slog.h).
// The whole handshake runs under the login deadline armed at the accept,
// which ends once the password has been checked (servers/listener.h).
#pragma once

// handshake - version and password; returns when the manager is admitted
void handshake();
