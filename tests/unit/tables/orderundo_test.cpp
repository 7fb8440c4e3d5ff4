// orderundo_test.cpp - the undo record of an order and the rollback of an
// order left unfinished: files back byte for byte (a reused free slot, the
// appended slots, the headers, the stock), a rollback that stops at any
// one of its writes finished by the next, the record born whole and gone
// once done, and the order locks rolling back as they are taken.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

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

    std::string root;
    std::string before;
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
// file of the wrong length is no order's record (removed, nothing touched).
TEST_F(OrderUndoTest, RecordWholeOrIgnored) {
    beginOrder();
    OrderUndo other;
    EXPECT_FALSE(orderUndoBegin(root, other));
    EXPECT_TRUE(orderUndoEnd(root));
    storeOrder();
    const std::string changed = snapshot();
    {
        FILE* f = std::fopen(recordPath().c_str(), "wb");
        std::fputs("VUND and then some", f);
        std::fclose(f);
    }
    EXPECT_EQ(rollbackOrder(root), RollbackResult::None);
    EXPECT_EQ(snapshot(), changed);
    EXPECT_FALSE(std::filesystem::exists(recordPath()));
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
