"""The printable order forms after a firm's VAT request (commands "q" and
"c") of the built shop, run as CGI processes on tables and a basket written
byte by byte: the answer to the question, one page per producer in slot
order above the one shown (never the firm of slot 0), each with only its
own lines and sums without discounts, the declarations dated with the
four-digit year and the fax number, the firm's texts converted to the page's
ISO-8859-2, then the thanks page; in both editions. The amounts agree to the
grosz with the basket page and the stored order."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import order_shop as O  # noqa: E402
from order_shop import enc  # noqa: E402

URL = b"http://shop.test/"
# producers 0 (goods 3), 2 (goods 1, twice) and 5 (goods 2); a cancelled line
BASKET = [(3, 1, 0, 0), (1, 2, 1, 1), (-666, 5, 0, 0), (2, 4, 0, 0), (1, 1, 0, 0)]
FIRMS = list(O.FIRMS)
# stored in Windows-1250 ("\u0105" is B9, "\u015a" 8C), printed in ISO-8859-2 (B1, A6)
FIRMS[5] = dict(name="Zielony Zak\u0105tek", pfi_email="s@f5.test", pfi_fax="22 555 \u015aroda")
NAME = {2: b"Ogrodnik", 5: b"Zielony Zak\xb1tek"}
FAX = {2: b"22 222", 5: b"22 555 \xa6roda"}

PL = dict(title="Zam\u00f3wienie", heading="Zam\u00f3wienie dla firmy (faktura VAT)",
          heads=["Nr.", "Nazwa towaru", "Ilo\u015b\u0107", "Cena jednostkowa", "Cena", "VAT"],
          sum="Suma", vat="VAT", trans="Koszty transportu", total="Suma ca\u0142kowita",
          declare="O\u015bwiadczam, \u017ce zamawiam powy\u017csze towary w Velnora.",
          place="Brzelnik, dnia", signature="Podpis",
          authorize="O\u015bwiadczam, \u017ce upowa\u017cniam",
          without="do wystawienia faktury VAT/rachunku bez podpisu.",
          fax="Prosz\u0119 wydrukowa\u0107 zam\u00f3wienie i wys\u0142a\u0107 faxem na numer:",
          next="Nast\u0119pne zam\u00f3wienie", yes="Tak", no="Nie")
EN = dict(title="Order", heading="Company order (VAT invoice)",
          heads=["No.", "Article name", "Quantity", "One item price", "Price", "VAT"],
          sum="Sum", vat="VAT", trans="Transport costs", total="Total",
          declare="I declare that I wish to order articles listed above in Velnora.",
          place="Date", signature="Signature", authorize="I declare that I authorize",
          without="you to make VAT invoice/bill with no signature.",
          fax="Please print order and send by fax to number:", next="Next order",
          yes="Yes", no="No")
T = {False: PL, True: EN}
# producer: [(goods, name index, qty, unit, net, vat)], NET, VAT, TRANS, TOTAL
LINES = {2: ([(1, 2, "20.00", "40.00", "2.80"), (1, 1, "20.00", "20.00", "1.40")],
             "60.00", "4.20", "8.30", "72.50"),
         5: ([(2, 4, "1.50", "6.00", "0.00")], "6.00", "0.00", "0.00", "6.00")}


def printout(english, producer, date):
    t = T[english]
    zl = enc(" z\u0142")
    rows, net, vat, trans, total = LINES[producer]
    program = b"veske.exe" if english else b"vesk.exe"
    out = (b"<html>\n<head>\n<meta http-equiv=\"Content-Type\"\n"
           b"content=\"text/html; charset=iso-8859-2\">\n</head>\n"
           b"<body text=\"000000\" bgcolor=\"FFFFFF\"><title>" + enc(t["title"]) + b"</title>\n"
           b"<H2><center>" + enc(t["heading"]) + b"</center></H2>\n"
           b"<table border=\"0\" cellpadding=\"0\" cellspacing=\"8\">\n<tr>")
    out += b"".join(b"<td><b>" + enc(h) + b"</b></td>\n" for h in t["heads"]) + b"</tr>\n"
    for goods, qty, unit, line_net, line_vat in rows:
        out += (b"<tr><td>%d.</td>\n<td>" % goods + enc(O.T[english]["goods"][goods]) +
                b"</td>\n<td>%d</td>\n" % qty +
                b"".join(b"<td>" + enc(a) + zl + b"</td>\n" for a in (unit, line_net, line_vat)) +
                b"</tr>\n")
    out += b"</table>\n<table border=\"0\">\n"
    for label, amount in ((t["sum"], net), (t["vat"], vat), (t["trans"], trans),
                          (t["total"], total)):
        out += b"<tr>\n<td>" + enc(label) + b":</td>\n<td>" + enc(amount) + zl + b"</td>\n</tr>\n"
    date_line = (b"<p align=right>" + enc(t["place"]) + b" " + date + b" " +
                 enc(t["signature"]) + b" ______________</p>\n")
    out += (b"</table>\n<BR>\n" + enc(t["declare"]) + b"\n<BR>\n" + date_line + b"<BR>\n" +
            enc(t["authorize"]) + b" " + NAME[producer] + b" " + enc(t["without"]) +
            b"\n<BR>\n" + date_line + b"<BR>\n<HR>\n<B>" + enc(t["fax"]) + b" " + FAX[producer] +
            b"</B>\n<FORM METHOD=POST ACTION=/cgi-bin/shop/" + program + b"?c>"
            b"<input type=hidden name=fnr value=%d>\n" % producer +
            b"<input type=hidden name=fklient value=77>\n"
            b"<INPUT TYPE=Submit name=fbutton VALUE=\"" + enc(t["next"]) + b"\">\n"
            b"</body></html>\n")
    return out


def thanks_box(english):
    return (b"<b>" + enc(O.T[english]["thanks"]) + b"</b> &nbsp; &nbsp;</p>\n<form>\n<center>\n"
            b"<input type=\"button\" value=\"  OK  \" onClick=\"parent.location.href='" + URL +
            b"index.html'\">\n")


class Printout(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-printout-")
        O.write_order_shop(self.root, basket=(-9, BASKET), firms=FIRMS)

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_shop(self, command, form, english):
        with O.Clock() as clock:
            r = O.submit(self.root, command, form, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        dates = [b"%d.%d.%d" % (d, mo, y) for y, mo, d, h, mi in clock.moments()]
        return r.page, dates

    def test_yes_walks_the_producers_in_slot_order_then_thanks(self):
        for english in (False, True):
            with self.subTest(english=english):
                before = O.read(self.root, "temp/77.tmp")
                page, dates = self.run_shop("q", dict(fbutton=T[english]["yes"]), english)
                self.assertIn(page, [printout(english, 2, d) for d in dates])
                page, dates = self.run_shop("c", dict(fnr=2, fbutton=T[english]["next"]),
                                            english)
                self.assertIn(page, [printout(english, 5, d) for d in dates])
                page, _ = self.run_shop("c", dict(fnr=5), english)
                self.assertIn(thanks_box(english), page)
                self.assertEqual(O.read(self.root, "temp/77.tmp"), before)
                self.assertEqual(O.orders(self.root)[1], [])

    def test_no_thanks_and_anything_else_shows_nothing(self):
        for english in (False, True):
            with self.subTest(english=english):
                page, _ = self.run_shop("q", dict(fbutton=T[english]["no"]), english)
                self.assertIn(thanks_box(english), page)
                self.assertNotIn(b"<title>" + enc(T[english]["title"]), page)
                page, _ = self.run_shop("q", dict(fbutton="Maybe"), english)
                self.assertEqual(page, b"")

    def test_posted_positions_outside_the_firms(self):
        # slot 0 shows only when asked for from below it; past the last, thanks
        page, _ = self.run_shop("c", dict(fnr=-1), False)
        self.assertIn(b"upowa\xbfniam " + enc("wpisane r\u0119cznie"), page)
        for fnr in (6, 2147483647, -2147483648):
            with self.subTest(fnr=fnr):
                page, _ = self.run_shop("c", dict(fnr=fnr), False)
                if fnr < 0:
                    self.assertIn(b"<input type=hidden name=fnr value=0>", page)
                else:
                    self.assertIn(thanks_box(False), page)

    def test_missing_or_short_basket_has_no_producer_to_print(self):
        os.unlink(os.path.join(self.root, "temp", "77.tmp"))
        page, _ = self.run_shop("q", dict(fbutton="Tak"), False)
        self.assertIn(thanks_box(False), page)
        self.assertFalse(os.path.exists(os.path.join(self.root, "temp", "77.tmp")))
        with open(os.path.join(self.root, "temp", "77.tmp"), "wb") as f:
            f.write(b"\xf7\xff")
        page, _ = self.run_shop("c", dict(fnr=1), False)
        self.assertIn(thanks_box(False), page)


class AmountsAgree(unittest.TestCase):
    """What the basket page shows, what the printable form a firm signs says and
    what the order stores, for three pieces of goods 0 (firm 1, no transport)."""

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-amounts-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def run_shop(self, command, form):
        r = O.submit(self.root, command, form)
        self.assertEqual(r.status, 0, r.stderr)
        return r.page

    def test_basket_page_printout_and_order_record_agree_to_the_grosz(self):
        zl = enc(" z\u0142")
        # (price, NET, VAT, TOTAL): 22 % of 10.03 is 2.2066, so a piece carries
        # 2.21 and three carry 6.63; at 10.00 nothing is lost to the rounding
        cases = [(1003, "30.09", "6.63", "36.72"), (1000, "30.00", "6.60", "36.60")]
        for price, net, vat, total in cases:
            with self.subTest(price=price):
                shutil.rmtree(self.root, ignore_errors=True)
                os.makedirs(self.root)
                # no mail, no stock: only the firm's order record is written
                O.write_order_shop(self.root, goods=[dict(O.GOODS[0], pti_price=price)] + O.GOODS[1:],
                                   basket=(-9, [(0, 3, 0, 2)]), look_changes=dict(FLAG_HTML=0))
                page = self.run_shop("5", {})
                self.assertIn(b'<td><font color="nam">' + enc(vat) + zl + b"</font></td>\n", page)
                self.assertIn(b'<td bgcolor="bnam"><font color="nam">' + enc(vat) + zl +
                              b"</font></td>\n</tr>\n", page)
                self.assertIn(b'<td bgcolor="bnam"><font color="nam">' + enc(total) + zl +
                              b"</font></td>\n</tr>\n</table>", page)
                page = self.run_shop("q", dict(fbutton="Tak"))
                unit = "%d.%02d" % divmod(price, 100)
                self.assertIn(b"<tr><td>0.</td>\n<td>" + enc("\u0141opata") + b"</td>\n<td>3</td>\n" +
                              b"".join(b"<td>" + enc(a) + zl + b"</td>\n" for a in (unit, net, vat)) +
                              b"</tr>\n", page)
                for label, amount in (("VAT", vat), ("Suma ca\u0142kowita", total)):
                    self.assertIn(b"<tr>\n<td>" + enc(label) + b":</td>\n<td>" + enc(amount) + zl +
                                  b"</td>\n</tr>\n", page)
                self.run_shop("f", O.FIRM)
                order = O.orders(self.root)[1]
                self.assertEqual([(o["pzi_netto"], o["pzi_vat"], o["pzi_total"]) for o in order],
                                 [(int(net.replace(".", "")), int(vat.replace(".", "")),
                                   int(total.replace(".", "")))])


if __name__ == "__main__":
    unittest.main()
