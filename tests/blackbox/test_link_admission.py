"""The port a server announces belongs to whoever made the HTTP request: a
peer from another address that connects first (here bound to 127.0.0.2,
the request made for 127.0.0.1) is closed at once, before it can speak,
and logged, also one that says nothing and keeps its connection open (it
is never read); the owner who connects after it is served to the end (orders
collected, settings fetched, the new password stored), with an empty first
password as in every fresh installation and with a password set. A server
not started by a web server (no REMOTE_ADDR) admits nobody and ends at its
deadline (the fast build, whose wait lasts less).

Servers run as the web server starts them, under the subreaper; the manager
is tests/pylib/manager_peer.py and orders_peer.py over real TCP, in a
private network namespace.
"""
import os
import socket
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import chunkwire  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import VERSION, Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import (PUBLISHED, TEXTS, ServerTree, crypt_hash, crypt_matches,  # noqa: E402
                        fast_program, program, subreaper)

NETNS_MARK = "VELNORA_LINK_ADMISSION_NETNS"
SIGALRM = 14
STRANGER = "127.0.0.2"
REFUSED = b"Odrzucone polaczenie z hosta: %s\n"
PASSWORD = b"haslo wlasciciela"
NEW_PASSWORD = b"nowe haslo"
EXITS = {"parent": "exit 0", "child": "exit 0"}
# two orders under temporary keys, one line each, and the goods they name
ORDERS = [dict(ID=-1, stamp=1000, pzi_name="Jan Kowalski", pzi_total=2500),
          dict(ID=-2, stamp=1001, pzi_name="Anna Nowak", pzi_total=900)]
LINES = [dict(ID=-1, stamp=1000, pei_order=-1, pei_towar=0, pei_qty=2),
         dict(ID=-2, stamp=1001, pei_order=-2, pei_towar=0, pei_qty=1)]


def speak_as_stranger(port):
    """connects from STRANGER, tries the handshake with an empty password;
    what the server answered first (b"": it closed the connection)."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    try:
        sock.bind((STRANGER, 0))
        sock.connect(("127.0.0.1", port))
        try:
            for body in (VERSION, b""):
                chunkwire.send_chunk(sock, 14, body)
        except OSError:
            pass  # already closed: nothing more to say
        try:
            return sock.recv(4096)
        except ConnectionResetError:
            return b""
    finally:
        sock.close()


def silent_stranger(port):
    """connects from STRANGER and says nothing, holding the connection open;
    the socket."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((STRANGER, 0))
    sock.connect(("127.0.0.1", port))
    sock.settimeout(60)
    return sock


def closed_by_server(sock):
    """whether the server has closed sock (read to its end); closes it."""
    try:
        return sock.recv(4096) == b""
    except ConnectionResetError:
        return True
    finally:
        sock.close()


def refused_now(port):
    """whether a connection to port is refused (nobody listens any more)."""
    try:
        socket.create_connection(("127.0.0.1", port)).close()
    except ConnectionRefusedError:
        return True
    return False


class Admission(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-admission-"))

    def tearDown(self):
        self.tree.remove()

    def lay_out_orders(self):
        for d in ("zamowienia", "baza"):
            os.makedirs(self.tree.path(d), exist_ok=True)
        self.tree.put("zamowienia/data.zam", L.table_file(70, {"SlaveVal": 0}, ORDERS))
        self.tree.put("zamowienia/elem.zam", L.table_file(80, {"SlaveVal": 0}, LINES))
        goods = L.table_file("towar", records=[dict(name="Kubek", pti_stan=10)])
        self.tree.put("baza/dafault.dat", goods)
        self.tree.put("update/baza/dafault.dat", goods)
        self.tree.put(PUBLISHED, b"")

    def owner_exchange(self, server, link):
        """the owner's exchange after the handshake; what shows it was served."""
        if server == "veskgetzam":
            manager = orders_peer.Manager()
            run = manager.collect(link, [(0, 7)], int(time.time()))
            return not run.stopped and len(manager.orders.records) == 2 \
                and len(manager.lines.records) == 2
        if server == "veskgetop":
            return len(link.fetch_settings()) == 6 and link.statuses_until_closed()[0] == []
        return link.change_password(NEW_PASSWORD) == 0 \
            and crypt_matches(NEW_PASSWORD, self.tree.passwd())

    def test_a_stranger_first_is_closed_and_the_owner_served(self):
        servers = ("veskpass", "veskgetop", "veskgetzam")
        # a stranger who speaks, and one who says nothing and keeps the
        # connection open: closed unread, or it would hold the server (and
        # the owner waiting behind it) until the login deadline
        cases = [(s, p, "speaks") for s in servers for p in (None, PASSWORD)] + \
                [(s, PASSWORD, "silent") for s in servers]
        for server, password, stranger in cases:
            with self.subTest(server=server, password=password, stranger=stranger):
                self.tree.remove()
                self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-admission-"))
                if password is not None:
                    self.tree.put("update/passwd", crypt_hash(password), mode=0o600)
                if server == "veskgetzam":
                    self.lay_out_orders()
                run = start_as_web_server(program(server), self.tree.update, "", subreaper())
                try:
                    self.assertIsNotNone(run.port, run.reply)
                    silent = None
                    if stranger == "silent":
                        silent = silent_stranger(run.port)
                    else:
                        self.assertEqual(speak_as_stranger(run.port), b"")
                    with Link(run.port) as link:
                        self.assertEqual(link.handshake(password or b""), [0, 0])
                        # admitted: nobody else can connect any more
                        self.assertTrue(refused_now(run.port))
                        self.assertTrue(self.owner_exchange(server, link))
                    if silent is not None:
                        self.assertTrue(closed_by_server(silent))
                    exits = run.finish(timeout=90)
                finally:
                    run.kill()
                self.assertEqual(exits, EXITS)
                log = b"".join(self.tree.log_lines())
                self.assertEqual(log.count(REFUSED % STRANGER.encode()), 1, log)
                self.assertEqual(log.count(b"z hosta: "), 2, log)
                self.assertEqual(log.count(TEXTS[server]["host"]), 1, log)
                self.assertLess(log.index(REFUSED % STRANGER.encode()),
                                log.index(TEXTS[server]["host"]))

    def test_without_a_requester_nobody_is_admitted(self):
        self.tree.put("update/passwd", crypt_hash(PASSWORD), mode=0o600)
        self.lay_out_orders()
        orders_before = self.tree.get("zamowienia/data.zam")
        run = start_as_web_server(fast_program("veskgetzam"), self.tree.update, "", subreaper(),
                                  remote_addr=None)
        try:
            self.assertIsNotNone(run.port, run.reply)
            for _ in range(2):
                with Link(run.port) as link:
                    with self.assertRaises((chunkwire.LinkClosed, ConnectionError)):
                        link.handshake(PASSWORD)
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        self.assertEqual(exits, {"parent": "exit 0", "child": "signal %d" % SIGALRM})
        log = b"".join(self.tree.log_lines())
        self.assertEqual(log.count(REFUSED % b"127.0.0.1"), 2, log)
        self.assertNotIn(TEXTS["veskgetzam"]["host"], log)
        self.assertEqual(self.tree.get("zamowienia/data.zam"), orders_before)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
