// veskgetzam_publish.cpp - the stock recount and the publishing of the goods
// and stock working copies (see veskgetzam.h).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/replacefile.h"
#include "servers/slog.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/veskgetzam/veskgetzam_locks.h"
#include "servers/veskgetzam/veskgetzam_stock.h"
#include "servers/veskgetzam/veskgetzam_texts.h"
#include "tables/standb.h"
#include "tables/towardb.h"

namespace {

constexpr char kLiveGoods[] = "../baza/dafault.dat";
constexpr char kLiveStock[] = "../baza/dafault.dam";

// copyFile - dst replaced by a complete copy of src: 0, -1 src unreadable, -2 dst not replaced
int copyFile(const char* src, const char* dst) {
  std::ifstream in(src, std::ios::binary);
  if (!in) return -1;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return -1;
  return replaceFile(dst, data.data(), data.size(), kKeepMode) == 0 ? 0 : -2;
}

// recountStock - the stock working copy from the goods working copy and the order lines
void recountStock() {
  TOWARDB goods(kGoodsWorkingCopy, "");
  STANDB_L stock(kStockWorkingCopy, true);
  if (stock.updatedb(&goods) < 0) logLine("%s", kStockFailedLine);
}

}  // namespace

// publishGoodsAndStock - under the shop's order locks: recount, then goods and stock published
void publishGoodsAndStock() {
  // No order can be placed between the recount's reading of the order lines
  // and the publishing of the stock it computed, so no stock decrement of
  // the shop is written over.
  ShopOrderLocks locks;
  if (!locks.held()) logLine("%s", kOrderLocksText);
  recountStock();
  if (copyFile(kGoodsWorkingCopy, kLiveGoods) != 0) logLine(kNoFileLine, "dat");
  if (copyFile(kStockWorkingCopy, kLiveStock) != 0) logLine(kNoFileLine, "dam");
}
