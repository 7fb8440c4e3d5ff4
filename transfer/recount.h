// recount.h - the stock recount as the reset, update and order exchanges (and
// a shop request finishing a publishing) run it, on the working copies of
// the update directory.
//
// Interface:
//   recountStock(goods, stock)   opens the goods table at goods and the stock
//                                table at stock (taking "stan.lck" of the
//                                update directory), recomputes every stock
//                                record (STANDB_L::updatedb, tables/standb.h)
//                                and closes both, releasing the lock
//   kStockFailedLine             logged when the recount reports a failure
//
// Contract: a failing recount is logged and nothing more: the stock table
// keeps the records written up to the failure, and the caller goes on.
#pragma once

inline constexpr char kStockFailedLine[] = "Nie powiodla sie proba aktualizacji stanow magazynowych\n";

// recountStock - the stock working copy recomputed from the goods and the order lines
void recountStock(const char* goods, const char* stock);
