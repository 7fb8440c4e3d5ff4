// publikacja.h - a reset or update of the shop's tables cut short while it
// published them, finished by the shop's next request.
//
// Interface:
//   dokonczPublikacje()      when the servers' publishing marker is there
//                            (kSklepZnacznikPublikacji), the request makes
//                            one try at the exchange lock from the update
//                            directory and, holding it, finishes the
//                            publishing with the servers' own code
//                            (transfer/publishing.h), then goes on
//   kKatalogSerwerow         the servers' directory, below the shop's
//
// Contract: without the marker the request costs one file-system look-up
// (an access) and nothing else. With it, a request never waits for the
// exchange lock: while an exchange holds it (also while it waits for its
// manager) the page is served at once from the tables as they are, and
// that exchange finishes the publishing; of several requests at once one
// finishes and the others go on. The finishing request waits for the order
// locks no longer than a checkout holds them (kShopFinishLockMillis each,
// transfer/publishing.h); when they stay taken longer (a lock the lock rule
// still gives to a living process, foundation/mlock.h) the page is served
// from the tables as they are and a later request finishes. A finish that
// cannot complete (a folder the shop cannot write) leaves the marker, logs
// one line and lets the page be served. The working directory is the
// shop's again on return; when it cannot be had back, the request ends in
// the I/O error page (the exception of a handler).
#pragma once

inline constexpr char kKatalogSerwerow[] = "update";
inline constexpr char kSklepZnacznikPublikacji[] = "update/baza/publikowanie";

// dokonczPublikacje - a pending publishing finished before the page, when the exchange lock is free
void dokonczPublikacje();
