// listener.h - the first steps of every server: the port, the HTTP reply,
// the fork and the manager's one connection.
//
// Interface:
//   makeServer(port)       logs the date, binds a listening socket (the given
//                          port, or the first free of 5001..9000), answers the
//                          web server with sendMesg80 and forks; the parent
//                          ends with status 0, the child lets go of standard
//                          output (and of standard error, which the web server
//                          also waits on), then waits up to 30 seconds for one
//                          connection from the requester (REMOTE_ADDR,
//                          servers/admission.h), which becomes sockClient, and
//                          arms the login deadline. Raises through
//                          threadup_error when no socket can be made or accept
//                          fails.
//   endLoginDeadline()     the password has been checked: the deadline is
//                          cancelled and the alarm signal ignored from here on
//                          (nothing when makeServer armed none)
//   sendMesg80(port)       the HTTP reply on standard output: "PORT<n>" for a
//                          port up to 8999, else "ERR ERR "
//   bindPort(sock, addr, port)  the bind rule alone: the port bound, or
//                          kPortFailed
//
// Contract: the reply's lines end with a single newline byte. The number 9000
// marks failure: it is never announced, also when 9000 itself was bound; a
// given port outside 1..65535 cannot be bound and counts as a failed bind. The
// reply is complete once both processes have let go of standard output, so a
// web server that ends the program it started when the reply ends cannot stop
// the fork. The log is flushed before the fork, so no line is written twice.
// The port is the owner's: a connection from any other address (a stranger
// who learnt or guessed the port, on the network or on this host) is closed
// at once, before a byte is read or written, with kStrangerLine in the log,
// and the child goes on waiting for the owner within the same deadline; the
// listening socket stays open until the owner is admitted. Without
// REMOTE_ADDR nobody is admitted. So a stranger never reaches the handshake
// and holds the exchange lock no longer than the owner's wait would.
// In the child, no connection within kAcceptSeconds ends the process by the
// alarm signal's default action; so does a connected peer that has not had
// its password checked within kLoginSeconds of the accept (a silent or
// trickling peer holds the exchange lock no longer than that). Once
// connected the listening socket is closed and every wait on sockClient
// bounded by kIdleSeconds, which alone applies after endLoginDeadline. Both
// deadlines are seconds of the clock in force (foundation/clock.h).
#pragma once

#include <netinet/in.h>

inline constexpr int kFirstPort = 5001;
inline constexpr int kPortFailed = 9000;
inline constexpr int kListenBacklog = 5;
inline constexpr int kAcceptSeconds = 30;
inline constexpr int kLoginSeconds = 30;
// a connection from another address than the requester's, closed ("%s": its address)
inline constexpr char kStrangerLine[] = "Odrzucone polaczenie z hosta: %s\n";

// makeServer - listener, reply, fork, accept
void makeServer(int port);

// endLoginDeadline - the login is over: no alarm from here on
void endLoginDeadline();

// sendMesg80 - the HTTP reply announcing port
void sendMesg80(int port);

// bindPort - bind sock to the given port or the first free one; the port or kPortFailed
int bindPort(int sock, in_addr_t addr, int port);
