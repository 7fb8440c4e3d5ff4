"""The order exchange killed with SIGKILL at each step the manager sees,
followed by the owner's next exchange.

A kill is not a broken connection: nothing in the server runs after it. The
server is killed once it waits for the manager's next chunk (read from
/proc), so each kill falls after everything the chunks before it asked for.
After the next exchange no order or line is lost, every line's order is on
file, the files are whole and no key file is left. Where the manager has
stored the orders (or lines) but its new keys cannot have reached the shop
(the kill just before it sends them) the manager may hold them twice: that
is inherent in the protocol; everywhere else each is collected once. Runs
in a private network namespace.
"""
import collections
import os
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
from test_order_exchange import LINES, ORDERS, PASSWORD, OrderExchangeCase  # noqa: E402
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


class OrderExchangeKilled(OrderExchangeCase):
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

    def test_killed_at_each_step_then_collected(self):
        for point in KILLS:
            with self.subTest(point=point):
                self.lay_out()
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                self.assertEqual(self.killed(manager, point)["child"], KILLED)
                run, _ = self.exchange(manager, stock=[(0, 1)])
                self.assertFalse(run.stopped)

                files = orders_peer.order_files(self.tree.cgi)  # whole, lines on their orders
                self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
                self.assertTrue(all(k > 0 for k in files.orders) and all(k > 0 for k in files.lines))
                # The shop and the manager hold the same orders, lines following them.
                self.assertEqual({k: rec["pzi_name"] for k, (_, _, rec) in files.orders.items()},
                                 {k: manager.orders.fields(k)["pzi_name"] for k in manager.orders.records})
                for k, (_, _, rec) in files.lines.items():
                    self.assertEqual(rec["pei_order"], manager.lines.fields(k)["pei_order"])
                got, want = collected(manager), expected(ORDERS, LINES)
                if point in INHERENT:
                    # none lost: each at least once
                    for have, need in zip(got, want):
                        self.assertEqual(set(have), set(need))
                        self.assertEqual(have - need, collections.Counter(
                            {k: have[k] - need[k] for k in have if have[k] > need[k]}))
                else:
                    self.assertEqual(got, want)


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

    def test_killed_before_each_rename_and_sync_then_collected(self):
        # Every file the exchange replaces goes through a rename, every
        # promise to the disk through an fsync: killed before each in turn.
        for syscall in ("renameat", "fsync"):
            for n in range(1, 60):
                self.lay_out()
                manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
                if not self.traced(manager, syscall, n):
                    break
                with self.subTest(syscall=syscall, n=n):
                    self.exchange(manager, stock=[(0, 1)])
                    files = orders_peer.order_files(self.tree.cgi)  # whole, lines on their orders
                    self.assertFalse(os.path.exists(self.tree.path(KEYS_FILE)))
                    self.assertEqual(sorted(files.orders), sorted(manager.orders.records))
                    self.assertEqual(sorted(files.lines), sorted(manager.lines.records))
                    # none lost: every order and line at least once
                    for have, need in zip(collected(manager), expected(ORDERS, LINES)):
                        self.assertEqual(set(have), set(need))
            self.assertGreater(n, 3, syscall)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
