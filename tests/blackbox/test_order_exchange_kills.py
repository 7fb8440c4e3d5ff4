"""The order exchange killed with SIGKILL at each step the manager sees, and
before each of its renames and syncs, followed by the owner's next
exchanges.

A kill is not a broken connection: nothing in the server runs after it. The
server is killed once it waits for the manager's next chunk (read from
/proc), so each kill falls after everything the chunks before it asked for.
Then, in each case, either the owner's next exchange collects what is left
(no order or line lost), or the owner first deletes every order and line
the manager holds, as once handled; two clean exchanges follow. Afterwards
both sides hold the same orders and lines, each once or not at all, every
line's order is on file, the stock counts each live line once, the files
are whole and no key file or temporary file is left. An order the owner
deleted comes back only where the manager had stored it but its new key
cannot have reached the shop (the kill just before it is sent): then it
comes once more, as new.

A third case, in which the owner handles everything between the clean
exchanges, is test_order_exchange_kills_handled.py, so the two run side by
side. Runs in a private network namespace.
"""
import os
import re
import struct
import signal
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import orders_peer  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import program, subreaper  # noqa: E402
from test_order_exchange import GOODS, LINES, ORDERS, PASSWORD, OrderExchangeCase, stock_file  # noqa: E402
from test_order_exchange_faults import collected, expected  # noqa: E402
from test_reset_faults import descendants  # noqa: E402
from test_reset_publish_kills import Traced  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_KILLS_NETNS"
SYNC_STEPS = ("value", "delete", "update", "insert", "fetch", "insreq", "newkeys")
KILLS = ([("orders", s) for s in SYNC_STEPS] + [("okok", 1)] +
         [("lines", s) for s in SYNC_STEPS] + [("okok", 2), ("stock", None)])
# the manager has stored what the shop offered; the new keys are not yet sent
INHERENT = {("orders", "newkeys"), ("lines", "newkeys")}
KEYS_FILE = "update/noweklucze.dat"
KEYS_TAG = 0x335a4b56  # "VKZ3"
STOCK = [(0, 1)]
TEMPORARY = re.compile(r"^\..+\.[0-9]+\.[0-9]+$")
KILLED = "signal 9"
# system calls in which the server waits for the manager (x86-64 numbers):
# read, poll, select, recvfrom, pselect6, ppoll
WAITING = {0, 7, 23, 45, 270, 271}


def waiting_for_link(pid):
    """whether pid sleeps in a wait on its sockets (False once it is gone)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    return state == "S" and bool(fields) and fields[0].isdigit() and int(fields[0]) in WAITING


def kill_when_waiting(run, seconds=30):
    """SIGKILL for the exchange's process once it waits for the manager
    (seen twice in a row, so not a wait it leaves at once)."""
    deadline = time.monotonic() + seconds
    seen = 0
    while time.monotonic() < deadline:
        servers = [p for p in descendants(run.proc.pid)]
        if servers and all(waiting_for_link(p) for p in servers):
            seen += 1
            if seen == 2:
                break
        else:
            seen = 0
        time.sleep(0.02)
    for pid in descendants(run.proc.pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


class KilledExchangeCase(OrderExchangeCase):
    """an order exchange killed at a step, and what follows it"""

    def killed(self, manager, point):
        """one exchange, its server killed at point; how its processes ended."""
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            self.assertIsNotNone(run.port, run.reply)

            def hook(phase, step):
                if (phase, step) == point:
                    kill_when_waiting(run)

            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                try:
                    manager.collect(link, [(0, 1)], int(time.time()), hook=hook)
                except ConnectionError:  # the stock table sent to a killed server
                    pass
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        return exits

    def owner_deletes_everything(self, manager):
        """the owner handles and deletes every order and line the manager
        holds; their names."""
        names = set(collected(manager)[0])
        manager.orders.records.clear()
        manager.lines.records.clear()
        return names

    def keys_lost(self, manager):
        """whether the manager holds a key that reached neither the shop's
        files nor the kept key file: the kill fell after the manager sent its
        new keys and before the shop kept them."""
        kept = set()
        if os.path.exists(self.tree.path(KEYS_FILE)):
            data = self.tree.get(KEYS_FILE)
            tag, orders, lines, _, _, _ = struct.unpack_from("<6i", data)
            self.assertEqual(tag, KEYS_TAG)
            pairs = struct.unpack_from("<%di" % (2 * (orders + lines)), data, 24)
            kept = set(pairs[1::2])
        files = orders_peer.order_files(self.tree.cgi)
        held = set(files.orders) | set(files.lines) | kept
        return not (set(manager.orders.records) | set(manager.lines.records)) <= held

    def settled(self, manager, deleted, inherent):
        """two clean exchanges, then both sides as the module says."""
        for _ in range(2):
            run, _ = self.exchange(manager, stock=STOCK)
            self.assertFalse(run.stopped)
        files = orders_peer.order_files(self.tree.cgi)  # whole, lines on their orders
        self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
        for folder in ("update", "update/baza", "baza"):
            self.assertEqual([n for n in os.listdir(self.tree.path(folder)) if TEMPORARY.match(n)], [], folder)
        self.assertTrue(all(k > 0 for k in files.orders) and all(k > 0 for k in files.lines))
        # The shop and the manager hold the same orders and lines.
        self.assertEqual({k: rec["pzi_name"] for k, (_, _, rec) in files.orders.items()},
                         {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records})
        self.assertEqual({k: (rec["pei_order"], rec["pei_towar"], rec["pei_qty"])
                          for k, (_, _, rec) in files.lines.items()},
                         {k: (f["pei_order"], f["pei_towar"], f["pei_qty"])
                          for k, f in ((k, manager.lines.fields(k)) for k in manager.lines.records)})
        # Each once or not at all; none lost unless deleted; the deleted back only where inherent.
        got, want = collected(manager), expected(ORDERS, LINES)
        for have, need in zip(got, want):
            self.assertTrue(all(n == 1 for n in have.values()), have)
            self.assertLessEqual(set(have), set(need))
        names = set(got[0])
        if deleted is None:
            self.assertEqual(got, want)
        elif not inherent:
            self.assertEqual(names, set(want[0]) - deleted)
        # The stock counts each live line once.
        goods = [dict(GOODS[0], pti_stan=1)] + GOODS[1:]
        lines = [rec for (_, _, rec) in files.lines.values()]
        self.assertEqual(self.tree.get("baza/dafault.dam"), stock_file(goods, lines))

    def traced(self, manager, syscall, n):
        """one exchange, strace killing its process at its n-th call of
        syscall; whether a kill happened."""
        run = Traced(self.tree, "veskgetzam", ["-e", "trace=" + syscall, "-e",
                                               "inject=%s:signal=KILL:when=%d" % (syscall, n)])
        try:
            self.assertIsNotNone(run.port)
            try:
                with Link(run.port) as link:
                    self.assertEqual(link.handshake(PASSWORD), [0, 0])
                    manager.collect(link, [(0, 1)], int(time.time()))
            except (ConnectionError, OSError, orders_peer.kvpeer.ProtocolError):
                pass
            trace = run.finish(timeout=90)
        finally:
            run.kill()
        return any(line.endswith(b"+++ killed by SIGKILL +++") for line in trace)

    def each_traced_kill(self):
        """an exchange over a fresh shop killed before each rename and each
        sync in turn: (syscall, n, manager) once each kill has happened"""
        for syscall in ("renameat", "fsync"):
            for n in range(1, 80):
                self.lay_out()
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                if not self.traced(manager, syscall, n):
                    break
                yield syscall, n, manager
            self.assertGreater(n, 3, syscall)


class OrderExchangeKilled(KilledExchangeCase):
    def test_killed_at_each_step_then_collected(self):
        for point in KILLS:
            for deletes in (False, True):
                with self.subTest(point=point, deletes=deletes):
                    self.lay_out()
                    manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                    self.assertEqual(self.killed(manager, point)["child"], KILLED)
                    deleted = self.owner_deletes_everything(manager) if deletes else None
                    self.settled(manager, deleted, point in INHERENT)

    def test_killed_before_each_rename_and_sync_then_collected(self):
        # Every file the exchange replaces goes through a rename, every
        # promise to the disk through an fsync: killed before each in turn,
        # then the owner deletes what the manager holds.
        for syscall, n, manager in self.each_traced_kill():
            with self.subTest(syscall=syscall, n=n):
                inherent = self.keys_lost(manager)
                self.settled(manager, self.owner_deletes_everything(manager), inherent)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
