// zambrigge.h - ZamowieniaKeyUpdateRegistry: the one registry of a program
// that renumbers orders and order lines to the keys the manager gave them.
//
// Interface:
//   ZamowieniaKeyUpdateRegistry(orders, lines)   the two files' paths
//   TakeOrderKeys(old, fresh), TakeLineKeys(old, fresh)
//                        replace the pairs of one file (entry i of old and
//                        entry i of fresh form a pair; only K is used)
//   ChangeKeys()         renumbers both files, traced in "slave.log"
//   OrderPairs(), LinePairs()   the pairs held, {old, new} by position
//   TakePairs(orders, lines)    replace all pairs held (as the two Take*Keys)
//   ZamReg               the program's registry: "../zamowienia/data.zam",
//                        "../zamowienia/elem.zam" (relative to the server's
//                        directory)
//   ValidateOrderIDs(old, fresh, slave), ValidateOrderLineIDs(...)
//                        the order and order-line managers' ValidateIDs
//                        hooks: on the slave's side they trace
//                        "inside ValidateIDsSlave<zamowienie|elemzam> got %d
//                        old and %d new\n", then both sides hand the pairs
//                        to ZamReg
//
// Contract: ChangeKeys first renames the order lines, then the order
// reference of every line follows its order, and then the orders are renamed
// (their pairs taken from the last down); stamps stay. Made again on the
// same pairs after a run cut short at any write, it finishes the job: a
// record already renamed is not found under its old key, a reference already
// mapped holds a new key, and an order placed in between took a temporary
// key no pair names (its file still held every order the pairs name under
// its old key) or, once all were renamed, a key whose pair is skipped since
// its new key is held. The pairs of one file are made as one
// step: the manager's new keys may be other old keys of the same list (old
// 20 -> 21 and old 21 -> 22, or a swap), and the file ends as the manager
// holds it (21 and 22), never with a record left under a key the manager
// lacks. A pair is skipped only where that end state would hold two records
// with one key: its new key is held by a record that keeps its key, or an
// earlier pair (in the order taken) got it; a skipped pair keeps its record
// (with an order, its lines' reference) under the old key, which may skip
// another pair in turn. Of two pairs naming one record, the first taken
// stands. Each line's reference is mapped once, by the key its order had
// before. Each file's keys are found in one pass and the references
// rewritten in one more: no file is read again for every record renamed
// (the order exchange holds the shop's order locks meanwhile). It raises
// nothing and reports nothing but its trace: a file that cannot be opened
// changes nothing and the trace is written all the same. Pairs are formed by
// position; an old key beyond the last new key has no partner and is left
// as it is. Nothing here takes a lock.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/path.h"
#include "transfer/kvtable.h"

// KeyPairs - {old key, new key} pairs of one file
using KeyPairs = std::vector<std::pair<int32_t, int32_t>>;

// ZamowieniaKeyUpdateRegistry - key pairs of the order files and their renumbering
class ZamowieniaKeyUpdateRegistry {
  public:
    // ZamowieniaKeyUpdateRegistry - the paths of the order and order-line files, no pairs
    ZamowieniaKeyUpdateRegistry(const Path& orders, const Path& lines);
    ZamowieniaKeyUpdateRegistry(const ZamowieniaKeyUpdateRegistry&) = delete;
    ZamowieniaKeyUpdateRegistry& operator=(const ZamowieniaKeyUpdateRegistry&) = delete;

    // TakeOrderKeys - the orders' old and new keys, replacing what was held
    void TakeOrderKeys(const KVTable& old, const KVTable& fresh);
    // TakeLineKeys - the order lines' old and new keys, replacing what was held
    void TakeLineKeys(const KVTable& old, const KVTable& fresh);
    // ChangeKeys - renumber the order lines, then the lines' references and the orders
    void ChangeKeys();
    // OrderPairs - the orders' pairs held
    KeyPairs OrderPairs() const;
    // LinePairs - the order lines' pairs held
    KeyPairs LinePairs() const;
    // TakePairs - the pairs of both files, replacing what was held
    void TakePairs(const KeyPairs& orders, const KeyPairs& lines);

  private:
    Path zampath_;
    Path elempath_;
    KVTable zamold_, zamnew_, elemold_, elemnew_;
};

// ZamReg - the program's one registry
extern ZamowieniaKeyUpdateRegistry ZamReg;

// ValidateOrderIDs - the order manager's hook: trace (slave) and hand the pairs to ZamReg
void ValidateOrderIDs(const KVTable& old, const KVTable& fresh, bool slave);
// ValidateOrderLineIDs - the order-line manager's hook, the same for the lines
void ValidateOrderLineIDs(const KVTable& old, const KVTable& fresh, bool slave);
