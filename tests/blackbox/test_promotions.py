"""The promotion lists (commands "M", "N", "T", "W" for the posted client,
"m", "n", "t", "w" for a new one) of the built shop, run as CGI processes on
catalogues written byte by byte, in both editions, with the time zone fixed
in the process environment and expiry times on both sides of now."""

import os
import re
import shutil
import struct
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
from basket_texts import enc  # noqa: E402

EDITIONS = (False, True)
ACTION = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
OTHER = {False: b"/cgi-bin/shop/veske.exe", True: b"/cgi-bin/shop/vesk.exe"}
TEXTS = {
    False: dict(card="Karta towaru", none="Bran\u017ca nie posiada towar\u00f3w.",
                back="Powr\u00f3t", start="Pocz\u0105tek",
                io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz."),
    True: dict(card="Article info", none="Article subgroup does not contain any articles.",
               back="Back", start="Start", io="I/O Error. Try once again"),
}
CLIENT = 77
# Five hours west of UTC, no summer time: the shop's "now" is UTC - 18000 s.
ZONE, WEST = "EST5", 5 * 3600
HEADER = dict(pth_promnum=4,
              pth_promtitle=["Tydzie\u0144", "Miesi\u0105c", "Lato", "Zima"],
              pth_promtitle2=["Week", "Month", "Summer", "Winter"],
              pth_promgif=["", "miesiac.gif", "", ""],
              pth_promgif2=["", "month.gif", "", ""])
TITLES = {False: HEADER["pth_promtitle"], True: HEADER["pth_promtitle2"]}


def rows(page):
    return [(int(v), bool(c)) for v, c in
            re.findall(rb"<INPUT TYPE=radio NAME=ftowary VALUE=(\d+)( checked)?>", page)]


class PromotionCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-prom-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, promos, flag_html=0x10, basket=-9, counter="5", flag=0x2):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        goods = [dict(name="Towar %d" % i, name2="Goods %d" % i, pti_branza=2, pti_price=100)
                 for i in range(4)]
        cs.write_shop(self.root, groups=[dict(name="G")], goods=goods, goods_header=HEADER,
                      promos=promos, look_fields=cs.look(FLAG=flag, FLAG_HTML=flag_html))
        if basket is not None:
            cs.write_basket(self.root, CLIENT, basket)
        if counter is not None:
            with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
                f.write(counter)

    def run_shop(self, query, form=None, english=False, zone=ZONE):
        program = cs.program(english)
        return cgirun.run_cgi(program, self.root, query=query, method="POST",
                              form=form if form is not None else {}, extra_env={"TZ": zone})


def now_local():
    return int(time.time()) - WEST


class Lists(PromotionCase):
    def test_rows_by_type_and_expiry(self):
        now = now_local()
        promos = [
            dict(ppi_towar=1, ppi_type=0, ppi_expiry=now + 3600),   # 0 listed
            dict(ppi_towar=2, ppi_type=0, ppi_expiry=now - 3600),   # 1 expired
            None,                                                   # 2 free
            dict(ppi_towar=0, ppi_type=1, ppi_expiry=now + 600),    # 3 listed, first of type 1
            dict(ppi_towar=1, ppi_type=0, ppi_expiry=now + 7200),   # 4 the same goods again
            dict(ppi_towar=3, ppi_type=2, ppi_expiry=now - 60),     # 5 type 2: only expired
            dict(ppi_towar=3, ppi_type=1, ppi_expiry=now - 1),      # 6 a second past
        ]
        self.shop(promos)
        cases = [
            ("M", [(1, True), (1, False)]),
            ("N", [(0, True)]),
            ("T", None),
            ("W", None),
        ]
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            for letter, expected in cases:
                with self.subTest(english=english, letter=letter):
                    r = self.run_shop(letter, dict(fklient=CLIENT), english)
                    self.assertEqual(r.status, 0, r.stderr)
                    if expected is None:
                        self.assertEqual(rows(r.page), [])
                        self.assertIn(b'<form method=post action=' + ACTION[english] + b'?3>\n'
                                      b'<font color="ft">\n<h3>' + t["none"] +
                                      b"</h3>\n</font>\n<br>\n<input type=Submit", r.page)
                        self.assertNotIn(t["card"], r.page)
                    else:
                        self.assertEqual(rows(r.page), expected)
                        self.assertIn(b'<INPUT TYPE=Submit name="fbutton" VALUE="' + t["card"] +
                                      b'">\n', r.page)

    def test_the_time_zone_moves_now(self):
        # expired three hours ago by UTC, still an hour ahead five hours west
        expiry = int(time.time()) - 3 * 3600
        self.shop([dict(ppi_towar=2, ppi_type=0, ppi_expiry=expiry)])
        for zone, expected in (("EST5", [(2, True)]), ("UTC0", []), ("CET-1", [])):
            with self.subTest(zone=zone):
                r = self.run_shop("M", dict(fklient=CLIENT), zone=zone)
                self.assertEqual(rows(r.page), expected)

    def test_page_bytes_of_a_list_with_a_title_picture(self):
        self.shop([dict(ppi_towar=3, ppi_type=1, ppi_expiry=now_local() + 3600)],
                  flag_html=0x10 | 0x400)
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            with self.subTest(english=english):
                r = self.run_shop("N", dict(fklient=CLIENT, fodstep=1, filehi=-1, filelo=-1),
                                  english)
                picture = b"month.gif" if english else b"miesiac.gif"
                name = b"Goods 3" if english else b"Towar 3"
                rotation = (b"<INPUT TYPE=hidden NAME=fodstep VALUE=1>\n"
                            b"<INPUT TYPE=hidden NAME=filehi VALUE=-1>\n"
                            b"<INPUT TYPE=hidden NAME=filelo VALUE=-1>\n"
                            b"<INPUT TYPE=hidden NAME=fktoryhi VALUE=0>\n"
                            b"<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n")
                expected = (
                    b'<table border=1  width=100% cellpadding=15 cellspacing=0 bordercolor="tab">\n'
                    b'<tr><td  width=99% bgcolor="bt" valign=top>\n'
                    b'<font color="ft">\n'
                    b'<img src="http://shop.test/gifs/promocje/' + picture + b'" align="down" alt="' +
                    enc(TITLES[english][1]) + b'" width="200" height="40"><br>\n'
                    b"</font>\n"
                    b"<form method=post action=" + ACTION[english] + b"?3>\n"
                    b"<table cellpadding=4 width=100% border=0>\n"
                    b'<tr bgcolor="hdr">\n<td><font color="fhdr">' +
                    enc((cs.CAPTIONS_EN if english else cs.CAPTIONS)[1]) + b"</font></td>\n</tr>\n"
                    b'<tr>\n<td bgcolor="bnam">\n<font color="nam">\n'
                    b"<INPUT TYPE=radio NAME=ftowary VALUE=3 checked>" + name + b"\n"
                    b"</font>\n</td>\n</tr>\n"
                    b"</table>\n<br>\n"
                    b'<INPUT TYPE=Submit name="fbutton" VALUE="' + t["card"] + b'">\n'
                    b'<input type=Submit name="fbutton" value="' + t["back"] + b'">\n'
                    b'<input type=Submit name="fbutton" value="' + t["start"] + b'">\n'
                    b'<input type=hidden name="fklient" value=77>\n' + rotation +
                    b"</form>"
                    b'</td><td width="70" valign=top>\n')
                self.assertIn(expected, r.page)
                # the language box sends the visitor to the other edition as a new client
                self.assertIn(b"<form method=post action=" + OTHER[english] + b"?n>\n", r.page)
                self.assertIn(b"<input type=hidden name=fbranze value=0>\n", r.page)
                self.assertTrue(r.page.endswith(b"</td></tr></table>\n</body></html>\n"))

    def test_titles_without_pictures_and_the_promotions_box(self):
        self.shop([], flag_html=0x10 | 0x800)
        for english in EDITIONS:
            with self.subTest(english=english):
                r = self.run_shop("W", dict(fklient=CLIENT), english)
                self.assertIn(b"<h2>" + enc(TITLES[english][3]) + b"</h2>\n", r.page)
                self.assertIn(b'</form></td><td width="70">\n', r.page)
                for letter in b"MNTW":
                    self.assertIn(b"<form method=post action=" + ACTION[english] + b"?" +
                                  bytes([letter]) + b">\n", r.page)


class NewClients(PromotionCase):
    def test_lower_case_letters_take_a_new_client(self):
        self.shop([dict(ppi_towar=0, ppi_type=t, ppi_expiry=now_local() + 60)
                   for t in range(4)], basket=None, counter="9")
        seen = set()
        for english in EDITIONS:
            for i, letter in enumerate("mntw"):
                with self.subTest(english=english, letter=letter):
                    r = self.run_shop(letter, dict(fklient=CLIENT), english)
                    self.assertEqual(r.status, 0, r.stderr)
                    m = re.search(rb'<input type=hidden name="fklient" value=(\d+)>', r.page)
                    client = int(m.group(1))
                    self.assertNotIn(client, seen)
                    self.assertNotEqual(client, CLIENT)
                    seen.add(client)
                    with open(os.path.join(self.root, "temp", "%d.tmp" % client), "rb") as f:
                        self.assertEqual(f.read(), struct.pack("<i", -9))
                    self.assertEqual(rows(r.page), [(0, True)])
                    # a fresh rotation: no advertisement table gives -1
                    self.assertIn(b"<INPUT TYPE=hidden NAME=filehi VALUE=-1>\n", r.page)
        with open(os.path.join(self.root, "baza", "lclient.dat")) as f:
            self.assertEqual(f.read(), "17")

    def test_no_counter_gives_the_error_box_and_status_1(self):
        self.shop([], basket=None, counter=None)
        for english in EDITIONS:
            with self.subTest(english=english):
                r = self.run_shop("t", {}, english)
                self.assertEqual(r.status, 1)
                self.assertTrue(r.page.startswith(b"<table border=1  width=100% cellpadding=15"))
                self.assertIn(b"<b>" + enc(TEXTS[english]["io"]) + b"</b>", r.page)
                self.assertNotIn(b"<html>", r.page)

    def test_club_mode_needs_a_readable_basket_header(self):
        self.shop([dict(ppi_towar=0, ppi_type=0, ppi_expiry=now_local() + 60)],
                  basket=None, flag=0x2 | 0x80)
        r = self.run_shop("M", dict(fklient=CLIENT))
        self.assertEqual(r.status, 0)
        self.assertIn(b"<b>" + enc(TEXTS[False]["io"]) + b"</b>", r.page)
        self.assertEqual(rows(r.page), [])


if __name__ == "__main__":
    unittest.main()
