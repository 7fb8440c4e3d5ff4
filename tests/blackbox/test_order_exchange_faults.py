"""The order exchange when things go wrong: the manager's connection broken
at each step, and the shop's order lock files (an order in progress, a lock
left behind, a lock held through a slow manager).

After every broken exchange the shop's order files must be whole (each slot
live or free, no ID twice, every line's order on file) and the next exchange
must collect every order and line exactly once, the lines following their
orders on both sides. Files are laid out from the documented layouts; runs
in a private network namespace.
"""
import collections
import os
import socket
import struct
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import chunkwire  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import ERR_REPLY, Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import CATCH, fast_program, program, subreaper  # noqa: E402
from test_order_exchange import HEAD, LINES, ORDERS, PASSWORD, OrderExchangeCase  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_FAULTS_NETNS"
BUSY = b"Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n"
SYNC_STEPS = ("value", "delete", "update", "insert", "fetch", "insreq", "newkeys")
BREAKS = ([("orders", s) for s in SYNC_STEPS] + [("okok", 1)] +
          [("lines", s) for s in SYNC_STEPS] + [("okok", 2), ("stock", None)])
# An order the shop places while an exchange waits for its lock.
LATE_ORDER = dict(ID=-3, stamp=1002, pzi_name="Spozniony", pzi_total=100, pzi_member=-9)
LATE_LINE = dict(ID=-4, stamp=1002, pei_order=-3, pei_towar=3, pei_qty=1)
# The table layer's text for a file that is not the table it should be.
TABLE_BAD_ID = ("PLIKTABLICA - plik danych istnieje ale zawiera niew\u0142a\u015bciwy numer "
                "indentyfiakcyjny").encode("cp1250")


def collected(manager):
    """the manager's orders by name, and its lines as (order name, goods, quantity)."""
    names = {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records}
    lines = [(names.get(f["pei_order"]), f["pei_towar"], f["pei_qty"])
             for f in (manager.lines.fields(k) for k in manager.lines.records)]
    return collections.Counter(names.values()), collections.Counter(lines)


def expected(orders, lines):
    names = {o["ID"]: o["pzi_name"].encode("cp1250") for o in orders}
    return (collections.Counter(names.values()),
            collections.Counter((names[ln["pei_order"]], ln["pei_towar"], ln["pei_qty"]) for ln in lines))


# A lock file younger than the lock rule's 120 seconds holds a waiter that
# long: an exchange that waits for one takes far longer than this bound, set
# from what one unhindered exchange takes on this machine.
LOCK_WAIT_RATIO, LOCK_WAIT_FLOOR = 10.0, 30.0


class OrderExchangeFaults(OrderExchangeCase):
    def unhindered_seconds(self):
        """how long one whole exchange takes here with no lock in its way, in a
        tree of its own."""
        kept = self.tree
        self.setUp()
        try:
            self.lay_out()
            started = time.monotonic()
            run, _ = self.exchange(orders_peer.Manager(), stock=[(0, 1)])
            self.assertFalse(run.stopped)
            return time.monotonic() - started
        finally:
            self.tree.remove()
            self.tree = kept

    def lock_wait_bound(self):
        return max(LOCK_WAIT_FLOOR, LOCK_WAIT_RATIO * self.unhindered_seconds())

    def assert_collected_once(self, manager, orders=ORDERS, lines=LINES):
        self.assertEqual(collected(manager), expected(orders, lines))
        # The shop holds them under the manager's keys, with the same content.
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual({k: rec["pzi_name"] for k, (_, _, rec) in files.orders.items()},
                         {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records})
        for k, (_, _, rec) in files.lines.items():
            self.assertEqual(rec["pei_order"], manager.lines.fields(k)["pei_order"])

    def test_connection_broken_at_each_step(self):
        for stop in BREAKS:
            with self.subTest(stop=stop):
                self.lay_out()
                for name in ("baza/dafault.dam", "update/baza/dafault.dam"):
                    if os.path.exists(self.tree.path(name)):
                        os.unlink(self.tree.path(name))
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                run, _ = self.exchange(manager, stock=[(0, 1)], stop=stop)
                self.assertTrue(run.stopped)
                orders_peer.order_files(self.tree.cgi)  # whole, lines on their orders
                self.assertFalse(os.path.exists(self.tree.path("baza/dafault.dam")))

                run, _ = self.exchange(manager, stock=[(0, 1)])
                self.assertFalse(run.stopped)
                self.assert_collected_once(manager)
                self.assertTrue(all(k > 0 for k in orders_peer.order_files(self.tree.cgi).lines))
                self.assertTrue(os.path.exists(self.tree.path("baza/dafault.dam")))

    def test_an_unreadable_order_file_is_named_in_the_log(self):
        # (name, what is done to which file, the line before the catch line)
        cases = [
            ("the order-line file holds the order table's id", "elem.zam",
             lambda data: struct.pack("<i", 70) + data[4:],
             b"Plik ../zamowienia/elem.zam nie jest tablica 80: zawiera numer tablicy 70\n"),
            ("the order file is empty", "data.zam", lambda data: b"",
             b"Nie mozna odczytac pliku ../zamowienia/data.zam: " + TABLE_BAD_ID + b"\n"),
        ]
        for name, file, damage, line in cases:
            with self.subTest(name):
                self.tree.clear_log()
                self.lay_out()
                name = "zamowienia/" + file
                damaged = damage(self.tree.get(name))
                self.tree.put(name, damaged)
                run, mails = self.exchange(orders_peer.Manager(), stock=[(0, 1)])
                self.assertTrue(run.stopped)
                self.assertEqual(self.log(), HEAD + line + CATCH)
                self.assertEqual(mails, [])
                self.assertEqual(self.tree.get(name), damaged)

    def test_an_order_header_counting_past_the_file_is_brought_down(self):
        # A copy of the running shop can hold an order file whose header was
        # read after an append raised its count, and its length before the
        # record was written: taking the order locks brings the count down to
        # the file, named in the shop's error.log, and the orders are collected.
        self.lay_out()
        data = bytearray(self.tree.get("zamowienia/data.zam"))
        struct.pack_into("<i", data, 4, struct.unpack_from("<i", data, 4)[0] + 1)
        self.tree.put("zamowienia/data.zam", bytes(data))
        manager = orders_peer.Manager()
        run, _ = self.exchange(manager, stock=[(0, 1)])
        self.assertFalse(run.stopped)
        self.assertEqual(self.tree.get("error.log"),
                         b"Naglowek pliku zamowienia/data.zam liczyl 3 rekordow, a plik miesci 2: poprawiono\n")
        self.assert_collected_once(manager)

    def test_one_exchange_at_a_time(self):
        # While the orders are being collected, a second order exchange and a
        # reset wait for the lock up to their bound (the test build of the
        # servers reaches it in a tenth of the time), are refused and touch
        # nothing.
        self.lay_out()
        goods = self.tree.get("update/baza/dafault.dat")
        refused = {}

        def other(server):
            run = start_as_web_server(fast_program(server), self.tree.update, "", subreaper())
            try:
                refused[server] = (run.reply, run.finish(timeout=60))
            finally:
                run.kill()

        def meanwhile(phase, step):
            if (phase, step) == ("orders", "delete"):
                waiting = [threading.Thread(target=other, args=(s,)) for s in ("veskgetzam", "veskreset")]
                for t in waiting:
                    t.start()
                for t in waiting:
                    t.join()

        manager = orders_peer.Manager()
        run, _ = self.exchange(manager, stock=[(0, 1)], hook=meanwhile)
        self.assertFalse(run.stopped)
        self.assertEqual(refused, {s: (ERR_REPLY, {"parent": "exit 0"}) for s in ("veskgetzam", "veskreset")})
        self.assertEqual(self.log().count(BUSY), 2)
        self.assert_collected_once(manager)
        self.assertEqual(L.read_table_file("towar", self.tree.get("baza/dafault.dat"))[1][0]["pti_stan"], 1)
        self.assertEqual(len(self.tree.get("update/baza/dafault.dat")), len(goods))

    def test_a_stock_lock_left_by_a_killed_exchange_is_cleared(self):
        self.lay_out()
        bound = self.lock_wait_bound()
        self.tree.put("update/stan.lck", b"")
        started = time.monotonic()
        run, _ = self.exchange(orders_peer.Manager(), stock=[(0, 1)])
        self.assertLess(time.monotonic() - started, bound)
        self.assertFalse(os.path.exists(self.tree.path("update/stan.lck")))
        self.assertTrue(os.path.exists(self.tree.path("baza/dafault.dam")))

    def test_an_order_in_progress_is_waited_for_and_collected(self):
        self.lay_out()
        self.tree.put("zam.lck", b"%d\n" % os.getpid())  # the shop is placing an order
        manager = orders_peer.Manager()
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                link.sock.settimeout(1.5)
                with self.assertRaises(socket.timeout):
                    chunkwire.recv_chunk(link.sock)
                # The shop stores its order and its line, then lets go.
                self.lay_out(orders=ORDERS + [LATE_ORDER], lines=LINES + [LATE_LINE], goods=None)
                os.unlink(self.tree.path("zam.lck"))
                link.sock.settimeout(30)
                result = manager.collect(link, [], int(time.time()))
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        self.assertEqual(exits["child"], "exit 0")
        self.assertFalse(result.stopped)
        self.assert_collected_once(manager, ORDERS + [LATE_ORDER], LINES + [LATE_LINE])

    def test_a_lock_left_behind_is_broken(self):
        self.lay_out()
        self.tree.put("elzam.lck", b"")
        old = time.time() - 200
        os.utime(self.tree.path("elzam.lck"), (old, old))
        manager = orders_peer.Manager()
        bound = self.lock_wait_bound()
        started = time.monotonic()
        run, _ = self.exchange(manager)
        self.assertLess(time.monotonic() - started, bound)
        self.assertFalse(run.stopped)
        self.assert_collected_once(manager)

    def test_locks_are_kept_fresh_through_a_slow_manager(self):
        # The lock rule takes a lock file 120 seconds old for abandoned: a
        # slow manager must not make the exchange's locks look so.
        self.lay_out()
        seen = {}

        def slow(phase, step):
            if (phase, step) == ("orders", "fetch"):
                seen["start"] = time.time()
                seen["first"] = os.stat(self.tree.path("zam.lck")).st_mtime
                time.sleep(11)
            elif (phase, step) == ("orders", "insreq"):
                # a bound on a wait that ends as soon as the lock is fresh:
                # only a failing run waits it out
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline:
                    seen["later"] = os.stat(self.tree.path("zam.lck")).st_mtime
                    if seen["later"] >= seen["start"] + 10:
                        break
                    time.sleep(0.05)

        run, _ = self.exchange(orders_peer.Manager(), hook=slow)
        self.assertFalse(run.stopped)
        self.assertLessEqual(seen["first"], seen["start"])
        self.assertGreaterEqual(seen["later"], seen["start"] + 10)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
