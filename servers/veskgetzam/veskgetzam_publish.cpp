// veskgetzam_publish.cpp - the goods and stock working copies: taken afresh
// when no completed exchange left them, marked, recounted and published (see
// veskgetzam.h).
#include "transfer/publish.h"
#include "transfer/publishing.h"
#include "servers/veskgetzam/veskgetzam.h"
#include "servers/veskgetzam/veskgetzam_stock.h"
#include "transfer/worktables.h"

namespace {
constexpr char kLiveGoods[] = "../baza/dafault.dat";
constexpr char kLiveStock[] = "../baza/dafault.dam";
constexpr unsigned kGoodsAndStock = tableBit(kGoodsIndex) | tableBit(kStockIndex);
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

// markGoodsAndStock - the goods working copy holds the manager's numbers: on the disk, and marked
void markGoodsAndStock() {
    syncNamedFile(kGoodsWorkingCopy);
    markPublishing(kGoodsAndStock);
}

// publishGoodsAndStock - under the shop's order locks: recount, then goods and stock published
void publishGoodsAndStock() { publishWorkingCopies(kGoodsAndStock, nullptr); }
