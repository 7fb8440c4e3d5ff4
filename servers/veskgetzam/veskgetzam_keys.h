// veskgetzam_keys.h - the manager's new keys for the orders and order lines,
// and its values of their synchronisations, kept on the disk from the moment
// they arrive until the order files carry them.
//
// Interface:
//   kPendingKeysFile         "noweklucze.dat" in the update directory
//   PendingKeysHead          the file's head: {int32 tag kPendingKeysTag,
//                            int32 order pairs, int32 order-line pairs,
//                            int32 orders' value, int32 order lines' value,
//                            int32 order lines in doubt}
//   PendingKeyPair           one pair: {int32 old key, int32 new key}
//   PendingValues            the manager's value of each file's
//                            synchronisation; 0 where none arrived
//   PendingKeys              the file's whole content: both files' pairs,
//                            the values, and the temporary keys of the order
//                            lines in doubt (sent to the manager, their new
//                            keys not yet here)
//   savePendingKeys(keys, folderNow)  keys as the file's whole new content;
//                            true when it is in place; with folderNow false
//                            the folder is left for the caller to sync
//                            (syncDirectoryOf(kPendingKeysFile))
//   loadPendingKeys(keys)    1 the content of a whole file; 0 no file; -1 a
//                            file of another form (left as it is)
//   removePendingKeys()      the file removed, the removal on the disk
//
// Layout: the 24-byte head, then the order pairs, then the order-line
// pairs, 8 bytes each, then the keys of the order lines in doubt, 4 bytes
// each; every integer int32 little-endian. A file is whole when its tag is
// kPendingKeysTag, every count lies between 0 and kPendingKeysMax and its
// length is exactly that of the head, the pairs and the keys. Files earlier
// versions left are read as well, with nothing in doubt: tag
// kPendingKeysTwoTag (a 20-byte head without the count in doubt) and tag
// kPendingKeysOldTag (a 12-byte head without the values either; both 0).
//
// Contract: the file is replaced whole (foundation/replacefile.h: a synced
// temporary file renamed in, the folder synced), so a kill or a power loss
// leaves the previous content or the new one. The order exchange writes it
// without pairs as it begins to synchronise (the keys in doubt kept), again
// with the order lines' temporary keys in doubt before it sends the lines
// the manager asked for (the folder synced once they are sent, before their
// new keys can arrive), again as soon as the new keys of a synchronisation
// have arrived and before that synchronisation stores the manager's value,
// and removes it once both files carry the keys and are
// synced (veskgetzam.h): a file found at the start of an exchange means the
// one before it was cut short.
#pragma once

#include <cstdint>
#include <vector>

#include "transfer/zambrigge.h"

inline constexpr char kPendingKeysFile[] = "noweklucze.dat";
inline constexpr int32_t kPendingKeysTag = 0x335a4b56;     // "VKZ3"
inline constexpr int32_t kPendingKeysTwoTag = 0x325a4b56;  // "VKZ2"
inline constexpr int32_t kPendingKeysOldTag = 0x315a4b56;  // "VKZ1"
inline constexpr int32_t kPendingKeysMax = 1 << 24;

// PendingKeysHead - what the file holds before its pairs
struct PendingKeysHead {
    int32_t tag;
    int32_t orders;
    int32_t lines;
    int32_t ordersval;
    int32_t linesval;
    int32_t doubtful;
};
static_assert(sizeof(PendingKeysHead) == 24);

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

// PendingKeys - what the file holds
struct PendingKeys {
    KeyPairs orders;
    KeyPairs lines;
    PendingValues values;
    std::vector<int32_t> doubtful;  // temporary keys of order lines in doubt
};

// savePendingKeys - the content in place (the folder synced unless left to the caller); true when written
bool savePendingKeys(const PendingKeys& keys, bool folderNow = true);

// loadPendingKeys - 1 read whole, 0 no file, -1 not a file of ours
int loadPendingKeys(PendingKeys& keys);

// removePendingKeys - the file gone, on the disk too
void removePendingKeys();
