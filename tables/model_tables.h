// model_tables.h - layouts of the group, firm, advertisement, promotion and
// stock table files (table ids 20, 40, 50, 2500, 170).
//
// Interface: branzahdr/branzaitem, firmhdr/firmitem, reklamahdr/reklamaitem,
// promhdr/promitem, stanhdr/stanitem.
//
// Contract: plain fixed-layout records shared byte for byte with the owner's
// manager program; every integer is int32 little-endian, every text a
// zero-terminated string of at most width - 1 bytes in Windows-1250. Reserved
// ranges are carried unchanged (zero in records the system creates). Sizes
// and offsets are pinned below.
#pragma once

#include <cstddef>
#include <cstdint>

// branzahdr - group header; the three trailing words are reserved
struct branzahdr {
    int32_t id;
    int32_t itemsnum;
    int32_t pgh_checksum1;
    int32_t pgh_checksum2;
    int32_t pgh_groupsnum;
};

// branzaitem - one goods group; slot 0 is the top of the tree
struct branzaitem {
    int32_t numid;
    char name[64];
    char name2[64];
    int32_t pgi_order;
    int32_t pgi_parent;
    char pgi_gif[80];
    char pgi_gif2[80];
};

// firmhdr - firm header
struct firmhdr {
    int32_t id;
    int32_t itemsnum;
};

// firmitem - one firm (producer); slot 0 is the firm of goods entered by hand
struct firmitem {
    int32_t numid;
    char name[64];
    char pfi_name2[64];
    char pfi_reserved[192];
    char pfi_email[64];
    char pfi_email2[64];
    char pfi_phone[32];
    char pfi_fax[32];
    char pfi_dir[128];
};

// reklamahdr - advertisement header: banner display ratio, one reserved word
struct reklamahdr {
    int32_t id;
    int32_t itemsnum;
    int32_t prh_ratio;
    int32_t prh_reserved;
};

// reklamaitem - one advertisement (banner)
struct reklamaitem {
    int32_t numid;
    char name[256];
    char pre_url[64];
    char pre_alt[128];
    int32_t pre_towar;
    char pre_gif[64];
    int32_t pre_position;
    int32_t pre_branza;
    char pre_linkkind;  // 's' URL, 't' goods card, 'b' group page, 'n' no link
    char pre_padding[3];
};

// promhdr - promotion header
struct promhdr {
    int32_t id;
    int32_t itemsnum;
};

// promitem - one goods on promotion; expiry in local seconds since 1970
struct promitem {
    int32_t numid;
    int32_t ppi_towar;
    int32_t ppi_type;
    int32_t ppi_expiry;
};

// stanhdr - stock header
struct stanhdr {
    int32_t id;
    int32_t itemsnum;
};

// stanitem - stock of goods slot numid; may be negative
struct stanitem {
    int32_t numid;
    int32_t psi_stan;
};

static_assert(sizeof(branzahdr) == 20);
static_assert(offsetof(branzahdr, id) == 0);
static_assert(offsetof(branzahdr, itemsnum) == 4);
static_assert(offsetof(branzahdr, pgh_checksum1) == 8);
static_assert(offsetof(branzahdr, pgh_checksum2) == 12);
static_assert(offsetof(branzahdr, pgh_groupsnum) == 16);

static_assert(sizeof(branzaitem) == 300);
static_assert(offsetof(branzaitem, numid) == 0);
static_assert(offsetof(branzaitem, name) == 4);
static_assert(offsetof(branzaitem, name2) == 68);
static_assert(offsetof(branzaitem, pgi_order) == 132);
static_assert(offsetof(branzaitem, pgi_parent) == 136);
static_assert(offsetof(branzaitem, pgi_gif) == 140);
static_assert(offsetof(branzaitem, pgi_gif2) == 220);

static_assert(sizeof(firmhdr) == 8);
static_assert(offsetof(firmhdr, id) == 0);
static_assert(offsetof(firmhdr, itemsnum) == 4);

static_assert(sizeof(firmitem) == 644);
static_assert(offsetof(firmitem, numid) == 0);
static_assert(offsetof(firmitem, name) == 4);
static_assert(offsetof(firmitem, pfi_name2) == 68);
static_assert(offsetof(firmitem, pfi_reserved) == 132);
static_assert(offsetof(firmitem, pfi_email) == 324);
static_assert(offsetof(firmitem, pfi_email2) == 388);
static_assert(offsetof(firmitem, pfi_phone) == 452);
static_assert(offsetof(firmitem, pfi_fax) == 484);
static_assert(offsetof(firmitem, pfi_dir) == 516);

static_assert(sizeof(reklamahdr) == 16);
static_assert(offsetof(reklamahdr, id) == 0);
static_assert(offsetof(reklamahdr, itemsnum) == 4);
static_assert(offsetof(reklamahdr, prh_ratio) == 8);
static_assert(offsetof(reklamahdr, prh_reserved) == 12);

static_assert(sizeof(reklamaitem) == 532);
static_assert(offsetof(reklamaitem, numid) == 0);
static_assert(offsetof(reklamaitem, name) == 4);
static_assert(offsetof(reklamaitem, pre_url) == 260);
static_assert(offsetof(reklamaitem, pre_alt) == 324);
static_assert(offsetof(reklamaitem, pre_towar) == 452);
static_assert(offsetof(reklamaitem, pre_gif) == 456);
static_assert(offsetof(reklamaitem, pre_position) == 520);
static_assert(offsetof(reklamaitem, pre_branza) == 524);
static_assert(offsetof(reklamaitem, pre_linkkind) == 528);
static_assert(offsetof(reklamaitem, pre_padding) == 529);

static_assert(sizeof(promhdr) == 8);
static_assert(offsetof(promhdr, id) == 0);
static_assert(offsetof(promhdr, itemsnum) == 4);

static_assert(sizeof(promitem) == 16);
static_assert(offsetof(promitem, numid) == 0);
static_assert(offsetof(promitem, ppi_towar) == 4);
static_assert(offsetof(promitem, ppi_type) == 8);
static_assert(offsetof(promitem, ppi_expiry) == 12);

static_assert(sizeof(stanhdr) == 8);
static_assert(offsetof(stanhdr, id) == 0);
static_assert(offsetof(stanhdr, itemsnum) == 4);

static_assert(sizeof(stanitem) == 8);
static_assert(offsetof(stanitem, numid) == 0);
static_assert(offsetof(stanitem, psi_stan) == 4);
