"""The exchange lock as the manager meets it: the next exchange requested as
soon as one has given its final status, while the one before still
recounts, publishes and cleans up on a tree of a few thousand goods and
order lines. The request waits for the lock and is served; one that would
wait past the bound (the test build of the servers, whose waits last
FAST_RATE times less) is refused with "ERR ERR " and the busy line; a lock
file that cannot be used is named in its own line.

Servers run as the web server starts them, under the subreaper; the manager
is tests/pylib/reset_peer.py and orders_peer.py over real TCP, in a private
network namespace. Files come from the documented layouts.
"""
import fcntl
import os
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import kvpeer  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import ERR_REPLY, Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager  # noqa: E402
from reset_scenario import PASSWORD, ShopData, reset_manager  # noqa: E402
from servertree import FAST_RATE, ServerTree, fast_program, program, subreaper  # noqa: E402

NETNS_MARK = "VELNORA_EXCHANGE_CHAINS_NETNS"
GOODS = 2000
ORDERS = 700
LINES_PER_ORDER = 3
BUSY = b"Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n"
UNUSABLE = b"Nie mozna zalozyc blokady wymiany w pliku wymiana.lck ("
EXITS = {"parent": "exit 0", "child": "exit 0"}
WAIT_SECONDS = 50  # the bound of the wait for the lock
GETZAM_TITLE = b"Pobranie zamowien systemu Velnora 2.8.1\n"


def new_orders(S):
    """ORDERS orders under temporary keys, three lines each, stamped above S."""
    orders = [dict(ID=-1 - i, stamp=S + 1 + i, pzi_name="Klient %d" % i, pzi_total=100 + i)
              for i in range(ORDERS)]
    lines = [dict(ID=-1 - j, stamp=S + 1 + j // LINES_PER_ORDER, pei_order=-1 - j // LINES_PER_ORDER,
                  pei_towar=j % GOODS, pei_qty=1 + j % 4)
             for j in range(ORDERS * LINES_PER_ORDER)]
    return orders, lines


class Chains(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-chains-"))
        self.shop = ShopData(self.tree)
        self.orders = orders_peer.Manager()
        self.stock = 0
        self.pending = 0  # orders the shop holds under temporary keys

    def tearDown(self):
        self.tree.remove()

    def log(self):
        return b"".join(self.tree.log_lines())

    # The manager's side of each exchange, up to its final status (the
    # order exchange's: the server closing after the stock table).
    def reset(self, link):
        manager = reset_manager(goods=GOODS)
        report = manager.run(link.sock)
        self.assertEqual(report.final, 0)
        return lambda: self.assertEqual(self.shop.live("dat"), bytes(manager.tables["towar"]))

    def update(self, link):
        live = {name: self.shop.live(ext) for name, ext in
                (("towar", "dat"), ("branza", "dag"), ("firma", "daf"), ("reklama", "dar"), ("prom", "dan"))}
        manager = Manager(live, kvpeer.Store.from_table_file(30, self.shop.live("dak")), {})
        manager.edit("towar", ("write", L.pack("towaritem", numid=1, name="Zmieniony", pti_stan=5)))
        report = manager.run(link.sock)
        self.assertEqual(report.final, 0)
        return lambda: self.assertEqual(self.shop.live("dat"), bytes(manager.tables["towar"]))

    def getzam(self, link):
        self.stock += 1
        stock = self.stock
        run = self.orders.collect(link, [(slot, stock) for slot in range(GOODS)], int(time.time()))
        self.assertFalse(run.stopped)
        self.assertEqual(len(run.order_keys), self.pending)
        self.pending = 0

        def published():
            _, goods = L.read_table_file("towar", self.shop.live("dat"))
            self.assertEqual({g["pti_stan"] for slot, g in enumerate(goods) if g["numid"] == slot}, {stock})
            files = orders_peer.order_files(self.tree.cgi)
            self.assertEqual(sorted(files.orders), sorted(self.orders.orders.records))
        return published

    def add_orders(self):
        """the shop's order files as they are, with ORDERS new orders appended
        (with no exchange running)."""
        names = {70: "zamowienia/data.zam", 80: "zamowienia/elem.zam"}
        header, old = {70: {}, 80: {}}, {70: [], 80: []}
        if os.path.exists(self.tree.path(names[70])):
            for code in names:
                h, recs = L.read_table_file(code, self.tree.get(names[code]))
                header[code] = {k: h[k] for k in ("SlaveVal", "LastUsedID")}
                old[code] = [r for slot, r in enumerate(recs) if r["numid"] == slot]
        orders, lines = new_orders(max(header[70].get("SlaveVal", 0), header[80].get("SlaveVal", 0)))
        for code, fresh in ((70, orders), (80, lines)):
            records = [dict(r) for r in old[code]] + fresh
            for slot, r in enumerate(records):
                r["numid"] = slot
            self.tree.put(names[code], L.table_file(code, header=header[code], records=records))
        self.pending += ORDERS

    def start(self, name):
        return start_as_web_server(program(name), self.tree.update, "", subreaper())

    def test_the_next_exchange_at_once_is_served(self):
        pairs = (("veskreset", "veskgetzam"), ("veskup", "veskreset"), ("veskgetzam", "veskup"),
                 ("veskgetzam", "veskgetzam"))
        run_of = {"veskreset": self.reset, "veskup": self.update, "veskgetzam": self.getzam}
        # The order exchange needs the goods working copy a reset leaves.
        self.chain("veskreset", None)
        for first, second in pairs:
            with self.subTest(first=first, second=second):
                self.chain(first, second, run_of)
        self.assertNotIn(BUSY, self.log())

    def chain(self, first, second, run_of=None):
        run_of = run_of or {"veskreset": self.reset}
        if "veskgetzam" in (first, second):
            # New orders before the pair, so there are records to move and
            # lines to count; none while an exchange runs.
            self.add_orders()
        runs = []
        try:
            runs.append(self.start(first))
            self.assertIsNotNone(runs[0].port, runs[0].reply)
            with Link(runs[0].port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                checks = [run_of[first](link)]
            if second is not None:
                # The final status is in: the manager's next request, at once.
                runs.append(self.start(second))
                self.assertIsNotNone(runs[1].port, runs[1].reply)
                with Link(runs[1].port) as link:
                    self.assertEqual(link.handshake(PASSWORD), [0, 0])
                    checks.append(run_of[second](link))
            for run in runs:
                self.assertEqual(run.finish(timeout=300), EXITS)
            checks[-1]()
        finally:
            for run in runs:
                run.kill()


class Bound(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-bound-"))
        self.tree.put("update/passwd", PASSWORD)

    def tearDown(self):
        self.tree.remove()

    def hold(self):
        """the exchange lock taken as another exchange takes it."""
        f = open(self.tree.path("update/wymiana.lck"), "a+b")
        fcntl.flock(f, fcntl.LOCK_EX)
        return f

    def test_a_request_that_waits_past_the_bound_is_refused(self):
        for name in ("veskreset", "veskup", "veskgetzam"):
            with self.subTest(server=name):
                self.tree.clear_log()
                held = self.hold()
                try:
                    started = time.monotonic()
                    run = start_as_web_server(fast_program(name), self.tree.update, "", subreaper())
                    waited = time.monotonic() - started
                    try:
                        self.assertEqual(run.reply, ERR_REPLY)
                        self.assertEqual(run.finish(timeout=60), {"parent": "exit 0"})
                    finally:
                        run.kill()
                finally:
                    held.close()
                self.assertGreaterEqual(waited, WAIT_SECONDS / FAST_RATE * 0.9)
                self.assertEqual(self.tree.log_lines()[-1], BUSY)
                self.assertNotIn(UNUSABLE, self.log())
                self.assertFalse(os.path.exists(self.tree.path("update/baza/dafault.dat")))

    def test_a_lock_let_go_within_the_bound_is_taken(self):
        held = self.hold()

        def let_go_once_waiting():
            # The server logs its title before it looks at the lock.
            while GETZAM_TITLE not in self.log():
                time.sleep(0.01)
            held.close()

        releasing = threading.Thread(target=let_go_once_waiting)
        releasing.start()
        run = start_as_web_server(fast_program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            releasing.join()
            self.assertIsNotNone(run.port, run.reply)
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
            # The manager went away after the handshake: the exchange ends there.
            self.assertEqual(run.finish(timeout=60), EXITS)
        finally:
            run.kill()
        self.assertNotIn(BUSY, self.log())

    def test_an_unusable_lock_file_is_named_and_refused_at_once(self):
        os.symlink(self.tree.path("elsewhere"), self.tree.path("update/wymiana.lck"))
        for name in ("veskreset", "veskgetzam"):
            with self.subTest(server=name):
                run = start_as_web_server(program(name), self.tree.update, "", subreaper())
                try:
                    self.assertEqual(run.reply, ERR_REPLY)
                    self.assertEqual(run.finish(timeout=60), {"parent": "exit 0"})
                finally:
                    run.kill()
                last = self.tree.log_lines()[-1]
                self.assertTrue(last.startswith(UNUSABLE), last)
                self.assertTrue(last.endswith(b"). Zadanie odrzucone.\n"), last)
        self.assertNotIn(BUSY, self.log())
        self.assertFalse(os.path.lexists(self.tree.path("elsewhere")))

    def log(self):
        return b"".join(self.tree.log_lines())


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
