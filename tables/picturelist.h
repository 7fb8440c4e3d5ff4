// picturelist.h - the lists of missing pictures that the table classes give
// the servers, so that they can ask the manager for those files, and the
// walks over a table's live slots that those lists and the other scans use.
//
// Interface:
//   recordText(field)                     the text of a fixed-width record field
//   addIfMissing(missing, dir, field)     appends the field's name when no
//                                         file dir + name can be opened
//   forLiveFromTop<I>(table, fn)          fn(record) for every live slot, the
//                                         highest first; a failed read ends it
//   forLiveInSlotOrder<I>(table, fn)      fn(record) for every live slot, the
//                                         lowest first, while fn returns true;
//                                         a failed read ends it
//
// The walks serve the table classes' other scans as well: a header may
// claim more slots than the file holds, so a walk ends at the first slot
// that cannot be read instead of trying every slot the header names.
//
// Contract: a text field may fill its whole width with no zero byte (files
// written by the manager); nothing here reads past the field. An empty name
// adds nothing. The name is appended as it stands, relative to dir (separator
// '/'); deciding whether a name from outside is safe to fetch is the
// caller's (Path::IsSafeRelativeName).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

#include "foundation/path.h"
#include "foundation/tablica.h"

// recordText - the text of a field of N bytes: up to its zero byte or its end
template <std::size_t N>
std::string recordText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

// addIfMissing - append name to missing when dir + name is no readable file
void addIfMissing(TTablica1D<Path>& missing, const Path& dir, const std::string& name);

// walkLive - fn(record) for every live slot from one end while fn returns true
template <class I, class Table, class Fn>
void walkLive(Table& table, bool fromTop, Fn&& fn) {
    const long n = table.numitems();
    for (long k = 0; k < n; ++k) {
        const long slot = fromTop ? n - 1 - k : k;
        if (!table.isactive(slot)) {
            if (!table.allokie()) return;
            continue;
        }
        I rec{};
        table.read(&rec, slot);
        if (!table.allokie()) return;
        if (!fn(rec)) return;
    }
}

// forLiveFromTop - call fn with the record of every live slot, highest slot first
template <class I, class Table, class Fn>
void forLiveFromTop(Table& table, Fn&& fn) {
    walkLive<I>(table, true, [&](const I& rec) {
        fn(rec);
        return true;
    });
}

// forLiveInSlotOrder - call fn with the record of every live slot, lowest first, while it returns true
template <class I, class Table, class Fn>
void forLiveInSlotOrder(Table& table, Fn&& fn) {
    walkLive<I>(table, false, fn);
}
