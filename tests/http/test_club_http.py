"""The customer club of the demo shop through Debian's Apache on 127.0.0.1:
the start page's club links, the demo member's login and member page, the
way into the shop as a member, a password change written to the demo's club
file, and a refused login, all over plain HTTP."""

import os
import re
import struct
import sys
import unittest
import urllib.parse

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tools", "demo"))

import apache  # noqa: E402
import cgirun  # noqa: E402
import club_texts as ct  # noqa: E402
import make_demo  # noqa: E402
import shopsite  # noqa: E402
from club_texts import CLUB, enc  # noqa: E402

PL = CLUB[False]


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class DemoClubOverHttp(unittest.TestCase):
    def setUp(self):
        self.demo = shopsite.DemoSite("velnora-demo-club-")
        self.web = self.demo.web
        self.path = urllib.parse.urlsplit(self.demo.shop_url).path
        self.cgi = os.path.join(self.demo.tmp, "cgi-bin", make_demo.SHOP_DIR)

    def tearDown(self):
        self.demo.close()

    def post(self, command, fields):
        status, headers, body = self.web.post(self.path + "?" + command,
                                              cgirun.encode_form(fields))
        self.assertEqual(status, 200, self.web.error_log())
        self.assertTrue(headers.get("Content-Type", "").startswith("text/html"))
        return body

    def login(self, password):
        return self.post("j", dict(fnazwa=make_demo.CLUB_LOGIN, fhaslo=password))

    def test_the_demo_member_logs_in_enters_and_changes_the_password(self):
        status, _, start = self.web.get("/%s/index.html" % make_demo.SHOP_DIR)
        self.assertEqual(status, 200)
        for command in (b"a", b"l"):
            self.assertIn(b"vesk.exe?" + command + b"\"", start)
        page = self.post("a", {})
        self.assertIn(b"name=fhaslo", page)

        page = self.login(make_demo.CLUB_PASSWORD)
        self.assertIn(enc(PL["member_title"]), page)
        client = int(re.search(rb'name="fklient" value=(\d+)>', page).group(1))
        with open(os.path.join(self.cgi, "temp", "%d.tmp" % client), "rb") as f:
            self.assertEqual(f.read(), struct.pack("<i", 0))
        top = self.post("K", dict(fbutton=PL["enter"], fklient=client))
        self.assertIn("Ksi\u0105\u017cki".encode("iso-8859-2"), top)
        self.assertEqual(set(re.findall(rb'(?i)name="?fklient"? value=(\d+)', top)),
                         {str(client).encode()})

        form = self.post("K", dict(fbutton=PL["change"], fklient=client))
        self.assertIn(b"name=fhaslore", form)
        page = self.post("C", dict(fnazwa=make_demo.CLUB_LOGIN,
                                   fhasloold=make_demo.CLUB_PASSWORD, fhaslonew="nowe-haslo",
                                   fhaslore="nowe-haslo", fklient=client))
        self.assertIn(b"<b>" + enc(PL["changed"]) + b"</b>", page)
        self.assertFalse(os.path.exists(os.path.join(self.cgi, "kl.lck")))
        with open(os.path.join(self.cgi, "baza", "dafault.dak"), "rb") as f:
            club = f.read()
        self.assertEqual(club[16 + 172:16 + 188], b"nowe-haslo".ljust(16, b"\0"))
        self.assertGreater(struct.unpack_from("<i", club, 16 + 4)[0], 1)
        self.assertIn(enc(PL["member_title"]), self.login("nowe-haslo"))

        refused = self.login(make_demo.CLUB_PASSWORD)
        self.assertIn(b"<b>" + enc(PL["bad_password"]) + b"</b>", refused)
        self.assertNotIn(b"fklient", refused)


if __name__ == "__main__":
    unittest.main()
