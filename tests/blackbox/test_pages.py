"""The shop programs run as a web server runs them: the about page for every
command without a page, the settings records read as documented, the page
parts placed by the look record's flags, in both editions."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import cgirun  # noqa: E402
import framepages  # noqa: E402
import settings  # noqa: E402

BIN = os.environ["VELNORA_BIN"]
EDITIONS = ((False, "vesk.exe"), (True, "veske.exe"))
NET = dict(PATH="/cgi-bin/shop/", URL="http://shop.example/v/", SKLEPINDEX="index.html",
           MAILSERVER="127.0.0.1", PMAILTO="owner@shop.example", MAXTOWKOSZ=100)
COLOURS = dict(CHEADERWIN="#112233", CFONTHEADERWIN="#FFFFFF", CBACKWIN="#EEEEEE",
               CFONTWIN="#000000")


def expected_about(english, path=b"/cgi-bin/shop/", url=b"http://shop.example/v/", **parts):
    return framepages.about_page(
        english, path=path + framepages.PROGRAM[english].encode(), url=url,
        headerwin=b"#112233", fontheaderwin=b"#FFFFFF", backwin=b"#EEEEEE", fontwin=b"#000000",
        **parts)


class PagesTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.cgi = cgirun.make_tree(self.tmp.name, net=NET, look=dict(COLOURS))

    def tearDown(self):
        self.tmp.cleanup()

    def run_shop(self, program, **kw):
        return cgirun.run_cgi(os.path.join(BIN, program), self.cgi, **kw)

    def test_about_page_for_commands_without_a_page(self):
        # (method, query, form): no argument, an empty or unknown letter, a
        # query holding "=" (no argument at all), a posted form.
        requests = [
            ("GET", "", None), ("GET", "7", None), ("GET", "A", None), ("GET", "y", None),
            ("GET", "%25", None), ("GET", "a=1&b=2", None), ("GET", "Zzz", None),
            ("POST", "7", {"fklient": "12", "fbutton": "OK"}), ("HEAD", "", None),
            ("GET", "y" * 2000, None), ("GET", "%00", None),
        ]
        for english, program in EDITIONS:
            for method, query, form in requests:
                with self.subTest(program=program, method=method, query=query[:20]):
                    r = self.run_shop(program, method=method, query=query, form=form)
                    self.assertEqual(r.status, 0)
                    self.assertEqual(r.header, framepages.HEADER)
                    self.assertEqual(r.page, expected_about(english))

    def test_net_record_missing_short_or_long(self):
        good = settings.net_ini(**NET)
        cases = [
            ("missing", None, b"", b""),
            ("short", good[:579], b"", b""),
            ("exact", good, b"/cgi-bin/shop/", b"http://shop.example/v/"),
            ("long", good + b"\xff" * 20, b"/cgi-bin/shop/", b"http://shop.example/v/"),
        ]
        for english, program in EDITIONS:
            for name, data, path, url in cases:
                with self.subTest(program=program, net=name):
                    net = os.path.join(self.cgi, "net.ini")
                    if os.path.exists(net):
                        os.unlink(net)
                    if data is not None:
                        with open(net, "wb") as f:
                            f.write(data)
                    r = self.run_shop(program, query="7")
                    self.assertEqual(r.status, 0)
                    self.assertEqual(r.page, expected_about(english, path=path, url=url))

    def test_program_urls_per_edition(self):
        # The form of the about page posts to the edition's own program.
        for english, program in EDITIONS:
            r = self.run_shop(program)
            own = b"/cgi-bin/shop/" + framepages.PROGRAM[english].encode() + b"?0>"
            self.assertIn(b"<form method=post action=" + own, r.page)

    def test_page_parts_by_flags(self):
        head, up, down = b"<meta name=\"k\" content=\"\xb1\">", b"<p>g\xf3ra</p>", b"<p>d\xf3\xb3</p>"
        cases = [
            # flags, files present, expected head part, expected up part
            (0x0, True, None, None),
            (0x4, True, head, None),
            (0x1, True, None, up),
            (0x7, True, head, up),
            (0x7, False, b"", b""),
            (0x2, True, None, None),  # the about page has no page end
        ]
        for english, program in EDITIONS:
            for flags, present, want_head, want_up in cases:
                with self.subTest(program=program, flags=flags, present=present):
                    for name, data in (("head.htx", head), ("up.htx", up), ("down.htx", down)):
                        path = os.path.join(self.cgi, name)
                        if present:
                            with open(path, "wb") as f:
                                f.write(data)
                        elif os.path.exists(path):
                            os.unlink(path)
                    with open(os.path.join(self.cgi, "vesk.ini"), "wb") as f:
                        f.write(settings.vesk_ini(FLAG_HTML=flags, **COLOURS))
                    r = self.run_shop(program, query="7")
                    self.assertEqual(r.page, expected_about(english, head=want_head, up=want_up))

    def test_look_record_short_or_missing_gives_plain_pages(self):
        for english, program in EDITIONS:
            for data in (None, settings.vesk_ini(**COLOURS)[:839]):
                with self.subTest(program=program, look=None if data is None else len(data)):
                    look = os.path.join(self.cgi, "vesk.ini")
                    os.unlink(look) if os.path.exists(look) else None
                    if data is not None:
                        with open(look, "wb") as f:
                            f.write(data)
                    r = self.run_shop(program)
                    self.assertEqual(r.page, framepages.about_page(
                        english, path=b"/cgi-bin/shop/" + framepages.PROGRAM[english].encode(),
                        url=b"http://shop.example/v/"))

    def test_failed_page_ends_the_request_with_status_zero(self):
        # failing_shop: the Polish shop plus a command "F" whose page fails
        # after writing a little, as an order does when its log cannot open.
        os.unlink(os.path.join(self.cgi, "vesk.ini"))  # plain colours
        r = cgirun.run_cgi(os.path.join(BIN, "failing_shop"), self.cgi, method="POST",
                           query="F", form={"fklient": "31", "fodstep": "2"})
        self.assertEqual(r.status, 0)
        self.assertEqual(r.header, framepages.HEADER)
        page = framepages.io_error_page(False, url=b"http://shop.example/v/", index=b"index.html")
        page = page.replace(b"fodstep VALUE=0", b"fodstep VALUE=2")
        self.assertEqual(r.page, b"<p>half a page" + page)

    def test_banner_slots_with_no_advertisements(self):
        for english, program in EDITIONS:
            with open(os.path.join(self.cgi, "vesk.ini"), "wb") as f:
                f.write(settings.vesk_ini(WRILE=3, WRSZER=468, WRWYS=60, **COLOURS))
            r = self.run_shop(program, query="y")
            self.assertEqual(r.page, expected_about(english))


if __name__ == "__main__":
    unittest.main()
