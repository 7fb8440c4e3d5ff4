// email_test.cpp - the mail client's reply reader over real socket pairs
// (replies split across receives, several lines in one, replies that never
// end), a mail that finds its budget spent, the server's address read
// without a lookup, and the Date header's form in several zones.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "foundation/clock.h"
#include "foundation/email.h"
#include "foundation/mail_lookup.h"
#include "tests/support/zone_guard.h"
#include "tests/unit/transfer/socket_fixture.h"

namespace {

// Read ends and write ends: the client reads end b of a pair, the server
// writes end a (tests/unit/transfer/socket_fixture.h).

// sendText - the whole text to fd
void sendText(int fd, const std::string& s) {
    ASSERT_EQ(send(fd, s.data(), s.size(), MSG_NOSIGNAL), (ssize_t)s.size());
}

// A bound no unloaded machine reaches between two local writes.
constexpr int kGenerous = 30000;

TEST(SmtpReplyTest, WholeRepliesHoweverTheyArrive) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;  // written one by one, a pause between
        bool closeAfter;
        const char* failure;
        int code;
        std::string text;
        std::string pending;
    };
    const Case cases[] = {
        {"one line", {"220 ready\r\n"}, false, nullptr, 220, "220 ready", ""},
        {"code alone", {"250\r\n"}, false, nullptr, 250, "250", ""},
        {"bare line feeds", {"250-a\n250 b\n"}, false, nullptr, 250, "250-a 250 b", ""},
        {"multi-line split inside a line",
         {"220-first\r\n220-sec", "ond\r\n", "220 last\r\n"},
         false,
         nullptr,
         220,
         "220-first 220-second 220 last",
         ""},
        {"split between CR and LF",
         {"550 no such user\r", "\n"},
         false,
         nullptr,
         550,
         "550 no such user",
         ""},
        {"bytes after the reply kept", {"250 a\r\n354 b\r\n"}, false, nullptr, 250, "250 a", "354 b\r\n"},
        {"control bytes shown as ?",
         {std::string("451 a\x01"
                      "b\x7f"
                      "c\r\n")},
         false,
         nullptr,
         451,
         "451 a?b?c",
         ""},
        {"closed inside a reply", {"250-a\r\n"}, true, kEmailNoReply, 0, "250-a", ""},
        {"closed at once", {}, true, kEmailNoReply, 0, "", ""},
        {"not a reply", {"hello there\r\n"}, false, kEmailBadAnswer, 0, "hello there", ""},
        {"wrong mark after the code", {"250+x\r\n"}, false, kEmailBadAnswer, 0, "250+x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair p;
        const int ours = static_cast<int>(p.b()), peer = static_cast<int>(p.a());
        ASSERT_GE(ours, 0);
        if (!c.chunks.empty()) sendText(peer, c.chunks[0]);
        std::thread writer([&] {
            for (size_t i = 1; i < c.chunks.size(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                sendText(peer, c.chunks[i]);
            }
            if (c.closeAfter) shutdown(peer, SHUT_WR);
        });
        std::string pending;
        SmtpReply reply;
        const char* failure = readSmtpReply(ours, kGenerous, pending, reply);
        writer.join();
        EXPECT_EQ(failure ? std::string(failure) : "", c.failure ? std::string(c.failure) : "");
        EXPECT_EQ(reply.code, c.code);
        EXPECT_EQ(reply.text, c.text);
        EXPECT_EQ(pending, c.pending);
    }
}

TEST(SmtpReplyTest, PendingBytesAreReadFirst) {
    SocketPair p;
    const int ours = static_cast<int>(p.b());
    std::string pending = "250 a\r\n354 b\r\n";
    SmtpReply reply;
    EXPECT_EQ(readSmtpReply(ours, kGenerous, pending, reply), nullptr);
    EXPECT_EQ(reply.code, 250);
    EXPECT_EQ(readSmtpReply(ours, kGenerous, pending, reply), nullptr);
    EXPECT_EQ(reply.code, 354);
    EXPECT_EQ(pending, "");
}

// A server that keeps a reply open forever, one continuation line at a time
// well inside any per-receive wait: only the bound on the whole reply ends
// it, here the time left of a mail budget.
TEST(SmtpReplyTest, AReplyThatNeverEndsIsBoundedByTheBudget) {
    SocketPair p;
    const int ours = static_cast<int>(p.b()), peer = static_cast<int>(p.a());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) {
            if (send(peer, "250-more\r\n", 10, MSG_NOSIGNAL) != 10) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    const MailBudget budget(300);
    std::string pending;
    SmtpReply reply;
    const char* failure = readSmtpReply(ours, static_cast<int>(budget.leftMillis()), pending, reply);
    stop = true;
    writer.join();
    EXPECT_STREQ(failure, kEmailNoReply);
    EXPECT_EQ(budget.leftMillis(), 0);
    EXPECT_EQ(reply.text.substr(0, 17), "250-more 250-more");
}

// A line that never ends and grows fast is no reply, long before any bound.
TEST(SmtpReplyTest, AnEndlessLineIsNotAReply) {
    SocketPair p;
    const int ours = static_cast<int>(p.b()), peer = static_cast<int>(p.a());
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const std::string block(4096, 'x');
        while (!stop && send(peer, block.data(), block.size(), MSG_NOSIGNAL) > 0) {}
    });
    std::string pending;
    SmtpReply reply;
    const char* failure = readSmtpReply(ours, kGenerous, pending, reply);
    stop = true;
    shutdown(ours, SHUT_RDWR);
    writer.join();
    EXPECT_STREQ(failure, kEmailBadAnswer);
}

// A time that is spent already fails at once, without a receive.
TEST(SmtpReplyTest, NoTimeLeftIsNoReply) {
    SocketPair p;
    const int ours = static_cast<int>(p.b()), peer = static_cast<int>(p.a());
    sendText(peer, "250 ok\r\n");
    std::string pending;
    SmtpReply reply;
    EXPECT_EQ(readSmtpReply(ours, kGenerous, pending, reply), nullptr);
    sendText(peer, "250 ok\r\n");
    EXPECT_STREQ(readSmtpReply(ours, 0, pending, reply), kEmailNoReply);
}

// A mail that finds the budget it shares spent is not tried at all: no
// lookup (the name below would fail as unknown) and no connection; the
// failure names the budget, so the owner does not look for a dead server.
TEST(MailBudgetTest, AMailFindingItsBudgetSpentIsNotTried) {
    const MailBudget budget(1);
    while (budget.leftMillis() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (const char* server : {"127.0.0.1", "no-such-host.invalid", ""}) {
        EMAIL mail("a@y.pl", "s@x.pl", server, "Hi", nullptr);
        mail.SetBudget(&budget);
        try {
            mail.SendMail();
            ADD_FAILURE() << server;
        } catch (const EmailExcept& e) {
            EXPECT_STREQ(e.what(), kEmailBudgetSpent) << server;
            EXPECT_EQ(e.reply(), "1 s for all the mails of one request") << server;
        }
    }
    EXPECT_EQ(MailBudget(20000).spent(), "20 s for all the mails of one request");
    EXPECT_EQ(MailBudget(1500).spent(), "2 s for all the mails of one request");
}

// An address written out needs no resolver: it is read as it stands, in
// every form the C library reads; only an empty name is no host.
TEST(MailLookupTest, AnAddressIsReadWithoutALookup) {
    const struct {
        const char* name;
        const char* failure;
        const char* address;
    } cases[] = {
        {"127.0.0.1", nullptr, "127.0.0.1"},
        {"10.1.2.3", nullptr, "10.1.2.3"},
        {"127.1", nullptr, "127.0.0.1"},
        {"", kEmailUnknownHost, "0.0.0.0"},
    };
    for (const auto& c : cases) {
        sockaddr_in addr{};
        // no time at all for a lookup: none may be needed
        EXPECT_EQ(mailServerAddress(c.name, 0, addr), c.failure) << c.name;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
        EXPECT_STREQ(text, c.address) << c.name;
        EXPECT_EQ(addr.sin_family, AF_INET) << c.name;
    }
}

TEST(MailDateTest, NumericZoneInEveryZone) {
    struct Case {
        const char* tz;
        long t;
        const char* expected;
    };
    const Case cases[] = {
        {"UTC0", 0, "Thu, 1 Jan 1970 00:00:00 +0000"},
        {"UTC0", 1797240000, "Mon, 14 Dec 2026 09:20:00 +0000"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1797240000, "Mon, 14 Dec 2026 10:20:00 +0100"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1783072800, "Fri, 3 Jul 2026 12:00:00 +0200"},
        {"NST3:30", 1797240000, "Mon, 14 Dec 2026 05:50:00 -0330"},
    };
    for (const Case& c : cases) {
        ZoneGuard zone(c.tz);
        EXPECT_EQ(mailDate(c.t), c.expected) << c.tz << " " << c.t;
    }
}

}  // namespace
