// standb.cpp - the stock table, its lock file and the servers' recount (see standb.h).
#include "tables/standb.h"

#include <algorithm>
#include <climits>
#include <unordered_map>
#include <vector>

#include "foundation/errlog.h"
#include "foundation/mlock.h"
#include "tables/picturelist.h"
#include "tables/tablesnap.h"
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

// orderedQuantities - the live order lines' quantities summed per goods slot, read once and traced
std::unordered_map<int32_t, long long> orderedQuantities() {
    std::unordered_map<int32_t, long long> ordered;
    std::vector<int32_t> traced;
    const long slots = readLiveRecords<elemzamhdr, elemzamitem, TID_ELEMZAM>(
        SERVER_FILE_ELEMZAM, [&](const elemzamitem& line) {
            traced.push_back(line.pei_towar);
            // a line moves the sum by at most 2^31 and a table file holds
            // fewer than 2^26 lines: the sum cannot overflow
            ordered[line.pei_towar] += line.pei_qty;
        });
    if (slots >= 0) errLogRet(STAN_LOG, "%s", TXT_STAN_LOG_OPEN);
    errLogRet(STAN_LOG, TXT_STAN_LOG_COUNT, static_cast<int>(slots < 0 ? 0 : slots));
    for (int32_t goodsSlot : traced) errLogRet(STAN_LOG, TXT_STAN_LOG_LINE, goodsSlot);
    return ordered;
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
    const std::unordered_map<int32_t, long long> ordered = orderedQuantities();
    bool written = true;
    forLiveInSlotOrder<towaritem>(*goods, [&](const towaritem& rec) {
        stanitem s{};
        s.numid = rec.numid;
        const auto line = ordered.find(rec.numid);
        const long long less = line == ordered.end() ? 0 : line->second;
        s.psi_stan = stanOf(static_cast<long long>(rec.pti_stan) - less);
        write(&s, rec.numid);
        written = allokie();
        return written;
    });
    if (!written) return STAN_UPDATE_FAIL;
    return STAN_UPDATE_OK;
}
