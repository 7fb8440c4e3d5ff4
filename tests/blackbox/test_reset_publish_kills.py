"""A reset killed while it publishes its seven tables (SIGKILL injected by
strace at each of the renames that put a working copy live), followed by
the owner's next exchange of any kind: reset, update or order collection.

The kill leaves the live tables two generations mixed; the next exchange
first publishes the killed reset's working copies again, so afterwards
every table is whole and of one generation, the stock counted from the
goods and the order lines on file. Servers run as the web server starts
them, under strace and the subreaper; the manager is reset_peer.py and
orders_peer.py over real TCP in a private network namespace.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import kvpeer  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import HTTP_HEAD, Link, cgi_environment, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager  # noqa: E402
from reset_scenario import (EXTS, PASSWORD, TABLE_EXT, ShopData, expected_stock, reset_manager,  # noqa: E402
                            run_exchange)
from servertree import ServerTree, program, subreaper  # noqa: E402

NETNS_MARK = "VELNORA_RESET_PUBLISH_KILLS_NETNS"
STRACE = shutil.which("strace") or "/usr/bin/strace"
FINISHED = b"Dokonczenie publikacji baz z przerwanej wymiany\n"


# Files are replaced through their folder's descriptor (renameat); strace -y
# names the folder, so a table going live is told from its working copy.
RENAME = re.compile(rb'^(\d+) +renameat\(\d+<[^>]*>, "[^"]*", \d+<([^>]*)>, "dafault\.(\w+)"\)')
ANY_RENAME = re.compile(rb'^(\d+) +renameat\(')
TABLE_NAME = {ext: name for name, ext in TABLE_EXT.items()}


def pictureless(goods):
    """a reset manager with goods records and no picture to send."""
    m = reset_manager(goods=goods)
    m.pictures = {p: {} for p in m.pictures}
    return m


def publish_renames(trace, live_dir):
    """(n, ext) of each rename that put a table live in live_dir: n counts
    the renames of the process that made it, from 1."""
    counts, found = {}, []
    for line in trace:
        m = ANY_RENAME.match(line)
        if not m:
            continue
        pid = int(m.group(1))
        counts[pid] = counts.get(pid, 0) + 1
        t = RENAME.match(line)
        if t and os.path.realpath(t.group(2).decode()) == live_dir:
            found.append((counts[pid], t.group(3).decode()))
    return found


class Traced:
    """a server started as the web server would, under strace and the subreaper."""

    def __init__(self, tree, name, strace_args):
        self.dir = tempfile.mkdtemp(prefix="velnora-trace-")
        self.trace = os.path.join(self.dir, "trace")
        prog = program(name)
        self.proc = subprocess.Popen(
            [STRACE, "-f", "-qq", "-o", self.trace] + strace_args +
            [subreaper(), os.path.join(self.dir, "status"), prog],
            cwd=tree.update, env=cgi_environment(prog, ""), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        # strace keeps the reply's pipe open until every process has ended:
        # read the reply up to its port line only.
        reply = b""
        while not reply.endswith(b"\n") or len(reply) <= len(HTTP_HEAD):
            part = self.proc.stdout.read1(100)
            if not part:
                break
            reply += part
        self.port = int(reply[len(HTTP_HEAD) + 4:-1]) if reply.startswith(HTTP_HEAD + b"PORT") else None

    def finish(self, timeout=120):
        self.proc.stdout.close()
        self.proc.wait(timeout=timeout)
        with open(self.trace, "rb") as f:
            return f.read().splitlines()

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


class ResetKilledWhilePublishing(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-pubkill-"))
        self.shop = ShopData(self.tree)

    def tearDown(self):
        self.tree.remove()

    def traced_reset(self, manager, strace_args):
        run = Traced(self.tree, "veskreset", strace_args)
        try:
            self.assertIsNotNone(run.port)
            try:
                with Link(run.port, timeout=60) as link:
                    self.assertEqual(link.handshake(PASSWORD), [0, 0])
                    self.assertEqual(manager.run(link.sock).final, 0)
            except (ConnectionError, OSError):
                pass
            return run.finish()
        finally:
            run.kill()

    def assert_one_generation(self, manager):
        for table, ext in TABLE_EXT.items():
            self.assertEqual(self.shop.live(ext), bytes(manager.tables[table]), ext)
        self.assertEqual(sorted(kvpeer.file_view(30, self.shop.live("dak"))), sorted(manager.club.records))
        lines = self.tree.get("zamowienia/elem.zam")  # as the order exchange left them
        self.assertEqual(self.shop.live("dam"), expected_stock(self.shop.live("dat"), lines))

    # the owner's next exchange, each kind; afterwards the tables of the
    # generation it leaves
    def next_reset(self, killed):
        manager = pictureless(12)
        self.full_reset(manager)
        return manager

    def next_update(self, killed):
        # The manager starts from what it published: its checksums must agree.
        manager = Manager({n: bytes(t) for n, t in killed.tables.items()}, killed.club, {})
        report, _, _ = run_exchange(self.tree, "veskup", manager, server_before=killed.tables)
        self.assertEqual(report.final, 0)
        return manager

    def next_collection(self, killed):
        orders = orders_peer.Manager()
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                self.assertFalse(orders.collect(link, [], int(time.time())).stopped)
            run.finish(timeout=90)
        finally:
            run.kill()
        return killed

    def test_killed_at_each_publishing_rename(self):
        # Without pictures to save, every reset here makes the same renames:
        # one traced reset tells the place of each table's among them.
        self.full_reset(reset_manager(goods=3))
        points = publish_renames(self.traced_reset(pictureless(4), ["-y", "-e", "trace=renameat"]),
                                 os.path.realpath(os.path.join(self.tree.cgi, "baza")))
        self.assertEqual([ext for _, ext in points], list(EXTS))
        nexts = [self.next_collection, self.next_update, self.next_reset]
        for i, (n, ext) in enumerate(points):
            with self.subTest(ext=ext):
                killed = pictureless(5 + i)
                before = self.shop.lives()
                trace = self.traced_reset(killed, ["-e", "trace=renameat", "-e",
                                                   "inject=renameat:signal=KILL:when=%d" % n])
                self.assertTrue(any(line.endswith(b"+++ killed by SIGKILL +++") for line in trace))
                after = self.shop.lives()
                # killed as this table was to go live, after the ones before it
                self.assertEqual(after[ext], before[ext], ext)
                for earlier in EXTS[:i]:
                    if earlier in TABLE_NAME:
                        self.assertEqual(after[earlier], bytes(killed.tables[TABLE_NAME[earlier]]), earlier)
                self.tree.clear_log()
                manager = nexts[i % len(nexts)](killed)
                self.assertIn(FINISHED, b"".join(self.tree.log_lines()))
                self.assert_one_generation(manager)

    def full_reset(self, manager):
        report, _, _ = run_exchange(self.tree, "veskreset", manager)
        self.assertEqual(report.final, 0)

if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
