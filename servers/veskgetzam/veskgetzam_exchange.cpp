// veskgetzam_exchange.cpp - nph-veskgetzam: the steps of the order exchange
// (see veskgetzam.h).
#include "servers/veskgetzam/veskgetzam.h"

#include <unistd.h>

#include "servers/globals.h"
#include "servers/veskgetzam/veskgetzam_stock.h"

// veskgetzamExchange - orders, stock table, goods stock, then publishing offline
void veskgetzamExchange() {
    collectOrders();
    const StockTable stock = recvStockTable();
    takeWorkingCopies();
    {
        GoodsWorkingCopy goods;
        applyStockTable(goods, stock);
    }
    markGoodsAndStock();
    close(sockClient);
    publishGoodsAndStock();
}
