// zamow.h - placing an order: the submission of the order forms and the
// printable order form a firm sends each producer with a VAT request.
//
// Interface:
//   odczytAnkietyPoj(variant)  commands "p" (variant 5, the posted full form)
//                              and "u" (variant 0, a club member's data from
//                              the club record): a private person's order.
//   odczytAnkietyFirm(variant) commands "f" (5) and "b" (0): a firm's order.
//                              Any variant other than 0 is the form variant.
//   ankietaKtoraDruk()         command "q": the answer to the printout
//                              question ("Tak" prints, "Nie" thanks).
//   listaDrukuj()              command "c": the page of the next producer
//                              after the posted "fnr" with a live line in
//                              the basket, or the thanks page after the last.
//   listaDrukujFirme(f, c)     the printable page of producer f; c is only
//                              carried on in the next button's form.
//
// Contract: one submission at a time stores its order across all shop
// processes (the monthly order log's lock is held from the start of a
// submission until its order is stored and its log entry written); the
// order locks and the log's lock are released before the first mail, so
// one customer's slow mail server holds up no other customer. A
// submission checks the customer data before it stores, subtracts or sends
// anything; it stores the order and its lines under temporary keys, lowers
// the stock line by line, writes the log entry, and sends the shop's, the
// customer's and the producers' mails as FLAG_HTML selects. Only basket
// lines of live goods are ordered (koszyk_linia.h); the member variant needs
// a basket of a club member (else the I/O error box). A failure is never
// shown as thanks: order files that cannot be opened stop it before
// anything else happens; a record write or the final rewrite that fails, or
// a basket header gone before the record is complete, undoes the order (the
// order and line files and the stock as they were, no mail, only the log
// separator) and shows the I/O error page. Once the order is the owner's,
// a mail that cannot be sent goes to the error log "error.log" (the order's
// number line, then the failure and the recipients) and the others are
// still sent; the page thanks. Posted texts are single lines (a CR or LF a
// blank). Card data go into the order record only. The basket file is
// read, never changed.
#pragma once

void odczytAnkietyPoj(int variant);
void odczytAnkietyFirm(int variant);
void ankietaKtoraDruk();
void listaDrukuj();
void listaDrukujFirme(int producer, int client);
