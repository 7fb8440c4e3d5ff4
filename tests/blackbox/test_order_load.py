"""Many checkouts at once, and checkouts killed halfway, with the built shop
run as CGI processes beside a real SMTP server (aiosmtpd on port 25 in a
private network namespace).

64 clients order the same goods at the same moment: every order gets its own
temporary key and its lines, the stock falls by exactly what was ordered, no
lock file stays behind, and the monthly log holds 64 whole entries, each the
text of one order closed by its separator. Then a run of checkouts is
killed (SIGKILL) at random moments: the lock files a dead process leaves are
broken by the lock rule once they are old enough (their age is set back
here instead of waiting two minutes), the order files stay readable, and
every checkout that runs to its end is stored whole."""

import concurrent.futures
import glob
import os
import random
import shutil
import signal
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

SEPARATOR = O.SEPARATOR
BITS = 0x40 | 0x80 | 0x1000
CHECKOUTS = 64
KILLS = 40
STOCK = 1000
BASKET = O.LOAD_BASKET


class OrderLoad(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-order-load-")
        O.write_order_shop(self.root, look_changes=dict(FLAG_HTML=BITS), basket=None,
                           stock=STOCK)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def basket(self, client):
        cs.write_basket(self.root, client, -9, BASKET)

    def locks(self):
        return sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.root, "*.lck")))

    def log(self):
        logs = O.logs(self.root)
        self.assertEqual(len(logs), 1)
        return list(logs.values())[0]

    def test_64_concurrent_checkouts(self):
        clients = list(range(1001, 1001 + CHECKOUTS))
        for c in clients:
            self.basket(c)
        with SmtpSink() as sink, O.Clock() as clock:
            with concurrent.futures.ThreadPoolExecutor(CHECKOUTS) as pool:
                results = list(pool.map(
                    lambda c: O.submit(self.root, "p", O.PERSON, client=c), clients))
            mails = sink.mails()
        for r in results:
            self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(len(mails), CHECKOUTS)
        O.assert_concurrent_orders(self, self.root, [r.page for r in results], clients, STOCK, clock)

    def test_checkouts_killed_at_random_moments(self):
        rng = random.Random(1313)
        finished = []
        with SmtpSink(), O.Clock() as clock:
            # the kills fall inside the time one checkout takes here
            self.basket(2000)
            t0 = time.monotonic()
            O.submit(self.root, "p", O.PERSON, client=2000)
            span = time.monotonic() - t0
            finished.append(2000)
            for k in range(KILLS):
                victim, survivor = 2001 + 2 * k, 2002 + 2 * k
                self.basket(victim)
                self.basket(survivor)
                with tempfile.TemporaryFile() as body:
                    proc = cgirun.start_cgi(cs.program(), self.root, body, query="p",
                                            method="POST",
                                            form=dict(O.PERSON, fklient=victim),
                                            extra_env={"TZ": "UTC"})
                    time.sleep(rng.uniform(0.2, 1.0) * span)
                    proc.send_signal(signal.SIGKILL)
                    proc.communicate(timeout=60)
                # what a dead process left is abandoned once it is old enough
                old = time.time() - 200
                for name in self.locks():
                    os.utime(os.path.join(self.root, name), (old, old))
                r = O.submit(self.root, "p", O.PERSON, client=survivor)
                self.assertEqual(r.status, 0, r.stderr)
                self.assertIn(O.enc(O.PL["thanks"]), r.page)
                finished.append(survivor)
        self.assertEqual(self.locks(), [])
        for name, table in (("data.zam", "zamowienie"), ("elem.zam", "elemzam")):
            data = O.read(self.root, "zamowienia/" + name)
            header, records = layouts.read_table_file(table, data)
            size = layouts.LAYOUTS[layouts.TABLES[table].record].size
            self.assertLessEqual(16 + header["itemsnum"] * size, len(data))
            self.assertEqual(len(records), header["itemsnum"])
        _, orders = O.orders(self.root)
        _, lines = O.lines(self.root)
        ids = [o["ID"] for o in orders]
        self.assertEqual(len(ids), len(set(ids)))
        # every finished checkout is stored whole; a killed one at most as an
        # empty order with some of its lines
        whole = [o for o in orders if o["pzi_total"] == 10032]
        self.assertGreaterEqual(len(whole), len(finished))
        for o in whole:
            mine = [(l["pei_towar"], l["pei_qty"]) for l in lines if l["pei_order"] == o["ID"]]
            self.assertEqual(mine, [(0, 3), (1, 2)])
        for o in orders:
            if o not in whole:
                self.assertEqual((o["pzi_total"], o["pzi_name"]), (0, b""))
        log = self.log()
        for client in finished:
            self.assertEqual(sum(log.count(O.enc(O.PL["kind_person"]) + n)
                                 for n in clock.number_lines(client)), 1)
        self.assertTrue(log.endswith(SEPARATOR))

    def test_what_a_dead_checkout_leaves_does_not_stop_the_next(self):
        # a process killed while it held every lock file and had written half
        # an order record past the header's count and half an order line
        self.basket(3001)
        self.basket(3002)
        with SmtpSink():
            self.checkout_after_a_dead_one()

    def checkout_after_a_dead_one(self):
        self.assertIn(O.enc(O.PL["thanks"]), O.submit(self.root, "p", O.PERSON, client=3001).page)
        for name, size in (("data.zam", 1696), ("elem.zam", 32)):
            with open(os.path.join(self.root, "zamowienia", name), "ab") as f:
                f.write(b"\x07" * (size // 2))
        old = time.time() - 200
        for name in ("zam.lck", "elzam.lck", "stan.lck"):
            with open(os.path.join(self.root, name), "wb"):
                pass
            os.utime(os.path.join(self.root, name), (old, old))
        r = O.submit(self.root, "p", O.PERSON, client=3002)
        self.assertIn(O.enc(O.PL["thanks"]), r.page)
        self.assertEqual(self.locks(), [])
        _, orders = O.orders(self.root)
        _, lines = O.lines(self.root)
        self.assertEqual([(o["numid"], o["ID"], o["pzi_total"]) for o in orders],
                         [(0, -1, 10032), (1, -2, 10032)])
        self.assertEqual([(l["numid"], l["pei_order"]) for l in lines],
                         [(0, -1), (1, -1), (2, -2), (3, -2)])
        self.assertEqual(O.stock(self.root)[:2], [STOCK - 6, STOCK - 4])


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_ORDER_LOAD_NETNS")
    unittest.main()
