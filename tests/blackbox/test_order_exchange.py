"""The order exchange (nph-veskgetzam) driven over real TCP by the manager's
side (tests/pylib/orders_peer.py), the server started as a web server starts
it and reaped by the subreaper driver.

Order files, goods and stock are laid out byte by byte from the documented
layouts (tests/pylib/layouts.py); the expected files, "slave.log" and
"update.log" are written here from the documented texts. The server's clock
is the real one, so the manager's value P is taken from it as well and the
expected headers use the P the manager sent. Runs in a private network
namespace with its own SMTP server for the administrator's mail.
"""
import os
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
from servertree import (CATCH, DATE_RE, MAILTO, OPENING, PUBLISHED, SENDER,  # noqa: E402
                        SERVER_VERSION, TEXTS, WRONG_PASSWORD, ServerTree, admin_mail, fast_program,
                        program,
                        subreaper)
from test_mail_client import SinkPerClass  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_EXCHANGE_NETNS"
PASSWORD = b"tajne"
DATE = b"<date>\n"
ROW = TEXTS["veskgetzam"]
HEAD = OPENING + ROW["title"] + DATE + ROW["host"] + SERVER_VERSION + b"Wersja managera: 2.8.1\n"
SKIPPED = b"Pominieto stan magazynowy nieistniejacego towaru (pozycja %d)\n"
NO_TABLE = b"Blad podczas odbierania tablicy hardnum\n"
NO_GOODS = b"Blad podczas otwierania bazy towarow\n"

# The shop's orders: two orders under temporary keys, three lines.
ORDERS = [dict(ID=-1, stamp=1000, pzi_name="Jan Kowalski", pzi_total=2500, pzi_member=-9),
          dict(ID=-2, stamp=1001, pzi_name="Firma Sp. z o.o.", pzi_firm=1, pzi_total=900)]
LINES = [dict(ID=-1, stamp=1000, pei_order=-1, pei_towar=0, pei_qty=2),
         dict(ID=-2, stamp=1000, pei_order=-1, pei_towar=2, pei_qty=1),
         dict(ID=-3, stamp=1001, pei_order=-2, pei_towar=0, pei_qty=3)]
# The goods working copy: slot 1 is free.
GOODS = [dict(name="Kubek", pti_stan=10), None, dict(name="Talerz", pti_stan=5),
         dict(name="Miska", pti_stan=7)]


def masked(data):
    return b"".join(DATE if DATE_RE.match(line) else line for line in data.splitlines(True))


def kv_list(label, pairs):
    """one list as "slave.log" shows it."""
    out = b"%s items %d \n" % (label, len(pairs))
    return out + b"".join(b"%3d:K %4d V %4d\n" % (i, k, v) for i, (k, v) in enumerate(pairs))


def slave_run(P, S, insreq, newkeys, what):
    """the trace of one synchronisation that only collects records."""
    return (b"**********************\n hisval %d myval %d\n" % (P, S)
            + kv_list(b"mazane ", []) + kv_list(b"updatewane ", []) + kv_list(b"wkladane ", [])
            + kv_list(b"wyslane upsy ", []) + kv_list(b"req o insy ", insreq)
            + kv_list(b"nowe keye ", newkeys)
            + b"inside ValidateIDsSlave<%s> got %d old and %d new\n" % (what, len(insreq), len(newkeys)))


def stock_file(goods, lines):
    """the recomputed stock: per live goods slot its stock less its live lines' quantities."""
    records = []
    for slot, g in enumerate(goods):
        if g is None:
            records.append(None)
            continue
        ordered = sum(line["pei_qty"] for line in lines if line["pei_towar"] == slot)
        records.append(dict(psi_stan=g["pti_stan"] - ordered))
    while records and records[-1] is None:
        records.pop()
    return L.table_file("stan", records=records)


class OrderExchangeCase(unittest.TestCase):
    """a shop with order files, a goods working copy, and the manager."""

    sink = None

    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-orders-"))
        self.tree.put("update/passwd", PASSWORD, mode=0o600)
        for d in ("zamowienia", "baza"):
            os.mkdir(self.tree.path(d))
        self.tree.put("baza/dafault.dat", L.table_file("towar", records=[dict(name="stary")]))
        self.old_live_goods = self.tree.get("baza/dafault.dat")

    def tearDown(self):
        self.tree.remove()

    def lay_out(self, orders=ORDERS, lines=LINES, goods=GOODS, S=0):
        self.tree.put("zamowienia/data.zam", L.table_file(70, {"SlaveVal": S}, orders))
        self.tree.put("zamowienia/elem.zam", L.table_file(80, {"SlaveVal": S}, lines))
        if goods is not None:
            # as a reset or update that went through leaves them
            self.tree.put("update/baza/dafault.dat", L.table_file("towar", records=goods))
            self.tree.put(PUBLISHED, b"")

    def exchange(self, manager, stock=(), check_locks=True, fast=False, lag=0, **how):
        """one request: handshake, then the order exchange; (run, mails). With
        check_locks, no order lock file may be left (no shop is running); with
        fast, the test build of the server, whose waits last less; lag: how
        many seconds the manager's clock is behind the shop's."""
        before = len(self.sink.mails()) if self.sink else 0
        server = fast_program("veskgetzam") if fast else program("veskgetzam")
        run = start_as_web_server(server, self.tree.update, "", subreaper())
        try:
            self.assertIsNotNone(run.port, run.reply)
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                result = manager.collect(link, stock, int(time.time()) - lag, **how)
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        self.assertEqual(exits, {"parent": "exit 0", "child": "exit 0"})
        if check_locks:
            self.assertFalse(os.path.exists(self.tree.path("zam.lck")))
            self.assertFalse(os.path.exists(self.tree.path("elzam.lck")))
        mails = self.sink.mails()[before:] if self.sink else []
        return result, mails

    def log(self):
        return masked(b"".join(self.tree.log_lines()))

    def slave_log(self):
        return self.tree.get("update/slave.log")


class OrderExchange(SinkPerClass, OrderExchangeCase):
    def test_orders_collected_renumbered_and_stock_published(self):
        self.lay_out()
        manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
        run, mails = self.exchange(manager, stock=[(0, 20), (2, 4), (1, 99), (7, 50), (-1, 3)])
        self.assertFalse(run.stopped)
        self.assertEqual(mails, [])
        P1, P2 = run.orders.P, run.lines.P

        # The manager took -2 and -1 (ascending keys) as 500 and 501, the
        # lines -3, -2, -1 as 90, 91, 92, and its lines follow its orders.
        self.assertEqual(run.order_keys, {-2: 500, -1: 501})
        self.assertEqual(run.line_keys, {-3: 90, -2: 91, -1: 92})
        orders = [dict(o, ID=run.order_keys[o["ID"]]) for o in ORDERS]
        lines = [dict(ln, ID=run.line_keys[ln["ID"]], pei_order=run.order_keys[ln["pei_order"]])
                 for ln in LINES]
        body = lambda t, rec: L.pack(t, **rec)[12:]  # noqa: E731
        self.assertEqual({k: b for k, (_, b) in manager.orders.view().items()},
                         {o["ID"]: body("zamowienieitem", o) for o in orders})
        self.assertEqual({k: b for k, (_, b) in manager.lines.view().items()},
                         {ln["ID"]: body("elemzamitem", ln) for ln in lines})

        # The shop's files: the same slots under the new keys, stamps kept,
        # SlaveVal the manager's value, LastUsedID raised to the highest key.
        self.assertEqual(self.tree.get("zamowienia/data.zam"),
                         L.table_file(70, {"SlaveVal": P1, "LastUsedID": 501}, orders))
        self.assertEqual(self.tree.get("zamowienia/elem.zam"),
                         L.table_file(80, {"SlaveVal": P2, "LastUsedID": 92}, lines))

        # Stock numbers for live slots only; the rest skipped and logged.
        goods = [dict(GOODS[0], pti_stan=20), None, dict(GOODS[2], pti_stan=4), GOODS[3]]
        expected_goods = L.table_file("towar", records=goods)
        self.assertEqual(self.tree.get("update/baza/dafault.dat"), expected_goods)
        self.assertEqual(self.tree.get("baza/dafault.dat"), expected_goods)
        expected_stock = stock_file(goods, LINES)
        self.assertEqual(self.tree.get("update/baza/dafault.dam"), expected_stock)
        self.assertEqual(self.tree.get("baza/dafault.dam"), expected_stock)
        self.assertEqual(self.log(), HEAD + SKIPPED % 1 + SKIPPED % 7 + SKIPPED % -1)

        self.assertEqual(self.slave_log(), (
            slave_run(P1, 0, [(-2, 1001), (-1, 1000)], [(500, 1001), (501, 1000)], b"zamowienie")
            + slave_run(P2, 0, [(-3, 1001), (-2, 1000), (-1, 1000)],
                        [(90, 1001), (91, 1000), (92, 1000)], b"elemzam")
            + b"in elamzam  3:\n"
            + kv_list(b"przed update'ami :", [(-3, 1001), (-2, 1000), (-1, 1000)])
            + b"old -3 -> new 90 \nold -2 -> new 91 \nold -1 -> new 92 \n"
            + kv_list(b"ostatecznie zamitem kvs :", [(90, 1001), (91, 1000), (92, 1000)])
            + b"in zamowienie 2:\n"
            + b"num 1 -- old -1 -> new 501 \nupdateID (1) OK...UpdateZamowienieID (1) OK... next loop\n"
            + b"num 0 -- old -2 -> new 500 \nupdateID (0) OK...UpdateZamowienieID (0) OK... next loop\n"))

        # A second exchange finds nothing new: nothing collected twice.
        again, _ = self.exchange(manager)
        self.assertEqual((again.orders.insreq, again.lines.insreq), ([], []))
        self.assertEqual(sorted(manager.orders.records), [500, 501])
        self.assertEqual(sorted(manager.lines.records), [90, 91, 92])

    def test_stock_tables_the_server_takes_as_they_come(self):
        # (name, chunk as sent, stock of slots 0, 2, 3 afterwards)
        two = orders_peer.stock_payload([(0, 1), (3, 2)])
        cases = [
            ("count 0", (22, orders_peer.stock_payload([])), (10, 5, 7)),
            ("another type", (21, two), (10, 5, 7)),
            ("count beyond the entries", (22, orders_peer.stock_payload([(0, 1), (3, 2)], count=5)),
             (1, 5, 2)),
            ("count beyond, half an entry", (22, two + b"\x05\x00\x00"), (1, 5, 2)),
            ("negative count", (22, orders_peer.stock_payload([(0, 1)], count=-1)), (10, 5, 7)),
            ("shorter than its head", (22, b"\x01\x00\x00\x00"), (10, 5, 7)),
            ("a slot twice: the last one stands", (22, orders_peer.stock_payload([(2, 8), (2, 9)])),
             (10, 9, 7)),
        ]
        for name, chunk, (s0, s2, s3) in cases:
            with self.subTest(name):
                self.tree.clear_log()
                self.lay_out(orders=[], lines=[])
                self.exchange(orders_peer.Manager(), stock_chunk=chunk)
                goods = [dict(GOODS[0], pti_stan=s0), None, dict(GOODS[2], pti_stan=s2),
                         dict(GOODS[3], pti_stan=s3)]
                self.assertEqual(self.tree.get("baza/dafault.dat"), L.table_file("towar", records=goods))
                self.assertEqual(self.tree.get("baza/dafault.dam"), stock_file(goods, []))
                self.assertEqual(self.log(), HEAD)

    def test_wrong_password_touches_nothing(self):
        self.lay_out()
        before = [self.tree.get(n) for n in ("zamowienia/data.zam", "zamowienia/elem.zam")]
        mails = len(self.sink.mails())
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(b"zle"), [0, -1])
                self.assertEqual(link.statuses_until_closed()[0], [])
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        self.assertEqual(exits, {"parent": "exit 0", "child": "exit 0"})
        self.assertEqual(self.log(), HEAD + b"Error: " + WRONG_PASSWORD + b"\n" + CATCH)
        self.assertEqual([m["content"] for m in self.sink.mails()[mails:]],
                         [admin_mail("veskgetzam", WRONG_PASSWORD)])
        self.assertEqual([self.tree.get(n) for n in ("zamowienia/data.zam", "zamowienia/elem.zam")],
                         before)
        self.assertFalse(os.path.exists(self.tree.path("update/slave.log")))

    def test_missing_goods_working_copy_is_an_error(self):
        # The last reset published, then the goods working copy went missing.
        self.lay_out(goods=None)
        self.tree.put(PUBLISHED, b"")
        manager = orders_peer.Manager()
        run, mails = self.exchange(manager, stock=[(0, 1)])
        self.assertEqual(self.log(), HEAD + b"Error: " + NO_GOODS + b"\n" + CATCH)
        self.assertEqual([m["content"] for m in mails], [admin_mail("veskgetzam", NO_GOODS)])
        self.assertEqual((mails[0]["mail_from"], mails[0]["rcpt_tos"]), (SENDER, [MAILTO]))
        # No goods table made, nothing published; the orders are renumbered.
        self.assertFalse(os.path.exists(self.tree.path("update/baza/dafault.dat")))
        self.assertEqual(self.tree.get("baza/dafault.dat"), self.old_live_goods)
        self.assertFalse(os.path.exists(self.tree.path("baza/dafault.dam")))
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual(sorted(files.orders), sorted(manager.orders.records))
        self.assertEqual(sorted(files.lines), sorted(manager.lines.records))

    def test_working_copies_taken_from_the_live_tables_unless_published(self):
        # No reset or update has published since one began preparing its
        # working copies (or none ever ran): whatever they hold, the goods and
        # stock working copies are taken afresh from the live tables, so the
        # live goods get the manager's stock numbers and nothing else.
        live = [dict(name="Kubek", pti_stan=1), dict(name="Talerz", pti_stan=2), None,
                dict(name="Miska", pti_stan=3)]
        partial = L.table_file("towar", records=[dict(name="niepelny")])
        for work in (None, partial, L.new_table_file(10)):
            with self.subTest(working_copy=None if work is None else len(work)):
                self.tree.clear_log()
                self.lay_out(orders=[], lines=[], goods=None)
                self.tree.put("baza/dafault.dat", L.table_file("towar", records=live))
                self.tree.put("baza/dafault.dam", stock_file(live, []))
                for name in ("update/baza/dafault.dat", "update/baza/dafault.dam", PUBLISHED):
                    if os.path.exists(self.tree.path(name)):
                        os.unlink(self.tree.path(name))
                if work is not None:
                    self.tree.put("update/baza/dafault.dat", work)
                    self.tree.put("update/baza/dafault.dam", L.new_table_file(170))
                self.exchange(orders_peer.Manager(), stock=[(1, 9)])
                goods = [live[0], dict(live[1], pti_stan=9), None, live[3]]
                self.assertEqual(self.tree.get("baza/dafault.dat"), L.table_file("towar", records=goods))
                self.assertEqual(self.tree.get("baza/dafault.dam"), stock_file(goods, []))
                self.assertEqual(self.log(), HEAD)
                self.assertFalse(os.path.exists(self.tree.path(PUBLISHED)))

    def test_no_live_goods_and_no_published_copies_is_an_error(self):
        self.lay_out(goods=None)
        os.unlink(self.tree.path("baza/dafault.dat"))
        self.tree.put("update/baza/dafault.dat", L.table_file("towar", records=[dict(name="x")]))
        _, mails = self.exchange(orders_peer.Manager(), stock=[(0, 1)])
        self.assertEqual(self.log(), HEAD + b"Nie istnieje plik dafault.dat\n"
                         b"Nie istnieje plik dafault.dam\n" + b"Error: " + NO_GOODS + b"\n" + CATCH)
        self.assertEqual([m["content"] for m in mails], [admin_mail("veskgetzam", NO_GOODS)])
        for name in ("baza/dafault.dat", "baza/dafault.dam", "update/baza/dafault.dat"):
            self.assertFalse(os.path.exists(self.tree.path(name)), name)

    def test_stock_table_that_does_not_arrive(self):
        self.lay_out()
        before = self.tree.get("update/baza/dafault.dat")
        _, mails = self.exchange(orders_peer.Manager(), stop=("stock", None))
        self.assertEqual(self.log(), HEAD + b"Error: " + NO_TABLE + b"\n" + CATCH)
        self.assertEqual([m["content"] for m in mails], [admin_mail("veskgetzam", NO_TABLE)])
        self.assertEqual(self.tree.get("update/baza/dafault.dat"), before)
        self.assertEqual(self.tree.get("baza/dafault.dat"), self.old_live_goods)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
