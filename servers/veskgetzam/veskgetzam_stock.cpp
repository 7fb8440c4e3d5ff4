// veskgetzam_stock.cpp - the stock table in, applied to the goods working copy
// (see veskgetzam_stock.h).
#include "servers/veskgetzam/veskgetzam_stock.h"

#include <sys/stat.h>

#include "servers/errors.h"
#include "servers/globals.h"
#include "transfer/slog.h"
#include "servers/veskgetzam/veskgetzam_texts.h"

namespace {

// existingGoodsCopy - the working copy's path once it is known to be there
// as a plain file; the table class would create an empty one in its place
const char* existingGoodsCopy() {
    struct stat st;
    if (stat(kGoodsWorkingCopy, &st) != 0 || !S_ISREG(st.st_mode)) updateError(kGoodsOpenText);
    return kGoodsWorkingCopy;
}

// liveGoods - the live goods record of the slot into rec; false for any other slot
bool liveGoods(TOWARDB& goods, int32_t slot, towaritem& rec) {
    if (slot < 0 || slot >= goods.numitems()) return false;
    goods.read(&rec, slot);
    return goods.allokie() && rec.numid == slot;
}

}  // namespace

// recvStockTable - any chunk, any type, as the stock table
StockTable recvStockTable() {
    Chunk placeholder;
    if (placeholder.recv(static_cast<unsigned>(sockClient), 0) != 0) updateError(kStockRecvText);
    return StockTable(placeholder);
}

// GoodsWorkingCopy - existence first, then the table and its state
GoodsWorkingCopy::GoodsWorkingCopy() : TOWARDB(existingGoodsCopy(), "") {
    if (!allokie()) updateError(kGoodsOpenText);
}

// applyStockTable - read, set the uploaded stock, write back, entry by entry
int applyStockTable(TOWARDB& goods, const StockTable& table) {
    int written = 0;
    for (int i = 0; i < table.Numitem(); ++i) {
        const TowHardUpdateItem& entry = table[i];
        towaritem rec;
        if (!liveGoods(goods, entry.towar, rec)) {
            logLine(kStockSkippedLine, static_cast<int>(entry.towar));
            continue;
        }
        rec.pti_stan = entry.stan;
        goods.write(&rec, entry.towar);
        if (goods.allokie()) ++written;
    }
    return written;
}
