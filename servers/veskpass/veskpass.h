// veskpass.h - nph-veskpass, the password change: the exchange after the handshake.
//
// Interface:
//   veskpassExchange()   on sockClient: receives the new password as a file
//                        body (taken up to its first zero byte or its end),
//                        stores its hash in "passwd", answers a status, and
//                        closes sockClient
//
// Contract: a password whose text is empty (an empty body, one that begins
// with a zero byte), or a chunk that is not a file body, leaves "passwd"
// untouched and is answered with -1; so is a password that cannot be
// hashed. A chunk that does not arrive ends the exchange through
// threadup_error. The next handshake of any server checks the new password.
#pragma once

// veskpassExchange - new password in, hashed, confirmed
void veskpassExchange();
