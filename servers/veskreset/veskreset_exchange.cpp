// veskreset_exchange.cpp - the reset and update exchange after the
// handshake: checksums, the five edit lists, the club members, the pictures,
// the confirmation; then, with the manager gone, the stock and publishing.
#include <unistd.h>

#include "foundation/sockio.h"
#include "servers/crcinfo.h"
#include "servers/errors.h"
#include "servers/globals.h"
#include "servers/grave.h"
#include "servers/linkio.h"
#include "servers/picturedirs.h"
#include "transfer/publish.h"
#include "transfer/publishing.h"
#include "servers/syncfault.h"
#include "servers/texts.h"
#include "servers/veskreset/veskreset.h"
#include "servers/veskreset/veskreset_texts.h"
#include "transfer/templkvman.h"

namespace {

// sendChecksums - the crcinfo of the five working copies (the send is not examined)
void sendChecksums(WorkingTables& t) {
    ChCrcInfo c(tableChecksums(t.goods, t.groups, t.firms, t.adverts, t.prom));
    c.send(static_cast<unsigned>(sockClient), 0);
}

// receiveEdits - one table's edit list, applied as soon as it has arrived
template <class Table, class List>
void receiveEdits(Table& table, List& list, const char* brokenText) {
    if (list.recv(static_cast<unsigned>(sockClient), 0) != 0) threadup_error(kNetTitle, brokenText);
    trupdate(table, list);
}

}  // namespace

WorkingTables::WorkingTables(const char* html)
    : reklamaDir(pictureDir(html, DIR_REKLAMA)),
      firmDir(pictureDir(html, DIR_FIRMDAT)),
      brDir(pictureDir(html, DIR_BRDAT)),
      promDir(pictureDir(html, DIR_PROMOCJE)),
      goods(kTables[2].work, ""),
      groups(kTables[1].work, brDir.AsDir()),
      firms(kTables[0].work, firmDir.AsDir()),
      adverts(kTables[4].work, reklamaDir.AsDir()),
      prom(kTables[5].work, "") {}

// resetExchange - from the first checksums to the cleanup
void resetExchange(WorkingTables& t) {
    // The manager compares the checksums with its own.
    sendChecksums(t);
    int status = 0;
    if (recvStatus(status) != 0) threadup_error(kCrcTitle, kCrcStatusText);
    if (status != 0) threadup_error(kCrcTitle, kCrcMismatchText);

    // The edits, table by table, each applied as soon as it has arrived.
    receiveEdits(t.goods, t.goodsEdits, kGoodsRecvText);
    receiveEdits(t.groups, t.groupEdits, kGroupsRecvText);
    receiveEdits(t.firms, t.firmEdits, kFirmsRecvText);
    receiveEdits(t.adverts, t.advertEdits, kAdvertsRecvText);
    receiveEdits(t.prom, t.promEdits, kPromRecvText);

    // The club members, synchronised record by record.
    {
        TemplKVManager<happyklhdr, happyklitem, TID_HAPPYKL> club(kTables[3].work);
        runSlave(club, kTables[3].work);
    }
    synchronize(static_cast<unsigned>(sockClient));

    // The checksums after the edits (the answer is not examined).
    sendChecksums(t);
    if (recvStatus(status) != 0) threadup_error(kNetTitle, kCrcAfterRecvText);

    // The pictures; then the working copies are complete. They reach the
    // disk, and the mark that they are to be published, before the manager
    // is told: from here on the next exchange finishes what a kill cuts short.
    picturePasses(t);
    syncWorkingCopies(kAllTables);
    markPublishing(kAllTables);
    sendStatus(0);
    close(sockClient);

    // The stock and publishing under the shop's order locks, then the
    // cleanup: failures are logged only.
    publishWorkingCopies(kAllTables, kUpdateBuild ? kUpdateDoneLine : kResetDoneLine);
    removeTemps();
    removeImg(HTML_PATH);
}
