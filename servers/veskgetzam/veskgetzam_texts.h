// veskgetzam_texts.h - what the order exchange writes to "update.log" and
// reports through updateError, byte for byte in Windows-1250 ("%d": a goods
// slot as the manager sent it). The recount's and the publishing's lines are
// the servers' own (servers/recount.h, servers/publish.h).
#pragma once

// the stock table and the goods working copy
inline constexpr char kStockRecvText[] = "Blad podczas odbierania tablicy hardnum\n";
inline constexpr char kGoodsOpenText[] = "Blad podczas otwierania bazy towarow\n";
// a stock number for a slot that holds no goods record is not applied
inline constexpr char kStockSkippedLine[] = "Pominieto stan magazynowy nieistniejacego towaru (pozycja %d)\n";
// the shop's order lock files could not be created
inline constexpr char kOrderLocksText[] = "Nie mozna zalozyc blokad plikow zamowien\n";
