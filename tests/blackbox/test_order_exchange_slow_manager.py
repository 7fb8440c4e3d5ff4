"""The order exchange with a manager that takes its time where a real one
does: between the insert-request records and the new-key list, where it
stores the orders it fetched. The server waits for it in short slices,
marking the shop's order lock files at each, so the lock rule never takes
them for abandoned; the exchange completes and every order is collected
exactly once. A customer's checkout started during the pause waits for the
order locks and completes after the exchange; the next exchange collects it.

One case in real time (a minute of silence, the deliverable), one with the
test build of the server (whose waits last FAST_RATE times less) silent for
longer than the lock rule's 120 seconds of its clock. The shop runs as CGI
processes, the manager is tests/pylib/orders_peer.py over real TCP, in a
private network namespace.
"""
import collections
import os
import shutil
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import order_shop as O  # noqa: E402
import orders_peer  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import FAST_RATE  # noqa: E402
from test_order_exchange import OrderExchangeCase  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_SLOW_MANAGER_NETNS"
BITS = 0x80 | 0x1000  # order records for persons too, and the stock; no mails
STALE_SECONDS = 120  # the lock rule: a lock file older than this is abandoned
LOCKS = ("zam.lck", "elzam.lck")


class SlowManager(OrderExchangeCase):
    def setUp(self):
        super().setUp()
        O.write_order_shop(self.tree.cgi, look_changes=dict(FLAG_HTML=BITS), basket=None)
        shutil.copy(self.tree.path("baza/dafault.dat"), self.tree.path("update/baza/dafault.dat"))

    def checkout(self, client, name):
        """one order placed through the shop; the CGI result."""
        cs.write_basket(self.tree.cgi, client, -9, O.LOAD_BASKET)
        fields = dict(O.PERSON, fklient=client, fnazwisko=name)
        # The checkout may wait for the order locks as long as the exchange holds them.
        return cgirun.run_cgi(cs.program(False), self.tree.cgi, query="p", method="POST", form=fields,
                              extra_env={"TZ": "UTC"}, timeout=900)

    def silent_at(self, where, seconds, fast):
        """an exchange whose manager is silent for seconds at where, a checkout
        started in the pause; what was seen."""
        for i in range(3):
            r = self.checkout(3000 + i, "Przed %d" % i)
            self.assertEqual(r.status, 0, r.stderr)
        seen = dict(stamps=collections.defaultdict(set), oldest=0.0, alive=None, gone=set())
        placing = {}

        def late_checkout():
            placing["result"] = self.checkout(3100, "W trakcie")

        shopper = threading.Thread(target=late_checkout)

        def pause(phase, step):
            if (phase, step) != where:
                return
            shopper.start()
            end = time.monotonic() + seconds
            while time.monotonic() < end:
                now = time.time()
                for name in LOCKS:
                    try:
                        mtime = os.stat(self.tree.path(name)).st_mtime
                    except FileNotFoundError:  # the exchange gave up, or the lock was broken
                        seen["gone"].add(name)
                        continue
                    seen["stamps"][name].add(mtime)
                    seen["oldest"] = max(seen["oldest"], now - mtime)
                time.sleep(0.2)
            seen["alive"] = shopper.is_alive()

        manager = orders_peer.Manager()
        # The checkout may hold the lock files the moment the exchange ends.
        run, _ = self.exchange(manager, hook=pause, fast=fast, check_locks=False)
        shopper.join()
        self.assertFalse(run.stopped)
        return manager, run, seen, placing["result"]

    def check(self, manager, run, seen, late, marks):
        # The three orders placed before, each collected once with its lines.
        names = collections.Counter(manager.orders.fields(k)["pzi_name"] for k in manager.orders.records)
        self.assertEqual(names, collections.Counter(b"Przed %d" % i for i in range(3)))
        self.assertEqual(len(manager.lines.records), 3 * len(O.LOAD_BASKET))
        # The lock files were marked again and again and never looked abandoned.
        self.assertEqual(seen["gone"], set())
        for name in LOCKS:
            self.assertGreaterEqual(len(seen["stamps"][name]), marks, name)
        self.assertLess(seen["oldest"], STALE_SECONDS)
        # The checkout waited for the exchange, then completed.
        self.assertTrue(seen["alive"])
        self.assertEqual(late.status, 0, late.stderr)
        self.assertIn(O.enc(O.PL["thanks"]), late.page)
        files = orders_peer.order_files(self.tree.cgi)
        waiting = [k for k in files.orders if k < 0]
        self.assertEqual(len(waiting), 1)
        # The next exchange collects that order, and nothing twice.
        run, _ = self.exchange(manager)
        self.assertEqual(list(run.order_keys), waiting)
        names = collections.Counter(manager.orders.fields(k)["pzi_name"] for k in manager.orders.records)
        self.assertEqual(names, collections.Counter([b"Przed 0", b"Przed 1", b"Przed 2", b"W trakcie"]))

    def test_a_minute_of_silence_before_the_new_keys(self):
        manager, run, seen, late = self.silent_at(("orders", "newkeys"), 60, fast=False)
        # one mark per slice of at most ten seconds: several in a minute
        self.check(manager, run, seen, late, marks=3)

    def test_silence_past_the_lock_rule_in_the_servers_clock(self):
        seconds = (STALE_SECONDS + 80) / FAST_RATE
        manager, run, seen, late = self.silent_at(("lines", "newkeys"), seconds, fast=True)
        self.check(manager, run, seen, late, marks=3)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
