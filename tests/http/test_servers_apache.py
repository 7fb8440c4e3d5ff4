"""The manager link end to end under Debian's Apache on 127.0.0.1: the
manager (tests/pylib/manager_peer.py) asks the web server for a server in
the shop's "update/" directory, reads the port from the reply that passes
through unchanged, and runs the exchange over TCP; the pictures it sends
are then served by the same Apache. Runs in a private network namespace, so
the servers' ports are ours alone."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tools", "demo"))

import apache  # noqa: E402
from manager_peer import Link, announced_port, port_reply, request_http  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import (PASSWD_CREATED, PICTURE_DIRS, SETTINGS_FILES, TEXTS,  # noqa: E402
                        crypt_matches, first_free_port)
import make_demo  # noqa: E402
import settings  # noqa: E402

NETNS_MARK = "VELNORA_SERVERS_APACHE_NETNS"
BIN = os.environ["VELNORA_BIN"]
SHOP = "velnora"
UPDATE = "/cgi-bin/%s/update/" % SHOP
PASSWORD = b"haslo managera"


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class ManagerLinkOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="velnora-link-")
        os.chmod(cls.tmp, 0o755)
        cgi_root = os.path.join(cls.tmp, "cgi-bin")
        cls.cgi = os.path.join(cgi_root, SHOP)
        cls.update = os.path.join(cls.cgi, "update")
        htdocs = os.path.join(cls.tmp, "htdocs")
        cls.html = os.path.join(htdocs, SHOP)
        os.makedirs(os.path.join(cls.update, "baza"))
        for d in PICTURE_DIRS:
            os.makedirs(os.path.join(cls.html, d))
        for prog in ("veskop", "veskgetop", "veskpass"):
            shutil.copy(os.path.join(BIN, "nph-%s.exe" % prog),
                        os.path.join(cls.update, "nph-%s.exe" % prog))
        cls.veskup = settings.write_veskup_ini(
            os.path.join(cls.update, "veskup.ini"), MAILTO="admin@sklep.example",
            MAILSERVER="127.0.0.1", SERVER_IP_ADDR="127.0.0.1", HTML_PATH=cls.html + "/")
        cls.web = apache.Apache(cgi_root, htdocs).start()

    @classmethod
    def tearDownClass(cls):
        cls.web.stop()
        shutil.rmtree(cls.web.run_dir, ignore_errors=True)
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def request(self, server, query=""):
        raw = request_http(self.web.port, UPDATE + "nph-%s.exe" % server, query)
        port = announced_port(raw)
        self.assertEqual(raw, port_reply(port), self.web.error_log())
        return port

    def test_password_settings_and_pictures_through_the_web_server(self):
        # A fresh installation: the first contact creates "passwd" and the
        # manager sets its password.
        with Link(self.request("veskpass")) as link:
            self.assertEqual(link.handshake(b""), [0, 0])
            self.assertEqual(link.change_password(PASSWORD), 0)
            self.assertEqual(link.statuses_until_closed()[0], [])
        with open(os.path.join(self.update, "passwd"), "rb") as f:
            self.assertTrue(crypt_matches(PASSWORD, f.read()))

        # Settings and a picture in, on a port the manager names.
        given = first_free_port(6400)
        self.assertEqual(self.request("veskop", str(given)), given)
        bodies = [b"N" * 580, b"V" * 840, self.veskup, b"<p>\x9c</p>", b"<hr>", b"<meta>"]
        with Link(given) as link:
            self.assertEqual(link.handshake(PASSWORD), [0, 0])
            self.assertEqual(link.send_settings(bodies, [(b"gifs/reklama/baner.gif", b"GIF89a!")]),
                             [0] * 8)
            self.assertEqual(link.statuses_until_closed()[0], [])
        for (name, _), body in zip(SETTINGS_FILES, bodies):
            with open(os.path.join(self.cgi, name), "rb") as f:
                self.assertEqual(f.read(), body.replace(b"\x9c", b"\xb6"), name)
        status, _, picture = self.web.get("/%s/gifs/reklama/baner.gif" % SHOP)
        self.assertEqual((status, picture), (200, b"GIF89a!"))

        # Settings out, converted back.
        with Link(self.request("veskgetop")) as link:
            self.assertEqual(link.handshake(PASSWORD), [0, 0])
            self.assertEqual(link.fetch_settings(), [(14, body) for body in bodies])
            self.assertEqual(link.statuses_until_closed()[0], [])

        # A wrong password is refused.
        with Link(self.request("veskgetop")) as link:
            self.assertEqual(link.handshake(b"zle"), [0, -1])
            self.assertEqual(link.statuses_until_closed()[0], [])

        with open(os.path.join(self.update, "update.log"), "rb") as f:
            log = f.read()
        self.assertEqual(log.count(PASSWD_CREATED), 1)
        for server, count in (("veskpass", 1), ("veskop", 1), ("veskgetop", 2)):
            self.assertEqual(log.count(TEXTS[server]["title"]), count)
        self.assertNotIn(PASSWORD, log)

        # The password file and the log are never served.
        for name in ("passwd", "update.log"):
            status, _, body = self.web.get(UPDATE + name)
            self.assertNotEqual(status, 200, name)
            self.assertNotIn(PASSWORD, body)

    def test_dot_names_of_the_pages_tree_are_never_served(self):
        # A ".htaccess" the manager sent, a picture's temporary file left
        # under its dot name, a dot folder; a plain picture beside them is.
        htdocs = os.path.dirname(self.html)
        files = {".htaccess": b"top", "%s/.htaccess" % SHOP: b"shop",
                 "%s/gifs/reklama/.baner.gif.4242.0" % SHOP: b"half a picture",
                 "%s/gifs/.ukryte/a.gif" % SHOP: b"hidden",
                 "%s/gifs/reklama/widoczny.gif" % SHOP: b"GIF89a"}
        for name, data in files.items():
            path = os.path.join(htdocs, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
            os.chmod(path, 0o644)
            os.chmod(os.path.dirname(path), 0o755)
        for url in ("/.htaccess", "/%s/.htaccess" % SHOP, "/%s/gifs/reklama/.baner.gif.4242.0" % SHOP,
                    "/%s/gifs/reklama/%%2ebaner.gif.4242.0" % SHOP, "/%s/gifs/.ukryte/a.gif" % SHOP,
                    "/%s/gifs/.ukryte/" % SHOP, "/%s/gifs/reklama/../.htaccess" % SHOP):
            status, _, body = self.web.get(url)
            self.assertNotEqual(status, 200, url)
            self.assertNotIn(body, files.values(), url)
        self.assertEqual(self.web.get("/%s/gifs/reklama/widoczny.gif" % SHOP)[::2], (200, b"GIF89a"))


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class DemoManagerLink(unittest.TestCase):
    """The demo of the README's first command: the servers answer in its update/."""

    def test_demo_settings_out(self):
        tmp = tempfile.mkdtemp(prefix="velnora-demo-link-")
        try:
            port = apache.free_port()
            cgi, _ = make_demo.make_demo(tmp, BIN, port)
            with apache.Apache(os.path.join(tmp, "cgi-bin"), os.path.join(tmp, "htdocs"),
                               port=port) as web:
                raw = request_http(web.port, "/cgi-bin/%s/update/nph-veskgetop.exe"
                                   % make_demo.SHOP_DIR)
                with Link(announced_port(raw)) as link:
                    self.assertEqual(link.handshake(b""), [0, 0])
                    got = link.fetch_settings()
            with open(os.path.join(cgi, "net.ini"), "rb") as f:
                self.assertEqual(got[0], (14, f.read()))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
