"""Orders the owner has handled at the manager stay handled: frequent order
exchanges while customers order and the owner deletes what he has dealt
with, and kept new keys that name orders already collected.

The manager's side is tests/pylib/orders_peer.py, which stamps every record
it stores afresh, as the synchronisation's own text says the manager does;
its clock is the shop's, or lags behind it. Between two exchanges the shop
places orders as a checkout leaves them (appended under temporary keys,
stamped above the file's last synchronisation) and the owner deletes the
orders, with their lines, that reached him two exchanges before. After
every exchange no deleted order is on either side, every line's order is
on file and both sides hold the same orders. Runs in a private network
namespace.
"""
import os
import struct
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from netns import enter_private_network  # noqa: E402
from test_order_exchange import OrderExchangeCase  # noqa: E402
from test_order_exchange_faults import collected, expected  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_HANDLED_NETNS"
KEYS_FILE = "update/noweklucze.dat"
KEYS_TAG = 0x325a4b56  # "VKZ2", the form an earlier version left
KEYS_TAG_DOUBT = 0x335a4b56  # "VKZ3": with the order lines in doubt
SKIPPED_PAIR = (b"Pominieto pare kluczy %d -> %d z pliku noweklucze.dat: brak rekordu pod tym "
                b"kluczem tymczasowym w %s\n")


class Shop:
    """the shop's order files, appended to as a checkout does."""

    def __init__(self, tree):
        self.tree = tree
        self.count = 0

    def append(self, code, name, fields):
        data = bytearray(self.tree.get(name))
        header, records = L.read_table_file(code, bytes(data))
        live = [r["ID"] for slot, r in enumerate(records) if r["numid"] == slot]
        key = min([-1] + [k - 1 for k in live])
        stamp = max(int(time.time()), header["SlaveVal"] + 1)
        slot = len(records)
        t = L.TABLES[code]
        struct.pack_into("<i", data, 4, slot + 1)
        data += L.pack(t.record, numid=slot, ID=key, stamp=stamp, **fields)
        self.tree.put(name, bytes(data))
        return key

    def order(self):
        """one order with two lines; its name."""
        self.count += 1
        name = "Klient %d" % self.count
        key = self.append(70, "zamowienia/data.zam", dict(pzi_name=name, pzi_total=100))
        for goods in (0, 2):
            self.append(80, "zamowienia/elem.zam", dict(pei_order=key, pei_towar=goods, pei_qty=1))
        return name.encode("cp1250")


class HandledOrders(OrderExchangeCase):
    def names(self, manager):
        return {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records}

    def test_frequent_exchanges_never_bring_back_a_deleted_order(self):
        # (the manager's clock behind the shop's, in seconds)
        for lag in (0, 30):
            with self.subTest(lag=lag):
                self.lay_out(orders=[], lines=[])
                shop = Shop(self.tree)
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                deleted, seen = set(), {}
                for round_ in range(7):
                    for _ in range(round_ % 2 + 1):
                        shop.order()
                    run, _ = self.exchange(manager, stock=[(0, 1)], lag=lag)
                    self.assertFalse(run.stopped)
                    files = orders_peer.order_files(self.tree.cgi)  # whole, lines on their orders
                    on_shop = {rec["pzi_name"] for (_, _, rec) in files.orders.values()}
                    self.assertEqual(on_shop, set(self.names(manager).values()), round_)
                    self.assertFalse(on_shop & deleted, round_)
                    # The owner deletes what reached him two exchanges ago, with its lines.
                    for k, name in self.names(manager).items():
                        if round_ - seen.setdefault(name, round_) >= 2:
                            deleted.add(name)
                            del manager.orders.records[k]
                            for line in [n for n in manager.lines.records
                                         if manager.lines.fields(n)["pei_order"] == k]:
                                del manager.lines.records[line]
                self.assertGreater(len(deleted), 3)
                self.assertEqual(len(seen), shop.count)

    def test_kept_keys_naming_collected_orders_change_nothing(self):
        # Both sides hold orders 500 and 501 with their lines; a key file
        # names them (or keys no record holds, or no master key): nothing is
        # renamed, every pair is logged, and the exchange finds nothing new.
        orders = [dict(ID=500, stamp=1000, pzi_name="Jan"), dict(ID=501, stamp=1000, pzi_name="Ewa")]
        lines = [dict(ID=90, stamp=1000, pei_order=500, pei_towar=0, pei_qty=1),
                 dict(ID=91, stamp=1000, pei_order=501, pei_towar=2, pei_qty=1)]
        self.lay_out(orders=orders, lines=lines, S=2000)
        manager = orders_peer.Manager(order_last_used=501, line_last_used=91)
        for store, records in ((manager.orders, orders), (manager.lines, lines)):
            for r in records:
                store.put(r["ID"], r["stamp"], **{f: v for f, v in r.items() if f not in ("ID", "stamp")})
        # (old key, new key) of each file: a collected order, a temporary key
        # no record holds, a collected order to a temporary key
        order_pairs = [(500, 600), (-7, 601), (501, -3)]
        line_pairs = [(90, 700), (-9, 701)]
        pairs = order_pairs + line_pairs
        self.tree.put(KEYS_FILE, struct.pack("<5i", KEYS_TAG, len(order_pairs), len(line_pairs), 0, 0)
                      + b"".join(struct.pack("<2i", *p) for p in pairs))
        before = self.tree.get("zamowienia/data.zam"), self.tree.get("zamowienia/elem.zam")
        run, _ = self.exchange(manager, stock=[(0, 1)])
        self.assertFalse(run.stopped)
        self.assertEqual((run.orders.insreq, run.lines.insreq, run.orders.delete, run.lines.delete),
                         ([], [], [], []))
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual(sorted(files.orders), [500, 501])
        self.assertEqual({k: rec["pei_order"] for k, (_, _, rec) in files.lines.items()}, {90: 500, 91: 501})
        for now, was in zip((self.tree.get("zamowienia/data.zam"), self.tree.get("zamowienia/elem.zam")), before):
            self.assertEqual(now[16:], was[16:])  # every record byte for byte; only SlaveVal moved
        self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
        log = self.log()
        for old, new in order_pairs:
            self.assertIn(SKIPPED_PAIR % (old, new, b"../zamowienia/data.zam"), log)
        for old, new in line_pairs:
            self.assertIn(SKIPPED_PAIR % (old, new, b"../zamowienia/elem.zam"), log)

    def test_orders_at_or_below_a_kept_value_still_reach_the_manager(self):
        # A cut exchange kept the manager's value of both files but no pairs:
        # orders and lines still under temporary keys, stamped around that
        # value, are offered to the manager, none deleted or left out.
        kept = 2000
        for offset in (-1, 0, 1):
            with self.subTest(offset=offset):
                orders = [dict(ID=-1, stamp=kept + offset, pzi_name="Jan", pzi_total=10)]
                lines = [dict(ID=-1, stamp=kept + offset, pei_order=-1, pei_towar=0, pei_qty=1)]
                self.lay_out(orders=orders, lines=lines, S=1000)
                self.tree.put(KEYS_FILE, struct.pack("<6i", KEYS_TAG_DOUBT, 0, 0, kept, kept, 0))
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                run, _ = self.exchange(manager, stock=[(0, 1)])
                self.assertFalse(run.stopped)
                self.assertEqual((len(run.orders.insreq), len(run.lines.insreq)), (1, 1))
                self.assertEqual(collected(manager), expected(orders, lines))
                self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))

    def test_lines_in_doubt_take_the_keys_of_their_copies(self):
        # A cut exchange left line -1 of order 500 in doubt: its new key never
        # arrived. The manager's line 90 is offered as new; only an equal
        # copy (content and order) becomes the line's key. A line in doubt the
        # manager does not send back is named and goes at the next exchange.
        taken = b"Pozycja zamowienia %d z przerwanej wymiany jest w managerze pod kluczem %d: przyjeto ten klucz\n"
        resent = (b"Pozycja zamowienia %d z przerwanej wymiany nie wrocila z managera; zostanie wyslana przy "
                  b"nastepnym odbiorze w zamowieniu %d: jesli manager ma ja tam juz, przed obsluga zamowienia "
                  b"usun jedna kopie\n")
        line = dict(pei_order=500, pei_towar=0, pei_qty=1)
        # (the manager's line 90, the shop's keys after the exchange, the
        # manager's lines (goods, quantity) after the next)
        cases = [(line, [90], [(0, 1)]),
                 (dict(line, pei_qty=2), [-1, 90], [(0, 1), (0, 2)]),
                 (dict(line, pei_order=501), [-1, 90], [(0, 1), (0, 1)]),
                 (None, [-1], [(0, 1)])]
        for copy, keys, after in cases:
            with self.subTest(copy=copy):
                orders = [dict(ID=500, stamp=1000, pzi_name="Jan"), dict(ID=501, stamp=1000, pzi_name="Ewa")]
                self.lay_out(orders=orders, lines=[dict(line, ID=-1, stamp=2500)], S=2000)
                manager = orders_peer.Manager(order_last_used=501, line_last_used=90)
                for r in orders:
                    manager.orders.put(r["ID"], r["stamp"], pzi_name=r["pzi_name"])
                if copy is not None:
                    manager.lines.put(90, 3000, **copy)
                self.tree.put(KEYS_FILE, struct.pack("<7i", KEYS_TAG_DOUBT, 0, 0, 0, 0, 1, -1))
                run, _ = self.exchange(manager, stock=[(0, 1)])
                self.assertFalse(run.stopped)
                self.assertEqual(run.lines.insreq, [])
                files = orders_peer.order_files(self.tree.cgi)
                self.assertEqual(sorted(files.lines), keys)
                self.assertEqual(files.lines[keys[0]][2]["pei_order"], 500)
                self.assertIn(taken % (-1, 90) if keys == [90] else resent % (-1, 500), self.log())
                self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
                run, _ = self.exchange(manager, stock=[(0, 1)])
                self.assertFalse(run.stopped)
                self.assertEqual(sorted((f["pei_towar"], f["pei_qty"]) for f in
                                        (manager.lines.fields(k) for k in manager.lines.records)), after)
                files = orders_peer.order_files(self.tree.cgi)
                self.assertEqual(sorted(files.lines), sorted(manager.lines.records))


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
