// linkio.h - the few messages every server exchange is made of, on sockClient.
//
// Interface:
//   sendStatus(value)            a status chunk (type 11, one int32: 0 or -1);
//                                the send's result is not examined
//   recvStatus(value)            0 and the manager's status word, or -1 when no
//                                whole status chunk arrived (another type, a
//                                size other than 4, a broken connection)
//   recvBounded(chunk, max)      one chunk of any type and at most max bytes:
//                                0 or -1 (larger announcements are refused
//                                before anything is allocated)
//   payloadText(chunk)           the payload up to its first zero byte or its end
//   setIdleLimit(sock, seconds)  a receive or send that waits longer fails
//                                (seconds of the clock in force, so a test
//                                clock that waits less shortens it too)
//   kHandshakeLimit, kIdleSeconds
//
// Contract: until the manager has proved its password every receive goes
// through recvBounded with kHandshakeLimit, so an unknown peer cannot make the
// server allocate more than that. After setIdleLimit a silent peer ends the
// exchange as a broken connection does (the receive returns -1) instead of
// holding the server for ever, unless a SlowLink in force waits on
// (foundation/sockio.h).
#pragma once

#include <string>

#include "transfer/chunk.h"

// kHandshakeLimit - largest version text or password chunk accepted
inline constexpr int kHandshakeLimit = 4096;
// kIdleSeconds - how long a connected manager may stay silent
inline constexpr int kIdleSeconds = 600;

// sendStatus - one status chunk on sockClient
void sendStatus(int value);

// recvStatus - one status chunk from sockClient; 0 or -1
int recvStatus(int& value);

// recvBounded - one chunk of any type, at most max bytes, from sockClient; 0 or -1
int recvBounded(Chunk& chunk, int max);

// payloadText - the chunk's payload as a text
std::string payloadText(const Chunk& chunk);

// setIdleLimit - bound every wait on sock to seconds; 0 or -1
int setIdleLimit(int sock, int seconds);
