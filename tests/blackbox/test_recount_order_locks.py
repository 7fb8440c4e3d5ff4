"""A customer's checkout while an update exchange recounts the stock: the
exchange holds the shop's order locks from the recount until the stock is
published, so the checkout waits, then completes, and its stock decrement
stands in the published stock instead of being written over.

The test holds the update directory's own stock lock file once the manager
is gone, so the exchange stops where it has taken the order locks and waits
for its recount; the checkout is started there. The shop runs as CGI
processes, the manager is reset_peer.py over real TCP, in a private network
namespace.
"""
import os
import sys
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import kvpeer  # noqa: E402
import layouts as L  # noqa: E402
import order_shop as O  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager  # noqa: E402
from reset_scenario import expected_stock  # noqa: E402
from servertree import ORDER_LOCKS, program, subreaper  # noqa: E402
from test_order_exchange import PASSWORD, OrderExchangeCase  # noqa: E402
import test_order_exchange_slow_manager as slow  # noqa: E402

NETNS_MARK = "VELNORA_RECOUNT_LOCKS_NETNS"
TABLES = {"towar": ("dat", 10), "branza": ("dag", 20), "firma": ("daf", 40), "reklama": ("dar", 50),
          "prom": ("dan", 2500)}


class RecountUnderOrderLocks(OrderExchangeCase):
    # its checkout helper (the module, not its class: that would run its tests here)
    checkout = slow.SlowManager.checkout

    def setUp(self):
        super().setUp()
        O.write_order_shop(self.tree.cgi, look_changes=dict(FLAG_HTML=slow.BITS), basket=None)

    def live(self, ext, code=None):
        path = self.tree.path("baza/dafault." + ext)
        return self.tree.get("baza/dafault." + ext) if os.path.exists(path) else L.new_table_file(code)

    def wait_for(self, what, seconds=60):
        deadline = time.monotonic() + seconds
        while not what() and time.monotonic() < deadline:
            time.sleep(0.02)
        return what()

    def test_a_checkout_during_the_recount_waits_and_is_counted(self):
        r = self.checkout(3000, "Przed")
        self.assertEqual(r.status, 0, r.stderr)
        manager = Manager({name: self.live(ext, code) for name, (ext, code) in TABLES.items()},
                          kvpeer.Store(30), {})
        placing = {}
        shopper = threading.Thread(target=lambda: placing.update(result=self.checkout(3100, "W trakcie")))
        run = start_as_web_server(program("veskup"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                # the exchange has cleared any stock lock of its directory by now
                self.tree.put("update/stan.lck", b"%d\n" % os.getpid())  # a living holder
                self.assertEqual(manager.run(link.sock).final, 0)
            self.assertTrue(self.wait_for(lambda: all(os.path.exists(self.tree.path(n)) for n in ORDER_LOCKS)))
            lines_before = self.tree.get("zamowienia/elem.zam")
            shopper.start()
            shopper.join(1.5)
            # The checkout waits for the order locks the exchange holds.
            self.assertTrue(shopper.is_alive())
            self.assertEqual(self.tree.get("zamowienia/elem.zam"), lines_before)
            os.unlink(self.tree.path("update/stan.lck"))
            exits = run.finish(timeout=120)
        finally:
            run.kill()
        shopper.join()
        self.assertEqual(exits, {"parent": "exit 0", "child": "exit 0"})
        late = placing["result"]
        self.assertEqual(late.status, 0, late.stderr)
        self.assertIn(O.enc(O.PL["thanks"]), late.page)
        # The published stock counts every order on file, the late one included.
        lines = self.tree.get("zamowienia/elem.zam")
        self.assertNotEqual(lines, lines_before)
        self.assertEqual(self.tree.get("baza/dafault.dam"), expected_stock(self.tree.get("baza/dafault.dat"), lines))


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
