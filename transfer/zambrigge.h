// zambrigge.h - ZamowieniaKeyUpdateRegistry: the one registry of a program
// that renumbers orders and order lines to the keys the manager gave them.
//
// Interface:
//   ZamowieniaKeyUpdateRegistry(orders, lines)   the two files' paths
//   TakeOrderKeys(old, fresh), TakeLineKeys(old, fresh)
//                        replace the pairs of one file (entry i of old and
//                        entry i of fresh form a pair; only K is used)
//   ChangeKeys()         renumbers both files, traced in "slave.log"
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
// Contract: ChangeKeys first renames the order lines, then, from the last
// order pair down, each order, and then the order reference of every line
// follows its order, as renaming one order and its lines after the other
// would leave them; stamps stay. Each file's keys are found in one pass and
// the references rewritten in one more: no file is read again for every
// record renamed (the order exchange holds the shop's order locks
// meanwhile). It raises nothing and reports nothing but its trace: a file that
// cannot be opened changes nothing and the trace is written all the same.
// Pairs are formed by position; an old key beyond the last new key has no
// partner and is left as it is. A rename onto a key that another live record
// of the file already holds is skipped (with an order, its lines' reference
// too), so two records never share an ID. Nothing here takes a lock.
#pragma once

#include "foundation/path.h"
#include "transfer/kvtable.h"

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
    // ChangeKeys - renumber the order lines, then the orders and their lines' references
    void ChangeKeys();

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
