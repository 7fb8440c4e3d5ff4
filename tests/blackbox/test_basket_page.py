"""The basket page (command "5"), its buttons (command "6") and the order
forms (commands "8" and "9") of the built shop, run as CGI processes on goods
tables and basket files written byte by byte: the lines and totals with VAT,
transport, the purchase discount by threshold and the club discount, the
order buttons by the member's tax number, cancelling, the error box for
baskets that are missing or cut short, lines whose goods a reset took away
passed over like cancelled ones, and the forms an ordinary customer or a club member is offered, in both editions."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import basket_texts as bt  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import layouts  # noqa: E402
from basket_texts import enc  # noqa: E402

ACTION = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
ZL = b" z\xb3"
# both editions write ISO-8859-2 bytes ("z\xb3" reads "z\u0142" there, not the
# "z\u00b3" of ISO-8859-1) and say so
HEAD = b'<html>\n<head>\n<meta http-equiv="Content-Type"\ncontent="text/html; charset=iso-8859-2">\n'
CLIENT = 77


def goods(**changes):
    g = dict(name="Towar", name2="Article", pti_branza=2, pti_price=1000, pti_price2=800,
             pti_vat=2200, pti_rodztr=[500, -500, 0, 0, 0])
    g.update(changes)
    return g


HEADER = dict(pth_rodztr_rates=[1000, 0, 0, 0, 0])
MEMBERS = [dict(phi_login="a", phi_nip="0", ID=5), dict(phi_login="b", phi_nip="", ID=6),
           dict(phi_login="c", phi_nip="123", ID=7), dict(phi_login="d", phi_nip="-4", ID=8),
           dict(phi_login="e", phi_nip="abc", ID=9), dict(phi_login="f", phi_nip="12-34", ID=10)]


def rows(page):
    """the line rows as lists of cell contents."""
    return [re.findall(rb"<td>(?:<font color=\"nam\">)?(.*?)(?:</font>)?</td>\n", r)
            for r in re.findall(rb'<tr bgcolor="bnam">\n(.*?)</tr>\n', page, re.S)]


def totals(page):
    """the summary rows as (label, value) pairs, tags stripped."""
    out = []
    for label, value in re.findall(rb"<tr>\n<td></td>\n(<td bgcolor=\"hdr\">.*?</td>\n)"
                                   rb"(<td bgcolor=\"bnam\">.*?</td>\n)</tr>\n", page):
        out.append((re.sub(rb"<[^>]*>|\n", b"", label), re.sub(rb"<[^>]*>|\n", b"", value)))
    return out


def buttons(page):
    return re.findall(rb'<INPUT TYPE=Submit VALUE="([^"]*)" name="fbutton">\n', page)


class BasketCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-basket-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, goods_records=None, header=None, basket=(-9, []), members=MEMBERS, **kw):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        h = dict(HEADER)
        h.update(header or {})
        cs.write_shop(self.root, groups=[dict(name="G")],
                      goods=goods_records if goods_records is not None else [goods()],
                      goods_header=h, **kw)
        layouts.write_table_file(os.path.join(self.root, "baza", "dafault.dak"), "happykl",
                                  records=members)
        if basket is not None:
            cs.write_basket(self.root, CLIENT, basket[0], basket[1])

    def run_shop(self, query, english=False, **form):
        r = cs.run(self.root, query, form=dict(dict(fklient=CLIENT), **form), english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        return r.page

    def basket(self):
        with open(os.path.join(self.root, "temp", "%d.tmp" % CLIENT), "rb") as f:
            return f.read()


class BasketPage(BasketCase):
    def test_lines_and_totals_byte_for_byte_in_both_editions(self):
        # two lines of 3 pieces at 10.00, VAT 22%, transport 5.00 with a 10% surcharge
        self.shop(basket=(-9, [(0, 3, 0, 0), (0, 3, 1, 0)]))
        for english in (False, True):
            with self.subTest(english=english):
                t = {k: enc(v) for k, v in bt.TEXTS[english].items() if isinstance(v, str)}
                name = b"Article" if english else b"Towar"
                row = (b'<tr bgcolor="bnam">\n<td><font color="nam">0</font></td>\n'
                       b'<td><font color="nam">' + name + b"</font></td>\n"
                       b'<td><font color="nam">3</font></td>\n'
                       b'<td><font color="nam">10.00' + ZL + b"</font></td>\n"
                       b'<td><font color="nam">30.00' + ZL + b"</font></td>\n"
                       b'<td><font color="nam">6.60' + ZL + b"</font></td>\n"
                       b'<td><font color="nam">5.50' + ZL + b"</font></td>\n</tr>\n")
                expected = (
                    b'<tr><td  width=99% bgcolor="bt">\n<font color="ft">\n<H2>' + t["title"] +
                    b"</H2>\n</font>\n<FORM METHOD=POST ACTION=" + ACTION[english] + b"?6>"
                    b'<table border="0" cellpadding="4" cellspacing="1">\n<tr bgcolor="hdr">\n'
                    b'<td><b><font color="fhdr">' + t["h_no"] + b"</font></b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_name"] + b"</b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_qty"] + b"</b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_unit"] + b"</font></b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_price"] + b"</font></b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_vat"] + b"</font></b></td>\n"
                    b'<td><b><font color="fhdr">' + t["h_transport"] + b"</font></b></td>\n"
                    b"</tr>\n" + row + row +
                    b'<tr></tr>\n<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr">' +
                    t["s_net"] + b'</font></td>\n<td bgcolor="bnam">60.00' + ZL +
                    b"</td>\n</tr>\n"
                    b'<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr"><strong>' +
                    t["s_disc"] + b'</strong></font></td>\n<td bgcolor="bnam"><font '
                    b'color="#ff0000"><b>0.00' + ZL + b"</b></font></td>\n</tr>\n"
                    b'<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr">' + t["s_after"] +
                    b'</font></td>\n<td bgcolor="bnam"><font color="#FF0000"><strong>60.00' + ZL +
                    b"</strong></font></td>\n</tr>\n"
                    b'<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr">' + t["s_vat"] +
                    b':</font></td>\n<td bgcolor="bnam"><font color="nam">13.20' + ZL +
                    b"</font></td>\n</tr>\n"
                    b'<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr">' +
                    t["s_transport"] + b':</font></td>\n<td bgcolor="bnam"><font color="nam">'
                    b"33.00" + ZL + b"</font></td>\n</tr>\n"
                    b'<tr>\n<td></td>\n<td bgcolor="hdr"><strong><font color="fhdr">' +
                    t["s_total"] + b':</font></strong></td>\n<td bgcolor="bnam"><font '
                    b'color="nam">106.20' + ZL + b"</font></td>\n</tr>\n"
                    b"</table>\n<BR>\n<BR>\n"
                    b'<INPUT TYPE=Submit VALUE="' + t["for_firm"] + b'" name="fbutton">\n'
                    b'<INPUT TYPE=Submit VALUE="' + t["for_person"] + b'" name="fbutton">\n'
                    b'<INPUT TYPE=Submit VALUE="' + t["cancel_item"] + b'" name="fbutton">\n'
                    b"<INPUT TYPE=hidden NAME=fklient VALUE=77>\n"
                    b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n")
                page = self.run_shop("5", english=english)
                self.assertTrue(page.startswith(HEAD), page[:120])
                self.assertNotIn(b"iso-8859-1", page)
                self.assertIn(expected, page)
                self.assertIn(b'<td bgcolor ="bt">\n<img src="http://shop.test/list1', page)
                self.assertIn(b"<form method=post action=" + ACTION[english] + b"?2>", page)
                self.assertTrue(page.endswith(b"</form>\n</td></tr></table>\n</body></html>\n"))

    def test_line_vat_is_the_quantity_times_the_rounded_vat_of_one_piece(self):
        # as the order stores it: 3 x 2.21 (22 % of 10.03, rounded) is 6.63, not
        # the 6.62 of 22 % of 30.09; at 10.00 the rounding of a piece loses nothing
        cases = [(1003, b"10.03", b"30.09", b"6.63", b"36.72"),
                 (1000, b"10.00", b"30.00", b"6.60", b"36.60")]
        for price, unit, net, vat, total in cases:
            for english in (False, True):
                with self.subTest(price=price, english=english):
                    self.shop(goods_records=[goods(pti_price=price)], basket=(-9, [(0, 3, 0, 2)]))
                    page = self.run_shop("5", english=english)
                    self.assertEqual(rows(page), [[b"0", b"Article" if english else b"Towar", b"3",
                                                   unit + ZL, net + ZL, vat + ZL, b"0.00" + ZL]])
                    self.assertEqual([v for _, v in totals(page)],
                                     [net + ZL, b"0.00" + ZL, net + ZL, vat + ZL, b"0.00" + ZL,
                                      total + ZL])

    def test_purchase_discount_by_threshold(self):
        thresholds = dict(pth_rabat_prog=[10000, 20000, 30000, 40000, 50000],
                          pth_rabat_rabat=[100, 200, 300, 400, 500])
        cases = [
            # (BASE in hundredths, DISC, NET - DISC)
            (10000, b"0.00", b"100.00"),
            (10001, b"1.00", b"99.01"),
            (20000, b"2.00", b"198.00"),
            (20001, b"4.00", b"196.01"),
            (45000, b"18.00", b"432.00"),
            (50000, b"20.00", b"480.00"),
            (50001, b"25.00", b"475.01"),
            (500, b"0.00", b"5.00"),
        ]
        for base, disc, after in cases:
            with self.subTest(base=base):
                self.shop(goods_records=[goods(pti_price=base, pti_vat=0,
                                               pti_rodztr=[-1] * 5)],
                          header=thresholds, basket=(-9, [(0, 1, 0, 0)]))
                got = dict(totals(self.run_shop("5")))
                self.assertEqual(got[enc(bt.PL["s_disc"])], disc + ZL)
                self.assertEqual(got[enc(bt.PL["s_after"])], after + ZL)
                self.assertEqual(got[enc(bt.PL["s_transport"]) + b":"], b"0.00" + ZL)

    def test_club_member_discount_reduces_the_base_before_the_rate(self):
        # NET 30.00, VAT 6.60, CLUB 3.66: BASE 26.34 lies in (20.00, 27.00] and gets
        # the first rate; NET alone would have got the second
        header = dict(pth_rabat_prog=[2000, 2700, 90000, 90001, 90002],
                      pth_rabat_rabat=[1000, 2000, 0, 0, 0])
        self.shop(goods_records=[goods(pti_price=1000, pti_price2=1000, pti_rabatklub=1000,
                                       pti_rodztr=[-1] * 5)],
                  header=header, basket=(2, [(0, 3, 0, 0)]))
        page = self.run_shop("5")
        self.assertEqual(totals(page), [
            (enc(bt.PL["s_net"]), b"30.00" + ZL),
            (enc(bt.PL["s_club"]), b"3.66"),
            (enc(bt.PL["s_disc"]), b"2.63" + ZL),
            (enc(bt.PL["s_after"]), b"23.71" + ZL),
            (b"VAT:", b"6.60" + ZL),
            (b"Koszty transportu:", b"0.00" + ZL),
            (enc(bt.PL["s_total"]) + b":", b"30.31" + ZL),
        ])
        self.assertIn(b'<tr></tr>\n<tr>\n<td></td>\n<td bgcolor="hdr"><font color="fhdr">'
                      b"<strong>" + enc(bt.PL["s_club"]) + b"</strong></font></td>\n"
                      b'<td bgcolor="bnam"><b>3.66</b></td>\n</tr>\n', page)

    def test_unit_price_by_flag_cena(self):
        cases = [(0, -9, b"10.00"), (0, 0, b"10.00"), (1, -9, b"8.00"), (2, -9, b"10.00"),
                 (2, 0, b"8.00"), (7, 0, b"10.00")]
        for cena, header, unit in cases:
            with self.subTest(cena=cena, header=header):
                self.shop(basket=(header, [(0, 2, 0, 2)]), look_fields=cs.look(FLAG_CENA=cena))
                self.assertEqual(rows(self.run_shop("5"))[0][3], unit + ZL)

    def test_transport_not_offered_or_out_of_range_adds_nothing(self):
        # kind 1 costs -5.00 (not offered); 7 and -1 only a hand-made basket holds
        lines = [(0, 2, 0, 1), (0, 2, 0, 7), (0, 2, 0, -1), (0, 1, 0, 0)]
        self.shop(basket=(-9, lines))
        page = self.run_shop("5")
        self.assertEqual([r[6] for r in rows(page)],
                         [b"0.00" + ZL, b"0.00" + ZL, b"0.00" + ZL, b"5.50" + ZL])
        self.assertIn((b"Koszty transportu:", b"5.50" + ZL), totals(page))

    def test_empty_basket_and_skipped_lines(self):
        cases = [
            (bt.basket_bytes(-9), 0),
            (bt.basket_bytes(-9, [(-666, 3, 0, 0), (0, 1, 0, 0)]), 1),
            (bt.basket_bytes(-9, [(0, 1, 0, 0)]) + b"\x01" * 15, 1),
        ]
        for data, count in cases:
            with self.subTest(data=data):
                self.shop(basket=None)
                with open(os.path.join(self.root, "temp", "77.tmp"), "wb") as f:
                    f.write(data)
                page = self.run_shop("5")
                self.assertEqual(len(rows(page)), count)
                if count == 0:
                    self.assertEqual([v for _, v in totals(page)], [b"0.00" + ZL] * 6)
                self.assertEqual(buttons(page), [enc(bt.PL[k]) for k in
                                                 ("for_firm", "for_person", "cancel_item")])

    def test_missing_short_or_unreadable_baskets_end_in_the_error_box(self):
        heads_end = (b'<td><b><font color="fhdr">Koszty transportu</font></b></td>\n</tr>\n')
        box = b"<table border=1  width=100% cellpadding=15"
        cases = [
            # (basket file bytes or None, client, rows before the box)
            (None, CLIENT, 0),
            (b"", CLIENT, 0),
            (b"\xf7\xff", CLIENT, 0),
            (bt.basket_bytes(-9), "abc", 0),
            (bt.basket_bytes(-9), "0", 0),
            (bt.basket_bytes(-9), "00077", 0),
        ]
        for data, client, before in cases:
            with self.subTest(data=data, client=client):
                self.shop(basket=None)
                if data is not None:
                    with open(os.path.join(self.root, "temp", "77.tmp"), "wb") as f:
                        f.write(data)
                page = self.run_shop("5", fklient=client)
                self.assertEqual(len(rows(page)), before)
                at = page.rindex(box)
                self.assertTrue(page[:at].endswith(b"</tr>\n"))
                self.assertIn(heads_end, page[:at])
                self.assertIn(b"<b>" + enc(bt.PL["io"]) + b"</b>", page[at:])
                self.assertNotIn(b"Suma:", page)
                self.assertTrue(page.endswith(b"</body></html>\n"))
                expected = [] if data is None else ["77.tmp"]
                self.assertEqual(os.listdir(os.path.join(self.root, "temp")), expected)

    def test_order_buttons_by_the_members_tax_number(self):
        firm, person = enc(bt.PL["for_firm"]), enc(bt.PL["for_person"])
        cases = [(-9, [firm, person]), (0, [person]), (1, [person]), (2, [firm]), (3, []),
                 (4, [person]), (5, [firm]), (40, [person])]
        for header, expected in cases:
            with self.subTest(header=header):
                self.shop(basket=(header, [(0, 1, 0, 0)]))
                self.assertEqual(buttons(self.run_shop("5")),
                                 expected + [enc(bt.PL["cancel_item"])])


class GoodsGoneUnderTheBasket(BasketCase):
    """a basket made before a reset shrank the goods table to three slots and
    freed slot 1: its lines of slots 1, 3 and -5 name no live goods."""

    LINES = [(0, 3, 0, 0), (3, 2, 0, 0), (1, 1, 4, 0), (2, 1, 4, 0), (-5, 1, 0, 0)]

    def setUp(self):
        super().setUp()
        self.shop(goods_records=[goods(), None, goods(name="Inny", pti_price=200)],
                  basket=(-9, self.LINES))

    def test_the_basket_page_shows_the_live_lines_with_their_totals(self):
        page = self.run_shop("5")
        self.assertNotIn(enc(bt.PL["io"]), page)
        self.assertEqual([r[:3] for r in rows(page)], [[b"0", b"Towar", b"3"],
                                                        [b"2", b"Inny", b"1"]])
        # 3 x 10.00 and 1 x 2.00 with 22 % VAT, transport 5.50 a piece
        self.assertEqual(dict(totals(page))[enc(bt.PL["s_net"])], b"32.00" + ZL)
        self.assertEqual(dict(totals(page))[enc(bt.PL["s_total"]) + b":"], b"61.04" + ZL)
        self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES))

    def test_the_cancelling_view_works_and_cards_of_gone_lines_count_for_nothing(self):
        page = self.run_shop("6", fbutton=bt.PL["cancel_item"])
        self.assertEqual([r[-1] for r in rows(page)],
                         [b"<input type=text name=0 size=3>", b"<input type=text name=3 size=3>"])
        self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES))
        card = b'name="cnumer"'
        self.assertIn(card, self.run_shop("6", fbutton=bt.PL["for_person"]))
        # the live card line cancelled, only the gone line 2 pays by card
        page = self.run_shop("6", fbutton=bt.PL["cancel_item"], **{"3": "1"})
        self.assertEqual([r[-1] for r in rows(page)], [b"<input type=text name=0 size=3>"])
        self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES[:3] + [(-666, 1, 4, 0)] +
                                                        self.LINES[4:]))
        for button in ("for_person", "for_firm"):
            self.assertNotIn(card, self.run_shop("6", fbutton=bt.PL[button]))

    def test_an_add_of_a_gone_slot_adds_nothing(self):
        for slot in (1, 3, 99, -5):
            with self.subTest(slot=slot):
                page = cs.run(self.root, "4", form=dict(fklient=CLIENT, ftowar=slot, fzamow=1,
                                                        frodzplatn=0, fkoszttrans=0,
                                                        fbutton=bt.PL["put"])).page
                self.assertNotIn(enc(bt.PL["io"]), page)
                self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES))
        # a live slot is still added
        cs.run(self.root, "4", form=dict(fklient=CLIENT, ftowar=2, fzamow=1, frodzplatn=0,
                                         fkoszttrans=0, fbutton=bt.PL["put"]))
        self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES + [(2, 1, 0, 0)]))


class Cancelling(BasketCase):
    LINES = [(0, 3, 0, 0), (0, 3, 2, 1), (0, 0, 0, 0)]

    def test_cancelling_view(self):
        self.shop(basket=(-9, self.LINES))
        page = self.run_shop("6", fbutton=bt.PL["cancel_item"])
        # every press passes the lines through: the line of 0 pieces is cancelled
        self.assertEqual(self.basket(), bt.basket_bytes(-9, self.LINES[:2] + [(-666, 0, 0, 0)]))
        self.assertIn(b"<H2>" + enc(bt.PL["cancel_title"]) + b"</H2>\n", page)
        self.assertIn(b'<td><b><font color="fhdr">' + enc(bt.PL["h_qty"]) + b"</b></td>\n"
                      b'<td><b><font color="fhdr">Rezygnacja</font></b></td>\n</tr>\n', page)
        self.assertEqual([r[-1] for r in rows(page)],
                         [b"<input type=text name=0 size=3>", b"<input type=text name=1 size=3>"])
        self.assertEqual(totals(page), [])
        self.assertEqual(buttons(page), [enc(bt.PL["new_list"]), enc(bt.PL["cancel_item"])])
        page = self.run_shop("6", english=True, fbutton="Cancel item order")
        self.assertIn(b"<H2>Cancellation </H2>\n", page)
        self.assertEqual(buttons(page), [b"New order list", b"Cancel item order"])

    def test_posted_numbers_cancel_pieces(self):
        cases = [
            # (posted fields, line 0 afterwards, quantity shown or None)
            ({"0": "2"}, (0, 1, 0, 0), b"1"),
            ({"0": "3"}, (-666, 3, 0, 0), None),
            ({"0": "5"}, (-666, 3, 0, 0), None),
            ({"0": "-1"}, (-666, 3, 0, 0), None),
            ({"0": "x"}, (0, 3, 0, 0), b"3"),
            ({}, (0, 3, 0, 0), b"3"),
        ]
        for fields, after, shown in cases:
            with self.subTest(fields=fields):
                self.shop(basket=(-9, self.LINES))
                page = self.run_shop("6", fbutton=bt.PL["new_list"], **fields)
                self.assertEqual(self.basket(), bt.basket_bytes(
                    -9, [after, self.LINES[1], (-666, 0, 0, 0)]))
                quantities = [r[2] for r in rows(page)]
                self.assertEqual(quantities, ([shown] if shown else []) + [b"3"])
                self.assertIn(b"<H2>" + enc(bt.PL["title"]) + b"</H2>\n", page)

    def test_an_unknown_button_writes_nothing_after_the_header(self):
        self.shop(basket=(-9, self.LINES))
        self.assertEqual(self.run_shop("6", fbutton="Nic"), b"")
        self.assertEqual(self.run_shop("6", fbutton=bt.EN["new_list"]), b"")


class OrderForms(BasketCase):
    def form_region(self, page):
        m = re.search(rb'<tr><td  width=99% bgcolor="bt">\n<font color="ft">\n(.*)</form>\n'
                      rb"</font>\n</td></tr></table>\n</body></html>\n$", page, re.S)
        return m.group(1) if m else None

    def full_form(self, english, firm, cards):
        t = {k: enc(v) for k, v in bt.TEXTS[english].items() if isinstance(v, str)}
        out = (b'<form action="' + ACTION[english] + (b"?f" if firm else b"?p") +
               b'" METHOD="POST">\n'
               b"<p><b>" + (t["f_firm"] if firm else t["f_person"]) + b":</b>\n"
               b'<input type=text size=42 maxlength=256 name="fnazwisko"></p>\n'
               b"<p><b>" + t["f_address"] + b":</b><br>\n" +
               t["f_street"] + b':&nbsp; &nbsp;\n<input type=text size=27 maxlength=256 '
               b'name="fulica">\n&nbsp; ' + t["f_nr"] + b':\n<input type=text size=7 '
               b'maxlength=256 name="fnr"><br>\n' + t["f_city"] + b':\n<input type=text size=24 '
               b'maxlength=256 name="fmiasto">\n&nbsp; ' + t["f_code"] + b':\n<input type=text '
               b'size=8 maxlength=256 name="fkod"></p>\n'
               b"<p><b>" + t["f_phone"] + b':</b>\n<input type=text size=29 maxlength=256 '
               b'name="ftelefon"><br><br>\n'
               b"<p><b>" + t["f_email"] + b':</b>\n<input type=text size=29 maxlength=256 '
               b'name="femail"><br><br>\n')
        if cards is not None:
            out += (b"<p><b>" + t["f_card"] + b"</b><br>\n" + t["f_type"] +
                    b' <select name="ctyp">\n' + cards + b"</select><br><br>\n" +
                    t["f_card_no"] + b' &nbsp; &nbsp;<input type=text size=29 maxlength=256 '
                    b'name="cnumer"><br><br>\n' + t["f_expiry"] +
                    b' &nbsp; <input type=text size=29 maxlength=256 name="cdata"><br><br>\n')
        if firm:
            out += (b"<b>" + t["f_document"] + b":</b><br>" + t["f_invoice"] +
                    b':\n<input type=radio name="frach" value="VAT">\n' + t["f_bill"] +
                    b':\n<input type=radio name="frach" value="rachunek uproszczony"><br><br>\n'
                    b"<b>" + t["f_nip"] + b":</b>\n"
                    b'<input type=text size=3 maxlength=3 name="fnip0">-\n'
                    b'<input type=text size=3 maxlength=3 name="fnip1">-\n'
                    b'<input type=text size=3 maxlength=3 name="fnip2">-\n'
                    b'<input type=text size=3 maxlength=3 name="fnip3"><br><br>\n')
        out += (b'<font color="#ff0000" size=4>' + t["f_warning"] + b"</font><br><br>\n"
                b'<input type="Submit" Value="' + t["f_confirm"] + b'">\n'
                b'<input type="Reset" Value="' + t["f_reset"] + b'">\n')
        return out + self.common_end(english)

    def short_form(self, english, firm):
        t = {k: enc(v) for k, v in bt.TEXTS[english].items() if isinstance(v, str)}
        out = (b"<h2>" + t["f_club"] + b"</h2>\n<form action=\"" + ACTION[english] +
               (b"?b" if firm else b"?u") + b'" METHOD="POST">\n')
        if firm:
            out += (b"<b>" + t["f_document"] + b":</b><br>\n" + t["f_invoice"] +
                    b':\n<input type=radio name="frach" value="VAT">\n' + t["f_bill"] +
                    b':\n<input type=radio name="frach" value="rachunek uproszczony"><br>\n')
        out += (b'<br><font color="#ff0000" size=4>' + t["f_warning"] + b"</font><br><br>\n"
                b'<input type="Submit" Value="' + t["f_confirm"] + b'">\n')
        return out + self.common_end(english)

    def common_end(self, english):
        return (b'<input type="button" value="' + enc(bt.TEXTS[english]["f_cancel"]) +
                b'" onClick="parent.location.href=\'http://shop.test/\'">\n'
                b"<INPUT TYPE=hidden NAME=fklient VALUE=77>\n"
                b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n<INPUT TYPE=hidden NAME=filehi "
                b"VALUE=0>\n<INPUT TYPE=hidden NAME=filelo VALUE=0>\n<INPUT TYPE=hidden "
                b"NAME=fktoryhi VALUE=0>\n<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n")

    def test_forms_by_button_card_payment_and_membership(self):
        cards = b'<option value="Visa" selected>Visa\n<option value="Mastercard">Mastercard\n'
        header = dict(pth_cardnames=["Visa", "", "Mastercard"])
        card_line, cancelled_card = (0, 1, 4, 0), (-666, 1, 4, 0)
        cases = [
            # (basket header, lines, button, english, expected form)
            (-9, [card_line], "for_firm", False, self.full_form(False, True, cards)),
            (-9, [card_line], "for_person", False, self.full_form(False, False, cards)),
            (-9, [(0, 1, 3, 0)], "for_firm", False, self.full_form(False, True, None)),
            (-9, [cancelled_card], "for_person", False, self.full_form(False, False, None)),
            (-9, [card_line], "for_firm", True, self.full_form(True, True, cards)),
            (-9, [], "for_person", True, self.full_form(True, False, None)),
            (2, [card_line], "for_firm", False, self.short_form(False, True)),
            (0, [card_line], "for_person", False, self.short_form(False, False)),
            (2, [], "for_firm", True, self.short_form(True, True)),
        ]
        for head, lines, button, english, expected in cases:
            with self.subTest(header=head, lines=lines, button=button, english=english):
                self.shop(header=header, basket=(head, lines))
                page = self.run_shop("6", english=english, fbutton=bt.TEXTS[english][button])
                self.assertEqual(self.form_region(page), expected)
                self.assertIn(b'<td bgcolor ="bt">\n<img src="http://shop.test/list1', page)

    def test_commands_8_and_9_and_a_missing_basket(self):
        self.shop(header=dict(pth_cardnames=["Visa"]), basket=(-9, [(0, 1, 4, 0)]))
        self.assertEqual(self.form_region(self.run_shop("8")), self.full_form(False, False, None))
        self.assertEqual(self.form_region(self.run_shop("9")), self.full_form(False, True, None))
        os.unlink(os.path.join(self.root, "temp", "77.tmp"))
        for command in ("8", "9"):
            page = self.run_shop(command)
            self.assertIn(b'<font color="ft">\n<table border=1  width=100% cellpadding=15', page)
            self.assertIn(b"<b>" + enc(bt.PL["io"]) + b"</b>", page)
            self.assertNotIn(b"fnazwisko", page)
            self.assertEqual(os.listdir(os.path.join(self.root, "temp")), [])


if __name__ == "__main__":
    unittest.main()
