"""Orders end to end under Debian's Apache on 127.0.0.1: customers place
orders through the shop's order form over HTTP, the manager
(tests/pylib/orders_peer.py) asks the web server for the order server in
the shop's "update/" directory, collects the orders over TCP and sends its
stock numbers, and the shop then shows the new stock. Runs in a private
network namespace, so the servers' ports are ours alone."""

import os
import shutil
import sys
import time
import unittest

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import order_shop as O  # noqa: E402
import orders_peer  # noqa: E402
import settings  # noqa: E402
import shopsite  # noqa: E402
from manager_peer import Link, announced_port, port_reply, request_http  # noqa: E402
from netns import enter_private_network  # noqa: E402

NETNS_MARK = "VELNORA_ORDERS_APACHE_NETNS"
PASSWORD = b"haslo managera"
SHOP = "/cgi-bin/%s/vesk.exe" % shopsite.SHOP_DIR
SERVER = "/cgi-bin/%s/update/nph-veskgetzam.exe" % shopsite.SHOP_DIR
CLIENTS = (3001, 3002, 3003)


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class OrdersCollectedOverHttp(unittest.TestCase):
    def setUp(self):
        self.site = shopsite.ShopSite("velnora-http-orders-")
        cgi = self.site.cgi
        O.write_order_shop(cgi, basket=None, stock=100, look_changes=dict(FLAG_HTML=0x80 | 0x1000))
        shutil.copy(os.path.join(os.environ["VELNORA_BIN"], "nph-veskgetzam.exe"),
                    os.path.join(cgi, "update", "nph-veskgetzam.exe"))
        settings.write_veskup_ini(os.path.join(cgi, "update", "veskup.ini"),
                                  MAILTO="admin@sklep.example", MAILSERVER="127.0.0.1",
                                  SERVER_IP_ADDR="127.0.0.1", HTML_PATH=self.site.htdocs + "/")
        self.site.plant("update/passwd", PASSWORD, mode=0o600)
        shutil.copy(os.path.join(cgi, "baza", "dafault.dat"),
                    os.path.join(cgi, "update", "baza", "dafault.dat"))
        # Everything is laid out before the tree is handed to the serving user.
        for client in CLIENTS:
            cs.write_basket(cgi, client, -9, O.LOAD_BASKET)
        self.web = self.site.start()

    def tearDown(self):
        self.site.close()

    def order(self, client, name):
        fields = dict(O.PERSON, fnazwisko=name, fklient=client)
        status, _, page = self.web.post(SHOP + "?p", cgirun.encode_form(fields))
        self.assertEqual(status, 200, self.web.error_log())
        self.assertIn(O.enc(O.PL["thanks"]), page)

    def collect(self, manager, stock):
        started = time.monotonic()
        raw = request_http(self.web.port, SERVER)
        port = announced_port(raw)
        self.assertEqual(raw, port_reply(port), self.web.error_log())
        with Link(port) as link:
            self.assertEqual(link.handshake(PASSWORD), [0, 0])
            run = manager.collect(link, stock, int(time.time()))
        self.assertFalse(run.stopped)
        self.talk_seconds = time.monotonic() - started
        return run

    def test_orders_placed_and_collected_through_the_web_server(self):
        manager = orders_peer.Manager()
        self.order(3001, "Pierwszy")
        self.order(3002, "Drugi")
        stock = [(0, 40), (1, 30), (2, 20), (3, 10)]
        run = self.collect(manager, stock)
        self.assertEqual(sorted(run.order_keys), [-2, -1])
        self.order(3003, "Trzeci")
        run = self.collect(manager, stock)
        self.assertEqual(sorted(run.order_keys), [-1])

        names = sorted(manager.orders.fields(k)["pzi_name"] for k in manager.orders.records)
        self.assertEqual(names, [b"Drugi", b"Pierwszy", b"Trzeci"])
        self.assertEqual(len(manager.lines.records), 6)
        files = orders_peer.order_files(self.site.cgi)
        self.assertEqual(sorted(files.orders), sorted(manager.orders.records))
        self.assertEqual(sorted(files.lines), sorted(manager.lines.records))
        # The server publishes after it has closed the manager's connection.
        expected = [40 - 9, 30 - 6, 20, 10]
        # (a bound from what the exchange itself took here, generously)
        deadline = time.monotonic() + max(30.0, 20 * self.talk_seconds)
        while O.stock(self.site.cgi) != expected and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(O.stock(self.site.cgi), expected)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
