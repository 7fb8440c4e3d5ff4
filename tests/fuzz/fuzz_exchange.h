// fuzz_exchange.h - one server exchange run in-process on the fuzz bytes, and
// the tree checks the exchange targets make afterwards.
//
//   fuzzExchange(bytes, len, nonBlocking, exchange)
//                         the bytes as what the manager sent (a socket pair,
//                         tests/fuzz/fuzz_socket.h), its receiving end made
//                         sockClient while exchange() runs; with nonBlocking
//                         a send that finds the unread answers filling the
//                         buffer fails at once instead of waiting. The
//                         exchange's raised texts and I/O errors end it.
//                         True when exchange returned (it then closed
//                         sockClient itself); the end is closed otherwise.
//   fuzzEmptyServerLog()  the servers' log emptied, so it does not grow over
//                         a run of millions of inputs
//   fuzzOnlyNames(dir, names)
//                         aborts, as a finding, when dir holds anything not
//                         named in names
//   fuzzGoodsWhole(path)  aborts, as a finding, when the goods file at path
//                         exists but is not a whole table of the slots its
//                         header counts
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

#include "servers/globals.h"
#include "servers/ioerror.h"
#include "transfer/slog.h"
#include "tables/towardb.h"
#include "tests/fuzz/fuzz_socket.h"

// fuzzExchange - exchange() on sockClient over the peer's bytes; true when it returned
template <class Exchange>
bool fuzzExchange(const char* bytes, size_t len, bool nonBlocking, Exchange&& exchange) {
    PeerBytes link(bytes, len);
    if (!link.ok()) return false;
    if (nonBlocking) fcntl(link.mine(), F_SETFL, fcntl(link.mine(), F_GETFL) | O_NONBLOCK);
    const int mine = link.takeMine();
    sockClient = mine;
    bool closed = false;
    try {
        exchange();
        closed = true;
    } catch (const IOError_Exception&) {
    } catch (const char*) {}
    sockClient = 0;
    if (!closed) ::close(mine);
    return closed;
}

// fuzzEmptyServerLog - the servers' log emptied, or the run is broken
inline void fuzzEmptyServerLog() {
    FILE* log = slog();
    if (log != nullptr && ftruncate(fileno(log), 0) != 0) std::abort();
}

// fuzzOnlyNames - every entry of dir is one of names, or the run found a fault
inline void fuzzOnlyNames(const std::filesystem::path& dir, std::initializer_list<const char*> names) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        bool known = false;
        for (const char* n : names) known = known || e.path().filename() == n;
        if (!known) std::abort();
    }
}

// fuzzGoodsWhole - a goods file that is there is a whole table of the slots its header counts
inline void fuzzGoodsWhole(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return;
    TOWARDB goods(path, "");
    if (!goods.allokie()) std::abort();
    const long long whole = static_cast<long long>(sizeof(towarhdr)) +
                            goods.numitems() * static_cast<long long>(sizeof(towaritem));
    if (static_cast<long long>(st.st_size) != whole) std::abort();
}
