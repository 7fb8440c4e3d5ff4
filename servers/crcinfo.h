// crcinfo.h - the checksum record the reset and update exchanges send before
// and after the manager's edits, so that both ends can tell whether their
// copies of the five manager-owned tables are equal.
//
// Interface:
//   crcinfo                      24 bytes: goods, groups, 0, firms,
//                                advertisements, promotions (int32 each)
//   ChCrcInfo                    the record as a chunk of type 12
//   tableChecksums(goods, groups, firms, reklamy, prom)
//                                the record of the five open tables
//
// Contract: each value is calcallcrc of its table (tables/templ_crc.h):
// 0..34832, or -1 when that table could not be read, sent as it is. The
// third word is always 0 (the club members are compared by their own
// synchronisation, not by a checksum).
#pragma once

#include <cstddef>
#include <cstdint>

#include "transfer/inchunks.h"

class TOWARDB;
class BRANZADB;
class FIRMDB;
class REKLAMADB;
class PROMDB;

// crcinfo - the checksums of the five tables
struct crcinfo {
    int32_t pci_towar;
    int32_t pci_branza;
    int32_t pci_zero;
    int32_t pci_firma;
    int32_t pci_reklama;
    int32_t pci_prom;
};
static_assert(sizeof(crcinfo) == 24);
static_assert(offsetof(crcinfo, pci_towar) == 0);
static_assert(offsetof(crcinfo, pci_branza) == 4);
static_assert(offsetof(crcinfo, pci_zero) == 8);
static_assert(offsetof(crcinfo, pci_firma) == 12);
static_assert(offsetof(crcinfo, pci_reklama) == 16);
static_assert(offsetof(crcinfo, pci_prom) == 20);

using ChCrcInfo = TChunkSingle<crcinfo, ChTypeCrcInfo>;

// tableChecksums - the checksum record of the five tables
crcinfo tableChecksums(TOWARDB& goods, BRANZADB& groups, FIRMDB& firms, REKLAMADB& reklamy, PROMDB& prom);
