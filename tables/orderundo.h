// orderundo.h - the undo record of an order being stored, and the rollback
// of an order a killed process left unfinished.
//
// File "zamowienia/undo.dat" beside the order files (under the shop's
// directory: root "" for the shop, "../" for the servers), all int32
// little-endian:
//   head  (60 bytes)  OrderUndoHead: kOrderUndoMagic, whether the order files
//                     are in it, the order file's length, its 16-byte header
//                     and the first temporary ID an order takes, the same
//                     three for the order-line file, the number of stock
//                     entries that follow
//   stock (12 bytes each) OrderUndoStock: goods slot, whether its stock was
//                     read, the stock before the order
//
// Interface:
//   OrderUndo                      what an order about to be stored may change
//   orderUndoBegin(root, undo)     writes the record whole and synced; true
//                                  once it is on the disk
//   orderUndoEnd(root)             removes it (the order is complete); true
//                                  once the removal is on the disk
//   rollbackOrder(root)            puts back what the record describes and
//                                  removes it: None when there was none,
//                                  Done, SetAside (it fits no order in
//                                  progress on these files: moved beside,
//                                  nothing touched), or Failed (the record
//                                  kept)
//   orderUndoFailed(root)          names in root "error.log" a rollback
//                                  that could not be done (the record kept)
//   OrderLocks locks(root);        takes root "zam.lck", then root "elzam.lck"
//                                  (waiting as mLock does), then rolls back
//                                  an unfinished order, then brings an order
//                                  file's header that counts slots past the
//                                  file's end down to the file (named in
//                                  root "error.log"); held() when both are
//                                  ours, no unfinished order is left (a
//                                  record set aside leaves none) and the
//                                  headers fit
//   OrderLocks locks(root, ms);    the same, waiting at most ms for each lock
//                                  (mLockWithin); busy() when one was still
//                                  another's then (nothing rolled back)
//
// Contract: whoever stores an order holds both order locks, writes the record
// before it changes anything and removes it only once the order, line and
// stock files (and the order log) are synced. An order is then whole or not
// at all across a kill or a power loss: whoever takes the order locks next
// finds the record and rolls the order back. The rollback restores each
// file's header before it frees the records the order took in old slots
// (live, with an ID at or below the first temporary ID: no record older than
// the order has one) and before it cuts the file to its old length, so a kill
// at any point leaves files that read whole; it then writes the stock back
// (under root "stan.lck", taken after the order locks, as the order takes
// it) and syncs everything before the record goes. Doing it again does the
// same, so a rollback killed part-way is finished by the next one. Nothing
// the killed customer was told is undone: the thanks page follows the
// record's removal.
//
// A record is obeyed only when it is a plain file that can describe one
// order in progress on the files as they are: each first temporary ID
// temporary (below 0: at or below a manager's key it would take away the
// orders already collected), each old length a whole number of slots and no greater
// than the file's length now, each old header of its table and counting no
// more slots than that length holds, every stock slot it would write back
// inside the stock table, and everything the rollback would take away (live
// records past the old count, or in old slots under an ID at or below the
// first temporary ID) one order record under that first ID and lines naming
// it, nothing else. Anything else (torn, empty, of the wrong mark, from
// another moment than the files, as a copy of the running shop can pair
// them, or a folder or other non-file under the record's name, which no
// checkout could replace) is set aside: renamed to "zamowienia/undo.dat.N"
// (the first N free, so none set aside before is lost), the folder synced,
// and root
// "error.log" gets a line naming the new name and why; the files are not
// touched and whoever took the locks goes on. A rollback that fails, or
// files that are there but cannot be read to check the record against, are
// named in root "error.log" too (Failed), and the record stays for the next
// taker.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/mlock.h"
#include "tables/model.h"

inline constexpr char ORDER_UNDO_FILE[] = "zamowienia/undo.dat";
inline constexpr int32_t kOrderUndoMagic = 0x444e5556;  // "VUND"

// The shop's error log (under root) and the lines it gets from here.
inline constexpr char kShopErrorLog[] = "error.log";
inline constexpr char kUndoSetAside[] = "Zapis wycofania zamowienia %s odlozony jako %s: %s\n";
inline constexpr char kUndoNotSetAside[] = "Nie mozna odlozyc zapisu wycofania zamowienia %s: %s\n";
inline constexpr char kUndoRollbackFailed[] =
    "Nie mozna wycofac niedokonczonego zamowienia wedlug %s; zapis zostaje do nastepnej proby\n";
// an order file's header that counted slots past the file's end, brought down
inline constexpr char kCountMended[] =
    "Naglowek pliku %s liczyl %ld rekordow, a plik miesci %ld: poprawiono\n";
inline constexpr char kCountNotMended[] =
    "Nie mozna poprawic naglowka pliku zamowien liczacego rekordy poza plikiem\n";
// ... and the reasons a record is set aside
inline constexpr char kUndoTorn[] = "zapis uszkodzony lub niepelny";
inline constexpr char kUndoOrders[] = "zamowienia/data.zam";
inline constexpr char kUndoLines[] = "zamowienia/elem.zam";
inline constexpr char kUndoBadLength[] = "%s: dawna dlugosc %ld nie pasuje do pliku o dlugosci %lld";
inline constexpr char kUndoBadHeader[] =
    "%s: dawny naglowek (%ld rekordow) nie pasuje do dawnej dlugosci %ld";
inline constexpr char kUndoUnreadable[] = "%s: nie mozna przeczytac pliku";
inline constexpr char kUndoOthers[] =
    "za dawnym stanem plikow jest %zu zamowien i %zu pozycji, nie jedno zamowienie w toku";
inline constexpr char kUndoBadStock[] = "pozycja magazynu %ld poza tablica stanow (%ld pozycji)";
inline constexpr char kUndoNotTemporary[] = "%s: pierwszy klucz tymczasowy %ld nie jest ujemny";
inline constexpr char kUndoNotAFile[] = "nie jest zwyklym plikiem";

// OrderUndoHead - the fixed part of the record
struct OrderUndoHead {
    int32_t magic;
    int32_t tables;  // 1: the order and line files are in the record
    int32_t orderSize;
    zamowieniehdr orderHeader;
    int32_t orderFirstTemp;
    int32_t lineSize;
    elemzamhdr lineHeader;
    int32_t lineFirstTemp;
    int32_t stockCount;
};

// OrderUndoStock - one goods slot's stock before the order
struct OrderUndoStock {
    int32_t slot;
    int32_t had;  // 1: stan holds the stock read before the order
    int32_t stan;
};

static_assert(sizeof(zamowieniehdr) == 16 && sizeof(elemzamhdr) == 16);
static_assert(sizeof(OrderUndoHead) == 60);
static_assert(offsetof(OrderUndoHead, magic) == 0);
static_assert(offsetof(OrderUndoHead, tables) == 4);
static_assert(offsetof(OrderUndoHead, orderSize) == 8);
static_assert(offsetof(OrderUndoHead, orderHeader) == 12);
static_assert(offsetof(OrderUndoHead, orderFirstTemp) == 28);
static_assert(offsetof(OrderUndoHead, lineSize) == 32);
static_assert(offsetof(OrderUndoHead, lineHeader) == 36);
static_assert(offsetof(OrderUndoHead, lineFirstTemp) == 52);
static_assert(offsetof(OrderUndoHead, stockCount) == 56);
static_assert(sizeof(OrderUndoStock) == 12);
static_assert(offsetof(OrderUndoStock, slot) == 0);
static_assert(offsetof(OrderUndoStock, had) == 4);
static_assert(offsetof(OrderUndoStock, stan) == 8);

// OrderUndo - the record as the order fills it in
struct OrderUndo {
    OrderUndoHead head{};
    std::vector<OrderUndoStock> stock;
};

// RollbackResult - what rollbackOrder found and did
enum class RollbackResult { None, Done, SetAside, Failed };

// orderUndoBegin - the record written whole and synced under root; true when on the disk
bool orderUndoBegin(const std::string& root, OrderUndo& undo);

// orderUndoEnd - the record removed, the removal synced; true when done
bool orderUndoEnd(const std::string& root);

// rollbackOrder - undo the order a record under root describes, then remove the record
RollbackResult rollbackOrder(const std::string& root);

// orderUndoFailed - a rollback that could not be done, named in root "error.log"
void orderUndoFailed(const std::string& root);

// OrderLocks - the two order locks of root for one scope, an unfinished order rolled back
class OrderLocks {
  public:
    // OrderLocks - take root "zam.lck", then root "elzam.lck" (each within waitMillis), then roll back
    explicit OrderLocks(const std::string& root, long waitMillis = kLockNoLimit);
    // ~OrderLocks - release them, the line lock first
    ~OrderLocks();
    OrderLocks(const OrderLocks&) = delete;
    OrderLocks& operator=(const OrderLocks&) = delete;

    // held - both locks are ours and no unfinished order is left
    bool held() const { return orders_ && lines_ && rollback_ != RollbackResult::Failed; }
    // busy - a lock was still another's when the wait allowed ran out
    bool busy() const { return busy_; }
    // rollback - what the rollback at the taking found
    RollbackResult rollback() const { return rollback_; }

  private:
    std::string root_;
    bool orders_ = false;
    bool lines_ = false;
    bool busy_ = false;
    RollbackResult rollback_ = RollbackResult::None;
};
