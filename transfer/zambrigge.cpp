// zambrigge.cpp - the order key registry (see zambrigge.h).
#include "transfer/zambrigge.h"

#include <algorithm>

#include "foundation/tempfile.h"
#include "transfer/kvlog.h"
#include "transfer/kvmanagers.h"

ZamowieniaKeyUpdateRegistry ZamReg(Path("../zamowienia/data.zam", '/'), Path("../zamowienia/elem.zam", '/'));

namespace {

// Pairs - the number of pairs two tables form by position
int Pairs(const KVTable& old, const KVTable& fresh) { return std::min(old.Numitem(), fresh.Numitem()); }

// Free - whether newkey can be given to the record with oldkey without a second holder
template <class M>
bool Free(M& file, int oldkey, int newkey) {
  return newkey == oldkey || file.locateID(newkey) < 0;
}

// Assign - replace a pair of tables
void Assign(KVTable& old, KVTable& fresh, const KVTable& fromold, const KVTable& fromfresh) {
  old = fromold;
  fresh = fromfresh;
}

// Validate - the ValidateIDs hook of one record type: trace (slave), then take the pairs
void Validate(const char* what, void (ZamowieniaKeyUpdateRegistry::*take)(const KVTable&, const KVTable&),
              const KVTable& old, const KVTable& fresh, bool slave) {
  if (slave) {
    Tempfile log(kSlaveLogName, "a", false);
    kvLog(log, "inside ValidateIDsSlave<%s> got %d old and %d new\n", what, old.Numitem(), fresh.Numitem());
  }
  (ZamReg.*take)(old, fresh);
}

}  // namespace

// ZamowieniaKeyUpdateRegistry - copy the paths; no pairs
ZamowieniaKeyUpdateRegistry::ZamowieniaKeyUpdateRegistry(const Path& orders, const Path& lines)
    : zampath_(orders), elempath_(lines) {}

// TakeOrderKeys - replace the order pairs
void ZamowieniaKeyUpdateRegistry::TakeOrderKeys(const KVTable& old, const KVTable& fresh) {
  Assign(zamold_, zamnew_, old, fresh);
}

// TakeLineKeys - replace the order-line pairs
void ZamowieniaKeyUpdateRegistry::TakeLineKeys(const KVTable& old, const KVTable& fresh) {
  Assign(elemold_, elemnew_, old, fresh);
}

// ChangeKeys - lines first, then orders from the last pair down, each with its lines
void ZamowieniaKeyUpdateRegistry::ChangeKeys() {
  Path zp(zampath_), ep(elempath_);
  TtemplKVZamowienieMan zam(zp.AsFile());
  TtemplKVElemZamMan elem(ep.AsFile());
  Tempfile log(kSlaveLogName, "a", false);

  const int lines = Pairs(elemold_, elemnew_);
  kvLog(log, "in elamzam  %d:\n", lines);
  printfKVTable(log, elem.GetKVTable(), "przed update'ami :");
  for (int i = 0; i < lines; ++i) {
    const int oldkey = elemold_[i].K, newkey = elemnew_[i].K;
    kvLog(log, "old %d -> new %d \n", oldkey, newkey);
    if (Free(elem, oldkey, newkey)) elem.updateID(oldkey, newkey);
  }
  printfKVTable(log, elem.GetKVTable(), "ostatecznie zamitem kvs :");

  const int orders = Pairs(zamold_, zamnew_);
  kvLog(log, "in zamowienie %d:\n", orders);
  for (int i = orders - 1; i >= 0; --i) {
    const int oldkey = zamold_[i].K, newkey = zamnew_[i].K;
    kvLog(log, "num %d -- old %d -> new %d \n", i, oldkey, newkey);
    const bool free = Free(zam, oldkey, newkey);
    if (free) zam.updateID(oldkey, newkey);
    kvLog(log, "updateID (%d) OK...", i);
    if (free) elem.UpdateZamowienieID(oldkey, newkey);
    kvLog(log, "UpdateZamowienieID (%d) OK... next loop\n", i);
  }
  // The log closes first, then the line file, then the order file.
}

// ValidateOrderIDs - trace on the slave's side, then the order pairs to ZamReg
void ValidateOrderIDs(const KVTable& old, const KVTable& fresh, bool slave) {
  Validate("zamowienie", &ZamowieniaKeyUpdateRegistry::TakeOrderKeys, old, fresh, slave);
}

// ValidateOrderLineIDs - trace on the slave's side, then the line pairs to ZamReg
void ValidateOrderLineIDs(const KVTable& old, const KVTable& fresh, bool slave) {
  Validate("elemzam", &ZamowieniaKeyUpdateRegistry::TakeLineKeys, old, fresh, slave);
}
