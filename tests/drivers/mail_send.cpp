// mail_send.cpp - sends one mail through EMAIL, for the black-box tests.
//
// Usage: mail_send SERVER SENDER RECIPIENT SUBJECT [options] < body
//   --rcpt ADDRESS    one more envelope recipient (repeatable)
//   --headers TEXT    the extra header line (none when not given)
//   --timeout SECONDS connect and reply wait bound (the client's default
//                     otherwise)
//   --numbers         append the int 5, the long 7 and the char 'x' after
//                     the body
// The body is read from standard input and streamed in byte by byte.
// Prints "OK <result>" and exits 0 when SendMail returns, then one line
// "refused <recipient>: <reply>" per recipient the server refused; prints
// the EmailExcept text, then the server's reply on a line of its own when
// it has one, and exits 3 when it raises; exits 2 on bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/email.h"

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: mail_send SERVER SENDER RECIPIENT SUBJECT [options] < body\n");
        return 2;
    }
    std::vector<const char*> extra_rcpts;
    const char* headers = nullptr;
    int timeout = 0;
    bool numbers = false;
    for (int i = 5; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--rcpt") && i + 1 < argc) {
            extra_rcpts.push_back(argv[++i]);
        } else if (!std::strcmp(argv[i], "--headers") && i + 1 < argc) {
            headers = argv[++i];
        } else if (!std::strcmp(argv[i], "--timeout") && i + 1 < argc) {
            timeout = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--numbers")) {
            numbers = true;
        } else {
            std::fprintf(stderr, "mail_send: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    EMAIL mail(argv[3], argv[2], argv[1], argv[4], headers);
    for (const char* r : extra_rcpts) mail.AddRcpt(r);
    if (timeout > 0) mail.SetTimeout(timeout);
    int c;
    while ((c = std::getchar()) != EOF) mail << static_cast<char>(c);
    if (numbers) mail << 5 << 7L << 'x';
    try {
        int result = mail.SendMail();
        std::printf("OK %d\n", result);
        for (const MailRefusal& r : mail.Refused())
            std::printf("refused %s: %s\n", r.recipient.c_str(), r.reply.c_str());
        return 0;
    } catch (const EmailExcept& e) {
        std::printf("%s\n", e.what());
        if (!e.reply().empty()) std::printf("%s\n", e.reply().c_str());
        return 3;
    }
}
