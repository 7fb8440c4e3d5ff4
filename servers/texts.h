// texts.h - what the six manager-link servers say, and where they differ.
//
// Interface:
//   kProtocolVersion          the version text the manager must send
//   ServerTexts               one server's row of the difference table
//   kVeskresetTexts ... kVeskpassTexts   the six rows
//   the shared texts          log formats and error texts every server writes
//
// Contract: every text is the server's own, byte for byte, in Windows-1250
// (server logs and server mails); "%s" and "%d" are printf conversions filled
// as each text's comment says. The tables are constants; a program hands its
// row to serverMain (servers/startup.h), and the skeleton reads it from there.
#pragma once

inline constexpr char kProtocolVersion[] = "2.8.1";

// ServerTexts - the values that differ between the six servers
struct ServerTexts {
    const char* title;                // "%s": the protocol version
    const char* hostLine;             // "%s": the manager's address, dotted
    const char* forkLine;             // logged when the fork fails
    bool statusOnFatal;               // threadup_error sends a -1 status first
    const char* mailLine1;            // error mail: before the message
    const char* mailLine2;            // error mail: after the message
    bool exitAfterMail;               // updateError ends the process with -1
    int newPasswdSize;                // bytes of a new, empty "passwd"
    const char* passwordReceiveText;  // the password did not arrive
    const char* wrongPasswordText;    // the password was wrong
    bool traceLines;                  // makeServer's trace and the password line
};

extern const ServerTexts kVeskresetTexts;
extern const ServerTexts kVeskupTexts;
extern const ServerTexts kVeskgetzamTexts;
extern const ServerTexts kVeskopTexts;
extern const ServerTexts kVeskgetopTexts;
extern const ServerTexts kVeskpassTexts;

// Log lines of every server.
inline constexpr char kOpeningLine[] = "-------------------------------------------------------\n";
inline constexpr char kDateLine[] = "Data aktualizacji: (%d.%d.%d %2d:%02d:%02d)\n";
inline constexpr char kCatchLine[] = "Wyjatek krytyczny. Nieudane polaczenie\n";
inline constexpr char kFatalLine[] = "Blad krytyczny: %s\n";
inline constexpr char kErrorLine[] = "Error: %s\n";
inline constexpr char kServerVersionLine[] = "Wersja serwera: %s\n";
inline constexpr char kManagerVersionLine[] = "Wersja managera: %s\n";
// "passwd" was absent and has been created holding the empty password.
inline constexpr char kPasswdCreatedLine[] = "Utworzono plik hasla passwd z pustym haslem\n";

// Trace lines of the servers whose row sets traceLines.
inline constexpr char kBindOkLine[] = "updatecli::makeServer - bind ok, port: %d\n";
inline constexpr char kBeforeCloseLine[] = "updatecli::makeServer - before close stdout\n";
inline constexpr char kAfterCloseLine[] = "updatecli::makeServer - after close stdout\n";
inline constexpr char kAcceptLine[] = "updatecli::makeServer - accept success\n";
// The password line: the passwords themselves never reach the log.
inline constexpr char kPasswordLine[] = "His pass *** should be ***\n";

// Titles of the two failure paths (never shown; the text is what is logged).
inline constexpr char kNetTitle[] = "BLAD INTERNETOWY";
inline constexpr char kNetTitleAccented[] =
    "B\xA3\xA5"
    "D INTERNETOWY";

// The "data did not arrive, the connection is probably broken" text; the
// exchanges that name their step append " (n)" to it.
#define VELNORA_RECV_BROKEN                                    \
    "Blad podczas odbierania danych.\nPrawdopodobnie nast\xB9" \
    "pis\xB3"                                                  \
    "o roz\xB3\xB9"                                            \
    "czenie."
inline constexpr char kRecvBrokenText[] = VELNORA_RECV_BROKEN;

// Fatal texts of the listener and the handshake.
inline constexpr char kNoSocketText[] = "Nie mozna stworzyc socketu\n";
inline constexpr char kNoAcceptText[] = "Nie mozna stworzyc lacza serwer-klient\n";
inline constexpr char kVersionRecvText[] =
    "Blad podczas odbierania danych.\nPrawdopodobnie zerwane po\xB3\xB9"
    "czenie. (0)\n";
inline constexpr char kVersionMismatchText[] = "Niezgodne wersje programow managera i serwera.\n";
// "passwd" exists but cannot be read: the login is refused and mailed.
inline constexpr char kPasswdUnreadableText[] = "Nie mozna odczytac pliku hasla passwd\n";

// The error mail.
inline constexpr char kMailSubject[] = "Velnora - log";
