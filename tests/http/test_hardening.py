"""What the project's Apache configuration answers a prober: in the cgi tree
only the two shop programs of a shop directory and the "nph-" servers of its
update/ directory run, by GET, POST and HEAD, the servers only for 127.0.0.1
(a second loopback address, 127.0.0.2, stands in for a stranger); every data
file lying beside them (settings records, client counter, order and server
logs, baskets, lock files, data directories) and every directory is refused
with 403 and never run; TRACE is off; the Server header names no version."""

import os
import re
import socket
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import apache  # noqa: E402
import shopsite  # noqa: E402

SHOP = "/cgi-bin/%s/" % shopsite.SHOP_DIR
NET = dict(PATH=SHOP, URL="http://shop.example/v/", SKLEPINDEX="start.html")

# Every refused file the tree lacks is planted as a program that would answer
# "RAN": a 403 without it shows the file was neither served nor run.
PROBE = b"#!/usr/bin/python3\nprint('Content-type: text/plain\\n\\nRAN')\n"
NPH = (b"#!/usr/bin/python3\nimport sys\n"
       b"sys.stdout.write('HTTP/1.0 200 OK\\r\\nContent-type: text/plain\\r\\n\\r\\nPORT 4711\\n')\n")

# Files of a shop's cgi directory that are data, and programs out of their
# place or not the shop's.
REFUSED_FILES = [
    "net.ini", "vesk.ini", "veskup.ini", "install.ini",   # settings records
    "lclient.dat", "baza/lclient.dat",                    # client counter
    "12-125.dat", "1-126.dat",                            # monthly order logs
    "stan.lck", "zam.lck", "elzam.lck", "kl.lck",          # lock files
    "error.log", "17.tmp", "temp/17.tmp",                 # logs, baskets
    "baza/dafault.dat", "zamowienia/data.zam", "zamowienia/elem.zam",
    "update/passwd", "update/update.log", "update/stan.log", "update/slave.log",
    "update/proxy.log", "update/stan.lck", "update/baza/dafault.dat",
    # programs
    "other.exe", "vesk.exe.bak", "nph-probe.exe", "update/vesk.exe", "baza/vesk.exe",
    "update/baza/nph-probe.exe", "update/probe.exe",
]
DIRECTORIES = ["", "baza/", "temp/", "zamowienia/", "update/", "update/baza/"]
# The manager-link servers, planted as the probe that answers "PORT 4711".
SERVERS = ["update/nph-%s.exe" % s
           for s in ("veskreset", "veskup", "veskgetzam", "veskop", "veskgetop", "veskpass")]
STRANGER = "127.0.0.2"


def raw_request(port, request, source="127.0.0.1"):
    """the whole answer to one request sent as bytes from source, up to the close."""
    with socket.create_connection(("127.0.0.1", port), timeout=30, source_address=(source, 0)) as s:
        s.sendall(request)
        data = b""
        while True:
            chunk = s.recv(4096)
            if not chunk:
                return data
            data += chunk


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class HardeningTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-hard-", net=NET, look={})
        with open(os.path.join(cls.site.htdocs, "start.html"), "wb") as f:
            f.write(b"<p>start")
        for name in REFUSED_FILES:
            if not os.path.exists(os.path.join(cls.site.cgi, name)):
                cls.site.plant(name, PROBE, 0o755)
        for name in ["update/nph-probe.exe"] + SERVERS:
            cls.site.plant(name, NPH, 0o755)
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def assert_no_version(self, headers, body, status):
        """the Server header, other headers and the server's own pages."""
        self.assertEqual(headers.get("Server"), "Apache")
        texts = list(headers.values()) + ([body.decode("latin-1")] if status != 200 else [])
        for text in texts:
            self.assertIsNone(re.search(r"Apache/|\d+\.\d+\.\d+|Debian", text), text)

    def test_each_probe_gets_its_status(self):
        cases = [("GET", SHOP + name, 403) for name in REFUSED_FILES + DIRECTORIES]
        cases += [("POST", SHOP + name, 403) for name in ("net.ini", "update/passwd")]
        cases += [("GET", "/cgi-bin/", 403), ("GET", "/cgi-bin/vesk.exe", 403)]
        cases += [(method, SHOP + program, 405)
                  for program in ("vesk.exe", "veske.exe", "update/nph-probe.exe")
                  for method in ("PUT", "DELETE", "OPTIONS", "PATCH", "PROPFIND", "BREW")]
        cases += [("TRACE", path, 405) for path in (SHOP + "vesk.exe", "/", "/start.html")]
        cases += [(method, SHOP + program, 200)
                  for program in ("vesk.exe", "veske.exe", "vesk.exe?7")
                  for method in ("GET", "POST", "HEAD")]
        cases += [("GET", "/start.html", 200), ("GET", "/missing.html", 404)]
        for method, path, expected in cases:
            with self.subTest(method=method, path=path):
                body = b"fklient=1" if method == "POST" else None
                status, headers, page = self.web.request(
                    method, path, body=body,
                    headers={"Content-Type": "application/x-www-form-urlencoded"})
                self.assertEqual(status, expected)
                self.assertNotIn(b"RAN", page)
                self.assertNotIn(b"PORT 4711", page)
                self.assert_no_version(headers, page, status)
        # Refusals are the server's own: no program was started for them.
        self.assertNotIn("Premature end of script headers", self.web.error_log())
        self.assertNotIn("AH01215", self.web.error_log())

    def test_nph_server_output_passes_unchanged(self):
        answer = raw_request(self.web.port,
                             b"GET " + SHOP.encode() + b"update/nph-probe.exe HTTP/1.0\r\n"
                             b"Host: x\r\n\r\n")
        self.assertEqual(answer, b"HTTP/1.0 200 OK\r\nContent-type: text/plain\r\n\r\nPORT 4711\n")

    def test_servers_answer_only_the_local_address(self):
        # The shop is open to every address; the manager link only to
        # 127.0.0.1, and a stranger's request runs nothing.
        for path, source, expected in (
                [(SHOP + name, STRANGER, 403) for name in SERVERS + ["update/nph-probe.exe"]] +
                [(SHOP + name + "?5001", STRANGER, 403) for name in SERVERS] +
                [(SHOP + name, "127.0.0.1", 200) for name in SERVERS] +
                [(SHOP + "vesk.exe?7", STRANGER, 200), (SHOP + "veske.exe?7", STRANGER, 200)]):
            for method in ("GET", "POST"):
                with self.subTest(path=path, source=source, method=method):
                    body = b"fklient=1" if method == "POST" else b""
                    answer = raw_request(self.web.port,
                                         b"%s %s HTTP/1.0\r\nHost: x\r\nContent-Length: %d\r\n"
                                         b"Content-Type: application/x-www-form-urlencoded\r\n\r\n%s"
                                         % (method.encode(), path.encode(), len(body), body),
                                         source=source)
                    status = int(answer.split(b" ", 2)[1])
                    self.assertEqual(status, expected, answer[:200])
                    self.assertEqual(b"PORT 4711" in answer, expected == 200 and "nph-" in path)
                    self.assertNotIn(b"RAN", answer)

    def test_shop_page_names_no_version(self):
        answer = raw_request(self.web.port,
                             b"GET " + SHOP.encode() + b"vesk.exe?7 HTTP/1.0\r\nHost: x\r\n\r\n")
        head = answer.split(b"\r\n\r\n", 1)[0].decode("latin-1")
        self.assertTrue(head.startswith("HTTP/1.1 200 "), head)
        self.assertIn("\r\nServer: Apache\r\n", head)
        self.assertNotIn("Apache/", head)


if __name__ == "__main__":
    unittest.main()
