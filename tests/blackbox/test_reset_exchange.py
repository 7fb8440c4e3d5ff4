"""The reset and update servers from the web server's request to the shop's
live files: checksums, table edits, club members, pictures, the stock
recount, publishing, the cleanup of baskets and pictures, "update.log".

Each server runs as a web server starts a CGI program, under the subreaper
driver that reaps the forked child; the manager is tests/pylib/reset_peer.py
over real TCP, in a private network namespace. Expected bytes come from the
documented layouts and texts (layouts.py, reset_scenario.py, servertree.py).
"""
import os
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import chunkwire  # noqa: E402
import kvpeer  # noqa: E402
import layouts  # noqa: E402
from manager_peer import ERR_REPLY, Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager, checksums  # noqa: E402
from reset_scenario import (EXTS, FRESH_CRC, PASSWORD, ShopData,  # noqa: E402
                            expected_requests, expected_stock, reset_manager, run_exchange)
from servertree import (CATCH, DATE_RE, MANAGER_VERSION, OPENING, SERVER_VERSION,  # noqa: E402
                        ServerTree, fast_program, program, subreaper)

NETNS_MARK = "VELNORA_RESET_EXCHANGE_NETNS"
DATE = b"<date>\n"
RESET_TITLE = b"Reset baz danych systemu Velnora 2.8.1\n"
UPDATE_TITLE = b"Aktualizacja baz danych systemu Velnora 2.8.1\n"
RESET_HOST = b"Reset przeprowadzony z hosta: 127.0.0.1\n"
UPDATE_HOST = b"Aktualizacja przeprowadzona z hosta: 127.0.0.1\n"
RESET_DONE = b"Reset baz danych zakonczony sukcesem.\n"
UPDATE_DONE = b"Aktualizacja baz danych zakonczony sukcesem.\n"
EXITS = {"parent": "exit 0", "child": "exit 0"}


def masked(lines):
    return [DATE if DATE_RE.match(line) else line for line in lines]


def club_bodies(source):
    """{key: record body} of a club file image or a manager's store (stamps left out)."""
    view = source.view() if isinstance(source, kvpeer.Store) else kvpeer.file_view(30, source)
    return {k: body for k, (_, body) in view.items()}


def no_old_copy(ext):
    return b"Nie ma starego dafault.%s\n" % ext.encode()


class ResetExchange(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-reset-"))
        self.shop = ShopData(self.tree)

    def tearDown(self):
        self.tree.remove()

    def reset(self, manager=None, **run_args):
        manager = manager or reset_manager()
        report, reply, exits = run_exchange(self.tree, "veskreset", manager, **run_args)
        self.assertEqual(exits, EXITS)
        return manager, report

    def test_full_reset(self):
        manager, report = self.reset(extra_bodies=[(14, b"unasked")])
        shop = self.shop
        self.assertEqual(report.crc_before, FRESH_CRC)
        self.assertEqual(report.crc_after, checksums(manager.tables))
        self.assertEqual(report.requests, expected_requests())
        self.assertEqual(report.final, 0)

        # the five tables as the manager holds them, live and working copy alike
        for table, ext in (("towar", "dat"), ("branza", "dag"), ("firma", "daf"),
                           ("reklama", "dar"), ("prom", "dan")):
            self.assertEqual(shop.live(ext), manager.tables[table], ext)
        for ext in EXTS:
            self.assertEqual(shop.live(ext), shop.work(ext), ext)
        # a goods file of ten slots, and the stock recomputed from it and the order lines
        _, goods = layouts.read_table_file(10, shop.live("dat"))
        self.assertEqual(len(goods), 10)
        self.assertEqual(shop.live("dam"), expected_stock(shop.live("dat"), shop.lines))
        self.assertEqual(layouts.read_table_file(170, shop.live("dam"))[1][0]["psi_stan"], 3)
        self.assertEqual(self.tree.get("zamowienia/elem.zam"), shop.lines)
        # club members under the manager's keys
        self.assertEqual(club_bodies(shop.live("dak")), club_bodies(manager.club))

        # saved bodies; requests the manager could not answer saved nothing
        for p, have in manager.pictures.items():
            for name in report.requests[p]:
                if name in have:
                    self.assertEqual(shop.picture(p, name.decode()), have[name], name)
                else:
                    self.assertFalse(shop.has_picture("gifs/%s/%s" % (p, name.decode())), name)
        # the firm's picture directory made for its goods; names that leave
        # their directory never requested, saved or made
        self.assertEqual(shop.picture("firmdat", "f1/c0.gif"), b"GIF-f1/c0.gif")
        for rel in ("gifs/outside", "gifs/evil.gif", "evil.gif", "ad.gif", "up.gif", "abs.gif",
                    "win.gif", "gifs/reklama/unasked"):
            self.assertFalse(shop.has_picture(rel), rel)
        self.assertFalse(os.path.exists("/abs.gif"))
        # unreferenced pictures and old baskets removed; the rest kept
        for rel in ShopData.OLD_PICTURES:
            self.assertFalse(shop.has_picture(rel), rel)
        self.assertTrue(shop.has_picture("gifs/promocje/have.gif"))
        self.assertTrue(shop.has_picture("gifs/reklama/ad0.gif"))
        self.assertEqual(sorted(os.listdir(self.tree.path("temp"))), ["200.tmp"])

        log = masked(self.tree.log_lines())
        # The working copies are prepared once the manager is admitted.
        self.assertEqual(log, [OPENING, RESET_TITLE, DATE, RESET_HOST, SERVER_VERSION,
                               MANAGER_VERSION % b"2.8.1"] + [no_old_copy(e) for e in EXTS] +
                         [RESET_DONE])
        with open(self.tree.path("update/stan.log"), "rb") as f:
            self.assertEqual(f.read(), b"Otwiera sie dobrze\nIlosc elem zamowien: 4\n"
                                       b"Numid zamowionego towaru: 0\nNumid zamowionego towaru: 0\n"
                                       b"Numid zamowionego towaru: 1\n")

    def test_update_with_empty_lists_keeps_the_data(self):
        manager, _ = self.reset()
        before = self.shop.lives()
        self.tree.clear_log()
        club = kvpeer.Store.from_table_file(30, before["dak"])
        same = Manager(manager.tables, club, manager.pictures)
        report, _, exits = run_exchange(self.tree, "veskup", same,
                                        server_before=manager.tables)
        self.assertEqual(exits, EXITS)
        self.assertEqual(report.crc_before, checksums(manager.tables))
        self.assertEqual(report.crc_after, report.crc_before)
        self.assertEqual(report.requests, {"reklama": [b"ad2.gif"], "firmdat": [],
                                           "brdat": [], "promocje": []})
        self.assertEqual(self.shop.lives(), before)
        log = masked(self.tree.log_lines())
        self.assertEqual(log, [OPENING, UPDATE_TITLE, DATE, UPDATE_HOST, SERVER_VERSION,
                               MANAGER_VERSION % b"2.8.1", UPDATE_DONE])

    def test_update_changes_a_few_records(self):
        manager, _ = self.reset()
        before = self.shop.lives()
        club = kvpeer.Store.from_table_file(30, before["dak"])
        changed = Manager(manager.tables, club, manager.pictures)
        changed.pictures["firmdat"][b"f1/new.gif"] = b"NEW"
        changed.edit("towar", ("write", layouts.pack("towaritem", numid=3, name="Zmieniony",
                                                     pti_stan=50, pti_giffilename="f1/new.gif")))
        changed.edit("towar", ("delete", 9))
        changed.edit("prom", ("delete", 0))
        changed.club.put(43, 1800000500, phi_login="ewa", phi_name="Ewa", phi_password="x3")
        report, _, exits = run_exchange(self.tree, "veskup", changed,
                                        server_before=manager.tables, now=1800001000)
        self.assertEqual(exits, EXITS)
        self.assertEqual(report.crc_before, checksums(manager.tables))
        self.assertEqual(report.crc_after, checksums(changed.tables))
        self.assertEqual(report.requests["firmdat"], [b"f1/new.gif"])
        self.assertEqual(self.shop.picture("firmdat", "f1/new.gif"), b"NEW")
        self.assertEqual(self.shop.live("dat"), changed.tables["towar"])
        self.assertEqual(self.shop.live("dan"), changed.tables["prom"])
        for ext in ("dag", "daf", "dar"):
            self.assertEqual(self.shop.live(ext), before[ext], ext)
        self.assertEqual(club_bodies(self.shop.live("dak")), club_bodies(club))
        self.assertEqual(sorted(club_bodies(club)), [41, 42, 43])
        stock = layouts.read_table_file(170, self.shop.live("dam"))[1]
        self.assertEqual(stock[3]["psi_stan"], 50)
        self.assertEqual(len(stock), 9)  # the deleted goods, the last, has no stock record
        self.assertEqual(self.shop.live("dam"), expected_stock(self.shop.live("dat"), self.shop.lines))

    def test_update_names_a_club_file_it_cannot_read(self):
        # The live club file's header claims a slot more than the file holds:
        # the update stops before the club members, names the file and what
        # is wrong with it before the catch line, and publishes nothing.
        manager, _ = self.reset()
        image = bytearray(self.shop.live("dak"))
        claimed = int.from_bytes(image[4:8], "little") + 1
        image[4:8] = claimed.to_bytes(4, "little")
        self.tree.put("baza/dafault.dak", bytes(image))
        before = self.shop.lives()
        self.tree.clear_log()
        club = kvpeer.Store.from_table_file(30, before["dak"])
        with self.assertRaises((chunkwire.LinkClosed, ConnectionError)):
            run_exchange(self.tree, "veskup", Manager(manager.tables, club, manager.pictures),
                         server_before=manager.tables)
        self.assertEqual(self.shop.lives(), before)
        log = masked(self.tree.log_lines())
        self.assertEqual(log, [OPENING, UPDATE_TITLE, DATE, UPDATE_HOST, SERVER_VERSION,
                               MANAGER_VERSION % b"2.8.1",
                               b"Plik baza/dafault.dak jest uszkodzony: naglowek podaje %d pozycji, "
                               b"a plik miesci tylko %d\n" % (claimed, claimed - 1), CATCH])

    def test_mismatched_checksums_end_before_any_edit(self):
        before = self.shop.lives()
        run = start_as_web_server(program("veskreset"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                ctype, payload = chunkwire.recv_chunk(link.sock)
                self.assertEqual((ctype, chunkwire.unints(payload)), (12, FRESH_CRC))
                chunkwire.send_chunk(link.sock, 11, chunkwire.ints(-1))  # the manager disagrees
                self.assertEqual(link.statuses_until_closed()[0], [-1])
            self.assertEqual(run.finish(timeout=60), EXITS)
        finally:
            run.kill()
        self.assertEqual(self.shop.lives(), before)
        self.assertTrue(b"".join(self.tree.log_lines()).endswith(
            b"Blad krytyczny: Nie zgadzaja sie kody CRC baz na serwerze i managerze.\n" + CATCH))

    def test_a_second_request_while_one_runs_is_refused(self):
        # The second requests wait for the lock up to their bound, which the
        # test build of the servers reaches in a tenth of the time; they are
        # then refused and touch nothing.
        first = start_as_web_server(program("veskreset"), self.tree.update, "", subreaper())
        try:
            self.assertIsNotNone(first.port)
            refused = {}

            def second(name):
                run = start_as_web_server(fast_program(name), self.tree.update, "", subreaper())
                try:
                    refused[name] = (run.reply, run.finish(timeout=60))
                finally:
                    run.kill()

            waiting = [threading.Thread(target=second, args=(name,)) for name in ("veskreset", "veskup")]
            for t in waiting:
                t.start()
            for t in waiting:
                t.join()
            self.assertEqual(refused, {name: (ERR_REPLY, {"parent": "exit 0"}) for name in ("veskreset", "veskup")})
            manager = reset_manager()
            with Link(first.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                report = manager.run(link.sock)
            self.assertEqual(report.final, 0)
            self.assertEqual(first.finish(timeout=120), EXITS)
        finally:
            first.kill()
        self.assertEqual(self.tree.log_lines().count(b"Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n"),
                         2)
        self.assertEqual(self.shop.live("dat"), reset_manager().tables["towar"])


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
