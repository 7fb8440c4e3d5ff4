// veskreset.h - nph-veskreset and nph-veskup, one source built twice: the
// manager replaces the shop's databases (reset) or sends its changes to them
// (update, the build with VELNORA_UPDATE).
//
// Interface:
//   kUpdateBuild            true in the update build
//   kTables[7]              the seven table files (servers/worktables.h)
//   deleteWorkingCopies()   the seven working copies removed (a line
//                           for each that could not be)
//   copyTmp()               the six live files but the stock copied over the
//                           working copies (a line for each failed copy)
//   prepareWorkingCopies()  the markers of published and of publishing
//                           copies removed (servers/publish.h), then
//                           deleteWorkingCopies and, in the update build,
//                           copyTmp
//   WorkingTables           the five tables opened on the working copies,
//                           their picture directories and edit lists, opened
//                           once the working copies are prepared
//   resetExchange(tables)   the exchange on sockClient after the handshake:
//                           checksums, edits, club members, checksums,
//                           pictures, the working copies synced and marked
//                           as to be published, confirmation; then stock
//                           and publishing under the shop's order locks
//                           (servers/publishing.h: the success line, the
//                           seven copies, the markers), cleanup
//   picturePasses(tables)   the four picture passes
//
// Contract: everything runs in the update directory under the exchange lock
// (servers/exlock.h), which main takes before anything else; a second
// request meanwhile waits for it or, past the wait's bound, is answered
// "ERR ERR " and serves nothing. Nothing a
// request does before the manager's password has been checked touches a
// table, a working copy or a picture: the working copies are prepared only
// after the handshake. They are then empty or partial until the exchange
// has published them whole, and the marker that tells the order exchange
// it may publish them is absent all that while (removed first; an exchange
// that cannot remove it ends through threadup_error before touching them). Under that
// lock a stock lock file "stan.lck" of this directory can only be left by a
// killed exchange, and is removed first. A fatal error before the
// confirmation ends the exchange through threadup_error (a -1 status, the
// log line, the raise) and leaves the live files untouched; once the
// confirmation is sent the manager is gone and failures are logged only.
// Publishing replaces each live file by rename of a complete copy
// (servers/publish.h). Once the working copies are complete they are synced
// and marked as to be published before the confirmation goes out: an
// exchange killed or failing from there on leaves the mark, and the next
// exchange of any kind publishes all seven again (main calls
// finishPublishing after the handshake, before the working copies are
// prepared). Pictures are saved only inside HTML_PATH's tree
// (servers/picturetarget.h). Picture names and firm directories that come from
// records are requested, saved or created only when they stay below their
// picture directory (Path::IsSafeRelativeName); a name skipped is never
// sent, so the manager's body i still answers request i, and bodies beyond
// the requests are not saved.
#pragma once

#include "foundation/path.h"
#include "servers/trupdate.h"
#include "transfer/worktables.h"
#include "tables/branzadb.h"
#include "tables/firmdb.h"
#include "tables/model.h"
#include "tables/promdb.h"
#include "tables/reklamadb.h"
#include "tables/towardb.h"

#ifdef VELNORA_UPDATE
inline constexpr bool kUpdateBuild = true;
#else
inline constexpr bool kUpdateBuild = false;
#endif

// deleteWorkingCopies - remove the seven working copies, logging each that could not be
void deleteWorkingCopies();
// copyTmp - the live files but the stock over the working copies, logging each failure
void copyTmp();
// prepareWorkingCopies - marker removed, working copies removed and (update) refilled
void prepareWorkingCopies();

// WorkingTables - what the exchange works on, opened once the working copies are prepared
struct WorkingTables {
    // WorkingTables - the picture directories under html, then the five tables
    explicit WorkingTables(const char* html);

    Path reklamaDir;
    Path firmDir;
    Path brDir;
    Path promDir;
    TOWARDB goods;
    BRANZADB groups;
    FIRMDB firms;
    REKLAMADB adverts;
    PROMDB prom;
    TABLICATRUPDATE<towarhdr, towaritem, TID_TOWAR> goodsEdits;
    TABLICATRUPDATE<branzahdr, branzaitem, TID_BRANZA> groupEdits;
    TABLICATRUPDATE<firmhdr, firmitem, TID_FIRM> firmEdits;
    TABLICATRUPDATE<reklamahdr, reklamaitem, TID_REKLAMA> advertEdits;
    TABLICATRUPDATE<promhdr, promitem, TID_PROM> promEdits;
};

// resetExchange - checksums, edits, club members, pictures, confirmation, then stock and publishing
void resetExchange(WorkingTables& t);

// picturePasses - advertisements, goods, groups, promotions
void picturePasses(WorkingTables& t);
