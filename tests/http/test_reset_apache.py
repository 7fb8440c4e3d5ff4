"""The reset and update exchanges end to end under Debian's Apache on
127.0.0.1: the manager (tests/pylib/reset_peer.py) asks the web server for
nph-veskreset and nph-veskup in the shop's "update/" directory, reads the
port from the reply, runs the whole exchange over TCP, and then finds the
shop's live tables replaced and the pictures it sent served by the same
Apache. Runs in a private network namespace, so the servers' ports are ours
alone."""

import fcntl
import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import apache  # noqa: E402
import kvpeer  # noqa: E402
import layouts  # noqa: E402
from manager_peer import Link, announced_port, port_reply, request_http  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager, checksums  # noqa: E402
from reset_scenario import (FRESH_CRC, PASSWORD, TABLE_EXT, ShopData,  # noqa: E402
                            expected_stock, reset_manager)
from servertree import ServerTree  # noqa: E402

NETNS_MARK = "VELNORA_RESET_APACHE_NETNS"
BIN = os.environ["VELNORA_BIN"]
UPDATE = "/cgi-bin/cgi/update/"


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class ResetOverHttp(unittest.TestCase):
    def setUp(self):
        root = tempfile.mkdtemp(prefix="velnora-reset-web-")
        os.chmod(root, 0o755)
        self.tree = ServerTree(root)
        self.shop = ShopData(self.tree)
        for prog in ("veskreset", "veskup"):
            shutil.copy(os.path.join(BIN, "nph-%s.exe" % prog),
                        os.path.join(self.tree.update, "nph-%s.exe" % prog))
        self.web = apache.Apache(self.tree.cgi_root, self.tree.html).start()

    def tearDown(self):
        self.web.stop()
        shutil.rmtree(self.web.run_dir, ignore_errors=True)
        self.tree.remove()

    def exchange(self, server, manager, **run_args):
        started = time.monotonic()
        raw = request_http(self.web.port, UPDATE + "nph-%s.exe" % server)
        port = announced_port(raw)
        self.assertEqual(raw, port_reply(port), self.web.error_log())
        with Link(port) as link:
            self.assertEqual(link.handshake(PASSWORD), [0, 0])
            report = manager.run(link.sock, **run_args)
        self.assertEqual(report.final, 0)
        # the stock, the publishing and the cleanup follow the closed
        # connection; the server holds the exchange lock until it ends
        # (a bound from what the talk itself took here, generously)
        deadline = time.monotonic() + max(60.0, 20 * (time.monotonic() - started))
        while not self.exchange_over():
            self.assertLess(time.monotonic(), deadline)
            time.sleep(0.05)
        return report

    def exchange_over(self):
        """the server process has let go of the exchange lock."""
        with open(self.tree.path("update/wymiana.lck"), "rb") as f:
            try:
                fcntl.flock(f, fcntl.LOCK_EX | fcntl.LOCK_NB)
            except BlockingIOError:
                return False
            fcntl.flock(f, fcntl.LOCK_UN)
            return True

    def test_reset_then_update_through_the_web_server(self):
        manager = reset_manager()
        report = self.exchange("veskreset", manager)
        self.assertEqual(report.crc_before, FRESH_CRC)
        self.assertEqual(report.crc_after, checksums(manager.tables))
        for table, ext in TABLE_EXT.items():
            self.assertEqual(self.shop.live(ext), manager.tables[table], ext)
        self.assertEqual(self.shop.live("dam"), expected_stock(self.shop.live("dat"), self.shop.lines))
        status, _, body = self.web.get("/gifs/firmdat/f1/c0.gif")
        self.assertEqual((status, body), (200, b"GIF-f1/c0.gif"))
        self.assertFalse(self.shop.has_picture("gifs/brdat/old.gif"))

        club = kvpeer.Store.from_table_file(30, self.shop.live("dak"))
        update = Manager(manager.tables, club, manager.pictures)
        update.edit("towar", ("write", layouts.pack("towaritem", numid=2, name="Nowa nazwa",
                                                    pti_stan=7)))
        report = self.exchange("veskup", update, server_before=manager.tables)
        self.assertEqual(report.crc_after, checksums(update.tables))
        self.assertEqual(self.shop.live("dat"), update.tables["towar"])
        self.assertEqual(layouts.read_table_file(170, self.shop.live("dam"))[1][2]["psi_stan"], 7)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
