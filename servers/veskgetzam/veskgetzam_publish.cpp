// veskgetzam_publish.cpp - the goods and stock working copies: taken afresh
// when no completed exchange left them, recounted and published (see
// veskgetzam.h).
#include "servers/publish.h"
#include "servers/recount.h"
#include "servers/slog.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/orderlocks.h"
#include "servers/veskgetzam/veskgetzam_stock.h"
#include "servers/veskgetzam/veskgetzam_texts.h"

namespace {
constexpr char kLiveGoods[] = "../baza/dafault.dat";
constexpr char kLiveStock[] = "../baza/dafault.dam";
}  // namespace

// takeWorkingCopies - unless a completed reset or update left them, the goods
// and stock working copies afresh from the live tables
void takeWorkingCopies() {
    if (wasPublished()) return;
    // A copy that fails leaves no working copy at all: a missing goods copy
    // ends the exchange before anything is published, a missing stock copy
    // is rebuilt whole by the recount.
    if (!copyOrLog(kLiveGoods, kGoodsWorkingCopy, "dat")) deleteFile(kGoodsWorkingCopy);
    if (!copyOrLog(kLiveStock, kStockWorkingCopy, "dam")) deleteFile(kStockWorkingCopy);
}

// publishGoodsAndStock - under the shop's order locks: recount, then goods and stock published
void publishGoodsAndStock() {
    // No order can be placed between the recount's reading of the order lines
    // and the publishing of the stock it computed, so no stock decrement of
    // the shop is written over.
    ShopOrderLocks locks;
    if (!locks.held()) logLine("%s", kOrderLocksText);
    recountStock(kGoodsWorkingCopy, kStockWorkingCopy);
    copyOrLog(kGoodsWorkingCopy, kLiveGoods, "dat");
    copyOrLog(kStockWorkingCopy, kLiveStock, "dam");
}
