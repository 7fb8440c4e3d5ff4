// email.h - the SMTP mail client: one plain-text mail over TCP port 25.
//
// Interface:
//   EMAIL mail(recipient, sender, server, subject, extra_headers_or_null);
//   mail.AddRcpt(other_recipient);          // envelope only, not in "To:"
//   mail << "text\n" << 5 << 7L << 'x';     // the body, streamed
//   mail.SendMail();                        // 0, or raises EmailExcept
//
// Contract: the whole dialogue (HELO, MAIL FROM, RCPT TO, DATA, message,
// QUIT) is prepared as text when the object is built; SendMail connects to
// the named server on port 25, reads one reply after the greeting and after
// each of the five writes and after QUIT. A reply is refused only when it
// holds the lower-case word "error" (reply codes are not read: the shop mails
// after an order is already stored, and a fussy check would lose the mail for
// nothing). Every failure raises EmailExcept with one fixed English text.
//
// Safety: a CR or LF in the sender, a recipient, the subject or the extra
// header line, and a '<' or '>' in an address, would let the caller's data
// write its own SMTP commands or headers; such a mail is refused by SendMail
// before anything is connected. The body goes out with "\r\n" line ends and a
// '.' at the start of a line doubled, so no body text ends the message early;
// the receiving side reads back the text that was streamed in. The end marker
// "\r\n.\r\n" follows the body as it stands, so a body that ends with its own
// line end arrives with one empty line after it. Connecting and every reply
// wait are bounded (a minute by default), and the connection is closed on
// every path. Mails that share a MailBudget (SetBudget) together wait no
// longer than it allows: each wait is cut to what is left, and a mail whose
// budget is spent fails as a silent server does, so a request that mails
// ends within its web server's time.
#pragma once

#include <string>

// EmailExcept - the mail client's error: one pointer to a fixed text.
class EmailExcept {
  public:
    explicit EmailExcept(const char* message);
    EmailExcept(const EmailExcept& other);
    virtual ~EmailExcept();
    virtual const char* what() const;

  private:
    const char* message_;
};

// The fixed texts EmailExcept carries.
inline constexpr const char kEmailUnknownHost[] = "Email Error : Unknown host";
inline constexpr const char kEmailNoSocket[] = "Email error : Can't open socket";
inline constexpr const char kEmailNoConnect[] = "Email error : Can't connect to mailserver";
inline constexpr const char kEmailNoReply[] = "Email error : Can't recive from server";
inline constexpr const char kEmailBadAnswer[] = "Email error : Bad answer from server";
inline constexpr const char kEmailBadAddress[] = "Email error : Bad address";
inline constexpr const char kEmailBadHeader[] = "Email error : Bad header";

// MailBudget - the time several mails may take together, from its making
class MailBudget {
  public:
    // MailBudget - ms on the clock in force (foundation/clock.h), starting now
    explicit MailBudget(long ms);
    // leftMillis - real milliseconds left; 0 once spent
    long leftMillis() const;

  private:
    long long endMillis_;  // on the monotonic clock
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

  private:
    int waitMillis() const;
    void refuse(const char* message);
    int smtpconnect();
    void allOk(int sock);

    std::string greeting_;
    std::string sender_;
    std::string recipients_;
    std::string data_command_;
    std::string message_;
    std::string server_;
    int socket_ = -1;
    int timeout_seconds_ = 60;
    const char* refusal_ = nullptr;  // first refused field, raised by SendMail
    const MailBudget* budget_ = nullptr;
};
