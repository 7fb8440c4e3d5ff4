// model_goods.h - layouts of the goods table file (table id 10).
//
// Interface: rabat_info (purchase-discount table), towarhdr (3200-byte
// header), towaritem (2372-byte record), and where the goods header keeps
// its slot count (TableHeaderTrait<towarhdr>).
//
// Contract: plain fixed-layout records shared byte for byte with the owner's
// manager program; every integer is int32 little-endian, every text a
// zero-terminated string of at most width - 1 bytes in Windows-1250. Records
// are copied as whole blocks, so the reserved ranges travel unchanged. Sizes
// and offsets are pinned below; a change that moves a byte does not compile.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/templ_header.h"

// rabat_info - purchase discount: thresholds (hundredths, ascending), rates (1/10000)
struct rabat_info {
    int32_t prog[5];
    int32_t rabat[5];
};

// towarhdr - goods header; itemsnum sits behind the two reserved checksums
struct towarhdr {
    int32_t id;
    int32_t pth_checksum1;
    int32_t pth_checksum2;
    int32_t itemsnum;
    rabat_info pth_rabat;
    char pth_cardnames[10][44];
    char pth_rodzpl_names[5][44];
    char pth_rodztr_names[5][44];
    char pth_rodzpl_names2[5][44];
    char pth_rodztr_names2[5][44];
    int32_t pth_rodztr_rates[5];
    char pth_reserved[40];
    char pth_promtitle[4][60];
    char pth_promtitle2[4][60];
    char pth_promgif[4][80];
    char pth_prombutton[4][80];
    char pth_promgif2[4][80];
    char pth_prombutton2[4][80];
    int32_t pth_promnum;
};

// the goods header keeps its slot count behind pth_checksum1 and pth_checksum2
template <>
struct TableHeaderTrait<towarhdr> {
    static constexpr std::size_t kItemsnumOffset = 12;

    static int32_t& id(towarhdr& h) { return h.id; }
    static int32_t& itemsnum(towarhdr& h) { return h.itemsnum; }
};

// towaritem - one goods record
struct towaritem {
    int32_t numid;
    char name[256];
    char name2[256];
    char pri_code[64];
    int32_t pti_price;
    int32_t pti_price2;
    int32_t pti_branza;
    int32_t pti_imnum;
    int32_t pti_imfirm;
    int32_t pti_vat;
    int32_t pti_rabatklub;
    char pti_info[256];
    char pti_info2[256];
    char pti_giffilename[192];
    char pti_namegif[192];
    char pti_namegif2[192];
    char pti_text1[80];
    char pti_text1_2[80];
    char pti_text2[80];
    char pti_text2_2[80];
    char pti_linktopage[128];
    char pti_mediafile[192];
    char pti_rodzpl[8];  // digit characters "0".."4"; may fill all 8 bytes
    int32_t pti_rodztr[5];
    int32_t pti_flags;
    int32_t pti_stan;
};

static_assert(sizeof(rabat_info) == 40);
static_assert(offsetof(rabat_info, prog) == 0);
static_assert(offsetof(rabat_info, rabat) == 20);

static_assert(sizeof(towarhdr) == 3200);
static_assert(offsetof(towarhdr, id) == 0);
static_assert(offsetof(towarhdr, pth_checksum1) == 4);
static_assert(offsetof(towarhdr, pth_checksum2) == 8);
static_assert(offsetof(towarhdr, itemsnum) == 12);
static_assert(offsetof(towarhdr, pth_rabat) == 16);
static_assert(offsetof(towarhdr, pth_cardnames) == 56);
static_assert(offsetof(towarhdr, pth_rodzpl_names) == 496);
static_assert(offsetof(towarhdr, pth_rodztr_names) == 716);
static_assert(offsetof(towarhdr, pth_rodzpl_names2) == 936);
static_assert(offsetof(towarhdr, pth_rodztr_names2) == 1156);
static_assert(offsetof(towarhdr, pth_rodztr_rates) == 1376);
static_assert(offsetof(towarhdr, pth_reserved) == 1396);
static_assert(offsetof(towarhdr, pth_promtitle) == 1436);
static_assert(offsetof(towarhdr, pth_promtitle2) == 1676);
static_assert(offsetof(towarhdr, pth_promgif) == 1916);
static_assert(offsetof(towarhdr, pth_prombutton) == 2236);
static_assert(offsetof(towarhdr, pth_promgif2) == 2556);
static_assert(offsetof(towarhdr, pth_prombutton2) == 2876);
static_assert(offsetof(towarhdr, pth_promnum) == 3196);

static_assert(sizeof(towaritem) == 2372);
static_assert(offsetof(towaritem, numid) == 0);
static_assert(offsetof(towaritem, name) == 4);
static_assert(offsetof(towaritem, name2) == 260);
static_assert(offsetof(towaritem, pri_code) == 516);
static_assert(offsetof(towaritem, pti_price) == 580);
static_assert(offsetof(towaritem, pti_price2) == 584);
static_assert(offsetof(towaritem, pti_branza) == 588);
static_assert(offsetof(towaritem, pti_imnum) == 592);
static_assert(offsetof(towaritem, pti_imfirm) == 596);
static_assert(offsetof(towaritem, pti_vat) == 600);
static_assert(offsetof(towaritem, pti_rabatklub) == 604);
static_assert(offsetof(towaritem, pti_info) == 608);
static_assert(offsetof(towaritem, pti_info2) == 864);
static_assert(offsetof(towaritem, pti_giffilename) == 1120);
static_assert(offsetof(towaritem, pti_namegif) == 1312);
static_assert(offsetof(towaritem, pti_namegif2) == 1504);
static_assert(offsetof(towaritem, pti_text1) == 1696);
static_assert(offsetof(towaritem, pti_text1_2) == 1776);
static_assert(offsetof(towaritem, pti_text2) == 1856);
static_assert(offsetof(towaritem, pti_text2_2) == 1936);
static_assert(offsetof(towaritem, pti_linktopage) == 2016);
static_assert(offsetof(towaritem, pti_mediafile) == 2144);
static_assert(offsetof(towaritem, pti_rodzpl) == 2336);
static_assert(offsetof(towaritem, pti_rodztr) == 2344);
static_assert(offsetof(towaritem, pti_flags) == 2364);
static_assert(offsetof(towaritem, pti_stan) == 2368);
