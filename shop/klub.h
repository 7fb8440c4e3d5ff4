// klub.h - the customer club: login, the member page, the password change
// and the sign-up.
//
// Registered customers (club members, kept in "baza/dafault.dak" by the
// owner's manager) log in with their login name and password; the visit
// then gets a new client whose basket header holds the member's record
// number instead of -9, so every later page knows the member. New customers
// apply through a sign-up form that is mailed to the shop and logged.
//
// Interface (the command letter in brackets):
//   readPass()                   ("a") the login page; its form carries no
//                                client number
//   stworzKlientaKlubowego()     ("j") checks the login; a member gets a new
//                                client (nowyKlient with the member's record
//                                number as the basket header) and the member
//                                page
//   odczytHaslaKlub()            the login check: the member's record number,
//                                or -1 after the refusal page "Błędne
//                                hasło!!!" has been written and the request's
//                                exit status set to -1
//   klubKlienta(client)          the member page: "Wejście" and "Zmiana hasła"
//   klubKlientaEvent()           ("K") "Wejście" leads to the top groups of
//                                the posted client, "Zmiana hasła" to the
//                                password-change form; another label writes
//                                nothing after the header
//   changePass(client)           the password-change form
//   changePassEvent()            ("C") checks the form and stores the new
//                                password through the club-member manager
//                                (a fresh stamp carries it to the owner)
//   wyborZapisKlub()             ("l") the sign-up type page: firm or person
//   ankietaKtoraKlub()           ("k") the person's form for the person's
//                                button, the firm's form for anything else
//   ankietaZapisKlub(firm)       ("r" 0, "o" 1) the sign-up form; it carries
//                                no client number
//   odczytAnkietyKlubPoj()       ("z") a person's sign-up: mailed to the
//                                shop (KMAILTO) and written to the monthly
//                                order log
//   odczytAnkietyKlubFirm()      ("e") a firm's sign-up, the same with the
//                                four parts of the tax number
//
// Contract:
// - A password is compared whole (not by a prefix), after both texts are
//   read as the login forms bound them (15 characters). Passwords are never
//   written to a page, a log or a mail. A stored password is zero-filled
//   behind its end, so no byte of an older password stays in the record.
// - A visitor who is refused at login gets no client and no basket.
// - The password change reads the member again after it holds "kl.lck", and
//   checks the old password on that record, so of two changes of one member
//   the second is judged against the first one's result; a change that could
//   not be written says so (the I/O error message) instead of success.
// - A sign-up opens no basket file; it holds the monthly log's lock from the
//   start of its processing until its log entry is written, so sign-ups and
//   order submissions are written one at a time, each ended by the log's
//   separator line (also after a refusal). The mail goes after the lock is
//   released, within 20 seconds. A log that cannot be opened or a mail that
//   cannot be sent ends in the dispatcher's I/O error page.
#pragma once

void readPass();
void stworzKlientaKlubowego();
int odczytHaslaKlub();
void klubKlienta(int client);
void klubKlientaEvent();
void changePass(int client);
void changePassEvent();

void wyborZapisKlub();
void ankietaKtoraKlub();
void ankietaZapisKlub(int firm);
void odczytAnkietyKlubPoj();
void odczytAnkietyKlubFirm();
