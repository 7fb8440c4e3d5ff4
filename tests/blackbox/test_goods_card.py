"""The goods card (command "3") and adding to the basket (command "4") of the
built shop, run as CGI processes on catalogues and baskets written byte by
byte: the card rows by FLAG and FLAG_HTML, the kinds offered, the stock
texts, the buttons, the 16 bytes a line adds, the quantity limit, refused
kinds and client texts, the stock warning, the way back to the goods list,
concurrent adds to one basket, and new clients (command "0")."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import basket_texts as bt  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402
from basket_texts import enc  # noqa: E402

ACTION = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
ZL = b" z\xb3"
CLIENT = 77

HEADER = dict(
    pth_rodzpl_names=["Got\u00f3wka", "Przelew", "Pobranie", "Raty", "Karta"],
    pth_rodzpl_names2=["Cash", "Transfer", "On delivery", "Instalments", "Card"],
    pth_rodztr_names=["Poczta", "Kurier", "Odbi\u00f3r osobisty", "Paczkomat", "Statek"],
    pth_rodztr_names2=["Post", "Courier", "Pick-up", "Locker", "Ship"])
PAY_NAMES = {False: HEADER["pth_rodzpl_names"], True: HEADER["pth_rodzpl_names2"]}
TR_NAMES = {False: HEADER["pth_rodztr_names"], True: HEADER["pth_rodztr_names2"]}


def hammer(**changes):
    g = dict(name="M\u0142otek", name2="Hammer", pti_branza=2, pti_price=1250, pti_price2=1000,
             pti_vat=2200, pti_rodzpl=b"31", pti_rodztr=[500, -1, 0, -1, -1],
             pti_info="Stalowy", pti_info2="Steel")
    g.update(changes)
    return g


def card_rows(page):
    m = re.search(rb'<table border="0" width=65% cellpadding="4" cellspacing="1">\n(.*?)</table>\n',
                  page, re.S)
    return m.group(1) if m else None


def price_rows(page):
    return re.findall(rb'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">([^<]*):</font></b>'
                      rb'</td>\n<td bgcolor="(\w+)"><font color="(\w+)">([^<]*) z\xb3</font></td>\n',
                      card_rows(page))


def radios(page, name):
    return [(int(v), bool(c), label) for v, c, label in re.findall(
        rb"<input type=radio name=" + name + rb" value=(\d+)( checked)?>([^<]*)<br>\n",
        card_rows(page))]


class ShopCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-card-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, goods=None, stock=None, basket=-9, header=None, **kw):
        """a fresh tree: group 2 "Narzędzia", the goods, client 77's basket."""
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        cs.write_shop(self.root, groups=[dict(name="Narz\u0119dzia", name2="Tools")],
                      goods=goods if goods is not None else [hammer()],
                      goods_header=header if header is not None else HEADER, **kw)
        if stock is not None:
            layouts.write_table_file(os.path.join(self.root, "baza", "dafault.dam"), "stan",
                                     records=[dict(psi_stan=s) for s in stock])
        if basket is not None:
            cs.write_basket(self.root, CLIENT, basket)
        with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
            f.write("5")

    def run_shop(self, query, form=None, english=False):
        r = cs.run(self.root, query, form=form, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        return r.page

    def card(self, english=False, **form):
        fields = dict(ftowary=0, fklient=CLIENT, flasttow=10)
        fields.update(form)
        return self.run_shop("3", form=fields, english=english)

    def basket(self, client=CLIENT):
        path = os.path.join(self.root, "temp", "%s.tmp" % client)
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def assertErrorBoxOnly(self, page, english=False):
        self.assertTrue(page.startswith(b"<table border=1  width=100% cellpadding=15"), page[:60])
        self.assertIn(b"<b>" + enc(bt.TEXTS[english]["io"]) + b"</b>", page)
        self.assertNotIn(b"<html>", page)
        self.assertTrue(page.endswith(b"</body></html>\n"))


class CardRows(ShopCase):
    def test_rows_byte_for_byte_in_both_editions(self):
        self.shop(goods=[hammer(pti_linktopage="http://x.test/m")],
                  look_fields=cs.look(FLAG=0x8 | 0x20))
        for english in (False, True):
            with self.subTest(english=english):
                t = {k: enc(v) for k, v in bt.TEXTS[english].items() if isinstance(v, str)}
                caps = cs.CAPTIONS_EN if english else cs.CAPTIONS
                pay, tr = PAY_NAMES[english], TR_NAMES[english]
                expected = (
                    b'<tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + t["number"] +
                    b'</font></b></td>\n<td bgcolor="bnam"><font color="nam">0</font></td>\n'
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + enc(caps[3]) +
                    b':</font></b></td>\n<td bgcolor="bdet"><font color="det">12.50' + ZL +
                    b'</font></td>\n'
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + enc(caps[5]) +
                    b':</font></b></td>\n<td bgcolor="bdet"><font color="det">15.25' + ZL +
                    b'</font></td>\n'
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + t["delivery"] +
                    b'</font></b></td>\n<td bgcolor="bnam"><font color="nam">\n'
                    b"<input type=radio name=fkoszttrans value=0 checked>" + enc(tr[0]) +
                    b"<br>\n<input type=radio name=fkoszttrans value=2>" + enc(tr[2]) +
                    b"<br>\n</font></td>\n"
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + t["payment"] +
                    b'</font></b></td>\n<td bgcolor="bnam"><font color="nam">\n'
                    b"<input type=radio name=frodzplatn value=3 checked>" + enc(pay[3]) +
                    b"<br>\n<input type=radio name=frodzplatn value=1>" + enc(pay[1]) +
                    b"<br>\n</font></td>\n"
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + enc(caps[2]) +
                    b':</font></b></td>\n<td bgcolor="binf"><font color="inf">' +
                    (b"Steel" if english else b"Stalowy") + b"</font></td>\n"
                    b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">' + t["more"] +
                    b'</font></b></td>\n<td bgcolor="binf"><font color="inf">'
                    b'<a href="http://x.test/m">http://x.test/m</a></font></td>\n'
                    b"</tr>\n")
                self.assertEqual(card_rows(self.card(english=english)), expected)

    def test_price_rows_by_flag_and_membership(self):
        caps = cs.CAPTIONS
        det, hur = (b"bdet", b"det"), (b"bhur", b"hur")
        cases = [
            # (FLAG, basket header, [(caption index, colours, amount)])
            (0x8 | 0x10 | 0x20 | 0x40, -9, [(3, det, b"12.50"), (5, det, b"15.25"),
                                             (4, hur, b"10.00"), (6, hur, b"12.20")]),
            (0x2, -9, []),
            (0x180, 3, [(4, hur, b"10.00"), (6, hur, b"12.20")]),
            (0x180, -9, [(3, det, b"12.50"), (5, det, b"15.25")]),
            (0x80 | 0x8 | 0x40, -9, [(3, det, b"12.50")]),
            (0x100, 0, [(6, hur, b"12.20")]),
        ]
        for flag, header, expected in cases:
            with self.subTest(flag=hex(flag), header=header):
                self.shop(basket=header, look_fields=cs.look(FLAG=flag))
                self.assertEqual(price_rows(self.card()),
                                 [(enc(caps[i]),) + colours + (amount,)
                                  for i, colours, amount in expected])

    def test_price_on_request_shows_the_firms_phone_in_every_price_row(self):
        firms = [dict(name="r\u0119cznie"), dict(name="Firma", pfi_phone="+48 22 555")]
        self.shop(goods=[hammer(pti_flags=1, pti_imfirm=1)], firms=firms,
                  look_fields=cs.look(FLAG=0x8 | 0x40))
        rows = card_rows(self.card())
        phone = (b'<img src="http://shop.test//phone.gif" width="16" height="12">&nbsp; '
                 b"+48 22 555</font></td>\n")
        self.assertIn(b'<td bgcolor="bdet"><font color="det">' + phone, rows)
        self.assertIn(b'<td bgcolor="bhur"><font color="hur">' + phone, rows)
        self.assertNotIn(b"12.50", rows)

    def test_payment_radios_follow_the_stored_digits(self):
        cases = [
            (b"31", [(3, True), (1, False)]),
            (b"7", []),
            (b"", []),
            (b"40", [(4, True), (0, False)]),
            (b"12341234", [(1, True), (2, False), (3, False), (4, False), (1, False),
                           (2, False), (3, False), (4, False)]),
            (b"3a15", [(3, True), (1, False)]),
            (b"1\x003", [(1, True)]),
        ]
        for english in (False, True):
            for digits, expected in cases:
                with self.subTest(digits=digits, english=english):
                    self.shop(goods=[hammer(pti_rodzpl=digits)])
                    got = radios(self.card(english=english), b"frodzplatn")
                    self.assertEqual(got, [(v, c, enc(PAY_NAMES[english][v]))
                                           for v, c in expected])

    def test_transport_radios_only_for_costs_not_below_zero(self):
        cases = [
            ([0, 0, 0, 0, 0], [0, 1, 2, 3, 4]),
            ([-1, -1, -1, -1, -1], []),
            ([-1, 0, -5, 700, -1], [1, 3]),
            ([0, -1, -1, -1, -1], [0]),
        ]
        for costs, expected in cases:
            with self.subTest(costs=costs):
                self.shop(goods=[hammer(pti_rodztr=costs)])
                got = radios(self.card(), b"fkoszttrans")
                self.assertEqual(got, [(k, i == 0, enc(TR_NAMES[False][k]))
                                       for i, k in enumerate(expected)])

    def test_stock_row(self):
        t = bt.PL
        cases = [
            # (stock file or None, uploaded stock, FLAG_HTML, the row's value cell text)
            ([0], 4, 0x1000, enc(t["over"])),
            ([-2], 4, 0x1000, enc(t["over"])),
            (None, 4, 0x1000, enc(t["over"])),
            ([5], 0, 0x1000, enc(t["none"])),
            ([0], 0, 0x1000, enc(t["none"])),
            ([5], -1, 0x5000, enc(t["none"])),
            ([3], 10, 0x5000, enc(t["available"])),
            ([3], 10, 0x1000, b"3 "),
            ([3], 10, 0x0, None),
        ]
        for stock, uploaded, flags, text in cases:
            with self.subTest(stock=stock, uploaded=uploaded, flags=hex(flags)):
                self.shop(goods=[hammer(pti_stan=uploaded)], stock=stock,
                          look_fields=cs.look(FLAG_HTML=0x10 | flags))
                rows = card_rows(self.card())
                row = (b'</tr><tr>\n<td bgcolor="hdr"><b><font color="fhdr">Stan w magazynie'
                       b'</font></b></td>\n')
                if text is None:
                    self.assertNotIn(b"Stan w magazynie", rows)
                    continue
                self.assertIn(row + b'<td bgcolor="bnam"><font color="nam">' + text +
                              b"</font></td>\n</tr><tr>\n<td bgcolor=\"hdr\"><b><font "
                              b'color="fhdr">Opis:', rows)

    def test_stock_texts_in_english(self):
        self.shop(goods=[hammer(pti_stan=4)], stock=[0], look_fields=cs.look(FLAG_HTML=0x1010))
        self.assertIn(b'Stock</font></b></td>\n<td bgcolor="bnam"><font color="nam">'
                      b"There are more ordered articles than on stock</font>",
                      card_rows(self.card(english=True)))


class CardPage(ShopCase):
    def test_title_picture_or_group_and_goods_names(self):
        look = cs.look(TOWSZER=200, TOWWYS=150, TOWNSZER=300, TOWNWYS=40)
        cases = [
            (False, dict(), b'<font color="ft">\n<H3>' + enc("Narz\u0119dzia") + b"</H3>\n<H2>" +
             enc("M\u0142otek") + b"</H2>\n</font>\n<FORM METHOD=POST ACTION=" + ACTION[False] +
             b"?4>\n"),
            (True, dict(), b'<font color="ft">\n<H3>Tools</H3>\n<H2>Hammer</H2>\n</font>\n'
             b"<FORM METHOD=POST ACTION=" + ACTION[True] + b"?4>\n"),
            (False, dict(pti_namegif="tytul.gif", pti_namegif2="title.gif",
                         pti_giffilename="mlotek.gif"),
             b'<font color="ft">\n<img src="http://shop.test/gifs/firmdat/tytul.gif" alt="' +
             enc("M\u0142otek") + b'" align="down" width="300" height="40"><br>\n</font>\n'
             b'<img src="http://shop.test/gifs/firmdat/mlotek.gif" align="right" width="200" '
             b'height="150">\n<FORM METHOD=POST ACTION=' + ACTION[False] + b"?4>\n"),
            (True, dict(pti_namegif="tytul.gif", pti_namegif2="title.gif"),
             b'<font color="ft">\n<img src="http://shop.test/gifs/firmdat/title.gif" '
             b'alt="Hammer" align="down" width="300" height="40"><br>\n</font>\n'
             b"<FORM METHOD=POST ACTION=" + ACTION[True] + b"?4>\n"),
        ]
        for english, changes, expected in cases:
            with self.subTest(english=english, changes=changes):
                self.shop(goods=[hammer(**changes)], look_fields=look)
                page = self.card(english=english)
                self.assertIn(b'<tr><td  width=99% bgcolor="bt">\n' + expected, page)

    def test_media_file_plays_by_itself_only_when_asked(self):
        for flags, auto in ((0x10, b""), (0x18, b" autostart=true")):
            with self.subTest(flags=hex(flags)):
                self.shop(goods=[hammer(pti_mediafile="dzwiek.wav")],
                          look_fields=cs.look(FLAG_HTML=flags))
                self.assertIn(b"</table>\n<br><br><br><br><br><embed src=\"http://shop.test/"
                              b'gifs/firmdat/dzwiek.wav"' + auto + b' align="right" width="140" '
                              b'height="50" border="0">\n<table border="0" width=60%',
                              self.card())

    def test_buttons_and_hidden_fields(self):
        firms = [dict(name="r\u0119cznie"), dict(name="Firma", pfi_email="zam@firma.test"),
                 dict(name="Bez adresu")]
        put = b'<INPUT TYPE=Submit name=fbutton VALUE="' + enc(bt.PL["put"]) + b'">\n'

        def mail(to):
            return (b'<INPUT TYPE="button" VALUE="Info o cenie" onClick="parent.location.href='
                    b"'mailto:" + to + b"'\">\n")
        cases = [
            # (FLAG_HTML, goods changes, first button)
            (0x10, dict(), put),
            (0x30, dict(), mail(b"shop@shop.test")),
            (0x10, dict(pti_flags=1, pti_imfirm=1), mail(b"zam@firma.test")),
            (0x10, dict(pti_flags=1, pti_imfirm=2), mail(b"shop@shop.test")),
            (0x10, dict(pti_flags=1, pti_imfirm=9), mail(b"shop@shop.test")),
        ]
        for flags, changes, first in cases:
            with self.subTest(flags=hex(flags), changes=changes):
                self.shop(goods=[hammer(**changes)], firms=firms,
                          look_fields=cs.look(FLAG_HTML=flags))
                page = self.card(flasttow=25)
                self.assertIn(
                    b'<table border="0" width=60% cellpadding="4" cellspacing="1"><tr>\n'
                    b'<td bgcolor="hdr"><b><font color="fhdr">' + enc(bt.PL["quantity"]) +
                    b'</font></b></td>\n<td bgcolor="bnam">\n'
                    b"<INPUT TYPE=text NAME=fzamow SIZE=3 VALUE=1><BR>\n"
                    b"</td></tr></table>\n<BR>\n" + first +
                    b'<INPUT TYPE=Submit name=fbutton VALUE="' + enc(bt.PL["back"]) + b'">\n'
                    b'<INPUT TYPE=Submit name=fbutton VALUE="' + enc(bt.PL["start"]) + b'">\n'
                    b"<INPUT TYPE=hidden NAME=fklient VALUE=77>\n"
                    b"<INPUT TYPE=hidden NAME=ftowar VALUE=0>\n"
                    b"<INPUT TYPE=hidden NAME=flasttow VALUE=25>\n"
                    b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n", page)
                self.assertTrue(page.endswith(b"<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n"
                                              b"</FORM></td></tr></table>\n</body></html>\n"))

    def test_list_buttons_posted_to_the_card(self):
        groups = [dict(name="Dom", name2="Home"), dict(name="Narz\u0119dzia", name2="Tools",
                                                        pgi_parent=2)]
        goods = [hammer(pti_branza=3), hammer(name="Pi\u0142a", name2="Saw", pti_branza=3)]
        cases = [
            # (form, a fragment the page must hold)
            (dict(fbutton="Pocz\u0105tek", ftowary=1), b"<h2>" + enc(cs.TOP) + b"</h2>\n"),
            (dict(fbutton="Powr\u00f3t", fbranzeprzodek=3, ftowary=1), b"<h2>Dom</h2>\n"),
            (dict(fbutton="Karta towaru", ftowary=1), b"<H2>" + enc("Pi\u0142a") + b"</H2>\n"),
            (dict(fbutton="Karta towaru"), b"<H2>" + enc("M\u0142otek") + b"</H2>\n"),
            (dict(fbutton="Karta towaru", ftowary=999), b"<H2>"),
        ]
        for form, fragment in cases:
            with self.subTest(form=form):
                shutil.rmtree(self.root, ignore_errors=True)
                os.makedirs(self.root)
                cs.write_shop(self.root, groups=groups, goods=goods, goods_header=HEADER)
                page = self.run_shop("3", form=dict(form, fklient=CLIENT, flasttow=10))
                self.assertIn(fragment, page)
                self.assertIn(b"value=77>", page)

    def test_club_mode_without_a_readable_basket_writes_only_the_error_box(self):
        for basket in (None, 2):
            with self.subTest(basket=basket):
                self.shop(basket=None, look_fields=cs.look(FLAG=0x80))
                if basket is not None:
                    with open(os.path.join(self.root, "temp", "77.tmp"), "wb") as f:
                        f.write(b"\xf7\xff")
                self.assertErrorBoxOnly(self.card())
                self.assertErrorBoxOnly(self.card(fbutton="Pocz\u0105tek"))
                self.assertEqual(os.listdir(os.path.join(self.root, "temp")),
                                 [] if basket is None else ["77.tmp"])

    def test_club_prices_only_for_the_posted_clients_own_basket(self):
        # a member's basket at the largest number; texts that are no client
        # number must neither reach it nor leave a basket of their own behind
        self.shop(basket=None, look_fields=cs.look(FLAG=0x180))
        cs.write_basket(self.root, 2147483647, 3)
        for client in ("99999999999", "2147483648", "abc", "0", "-1", "12"):
            with self.subTest(client=client):
                self.assertErrorBoxOnly(self.card(fklient=client))
                page = self.run_shop("2", form=dict(fbutton=bt.PL["into"], fbranze=2,
                                                    fklient=client))
                self.assertErrorBoxOnly(page)
                self.assertEqual(os.listdir(os.path.join(self.root, "temp")),
                                 ["2147483647.tmp"])
        self.assertEqual(price_rows(self.card(fklient="2147483647")),
                         [(b"Hurt netto", b"bhur", b"hur", b"10.00"),
                          (b"Hurt brutto", b"bhur", b"hur", b"12.20")])


class AddingToTheBasket(ShopCase):
    def add(self, english=False, **form):
        fields = dict(fklient=CLIENT, ftowar=0, fzamow=1, frodzplatn=0, fkoszttrans=0,
                      flasttow=10, fbutton=bt.TEXTS[english]["put"])
        fields.update(form)
        fields = {k: v for k, v in fields.items() if v is not None}
        return self.run_shop("4", form=fields, english=english)

    def assertGoodsList(self, page, first=1, english=False):
        self.assertIn(b"<form method=post action=" + ACTION[english] + b"?3>\n", page)
        m = re.search(rb" (\d+) \w+ (\d+) \w+ (\d+)\.<br>", page)
        self.assertEqual(int(m.group(1)), first)

    def test_a_line_is_sixteen_bytes_after_the_header(self):
        goods = [hammer() for _ in range(6)]
        self.shop(goods=goods)
        cases = [
            (dict(ftowar=5, fzamow=3, frodzplatn=1, fkoszttrans=2), (5, 3, 1, 2)),
            (dict(ftowar=0, fzamow=1, frodzplatn=4, fkoszttrans=4), (0, 1, 4, 4)),
            (dict(ftowar=2, fzamow=7, frodzplatn=None, fkoszttrans=None), (2, 7, 0, 0)),
        ]
        expected = bt.basket_bytes(-9)
        for form, line in cases:
            with self.subTest(form=form):
                self.assertGoodsList(self.add(**form))
                expected += bt.line(*line)
                self.assertEqual(self.basket(), expected)
        # an English edition's label adds the same way
        self.assertGoodsList(self.add(english=True, ftowar=1, fzamow=2), english=True)
        self.assertEqual(self.basket(), expected + bt.line(1, 2, 0, 0))

    def test_quantity_limit_and_quantities_that_add_nothing(self):
        too_many = b"<b>" + enc(bt.PL["too_many"]) + b"</b> &nbsp; &nbsp;</p>\n<form>\n<center>\n" \
                   b'<input type="button" value="  OK  " onClick="history.go(-1)">\n'
        put, back, start = bt.PL["put"], bt.PL["back"], bt.PL["start"]
        cases = [
            # (fzamow, button, line added, what the page is)
            ("9", put, True, "list"),
            ("10", put, False, "too many"),
            ("11", put, False, "too many"),
            ("99999999999", put, False, "too many"),
            ("10", back, False, "too many"),
            ("10", start, False, "too many"),
            ("0", put, False, "list"),
            ("-3", put, False, "list"),
            ("abc", put, False, "list"),
            ("", put, False, "list"),
            (None, put, False, "list"),
            ("2", back, False, "list"),
            ("2", start, False, "top"),
        ]
        for qty, button, added, kind in cases:
            with self.subTest(qty=qty, button=button):
                self.shop(net=dict(MAXTOWKOSZ=10))
                page = self.add(fzamow=qty, fbutton=button)
                self.assertEqual(self.basket(),
                                 bt.basket_bytes(-9, [(0, int(qty), 0, 0)] if added else []))
                if kind == "too many":
                    self.assertIn(too_many, page)
                    self.assertIn(b"<html>", page)
                elif kind == "list":
                    self.assertGoodsList(page)
                else:
                    self.assertIn(b"<h2>" + enc(cs.TOP) + b"</h2>\n", page)
                    self.assertIn(b"<input type=hidden name=fklient value=77>\n", page)

    def test_kinds_outside_zero_to_four_are_refused(self):
        cases = [(5, 0, False), (0, 5, False), (-1, 0, False), (0, -1, False),
                 (2147483647, 0, False), (4, 4, True), (0, 0, True)]
        for pay, tr, ok in cases:
            with self.subTest(pay=pay, tr=tr):
                self.shop()
                page = self.add(frodzplatn=pay, fkoszttrans=tr, fzamow=2)
                if ok:
                    self.assertEqual(self.basket(), bt.basket_bytes(-9, [(0, 2, pay, tr)]))
                    self.assertGoodsList(page)
                else:
                    self.assertEqual(self.basket(), bt.basket_bytes(-9))
                    self.assertErrorBoxOnly(page)

    def test_a_posted_client_text_that_is_no_basket_creates_none(self):
        for client in ("0", "-3", "abc", "99999999999", "2147483648", "077", "77 ", "",
                       "78"):
            with self.subTest(client=client):
                self.shop()
                before = sorted(os.listdir(os.path.join(self.root, "temp")))
                page = self.add(fklient=client)
                self.assertErrorBoxOnly(page)
                self.assertEqual(sorted(os.listdir(os.path.join(self.root, "temp"))), before)
                self.assertEqual(self.basket(), bt.basket_bytes(-9))
        # a basket without its header yet takes no line
        self.shop(basket=None)
        cs.write_basket(self.root, 78, -9)
        with open(os.path.join(self.root, "temp", "78.tmp"), "wb") as f:
            f.write(b"\xf7")
        self.assertErrorBoxOnly(self.add(fklient=78))
        self.assertEqual(self.basket(78), b"\xf7")

    def test_stock_warning(self):
        t = bt.PL
        full = (enc(t["w_in"]) + b" 10 " + enc(t["w_ordered"]) + b" 7, " + enc(t["w_you"]) +
                b" 5 " + enc(t["w_pieces"]) + enc(t["w_refused"]))
        cases = [
            # (stock file, quantity, FLAG_HTML, the warning's text or None)
            (3, 5, 0x3000, full),
            (3, 3, 0x3000, None),
            (3, 5, 0x7000, enc(t["w_refused"])),
            (3, 5, 0x1000, None),
            (3, 5, 0x2000, None),
        ]
        for stock, qty, flags, text in cases:
            with self.subTest(qty=qty, flags=hex(flags)):
                self.shop(goods=[hammer(pti_stan=10)], stock=[stock],
                          look_fields=cs.look(FLAG_HTML=0x10 | flags))
                page = self.add(fzamow=qty, flasttow=10)
                self.assertEqual(self.basket(), bt.basket_bytes(-9, [(0, qty, 0, 0)]))
                if text is None:
                    self.assertGoodsList(page)
                    continue
                self.assertIn(
                    b'<img src="http://shop.test/msg_i.gif" width="28" height="28" align=middle>'
                    b" &nbsp; &nbsp;\n<b>" + text + b"</b> &nbsp; &nbsp;</p>\n"
                    b"<form method=post action=" + ACTION[False] + b"?4>\n"
                    b'<center><input type="submit" name="fbutton" value="  OK  "></center>\n'
                    b"<input type=hidden name=fklient value=77>\n"
                    b"<INPUT TYPE=hidden NAME=flasttow VALUE=10>\n"
                    b"<INPUT TYPE=hidden NAME=ftowar VALUE=0>\n", page)
                self.assertIn(b'<b><font color = "fhwin" size="2">Komunikat</font></b>', page)
                self.assertTrue(page.endswith(b"</form>\n</td></font></tr></table>\n"
                                              b"</td></tr></table>\n</body></html>\n"))
                # its OK button adds nothing and leads to the goods' own list
                action, fields = cs.posted(page, b"?4", "  OK  ")
                page = self.run_shop("4", form=fields)
                self.assertGoodsList(page)
                self.assertEqual(self.basket(), bt.basket_bytes(-9, [(0, qty, 0, 0)]))

    def test_stock_warning_in_english(self):
        self.shop(goods=[hammer(pti_stan=10)], stock=[3], look_fields=cs.look(FLAG_HTML=0x3010))
        page = self.add(english=True, fzamow=5)
        self.assertIn(b"<b>There are 10 on stock, already ordered  7, You have ordered 5 "
                      b"articles. Our order might be refused!</b>", page)
        self.assertIn(b'<font color = "fhwin" size="2">Message</font>', page)

    def test_return_to_the_list_position_the_card_came_from(self):
        goods = [hammer(name="T%d" % i) for i in range(35)]
        cases = [(20, 11), (25, 11), (10, 1), (11, 1), (0, 1), (30, 21), (None, 11),
                 (-5, 1)]
        for last, first in cases:
            with self.subTest(flasttow=last):
                self.shop(goods=goods, look_fields=cs.look(KWANT=10))
                page = self.add(flasttow=last, fzamow=1)
                self.assertGoodsList(page, first)
                self.assertEqual(len(self.basket()), 20)


class ConcurrentAdds(ShopCase):
    def test_a_hundred_adds_at_once_keep_a_hundred_whole_lines(self):
        self.shop(goods=[hammer() for _ in range(100)])
        env_base = dict(PATH=os.environ.get("PATH", ""))
        procs = []
        for i in range(100):
            body = cgirun.encode_form(dict(fklient=CLIENT, ftowar=i, fzamow=i + 1,
                                           frodzplatn=i % 5, fkoszttrans=(i // 5) % 5,
                                           fbutton=bt.PL["put"]))
            env = dict(env_base, GATEWAY_INTERFACE="CGI/1.1", REQUEST_METHOD="POST",
                       CONTENT_TYPE="application/x-www-form-urlencoded",
                       CONTENT_LENGTH=str(len(body)), QUERY_STRING="4",
                       SCRIPT_NAME="/cgi-bin/shop/vesk.exe")
            for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if k in os.environ:
                    env[k] = os.environ[k]
            p = subprocess.Popen([cs.program(), "4"], cwd=self.root, env=env,
                                 stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
            procs.append((p, body))
        for p, body in procs:
            p.stdin.write(body)
            p.stdin.close()
        for p, _ in procs:
            self.assertEqual(p.wait(timeout=120), 0)
        data = self.basket()
        self.assertEqual(len(data), 4 + 16 * 100)
        self.assertEqual(data[:4], b"\xf7\xff\xff\xff")
        lines = {data[4 + 16 * i:20 + 16 * i] for i in range(100)}
        self.assertEqual(lines, {bt.line(i, i + 1, i % 5, (i // 5) % 5) for i in range(100)})


class NewClient(ShopCase):
    def test_new_clients_get_unguessable_numbers_and_ordinary_baskets(self):
        self.shop(basket=None)
        numbers = []
        for english in (False, True, False, True, False, False):
            page = self.run_shop("0", english=english)
            m = re.search(rb"<input type=hidden name=fklient value=(\d+)>\n"
                          rb"<input type=hidden name=fbranzeprzodek value=0>\n", page)
            self.assertIsNotNone(m, page[-400:])
            numbers.append(int(m.group(1)))
        self.assertEqual(len(set(numbers)), len(numbers))
        self.assertTrue(all(1 <= n <= 2147483647 for n in numbers))
        ordered = sorted(numbers)
        self.assertFalse(any(b - a == 1 for a, b in zip(ordered, ordered[1:])), numbers)
        self.assertNotIn(6, numbers)  # the counter's next value is not the number
        self.assertEqual(sorted(os.listdir(os.path.join(self.root, "temp"))),
                         sorted("%d.tmp" % n for n in numbers))
        for n in numbers:
            self.assertEqual(self.basket(n), b"\xf7\xff\xff\xff")
        with open(os.path.join(self.root, "baza", "lclient.dat")) as f:
            self.assertEqual(f.read(), "11")
        # the new basket is the one the next pages use
        page = self.run_shop("5", form=dict(fklient=numbers[0]))
        self.assertIn(b"<INPUT TYPE=hidden NAME=fklient VALUE=%d>\n" % numbers[0], page)

    def test_no_counter_or_no_basket_directory_fails_the_visit(self):
        for missing in ("baza/lclient.dat", "temp"):
            with self.subTest(missing=missing):
                self.shop(basket=None)
                path = os.path.join(self.root, missing)
                if os.path.isdir(path):
                    os.rmdir(path)
                else:
                    os.unlink(path)
                page = self.run_shop("0")
                self.assertErrorBoxOnly(page)
                self.assertFalse(os.path.exists(os.path.join(self.root, "baza", "lclient.dat"))
                                 and missing == "baza/lclient.dat")
                if missing != "temp":
                    self.assertEqual(os.listdir(os.path.join(self.root, "temp")), [])


if __name__ == "__main__":
    unittest.main()
