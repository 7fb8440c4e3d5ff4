// orderundo_test.cpp - the undo record of an order and the rollback of an
// order left unfinished: files back byte for byte (a reused free slot, the
// appended slots, the headers, the stock), a rollback that stops at any
// one of its writes finished by the next, the record born whole and gone
// once done, a record that does not fit the files set aside and named,
// and the order locks rolling back as they are taken.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tables/orderundo.h"
#include "tables/standb.h"
#include "tables/templkv_l.h"
#include "tests/support/faulty_table_files.h"
#include "tests/support/scratch_test.h"

namespace {

class OrderUndoTest : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        root = dir.string() + "/";
        ASSERT_EQ(::mkdir((root + "zamowienia").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir((root + "baza").c_str(), 0755), 0);
        {
            // three orders with two lines each, the middle order and its lines gone
            ZAMOWIENIEKV_L o(ordersPath().c_str(), false);
            ELEMZAMKV_L l(linesPath().c_str(), false);
            for (int k = 0; k < 3; ++k) {
                zamowienieitem z{};
                const int id = o.addkvSlave(&z);
                for (int j = 0; j < 2; ++j) {
                    elemzamitem e{};
                    e.pei_order = id;
                    e.pei_towar = j;
                    e.pei_qty = 1;
                    l.addkvSlave(&e);
                }
            }
            o.delkv(-2);
            l.delkv(-3);
            l.delkv(-4);
        }
        {
            STANDB_L s(stockPath().c_str(), false);
            for (int k = 0; k < 4; ++k) {
                stanitem st{k, 100};
                s.write(&st, k);
            }
        }
        before = snapshot();
        made = {bytes(ordersPath()), bytes(linesPath()), bytes(stockPath())};
    }

    std::string ordersPath() { return root + "zamowienia/data.zam"; }
    std::string linesPath() { return root + "zamowienia/elem.zam"; }
    std::string stockPath() { return root + "baza/dafault.dam"; }
    std::string recordPath() { return root + ORDER_UNDO_FILE; }
    std::string snapshot() {
        return bytes(ordersPath()) + "|" + bytes(linesPath()) + "|" + bytes(stockPath());
    }

    // beginOrder - the undo record of an order of goods 0 and 1, written as the checkout does
    void beginOrder() {
        OrderUndo u;
        u.head.tables = 1;
        ZAMOWIENIEKV_L o(ordersPath().c_str(), false);
        ELEMZAMKV_L l(linesPath().c_str(), false);
        FileIdentity oi, li;
        ASSERT_TRUE(o.identity(oi) && l.identity(li));
        u.head.orderSize = static_cast<int32_t>(oi.size);
        u.head.lineSize = static_cast<int32_t>(li.size);
        o.readheader(&u.head.orderHeader);
        l.readheader(&u.head.lineHeader);
        u.head.orderFirstTemp = o.scanminIDSlave();
        u.head.lineFirstTemp = l.scanminIDSlave();
        u.stock = {{0, 1, 100}, {1, 1, 100}};
        ASSERT_TRUE(orderUndoBegin(root, u));
    }

    // storeOrder - the order, three lines (one in the freed slots) and the stock, as far as it goes
    void storeOrder() {
        ZAMOWIENIEKV_L o(ordersPath().c_str(), false);
        ELEMZAMKV_L l(linesPath().c_str(), false);
        zamowienieitem z{};
        z.pzi_total = 5;
        const int id = o.addkvSlave(&z);
        for (int j = 0; j < 3; ++j) {
            elemzamitem e{};
            e.pei_order = id;
            e.pei_towar = j % 2;
            e.pei_qty = 2;
            l.addkvSlave(&e);
        }
        STANDB_L s(stockPath().c_str(), false);
        s.subtraction(0, 4);
        s.subtraction(1, 2);
    }

    // put - a file holding exactly text
    static void put(const std::string& path, const std::string& text) {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    // rewriteRecord - the record on the disk changed by change
    void rewriteRecord(const std::function<void(OrderUndo&)>& change) {
        const std::string was = bytes(recordPath());
        ASSERT_GE(was.size(), sizeof(OrderUndoHead));
        OrderUndo u;
        std::memcpy(&u.head, was.data(), sizeof u.head);
        u.stock.resize((was.size() - sizeof u.head) / sizeof(OrderUndoStock));
        std::memcpy(u.stock.data(), was.data() + sizeof u.head, u.stock.size() * sizeof(OrderUndoStock));
        change(u);
        u.head.stockCount = static_cast<int32_t>(u.stock.size());
        std::string now(reinterpret_cast<const char*>(&u.head), sizeof u.head);
        now.append(reinterpret_cast<const char*>(u.stock.data()), u.stock.size() * sizeof(OrderUndoStock));
        put(recordPath(), now);
    }

    // restore - the files as the fixture made them
    void restore() {
        put(ordersPath(), made[0]);
        put(linesPath(), made[1]);
        put(stockPath(), made[2]);
    }

    std::string root;
    std::string before;
    std::vector<std::string> made;  // the three files as made
};

// An order stopped anywhere after its record is put back whole; the record goes.
TEST_F(OrderUndoTest, RollbackPutsEverythingBack) {
    beginOrder();
    EXPECT_EQ(bytes(recordPath()).size(), sizeof(OrderUndoHead) + 2 * sizeof(OrderUndoStock));
    storeOrder();
    ASSERT_NE(snapshot(), before);
    EXPECT_EQ(rollbackOrder(root), RollbackResult::Done);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    // nothing left to do: the next taker finds no record
    EXPECT_EQ(rollbackOrder(root), RollbackResult::None);
    EXPECT_EQ(snapshot(), before);
}

// A record but no change yet (killed right after writing it): nothing moves.
TEST_F(OrderUndoTest, RollbackOfAnOrderThatChangedNothing) {
    beginOrder();
    EXPECT_EQ(rollbackOrder(root), RollbackResult::Done);
    EXPECT_EQ(snapshot(), before);
}

// A rollback that stops at its k-th write, cut or sync (a kill there) keeps
// the record, and the next rollback ends with the files as they were.
TEST_F(OrderUndoTest, RollbackStoppedPartWayIsFinishedByTheNext) {
    for (int k = 1;; ++k) {
        SCOPED_TRACE(k);
        beginOrder();
        storeOrder();
        bool stopped = false;
        RollbackResult r = RollbackResult::None;
        {
            FaultyTableFiles files;
            ScopedTableFiles use(files);
            int n = 0;
            files.failWhen = [&](TableOp op, long long) {
                const bool writing = op == TableOp::Write || op == TableOp::Truncate || op == TableOp::Sync;
                if (writing && ++n == k) stopped = true;
                return stopped;  // from the stop on, nothing more is done
            };
            r = rollbackOrder(root);
        }
        // a stop at a rewrite of bytes already right (a header at close) changes nothing
        EXPECT_TRUE(r == RollbackResult::Done || (stopped && r == RollbackResult::Failed));
        if (r == RollbackResult::Failed) {
            EXPECT_TRUE(std::filesystem::exists(recordPath()));
            EXPECT_EQ(rollbackOrder(root), RollbackResult::Done);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_FALSE(std::filesystem::exists(recordPath()));
        if (!stopped) break;
        ASSERT_LT(k, 200);
    }
}

// A record is born whole: a second one for the same root is refused, and a
// file of the wrong length is no order's record (set aside, nothing touched).
TEST_F(OrderUndoTest, RecordWholeOrSetAside) {
    beginOrder();
    OrderUndo other;
    EXPECT_FALSE(orderUndoBegin(root, other));
    EXPECT_TRUE(orderUndoEnd(root));
    storeOrder();
    const std::string changed = snapshot();
    put(recordPath(), "VUND and then some");
    EXPECT_EQ(rollbackOrder(root), RollbackResult::SetAside);
    EXPECT_EQ(snapshot(), changed);
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
    EXPECT_EQ(bytes(recordPath() + ".1"), "VUND and then some");
}

// A record that cannot describe one order in progress on these files is
// set aside beside them (never over one set aside before), named in the
// error log with why, and the files stay as they are.
TEST_F(OrderUndoTest, RecordThatDoesNotFitTheFilesIsSetAside) {
    const long orderSlot = sizeof(zamowienieitem);
    struct Case {
        const char* name;
        int orders;                           // orders stored after the record
        std::function<void(OrderUndo&)> bad;  // what is wrong with the record
        const char* why;                      // in the error log's line
    };
    const Case cases[] = {
        {"from before two orders", 2, nullptr, "za dawnym stanem plikow jest 2 zamowien"},
        {"longer than the files", 0, [&](OrderUndo& u) { u.head.orderSize += orderSlot; },
         "zamowienia/data.zam: dawna dlugosc"},
        {"negative length", 1, [](OrderUndo& u) { u.head.lineSize = -32; },
         "zamowienia/elem.zam: dawna dlugosc -32"},
        {"between two slots", 1, [](OrderUndo& u) { u.head.orderSize -= 7; },
         "zamowienia/data.zam: dawna dlugosc"},
        {"header counting past the length", 1, [](OrderUndo& u) { u.head.lineHeader.itemsnum += 1; },
         "zamowienia/elem.zam: dawny naglowek"},
        {"header of another table", 1, [](OrderUndo& u) { u.head.orderHeader.id = 80; },
         "zamowienia/data.zam: dawny naglowek"},
        {"one order slot shorter than the file", 0,
         [&](OrderUndo& u) {
             u.head.orderSize -= orderSlot;
             u.head.orderHeader.itemsnum -= 1;
         },
         "za dawnym stanem plikow jest 1 zamowien i 0 pozycji"},
        {"first ID below the order's", 1, [](OrderUndo& u) { u.head.orderFirstTemp -= 1; },
         "za dawnym stanem plikow jest 0 zamowien i 3 pozycji"},
        {"first order ID a manager's key", 0, [](OrderUndo& u) { u.head.orderFirstTemp = 499; },
         "zamowienia/data.zam: pierwszy klucz tymczasowy 499 nie jest ujemny"},
        {"first line ID zero", 0, [](OrderUndo& u) { u.head.lineFirstTemp = 0; },
         "zamowienia/elem.zam: pierwszy klucz tymczasowy 0 nie jest ujemny"},
        {"stock slot past the table", 1,
         [](OrderUndo& u) {
             u.stock.push_back({4, 1, 7});
         },
         "pozycja magazynu 4 poza tablica stanow (4 pozycji)"},
        {"stock slot negative", 0,
         [](OrderUndo& u) {
             u.stock.push_back({-3, 1, 7});
         },
         "pozycja magazynu -3 poza"},
        {"neither tables nor none", 0, [](OrderUndo& u) { u.head.tables = 7; }, "zapis uszkodzony"},
        {"empty", 0, [](OrderUndo& u) { u.head.magic = 0; }, "zapis uszkodzony"},
    };
    int aside = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beginOrder();
        if (c.bad) rewriteRecord(c.bad);
        if (std::string(c.name) == "empty") put(recordPath(), "");
        for (int k = 0; k < c.orders; ++k) storeOrder();
        const std::string files = snapshot();
        const std::string record = bytes(recordPath());
        const std::string log = bytes(root + "error.log");
        EXPECT_EQ(rollbackOrder(root), RollbackResult::SetAside);
        ++aside;
        EXPECT_EQ(snapshot(), files);
        EXPECT_FALSE(std::filesystem::exists(recordPath()));
        const std::string name = std::string(ORDER_UNDO_FILE) + "." + std::to_string(aside);
        EXPECT_EQ(bytes(root + name), record);
        const std::string added = bytes(root + "error.log").substr(log.size());
        EXPECT_EQ(
            added.rfind("Zapis wycofania zamowienia zamowienia/undo.dat odlozony jako " + name + ": ", 0), 0u)
            << added;
        EXPECT_NE(added.find(c.why), std::string::npos) << added;
        EXPECT_EQ(added.back(), '\n');
        // the next taker of the locks finds nothing to do
        EXPECT_EQ(rollbackOrder(root), RollbackResult::None);
        restore();
    }
}

// Something under the record's name that is not a plain file (a folder, a
// pipe) is never read: it is moved beside, past what was set aside before,
// named, and the locks are held over it with the files untouched.
TEST_F(OrderUndoTest, RecordThatIsNoPlainFileIsSetAside) {
    struct Case {
        const char* name;
        std::function<int(const char*)> make;
    };
    const Case cases[] = {
        {"a folder with a file in it",
         [](const char* p) {
             if (::mkdir(p, 0755) != 0) return -1;
             put(std::string(p) + "/x", "x");
             return 0;
         }},
        {"a pipe", [](const char* p) { return ::mkfifo(p, 0644); }},
    };
    put(recordPath() + ".1", "set aside before");
    int aside = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.make(recordPath().c_str()), 0);
        struct stat made;
        ASSERT_EQ(::lstat(recordPath().c_str(), &made), 0);
        const std::string log = bytes(root + "error.log");
        {
            OrderLocks locks(root);
            EXPECT_TRUE(locks.held());
            EXPECT_EQ(locks.rollback(), RollbackResult::SetAside);
        }
        ++aside;
        const std::string name = std::string(ORDER_UNDO_FILE) + "." + std::to_string(aside);
        struct stat moved;
        ASSERT_EQ(::lstat((root + name).c_str(), &moved), 0);
        EXPECT_EQ(moved.st_ino, made.st_ino);
        EXPECT_FALSE(std::filesystem::exists(recordPath()));
        EXPECT_EQ(bytes(recordPath() + ".1"), "set aside before");
        EXPECT_EQ(bytes(root + "error.log").substr(log.size()),
                  "Zapis wycofania zamowienia zamowienia/undo.dat odlozony jako " + name +
                      ": nie jest zwyklym plikiem\n");
        EXPECT_EQ(snapshot(), before);
    }
}

// An order file's header counting slots past the file's end (a copy of the
// running shop read it between an append's header and its slot) fails every
// scan: taking the locks brings it down to the file and names it.
TEST_F(OrderUndoTest, TakingTheLocksMendsAHeaderCountingPastTheFile) {
    struct Case {
        std::string path;
        const char* name;
        int32_t slots;
    };
    const Case cases[] = {{linesPath(), "zamowienia/elem.zam", 6}, {ordersPath(), "zamowienia/data.zam", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes_ = bytes(c.path);
        const int32_t past = c.slots + 1;
        std::memcpy(&bytes_[4], &past, sizeof past);
        put(c.path, bytes_);
        std::filesystem::remove(root + "error.log");
        {
            OrderLocks locks(root);
            EXPECT_TRUE(locks.held());
            EXPECT_EQ(locks.rollback(), RollbackResult::None);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(bytes(root + "error.log"), std::string("Naglowek pliku ") + c.name + " liczyl " +
                                                 std::to_string(past) + " rekordow, a plik miesci " +
                                                 std::to_string(c.slots) + ": poprawiono\n");
    }
    // headers that fit are left alone, and nothing is named
    const std::string log = bytes(root + "error.log");
    {
        OrderLocks locks(root);
        EXPECT_TRUE(locks.held());
    }
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(bytes(root + "error.log"), log);
}

// Taking the locks over a record set aside: held, the files untouched.
TEST_F(OrderUndoTest, LocksHeldOverARecordSetAside) {
    beginOrder();
    storeOrder();
    storeOrder();
    const std::string files = snapshot();
    {
        OrderLocks locks(root);
        EXPECT_TRUE(locks.held());
        EXPECT_EQ(locks.rollback(), RollbackResult::SetAside);
    }
    EXPECT_EQ(snapshot(), files);
}

// A rollback that cannot be done, or files that cannot be read to check the
// record against, are named in the error log; the record stays, and the
// next taker, with the files readable, rolls back.
TEST_F(OrderUndoTest, FailedRollbackIsNamed) {
    const std::string line =
        "Nie mozna wycofac niedokonczonego zamowienia wedlug zamowienia/undo.dat; zapis zostaje do nastepnej proby\n";
    for (TableOp failing : {TableOp::Truncate, TableOp::Read}) {
        SCOPED_TRACE(static_cast<int>(failing));
        restore();
        std::filesystem::remove(root + "error.log");
        beginOrder();
        storeOrder();
        {
            FaultyTableFiles files;
            ScopedTableFiles use(files);
            files.failWhen = [failing](TableOp op, long long) { return op == failing; };
            EXPECT_EQ(rollbackOrder(root), RollbackResult::Failed);
        }
        EXPECT_TRUE(std::filesystem::exists(recordPath()));
        EXPECT_FALSE(std::filesystem::exists(recordPath() + ".1"));
        EXPECT_EQ(bytes(root + "error.log"), line);
        EXPECT_EQ(rollbackOrder(root), RollbackResult::Done);
        EXPECT_EQ(snapshot(), before);
    }
    orderUndoFailed(root);
    EXPECT_EQ(bytes(root + "error.log"), line + line);
}

// Taking the order locks rolls back first; the locks are released in the end.
TEST_F(OrderUndoTest, TakingTheLocksRollsBack) {
    beginOrder();
    storeOrder();
    {
        OrderLocks locks(root);
        EXPECT_TRUE(locks.held());
        EXPECT_EQ(locks.rollback(), RollbackResult::Done);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(std::filesystem::exists(root + "zam.lck"));
        EXPECT_TRUE(std::filesystem::exists(root + "elzam.lck"));
        EXPECT_FALSE(std::filesystem::exists(root + "stan.lck"));
    }
    EXPECT_FALSE(std::filesystem::exists(root + "zam.lck"));
    EXPECT_FALSE(std::filesystem::exists(root + "elzam.lck"));
}

}  // namespace
