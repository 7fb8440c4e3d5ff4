// trupdate.h - the manager's edits of one table: the edit item, the edit
// list and its reception, and their application to a table file.
//
// Interface:
//   TransItem<H, I>                one edit: a chunk whose type is the
//                                  operation (3 write a record, 4 delete a
//                                  slot, 6 write the header) and whose payload
//                                  is its operand; new items are empty
//   TABLICATRUPDATE<H, I, N>       the edits of one table, in order
//     recv(sock, flags)            a head chunk, then, when its type is 7, as
//                                  many items as its int32 count says: 0 when
//                                  everything arrived, negative otherwise
//   trupdate(table, list)          applies every item in list order; the
//                                  number of items
//   trans_itemupdate(table, item)  applies one item
//
// Contract: a head that is not of type 7 receives nothing, leaves the list
// as it was and counts as received. An item may carry at most the larger of
// a header and a record (kEditItemMax), and the list grows one item per item
// received, so an announced count is never trusted for memory; the first
// item that does not arrive ends the reception (the stream is out of step
// from there), each item not received counting -1. A head of type 7 too
// short for its count, or with a negative count, is a failed reception (-1).
// Applying: a record goes through the table's virtual write at the slot of
// its first field, a deletion through its virtual del, a header through
// writeheader (which stores the table's own id and slot count). An item
// whose payload is shorter than what its type calls for, a record naming a
// negative slot, and items of other types change nothing. The outcome of
// each table operation is the table's own (allokie, error text); it is not
// examined here.
#pragma once

#include <algorithm>
#include <cstring>

#include "foundation/tablica.h"
#include "tables/templ.h"
#include "transfer/chunk.h"

// TransItem - one edit of a table of header H and record I
template <class H, class I>
class TransItem : public Chunk {
  public:
    // TransItem - an empty item (size 0, type 0)
    TransItem() : Chunk(0, ChTypeEmpty) {}
};

// TABLICATRUPDATE - the edit list of a table of header H, record I and id N
template <class H, class I, int N>
class TABLICATRUPDATE : public TTablica1D<TransItem<H, I>> {
  public:
    // kEditItemMax - the largest payload an item may carry
    static constexpr int kEditItemMax = static_cast<int>(std::max(sizeof(H), sizeof(I)));

    // TABLICATRUPDATE - an empty list: capacity 100, growth step 1000
    TABLICATRUPDATE() : TTablica1D<TransItem<H, I>>(100, 1000) {}

    // recv - the head chunk, then its items into elements 0, 1, ...; the sum of the results
    int recv(unsigned sock, int flags) {
        Chunk head(0, ChTypePlain);
        if (head.recv(sock, flags) != 0) return -1;
        if (head.GetType() != ChTypeCount) return 0;
        if (head.Size() < 4 || head.as_int()[0] < 0) return -1;
        const int count = head.as_int()[0];
        AllowedTypes any(ChTypeEmpty);
        any.ClearFrom(0);  // the empty set accepts every type
        for (int i = 0; i < count; ++i) {
            TransItem<H, I> item;
            if (item.recv(sock, any, kEditItemMax, flags) != 0) return -(count - i);
            (*this)[i] = item;
        }
        return 0;
    }
};

// trans_itemupdate - apply one edit item to the table
template <class H, class I, int N>
void trans_itemupdate(PLIKTABLICA2<H, I, N>& table, const TransItem<H, I>& item) {
    const char* payload = item;
    switch (item.GetType()) {
        case ChTypeEditWrite: {
            if (item.Size() < static_cast<int>(sizeof(I))) return;
            I rec;
            std::memcpy(static_cast<void*>(&rec), payload, sizeof rec);
            if (rec.numid < 0) return;
            table.write(&rec, rec.numid);
            return;
        }
        case ChTypeEditDelete:
            if (item.Size() < 4) return;
            table.del(item.as_int()[0]);
            return;
        case ChTypeEditHeader: {
            if (item.Size() < static_cast<int>(sizeof(H))) return;
            H h;
            std::memcpy(static_cast<void*>(&h), payload, sizeof h);
            table.writeheader(&h);
            return;
        }
        default:
            return;
    }
}

// trupdate - apply every item of the list in order; the number of items
template <class H, class I, int N>
int trupdate(PLIKTABLICA2<H, I, N>& table, TABLICATRUPDATE<H, I, N>& list) {
    const int n = list.Numitem();
    for (int i = 0; i < n; ++i) trans_itemupdate(table, list[i]);
    return n;
}
