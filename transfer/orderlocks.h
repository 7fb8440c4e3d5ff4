// orderlocks.h - the shop's own order lock files, held by a manager
// exchange (or a shop request finishing a publishing, publishing.h) while it
// works on the live order files or the stock counted from them.
//
// Interface:
//   ShopOrderLocks locks;     takes "../zam.lck", then "../elzam.lck" (the
//                             lock files of the shop's directory, in the
//                             order the shop's order submission takes them),
//                             then rolls back an order a killed checkout left
//                             unfinished (tables/orderundo.h)
//   ShopOrderLocks locks(ms); the same, each lock waited for at most ms
//                             (OrderLocks, tables/orderundo.h)
//   locks.held()              both were taken and no unfinished order is left
//   locks.busy()              one was still another's when ms ran out
//   locks.keep()              marks both files as still in use once
//                             kLockKeepSeconds have passed since the last mark
//   locks.mark()              marks both files now
//   HeldOrderFile<M>          a keyed-record manager M (transfer/kvmanagers.h)
//                             whose synchronisation steps call keep()
//
// Contract: the locks follow the lock rule (foundation/mlock.h): a lock a
// living shop process holds is waited for, one left behind by a process that
// is gone is taken at once. The shop takes the same two files in
// the same order, so the two never wait on each other in a circle; the
// rollback takes the shop's "../stan.lck" after both, as a checkout does. While the
// exchange holds them, a shop request that places an order waits, so it
// neither writes over a record the synchronisation is moving nor appends a
// slot behind a count the exchange's table objects read at their open: those
// objects are opened after the locks are taken and closed before they are
// released. Since a held lock file counts as abandoned once its modification
// time is kLockStaleSeconds old, the exchange marks it again at every step of
// a synchronisation and while bytes move (keep), and at every slice of a
// wait on the manager (mark, in the servers), so no two marks lie
// that far apart while the process lives. A shop request meanwhile waits
// for the locks as the lock rule says. When a lock file cannot be created at all, held() is false (and
// the order lock, if it was taken, is kept until the object goes). The
// destructor removes the files it took, the line file's first.
#pragma once

#include "tables/orderundo.h"
#include "transfer/kvmanagers.h"

inline constexpr char kShopOrderLock[] = "../zam.lck";
inline constexpr char kShopLineLock[] = "../elzam.lck";
inline constexpr long kLockKeepSeconds = 10;

// ShopOrderLocks - "../zam.lck" and "../elzam.lck" for one scope
class ShopOrderLocks {
  public:
    // ShopOrderLocks - take the order lock, then the order-line lock (each within waitMillis), then roll back
    explicit ShopOrderLocks(long waitMillis = kLockNoLimit);
    ShopOrderLocks(const ShopOrderLocks&) = delete;
    ShopOrderLocks& operator=(const ShopOrderLocks&) = delete;

    // held - both lock files are ours
    bool held() const { return locks_.held(); }
    // busy - a lock stayed another's for the whole wait allowed
    bool busy() const { return locks_.busy(); }
    // keep - mark both files as in use when the last mark is kLockKeepSeconds old
    void keep();
    // mark - mark both files as in use now
    void mark();

  private:
    OrderLocks locks_;  // released, the line lock first, when the object goes
    long marked_ = 0;
};

// HeldOrderFile - a synchronisation manager M of records I that keeps the
// shop's locks fresh at each of its steps (every list is acted on, also when
// empty, and every record moved goes through one of the record operations)
template <class M, class I>
class HeldOrderFile : public M {
  public:
    // HeldOrderFile - open the file as M does; locks must outlive this object
    HeldOrderFile(const char* path, ShopOrderLocks& locks) : M(path), locks_(locks) {}

    int CreateKVT() override {
        locks_.keep();
        return M::CreateKVT();
    }
    int DeleteRecs(const KVTable& t) override {
        locks_.keep();
        return M::DeleteRecs(t);
    }
    int RecvUpdateRecs(const KVTable& t) override {
        locks_.keep();
        return M::RecvUpdateRecs(t);
    }
    int SlaveRecvRecsIns(const KVTable& t) override {
        locks_.keep();
        return M::SlaveRecvRecsIns(t);
    }
    int SendUpdateRecs(const KVTable& t) override {
        locks_.keep();
        return M::SendUpdateRecs(t);
    }
    int GetRec(I& r, int id) override {
        locks_.keep();
        return M::GetRec(r, id);
    }
    void UpdateRec(const I& r, int id) override {
        locks_.keep();
        M::UpdateRec(r, id);
    }
    void KeepRec(const I& r, int id, int32_t stamp) override {
        locks_.keep();
        M::KeepRec(r, id, stamp);
    }
    void ValidateIDsSlave(const KVTable& old, const KVTable& fresh) override {
        locks_.keep();
        M::ValidateIDsSlave(old, fresh);
    }

  private:
    ShopOrderLocks& locks_;
};

// The two order files as the exchange synchronises them.
using HeldOrders = HeldOrderFile<TtemplKVZamowienieMan, zamowienieitem>;
using HeldOrderLines = HeldOrderFile<TtemplKVElemZamMan, elemzamitem>;
