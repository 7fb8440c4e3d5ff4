// kvsync.cpp - runs one side of the keyed-record synchronisation over TCP,
// for the black-box tests and the benchmark.
//
// Usage:
//   kvsync slave TABLE FILE [options]     BeSlave on FILE (TABLE: 30, 70, 80)
//   kvsync orders [options]               the order exchange's part: BeSlave on
//                                         ../zamowienia/data.zam, then on
//                                         ../zamowienia/elem.zam, then ChangeKeys
//   kvsync proxy TABLE FILE [options]     BeProxy on FILE
//   kvsync proxy-orders ORDERS LINES [options]  BeProxy on both, one connection
//   kvsync raw-recv BYTES [options]       receive BYTES raw bytes (benchmark baseline)
//   kvsync raw-send BYTES [options]       send BYTES raw bytes
// Options:
//   --listen PORT   listen on 127.0.0.1:PORT (0: any), print "PORT <n>" and
//                   accept one connection (within 60 seconds)
//   --connect PORT  connect to 127.0.0.1:PORT
//   --now SECONDS   a standing clock at that time (stamps, proxy value)
// Prints "OK <seconds the exchange took> <peak resident KiB>" and exits 0; prints "ERR " and the
// raised text and exits 3 when the run raises; exits 2 on bad usage or when
// no connection could be made. Club files are opened as the servers open
// their working copy (TemplKVManager, no lock file).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/sockio.h"
#include "transfer/kvmanagers.h"
#include "transfer/templkvman.h"
#include "transfer/zambrigge.h"

namespace {

struct Options {
    std::vector<std::string> args;
    long listen = -1;
    long connect = -1;
    long now = -1;
};

// Parse - positional arguments and options; false on bad usage
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if ((a == "--listen" || a == "--connect" || a == "--now") && i + 1 < argc) {
            long v = std::strtol(argv[++i], nullptr, 10);
            (a == "--listen" ? o.listen : a == "--connect" ? o.connect : o.now) = v;
        } else if (a.rfind("--", 0) == 0) {
            return false;
        } else {
            o.args.push_back(a);
        }
    }
    return !o.args.empty() && ((o.listen >= 0) != (o.connect >= 0));
}

// Link - the connected socket: accepted on the listener or connected out; -1 on failure
int Link(const Options& o) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return -1;
    if (o.connect >= 0) {
        addr.sin_port = htons(static_cast<uint16_t>(o.connect));
        if (::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(s);
            return -1;
        }
    } else {
        int one = 1;
        ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        addr.sin_port = htons(static_cast<uint16_t>(o.listen));
        socklen_t len = sizeof addr;
        if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 1) != 0 ||
            ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(s);
            return -1;
        }
        std::printf("PORT %d\n", ntohs(addr.sin_port));
        std::fflush(stdout);
        pollfd p{s, POLLIN, 0};
        int c = ::poll(&p, 1, 60000) == 1 ? ::accept(s, nullptr, nullptr) : -1;
        ::close(s);
        s = c;
        if (s < 0) return -1;
    }
    int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return s;
}

// OnFile - run f on the manager of the given table, opened on file
template <class F>
void OnFile(const std::string& table, const std::string& file, F f) {
    if (table == "30") {
        TemplKVManager<happyklhdr, happyklitem, TID_HAPPYKL> m(file.c_str());
        f(m);
    } else if (table == "70") {
        TtemplKVZamowienieMan m(file.c_str());
        f(m);
    } else if (table == "80") {
        TtemplKVElemZamMan m(file.c_str());
        f(m);
    } else {
        throw "unknown table";
    }
}

// Slave - BeSlave on the file of the given table
void Slave(const std::string& table, const std::string& file, unsigned sock) {
    OnFile(table, file, [sock](VKVManager& m) { m.BeSlave(sock); });
}

// Proxy - BeProxy on the file of the given table
void Proxy(const std::string& table, const std::string& file, unsigned sock) {
    OnFile(table, file, [sock](VKVManager& m) { m.BeProxy(sock); });
}

// Raw - move n bytes one way, for the baseline of the benchmark
void Raw(bool send, long n, unsigned sock) {
    std::vector<char> buf(static_cast<size_t>(n > 0 ? n : 1), 'x');
    int r = send ? fullsend(sock, buf.data(), static_cast<int>(n), 0)
                 : fullrecv(sock, buf.data(), static_cast<int>(n), 0);
    if (r != 0) throw "raw transfer failed";
    if (send) {
        char one;
        fullrecv(sock, &one, 1, 0);  // the receiver's end: all bytes arrived
    } else {
        fullsend(sock, "k", 1, 0);
    }
}

// PeakKiB - the process's peak resident size (VmHWM), 0 when unknown
long PeakKiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

// Run - the mode named by the first argument; false on bad usage
bool Run(const Options& o, unsigned sock) {
    const std::vector<std::string>& a = o.args;
    const std::string& mode = a[0];
    if (mode == "slave" && a.size() == 3) {
        Slave(a[1], a[2], sock);
    } else if (mode == "proxy" && a.size() == 3) {
        Proxy(a[1], a[2], sock);
    } else if (mode == "orders" && a.size() == 1) {
        Slave("70", "../zamowienia/data.zam", sock);
        Slave("80", "../zamowienia/elem.zam", sock);
        ZamReg.ChangeKeys();
    } else if (mode == "proxy-orders" && a.size() == 3) {
        Proxy("70", a[1], sock);
        Proxy("80", a[2], sock);
    } else if ((mode == "raw-recv" || mode == "raw-send") && a.size() == 2) {
        Raw(mode == "raw-send", std::strtol(a[1].c_str(), nullptr, 10), sock);
    } else {
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!Parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: kvsync MODE ARGS... (--listen PORT | --connect PORT) [--now SECONDS]\n");
        return 2;
    }
    std::unique_ptr<StandingClock> standing;
    if (o.now >= 0) {
        standing = std::make_unique<StandingClock>(o.now);
        SetClock(standing.get());
    }
    int sock = Link(o);
    if (sock < 0) {
        std::fprintf(stderr, "kvsync: no connection\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    try {
        if (!Run(o, static_cast<unsigned>(sock))) {
            std::fprintf(stderr, "kvsync: bad usage\n");
            status = 2;
        } else {
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            std::printf("OK %.6f %ld\n", took.count(), PeakKiB());
        }
    } catch (const char* text) {
        std::printf("ERR %s\n", text);
        status = 3;
    }
    ::close(sock);
    SetClock(nullptr);
    return status;
}
