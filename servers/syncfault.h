// syncfault.h - a keyed file's synchronisation with the manager, run as the
// slave on sockClient, with an own file that cannot be read named in
// "update.log".
//
// Interface:
//   runSlave(file, path)     file.BeSlave(sockClient); path is the name the
//                            server opened the file under
//   the three log lines      (Windows-1250, here plain ASCII):
//     kWrongTableLine        "%s": the path, "%d": the table's own id,
//                            "%d": the id the file holds
//     kShortTableLine        "%s": the path, "%ld": the slots the header
//                            claims, "%ld": the whole slots the file holds
//     kUnreadableTableLine   "%s": the path, "%s": the table's error text
//
// Contract: when the run stops because the file cannot give its own key
// table (nothing has been sent to the manager then), one line saying which
// file and what is wrong with it is logged before the error passes on, so it
// stands before main's catch line; the owner can then repair the file. Any
// other failure passes on with no line of its own. Nothing is caught for
// good here.
#pragma once

#include "transfer/vkvmanager.h"

inline constexpr char kWrongTableLine[] = "Plik %s nie jest tablica %d: zawiera numer tablicy %d\n";
inline constexpr char kShortTableLine[] =
    "Plik %s jest uszkodzony: naglowek podaje %ld pozycji, a plik miesci tylko %ld\n";
inline constexpr char kUnreadableTableLine[] = "Nie mozna odczytac pliku %s: %s\n";

// runSlave - BeSlave on sockClient; an unreadable own file named in the log before the error passes
void runSlave(VKVManager& file, const char* path);
