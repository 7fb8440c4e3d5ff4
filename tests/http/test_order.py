"""Placing orders through Debian's Apache on 127.0.0.1, with a real SMTP
server (aiosmtpd on port 25) beside it in a private network namespace: 64
clients check out the same goods at the same moment over HTTP, each order
stored whole under its own temporary key, the stock lowered exactly, no lock
file left, 64 whole log entries and 64 shop mails; a firm's order with a
VAT request leads over HTTP to the question, the printable form of its
producer and, after the last producer, the thanks page."""

import concurrent.futures
import os
import re
import sys
import unittest

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tests", "blackbox"))

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
import shopsite  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

CHECKOUTS = 64
STOCK = 1000
PATH = "/cgi-bin/shop/vesk.exe"


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class OrdersOverHttp(unittest.TestCase):
    def setUp(self):
        self.site = shopsite.ShopSite("velnora-http-order-")
        O.write_order_shop(self.site.cgi, basket=None, stock=STOCK,
                           look_changes=dict(FLAG_HTML=0x40 | 0x80 | 0x1000))

    def tearDown(self):
        self.site.close()

    def post(self, web, command, fields):
        status, _, page = web.post(PATH + "?" + command, cgirun.encode_form(fields))
        self.assertEqual(status, 200, web.error_log())
        return page

    def next_button(self, page):
        """what the printable page's button posts (its form is left open, as
        browsers accept, so it is read field by field)."""
        fields = dict(re.findall(rb"<input type=hidden name=(\w+) value=(-?\d+)>", page))
        self.assertEqual(sorted(fields), [b"fklient", b"fnr"])
        fields[b"fbutton"] = O.enc("Nast\u0119pne zam\u00f3wienie")
        return fields

    def test_64_checkouts_at_once(self):
        clients = list(range(5001, 5001 + CHECKOUTS))
        for c in clients:
            cs.write_basket(self.site.cgi, c, -9, O.LOAD_BASKET)
        web = self.site.start()
        with SmtpSink() as sink, O.Clock() as clock:
            with concurrent.futures.ThreadPoolExecutor(CHECKOUTS) as pool:
                pages = list(pool.map(
                    lambda c: self.post(web, "p", dict(O.PERSON, fklient=c)), clients))
            mails = sink.mails()
        self.assertEqual(len(mails), CHECKOUTS)
        O.assert_concurrent_orders(self, self.site.cgi, pages, clients, STOCK, clock)

    def test_firm_order_to_its_printable_forms(self):
        cs.write_basket(self.site.cgi, 77, -9, [(1, 2, 1, 1), (2, 1, 0, 0)])
        web = self.site.start()
        with SmtpSink():
            page = self.post(web, "f", dict(O.FIRM, fklient=77))
        self.assertIn(O.enc(O.PL["question"]), page)
        action, fields = cs.posted(page, b"?q", "Tak")
        page = self.post(web, "q", fields)
        self.assertIn(b"<title>Zam\xf3wienie</title>", page)
        self.assertIn(b"upowa\xbfniam Ogrodnik do wystawienia", page)
        page = self.post(web, "c", self.next_button(page))
        self.assertIn(b"upowa\xbfniam " + "Szk\u00f3\u0142ka".encode("cp1250"), page)
        page = self.post(web, "c", self.next_button(page))
        self.assertIn(b"<b>" + O.enc(O.PL["thanks"]) + b"</b>", page)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_HTTP_ORDER_NETNS")
    unittest.main()
