// order_mail.cpp - one order object's mail and log entry, for the black-box
// tests of the order mail.
//
// Usage: order_mail CLIENT SERVER TO FROM [--log] [--rcpt ADDRESS]...
//                   [--at SECONDS] < body
// Runs in the working directory it is started in (the log "%d-%d.dat" and
// "temp/<client>.tmp" are made there). With --at the shop's clock stands at
// SECONDS since 1970, so the log's name and the order-number and date lines
// do not depend on when the test runs. Builds the order object with the
// subject "Zamowienie", writes the order-number line (to the mail, and to the
// log with --log), then the date line and the body as one text, adds the
// recipients and sends. Prints "OK" and exits 0 when the mail went out;
// prints the EmailExcept text and exits 3, or the LogExcept text and exits
// 4, when it raised; exits 2 on bad usage. The object is destroyed on every
// path, so the log entry always ends with its separator.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/clock.h"
#include "foundation/email.h"
#include "shop/log.h"
#include "shop/zamowienie.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: order_mail CLIENT SERVER TO FROM [--log] [--rcpt A]... [--at S] < body\n");
        return 2;
    }
    bool log = false;
    std::vector<const char*> rcpts;
    const char* at = nullptr;
    for (int i = 5; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--log")) {
            log = true;
        } else if (!std::strcmp(argv[i], "--rcpt") && i + 1 < argc) {
            rcpts.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--at") && i + 1 < argc) {
            at = argv[++i];
        } else {
            std::fprintf(stderr, "order_mail: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    StandingClock clock(at ? std::strtol(at, nullptr, 10) : 0);
    if (at) SetClock(&clock);
    std::string body;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) body.append(buf, n);
    try {
        ZAMOWIENIE order(argv[1], log, argv[3], argv[2], "Zamowienie", argv[4]);
        order.writeNrZam(argv[1], !log);
        order.writeDate();
        order << body.c_str();
        for (const char* r : rcpts) order.AddRcpt(r);
        order.SendMail();
    } catch (const EmailExcept& e) {
        std::printf("%s\n", e.what());
        return 3;
    } catch (const LOG::LogExcept& e) {
        std::printf("%s\n", e.what());
        return 4;
    }
    std::printf("OK\n");
    return 0;
}
