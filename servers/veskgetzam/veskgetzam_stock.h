// veskgetzam_stock.h - the manager's stock numbers: the stock table it sends
// after the orders, and their place in the goods working copy.
//
// Interface:
//   TowHardUpdateItem          one stock number: {int32 goods slot, int32 stock}
//   StockTable                 ChTTablica1D<TowHardUpdateItem, 22>
//   recvStockTable()           one chunk of any type from sockClient, as a
//                              stock table
//   GoodsWorkingCopy           the goods working copy "baza/dafault.dat",
//                              opened only when it exists and opens whole
//   applyStockTable(goods, t)  each entry's stock into the uploaded stock of
//                              the goods record of its slot; the number of
//                              records written
//
// Contract: a chunk that does not arrive ends the exchange through
// updateError ("Blad podczas odbierania tablicy hardnum\n"). A chunk of
// another type than 22 gives an empty table, one whose count claims more
// entries than it carries gives those it carries (transfer/inchunks.h). A
// goods working copy that is missing (no reset or update has run in this
// directory) or does not open ends the exchange through updateError ("Blad
// podczas otwierania bazy towarow\n"): it is never created empty, so an
// empty table can never be published over the live goods. Entries are
// applied in table order, each record read and written back whole in its own
// slot; an entry whose slot holds no live goods record (outside the table,
// free, or unreadable) is skipped and logged, so the table never gains a
// record or a slot.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/towardb.h"
#include "transfer/inchunks.h"

// TowHardUpdateItem - one stock number from the manager
struct TowHardUpdateItem {
    int32_t towar;  // the goods record's slot in the goods table
    int32_t stan;   // the stock to store in it
};
static_assert(sizeof(TowHardUpdateItem) == 8);
static_assert(offsetof(TowHardUpdateItem, towar) == 0);
static_assert(offsetof(TowHardUpdateItem, stan) == 4);

using StockTable = ChTTablica1D<TowHardUpdateItem, ChTypeStockTable>;

inline constexpr char kGoodsWorkingCopy[] = "baza/dafault.dat";
inline constexpr char kStockWorkingCopy[] = "baza/dafault.dam";

// recvStockTable - the manager's stock table; updateError when nothing arrives
StockTable recvStockTable();

// GoodsWorkingCopy - the goods table of the update directory, known to exist
class GoodsWorkingCopy : public TOWARDB {
  public:
    // GoodsWorkingCopy - open the working copy; updateError when it is missing or unusable
    GoodsWorkingCopy();
};

// applyStockTable - the stock numbers into the live goods records; the number written
int applyStockTable(TOWARDB& goods, const StockTable& table);
