"""The banner landing pages (commands "d" and "g") of the built shop, run as
CGI processes on catalogues written byte by byte, in both editions: the
command word read strictly, a new client for client 0, the goods card and the
group page as a landing writes them, slots outside the tables."""

import os
import re
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import framepages  # noqa: E402
from basket_texts import enc  # noqa: E402

EDITIONS = (False, True)
ACTION = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
TEXTS = {
    False: dict(into="Wejd\u017a do podbran\u017cy", back="Powr\u00f3t", start="Pocz\u0105tek",
                put="W\u0142\u00f3\u017c do koszyka", search="Szukaj",
                none="Bran\u017ca nie posiada towar\u00f3w.",
                io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz."),
    True: dict(into="Into subgroup", back="Back", start="Start", put="Select", search="Search",
               none="Article subgroup does not contain any articles.",
               io="I/O Error. Try once again"),
}
# Groups from slot 2: 2 "Dom" with children 4 and 5, 3 "Ogród" without any.
GROUPS = [dict(name="Dom", name2="Home", pgi_gif="dom.gif", pgi_gif2="home.gif"),
          dict(name="Ogr\u00f3d", name2="Garden"),
          dict(name="Kuchnia", name2="Kitchen", pgi_parent=2, pgi_order=2),
          dict(name="Salon", name2="Lounge", pgi_parent=2, pgi_order=1)]
ADS = [dict(pre_position=1, pre_linkkind=b"t", pre_towar=7, pre_gif="a.gif"),
       dict(pre_position=1, pre_linkkind=b"b", pre_branza=3, pre_gif="b.gif"),
       dict(pre_position=2, pre_linkkind=b"n", pre_gif="c.gif")]


class LandingCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-landing-")
        goods = [dict(name="Towar %d" % i, name2="Goods %d" % i, pti_branza=3, pti_price=100,
                      pti_rodzpl=b"0", pti_rodztr=[0, -1, -1, -1, -1]) for i in range(8)]
        cs.write_shop(self.root, groups=GROUPS, goods=goods, ads=ADS, ratio=2,
                      look_fields=cs.look(WRILE=1, L_KOLUMN_BRANZ=2))
        cs.write_basket(self.root, 12, -9)
        with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
            f.write("30")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def land(self, word, english=False):
        r = cs.run(self.root, word, english=english)
        self.assertEqual(r.header, framepages.HEADER)
        self.assertEqual(r.status, 0, r.stderr)
        return r.page

    def baskets(self):
        return sorted(os.listdir(os.path.join(self.root, "temp")))

    def counter(self):
        with open(os.path.join(self.root, "baza", "lclient.dat")) as f:
            return f.read()


class CommandWords(LandingCase):
    def test_words_by_grammar(self):
        card = b"NAME=ftowar VALUE=7>"
        # the about page, behind its banner row
        about = framepages.about_page(False, path=ACTION[False], url=b"http://shop.test/",
                                      headerwin=b"hwin", fontheaderwin=b"fhwin",
                                      backwin=b"bwin", fontwin=b"fwin").split(b"</form>\n", 1)[1]
        cases = [
            # (word, what the page is)
            ("d12a7", "card"), ("d12z7", "card"), ("d12a0000000007", "card"),
            ("d12", "about"), ("d12A7", "about"), ("d12a7x", "about"), ("d12ab7", "about"),
            ("da7", "about"), ("d12a", "about"), ("d12345678901a7", "about"),
            ("d12a12345678901", "about"), ("d-1a7", "about"), ("d12a-7", "about"),
            ("d12 a7", "about"), ("d12a7%00", "card"),
            # slots beyond the tables: the card of the error record, a group without goods
            ("d12a8", "error card"), ("d12a9999999999", "error card"), ("d12a2147483648", "error card"),
            ("g12a99", "no goods"), ("g12a4294967298", "no goods"),
        ]
        for word, kind in cases:
            with self.subTest(word=word):
                page = self.land(word)
                if kind == "card":
                    self.assertIn(card, page)
                elif kind == "about":
                    self.assertTrue(page.endswith(about), page[-300:])
                else:
                    self.assert_beyond_the_table(page, kind, False)
        self.assertEqual(self.baskets(), ["12.tmp"])
        self.assertEqual(self.counter(), "30")

    def assert_beyond_the_table(self, page, kind, english):
        self.assertIn(b"<html>", page)
        self.assertNotIn(enc(TEXTS[english]["io"]), page)
        if kind == "error card":
            self.assertIn(b"<font color=\"nam\">-666</font></td>", page)
        else:
            self.assertIn(enc(TEXTS[english]["none"]), page)

    def test_stale_banners_beyond_the_tables_in_both_editions(self):
        # a banner left from before the owner removed goods or groups, new client
        for english in EDITIONS:
            for word, kind in (("d0a500", "error card"), ("g0a50", "no goods")):
                with self.subTest(word=word, english=english):
                    before = len(self.baskets())
                    self.assert_beyond_the_table(self.land(word, english), kind, english)
                    self.assertEqual(len(self.baskets()), before + 1)

    def test_client_zero_starts_a_new_client_and_others_do_not(self):
        for english in EDITIONS:
            with self.subTest(english=english):
                before = self.baskets()
                page = self.land("g0a3", english)
                new = [b for b in self.baskets() if b not in before]
                self.assertEqual(len(new), 1)
                client = int(new[0][:-4])
                with open(os.path.join(self.root, "temp", new[0]), "rb") as f:
                    self.assertEqual(f.read(), struct.pack("<i", -9))
                self.assertIn(b"<input type=hidden name=\"fklient\" value=%d>\n" % client, page)
                # the banner links of the page carry the new client
                self.assertIn(b"?d%da7\">" % client, page)
        count = len(self.baskets())
        self.land("d12a7")
        self.assertEqual(len(self.baskets()), count)

    def test_no_counter_for_a_new_client_gives_the_error_box(self):
        os.remove(os.path.join(self.root, "baza", "lclient.dat"))
        for word in ("d0a1", "g0a2"):
            with self.subTest(word=word):
                page = self.land(word)
                self.assertTrue(page.startswith(b"<table border=1  width=100% cellpadding=15"))
                self.assertIn(b"<b>" + enc(TEXTS[False]["io"]) + b"</b>", page)
        self.assertEqual(self.baskets(), ["12.tmp"])


class Pages(LandingCase):
    def test_goods_card_as_a_landing_writes_it(self):
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            with self.subTest(english=english):
                page = self.land("d12a7", english)
                self.assertIn(b'<tr><td  width=99% bgcolor="bt" valign=top>\n<font color="ft">\n'
                              b"<H3>" + (b"Garden" if english else enc("Ogr\u00f3d")) +
                              b"</H3>\n<H2>" + (b"Goods 7" if english else b"Towar 7") +
                              b"</H2>\n</font>\n<form method=POST action=" + ACTION[english] +
                              b"?4>\n", page)
                self.assertIn(
                    b"<input type=Submit name=fbutton VALUE=\"" + t["put"] + b"\">\n"
                    b"<input type=Submit name=fbutton VALUE=\"" + t["start"] + b"\">\n"
                    b"<input type=hidden NAME=fklient VALUE=12>\n"
                    b"<input type=hidden NAME=ftowar VALUE=7>\n"
                    b"<INPUT TYPE=hidden NAME=flasttow VALUE=10>\n"
                    b"<INPUT TYPE=hidden NAME=fodstep VALUE=1>\n"
                    b"<INPUT TYPE=hidden NAME=filehi VALUE=1>\n"
                    b"<INPUT TYPE=hidden NAME=filelo VALUE=0>\n"
                    b"<INPUT TYPE=hidden NAME=fktoryhi VALUE=1>\n"
                    b"<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n"
                    b"</FORM><center><font size=\"2\" color=\"ft\"></font></center>\n"
                    b"</td></tr></table>\n", page)
                self.assertNotIn(t["back"], page)

    def test_group_page_as_a_landing_writes_it(self):
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            with self.subTest(english=english):
                page = self.land("g12b2", english)
                picture = b"home.gif" if english else b"dom.gif"
                name = b"Home" if english else b"Dom"
                first, second = ((b"Lounge", b"Kitchen") if english else (b"Salon", b"Kuchnia"))
                self.assertIn(
                    b'<tr><td  width=99% bgcolor="bt" valign=top>\n<font color="ft">\n'
                    b'<img src="http://shop.test/gifs/brdat/' + picture + b'" alt="' + name +
                    b'" align="down" width="200" height="40">\n'
                    b"<form method=post action=" + ACTION[english] + b"?2>\n"
                    b"<table width=100% cellpadding=4 border=0>\n<tr>\n"
                    b'<td width=50% bgcolor="bnam">\n<font color="nam">\n'
                    b"<input type=radio name=fbranze value=5 checked>" + first + b"<br>\n"
                    b"</font>\n</td>\n"
                    b'<td width=50% bgcolor="bnam">\n<font color="nam">\n'
                    b"<input type=radio name=fbranze value=4>" + second + b" &nbsp; &nbsp;<br>\n"
                    b"</font>\n</td>\n</tr>\n</table>\n<br>\n"
                    b"<input type=Submit name=fbutton value=\"" + t["into"] + b"\">\n"
                    b"<input type=Submit name=fbutton value=\"" + t["back"] + b"\">\n"
                    b"<input type=Submit name=fglowa value=\"" + t["start"] + b"\">\n"
                    b"<input type=hidden name=fklient value=12>\n"
                    b"<input type=hidden name=fbranzeprzodek value=2>\n", page)
                self.assertNotIn(t["search"], page)

    def test_group_zero_has_no_way_up_and_a_leaf_shows_its_goods(self):
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            with self.subTest(english=english):
                page = self.land("g12a0", english)
                self.assertIn(b"<input type=hidden name=fbranzeprzodek value=0>\n", page)
                self.assertNotIn(t["back"], page)
                self.assertNotIn(b"fglowa", page)
                leaf = self.land("g12a3", english)
                self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=0 checked>", leaf)
                self.assertIn(b'<input type=hidden name="fbranzeprzodek" value=3>', leaf)
                empty = self.land("g12a1", english)
                self.assertIn(b"<h3>" + t["none"] + b"</h3>", empty)


if __name__ == "__main__":
    unittest.main()
