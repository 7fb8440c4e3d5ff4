"""Nobody but the owner holds the exchange lock for long: a peer that
connects to the reset or the order server and then stays silent, or sends
its version one byte every few seconds, is cut off once the login deadline
(the accept's 30 seconds again, from the accept through the password) has
passed; the owner's exchange, requested right after that peer connected,
waits for the lock and is served.

Servers run as the web server starts them, under the subreaper; the manager
is tests/pylib/reset_peer.py and orders_peer.py over real TCP, in a private
network namespace. The four cases run side by side, each in its own tree.
"""
import os
import shutil
import socket
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

import chunkwire  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import VERSION, Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_scenario import PASSWORD, ShopData, reset_manager  # noqa: E402
from servertree import ServerTree, program, subreaper  # noqa: E402

NETNS_MARK = "VELNORA_LOGIN_DEADLINE_NETNS"
SIGALRM = 14
TRICKLE_PAUSE = 3  # seconds between the trickling peer's bytes
BUSY = b"Trwa inna wymiana danych z managerem. Zadanie odrzucone.\n"
EXITS = {"parent": "exit 0", "child": "exit 0"}
VERSION_CHUNK = chunkwire.HEADER.pack(len(VERSION), 14) + VERSION


def trickle(sock, stopped):
    """the version chunk, one byte at a time, until the server lets go."""
    for i in range(len(VERSION_CHUNK)):
        try:
            sock.sendall(VERSION_CHUNK[i:i + 1])
        except OSError:
            break
        if stopped.wait(TRICKLE_PAUSE):
            break


def closed_by_server(sock):
    """waits until the server's end of the connection is gone."""
    sock.settimeout(None)
    try:
        while sock.recv(4096):
            pass
    except OSError:
        pass


class LoginDeadline(unittest.TestCase):
    def setUp(self):
        self.trees = []

    def tearDown(self):
        for tree in self.trees:
            tree.remove()

    def case(self, server, how, out):
        tree = ServerTree(tempfile.mkdtemp(prefix="velnora-login-"))
        self.trees.append(tree)
        shop = ShopData(tree)
        shutil.copy(tree.path("baza/dafault.dat"), tree.path("update/baza/dafault.dat"))
        stranger = start_as_web_server(program(server), tree.update, "", subreaper())
        owner = None
        stopped = threading.Event()
        try:
            sock = socket.create_connection(("127.0.0.1", stranger.port))
            peer = threading.Thread(target=trickle, args=(sock, stopped)) if how == "trickle" else None
            if peer:
                peer.start()
            # The owner's request right after: it waits for the lock, up to its bound.
            owner = start_as_web_server(program(server), tree.update, "", subreaper())
            out["owner reply"] = owner.port is not None
            if owner.port is None:
                return
            # Served: the stranger has let go of the lock, so its connection is gone.
            closed_by_server(sock)
            stopped.set()
            if peer:
                peer.join()
            sock.close()
            out["stranger"] = stranger.finish(timeout=120)
            with Link(owner.port) as link:
                out["handshake"] = link.handshake(PASSWORD)
                if server == "veskgetzam":
                    run = orders_peer.Manager().collect(link, [(0, 5)], int(time.time()))
                    out["done"] = not run.stopped
                else:
                    out["done"] = reset_manager().run(link.sock).final == 0
            out["owner"] = owner.finish(timeout=120)
            out["busy"] = BUSY in b"".join(tree.log_lines())
            out["stock"] = shop.live("dam") != shop.old["dam"]
        finally:
            stopped.set()
            stranger.kill()
            if owner:
                owner.kill()

    def test_a_stranger_is_cut_off_and_the_owner_served(self):
        cases = [(server, how) for server in ("veskreset", "veskgetzam") for how in ("silent", "trickle")]
        results = {c: {} for c in cases}
        errors = {}

        def one(c):
            try:
                self.case(c[0], c[1], results[c])
            except Exception as e:  # reported below, with the case
                errors[c] = e

        threads = [threading.Thread(target=one, args=(c,)) for c in cases]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for c in cases:
            with self.subTest(server=c[0], peer=c[1]):
                self.assertNotIn(c, errors)
                r = results[c]
                self.assertTrue(r["owner reply"])
                self.assertEqual(r["stranger"], {"parent": "exit 0", "child": "signal %d" % SIGALRM})
                self.assertEqual(r["handshake"], [0, 0])
                self.assertTrue(r["done"])
                self.assertEqual(r["owner"], EXITS)
                self.assertFalse(r["busy"])
                self.assertTrue(r["stock"])


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
