"""A reset's picture cleanup stays inside the static pages tree: with
"gifs/promocje" a link to a folder outside it (one holding a program, a
table and a picture), the completed reset leaves that folder as it was,
neither sweeping it nor saving into it, says so in "update.log", and still
removes the stale pictures of the real picture folders.

The server runs as a web server starts it, under the subreaper driver; the
manager is tests/pylib/reset_peer.py over real TCP, in a private network
namespace.
"""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

from netns import enter_private_network  # noqa: E402
from reset_scenario import ShopData, reset_manager, run_exchange  # noqa: E402
from servertree import ServerTree  # noqa: E402

NETNS_MARK = "VELNORA_RESET_PICTURE_BOUNDS_NETNS"
EXITS = {"parent": "exit 0", "child": "exit 0"}
REFUSED = b"Katalog %s lezy poza drzewem stron lub w katalogu cgi. Pliki w nim nie zostaly usuniete.\n"


class ResetPictureBounds(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-resetbounds-"))
        self.shop = ShopData(self.tree)

    def tearDown(self):
        self.tree.remove()

    def test_a_linked_picture_folder_outside_the_tree_is_left_alone(self):
        elsewhere = os.path.join(self.tree.root, "elsewhere")
        os.mkdir(elsewhere)
        kept = {"program.exe": b"#!/bin/sh\necho RAN\n", "dafault.dat": b"\x00" * 64,
                "old.gif": b"old", "have.gif": b"old"}
        for name, data in kept.items():
            with open(os.path.join(elsewhere, name), "wb") as f:
                f.write(data)
        promocje = os.path.join(self.tree.html, "gifs", "promocje")
        for name in os.listdir(promocje):
            os.unlink(os.path.join(promocje, name))
        os.rmdir(promocje)
        os.symlink(elsewhere, promocje)

        _, reply, exits = run_exchange(self.tree, "veskreset", reset_manager())
        self.assertEqual(exits, EXITS, reply)

        found = {}
        for name in os.listdir(elsewhere):
            with open(os.path.join(elsewhere, name), "rb") as f:
                found[name] = f.read()
        self.assertEqual(found, kept)
        for rel in ShopData.OLD_PICTURES[:3]:  # reklama, firmdat, brdat
            self.assertFalse(self.shop.has_picture(rel), rel)
        self.assertTrue(self.shop.has_picture("gifs/reklama/ad0.gif"))
        log = b"".join(self.tree.log_lines())
        self.assertEqual(log.count(REFUSED % promocje.encode()), 1, log)
        self.assertNotIn(b"gifs/reklama lezy", log)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
