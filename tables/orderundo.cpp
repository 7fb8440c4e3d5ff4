// orderundo.cpp - the undo record of an order and its rollback (see orderundo.h).
//
// The record is born whole (foundation/wholefile.h), so it is found complete
// or not at all. The rollback works on the files through the table files in
// force, not through table objects: an object's close would write its own
// slot count back over the header just restored.
#include "tables/orderundo.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/durable.h"
#include "foundation/mlock.h"
#include "foundation/wholefile.h"
#include "tables/standb.h"
#include "tables/table_files.h"
#include "tables/templ_io.h"

namespace {

// under - a file of the shop's directory as seen from root ("./x" becomes root + "x")
std::string under(const std::string& root, const char* file) {
    const char* name = std::strncmp(file, "./", 2) == 0 ? file + 2 : file;
    return root + name;
}

// readRecord - the record under root; false when absent (errno ENOENT) or unreadable
bool readRecord(const std::string& path, std::string& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        bytes.append(buf, static_cast<std::size_t>(n));
        // a real record is a few kilobytes: anything far larger is no record
        if (bytes.size() > (1u << 24)) break;
    }
    ::close(fd);
    return ok;
}

// parseRecord - the record from its bytes; false when the length or the mark is wrong
bool parseRecord(const std::string& bytes, OrderUndo& undo) {
    if (bytes.size() < sizeof(OrderUndoHead)) return false;
    std::memcpy(&undo.head, bytes.data(), sizeof undo.head);
    const OrderUndoHead& h = undo.head;
    if (h.magic != kOrderUndoMagic || h.stockCount < 0) return false;
    const std::size_t want = sizeof h + static_cast<std::size_t>(h.stockCount) * sizeof(OrderUndoStock);
    if (bytes.size() != want) return false;
    undo.stock.resize(static_cast<std::size_t>(h.stockCount));
    if (!undo.stock.empty())
        std::memcpy(undo.stock.data(), bytes.data() + sizeof h, undo.stock.size() * sizeof(OrderUndoStock));
    return true;
}

// rollbackTable - one keyed file back to its length and header; the order's
// records in old slots freed. True when done (or the file is gone).
template <class H, class I>
bool rollbackTable(const std::string& path, int32_t size, const H& header, int32_t firstTemp) {
    TableHandlePtr f = CurrentTableFiles().Open(path.c_str());
    if (!f) return errno == ENOENT;
    // the header first: a file longer than its header claims reads whole
    if (!tableSeek(f.get(), 0, sizeof(H)) || !tableWriteBlock(f.get(), &header, sizeof(H))) return false;
    const long count = std::min<long>(header.itemsnum, tableFileSlots(f.get(), sizeof(H), sizeof(I)));
    for (long k = 0; k < count; ++k) {
        long long at = 0;
        I rec;
        if (!tableSlotOffset(sizeof(H), sizeof(I), k, at) || !tableSeek(f.get(), at, sizeof(I)) ||
            !tableReadBlock(f.get(), &rec, sizeof rec))
            return false;
        if (rec.numid != k || rec.ID > firstTemp) continue;
        // a slot that was free before the order took it
        std::memset(static_cast<void*>(&rec), 0, sizeof rec);
        rec.numid = TABLE_FREE;
        if (!tableSeek(f.get(), at, sizeof(I)) || !tableWriteBlock(f.get(), &rec, sizeof rec)) return false;
    }
    const long long now = f->Size();
    if (now < 0) return false;
    if (now > size && !f->Truncate(size)) return false;
    return f->Sync();
}

// rollbackStock - every stock the record read put back, under root "stan.lck"
bool rollbackStock(const std::string& root, const std::vector<OrderUndoStock>& stock) {
    if (std::none_of(stock.begin(), stock.end(), [](const OrderUndoStock& e) { return e.had == 1; }))
        return true;
    const std::string lock = root + LOCK_STAN;
    if (mLock(lock.c_str()) != 1) return false;
    bool done = true;
    {
        STANDB_L table(under(root, FILE_STAN).c_str(), false);
        done = table.isopen();
        for (const OrderUndoStock& e : stock) {
            if (!done) break;
            if (e.had != 1) continue;
            stanitem s{};
            table.read(&s, e.slot);
            if (!table.allokie()) {
                done = false;
                break;
            }
            if (s.psi_stan == e.stan) continue;
            s.psi_stan = e.stan;
            table.write(&s, e.slot);
            done = table.allokie();
        }
        done = done && table.sync();
    }
    mUnLock(lock.c_str());
    return done;
}

}  // namespace

// orderUndoBegin - the head and the stock entries, born whole and synced
bool orderUndoBegin(const std::string& root, OrderUndo& undo) {
    undo.head.magic = kOrderUndoMagic;
    undo.head.stockCount = static_cast<int32_t>(undo.stock.size());
    std::string bytes(reinterpret_cast<const char*>(&undo.head), sizeof undo.head);
    if (!undo.stock.empty())
        bytes.append(reinterpret_cast<const char*>(undo.stock.data()),
                     undo.stock.size() * sizeof(OrderUndoStock));
    const std::string path = root + ORDER_UNDO_FILE;
    // one left by a process that could not even roll back is not ours to overwrite
    return linkWhole(path.c_str(), bytes.data(), bytes.size(), true) == 0;
}

// orderUndoEnd - unlink, then the folder synced
bool orderUndoEnd(const std::string& root) {
    const std::string path = root + ORDER_UNDO_FILE;
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    return syncDirectoryOf(path.c_str()) == 0;
}

// rollbackOrder - order file, line file, stock, then the record's removal
RollbackResult rollbackOrder(const std::string& root) {
    std::string bytes;
    if (!readRecord(root + ORDER_UNDO_FILE, bytes))
        return errno == ENOENT ? RollbackResult::None : RollbackResult::Failed;
    OrderUndo undo;
    if (!parseRecord(bytes, undo)) {
        // no order wrote this: nothing to put back by it
        return orderUndoEnd(root) ? RollbackResult::None : RollbackResult::Failed;
    }
    const OrderUndoHead& h = undo.head;
    bool done = true;
    if (h.tables == 1) {
        done = rollbackTable<zamowieniehdr, zamowienieitem>(under(root, FILE_ZAMOWIENIE), h.orderSize,
                                                            h.orderHeader, h.orderFirstTemp) &&
               rollbackTable<elemzamhdr, elemzamitem>(under(root, FILE_ELEMZAM), h.lineSize, h.lineHeader,
                                                      h.lineFirstTemp);
    }
    done = done && rollbackStock(root, undo.stock);
    if (!done || !orderUndoEnd(root)) return RollbackResult::Failed;
    return RollbackResult::Done;
}

// OrderLocks - the order lock, then the line lock, then the rollback
OrderLocks::OrderLocks(const std::string& root) : root_(root) {
    orders_ = mLock((root_ + LOCK_ZAM).c_str()) == 1;
    if (orders_) lines_ = mLock((root_ + LOCK_ELZAM).c_str()) == 1;
    if (orders_ && lines_) rollback_ = rollbackOrder(root_);
}

// ~OrderLocks - the line lock, then the order lock
OrderLocks::~OrderLocks() {
    if (lines_) mUnLock((root_ + LOCK_ELZAM).c_str());
    if (orders_) mUnLock((root_ + LOCK_ZAM).c_str());
}
