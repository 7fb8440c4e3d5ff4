"""Orders placed through the shop's own order submission (the built shop run
as CGI processes) and collected by the manager's side (orders_peer.py) from
the built order server over real TCP.

First one person's and one firm's order, collected and checked byte by byte
against the files the shop wrote: the temporary IDs replaced by the
manager's keys (the lines' order references with them), everything else as
the shop wrote it, SlaveVal the manager's value. Then twenty orders placed
one after another while exchanges run in a loop: each is collected exactly
once, with its lines, and the stock published at the end agrees with the
manager's numbers and the lines on file. And restored copies whose line
file holds lines of orders missing from the order file: the next order
holds only its own lines and the collection drops the stray ones. Runs in a
private network namespace.
"""
import collections
import os
import random
import shutil
import struct
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import catalogue_shop as cs  # noqa: E402
import layouts as L  # noqa: E402
import order_shop as O  # noqa: E402
import orders_peer  # noqa: E402
from netns import enter_private_network  # noqa: E402
from test_order_exchange import HEAD, OrderExchangeCase, kv_list, slave_run  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_EXCHANGE_SHOP_NETNS"
BITS = 0x80 | 0x1000  # order records for persons too, and the stock; no mails
STOCK = 1000
ORDER_SIZE = L.LAYOUTS["zamowienieitem"].size
LINE_SIZE = L.LAYOUTS["elemzamitem"].size
KEYED_HEADER = 16
CONCURRENT_ORDERS = 20


def renumbered(data, size, keys, P, refs=None):
    """a keyed file's bytes with every live record's ID (byte 4) through keys,
    its stamp (byte 8) no later than P - 1 (the manager holds it since the
    synchronisation of value P), and with refs its order reference (byte 12)
    through refs."""
    out = bytearray(data)
    for at in range(KEYED_HEADER, len(out), size):
        numid, key, stamp = struct.unpack_from("<iii", out, at)
        if numid != (at - KEYED_HEADER) // size:
            continue
        struct.pack_into("<ii", out, at + 4, keys[key], min(stamp, P - 1))
        if refs is not None:
            ref = struct.unpack_from("<i", out, at + 12)[0]
            struct.pack_into("<i", out, at + 12, refs[ref])
    return bytes(out)


def with_header(data, **fields):
    """a keyed file's bytes with header fields changed (SlaveVal at 8, LastUsedID at 12)."""
    out = bytearray(data)
    for name, value in fields.items():
        struct.pack_into("<i", out, {"SlaveVal": 8, "LastUsedID": 12}[name], value)
    return bytes(out)


class OrdersFromTheShop(OrderExchangeCase):
    def setUp(self):
        super().setUp()
        O.write_order_shop(self.tree.cgi, look_changes=dict(FLAG_HTML=BITS), basket=None,
                           stock=STOCK)
        # The goods working copy the last reset left.
        shutil.copy(self.tree.path("baza/dafault.dat"), self.tree.path("update/baza/dafault.dat"))

    def place(self, client, command, form, basket=O.LOAD_BASKET):
        cs.write_basket(self.tree.cgi, client, -9, basket)
        result = O.submit(self.tree.cgi, command, form, client=client)
        self.assertEqual(result.status, 0, result.stderr)
        # a firm is asked whether to print its order forms, a person thanked
        self.assertIn(O.enc(O.PL["question" if command == "f" else "thanks"]), result.page)

    def test_a_person_and_a_firm_collected(self):
        self.place(1001, "p", O.PERSON)
        self.place(1002, "f", O.FIRM, basket=[(2, 5, 0, 0)])
        shop_orders = self.tree.get("zamowienia/data.zam")
        shop_lines = self.tree.get("zamowienia/elem.zam")
        _, orders = L.read_table_file(70, shop_orders)
        _, lines = L.read_table_file(80, shop_lines)
        self.assertEqual([o["ID"] for o in orders], [-1, -2])
        self.assertEqual([(ln["ID"], ln["pei_order"]) for ln in lines], [(-1, -1), (-2, -1), (-3, -2)])

        manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
        run, _ = self.exchange(manager, stock=[(0, 50), (1, 40), (2, 30), (3, 20)])
        self.assertFalse(run.stopped)
        self.assertEqual(run.order_keys, {-2: 500, -1: 501})
        self.assertEqual(run.line_keys, {-3: 90, -2: 91, -1: 92})

        # The shop's files as it wrote them, but for the keys, the stamps and SlaveVal.
        self.assertEqual(self.tree.get("zamowienia/data.zam"),
                         with_header(renumbered(shop_orders, ORDER_SIZE, run.order_keys, run.orders.P),
                                     SlaveVal=run.orders.P, LastUsedID=501))
        self.assertEqual(self.tree.get("zamowienia/elem.zam"),
                         with_header(renumbered(shop_lines, LINE_SIZE, run.line_keys, run.lines.P, run.order_keys),
                                     SlaveVal=run.lines.P, LastUsedID=92))
        # The manager holds the same records.
        files = orders_peer.order_files(self.tree.cgi)
        for store, held, size in ((manager.orders, files.orders, ORDER_SIZE),
                                  (manager.lines, files.lines, LINE_SIZE)):
            self.assertEqual(sorted(store.records), sorted(held))
            data = self.tree.get("zamowienia/data.zam" if size == ORDER_SIZE else "zamowienia/elem.zam")
            for k, (slot, _, _) in held.items():
                at = KEYED_HEADER + slot * size
                self.assertEqual(store.body(k), data[at + 12:at + size])

        stamps = lambda recs: sorted((r["ID"], r["stamp"]) for r in recs)  # noqa: E731
        order_stamps, line_stamps = stamps(orders), stamps(lines)
        self.assertEqual(self.slave_log(), (
            slave_run(run.orders.P, 0, order_stamps, [(500 + i, v) for i, (_, v) in enumerate(order_stamps)],
                      b"zamowienie")
            + slave_run(run.lines.P, 0, line_stamps, [(90 + i, v) for i, (_, v) in enumerate(line_stamps)],
                        b"elemzam")
            + b"in elamzam  3:\n" + kv_list(b"przed update'ami :", line_stamps)
            + b"".join(b"old %d -> new %d \n" % (k, 90 + i) for i, (k, _) in enumerate(line_stamps))
            + kv_list(b"ostatecznie zamitem kvs :", [(90 + i, v) for i, (_, v) in enumerate(line_stamps)])
            + b"in zamowienie 2:\n"
            + b"num 1 -- old -1 -> new 501 \nupdateID (1) OK...UpdateZamowienieID (1) OK... next loop\n"
            + b"num 0 -- old -2 -> new 500 \nupdateID (0) OK...UpdateZamowienieID (0) OK... next loop\n"))

        # The manager's numbers in the goods, less the lines on file in the stock.
        _, goods = L.read_table_file("towar", self.tree.get("baza/dafault.dat"))
        self.assertEqual([g["pti_stan"] for g in goods], [50, 40, 30, 20])
        self.assertEqual(self.tree.get("baza/dafault.dat"), self.tree.get("update/baza/dafault.dat"))
        self.assertEqual(O.stock(self.tree.cgi), [50 - 3, 40 - 2, 30 - 5, 20])
        self.assertEqual(self.log(), HEAD)

        # An order placed after the exchange gets a temporary key again and
        # is collected by the next one.
        self.place(1003, "p", dict(O.PERSON, fnazwisko="Trzeci"))
        run, _ = self.exchange(manager, stock=[(0, 50), (1, 40), (2, 30), (3, 20)])
        self.assertEqual(list(run.order_keys.values()), [502])
        self.assertEqual(len(manager.orders.records), 3)
        self.assertEqual(O.stock(self.tree.cgi), [50 - 6, 40 - 4, 30 - 5, 20])

    def test_orders_placed_while_exchanges_run_are_each_collected_once(self):
        rng = random.Random(1717)
        names = ["Klient %02d" % i for i in range(CONCURRENT_ORDERS)]
        failures = []

        def shop():
            try:
                for i, name in enumerate(names):
                    self.place(2000 + i, "p", dict(O.PERSON, fnazwisko=name))
                    threading.Event().wait(rng.uniform(0, 0.08))
            except BaseException as e:  # reported by the main thread
                failures.append(e)

        manager = orders_peer.Manager()
        stock = [(slot, STOCK) for slot in range(4)]
        placing = threading.Thread(target=shop)
        placing.start()
        taken = []  # orders taken by each exchange
        while placing.is_alive():
            taken.append(len(self.exchange(manager, stock=stock, check_locks=False)[0].order_keys))
        placing.join()
        self.assertEqual(failures, [])
        taken.append(len(self.exchange(manager, stock=stock)[0].order_keys))
        self.assertEqual(sum(taken), CONCURRENT_ORDERS)
        self.assertGreater(len([n for n in taken if n]), 1, taken)

        # Each order once on the manager's side, with its own two lines.
        by_key = {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records}
        self.assertEqual(sorted(by_key.values()), [n.encode() for n in names])
        lines = collections.defaultdict(list)
        for k in manager.lines.records:
            f = manager.lines.fields(k)
            lines[by_key[f["pei_order"]]].append((f["pei_towar"], f["pei_qty"]))
        self.assertEqual({n: sorted(v) for n, v in lines.items()},
                         {n.encode(): [(0, 3), (1, 2)] for n in names})
        # The shop holds them under the manager's keys, lines on their orders.
        files = orders_peer.order_files(self.tree.cgi)
        self.assertEqual(sorted(files.orders), sorted(manager.orders.records))
        self.assertEqual(sorted(files.lines), sorted(manager.lines.records))
        self.assertEqual(O.stock(self.tree.cgi),
                         [STOCK - 3 * CONCURRENT_ORDERS, STOCK - 2 * CONCURRENT_ORDERS, STOCK, STOCK])

    def test_a_restored_copy_s_stray_lines_go_to_no_new_order(self):
        # A copy of the running shop whose order file was read before some
        # orders and whose line file after them: their lines without their
        # records. The next order holds exactly its own lines; the next
        # collection drops the stray ones, named in update.log, and the
        # manager holds every order with exactly its lines.
        rows = (
            # name, collected before the copy, orders of the stray lines, the
            # line file's header counting one line more than it holds (read
            # between an append's count and its line)
            ("order file before one order", False, 1, False),
            ("after a collection", True, 1, False),
            ("order file before two orders", False, 2, False),
            ("line file counting a line it lacks", False, 1, True),
        )
        for i, (name, collected, strays, counted_past) in enumerate(rows):
            with self.subTest(row=name):
                if i:
                    self.tearDown()
                    self.setUp()
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                stock = [(slot, STOCK) for slot in range(4)]
                self.place(1001, "p", dict(O.PERSON, fnazwisko="Pierwszy"))
                if collected:
                    self.exchange(manager, stock=stock)
                order_file = self.tree.get("zamowienia/data.zam")
                for k in range(strays):
                    self.place(1100 + k, "p", dict(O.PERSON, fnazwisko="Zgubiony %d" % k),
                               basket=[(2, 3 + k, 0, 0), (3, 7, 0, 0)])
                self.tree.put("zamowienia/data.zam", order_file)
                if counted_past:
                    line_file = bytearray(self.tree.get("zamowienia/elem.zam"))
                    count = struct.unpack_from("<i", line_file, 4)[0]
                    struct.pack_into("<i", line_file, 4, count + 1)
                    self.tree.put("zamowienia/elem.zam", bytes(line_file))

                self.place(1200, "p", dict(O.PERSON, fnazwisko="Nowy"), basket=[(0, 2, 0, 0)])
                _, orders = L.read_table_file(70, self.tree.get("zamowienia/data.zam"))
                _, lines = L.read_table_file(80, self.tree.get("zamowienia/elem.zam"))
                new = [o["ID"] for slot, o in enumerate(orders)
                       if o["numid"] == slot and o["pzi_name"] == b"Nowy"]
                self.assertEqual(len(new), 1)
                self.assertEqual([(ln["pei_towar"], ln["pei_qty"]) for slot, ln in enumerate(lines)
                                  if ln["numid"] == slot and ln["pei_order"] == new[0]], [(0, 2)])

                self.exchange(manager, stock=stock)
                by_key = {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records}
                held = collections.defaultdict(list)
                for k in manager.lines.records:
                    f = manager.lines.fields(k)
                    held[by_key.get(f["pei_order"])].append((f["pei_towar"], f["pei_qty"]))
                self.assertEqual({n: sorted(v) for n, v in held.items()},
                                 {b"Pierwszy": [(0, 3), (1, 2)], b"Nowy": [(0, 2)]})
                self.assertEqual(sorted(by_key.values()), [b"Nowy", b"Pierwszy"])
                self.assertIn(b"Usunieto %d pozycji zamowien usunietych w managerze\n" % (2 * strays),
                              self.log())
                files = orders_peer.order_files(self.tree.cgi)
                self.assertEqual(sorted(files.lines), sorted(manager.lines.records))
                mended = b"Naglowek pliku zamowienia/elem.zam liczyl %d rekordow, a plik miesci %d: poprawiono\n"
                errors = self.tree.get("error.log") if os.path.exists(self.tree.path("error.log")) else b""
                self.assertEqual(errors, mended % (count + 1, count) if counted_past else b"")


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
