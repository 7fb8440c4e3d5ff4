"""A reset or update that never gets through cannot hurt the shop: a request whose
server is never connected, one refused at the password, and one broken off
after the first checksums, each followed by the owner's normal order
collection.

Afterwards the live goods, stock and order files are those of before, byte
for byte, but for what the collection itself changes: the orders' keys (the
manager's), the goods stock numbers the manager sends, and the stock file
recomputed from them. The other live tables are untouched. Files are laid
out from the documented layouts; the reset and order managers are
tests/pylib/reset_peer.py and orders_peer.py over real TCP in a private
network namespace.
"""
import itertools
import os
import signal
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Stopped  # noqa: E402
from reset_scenario import (EXTS, PASSWORD, ShopData, expected_stock, reset_manager,  # noqa: E402
                            run_exchange)
from servertree import PUBLISHED, ServerTree, program, subreaper  # noqa: E402
from test_order_exchange import LINES, ORDERS  # noqa: E402
from test_reset_faults import descendants  # noqa: E402

NETNS_MARK = "VELNORA_RESET_UNADMITTED_NETNS"
EXITS = {"parent": "exit 0", "child": "exit 0"}
STOCK = [(0, 20)]


def with_stock(goods_image, numbers):
    """the goods file with the uploaded stock of some slots replaced."""
    data = bytearray(goods_image)
    size = len(L.pack("towaritem"))
    for slot, stock in numbers:
        at = L.record_offset(10, slot)
        data[at:at + size] = L.pack("towaritem", base=bytes(data[at:at + size]), pti_stan=stock)
    return bytes(data)


class UnadmittedReset(unittest.TestCase):
    tree = None

    def tearDown(self):
        if self.tree is not None:
            self.tree.remove()

    # the three resets that do not get through

    def never_connected(self):
        # The web server's request alone; no manager comes, and the server's
        # wait for a connection ends (its alarm, sent here at once).
        run = start_as_web_server(program(self.server), self.tree.update, "", subreaper())
        try:
            self.assertIsNotNone(run.port, run.reply)
            # The program's first process ends once it has forked; the one
            # left waits for the manager.
            waiting = descendants(run.proc.pid)
            while len(waiting) > 1 and run.proc.poll() is None:
                time.sleep(0.05)
                waiting = descendants(run.proc.pid)
            self.assertEqual(len(waiting), 1)
            os.kill(waiting[0], signal.SIGALRM)
            exits = run.finish(timeout=60)
        finally:
            run.kill()
        self.assertEqual(exits["parent"], "exit 0")
        self.assertNotEqual(exits["child"], "exit 0")

    def wrong_password(self):
        run = start_as_web_server(program(self.server), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(b"zle haslo"), [0, -1])
                link.statuses_until_closed()
            self.assertEqual(run.finish(timeout=60), EXITS)
        finally:
            run.kill()

    def broken_after_the_checksums(self):
        # The goods edits arrive and are applied to the working copy, then
        # the line breaks: the working copies are partial.
        run = start_as_web_server(program(self.server), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                with self.assertRaises(Stopped):
                    reset_manager(goods=3).run(link.sock, stop="branza")
            self.assertEqual(run.finish(timeout=60), EXITS)
        finally:
            run.kill()

    # the owner's next order collection

    def lay_out_orders(self):
        self.tree.put("zamowienia/data.zam", L.table_file(70, {"SlaveVal": 0}, ORDERS))
        self.tree.put("zamowienia/elem.zam", L.table_file(80, {"SlaveVal": 0}, LINES))

    def collect(self):
        manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                result = manager.collect(link, STOCK, int(time.time()))
            self.assertEqual(run.finish(timeout=90), EXITS)
        finally:
            run.kill()
        self.assertFalse(result.stopped)
        return result

    def test_a_reset_that_does_not_get_through_leaves_the_live_tables(self):
        cases = (("never connected", self.never_connected),
                 ("wrong password", self.wrong_password),
                 ("broken after the first checksums", self.broken_after_the_checksums))
        for self.server, first_reset, (name, reset) in itertools.product(
                ("veskreset", "veskup"), (False, True), cases):
            with self.subTest(server=self.server, after_a_reset=first_reset, case=name):
                self.tearDown()
                self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-unadmitted-"))
                self.shop = ShopData(self.tree)
                if first_reset:
                    # A reset that went through: the live tables are the
                    # manager's, and so are the working copies.
                    report, _, exits = run_exchange(self.tree, "veskreset", reset_manager())
                    self.assertEqual((report.final, exits), (0, EXITS))
                self.lay_out_orders()
                before = self.shop.lives()
                work_before = {e: self.read_work(e) for e in EXTS}

                reset()
                self.assertEqual(self.shop.lives(), before)
                if reset != self.broken_after_the_checksums:
                    # Nothing before the password touched a working copy.
                    self.assertEqual({e: self.read_work(e) for e in EXTS}, work_before)
                self.assertEqual(os.path.exists(self.tree.path(PUBLISHED)),
                                 first_reset and reset != self.broken_after_the_checksums)

                run = self.collect()
                self.check_after_collection(before, run)

    def read_work(self, ext):
        path = self.tree.path("update/baza/dafault." + ext)
        return open(path, "rb").read() if os.path.exists(path) else None

    def check_after_collection(self, before, run):
        after = self.shop.lives()
        goods = with_stock(before["dat"], STOCK)
        self.assertEqual(after["dat"], goods)
        self.assertEqual(after["dam"], expected_stock(goods, self.tree.get("zamowienia/elem.zam")))
        for ext in ("daf", "dag", "dak", "dar", "dan"):
            self.assertEqual(after[ext], before[ext], ext)
        # The orders as they were, under the manager's keys.
        orders = [dict(o, ID=run.order_keys[o["ID"]]) for o in ORDERS]
        lines = [dict(ln, ID=run.line_keys[ln["ID"]], pei_order=run.order_keys[ln["pei_order"]])
                 for ln in LINES]
        self.assertEqual(self.tree.get("zamowienia/data.zam"),
                         L.table_file(70, {"SlaveVal": run.orders.P, "LastUsedID": 501}, orders))
        self.assertEqual(self.tree.get("zamowienia/elem.zam"),
                         L.table_file(80, {"SlaveVal": run.lines.P, "LastUsedID": 92}, lines))


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
