// model_keyed.h - layouts of the keyed table files: club members (table id
// 30), orders (70) and order lines (80).
//
// Interface: happyklhdr, zamowieniehdr, elemzamhdr (16-byte keyed headers),
// happyklitem, zamowienieitem, elemzamitem.
//
// Contract: plain fixed-layout records shared byte for byte with the owner's
// manager program; every integer is int32 little-endian. The keyed header
// adds the last synchronisation stamp (SlaveVal) and the highest master ID
// handed out (LastUsedID). Club records hold the stamp at offset 4 and the ID
// at 8; orders and order lines the ID at 4 and the stamp at 8: code reaches
// them by name only. Order texts are stored as the browser posted them.
#pragma once

#include <cstddef>
#include <cstdint>

// happyklhdr - club-member header
struct happyklhdr {
    int32_t id;
    int32_t itemsnum;
    int32_t SlaveVal;
    int32_t LastUsedID;
};

// zamowieniehdr - order header
struct zamowieniehdr {
    int32_t id;
    int32_t itemsnum;
    int32_t SlaveVal;
    int32_t LastUsedID;
};

// elemzamhdr - order-line header
struct elemzamhdr {
    int32_t id;
    int32_t itemsnum;
    int32_t SlaveVal;
    int32_t LastUsedID;
};

// happyklitem - one club member; stamp before ID
struct happyklitem {
    int32_t numid;
    int32_t stamp;
    int32_t ID;
    char phi_login[32];
    char phi_name[128];
    char phi_password[16];
    char phi_phone[16];
    char phi_nip[16];
    char phi_address[196];
};

// zamowienieitem - one order; ID before stamp
struct zamowienieitem {
    int32_t numid;
    int32_t ID;
    int32_t stamp;
    int32_t pzi_nrlen;
    char pzi_kind[32];
    int32_t pzi_date;
    int32_t pzi_rabat;
    int32_t pzi_rabatklub;
    int32_t pzi_netto;
    int32_t pzi_vat;
    int32_t pzi_transport;
    int32_t pzi_total;
    int32_t pzi_firm;
    int32_t pzi_member;
    char pzi_name[250];
    char pzi_address[250];
    char pzi_phone[30];
    char pzi_email[64];
    char pzi_nip[16];
    char pzi_card[1002];
};

// elemzamitem - one order line; pei_order is the ID of its order
struct elemzamitem {
    int32_t numid;
    int32_t ID;
    int32_t stamp;
    int32_t pei_order;
    int32_t pei_towar;
    int32_t pei_qty;
    int32_t pei_rodzpl;
    int32_t pei_rodztr;
};

static_assert(sizeof(happyklhdr) == 16);
static_assert(offsetof(happyklhdr, id) == 0);
static_assert(offsetof(happyklhdr, itemsnum) == 4);
static_assert(offsetof(happyklhdr, SlaveVal) == 8);
static_assert(offsetof(happyklhdr, LastUsedID) == 12);
static_assert(sizeof(zamowieniehdr) == 16);
static_assert(offsetof(zamowieniehdr, id) == 0);
static_assert(offsetof(zamowieniehdr, itemsnum) == 4);
static_assert(offsetof(zamowieniehdr, SlaveVal) == 8);
static_assert(offsetof(zamowieniehdr, LastUsedID) == 12);
static_assert(sizeof(elemzamhdr) == 16);
static_assert(offsetof(elemzamhdr, id) == 0);
static_assert(offsetof(elemzamhdr, itemsnum) == 4);
static_assert(offsetof(elemzamhdr, SlaveVal) == 8);
static_assert(offsetof(elemzamhdr, LastUsedID) == 12);

static_assert(sizeof(happyklitem) == 416);
static_assert(offsetof(happyklitem, numid) == 0);
static_assert(offsetof(happyklitem, stamp) == 4);
static_assert(offsetof(happyklitem, ID) == 8);
static_assert(offsetof(happyklitem, phi_login) == 12);
static_assert(offsetof(happyklitem, phi_name) == 44);
static_assert(offsetof(happyklitem, phi_password) == 172);
static_assert(offsetof(happyklitem, phi_phone) == 188);
static_assert(offsetof(happyklitem, phi_nip) == 204);
static_assert(offsetof(happyklitem, phi_address) == 220);

static_assert(sizeof(zamowienieitem) == 1696);
static_assert(offsetof(zamowienieitem, numid) == 0);
static_assert(offsetof(zamowienieitem, ID) == 4);
static_assert(offsetof(zamowienieitem, stamp) == 8);
static_assert(offsetof(zamowienieitem, pzi_nrlen) == 12);
static_assert(offsetof(zamowienieitem, pzi_kind) == 16);
static_assert(offsetof(zamowienieitem, pzi_date) == 48);
static_assert(offsetof(zamowienieitem, pzi_rabat) == 52);
static_assert(offsetof(zamowienieitem, pzi_rabatklub) == 56);
static_assert(offsetof(zamowienieitem, pzi_netto) == 60);
static_assert(offsetof(zamowienieitem, pzi_vat) == 64);
static_assert(offsetof(zamowienieitem, pzi_transport) == 68);
static_assert(offsetof(zamowienieitem, pzi_total) == 72);
static_assert(offsetof(zamowienieitem, pzi_firm) == 76);
static_assert(offsetof(zamowienieitem, pzi_member) == 80);
static_assert(offsetof(zamowienieitem, pzi_name) == 84);
static_assert(offsetof(zamowienieitem, pzi_address) == 334);
static_assert(offsetof(zamowienieitem, pzi_phone) == 584);
static_assert(offsetof(zamowienieitem, pzi_email) == 614);
static_assert(offsetof(zamowienieitem, pzi_nip) == 678);
static_assert(offsetof(zamowienieitem, pzi_card) == 694);

static_assert(sizeof(elemzamitem) == 32);
static_assert(offsetof(elemzamitem, numid) == 0);
static_assert(offsetof(elemzamitem, ID) == 4);
static_assert(offsetof(elemzamitem, stamp) == 8);
static_assert(offsetof(elemzamitem, pei_order) == 12);
static_assert(offsetof(elemzamitem, pei_towar) == 16);
static_assert(offsetof(elemzamitem, pei_qty) == 20);
static_assert(offsetof(elemzamitem, pei_rodzpl) == 24);
static_assert(offsetof(elemzamitem, pei_rodztr) == 28);
