// email.cpp - the SMTP mail client (see email.h for the contract).
//
// The envelope and header block are built once in the constructor; SendMail
// turns the message into its wire form (Date and Message-ID in place, CRLF
// line ends, dot-stuffed, end marker) on a copy, so the object's own text is
// never altered by sending.
#include "foundation/email.h"

#include <arpa/inet.h>
#include <fcntl.h>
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
#include <ctime>
#include <string_view>
#include <utility>

#include "foundation/clock.h"
#include "foundation/mail_lookup.h"
#include "foundation/sockio.h"

namespace {

constexpr int kSmtpPort = 25;
constexpr int kReceiveBuffer = 3000;
// far beyond any server's reply (its lines are at most 512 bytes): a reply
// that grows past this is not one
constexpr size_t kReplyLimit = 64 * 1024;
// what of a reply is kept for the log
constexpr size_t kReplyTextLimit = 400;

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

// one_line - a server's reply for the log: its lines joined by blanks,
// other control bytes as '?', cut to kReplyTextLimit
std::string one_line(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size() && out.size() < kReplyTextLimit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') continue;
        if (c == '\n') {
            if (i + 1 < text.size()) out += ' ';
            continue;
        }
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    return out;
}

// is_code - three digits, as every reply line starts
bool is_code(std::string_view line) {
    return line.size() >= 3 &&
           std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; });
}

// dns_name - letters, digits, '-' and '.', as a host name may hold
bool dns_name(std::string_view s) {
    if (s.empty() || s.size() > 253 || s.front() == '.' || s.front() == '-') return false;
    if (s.find("..") != std::string_view::npos) return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '.';
    });
}

// qualified - a fully-qualified host name: dotted, and not the loopback's
bool qualified(std::string_view s) {
    if (!s.empty() && s.back() == '.') s.remove_suffix(1);
    if (!dns_name(s) || s.find('.') == std::string_view::npos) return false;
    return s.substr(0, s.find('.')) != "localhost";
}

// helo_name - the sending host as HELO gives it: its own name when that is
// fully qualified, else the connection's own address in brackets. Never the
// resolver's canonical name: asking for it can outlast any mail's time.
std::string helo_name(int sock) {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) == 0) {
        std::string_view own(name);
        if (qualified(own)) return std::string(own.substr(0, own.find_last_not_of('.') + 1));
    }
    sockaddr_in local{};
    socklen_t len = sizeof local;
    char text[INET_ADDRSTRLEN] = "127.0.0.1";
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&local), &len) == 0)
        inet_ntop(AF_INET, &local.sin_addr, text, sizeof text);
    return std::string("[") + text + "]";
}

// going - a reply that lets the mail go on: 2xx and 3xx
bool going(const SmtpReply& r) { return r.code >= 200 && r.code < 400; }

}  // namespace

// monotonicMillis - a budget that followed the wall clock would stretch or
// vanish when the time is set
long long monotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// readSmtpReply - lines until one whose code is followed by a blank (or by
// nothing); a receive takes whatever has arrived, so a reply split across
// receives, or several lines in one, read the same
const char* readSmtpReply(int sock, int ms, std::string& pending, SmtpReply& reply) {
    const long long end = monotonicMillis() + ms;
    std::string got = std::move(pending);
    pending.clear();
    reply = SmtpReply{};
    size_t scanned = 0;  // start of the first line not yet judged
    for (;;) {
        for (size_t nl; (nl = got.find('\n', scanned)) != std::string::npos;) {
            std::string_view line(got.data() + scanned, nl - scanned);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const bool last = line.size() == 3 || (line.size() > 3 && line[3] == ' ');
            if (!is_code(line) || (!last && line[3] != '-')) {
                reply.text = one_line(std::string_view(got).substr(0, nl));
                return kEmailBadAnswer;
            }
            scanned = nl + 1;
            if (last) {
                reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
                reply.text = one_line(std::string_view(got).substr(0, scanned));
                pending = got.substr(scanned);
                return nullptr;
            }
        }
        if (got.size() > kReplyLimit) {
            reply.text = one_line(got);
            return kEmailBadAnswer;
        }
        const long long left = end - monotonicMillis();
        pollfd p{sock, POLLIN, 0};
        const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        char buf[kReceiveBuffer];
        const ssize_t n = ready > 0 ? ::recv(sock, buf, sizeof buf, MSG_DONTWAIT) : -1;
        if (n < 0 && ready > 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            reply.text = one_line(got);
            return kEmailNoReply;
        }
        got.append(buf, static_cast<size_t>(n));
    }
}

// mailDate - "Tue, 15 Dec 2026 10:14:50 +0100": English names whatever the
// locale, the zone as the offset in force at t
std::string mailDate(long t) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const time_t at = static_cast<time_t>(t);
    tm local{};
    if (!localtime_r(&at, &local)) gmtime_r(&at, &local);
    const long offset = local.tm_gmtoff / 60;
    const long size = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                  local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', size / 60, size % 60);
    return buf;
}

// MailBudget - the end, ms on the clock in force from now, in real time
MailBudget::MailBudget(long ms)
    : endMillis_(monotonicMillis() + CurrentClock().RealMillis(ms)), millis_(ms) {}

// leftMillis - what is left of the budget, never below 0
long MailBudget::leftMillis() const {
    return static_cast<long>(std::max(0LL, endMillis_ - monotonicMillis()));
}

// spent - the budget in whole seconds (rounded up), as the log names it
std::string MailBudget::spent() const {
    return std::to_string((millis_ + 999) / 1000) + " s for all the mails of one request";
}

// EmailExcept - keep the fixed text and the server's reply.
EmailExcept::EmailExcept(const char* message, std::string reply)
    : message_(message), reply_(std::move(reply)) {}

// EmailExcept - copy shares the same fixed text.
EmailExcept::EmailExcept(const EmailExcept& other) : message_(other.message_), reply_(other.reply_) {}

// ~EmailExcept - nothing owned.
EmailExcept::~EmailExcept() = default;

// what - the fixed text.
const char* EmailExcept::what() const { return message_; }

// EMAIL - build the envelope and the header block.
EMAIL::EMAIL(const char* recipient, const char* sender, const char* server, const char* subject,
             const char* extra_headers) {
    recipient = text_or_empty(recipient);
    sender = text_or_empty(sender);
    server = text_or_empty(server);
    subject = text_or_empty(subject);
    if (bad_address(sender) || bad_address(recipient)) refuse(kEmailBadAddress);
    if (has_line_break(subject) || (extra_headers && has_line_break(extra_headers))) refuse(kEmailBadHeader);

    server_ = server;
    sender_ = sender;
    recipients_.emplace_back(recipient);
    message_ = std::string("From: ") + sender + "\r\nTo: " + recipient + "\r\nSubject: " + subject;
    headEnd_ = message_.size();
    if (extra_headers)
        message_ +=
            std::string("\r\nMIME-Version: 1.0\r\n") + extra_headers + "\r\nContent-Transfer-Encoding: 8bit";
    message_ += "\r\n\r\n";
}

// ~EMAIL - the strings free themselves; the connection is SendMail's.
EMAIL::~EMAIL() = default;

// refuse - remember the first refused field for SendMail to raise.
void EMAIL::refuse(const char* message) {
    if (!refusal_) refusal_ = message;
}

// AddRcpt - one more envelope recipient.
void EMAIL::AddRcpt(const char* recipient) {
    recipient = text_or_empty(recipient);
    if (bad_address(recipient)) refuse(kEmailBadAddress);
    recipients_.emplace_back(recipient);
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

// SetTimeout - bound for the connect and each whole reply.
void EMAIL::SetTimeout(int seconds) { timeout_seconds_ = seconds > 0 ? seconds : 1; }

// waitMillis - the bound of the next wait: the time-out, cut to the budget left; 0 when spent
int EMAIL::waitMillis() const {
    long ms = static_cast<long>(timeout_seconds_) * 1000;
    if (budget_) ms = std::min(ms, budget_->leftMillis());
    return static_cast<int>(ms);
}

// smtpconnect - find the server's address, open a socket, connect to port 25;
// a mail that finds its budget spent first is not tried
int EMAIL::smtpconnect() {
    notTriedIfSpent();
    sockaddr_in addr{};
    if (const char* failure = mailServerAddress(server_, waitMillis(), addr)) throw EmailExcept(failure);
    addr.sin_port = htons(kSmtpPort);

    int sock = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0) throw EmailExcept(kEmailNoSocket);
    FdGuard guard(sock);
    notTriedIfSpent();
    if (connect_bounded(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr, waitMillis()) != 0)
        throw EmailExcept(kEmailNoConnect);
    return guard.release();
}

// notTriedIfSpent - raise kEmailBudgetSpent, naming the budget, once it is spent
void EMAIL::notTriedIfSpent() const {
    if (budget_ && budget_->leftMillis() <= 0) throw EmailExcept(kEmailBudgetSpent, budget_->spent());
}

// reply - the next whole reply; raises on a closed, silent or malformed one
SmtpReply EMAIL::reply(int sock) {
    SmtpReply r;
    const int ms = waitMillis();
    const char* failure = ms > 0 ? readSmtpReply(sock, ms, pending_, r) : kEmailNoReply;
    if (failure) throw EmailExcept(failure, r.text);
    // no SMTP reply starts with 1, 0 or a digit above 5
    if (r.code < 200 || r.code >= 600) throw EmailExcept(kEmailBadAnswer, r.text);
    return r;
}

// step - send one command, then read its reply
SmtpReply EMAIL::step(int sock, const std::string& line) {
    send_all(sock, line, waitMillis());
    return reply(sock);
}

// expect - go on after a 2xx or 3xx; else the mail is refused: QUIT unless
// the server is closing the connection anyway (421), then raise
void EMAIL::expect(int sock, const SmtpReply& r) {
    if (going(r)) return;
    if (r.code != 421) quit(sock);
    throw EmailExcept(kEmailRefused, r.text);
}

// quit - say goodbye and wait for the answer; what it is changes nothing
void EMAIL::quit(int sock) {
    send_all(sock, "QUIT\r\n", waitMillis());
    try {
        reply(sock);
    } catch (const EmailExcept&) {
        // the mail's fate was settled before QUIT
    }
}

// wireMessage - the message with its Date and Message-ID, in wire form
std::string EMAIL::wireMessage(const std::string& host) const {
    static unsigned counter = 0;
    const long now = CurrentLinuxDateTime();
    char id[64];
    std::snprintf(id, sizeof id, "%ld.%ld.%u", now, static_cast<long>(::getpid()), ++counter);
    std::string text = message_.substr(0, headEnd_);
    text += "\r\nDate: " + mailDate(now);
    text += std::string("\r\nMessage-ID: <") + id + "@" + host + ">";
    text.append(message_, headEnd_, std::string::npos);
    return wire_form(text);
}

// SendMail - connect, greet, envelope one recipient at a time, data, quit, close.
int EMAIL::SendMail() {
    if (refusal_) throw EmailExcept(refusal_);
    refused_.clear();
    pending_.clear();
    socket_ = smtpconnect();
    FdGuard guard(socket_);
    bool none_accepted = false;
    try {
        expect(socket_, reply(socket_));
        const std::string host = helo_name(socket_);
        expect(socket_, step(socket_, "HELO " + host + "\r\n"));
        expect(socket_, step(socket_, "MAIL FROM:<" + sender_ + ">\r\n"));
        size_t accepted = 0;
        for (const std::string& recipient : recipients_) {
            const SmtpReply r = step(socket_, "RCPT TO:<" + recipient + ">\r\n");
            if (r.code == 421) expect(socket_, r);
            if (going(r))
                ++accepted;
            else
                refused_.push_back({recipient, r.text});
        }
        if (accepted == 0) {
            none_accepted = true;
            quit(socket_);
            throw EmailExcept(kEmailRefused, refused_.back().reply);
        }
        const SmtpReply go = step(socket_, "DATA\r\n");
        expect(socket_, go);
        // a server that did not ask for the text would read its lines as commands
        if (go.code != 354) {
            quit(socket_);
            throw EmailExcept(kEmailBadAnswer, go.text);
        }
        expect(socket_, step(socket_, wireMessage(host)));
        quit(socket_);
    } catch (const EmailExcept&) {
        // a mail that failed as a whole names no recipient as refused
        if (!none_accepted) refused_.clear();
        socket_ = -1;
        throw;
    }
    socket_ = -1;
    return ::close(guard.release());
}
