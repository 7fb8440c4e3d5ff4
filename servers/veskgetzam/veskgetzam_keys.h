// veskgetzam_keys.h - the manager's new keys for the orders and order lines,
// and its values of their synchronisations, kept on the disk from the moment
// they arrive until the order files carry them.
//
// Interface:
//   kPendingKeysFile         "noweklucze.dat" in the update directory
//   PendingKeysHead          the file's head: {int32 tag kPendingKeysTag,
//                            int32 order pairs, int32 order-line pairs,
//                            int32 orders' value, int32 order lines' value}
//   PendingKeyPair           one pair: {int32 old key, int32 new key}
//   PendingValues            the manager's value of each file's
//                            synchronisation; 0 where none arrived
//   savePendingKeys(orders, lines, values)  the pairs and values as the
//                            file's whole new content, synced; true when it
//                            is on the disk
//   loadPendingKeys(orders, lines, values)  1 the pairs and values of a
//                            whole file; 0 no file; -1 a file of another
//                            form (left as it is)
//   removePendingKeys()      the file removed, the removal on the disk
//
// Layout: the 20-byte head, then the order pairs, then the order-line
// pairs, 8 bytes each; every integer int32 little-endian. A file is whole
// when its tag is kPendingKeysTag, both counts lie between 0 and
// kPendingKeysMax and its length is exactly that of the head and the pairs.
// A file an earlier version left (tag kPendingKeysOldTag, a 12-byte head
// without the values) is read as well, with both values 0.
//
// Contract: the file is replaced whole (foundation/replacefile.h: a synced
// temporary file renamed in, the folder synced), so a kill or a power loss
// leaves the previous content or the new one. The order exchange writes it
// empty as it begins to synchronise, again as soon as the new keys of a
// synchronisation have arrived and before that synchronisation stores the
// manager's value, and removes it once both files carry the keys and are
// synced (veskgetzam.h): a file found at the start of an exchange means the
// one before it was cut short.
#pragma once

#include <cstdint>

#include "transfer/zambrigge.h"

inline constexpr char kPendingKeysFile[] = "noweklucze.dat";
inline constexpr int32_t kPendingKeysTag = 0x325a4b56;     // "VKZ2"
inline constexpr int32_t kPendingKeysOldTag = 0x315a4b56;  // "VKZ1"
inline constexpr int32_t kPendingKeysMax = 1 << 24;

// PendingKeysHead - what the file holds before its pairs
struct PendingKeysHead {
    int32_t tag;
    int32_t orders;
    int32_t lines;
    int32_t ordersval;
    int32_t linesval;
};
static_assert(sizeof(PendingKeysHead) == 20);

// PendingKeyPair - one key and the key the manager gave its record
struct PendingKeyPair {
    int32_t oldkey;
    int32_t newkey;
};
static_assert(sizeof(PendingKeyPair) == 8);

// PendingValues - the manager's value of each synchronisation, 0 for none
struct PendingValues {
    int32_t orders = 0;
    int32_t lines = 0;
};

// savePendingKeys - the pairs and values on the disk; true when written
bool savePendingKeys(const KeyPairs& orders, const KeyPairs& lines, const PendingValues& values);

// loadPendingKeys - 1 read whole, 0 no file, -1 not a file of ours
int loadPendingKeys(KeyPairs& orders, KeyPairs& lines, PendingValues& values);

// removePendingKeys - the file gone, on the disk too
void removePendingKeys();
