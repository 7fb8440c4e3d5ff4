// sockio.h - moving exact byte counts over a connected socket, and the
// "OKOK" handshake that a server and the manager exchange at fixed points.
//
// Interface:
//   fullsend(sock, data, len, flags)  0 when all len bytes went out, -1 on a
//                                     failed send; len <= 0 sends nothing, 0
//   fullrecv(sock, buf, len, flags)   0 when exactly len bytes arrived, -1 on a
//                                     failed receive or when the peer closed
//                                     first; len <= 0 returns 0 at once
//   synchronize(sock)                 send "OKOK", receive four bytes; true
//                                     when they are "OKOK"
//
// Contract: a send to a peer that has gone away returns -1 and never raises
// SIGPIPE; a call interrupted by a signal is retried, so -1 means a real
// failure of the connection. The socket is left open in every case; the
// caller decides what a failure means (the chunk layer's network error).
#pragma once

// fullsend - send exactly len bytes; 0 or -1
int fullsend(unsigned sock, const char* data, int len, int flags);

// fullrecv - receive exactly len bytes; 0 or -1
int fullrecv(unsigned sock, char* buf, int len, int flags);

// synchronize - the "OKOK" exchange; true when the peer answered "OKOK"
bool synchronize(unsigned sock);
