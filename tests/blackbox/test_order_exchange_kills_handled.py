"""The order exchange killed with SIGKILL at each step the manager sees, and
before each of its renames and syncs; then the owner handles, between the
clean exchanges that follow the kill, everything the manager holds (its
stock lowered by every line, the orders and lines deleted). After the first
clean exchange the manager holds every placed line exactly once (an order
may show twice only as a copy without lines, the orders' key window), and
its stock ends lowered by every placed line once. Lines in doubt that the
owner deleted alone come back named. The kills are those of
test_order_exchange_kills.py. Runs in a private network namespace.
"""
import collections
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import orders_peer  # noqa: E402
from netns import enter_private_network  # noqa: E402
from test_order_exchange import GOODS, LINES, ORDERS, stock_file  # noqa: E402
from test_order_exchange_faults import collected, expected  # noqa: E402
from test_order_exchange_kills import KEYS_FILE, KILLED, KILLS, STOCK, KilledExchangeCase  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_KILLS_HANDLED_NETNS"
# the manager's stock before the owner handles anything, by goods slot
START_STOCK = {0: 10, 2: 5, 3: 7}
RESENT = (b"Pozycja zamowienia %d z przerwanej wymiany nie wrocila z managera; zostanie wyslana przy "
          b"nastepnym odbiorze w zamowieniu %d: jesli manager ma ja tam juz, przed obsluga zamowienia usun "
          b"jedna kopie\n")


class OrderExchangeKilledThenHandled(KilledExchangeCase):
    def handled_between(self, manager):
        """two clean exchanges with the owner handling everything the manager
        holds between them; both sides then as the module says."""
        stock = dict(START_STOCK)
        run, _ = self.exchange(manager, stock=sorted(stock.items()))
        self.assertFalse(run.stopped)
        orders, lines = collected(manager)
        want_orders, want_lines = expected(ORDERS, LINES)
        self.assertEqual(lines, want_lines)
        self.assertEqual(set(orders), set(want_orders))
        with_lines = collections.Counter(
            manager.orders.fields(k)["pzi_name"] for k in manager.orders.records
            if any(manager.lines.fields(n)["pei_order"] == k for n in manager.lines.records))
        self.assertEqual(with_lines, want_orders)
        # The owner handles every order and line the manager shows.
        for k in manager.lines.records:
            f = manager.lines.fields(k)
            stock[f["pei_towar"]] -= f["pei_qty"]
        manager.orders.records.clear()
        manager.lines.records.clear()
        run, _ = self.exchange(manager, stock=sorted(stock.items()))
        self.assertFalse(run.stopped)
        placed = dict(START_STOCK)
        for line in LINES:
            placed[line["pei_towar"]] -= line["pei_qty"]
        self.assertEqual(stock, placed)
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual((files.orders, files.lines), ({}, {}))
        self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
        goods = [None if g is None else dict(g, pti_stan=stock[slot]) for slot, g in enumerate(GOODS)]
        self.assertEqual(self.tree.get("baza/dafault.dam"), stock_file(goods, []))

    def test_killed_then_handled_between_clean_collections(self):
        for point in KILLS:
            with self.subTest(point=point):
                self.lay_out()
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                self.assertEqual(self.killed(manager, point)["child"], KILLED)
                self.handled_between(manager)
        for syscall, n, manager in self.each_traced_kill():
            with self.subTest(syscall=syscall, n=n):
                self.handled_between(manager)

    def test_lines_in_doubt_the_owner_deleted_alone_come_back_named(self):
        # Killed before the lines' new keys arrived; the owner then deletes
        # the lines alone at the manager, keeping their orders. The next
        # exchange names each line it did not get back and keeps it; the one
        # after sends it to its order again, as update.log said.
        self.lay_out()
        manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
        self.assertEqual(self.killed(manager, ("lines", "newkeys"))["child"], KILLED)
        manager.lines.records.clear()
        run, _ = self.exchange(manager, stock=STOCK)
        self.assertFalse(run.stopped)
        self.assertEqual(collected(manager)[1], collections.Counter())
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual(sorted(files.orders), sorted(manager.orders.records))
        self.assertEqual(sorted(files.lines), sorted(line["ID"] for line in LINES))
        log = self.log()
        for k, (_, _, rec) in files.lines.items():
            self.assertIn(RESENT % (k, rec["pei_order"]), log)
        run, _ = self.exchange(manager, stock=STOCK)
        self.assertFalse(run.stopped)
        self.assertEqual(collected(manager), expected(ORDERS, LINES))


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
