// standb.cpp - the stock table, its lock file and the servers' recount (see standb.h).
#include "tables/standb.h"

#include <algorithm>
#include <climits>

#include "foundation/errlog.h"
#include "foundation/mlock.h"
#include "tables/picturelist.h"
#include "tables/templkv_l.h"
#include "tables/towardb.h"

namespace {

// kQtyBound - quantities further from 0 move any stock to the same int32 bound
constexpr long long kQtyBound = 1LL << 33;

// stanOf - a stock count held inside the int32 range of the record
int32_t stanOf(long long count) {
    if (count < INT32_MIN) return INT32_MIN;
    if (count > INT32_MAX) return INT32_MAX;
    return static_cast<int32_t>(count);
}

// orderedStock - uploaded stock less the live order lines of the goods slot, traced into the log
long long orderedStock(int32_t goodsSlot, long long stock) {
    ELEMZAMKV_L lines(SERVER_FILE_ELEMZAM, false);
    if (lines.isopen()) errLogRet(STAN_LOG, "%s", TXT_STAN_LOG_OPEN);
    errLogRet(STAN_LOG, TXT_STAN_LOG_COUNT, static_cast<int>(lines.numitems()));
    forLiveInSlotOrder<elemzamitem>(lines, [&](const elemzamitem& line) {
        errLogRet(STAN_LOG, TXT_STAN_LOG_LINE, line.pei_towar);
        if (line.pei_towar == goodsSlot) stock -= line.pei_qty;
        return true;
    });
    return stock;
}

}  // namespace

STANDB_L::STANDB_L(const char* path, bool lock) : STANDB_L(path, lock, lock && mLock(LOCK_STAN) == 1) {}

STANDB_L::STANDB_L(const char* path, bool lock, bool held)
    : PLIKTABLICA2(lock && !held ? nullptr : path), held_(held) {
    if (lock && !held) error(TXT_STAN_LOCK);
}

STANDB_L::~STANDB_L() {
    close();
    if (held_) mUnLock(LOCK_STAN);
}

// STANDB_L::recreate - an emptied table
void STANDB_L::recreate() {
    eraseall();
    flush();
}

// STANDB_L::getstan - psi_stan as stored, -1 on a failed read
long STANDB_L::getstan(long slot) {
    stanitem s{};
    read(&s, slot);
    if (!allokie()) return -1;
    return s.psi_stan;
}

// STANDB_L::subtraction - stock minus qty, written back into the same slot
long STANDB_L::subtraction(long slot, long qty) {
    stanitem s{};
    read(&s, slot);
    if (!allokie()) return -1;
    // Any quantity beyond twice the int32 range ends at the same bound, so it
    // is narrowed first and the difference cannot overflow.
    const long long q = std::clamp<long long>(qty, -kQtyBound, kQtyBound);
    s.psi_stan = stanOf(static_cast<long long>(s.psi_stan) - q);
    write(&s, slot);
    return s.psi_stan;
}

// STANDB_L::updatedb - one stock record per live goods record, in goods slot order
int STANDB_L::updatedb(TOWARDB* goods) {
    if (goods == nullptr) {
        error(TXT_STAN_NOGOODS);
        return STAN_UPDATE_FAIL;
    }
    bool written = true;
    forLiveInSlotOrder<towaritem>(*goods, [&](const towaritem& rec) {
        stanitem s{};
        s.numid = rec.numid;
        s.psi_stan = stanOf(orderedStock(rec.numid, rec.pti_stan));
        write(&s, rec.numid);
        written = allokie();
        return written;
    });
    if (!written) return STAN_UPDATE_FAIL;
    return STAN_UPDATE_OK;
}
