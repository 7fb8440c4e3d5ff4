// email.h - the SMTP mail client: one plain-text mail over TCP port 25.
//
// Interface:
//   EMAIL mail(recipient, sender, server, subject, extra_headers_or_null);
//   mail.AddRcpt(other_recipient);          // envelope only, not in "To:"
//   mail << "text\n" << 5 << 7L << 'x';     // the body, streamed
//   mail.SendMail();                        // 0, or raises EmailExcept
//   mail.Refused();                         // recipients left out, with replies
//
// Contract: the envelope and the header block are prepared when the object
// is built; SendMail connects to the named server on port 25 and plays the
// dialogue one command at a time: it reads the greeting and every reply to
// its last line before it sends the next command, one RCPT per recipient,
// then DATA, the message and QUIT. A reply of 2xx or 3xx goes on; 4xx and
// 5xx end the mail as refused, keeping the server's reply text (what a mail
// server says is what the owner needs to read in the log). Only 354 to DATA
// lets the text go: any other reply ends the mail with that reply kept, and
// nothing of the text is sent. A 421 ends the dialogue where it comes, with
// no word more: the server is closing the connection. A recipient
// refused among several is left out and named in Refused(); the mail goes to
// the others, and a mail that no recipient accepted is not sent. Once the
// data is accepted the mail is delivered, whatever QUIT gets. Every failure
// raises EmailExcept with one fixed English text.
//
// Headers: From, To, Subject, then Date (RFC 5322 form, numeric zone, from
// the clock seam at sending) and a Message-ID unique to the mail (time, pid,
// a counter, the host); with extra header lines, MIME-Version, those lines
// and "Content-Transfer-Encoding: 8bit" (the shop's bodies carry 8-bit
// letters). HELO names the sending host: its host name when that is
// fully qualified (dotted), else the connection's own address in brackets;
// never the server. No name is looked up for it: a name server that does
// not answer must not hold a mail up.
//
// Safety: a CR or LF in the sender, a recipient, the subject or the extra
// header line, and a '<' or '>' in an address, would let the caller's data
// write its own SMTP commands or headers; such a mail is refused by SendMail
// before anything is connected. The body goes out with "\r\n" line ends and a
// '.' at the start of a line doubled, so no body text ends the message early;
// the receiving side reads back the text that was streamed in. The end marker
// "\r\n.\r\n" follows the body as it stands, so a body that ends with its own
// line end arrives with one empty line after it. Connecting and every whole
// reply are bounded (a minute by default; a reply that never ends is cut
// there), and the connection is closed on every path. The server's name is
// looked up within the same bound (foundation/mail_lookup.h); an address
// needs no lookup. Mails that share a MailBudget (SetBudget) together wait
// no longer than it allows: each wait, the lookup's too, is cut to what is
// left, and a mail that finds the budget spent before it connects is not
// tried (kEmailBudgetSpent, the budget named), so a request that mails ends
// within its web server's time.
#pragma once

#include <string>
#include <vector>

// EmailExcept - the mail client's error: a fixed text, and the server's
// reply when a reply was the cause.
class EmailExcept {
  public:
    explicit EmailExcept(const char* message, std::string reply = {});
    EmailExcept(const EmailExcept& other);
    virtual ~EmailExcept();
    virtual const char* what() const;
    // reply - the server's reply, code and text on one line ("" when none);
    // for a mail not tried, the budget it found spent
    const std::string& reply() const { return reply_; }

  private:
    const char* message_;
    std::string reply_;
};

// The fixed texts EmailExcept carries.
inline constexpr const char kEmailUnknownHost[] = "Email Error : Unknown host";
inline constexpr const char kEmailNoSocket[] = "Email error : Can't open socket";
inline constexpr const char kEmailNoConnect[] = "Email error : Can't connect to mailserver";
inline constexpr const char kEmailNoReply[] = "Email error : Can't recive from server";
inline constexpr const char kEmailBadAnswer[] = "Email error : Bad answer from server";
inline constexpr const char kEmailBadAddress[] = "Email error : Bad address";
inline constexpr const char kEmailBadHeader[] = "Email error : Bad header";
inline constexpr const char kEmailRefused[] = "Email error : Refused by server";
inline constexpr const char kEmailNoLookup[] = "Email error : Name lookup of mailserver unanswered";
inline constexpr const char kEmailBudgetSpent[] = "Email error : Not sent, the time for mails ran out";

// MailRefusal - a recipient the server refused, and its reply on one line
struct MailRefusal {
    std::string recipient;
    std::string reply;
};

// SmtpReply - one whole reply: its code (0 when malformed) and its lines
// joined by blanks, the line ends and other control bytes left out
struct SmtpReply {
    int code = 0;
    std::string text;
};

// readSmtpReply - receive one reply to its last line within ms, bytes after
// it kept in pending for the next; null, or the fixed text of the failure:
// kEmailNoReply (closed, failed or out of time), kEmailBadAnswer (not a
// reply, or one longer than any server sends)
const char* readSmtpReply(int sock, int ms, std::string& pending, SmtpReply& reply);

// monotonicMillis - milliseconds on a clock that never jumps, for the mail's waits
long long monotonicMillis();

// mailDate - the RFC 5322 date of t in the local zone, numeric offset
std::string mailDate(long t);

// MailBudget - the time several mails may take together, from its making
class MailBudget {
  public:
    // MailBudget - ms on the clock in force (foundation/clock.h), starting now
    explicit MailBudget(long ms);
    // leftMillis - real milliseconds left; 0 once spent
    long leftMillis() const;
    // spent - what a mail not tried for it names: "20 s for all the mails of one request"
    std::string spent() const;

  private:
    long long endMillis_;  // on the monotonic clock
    long millis_;          // as given
};

class EMAIL {
  public:
    // EMAIL - prepare the dialogue; extra_headers may be null. Sends nothing.
    EMAIL(const char* recipient, const char* sender, const char* server, const char* subject,
          const char* extra_headers);
    ~EMAIL();
    EMAIL(const EMAIL&) = delete;
    EMAIL& operator=(const EMAIL&) = delete;

    // AddRcpt - one more envelope recipient, after those already added.
    void AddRcpt(const char* recipient);

    // operator<< - append to the body; the calls chain.
    EMAIL& operator<<(const char* text);
    EMAIL& operator<<(long n);
    EMAIL& operator<<(int n);
    EMAIL& operator<<(char c);

    // SendMail - play the dialogue; 0 when done and closed, else raises.
    int SendMail();

    // SetTimeout - seconds allowed for the connect and for each reply wait;
    // the default is 60. Tests shorten it so a silent server fails fast.
    void SetTimeout(int seconds);

    // SetBudget - the budget this mail's waits share with others (null: none);
    // it must outlive SendMail
    void SetBudget(const MailBudget* budget) { budget_ = budget; }

    // Refused - the recipients the server refused in the last SendMail; when
    // SendMail returned, the mail went to all the others
    const std::vector<MailRefusal>& Refused() const { return refused_; }

  private:
    int waitMillis() const;
    void refuse(const char* message);
    int smtpconnect();
    void notTriedIfSpent() const;
    SmtpReply reply(int sock);
    SmtpReply step(int sock, const std::string& line);
    void expect(int sock, const SmtpReply& r);
    void quit(int sock);
    std::string wireMessage(const std::string& host) const;

    std::string sender_;
    std::vector<std::string> recipients_;
    std::string message_;
    size_t headEnd_ = 0;  // where Date and Message-ID go: after the Subject line
    std::string server_;
    std::string pending_;  // bytes received beyond the last whole reply
    std::vector<MailRefusal> refused_;
    int socket_ = -1;
    int timeout_seconds_ = 60;
    const char* refusal_ = nullptr;  // first refused field, raised by SendMail
    const MailBudget* budget_ = nullptr;
};
