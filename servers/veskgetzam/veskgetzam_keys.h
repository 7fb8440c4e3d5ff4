// veskgetzam_keys.h - the manager's new keys for the orders and order lines,
// kept on the disk from the moment they arrive until the order files carry
// them.
//
// Interface:
//   kPendingKeysFile         "noweklucze.dat" in the update directory
//   PendingKeysHead          the file's head: {int32 tag kPendingKeysTag,
//                            int32 order pairs, int32 order-line pairs}
//   PendingKeyPair           one pair: {int32 old key, int32 new key}
//   savePendingKeys(reg)     the registry's pairs (orders, then lines) as the
//                            file's whole new content, synced; true when it
//                            is on the disk
//   loadPendingKeys(orders, lines)  1 the pairs of a whole file; 0 no file;
//                            -1 a file of another form (left as it is)
//   removePendingKeys()      the file removed, the removal on the disk
//
// Layout: the 12-byte head, then the order pairs, then the order-line
// pairs, 8 bytes each; every integer int32 little-endian. A file is whole
// when its tag is kPendingKeysTag, both counts lie between 0 and
// kPendingKeysMax and its length is exactly that of the head and the pairs.
//
// Contract: the file is replaced whole (foundation/replacefile.h: a synced
// temporary file renamed in, the folder synced), so a kill or a power loss
// leaves the previous content or the new one. The order exchange writes it
// as soon as the new keys of a synchronisation have arrived and before that
// synchronisation stores the manager's value, and removes it once both files
// carry the keys and are synced (veskgetzam.h).
#pragma once

#include <cstdint>

#include "transfer/zambrigge.h"

inline constexpr char kPendingKeysFile[] = "noweklucze.dat";
inline constexpr int32_t kPendingKeysTag = 0x315a4b56;  // "VKZ1"
inline constexpr int32_t kPendingKeysMax = 1 << 24;

// PendingKeysHead - what the file holds before its pairs
struct PendingKeysHead {
    int32_t tag;
    int32_t orders;
    int32_t lines;
};
static_assert(sizeof(PendingKeysHead) == 12);

// PendingKeyPair - one key and the key the manager gave its record
struct PendingKeyPair {
    int32_t oldkey;
    int32_t newkey;
};
static_assert(sizeof(PendingKeyPair) == 8);

// savePendingKeys - the registry's pairs on the disk; true when written
bool savePendingKeys(const ZamowieniaKeyUpdateRegistry& reg);

// loadPendingKeys - 1 read whole, 0 no file, -1 not a file of ours
int loadPendingKeys(KeyPairs& orders, KeyPairs& lines);

// removePendingKeys - the file gone, on the disk too
void removePendingKeys();
