// picturelist.h - the lists of missing pictures that the table classes give
// the servers, so that they can ask the manager for those files.
//
// Interface:
//   recordText(field)                     the text of a fixed-width record field
//   addIfMissing(missing, dir, field)     appends the field's name when no
//                                         file dir + name can be opened
//   forLiveFromTop<I>(table, fn)          fn(record) for every live slot, the
//                                         highest first; a failed read ends it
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

// forLiveFromTop - call fn with the record of every live slot, highest slot first
template <class I, class Table, class Fn>
void forLiveFromTop(Table& table, Fn&& fn) {
    for (long slot = table.numitems() - 1; slot >= 0; --slot) {
        if (!table.isactive(slot)) {
            if (!table.allokie()) return;
            continue;
        }
        I rec{};
        table.read(&rec, slot);
        if (!table.allokie()) return;
        fn(rec);
    }
}
