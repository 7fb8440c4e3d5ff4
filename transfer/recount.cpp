// recount.cpp - the servers' stock recount (see recount.h).
#include "transfer/recount.h"

#include "transfer/slog.h"
#include "tables/standb.h"
#include "tables/towardb.h"

// recountStock - both tables opened, the stock under its lock, recomputed, closed
void recountStock(const char* goods, const char* stock) {
    TOWARDB goodsTable(goods, "");
    STANDB_L stockTable(stock, true);
    if (stockTable.updatedb(&goodsTable) < 0) logLine("%s", kStockFailedLine);
}
