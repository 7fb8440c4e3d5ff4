"""The catalogue through Debian's Apache on 127.0.0.1: group pages, goods
lists and their paging over HTTP, on a catalogue written as the manager would
write it; then one walk through the demo shop in headless Chromium, checking
what the browser rendered and keeping a screenshot under tests/artifacts/."""

import os
import re
import sys
import unittest
import urllib.parse

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import browser  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import shopsite  # noqa: E402

ARTIFACTS = os.path.join(SRC, "tests", "artifacts")


def b(text):
    return text.encode("iso-8859-2")


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class CatalogueOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-http-cat-")
        groups = [dict(name="Ogr\u00f3d", name2="Garden", pgi_order=2),
                  dict(name="Dom", name2="Home", pgi_order=1),
                  dict(name="Ro\u015bliny", name2="Plants", pgi_parent=2)]
        goods = [dict(name="Sadzonka %d" % i, name2="Seedling %d" % i, pti_branza=4,
                      pti_price=100 * i + 5, pti_vat=2200, pri_code="S%02d" % i)
                 for i in range(23)]
        ads = [dict(pre_position=1, pre_linkkind=b"b", pre_branza=4, pre_gif="a.gif"),
               dict(pre_position=2, pre_linkkind=b"t", pre_towar=3, pre_gif="b.gif")]
        cs.write_shop(cls.site.shop_dir, groups=groups, goods=goods, ads=ads, ratio=1,
                      look_fields=cs.look(FLAG=0x2 | 0x8 | 0x20, KWANT=10, WRILE=1))
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def get(self, query):
        status, headers, body = self.web.get("/cgi-bin/shop/vesk.exe?" + query)
        self.assertEqual(status, 200, self.web.error_log())
        self.assertTrue(headers.get("Content-Type", "").startswith("text/html"))
        return body

    def post(self, action, fields):
        path = urllib.parse.urlsplit(action.decode()).path
        query = action.decode().split("?", 1)[1]
        status, headers, body = self.web.post(path + "?" + query, cgirun.encode_form(fields))
        self.assertEqual(status, 200, self.web.error_log())
        return body

    def test_walk_from_the_top_page_through_three_list_pages_and_back(self):
        page = self.get("1")
        self.assertIn(b"<input type=radio name=fbranze value=3 checked>Dom<br>\n", page)
        self.assertIn(b"<input type=radio name=fbranze value=2>" + b("Ogr\u00f3d"), page)
        # the top page's banner links carry client 0 and the slot letter
        self.assertIn(b'<a href="/cgi-bin/shop/vesk.exe?g0a4">', page)
        action, fields = cs.posted(page, b"?2", "Wejd\u017a do podbran\u017cy")
        fields = [(k, v) for k, v in fields if k != b"fbranze"] + [(b"fbranze", b"2")]
        page = self.post(action, fields)
        self.assertIn(b"<h2>" + b("Ogr\u00f3d") + b"</h2>", page)
        # its one child has no children: entering it shows the goods list
        action, fields = cs.posted(page, b"?2", "Wejd\u017a do podbran\u017cy")
        page = self.post(action, fields)
        self.assertIn(b"<h2>" + b("Ro\u015bliny") + b"</h2>", page)
        seen = []
        for _ in range(3):
            m = re.search(rb"(\d+) do (\d+) z (\d+)\.<br>", page)
            seen.append(tuple(int(x) for x in m.groups()))
            if b("nast\u0119pne") not in page:
                break
            action, fields = cs.posted(page, -1, "Zobacz nast\u0119pne towary")
            page = self.post(action, fields)
        self.assertEqual(seen, [(1, 10, 23), (11, 20, 23), (21, 23, 23)])
        self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=20 checked>Sadzonka 20\n", page)
        self.assertIn(b"20.05 " + b("z\u0142") + b"\n", page)
        self.assertIn(b"24.46 " + b("z\u0142") + b"\n", page)
        action, fields = cs.posted(page, -1, "Zobacz poprzednie towary")
        page = self.post(action, fields)
        self.assertIn(b"11 do 20 z 23.<br>", page)

    def test_english_edition_over_http(self):
        status, _, page = self.web.get("/cgi-bin/shop/veske.exe?1")
        self.assertEqual(status, 200)
        self.assertIn(b'<meta http-equiv="Content-Type"\ncontent="text/html; charset=iso-8859-2">\n',
                      page)
        self.assertNotIn(b"iso-8859-1", page)
        self.assertIn(b">Home<br>\n", page)
        self.assertIn(b'value="Into subgroup"', page)

    def test_data_files_are_not_served(self):
        for path in ("/cgi-bin/shop/baza/dafault.dat", "/cgi-bin/shop/temp/"):
            status, _, _ = self.web.get(path)
            self.assertIn(status, (403, 404), path)


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class DemoShopInABrowser(unittest.TestCase):
    def setUp(self):
        if not browser.available():
            self.skipTest("chromium is not installed (Debian package chromium)")
        self.demo = shopsite.DemoSite("velnora-demo-browser-")
        self.shop = self.demo.shop_url

    def tearDown(self):
        self.demo.close()

    def choose_group(self, b, name):
        """checks the radio of the group named name and presses the enter button."""
        found = b.evaluate(
            "(function(){for(var r of document.querySelectorAll('input[name=fbranze]')){"
            "if(r.parentNode.textContent.indexOf(%r)>=0 && r.type=='radio'){r.checked=true;"
            "return true;}}return false;})()" % name)
        self.assertTrue(found, name)
        b.submit("document.querySelector('input[type=radio][name=fbranze]').form",
                 "Wejd\u017a do podbran\u017cy")

    def rows(self, b):
        return b.evaluate("Array.from(document.querySelectorAll('input[name=ftowary]'))"
                          ".map(function(r){return r.parentNode.textContent.trim();})")

    def count_line(self, b):
        m = re.search(r"Wy\u015bwietlono towary od (\d+) do (\d+) z (\d+)\.",
                      b.evaluate("document.body.innerText"))
        return tuple(int(x) for x in m.groups()) if m else None

    def test_top_page_to_a_goods_list_and_its_next_page(self):
        with browser.Browser() as b:
            b.navigate(self.shop + "?1")
            self.assertEqual(b.evaluate("document.characterSet").lower(), "iso-8859-2")
            groups = b.evaluate("Array.from(document.querySelectorAll("
                                "'input[type=radio][name=fbranze]'))"
                                ".map(function(r){return r.parentNode.textContent.trim();})")
            self.assertEqual(groups, ["Ksi\u0105\u017cki", "Muzyka", "Ogr\u00f3d"])
            # the promotions box: one picture button posting to the type-0 list "M"
            promo = b.evaluate("document.querySelector('form[action$=\"?M\"] "
                               "input[type=image]').src")
            self.assertTrue(promo.endswith("/gifs/promocje/promocja_p.gif"), promo)
            self.choose_group(b, "Ksi\u0105\u017cki")
            self.assertIn("Powie\u015bci", b.evaluate("document.body.innerText"))
            self.choose_group(b, "Powie\u015bci")
            self.choose_group(b, "Krymina\u0142y")
            self.assertEqual(self.count_line(b), (1, 5, 12))
            self.assertEqual(self.rows(b), ["Krymina\u0142 nr %d" % i for i in range(1, 6)])
            b.submit("document.forms[document.forms.length-1]", "Zobacz nast\u0119pne towary")
            self.assertEqual(self.count_line(b), (6, 10, 12))
            self.assertEqual(self.rows(b), ["Krymina\u0142 nr %d" % i for i in range(6, 11)])
            dom = b.dom()
            self.assertIn("Zobacz poprzednie towary", dom)
            self.assertIn("37.00 z\u0142", dom)
            shot = b.screenshot(os.path.join(ARTIFACTS, "catalogue_goods_list.png"))
            with open(shot, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")


if __name__ == "__main__":
    unittest.main()
