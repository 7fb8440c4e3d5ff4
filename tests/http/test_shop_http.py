"""The shop under Debian's Apache on 127.0.0.1: the programs' pages arrive
over HTTP as they leave the programs, in both editions; a failed page ends in
the I/O error page; the data directories and the password file are never
served; "nph-" output passes through unchanged."""

import os
import socket
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import apache  # noqa: E402
import cgirun  # noqa: E402
import framepages  # noqa: E402
import shopsite  # noqa: E402

URL = b"http://shop.example/v/"
NET = dict(PATH="/cgi-bin/shop/", URL=URL.decode(), SKLEPINDEX="start.html")
EDITIONS = ((False, "vesk.exe"), (True, "veske.exe"))

NPH = (b"#!/bin/sh\n"
       b"printf 'HTTP/1.0 200 OK\\r\\nContent-type: text/plain\\r\\n\\r\\nPORT 4711\\n'\n")


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class ShopOverHttpTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-http-", net=NET, look={})
        cls.cgi = cls.site.cgi
        with open(os.path.join(cls.site.htdocs, "tlo.gif"), "wb") as f:
            f.write(b"GIF89a")
        # The server runs nothing but the shop programs: the failing shop
        # takes the Polish program's name in a shop directory of its own.
        cls.site.add_shop("failing", net=NET, look={}, programs={"vesk.exe": "failing_shop"})
        for name in ("baza/x.dat", "temp/1.tmp", "zamowienia/data.zam", "update/baza/x.dat",
                     "passwd", "update/passwd"):
            cls.site.plant(name, b"private")
        cls.site.plant("update/nph-probe.exe", NPH, 0o755)
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def about(self, english):
        return framepages.about_page(
            english, path=b"/cgi-bin/shop/" + framepages.PROGRAM[english].encode(), url=URL)

    def test_about_page_for_commands_without_a_page(self):
        for english, program in EDITIONS:
            for query in ("", "?", "?7", "?A", "?y", "?%25", "?a=1", "?y+x"):
                with self.subTest(program=program, query=query):
                    status, headers, body = self.web.get("/cgi-bin/shop/" + program + query)
                    self.assertEqual(status, 200)
                    self.assertEqual(headers.get("Content-Type"), "text/html")
                    self.assertEqual(body, self.about(english))

    def test_posted_form_to_a_command_without_a_page(self):
        for english, program in EDITIONS:
            body = cgirun.encode_form({"fklient": 5, "fbutton": "OK"})
            status, _, page = self.web.post("/cgi-bin/shop/" + program + "?7", body)
            self.assertEqual(status, 200)
            self.assertEqual(page, self.about(english))

    def test_failed_page_ends_in_the_io_error_page(self):
        status, headers, body = self.web.get("/cgi-bin/failing/vesk.exe?F")
        self.assertEqual(status, 200)
        self.assertEqual(headers.get("Content-Type"), "text/html")
        self.assertEqual(body, b"<p>half a page" + framepages.io_error_page(
            False, url=URL, index=b"start.html"))

    def test_data_and_password_are_never_served(self):
        for name in ("baza/x.dat", "baza/", "temp/1.tmp", "zamowienia/data.zam",
                     "update/baza/x.dat", "passwd", "update/passwd", "net.ini"):
            with self.subTest(name=name):
                status, _, body = self.web.get("/cgi-bin/shop/" + name)
                self.assertEqual(status, 403)
                self.assertNotIn(b"private", body)
                self.assertNotIn(URL, body)  # nothing of the settings record either

    def test_nph_output_passes_unchanged(self):
        with socket.create_connection(("127.0.0.1", self.web.port), timeout=30) as s:
            s.sendall(b"GET /cgi-bin/shop/update/nph-probe.exe HTTP/1.0\r\nHost: x\r\n\r\n")
            data = b""
            while True:
                chunk = s.recv(4096)
                if not chunk:
                    break
                data += chunk
        self.assertEqual(data, b"HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\nPORT 4711\n")


if __name__ == "__main__":
    unittest.main()
