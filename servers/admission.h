// admission.h - who may take the port a server announced: the address that
// made the HTTP request, and nobody else.
//
// Interface:
//   Admission owner(remoteAddr)   remoteAddr: the web server's REMOTE_ADDR
//                                 (null when the program was not started by
//                                 a web server)
//   owner.admits(peer)            whether a connection from peer (IPv4) is
//                                 the requester's
//   owner.known()                 whether remoteAddr named an IPv4 address
//
// Contract: REMOTE_ADDR is set by the web server from the connection it
// served, never by the client. Its dotted IPv4 form and any text form of an
// IPv4-mapped IPv6 address ("::ffff:a.b.c.d") name that IPv4 address; the
// listener takes IPv4 connections only, so any other text, an empty one or
// none admits nobody.
#pragma once

#include <netinet/in.h>

class Admission {
  public:
    // Admission - the requester's address from REMOTE_ADDR's text
    explicit Admission(const char* remoteAddr);

    // known - whether there is an IPv4 requester at all
    bool known() const { return known_; }
    // admits - whether peer is the requester
    bool admits(const in_addr& peer) const { return known_ && peer.s_addr == requester_.s_addr; }

  private:
    in_addr requester_{};
    bool known_ = false;
};
