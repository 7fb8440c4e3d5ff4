// mail_lookup.h - the mail server's address, found within a time limit.
//
// Interface:
//   const char* failure = mailServerAddress(name, ms, addr);
//
// Contract: a name written as an IPv4 address is read as it stands, with no
// resolver at all; any other name is looked up (IPv4) by a lookup that runs
// beside the caller, who waits for it at most ms. A lookup that has not ended
// goes on for the process: the next call for the same name waits for that
// one instead of starting another, and a lookup that ended is not repeated,
// so a name server that never answers costs a process's mails one wait in
// all. Returns null with addr filled (its port 0), or the fixed text of the
// failure: kEmailUnknownHost (no such name, or an empty one), kEmailNoLookup
// (no answer within ms).
#pragma once

#include <netinet/in.h>

#include <string>

// mailServerAddress - the IPv4 address of name within ms; null or the failure
const char* mailServerAddress(const std::string& name, int ms, sockaddr_in& addr);
