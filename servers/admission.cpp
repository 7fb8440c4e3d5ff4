// admission.cpp - the requester's address from REMOTE_ADDR (see admission.h).
#include "servers/admission.h"

#include <arpa/inet.h>

#include <cstring>

// Admission - dotted IPv4, or the IPv4 address inside a mapped IPv6 one
Admission::Admission(const char* remoteAddr) {
    if (remoteAddr == nullptr) return;
    if (inet_pton(AF_INET, remoteAddr, &requester_) == 1) {
        known_ = true;
        return;
    }
    in6_addr six{};
    if (inet_pton(AF_INET6, remoteAddr, &six) != 1 || !IN6_IS_ADDR_V4MAPPED(&six)) return;
    std::memcpy(&requester_.s_addr, &six.s6_addr[12], sizeof requester_.s_addr);
    known_ = true;
}
