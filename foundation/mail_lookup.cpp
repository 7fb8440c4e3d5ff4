// mail_lookup.cpp - the mail server's address within a time limit (see
// mail_lookup.h).
//
// The resolver's own call blocks for as long as its name servers take (tens
// of seconds when one takes queries and never answers), and nothing can cut
// it short; the C library's asynchronous lookup runs the same resolver on a
// thread of its own, and the caller waits for it only as long as it may. A
// lookup still running when the process ends ends with it.
#include "foundation/mail_lookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "foundation/email.h"

namespace {

// Lookup - one name's lookup; its thread writes into it, so it is never freed
struct Lookup {
    std::string name;
    addrinfo hints{};
    gaicb request{};
};

// lookups - every lookup this process started, kept for its whole life: one
// still running must find its record in place, even while the process exits
std::vector<Lookup*>& lookups() {
    static auto* all = new std::vector<Lookup*>();
    return *all;
}

// started - the lookup of name, started now unless one was; null when it
// cannot be started
Lookup* started(const std::string& name) {
    for (Lookup* l : lookups())
        if (l->name == name) return l;
    auto* l = new Lookup{};
    l->name = name;
    l->hints.ai_family = AF_INET;
    l->hints.ai_socktype = SOCK_STREAM;
    l->request.ar_name = l->name.c_str();
    l->request.ar_request = &l->hints;
    gaicb* list[] = {&l->request};
    if (getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0) {
        delete l;
        return nullptr;
    }
    lookups().push_back(l);
    return l;
}

}  // namespace

// mailServerAddress - a numeric name at once; else the lookup, waited for at most ms
const char* mailServerAddress(const std::string& name, int ms, sockaddr_in& addr) {
    addr = sockaddr_in{};
    addr.sin_family = AF_INET;
    if (name.empty()) return kEmailUnknownHost;
    if (inet_aton(name.c_str(), &addr.sin_addr) != 0) return nullptr;
    Lookup* l = started(name);
    if (!l) return kEmailUnknownHost;
    const long long end = monotonicMillis() + (ms > 0 ? ms : 0);
    gaicb* list[] = {&l->request};
    int state;
    while ((state = gai_error(&l->request)) == EAI_INPROGRESS) {
        const long long left = end - monotonicMillis();
        if (left <= 0) return kEmailNoLookup;
        // the lookup's end wakes the wait, so waiting the whole remainder costs nothing
        const auto wait =
            timespec{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
        gai_suspend(list, 1, &wait);
    }
    const addrinfo* found = state == 0 ? l->request.ar_result : nullptr;
    for (; found; found = found->ai_next) {
        if (found->ai_family == AF_INET && found->ai_addrlen >= sizeof addr) {
            addr.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
            return nullptr;
        }
    }
    return kEmailUnknownHost;
}
