"""The search through Debian's Apache on 127.0.0.1, once, as a visitor walks
it: the start page's search form, the result page, a result's card and into
the basket, and back on the same result page. Then the demo shop in headless
Chromium: its start page's search, the promotions box with four picture
buttons and a promotion list, with screenshots kept under tests/artifacts/."""

import os
import re
import struct
import sys
import unittest

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import browser  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import shopsite  # noqa: E402

ARTIFACTS = os.path.join(SRC, "tests", "artifacts")

START_PAGE = (b'<html><head><meta http-equiv="Content-Type" content="text/html; '
              b'charset=iso-8859-2"></head><body>\n'
              b'<form action="/cgi-bin/shop/vesk.exe?s" METHOD="POST">\n'
              b'<input type=text size=42 maxlength=256 name="fsearch">\n'
              b'<input type="Submit" Value="Szukaj" Name="fb">\n'
              b'<input type=radio name="fstype" value="0" checked>\n'
              b'<input type=radio name="fstype" value="1">\n'
              b'<input type=radio name="fstype" value="2">\n'
              b"</form></body></html>\n")


def b(text):
    return text.encode("iso-8859-2")


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class SearchOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-http-search-")
        cls.shop_dir = cls.site.shop_dir
        goods = []
        for i in range(14):
            goods.append(dict(name="Krzes\u0142o %d" % i, name2="Chair %d" % i, pti_branza=2,
                              pti_price=1000 + i, pri_code="K%02d" % i, pti_rodzpl=b"1",
                              pti_rodztr=[-1, 700, -1, -1, -1],
                              pti_info="d\u0119bowe" if i % 2 else "sosnowe"))
        cs.write_shop(cls.shop_dir, groups=[dict(name="Meble", name2="Furniture")], goods=goods,
                      look_fields=cs.look(FLAG=0x1 | 0x2 | 0x8, KWANT=3))
        with open(os.path.join(cls.shop_dir, "baza", "lclient.dat"), "w") as f:
            f.write("100")
        with open(os.path.join(cls.site.htdocs, "index.html"), "wb") as f:
            f.write(START_PAGE)
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def post(self, action, fields):
        status, headers, body = self.site.post_form(action, fields)
        self.assertEqual(status, 200, self.web.error_log())
        self.assertTrue(headers.get("Content-Type", "").startswith("text/html"))
        return body

    def test_from_the_start_page_to_the_basket_and_back(self):
        status, _, start = self.web.get("/index.html")
        self.assertEqual(status, 200)
        action, fields = cs.posted(start, 0)
        fields = [(k, v) for k, v in fields if k != b"fstype"]
        # the visitor types a Polish word and searches in all texts
        page = self.post(action, fields + [(b"fsearch", b("D\u0118BOWE".lower())),
                                           (b"fstype", b"2"), (b"fb", b"Szukaj")])
        self.assertIn(b"<H2>Wynik wyszukiwania:</H2>", page)
        found = [int(s) for s in re.findall(rb"NAME=ftowary VALUE=(\d+)", page)]
        self.assertEqual(found, [1, 3, 5])
        client = int(re.search(rb'NAME="fklient" VALUE=(\d+)>', page).group(1))
        basket = os.path.join(self.shop_dir, "temp", "%d.tmp" % client)
        with open(basket, "rb") as f:
            self.assertEqual(f.read(), struct.pack("<i", -9))

        action, fields = cs.posted(page, b"?x", b("Zobacz nast\u0119pne towary"))
        page = self.post(action, fields)
        self.assertEqual([int(s) for s in re.findall(rb"NAME=ftowary VALUE=(\d+)", page)],
                         [7, 9, 11])

        action, fields = cs.posted(page, b"?h", b"Karta towaru")
        card = self.post(action, fields)
        self.assertIn(b"<H2>" + b("Krzes\u0142o 7") + b"</H2>", card)
        self.assertIn(b"<input type=radio name=fkoszttrans value=1 checked>", card)

        action, fields = cs.posted(card, b"?i", b("W\u0142\u00f3\u017c do koszyka"))
        page = self.post(action, fields + [(b"fzamow", b"2")])
        with open(basket, "rb") as f:
            self.assertEqual(f.read(), struct.pack("<i4i", -9, 7, 2, 1, 1))
        self.assertEqual([int(s) for s in re.findall(rb"NAME=ftowary VALUE=(\d+)", page)],
                         [7, 9, 11])
        self.assertIn(b("Zobacz poprzednie towary"), page)


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class DemoSearchInABrowser(unittest.TestCase):
    def setUp(self):
        if not browser.available():
            self.skipTest("chromium is not installed (Debian package chromium)")
        self.demo = shopsite.DemoSite("velnora-demo-search-")
        self.port = self.demo.web.port

    def tearDown(self):
        self.demo.close()

    def test_start_page_search_and_a_promotion_list(self):
        with browser.Browser() as b:
            b.navigate("http://127.0.0.1:%d/velnora/index.html" % self.port)
            b.evaluate("document.querySelector('input[name=fsearch]').value='kryminał nr 1';"
                       "document.querySelector('input[name=fstype][value=\"1\"]').checked=true;"
                       "true")
            b.submit("document.forms[0]", "Szukaj")
            text = b.evaluate("document.body.innerText")
            self.assertIn("Wynik wyszukiwania:", text)
            rows = b.evaluate("Array.from(document.querySelectorAll('input[name=ftowary]'))"
                              ".map(function(r){return r.parentNode.textContent.trim();})")
            self.assertEqual(rows, ["Kryminał nr 1", "Kryminał nr 10",
                                    "Kryminał nr 11", "Kryminał nr 12"])
            shot = b.screenshot(os.path.join(ARTIFACTS, "search_results.png"))
            with open(shot, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            # the top page's promotions box: one picture button per type
            b.navigate("http://127.0.0.1:%d/cgi-bin/velnora/vesk.exe?1" % self.port)
            buttons = b.evaluate("Array.from(document.querySelectorAll('input[type=image]"
                                 "[src*=promocje]')).map(function(i){return i.form.action"
                                 ".slice(-1);})")
            self.assertEqual(buttons, ["M", "N", "T", "W"])
            b.evaluate("document.querySelector('form[action$=\"?N\"]').submit(); true")
            b.wait_event("Page.loadEventFired")
            rows = b.evaluate("Array.from(document.querySelectorAll('input[name=ftowary]'))"
                              ".map(function(r){return r.parentNode.textContent.trim();})")
            self.assertEqual(rows, ["Ścieżki w górach", "Kuchnia źródeł"])
            b.screenshot(os.path.join(ARTIFACTS, "promotion_list.png"))


if __name__ == "__main__":
    unittest.main()
