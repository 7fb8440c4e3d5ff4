// email.cpp - the SMTP mail client (see email.h for the contract).
//
// The dialogue strings are built once in the constructor; SendMail turns the
// message into its wire form (CRLF line ends, dot-stuffed, end marker) on a
// copy, so the object's own text is never altered by sending.
#include "foundation/email.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "foundation/clock.h"
#include "foundation/sockio.h"

namespace {

constexpr int kSmtpPort = 25;
constexpr int kReplyBuffer = 3000;

// FdGuard - closes a socket on every path out of SendMail.
class FdGuard {
  public:
    explicit FdGuard(int fd) : fd_(fd) {}
    ~FdGuard() {
        if (fd_ >= 0) ::close(fd_);
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

  private:
    int fd_;
};

// text_or_empty - a null pointer reads as the empty text.
const char* text_or_empty(const char* s) { return s ? s : ""; }

// has_line_break - true when the text holds a CR or an LF.
bool has_line_break(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

// bad_address - true when an address could break out of its "<...>" or line.
bool bad_address(std::string_view s) { return s.find_first_of("\r\n<>") != std::string_view::npos; }

// wire_form - CRLF line ends, a leading '.' doubled, then the end marker.
std::string wire_form(const std::string& message) {
    std::string out;
    out.reserve(message.size() + message.size() / 16 + 8);
    bool line_start = true;
    for (size_t i = 0; i < message.size(); ++i) {
        char c = message[i];
        if (c == '\r' || c == '\n') {
            // "\r\n", a lone "\r" and a lone "\n" all end one line.
            if (c == '\r' && i + 1 < message.size() && message[i + 1] == '\n') ++i;
            out += "\r\n";
            line_start = true;
            continue;
        }
        if (line_start && c == '.') out += '.';
        out += c;
        line_start = false;
    }
    out += "\r\n.\r\n";
    return out;
}

// monotonicMillis - milliseconds on a clock that never jumps: a budget that
// followed the wall clock would stretch or vanish when the time is set
long long monotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// set_timeouts - bound the next blocking send and receive on the socket.
void set_timeouts(int sock, int ms) {
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// connect_bounded - connect within the time limit; 0 or -1.
int connect_bounded(int sock, const sockaddr* addr, socklen_t len, int ms) {
    int flags = fcntl(sock, F_GETFL);
    if (flags < 0 || fcntl(sock, F_SETFL, flags | O_NONBLOCK) < 0) return -1;
    int rc = ::connect(sock, addr, len);
    if (rc < 0 && errno != EINPROGRESS) return -1;
    if (rc < 0) {
        pollfd p{sock, POLLOUT, 0};
        int left_ms = ms;
        for (;;) {
            rc = ::poll(&p, 1, left_ms);
            if (rc < 0 && errno == EINTR) continue;
            break;
        }
        if (rc <= 0) return -1;
        int err = 0;
        socklen_t errlen = sizeof err;
        if (getsockopt(sock, SOL_SOCKET, SO_ERROR, &err, &errlen) < 0 || err != 0) return -1;
    }
    return fcntl(sock, F_SETFL, flags) < 0 ? -1 : 0;
}

// send_all - one logical write within ms; a failure shows at the reply read after it.
void send_all(int sock, const std::string& s, int ms) {
    if (ms <= 0) return;
    set_timeouts(sock, ms);
    fullsend(static_cast<unsigned>(sock), s.data(), static_cast<int>(s.size()), MSG_NOSIGNAL);
}

}  // namespace

// MailBudget - the end, ms on the clock in force from now, in real time
MailBudget::MailBudget(long ms) : endMillis_(monotonicMillis() + CurrentClock().RealMillis(ms)) {}

// leftMillis - what is left of the budget, never below 0
long MailBudget::leftMillis() const {
    return static_cast<long>(std::max(0LL, endMillis_ - monotonicMillis()));
}

// EmailExcept - keep the fixed text.
EmailExcept::EmailExcept(const char* message) : message_(message) {}

// EmailExcept - copy shares the same fixed text.
EmailExcept::EmailExcept(const EmailExcept& other) : message_(other.message_) {}

// ~EmailExcept - nothing owned.
EmailExcept::~EmailExcept() = default;

// what - the fixed text.
const char* EmailExcept::what() const { return message_; }

// EMAIL - build greeting, envelope, data command and header block.
EMAIL::EMAIL(const char* recipient, const char* sender, const char* server, const char* subject,
             const char* extra_headers) {
    recipient = text_or_empty(recipient);
    sender = text_or_empty(sender);
    server = text_or_empty(server);
    subject = text_or_empty(subject);
    if (bad_address(sender) || bad_address(recipient)) refuse(kEmailBadAddress);
    if (has_line_break(subject) || (extra_headers && has_line_break(extra_headers))) refuse(kEmailBadHeader);

    server_ = server;
    greeting_ = std::string("HELO ") + server + "\r\n";
    sender_ = std::string("MAIL FROM:<") + sender + ">\r\n";
    recipients_ = std::string("RCPT TO:<") + recipient + ">\r\n";
    data_command_ = "DATA\r\n";
    message_ = std::string("From: ") + sender + "\r\nTo: " + recipient + "\r\nSubject: " + subject;
    if (extra_headers) message_ += std::string("\r\nMIME-Version: 1.0\r\n") + extra_headers;
    message_ += "\r\n\r\n";
}

// ~EMAIL - the strings free themselves; the connection is SendMail's.
EMAIL::~EMAIL() = default;

// refuse - remember the first refused field for SendMail to raise.
void EMAIL::refuse(const char* message) {
    if (!refusal_) refusal_ = message;
}

// AddRcpt - one more "RCPT TO:" line.
void EMAIL::AddRcpt(const char* recipient) {
    recipient = text_or_empty(recipient);
    if (bad_address(recipient)) refuse(kEmailBadAddress);
    recipients_ += std::string("RCPT TO:<") + recipient + ">\r\n";
}

// operator<< - append text to the body.
EMAIL& EMAIL::operator<<(const char* text) {
    message_ += text_or_empty(text);
    return *this;
}

// operator<< - append a long in decimal.
EMAIL& EMAIL::operator<<(long n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", n);
    message_ += buf;
    return *this;
}

// operator<< - append an int in decimal.
EMAIL& EMAIL::operator<<(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    message_ += buf;
    return *this;
}

// operator<< - append one character.
EMAIL& EMAIL::operator<<(char c) {
    message_ += c;
    return *this;
}

// SetTimeout - bound for the connect and each reply wait.
void EMAIL::SetTimeout(int seconds) { timeout_seconds_ = seconds > 0 ? seconds : 1; }

// waitMillis - the bound of the next wait: the time-out, cut to the budget left; 0 when spent
int EMAIL::waitMillis() const {
    long ms = static_cast<long>(timeout_seconds_) * 1000;
    if (budget_) ms = std::min(ms, budget_->leftMillis());
    return static_cast<int>(ms);
}

// smtpconnect - look up the server, open a socket, connect to port 25.
int EMAIL::smtpconnect() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(server_.c_str(), nullptr, &hints, &found) != 0 || !found)
        throw EmailExcept(kEmailUnknownHost);
    sockaddr_in addr{};
    std::memcpy(&addr, found->ai_addr, sizeof addr);
    freeaddrinfo(found);
    addr.sin_port = htons(kSmtpPort);

    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) throw EmailExcept(kEmailNoSocket);
    FdGuard guard(sock);
    const int ms = waitMillis();
    if (ms <= 0 || connect_bounded(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr, ms) != 0)
        throw EmailExcept(kEmailNoConnect);
    return guard.release();
}

// allOk - one receive; refuse a closed, failed, silent or "error" reply.
void EMAIL::allOk(int sock) {
    char buf[kReplyBuffer] = {};
    const int ms = waitMillis();
    if (ms <= 0) throw EmailExcept(kEmailNoReply);
    set_timeouts(sock, ms);
    ssize_t got;
    do {
        got = ::recv(sock, buf, sizeof buf, 0);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) throw EmailExcept(kEmailNoReply);
    std::string_view reply(buf, static_cast<size_t>(got));
    reply = reply.substr(0, reply.find('\0'));
    if (reply.find("error") != std::string_view::npos) throw EmailExcept(kEmailBadAnswer);
}

// SendMail - connect, greet, envelope, data, message, quit, close.
int EMAIL::SendMail() {
    if (refusal_) throw EmailExcept(refusal_);
    socket_ = smtpconnect();
    FdGuard guard(socket_);
    allOk(socket_);
    const std::string message = wire_form(message_);
    const std::string* parts[] = {&greeting_, &sender_, &recipients_, &data_command_, &message};
    for (const std::string* part : parts) {
        send_all(socket_, *part, waitMillis());
        allOk(socket_);
    }
    send_all(socket_, "QUIT\r\n", waitMillis());
    allOk(socket_);
    socket_ = -1;
    return ::close(guard.release());
}
