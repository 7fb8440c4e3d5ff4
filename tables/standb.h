// standb.h - STANDB_L, the stock table ("./baza/dafault.dam", table id 170):
// one stock count per goods slot (record i belongs to goods slot i).
//
// Interface:
//   STANDB_L(path, lock)     with lock true, takes the lock file "stan.lck"
//                            (working directory) before it opens the table
//   ~STANDB_L()              closes the table, then releases the lock it holds
//   recreate()               an emptied table
//   getstan(slot)            psi_stan of the slot, live or not; -1 when unreadable
//   subtraction(slot, qty)   lowers the stock by qty (no lower bound) and
//                            stores it; the new stock, or -1 without writing
//   updatedb(goods)          the servers' recount: for every live goods
//                            record, its uploaded stock less the quantities
//                            of the live order lines of "../zamowienia/elem.zam"
//                            naming it, written into the same slot; 4, or -4
//                            at the first failed stock write
//   holdsLock()              whether this object holds "stan.lck"
//
// Contract: the lock is held from before the open to after the close, so
// the slot count read at open is the one the writer extends. When the lock
// file cannot be created at all (no such directory, no permission) the
// object stays not open with TXT_STAN_LOCK as its error; it never waits for
// ever. A stock of -1 cannot be told from a failure by getstan alone;
// allokie() tells. Stock stays inside the int32 range: a count that would
// pass its end stops there instead of wrapping round to the other sign.
//
// updatedb runs in a server's own directory, under the caller's "stan.lck":
// it reads the order-line file once, read-only and without its lock (a file
// that cannot be opened counts as empty; it is never created or rewritten),
// and traces that one pass into "stan.log" there (Windows-1250 texts: the
// open line, the slot count, one line per live order line). Goods slots
// without a live record get no stock record; the goods table ends at its
// first slot that cannot be read.
#pragma once

#include "tables/model.h"
#include "tables/templ.h"

class TOWARDB;

inline constexpr char TXT_STAN_LOCK[] = "STANDB_L nie moze zalozyc blokady stan.lck";
inline constexpr char TXT_STAN_NOGOODS[] = "STANDB_L::updatedb null pointer as goods";

// the stock trace of the servers' recount and its lines
inline constexpr char STAN_LOG[] = "stan.log";
inline constexpr char TXT_STAN_LOG_OPEN[] = "Otwiera sie dobrze\n";
inline constexpr char TXT_STAN_LOG_COUNT[] = "Ilosc elem zamowien: %d\n";
inline constexpr char TXT_STAN_LOG_LINE[] = "Numid zamowionego towaru: %d\n";

// the results of updatedb
inline constexpr int STAN_UPDATE_OK = 4;
inline constexpr int STAN_UPDATE_FAIL = -4;

class STANDB_L : public PLIKTABLICA2<stanhdr, stanitem, TID_STAN> {
  public:
    // STANDB_L - take the stock lock when asked, then open the table
    STANDB_L(const char* path, bool lock);
    // ~STANDB_L - close the table, then release the lock
    ~STANDB_L() override;

    // recreate - an emptied table
    void recreate() override;

    // getstan - the stock of the slot; -1 when it cannot be read
    long getstan(long slot);
    // subtraction - lower the slot's stock by qty and store it; the new stock or -1
    long subtraction(long slot, long qty);
    // updatedb - recompute every stock record from the goods and the order lines; 4 or -4
    int updatedb(TOWARDB* goods);

    // holdsLock - whether this object holds the stock lock file
    bool holdsLock() const { return held_; }

  private:
    // STANDB_L - open the table unless the wanted lock could not be taken
    STANDB_L(const char* path, bool lock, bool held);

    bool held_;  // this object created the lock file
};
