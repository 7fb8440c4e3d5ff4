// templ_header.h - where a table header keeps its id and its slot count.
//
// Interface: TableHeaderTrait<H>::id(h), ::itemsnum(h), ::kItemsnumOffset.
//
// Contract: every table header holds the table id (int32) at offset 0 and
// the slot count (int32) at offset 4, except the goods header, whose count
// sits at offset 12 behind two reserved words. The table template reaches
// both words only through this trait; the offsets are checked here at
// compile time, so a header type whose layout disagrees does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/model_goods.h"

// TableHeaderTrait - the id and slot-count words of header type H
template <class H>
struct TableHeaderTrait {
    static constexpr std::size_t kItemsnumOffset = 4;

    // id - the table id word
    static int32_t& id(H& h) { return h.id; }
    // itemsnum - the slot count word
    static int32_t& itemsnum(H& h) { return h.itemsnum; }
};

// the goods header: the count behind pth_checksum1 and pth_checksum2
template <>
struct TableHeaderTrait<towarhdr> {
    static constexpr std::size_t kItemsnumOffset = 12;

    static int32_t& id(towarhdr& h) { return h.id; }
    static int32_t& itemsnum(towarhdr& h) { return h.itemsnum; }
};

// checkTableHeader - compile-time check that H has the words where its trait says
template <class H>
constexpr bool checkTableHeader() {
    static_assert(offsetof(H, id) == 0, "table id must open the header");
    static_assert(offsetof(H, itemsnum) == TableHeaderTrait<H>::kItemsnumOffset,
                  "slot count not where the trait says");
    return true;
}
