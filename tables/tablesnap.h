// tablesnap.h - reading a table file that must not be written: no lock file,
// no creation, no header rewrite on close.
//
// Interface:
//   readLiveRecords<H, I, HID>(path, fn)   fn(record) for every live slot,
//                                          lowest first; the slot count the
//                                          header gives, or -1 when the file
//                                          is not this table
//
// Contract: the file is opened for reading only, through the table files in
// force (table_files.h), and closed before the call returns; a missing file,
// another table id, a header shorter than H or a negative slot count give -1
// and call fn for nothing. A slot that
// cannot be read is where the file ends: the walk stops there, whatever
// count the header claims. Another process writing meanwhile may or may not
// be seen; every record handed to fn is whole.
#pragma once

#include "tables/table_files.h"
#include "tables/templ_header.h"
#include "tables/templ_io.h"

// readLiveRecords - every live record of a table file opened read-only; the slot count or -1
template <class H, class I, int HID, class Fn>
long readLiveRecords(const char* path, Fn&& fn) {
    if (path == nullptr) return -1;
    TableHandlePtr f = CurrentTableFiles().OpenRead(path);
    if (!f) return -1;
    H h;
    if (!tableSeek(f.get(), 0, sizeof h) || !tableReadBlock(f.get(), &h, sizeof h)) return -1;
    if (TableHeaderTrait<H>::id(h) != HID || TableHeaderTrait<H>::itemsnum(h) < 0) return -1;
    const long slots = TableHeaderTrait<H>::itemsnum(h);
    for (long i = 0; i < slots; ++i) {
        long long at = 0;
        I rec;
        if (!tableSlotOffset(sizeof(H), sizeof(I), i, at) || !tableSeek(f.get(), at, sizeof rec) ||
            !tableReadBlock(f.get(), &rec, sizeof rec))
            break;
        if (rec.numid == i) fn(rec);
    }
    return slots;
}
