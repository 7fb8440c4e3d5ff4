// veskgetzam.h - nph-veskgetzam, the order exchange: the manager collects the
// orders the shop stored under temporary keys, gives them its own keys, and
// sends back its stock numbers.
//
// Interface:
//   veskgetzamExchange()   on sockClient, after the handshake:
//     1-3  collectOrders(): the new keys an exchange cut short left
//          (veskgetzam_keys.h) made first; then the order file
//          "../zamowienia/data.zam", then the order-line file
//          "../zamowienia/elem.zam", each synchronised with the manager as
//          the slave (transfer/vkvmanager.h) and confirmed with the "OKOK"
//          exchange; then ZamReg renumbers the orders and lines the manager
//          took to its keys (transfer/zambrigge.h)
//     4-7  the stock table in (veskgetzam_stock.h); takeWorkingCopies(); its
//          numbers written into the goods working copy "baza/dafault.dat";
//          markGoodsAndStock()
//     8    sockClient closed: the manager learns nothing more
//     9-10 publishGoodsAndStock(): the stock working copy recomputed
//          (STANDB_L::updatedb under "stan.lck" of this directory), then the
//          goods and stock working copies published over "../baza/dafault.dat"
//          and "../baza/dafault.dam" (servers/publishing.h)
//
// takeWorkingCopies() keeps the goods and stock working copies when the
// marker of a completed reset or update is there (servers/publish.h);
// otherwise (no exchange has completed since one began preparing them, so
// they may be empty or partial) it copies the live "../baza/dafault.dat" and
// "../baza/dafault.dam" over them first, so the exchange publishes the live
// tables with the manager's stock numbers and never an empty or partial
// table. A live table that cannot be copied leaves no working copy of it.
//
// Contract: the whole exchange runs under the exchange lock
// (servers/exlock.h), which main takes before the listener: no reset or
// update runs meanwhile, and a second request waits for it or, past the
// wait's bound, is answered "ERR ERR " and serves nothing. Steps 1-3 and 9-10 run under the shop's own order lock
// files (orderlocks.h), so an order placed meanwhile waits and is
// collected by this exchange or the next, whole, never lost, hidden or taken
// twice; and the recount and the stock it publishes agree with the order
// lines on file. The locks are not held while the manager prepares its
// stock table. A failure in a synchronisation raises the engine's text to
// main's catch; the orders the manager had taken by then are renumbered all
// the same, so the next exchange finds them under the manager's keys with
// their lines still following them. A kill cannot be caught. As it begins, the
// exchange writes "noweklucze.dat" empty (a file found there later means
// an exchange was cut short); each synchronisation brings the records it
// wrote to the disk before the manager's new keys can arrive, and keeps the
// pairs of both files so far with the manager's values in the file the
// moment they arrive, before it stores the value; the renumbering syncs
// both files and only then removes it. The next exchange, holding the
// order locks, finishes from it before anything else ("Dokonczenie zmiany
// kluczy zamowien z przerwanej wymiany\n" in the log; veskgetzam_kept.cpp):
// pairs only onto records still under their temporary keys, then the
// values, so nothing the manager took is left above its value, to come back
// once the owner deletes it. Records the manager took are stamped below
// its value once renamed, and received records keep its stamps
// (transfer/vkvmanager.h), for the same reason. Killed after the manager
// sent its new keys and before they were kept, the exchange leaves the
// orders under their temporary keys: the next one offers them again and
// stores no second copy of the manager's (same content as a temporary
// record, after a cut), so the shop holds each once and the manager
// deletes its first copy the time after. The order lines are noted in
// doubt in the key file before they are sent; the next exchange leaves
// them out of its key table and takes each copy the manager sends back
// as new that equals one (content and order) as that line's key, so
// neither side holds a line twice; one not sent back is stamped above the
// manager's value and offered the time after, named in the log; one whose
// new keys the manager closed the link without sending is not in doubt
// (the manager kept nothing of that synchronisation). Order lines still under temporary
// keys whose order the manager deleted are deleted before the lines are
// synchronised. A stock table that does not arrive, or
// a goods working copy that is missing or unusable, ends the exchange
// through updateError after the orders and before any goods or stock file
// changes. A failed recount or copy is logged and the exchange goes on.
// Publishing replaces each live file by rename of a complete copy
// (servers/publish.h), so a shop request reads the old file or the new one,
// never a part; a publishing cut short leaves its marker, and the next
// exchange publishes the goods and the stock again first. No basket file and no picture is deleted.
#pragma once

#include <cstdint>
#include <vector>

#include "servers/veskgetzam/veskgetzam_keys.h"

// veskgetzamExchange - orders out, stock numbers in, goods and stock published
void veskgetzamExchange();

// collectOrders - both order files synchronised and renumbered under the shop's locks
void collectOrders();

// finishCutCollection - an exchange cut short finished from its kept keys and
// values; true when one was cut short; the values it could not settle into
// unsettled, the temporary keys of the order lines it left in doubt into doubtful
bool finishCutCollection(PendingValues& unsettled, std::vector<int32_t>& doubtful);

// settleTaken - every record renamed to a new key of the pairs whose stamp
// is not below its file's value gets value - 1: the manager holds it since
// that synchronisation, so it counts as existing then (a shop's clock ahead
// of the manager's would leave it above, and a record the owner deleted at
// the manager would be offered to it again as new)
void settleTaken(const KeyPairs& orders, const KeyPairs& lines, const PendingValues& values);

// stampAbove - a fresh stamp above value: the current time, or value + 1
int32_t stampAbove(long long value);

// takeWorkingCopies - the goods and stock working copies from the live tables, unless published
void takeWorkingCopies();

// markGoodsAndStock - the goods working copy synced, goods and stock marked as to be published
void markGoodsAndStock();

// publishGoodsAndStock - the recount, then both working copies over the live files
void publishGoodsAndStock();
