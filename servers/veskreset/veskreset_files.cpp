// veskreset_files.cpp - the working copies: removed at the start, filled
// from the live files (update); publishing is servers/publishing.h.
#include "servers/errors.h"
#include "transfer/publish.h"
#include "transfer/slog.h"
#include "servers/texts.h"
#include "servers/veskreset/veskreset.h"
#include "servers/veskreset/veskreset_texts.h"

// deleteWorkingCopies - daf, dag, dat, dak, dar, dan, dam
void deleteWorkingCopies() {
    for (const WorkingCopy& t : kTables)
        if (deleteFile(t.work) != 0) logLine(kNoOldCopyLine, t.ext);
}

// copyTmp - every live file but the stock over its working copy
void copyTmp() {
    for (int i = 0; i < kTableCount; ++i) {
        if (i == kStockIndex) continue;
        copyOrLog(kTables[i].live, kTables[i].work, kTables[i].ext);
    }
}

// prepareWorkingCopies - the markers first, then the copies removed and (update) refilled
void prepareWorkingCopies() {
    if (!clearPublished()) threadup_error(kNetTitle, kMarkerText);
    clearPublishing();
    deleteWorkingCopies();
    if (kUpdateBuild) copyTmp();
}
