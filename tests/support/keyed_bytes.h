// keyed_bytes.h - keyed table files (club members 30, orders 70, order lines
// 80) laid out byte by byte for tests, from the documented offsets only.
//
// Keyed header, 16 bytes: id, itemsnum, SlaveVal at 8, LastUsedID at 12.
// Club records (416 bytes): numid, stamp at 4, ID at 8, login at 12.
// Orders (1696 bytes): numid, ID at 4, stamp at 8, name at 84.
// Order lines (32 bytes): numid, ID at 4, stamp at 8, order reference at 12.
//
// Interface:
//   KeyedRec{id, stamp, text, order}   one live slot (text: a club login or
//                                      an order name; order: a line's order)
//   FreeKeyedSlot()                    a free slot
//   keyedFile(table, recs, slaveVal, lastUsed)   the file image, slot i = recs[i]
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tests/support/table_bytes.h"

namespace tablebytes {

// KeyedRec - one slot of a keyed file
struct KeyedRec {
    int32_t id = 0;
    int32_t stamp = 0;
    std::string text;
    int32_t order = 0;
    bool free = false;
};

// FreeKeyedSlot - a slot freed by a deletion
inline KeyedRec FreeKeyedSlot() {
    KeyedRec r;
    r.free = true;
    return r;
}

// keyedFile - a keyed file image of table 30, 70 or 80
inline Bytes keyedFile(int32_t table, const std::vector<KeyedRec>& recs, int32_t slaveVal, int32_t lastUsed) {
    const std::size_t size = table == 30 ? 416 : table == 70 ? 1696 : 32;
    const std::size_t idAt = table == 30 ? 8 : 4, stampAt = table == 30 ? 4 : 8;
    TableBytes t(16, size, table);
    t.put32(8, slaveVal);
    t.put32(12, lastUsed);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const KeyedRec& r = recs[i];
        if (r.free) {
            t.freeSlot(static_cast<int>(i));
            continue;
        }
        std::size_t at = t.live(static_cast<int>(i));
        t.put32(at + idAt, r.id);
        t.put32(at + stampAt, r.stamp);
        if (table == 80)
            t.put32(at + 12, r.order);
        else
            t.putText(at + (table == 30 ? 12 : 84), r.text);
    }
    return t.image();
}

}  // namespace tablebytes
