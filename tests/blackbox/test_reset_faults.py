"""The reset exchange broken off: the manager closing the connection at each
step, and the exchange killed with SIGKILL at random moments while the shop
program reads the live tables in a loop.

Whatever happens, each live table stays whole: the old file or the new one,
byte for byte; a shop request never fails on a torn file; and the next reset
completes. The manager is tests/pylib/reset_peer.py over real TCP in a
private network namespace; counts are small and fixed, so the file ends in
bounded time.
"""
import os
import random
import signal
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import catalogue_shop  # noqa: E402
import cgirun  # noqa: E402
import kvpeer  # noqa: E402
import layouts  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import STEPS, Stopped  # noqa: E402
from reset_scenario import (EXTS, PASSWORD, TABLE_EXT, ShopData, expected_stock,  # noqa: E402
                            reset_manager, run_exchange)
from servertree import CATCH, ServerTree, program, subreaper  # noqa: E402

NETNS_MARK = "VELNORA_RESET_FAULTS_NETNS"
EXITS = {"parent": "exit 0", "child": "exit 0"}
BROKEN = b"Blad podczas odbierania danych.\nPrawdopodobnie zerwane po\xb3\xb9czenie. (%s)\n"
FATAL = {
    "status1": b"B\xb3\xb9d podczas wys\xb3ania informacji o statusie obliczania kodow CRC.",
    "towar": BROKEN % b"3", "branza": BROKEN % b"4", "firma": BROKEN % b"6",
    "reklama": BROKEN % b"7", "prom": BROKEN % b"7.1", "club": None,
    "okok": BROKEN % b"8", "status2": BROKEN % b"8",
    "reklama-bodies": BROKEN % b"9", "firmdat-bodies": BROKEN % b"10",
    "brdat-bodies": BROKEN % b"11", "promocje-bodies": BROKEN % b"12",
}
IO_ERROR = "B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz.".encode("iso-8859-2")
GROUP_FORM = dict(fbutton="Wejd\u017a do podbran\u017cy", fbranze=0, fbranzeprzodek=0, fklient=12)
KILL_RUNS = 8
GOODS = 1500


def descendants(pid):
    """every process below pid (the server before and after its fork)."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except (OSError, IndexError, ValueError):
                continue
            children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def variant(seed, goods=GOODS):
    """a reset manager whose goods differ from those of the other seeds."""
    m = reset_manager(goods=goods)
    m.edit("towar", ("write", layouts.pack("towaritem", numid=0, name="Wariant %d" % seed,
                                           pti_stan=seed)))
    return m


class ResetFaults(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-resetf-"))
        self.shop = ShopData(self.tree)
        cgirun.make_tree(self.tree.cgi, net=dict(PATH=catalogue_shop.PATH, URL=catalogue_shop.URL,
                                                 SKLEPINDEX="index.html", MAXTOWKOSZ=1000),
                         look=catalogue_shop.DEFAULT_LOOK)

    def tearDown(self):
        self.tree.remove()

    def full_reset(self, manager):
        report, _, exits = run_exchange(self.tree, "veskreset", manager)
        self.assertEqual(exits, EXITS)
        self.assertEqual(report.final, 0)
        for table, ext in TABLE_EXT.items():
            self.assertEqual(self.shop.live(ext), manager.tables[table], ext)

    def test_connection_closed_at_each_step(self):
        self.full_reset(reset_manager())
        for step in STEPS:
            with self.subTest(step=step):
                before = self.shop.lives()
                self.tree.clear_log()
                run = start_as_web_server(program("veskreset"), self.tree.update, "", subreaper())
                try:
                    with Link(run.port) as link:
                        self.assertEqual(link.handshake(PASSWORD), [0, 0])
                        with self.assertRaises(Stopped):
                            variant(1, goods=10).run(link.sock, stop=step)
                    self.assertEqual(run.finish(timeout=60), EXITS)
                finally:
                    run.kill()
                self.assertEqual(self.shop.lives(), before)
                tail = CATCH if FATAL[step] is None else b"Blad krytyczny: " + FATAL[step] + b"\n" + CATCH
                self.assertTrue(b"".join(self.tree.log_lines()).endswith(tail), step)
        self.full_reset(variant(2, goods=10))

    def test_killed_at_random_moments_while_the_shop_reads(self):
        rng = random.Random(16)
        managers = [variant(seed) for seed in range(3)]
        self.full_reset(managers[0])
        # One exchange timed: the talk with the manager, then the stock and
        # publishing after the connection closed. Half the kills fall anywhere,
        # half into the publishing, which is short.
        talk, publish = self.timed_reset(managers[1])

        failures = []
        stop = threading.Event()

        def shop_requests():
            while not stop.is_set():
                r = catalogue_shop.run(self.tree.cgi, "2", form=GROUP_FORM)
                if r.status != 0 or IO_ERROR in r.page:
                    failures.append((r.status, r.page[:200]))

        reader = threading.Thread(target=shop_requests)
        reader.start()
        try:
            for n in range(KILL_RUNS):
                before = self.shop.lives()
                # always the goods the shop does not have, so a publish shows
                manager = managers[2] if before["dat"] == managers[1].tables["towar"] else managers[1]
                run = start_as_web_server(program("veskreset"), self.tree.update, "", subreaper())
                delay = rng.uniform(talk if n % 2 else 0, talk + publish)
                peer = threading.Thread(target=self.play, args=(run.port, manager))
                peer.start()
                time.sleep(delay)
                for pid in descendants(run.proc.pid):
                    try:
                        os.kill(pid, signal.SIGKILL)
                    except ProcessLookupError:
                        pass
                peer.join(60)
                run.kill()
                self.check_whole(before, manager)
        finally:
            stop.set()
            reader.join(60)
        self.assertEqual(failures, [])
        self.full_reset(managers[0])
        self.assertEqual(self.shop.live("dam"), expected_stock(self.shop.live("dat"), self.shop.lines))

    def timed_reset(self, manager):
        """one whole reset; the seconds of the talk and of what follows it."""
        run = start_as_web_server(program("veskreset"), self.tree.update, "", subreaper())
        try:
            started = time.monotonic()
            self.play(run.port, manager)
            talked = time.monotonic()
            self.assertEqual(run.finish(timeout=120), EXITS)
            return talked - started, time.monotonic() - talked
        finally:
            run.kill()

    def play(self, port, manager):
        """the manager's side; a killed server ends it in any way."""
        try:
            with Link(port, timeout=60) as link:
                link.handshake(PASSWORD)
                manager.run(link.sock)
        except Exception:  # noqa: BLE001 - the server may die at any moment
            pass

    def check_whole(self, before, manager):
        """every live table is the old file or the new one."""
        after = self.shop.lives()
        for table, ext in TABLE_EXT.items():
            self.assertIn(after[ext], (before[ext], manager.tables[table]), ext)
        self.assertIn(after["dam"], (before["dam"], expected_stock(after["dat"], self.shop.lines),
                                     expected_stock(before["dat"], self.shop.lines)))
        if after["dak"] != before["dak"]:
            view = kvpeer.file_view(30, after["dak"])
            self.assertEqual(sorted(view), sorted(manager.club.records))
        for ext in EXTS:
            self.assertTrue(after[ext], ext)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
