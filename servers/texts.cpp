// texts.cpp - the six rows of the servers' difference table.
#include "servers/texts.h"

namespace {

// The "password did not arrive" text, without and with a line end.
#define VELNORA_PASSWORD_RECV                                 \
    "Blad podczas odbierania hasla.\nPrawdopodobnie nast\xB9" \
    "pis\xB3"                                                 \
    "o roz\xB3\xB9"                                           \
    "czenie. (2)"
// One macro body yields both variants, so they cannot drift apart; the two settings rows take this
// form without a line end, and the reset and update rows take the next one, which ends in a
// newline.
constexpr char kPasswordRecvPassword[] = VELNORA_PASSWORD_RECV;
constexpr char kPasswordRecvPasswordLine[] = VELNORA_PASSWORD_RECV "\n";
#undef VELNORA_PASSWORD_RECV

// Used only by the reset row; every other row writes its title inline because no two rows share
// one.
constexpr char kResetTitle[] = "Reset baz danych systemu Velnora %s\n";
// Shared by kVeskresetTexts, kVeskgetzamTexts and kVeskpassTexts.
constexpr char kResetHost[] = "Reset przeprowadzony z hosta: %s\n";
// The reset and update rows log this short line; the other four rows log the longer one that names
// makeServer.
constexpr char kShortForkLine[] = "can't fork\n";
constexpr char kLongForkLine[] = "updatecli::makeServer - can't fork\n";
constexpr char kResetMail1[] = "Log z resetu baz danych Velnora\n\n";
// kResetMail2 closes the mails of three rows and kUpdateMail2 those of the other three, both
// settings rows among them.
constexpr char kResetMail2[] = "Dokladne dane z proby resetu sa w pliku update.log\n";
constexpr char kUpdateMail2[] = "Dokladne dane z proby aktualizacji sa w pliku update.log\n";
// Every row except kVeskupTexts reports this text; that row alone takes kUpdateWrong.
constexpr char kResetWrong[] = "Podczas proby resetu program manager'a podal zle haslo\n";
constexpr char kUpdateWrong[] = "Podczas proby aktualizacji program manager'a podal zle haslo\n";
constexpr char kSettingsHost[] = "Zmiana konfiguracji przeprowadzona z hosta: %s\n";
constexpr char kSettingsMail1[] = "Log z aktualizacji ustawien Velnora\n\n";

}  // namespace

// Designated initializers must follow ServerTexts' member order, so a new field goes in the same
// place in every row, and a row that leaves it out gets null, false or 0. Only this row creates a
// one-byte passwd.
const ServerTexts kVeskresetTexts = {
    .title = kResetTitle,
    .hostLine = kResetHost,
    .forkLine = kShortForkLine,
    .statusOnFatal = true,
    .mailLine1 = kResetMail1,
    .mailLine2 = kResetMail2,
    .exitAfterMail = false,
    .newPasswdSize = 1,
    .passwordReceiveText = kPasswordRecvPasswordLine,
    .wrongPasswordText = kResetWrong,
    .traceLines = false,
};

// Shares statusOnFatal and the newline-ended password text with the reset row only.
const ServerTexts kVeskupTexts = {
    .title = "Aktualizacja baz danych systemu Velnora %s\n",
    .hostLine = "Aktualizacja przeprowadzona z hosta: %s\n",
    .forkLine = kShortForkLine,
    .statusOnFatal = true,
    .mailLine1 = "Log z aktualizacji baz danych Velnora\n\n",
    .mailLine2 = kUpdateMail2,
    .exitAfterMail = false,
    .newPasswdSize = 7,
    .passwordReceiveText = kPasswordRecvPasswordLine,
    .wrongPasswordText = kUpdateWrong,
    .traceLines = false,
};

// Matches kVeskpassTexts in every field except the title; a password that does not arrive is
// reported with the plain receive text, which carries no step number.
const ServerTexts kVeskgetzamTexts = {
    .title = "Pobranie zamowien systemu Velnora %s\n",
    .hostLine = kResetHost,
    .forkLine = kLongForkLine,
    .statusOnFatal = false,
    .mailLine1 = kResetMail1,
    .mailLine2 = kResetMail2,
    .exitAfterMail = false,
    .newPasswdSize = 7,
    .passwordReceiveText = kRecvBrokenText,
    .wrongPasswordText = kResetWrong,
    .traceLines = false,
};

// This row and the next are the only ones that end the process after the mail and log the trace
// lines.
const ServerTexts kVeskopTexts = {
    .title = "Zmiana konfiguracji systemu Velnora %s\n",
    .hostLine = kSettingsHost,
    .forkLine = kLongForkLine,
    .statusOnFatal = false,
    .mailLine1 = kSettingsMail1,
    .mailLine2 = kUpdateMail2,
    .exitAfterMail = true,
    .newPasswdSize = 7,
    .passwordReceiveText = kPasswordRecvPassword,
    .wrongPasswordText = kResetWrong,
    .traceLines = true,
};

// Differs from kVeskopTexts only in its title.
const ServerTexts kVeskgetopTexts = {
    .title = "Pobranie konfiguracji systemu Velnora %s\n",
    .hostLine = kSettingsHost,
    .forkLine = kLongForkLine,
    .statusOnFatal = false,
    .mailLine1 = kSettingsMail1,
    .mailLine2 = kUpdateMail2,
    .exitAfterMail = true,
    .newPasswdSize = 7,
    .passwordReceiveText = kPasswordRecvPassword,
    .wrongPasswordText = kResetWrong,
    .traceLines = true,
};

const ServerTexts kVeskpassTexts = {
    .title = "Zmiana hasla systemu Velnora %s\n",
    .hostLine = kResetHost,
    .forkLine = kLongForkLine,
    .statusOnFatal = false,
    .mailLine1 = kResetMail1,
    .mailLine2 = kResetMail2,
    .exitAfterMail = false,
    .newPasswdSize = 7,
    .passwordReceiveText = kRecvBrokenText,
    .wrongPasswordText = kResetWrong,
    .traceLines = false,
};
