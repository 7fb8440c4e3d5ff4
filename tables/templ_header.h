// templ_header.h - where a table header keeps its id and its slot count.
//
// Interface: TableHeaderTrait<H>::id(h), ::itemsnum(h), ::kItemsnumOffset.
//
// Contract: a table header holds the table id (int32) at offset 0 and, unless
// its model says otherwise, the slot count (int32) at offset 4. A header that
// keeps its count elsewhere specialises this trait beside its own layout
// (the goods header does, in model_goods.h), so the table code here knows no
// single table. The table template reaches both words only through this
// trait; the offsets are checked at compile time, so a header type whose
// layout disagrees with its trait does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

// TableHeaderTrait - the id and slot-count words of header type H
template <class H>
struct TableHeaderTrait {
    static constexpr std::size_t kItemsnumOffset = 4;

    // id - the table id word
    static int32_t& id(H& h) { return h.id; }
    // itemsnum - the slot count word
    static int32_t& itemsnum(H& h) { return h.itemsnum; }
};

// checkTableHeader - compile-time check that H has the words where its trait says
template <class H>
constexpr bool checkTableHeader() {
    static_assert(offsetof(H, id) == 0, "table id must open the header");
    static_assert(offsetof(H, itemsnum) == TableHeaderTrait<H>::kItemsnumOffset,
                  "slot count not where the trait says");
    return true;
}
