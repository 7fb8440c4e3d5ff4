"""The road from the catalogue to an order form through Debian's Apache on
127.0.0.1: over plain HTTP, a new client, a goods card, two additions, the
basket page and its totals, cancelling and the order forms; then the same
walk in headless Chromium through the demo shop, from its about page to a
filled basket, the person's order form and a placed order (the thanks page,
the order record, and the mails arriving at a real SMTP server: aiosmtpd on
port 25, so the whole test runs in a private network namespace), and the
English edition's basket rendered with its currency as written, keeping
screenshots under tests/artifacts/."""

import os
import re
import sys
import unittest
import urllib.parse

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import basket_texts as bt  # noqa: E402
import layouts  # noqa: E402
import netns  # noqa: E402
import browser  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
from basket_texts import enc  # noqa: E402
import shopsite  # noqa: E402

sys.path.insert(0, os.path.join(SRC, "tests", "blackbox"))
from test_mail_client import SmtpSink  # noqa: E402

ARTIFACTS = os.path.join(SRC, "tests", "artifacts")
PL = bt.PL


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class BasketOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-http-basket-")
        cls.shop_dir = cls.site.shop_dir
        goods = [dict(name="Sadzonka %d" % i, name2="Seedling %d" % i, pti_branza=2,
                      pti_price=1000 + 100 * i, pti_vat=2200, pti_rodzpl=b"04",
                      pti_rodztr=[500, -1, 0, -1, -1]) for i in range(3)]
        header = dict(pth_rodzpl_names=["Got\u00f3wka", "", "", "", "Karta"],
                      pth_rodztr_names=["Poczta", "", "Odbi\u00f3r", "", ""],
                      pth_rodztr_rates=[1000, 0, 0, 0, 0], pth_cardnames=["Visa"])
        cs.write_shop(cls.shop_dir, groups=[dict(name="Ro\u015bliny")], goods=goods,
                      goods_header=header, look_fields=cs.look(FLAG=0x2 | 0x8 | 0x20))
        with open(os.path.join(cls.shop_dir, "baza", "lclient.dat"), "w") as f:
            f.write("100")
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def post(self, action, fields):
        url = urllib.parse.urlsplit(action.decode())
        status, headers, body = self.web.post(url.path + "?" + url.query,
                                              cgirun.encode_form(fields))
        self.assertEqual(status, 200, self.web.error_log())
        self.assertTrue(headers.get("Content-Type", "").startswith("text/html"))
        return body

    def test_new_client_to_card_to_basket_to_order_form(self):
        page = self.post(b"/cgi-bin/shop/vesk.exe?0", [])
        client = int(re.search(rb"name=fklient value=(\d+)>", page).group(1))
        self.assertNotEqual(client, 101)
        action, fields = cs.posted(page, b"?2", PL["into"])
        page = self.post(action, fields)
        self.assertIn(b"1 do 3 z 3.<br>", page)
        # the second goods' card, from the list form
        action, fields = cs.posted(page, b"?3", "Karta towaru")
        fields = [(k, v) for k, v in fields if k != b"ftowary"] + [(b"ftowary", b"1")]
        page = self.post(action, fields)
        self.assertIn(b"<H2>Sadzonka 1</H2>\n", page)
        # two pieces paid by card, then one piece of the first goods
        action, fields = cs.posted(page, b"?4", PL["put"])
        fields = [(k, v) for k, v in fields if k != b"frodzplatn"]
        page = self.post(action, fields + [(b"fzamow", b"2"), (b"frodzplatn", b"4")])
        self.assertIn(b"1 do 3 z 3.<br>", page)
        action, fields = cs.posted(page, b"?3", "Karta towaru")
        page = self.post(action, fields)
        action, fields = cs.posted(page, b"?4", PL["put"])
        self.post(action, fields + [(b"fzamow", b"1")])
        with open(os.path.join(self.shop_dir, "temp", "%d.tmp" % client), "rb") as f:
            self.assertEqual(f.read(), bt.basket_bytes(-9, [(1, 2, 4, 0), (0, 1, 0, 0)]))
        # the basket tab of the card's page
        action, fields = cs.posted(page, b"?5")
        page = self.post(action, fields)
        self.assertIn(b"<H2>" + enc(PL["title"]) + b"</H2>", page)
        zl = b" " + enc("z\u0142")
        self.assertIn(b'<td bgcolor="bnam">32.00' + zl + b"</td>\n", page)
        self.assertIn(b'<font color="nam">55.54' + zl + b"</font></td>\n</tr>\n", page)
        # cancel one of the two pieces, then choose the person's form
        action, fields = cs.posted(page, b"?6", PL["cancel_item"])
        page = self.post(action, fields)
        action, fields = cs.posted(page, b"?6", PL["new_list"])
        page = self.post(action, fields + [(b"0", b"1")])
        self.assertIn(b'<td><font color="nam">1</font></td>\n<td><font color="nam">11.00', page)
        action, fields = cs.posted(page, b"?6", PL["for_person"])
        page = self.post(action, fields)
        self.assertIn(b'<form action="/cgi-bin/shop/vesk.exe?p" METHOD="POST">\n', page)
        self.assertIn(b'<option value="Visa" selected>Visa\n', page)
        self.assertIn(b"<INPUT TYPE=hidden NAME=fklient VALUE=%d>\n" % client, page)

    def test_a_guessed_client_number_reaches_no_basket(self):
        before = sorted(os.listdir(os.path.join(self.shop_dir, "temp")))
        for client in ("102", "0", "2147483647", "99999999999"):
            page = self.post(b"/cgi-bin/shop/vesk.exe?4",
                             [(b"fklient", client.encode()), (b"fzamow", b"1")])
            self.assertIn(b"<b>" + enc(PL["io"]) + b"</b>", page)
            page = self.post(b"/cgi-bin/shop/vesk.exe?5", [(b"fklient", client.encode())])
            self.assertIn(b"<b>" + enc(PL["io"]) + b"</b>", page)
        self.assertEqual(sorted(os.listdir(os.path.join(self.shop_dir, "temp"))), before)


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class DemoBasketInABrowser(unittest.TestCase):
    def setUp(self):
        if not browser.available():
            self.skipTest("chromium is not installed (Debian package chromium)")
        self.demo = shopsite.DemoSite("velnora-demo-basket-")
        self.shop = self.demo.shop_url

    def tearDown(self):
        self.demo.close()

    def click(self, b, selector):
        """clicks an element that posts a form and waits for the next page."""
        b.events.clear()
        self.assertTrue(b.evaluate("(function(){var e=document.querySelector(%r);"
                                   "if(!e)return false;e.click();return true;})()" % selector),
                        selector)
        b.wait_event("Page.loadEventFired")

    def choose(self, b, name, value_text):
        found = b.evaluate(
            "(function(){for(var r of document.querySelectorAll('input[name=%s]')){"
            "if(r.parentNode.textContent.indexOf(%r)>=0){r.checked=true;return true;}}"
            "return false;})()" % (name, value_text))
        self.assertTrue(found, value_text)

    def text(self, b):
        return b.evaluate("document.body.innerText")

    def test_about_page_to_a_filled_basket_and_a_placed_order(self):
        with SmtpSink() as sink, browser.Browser() as b:
            b.navigate(self.shop)
            b.submit("document.forms[document.forms.length-1]", "  Zapraszamy  ")
            for group in ("Ksi\u0105\u017cki", "Powie\u015bci", "Krymina\u0142y"):
                self.choose(b, "fbranze", group)
                b.submit("document.querySelector('input[name=fbranze]').form",
                         PL["into"])
            self.choose(b, "ftowary", "Krymina\u0142 nr 3")
            b.submit("document.querySelector('input[name=ftowary]').form", "Karta towaru")
            card = self.text(b)
            self.assertIn("Krymina\u0142 nr 3", card)
            self.assertIn("Spos\u00f3b dostarczenia:", card)
            self.assertIn("Kurier", card)
            self.assertEqual(b.evaluate("document.characterSet").lower(), "iso-8859-2")
            b.screenshot(os.path.join(ARTIFACTS, "basket_goods_card.png"))
            # two pieces by courier
            b.evaluate("document.querySelector('input[name=fzamow]').value='2';"
                       "document.querySelector('input[name=fkoszttrans][value=\"1\"]')"
                       ".checked=true; true")
            b.submit("document.querySelector('input[name=fzamow]').form", PL["put"])
            self.assertIn("Wy\u015bwietlono towary od 1 do 5 z 12.", self.text(b))
            # the basket tab
            self.click(b, 'input[type=image][src$="list0.gif"]')
            basket = self.text(b)
            self.assertIn("Lista zam\u00f3wionych towar\u00f3w", basket)
            self.assertIn("Krymina\u0142 nr 3", basket)
            self.assertIn("32.00 z\u0142", basket)        # unit price
            self.assertIn("64.00 z\u0142", basket)        # two pieces
            self.assertIn("21.89 z\u0142", basket)        # courier with its surcharge
            self.assertIn("Rabat od kwoty zakupu:", basket)
            shot = b.screenshot(os.path.join(ARTIFACTS, "basket_page.png"))
            with open(shot, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            b.submit("document.forms[document.forms.length-1]",
                     "Zam\u00f3wienie dla os. prywatnej")
            form = self.text(b)
            self.assertIn("Imi\u0119 i nazwisko:", form)
            self.assertIn("Potwierd\u017a zakup towaru", b.dom())
            self.assertTrue(b.evaluate("document.querySelector('form[action$=\"?p\"]') "
                                       "!== null"))
            b.screenshot(os.path.join(ARTIFACTS, "basket_order_form.png"))
            # the order: the form filled as a visitor would, then confirmed
            b.evaluate("(function(){var f=document.querySelector('form[action$=\"?p\"]');"
                       "var v={fnazwisko:'Anna Nowak',fulica:'Lipowa',fnr:'7',"
                       "fmiasto:'Krak\u00f3w',fkod:'30-001',ftelefon:'12 345',"
                       "femail:'anna@example.test'};for(var k in v)f.elements[k].value=v[k];"
                       "return true;})()")
            b.submit("document.querySelector('form[action$=\"?p\"]')", PL["f_confirm"])
            self.assertIn("Dzi\u0119kujemy!!!", self.text(b))
            shot = b.screenshot(os.path.join(ARTIFACTS, "order_thanks.png"))
            with open(shot, "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")
            mails = sink.mails()
        # the shop, the customer, and the crime novels' publisher
        self.assertEqual([m["rcpt_tos"] for m in mails],
                         [["sklep@localhost"], ["anna@example.test"],
                          ["zamowienia@lipa.example"]])
        body = mails[0]["content"]
        self.assertIn(b"Nazwa:............................." + enc("Krymina\u0142 nr 3") +
                      b"\r\nIlo\xb6\xe6:.............................2\r\n", body)
        self.assertIn(b"\r\nAnna Nowak\r\nul. Lipowa 7\r\n30-001 Krak\xf3w\r\n", body)
        with open(os.path.join(self.demo.tmp, "cgi-bin", "velnora", "zamowienia",
                               "data.zam"), "rb") as f:
            _, orders = layouts.read_table_file("zamowienie", f.read())
        self.assertEqual([(o["ID"], o["pzi_name"]) for o in orders], [(-1, b"Anna Nowak")])

    def test_the_english_basket_shows_the_currency_as_written(self):
        # the English edition writes the currency's ISO-8859-2 bytes and now
        # says so: "z\u0142", not the "z\u00b3" that ISO-8859-1 makes of them
        with browser.Browser() as b:
            b.navigate(self.shop.replace("vesk.exe", "veske.exe") + "?0")
            self.assertEqual(b.evaluate("document.characterSet").lower(), "iso-8859-2")
            self.choose(b, "fbranze", "Garden")
            b.submit("document.querySelector('input[name=fbranze]').form", "Into subgroup")
            self.choose(b, "ftowary", "Watering can 5 l")
            b.submit("document.querySelector('input[name=ftowary]').form", "Article info")
            b.evaluate("document.querySelector('input[name=fzamow]').value='2'; true")
            b.submit("document.querySelector('input[name=fzamow]').form", "Select")
            self.click(b, 'input[type=image][src$="list0e.gif"]')
            basket = self.text(b)
            self.assertEqual(b.evaluate("document.characterSet").lower(), "iso-8859-2")
            self.assertIn("Articles beeing ordered", basket)
            self.assertIn("Watering can 5 l", basket)
            for amount in ("24.50", "49.00", "10.78"):   # unit, two pieces, 2 x 5.39 VAT
                self.assertIn(amount + " z\u0142", basket)
            self.assertNotIn("\u00b3", basket)
            b.screenshot(os.path.join(ARTIFACTS, "basket_page_english.png"))


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class EnglishLettersInABrowser(unittest.TestCase):
    """the manager's Windows-1250 texts on the English pages, which declare
    ISO-8859-2: the page carries the ISO-8859-2 bytes and Chromium shows the
    letters."""

    GROUP = "Plants \u015a\u0179"                      # Plants ŚŹ
    NAME = "Plum \u015bliwka \u0105\u015b\u017a"         # Plum śliwka ąśź

    def setUp(self):
        if not browser.available():
            self.skipTest("chromium is not installed (Debian package chromium)")
        self.site = shopsite.ShopSite("velnora-http-letters-")
        header = dict(pth_rodzpl_names=["Got\u00f3wka"], pth_rodzpl_names2=["Cash"],
                      pth_rodztr_names=["Poczta"], pth_rodztr_names2=["Mail"])
        goods = [dict(name="\u015aliwka", name2=self.NAME, pti_branza=2, pti_price=1000,
                      pti_vat=2200, pti_rodzpl=b"0", pti_rodztr=[500, -1, -1, -1, -1])]
        cs.write_shop(self.site.shop_dir, groups=[dict(name="Ro\u015bliny", name2=self.GROUP)],
                      goods=goods, goods_header=header, look_fields=cs.look(FLAG=0x2 | 0x8 | 0x20))
        self.site.plant("baza/lclient.dat", b"100")
        self.web = self.site.start()

    def tearDown(self):
        self.site.close()

    def test_an_english_name_with_the_letters_that_differ(self):
        choose = DemoBasketInABrowser.choose
        with browser.Browser() as b:
            b.navigate(self.web.url("/cgi-bin/shop/veske.exe?0"))
            choose(self, b, "fbranze", self.GROUP)
            b.submit("document.querySelector('input[name=fbranze]').form", "Into subgroup")
            choose(self, b, "ftowary", self.NAME)
            b.submit("document.querySelector('input[name=ftowary]').form", "Article info")
            b.submit("document.querySelector('input[name=fzamow]').form", "Select")
            DemoBasketInABrowser.click(self, b, 'input[type=image][src$="list0e.gif"]')
            self.assertEqual(b.evaluate("document.characterSet").lower(), "iso-8859-2")
            self.assertIn(self.NAME, b.evaluate("document.body.innerText"))
            client = b.evaluate("document.querySelector('input[name=fklient]').value")
            b.screenshot(os.path.join(ARTIFACTS, "basket_page_english_letters.png"))
        status, _, page = self.web.post("/cgi-bin/shop/veske.exe?5",
                                        cgirun.encode_form([(b"fklient", client.encode())]))
        self.assertEqual(status, 200)
        self.assertIn(enc(self.NAME), page)
        self.assertNotIn(self.NAME.encode("cp1250"), page)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_HTTP_BASKET_NETNS")
    unittest.main()
