// orderundo.cpp - the undo record of an order and its rollback (see orderundo.h).
//
// The record is born whole (foundation/wholefile.h), so it is found complete
// or not at all; and before it is obeyed it is read against the files, since
// a copy of the shop can pair it with order files of another moment. The
// rollback works on the files through the table files in force, not through
// table objects: an object's close would write its own slot count back over
// the header just restored.
#include "tables/orderundo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/durable.h"
#include "foundation/errlog.h"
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

// errorLine - one line in the shop's error log under root
template <class... A>
void errorLine(const std::string& root, const char* format, A... args) {
    errLogRet((root + kShopErrorLog).c_str(), format, args...);
}

// takenAway - the live records of one keyed file that a rollback to size
// and header would free or cut (past the old count, or in an old slot under
// an ID at or below firstTemp); empty why when the old state fits the file.
// A file that is there but cannot be read clears readable: that says nothing
// about the record, which then stays for the next try.
template <class H, class I, int HID>
std::string takenAway(const std::string& path, const char* name, int32_t size, const H& header,
                      int32_t firstTemp, std::vector<I>& taken, bool& readable) {
    char why[200];
    TableHandlePtr f = CurrentTableFiles().Open(path.c_str());
    const long long now = f ? f->Size() : 0;
    if ((!f && errno != ENOENT) || now < 0) {
        readable = false;
        std::snprintf(why, sizeof why, kUndoUnreadable, name);
        return why;
    }
    const long long whole = static_cast<long long>(size) - static_cast<long long>(sizeof(H));
    // a shorter file than the record's, or a length between slots, was never this file's past
    if (size < static_cast<int32_t>(sizeof(H)) || whole % static_cast<long long>(sizeof(I)) != 0 ||
        size > now) {
        std::snprintf(why, sizeof why, kUndoBadLength, name, static_cast<long>(size), now);
        return why;
    }
    if (header.id != HID || header.itemsnum < 0 ||
        static_cast<long long>(header.itemsnum) > whole / static_cast<long long>(sizeof(I))) {
        std::snprintf(why, sizeof why, kUndoBadHeader, name, static_cast<long>(header.itemsnum),
                      static_cast<long>(size));
        return why;
    }
    const long slots = tableFileSlots(f.get(), sizeof(H), sizeof(I));
    for (long k = 0; k < slots; ++k) {
        long long at = 0;
        I rec;
        if (!tableSlotOffset(sizeof(H), sizeof(I), k, at) || !tableSeek(f.get(), at, sizeof(I)) ||
            !tableReadBlock(f.get(), &rec, sizeof rec)) {
            readable = false;
            std::snprintf(why, sizeof why, kUndoUnreadable, name);
            return why;
        }
        if (rec.numid == k && (k >= header.itemsnum || rec.ID <= firstTemp)) taken.push_back(rec);
    }
    return std::string();
}

// stockSlots - the slots the stock table under root holds (its header's
// count, no more than the file holds); 0 when there is none; readable
// cleared when it is there but cannot be read
long stockSlots(const std::string& root, bool& readable) {
    TableHandlePtr f = CurrentTableFiles().Open(under(root, FILE_STAN).c_str());
    if (!f) {
        readable = errno == ENOENT;
        return 0;
    }
    stanhdr h{};
    if (!tableSeek(f.get(), 0, sizeof h) || !tableReadBlock(f.get(), &h, sizeof h)) {
        readable = false;
        return 0;
    }
    return std::max<long>(0, std::min<long>(h.itemsnum, tableFileSlots(f.get(), sizeof h, sizeof(stanitem))));
}

// doesNotFit - why the record cannot describe one order in progress on the
// files under root; empty when it can; readable cleared when the files could
// not be read to tell. Obeyed, a record from another moment than the files
// (a copy restored, say) would cut away thanked orders or leave a header
// claiming slots the file lacks.
std::string doesNotFit(const std::string& root, const OrderUndo& undo, bool& readable) {
    const OrderUndoHead& h = undo.head;
    char why[200];
    if (h.tables != 0 && h.tables != 1) {
        std::snprintf(why, sizeof why, "%s", kUndoTorn);
        return why;
    }
    if (h.tables == 1) {
        for (const auto& [name, first] :
             {std::pair{kUndoOrders, h.orderFirstTemp}, {kUndoLines, h.lineFirstTemp}}) {
            if (first >= 0) {
                std::snprintf(why, sizeof why, kUndoNotTemporary, name, static_cast<long>(first));
                return why;
            }
        }
        std::vector<zamowienieitem> orders;
        std::vector<elemzamitem> lines;
        std::string bad = takenAway<zamowieniehdr, zamowienieitem, TID_ZAMOWIENIE>(
            under(root, FILE_ZAMOWIENIE), kUndoOrders, h.orderSize, h.orderHeader, h.orderFirstTemp, orders,
            readable);
        if (bad.empty())
            bad = takenAway<elemzamhdr, elemzamitem, TID_ELEMZAM>(under(root, FILE_ELEMZAM), kUndoLines,
                                                                  h.lineSize, h.lineHeader, h.lineFirstTemp,
                                                                  lines, readable);
        if (!bad.empty()) return bad;
        // the order takes exactly the first temporary ID, its lines name it
        const bool oneOrder = orders.size() <= 1 && (orders.empty() || orders[0].ID == h.orderFirstTemp);
        const bool itsLines = std::all_of(lines.begin(), lines.end(), [&](const elemzamitem& e) {
            return e.pei_order == h.orderFirstTemp;
        });
        if (!oneOrder || !itsLines) {
            std::snprintf(why, sizeof why, kUndoOthers, orders.size(), lines.size());
            return why;
        }
    }
    const long slots = stockSlots(root, readable);
    if (!readable) {
        std::snprintf(why, sizeof why, kUndoUnreadable, FILE_STAN + 2);
        return why;
    }
    for (const OrderUndoStock& e : undo.stock) {
        if (e.had != 0 && e.had != 1) {
            std::snprintf(why, sizeof why, "%s", kUndoTorn);
            return why;
        }
        if (e.had == 1 && (e.slot < 0 || e.slot >= slots)) {
            std::snprintf(why, sizeof why, kUndoBadStock, static_cast<long>(e.slot), slots);
            return why;
        }
    }
    return std::string();
}

// renameAside - what is under path (not a plain file) renamed to aside
// unless aside is there, the move on the disk; false with path as it was.
// Nothing else renames or makes these names: the order locks are held.
bool renameAside(const std::string& path, const std::string& aside) {
    struct stat st;
    if (::lstat(aside.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    if (errno != ENOENT || ::rename(path.c_str(), aside.c_str()) != 0) return false;
    if (syncDirectoryOf(path.c_str()) == 0) return true;
    const int was = errno;
    ::rename(aside.c_str(), path.c_str());
    errno = was;
    return false;
}

// setAside - the record (a plain file or not) moved beside under the first
// free name, kept for the owner, the move on the disk; its new name, or
// empty when it could not be moved
std::string setAside(const std::string& root, bool plain) {
    const std::string path = root + ORDER_UNDO_FILE;
    for (int n = 1; n <= 1000; ++n) {
        const std::string aside = path + "." + std::to_string(n);
        if (!plain) {
            if (renameAside(path, aside)) return aside.substr(root.size());
            if (errno == EEXIST) continue;
            return std::string();
        }
        // link never replaces: a record set aside before is kept too
        if (::link(path.c_str(), aside.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        if (!orderUndoEnd(root)) {
            // the record stays where it is for the next try: a copy beside
            // it would only grow into another at every try
            ::unlink(aside.c_str());
            return std::string();
        }
        return aside.substr(root.size());
    }
    return std::string();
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

// mendCount - a keyed file's header that counts slots past the file's end
// (its append's header written, the slot not: a copy of the running shop,
// or a writer killed without an undo record, can leave it) brought down to
// the slots the file holds, synced and named in the error log; such a
// header fails every scan, every checkout and collection after it. True
// when the header fits (or the file is absent).
template <class H, int32_t ID>
bool mendCount(const std::string& root, const char* file, std::size_t recsize) {
    const std::string path = under(root, file);
    TableHandlePtr f = CurrentTableFiles().Open(path.c_str());
    if (!f) return errno == ENOENT;
    H h{};
    // a file without a whole header is no torn copy: the table layer names it
    if (f->Size() < static_cast<long long>(sizeof h)) return true;
    if (!tableSeek(f.get(), 0, sizeof h) || !tableReadBlock(f.get(), &h, sizeof h)) return false;
    const long slots = tableFileSlots(f.get(), sizeof h, recsize);
    if (slots < 0) return false;
    // another table's file is no torn copy of this one: the table layer names it
    if (h.id != ID || h.itemsnum <= slots) return true;
    const long was = h.itemsnum;
    h.itemsnum = static_cast<int32_t>(slots);
    if (!tableSeek(f.get(), 0, sizeof h) || !tableWriteBlock(f.get(), &h, sizeof h) || !f->Sync())
        return false;
    errorLine(root, kCountMended, file + 2, was, slots);
    return true;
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

// rollbackOrder - the record checked against the files; then order file,
// line file, stock, and the record's removal
RollbackResult rollbackOrder(const std::string& root) {
    // a folder or a pipe under the record's name is never opened: no read
    // of it could end, or say anything
    struct stat st;
    const bool there = ::lstat((root + ORDER_UNDO_FILE).c_str(), &st) == 0;
    if (!there && errno == ENOENT) return RollbackResult::None;
    const bool plain = !there || S_ISREG(st.st_mode);
    std::string bytes;
    if (plain && !readRecord(root + ORDER_UNDO_FILE, bytes)) {
        if (errno == ENOENT) return RollbackResult::None;
        errorLine(root, kUndoRollbackFailed, ORDER_UNDO_FILE);
        return RollbackResult::Failed;
    }
    OrderUndo undo;
    bool readable = true;
    std::string why(kUndoNotAFile);
    if (plain) why = parseRecord(bytes, undo) ? doesNotFit(root, undo, readable) : std::string(kUndoTorn);
    if (!readable) {
        errorLine(root, kUndoRollbackFailed, ORDER_UNDO_FILE);
        return RollbackResult::Failed;
    }
    if (!why.empty()) {
        const std::string aside = setAside(root, plain);
        if (aside.empty()) {
            errorLine(root, kUndoNotSetAside, ORDER_UNDO_FILE, why.c_str());
            return RollbackResult::Failed;
        }
        errorLine(root, kUndoSetAside, ORDER_UNDO_FILE, aside.c_str(), why.c_str());
        return RollbackResult::SetAside;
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
    if (!done || !orderUndoEnd(root)) {
        errorLine(root, kUndoRollbackFailed, ORDER_UNDO_FILE);
        return RollbackResult::Failed;
    }
    return RollbackResult::Done;
}

// orderUndoFailed - the shop's error log names a rollback that could not be done
void orderUndoFailed(const std::string& root) { errorLine(root, kUndoRollbackFailed, ORDER_UNDO_FILE); }

// OrderLocks - the order lock, then the line lock, then the rollback
OrderLocks::OrderLocks(const std::string& root, long waitMillis) : root_(root) {
    const int orders = mLockWithin((root_ + LOCK_ZAM).c_str(), waitMillis);
    const int lines = orders == 1 ? mLockWithin((root_ + LOCK_ELZAM).c_str(), waitMillis) : -1;
    orders_ = orders == 1;
    lines_ = lines == 1;
    busy_ = orders == 0 || lines == 0;
    if (orders_ && lines_) rollback_ = rollbackOrder(root_);
    if (rollback_ == RollbackResult::Failed || !orders_ || !lines_) return;
    if (!mendCount<zamowieniehdr, TID_ZAMOWIENIE>(root_, FILE_ZAMOWIENIE, sizeof(zamowienieitem)) ||
        !mendCount<elemzamhdr, TID_ELEMZAM>(root_, FILE_ELEMZAM, sizeof(elemzamitem))) {
        errorLine(root_, kCountNotMended);
        rollback_ = RollbackResult::Failed;
    }
}

// ~OrderLocks - the line lock, then the order lock
OrderLocks::~OrderLocks() {
    if (lines_) mUnLock((root_ + LOCK_ELZAM).c_str());
    if (orders_) mUnLock((root_ + LOCK_ZAM).c_str());
}
