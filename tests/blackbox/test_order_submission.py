"""Placing an order (commands "p", "u", "f", "b") with the built shop, run as
CGI processes on tables and baskets written byte by byte, with a real SMTP
server (Debian's aiosmtpd on port 25 in a private network namespace): the
mails to the shop, the customer and each producer byte for byte, the monthly
log entry, the order and order-line records at their offsets, the stock
file, the pages; the FLAG_HTML matrix, the checks of the form with their
texts, the club member's variants, card data kept out of everything but the
record, texts cut to their fields, and failures that must never end in
thanks. Expected bytes come from the documented literals (tests/pylib/
order_shop.py), never from the program's output."""

import glob
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
from order_shop import enc, money  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

SEPARATOR = b"\n" + b"-" * 50 + b"\n"
URL = b"http://shop.test/"


def message_box(text, icon, code):
    """the box of a message page and its OK button (codes 999 and 997)."""
    button = (b"<input type=\"button\" value=\"  OK  \" onClick=\"parent.location.href='" + URL +
              b"index.html'\">\n" if code == 999 else
              b"<input type=\"button\" value=\"  OK  \" onClick=\"history.go(-1)\">\n")
    return (b"<img src=\"" + URL + icon + b"\" width=\"28\" height=\"28\" align=middle> &nbsp; "
            b"&nbsp;\n<b>" + enc(text) + b"</b> &nbsp; &nbsp;</p>\n<form>\n<center>\n" + button)


def question_box(english):
    yes, no = (b"Yes", b"No") if english else (b"Tak", b"Nie")
    program = b"veske.exe" if english else b"vesk.exe"
    return (b"<img src=\"" + URL + b"msg_q.gif\" width=\"28\" height=\"28\" align=left> &nbsp; "
            b"&nbsp;\n<b>" + enc(O.T[english]["question"]) + b"</b> &nbsp; &nbsp;</p>\n"
            b"<form method=post action=/cgi-bin/shop/" + program + b"?q>\n"
            b"<center><input type=\"submit\" name=fbutton value=\"" + yes + b"\">\n"
            b"<input type=\"submit\" name=fbutton value=\"" + no + b"\"></center>\n"
            b"<input type=hidden name=fklient value=77>\n")


def lines_of_default_basket(english, shop_side=True):
    if shop_side:
        return (O.shop_line(english, 0, 3, "10.03", "2.21", 1, 0, "5.50", 0) +
                O.shop_line(english, 1, 2, "20.00", "1.40", 2, 1, "2.50", 1))
    return (O.customer_line(english, 0, 3, "10.03", "2.21", "5.50") +
            O.customer_line(english, 1, 2, "20.00", "1.40", "2.50"))


def totals(english, disc="0.70", net="70.09", vat="9.43", trans="21.50"):
    return b"".join(O.total_line(english, k, v) for k, v in
                    (("disc", disc), ("sum", net), ("vat", vat), ("trans", trans)))


class OrderCase(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sink = SmtpSink().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.sink.__exit__(None, None, None)

    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-order-")
        self.take_mails()

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def take_mails(self):
        mails = self.sink.mails()
        for name in glob.glob(os.path.join(self.sink.dir, "*.json")):
            os.unlink(name)
        return mails

    def shop(self, **kw):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        O.write_order_shop(self.root, **kw)

    def order(self, command, form, english=False):
        with O.Clock() as clock:
            r = O.submit(self.root, command, form, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        return r.page, self.take_mails(), clock

    def the_log(self, clock):
        logs = O.logs(self.root)
        self.assertEqual(len(logs), 1, logs.keys())
        name, text = logs.popitem()
        self.assertIn(name, clock.log_names())
        return text

    def assertOneOf(self, make, choices, actual):
        self.assertIn(actual, [make(c) for c in choices])

    def assertNothingDone(self, before_stock=None):
        self.assertEqual(O.orders(self.root)[1], [])
        self.assertEqual(O.lines(self.root)[1], [])
        self.assertEqual(O.stock(self.root), before_stock or [100] * 4)


class PersonAndFirm(OrderCase):
    def test_person_order_mails_log_records_and_stock_in_both_editions(self):
        for english in (False, True):
            with self.subTest(english=english):
                self.shop()
                page, mails, clock = self.order("p", O.PERSON, english)
                t = O.T[english]
                self.assertIn(message_box(t["thanks"], b"msg_i.gif", 999), page)
                # the shop, the customer, then the one producer with an address
                self.assertEqual([m["rcpt_tos"] for m in mails],
                                 [[O.SHOP_MAIL], ["anna@k.test"], ["kowal@f1.test",
                                                                    "biuro@f1.test"]])
                for m in mails:
                    self.assertEqual(m["mail_from"], O.SHOP_MAIL)
                d = O.posted(O.PERSON)
                block = O.customer_block(english, False, d)
                total = O.total_line(english, "total", "100.32")
                kind = enc(t["kind_person"])
                head, body = O.mail_body(mails[0])
                self.assertEqual(head, O.mail_head(O.SHOP_MAIL.encode()))
                rest = lines_of_default_basket(english) + totals(english) + total + block
                self.assertOneOf(lambda n: kind + n + rest, clock.number_lines(), body)
                head, body = O.mail_body(mails[1])
                self.assertEqual(head, O.mail_head(b"anna@k.test"))
                self.assertOneOf(lambda n: enc(t["confirm"]) + n +
                                 lines_of_default_basket(english, False) + totals(english) +
                                 total + b"\n" + enc(t["thanks"]), clock.number_lines(), body)
                head, body = O.mail_body(mails[2])
                # the "To:" line names the first address only
                self.assertEqual(head, O.mail_head(b"kowal@f1.test"))
                self.assertOneOf(lambda n: kind + n +
                                 O.shop_line(english, 0, 3, "10.03", "2.21", 1, 0, "5.50", 0) +
                                 block, clock.number_lines(), body)
                # the log: the kind text, the number line, the date line, the shop's text
                log = self.the_log(clock)
                self.assertIn(log, [kind + n + dl + rest + SEPARATOR
                                    for n in clock.number_lines() for dl in clock.date_lines()])

                header, records = O.orders(self.root)
                self.assertEqual((header["itemsnum"], header["LastUsedID"]), (1, 0))
                rec = records[0]
                self.assertTrue(clock.start <= rec["pzi_date"] <= clock.end)
                self.assertTrue(clock.start <= rec["stamp"] <= clock.end)
                self.assertEqual(rec["pzi_nrlen"], len(clock.number_lines()[0]))
                expected = dict(numid=0, ID=-1, pzi_kind=kind, pzi_rabat=70, pzi_rabatklub=0,
                                pzi_netto=7009, pzi_vat=943, pzi_transport=2150,
                                pzi_total=10032, pzi_firm=0, pzi_member=-9,
                                pzi_name=b"Anna Nowak",
                                pzi_address=enc("Lipowa 7 30-001 Krak\u00f3w"),
                                pzi_phone=b"12 345", pzi_email=b"anna@k.test",
                                pzi_nip=b"0-0-0-0", pzi_card=b"")
                self.assertEqual({k: rec[k] for k in expected}, expected)
                _, lines = O.lines(self.root)
                self.assertEqual(
                    [(l["numid"], l["ID"], l["pei_order"], l["pei_towar"], l["pei_qty"],
                      l["pei_rodzpl"], l["pei_rodztr"]) for l in lines],
                    [(0, -1, -1, 0, 3, 0, 0), (1, -2, -1, 1, 2, 1, 1)])
                self.assertEqual(O.stock(self.root), [97, 98, 100, 100])
                self.assertEqual(O.read(self.root, "temp/77.tmp"),
                                 O.raw_basket(-9, O.LINES))
                self.assertEqual(sorted(glob.glob(os.path.join(self.root, "*.lck"))), [])

    def test_second_order_takes_the_next_temporary_keys(self):
        self.shop()
        for _ in range(2):
            self.order("p", O.PERSON)
        _, records = O.orders(self.root)
        _, lines = O.lines(self.root)
        self.assertEqual([r["ID"] for r in records], [-1, -2])
        self.assertEqual([(l["ID"], l["pei_order"]) for l in lines],
                         [(-1, -1), (-2, -1), (-3, -2), (-4, -2)])
        self.assertEqual(O.stock(self.root), [94, 96, 100, 100])
        log = list(O.logs(self.root).values())[0]
        self.assertEqual(log.count(SEPARATOR), 2)

    def test_firm_order_with_vat_asks_about_printouts(self):
        for english in (False, True):
            with self.subTest(english=english):
                self.shop()
                page, mails, clock = self.order("f", O.FIRM, english)
                self.assertIn(question_box(english), page)
                # the customer's mail goes first, then the shop's
                self.assertEqual([m["rcpt_tos"][0] for m in mails],
                                 ["anna@k.test", O.SHOP_MAIL, "kowal@f1.test"])
                t = O.T[english]
                d = O.posted(O.FIRM)
                block = O.customer_block(english, True, d, nip=b"1234")
                total = O.total_line(english, "total", "100.32")
                kind = enc(t["kind_firm"])
                _, body = O.mail_body(mails[1])
                self.assertOneOf(lambda n: kind + n + lines_of_default_basket(english) +
                                 totals(english) + total + block, clock.number_lines(), body)
                _, body = O.mail_body(mails[2])
                self.assertOneOf(lambda n: kind + n +
                                 O.shop_line(english, 0, 3, "10.03", "2.21", 1, 0, "5.50", 0) +
                                 total + block, clock.number_lines(), body)
                rec = O.orders(self.root)[1][0]
                self.assertEqual((rec["pzi_firm"], rec["pzi_nip"], rec["pzi_kind"]),
                                 (1, b"1 2 3 4", kind))
                self.assertEqual(rec["pzi_name"], b"Nowak sp.")

    def test_firm_bill_accepts_negative_tax_groups_and_ends_in_thanks(self):
        self.shop()
        form = dict(O.FIRM, frach="rachunek uproszczony", fnip0="-1", fnip2="-3")
        page, mails, _ = self.order("f", form)
        self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
        rec = O.orders(self.root)[1][0]
        self.assertEqual(rec["pzi_nip"], b"-1 2 -3 4")
        _, body = O.mail_body(mails[1])
        self.assertTrue(body.endswith(b"Dokument do wystawienia: rachunek uproszczony\n" +
                                      b"\nKLIENT\n" + body.split(b"\nKLIENT\n")[1]))
        self.assertTrue(body.endswith(b"(podany adres e-mail mo\xbfe by\xe6 z\xb3y)\n"
                                      b"NIP: -12-34\n"))

    def test_person_without_email_gets_no_mail_and_no_note(self):
        self.shop()
        page, mails, _ = self.order("p", dict(O.PERSON, femail=""))
        self.assertEqual([m["rcpt_tos"][0] for m in mails], [O.SHOP_MAIL, "kowal@f1.test"])
        _, body = O.mail_body(mails[0])
        self.assertTrue(body.endswith(b"\nTelefon: 12 345\nE-Mail: \n"))


class FlagMatrix(OrderCase):
    def test_flag_html_bits_for_records_stock_and_mails(self):
        shop, customer, producer = O.SHOP_MAIL, "anna@k.test", "kowal@f1.test"
        cases = [
            # (bits, command, records stored, stock lowered, mails to)
            (0, "p", False, False, []),
            (0, "f", True, False, []),
            (0x40, "p", False, False, [shop]),
            (0x200, "p", False, False, [customer]),
            (0x100, "p", False, False, [producer]),
            (0x80, "p", True, False, []),
            (0x1000, "p", False, True, []),
            (0x1000 | 0x80, "f", True, True, []),
            (0x40 | 0x100 | 0x200, "f", True, False, [customer, shop, producer]),
        ]
        for bits, command, stored, lowered, to in cases:
            with self.subTest(bits=hex(bits), command=command):
                self.shop(look_changes=dict(FLAG_HTML=bits))
                form = O.FIRM if command == "f" else O.PERSON
                page, mails, clock = self.order(command, form)
                self.assertEqual([m["rcpt_tos"][0] for m in mails], to)
                self.assertEqual(len(O.orders(self.root)[1]), 1 if stored else 0)
                self.assertEqual(len(O.lines(self.root)[1]), 2 if stored else 0)
                self.assertEqual(O.stock(self.root), [97, 98, 100, 100] if lowered else [100] * 4)
                # the log gets the whole text whatever is sent
                log = self.the_log(clock)
                self.assertIn(O.total_line(False, "total", "100.32"), log)
                self.assertTrue(log.endswith(SEPARATOR))
                if command == "p":
                    self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
                else:
                    self.assertIn(question_box(False), page)


class FormChecks(OrderCase):
    def test_refused_forms_store_subtract_and_send_nothing(self):
        not_filled, bad_nip = O.PL["not_filled"], O.PL["bad_nip"]
        cases = [("p", dict(O.PERSON, **{k: ""}), not_filled)
                 for k in ("fnazwisko", "fulica", "fnr", "fmiasto", "fkod", "ftelefon")]
        cases += [("p", dict(O.PERSON, femail=bad), not_filled) for bad in (
            "a b@k.test", "a@k.test,b@k.test", "a@k.test;b@k.test", "<a@k.test>",
            "a@k.test>\r\nRCPT TO:<x@y.test", "a@k.test\n", "a\t@k.test")]
        cases += [
            ("p", dict(O.PERSON, ctyp="Visa"), not_filled),
            ("p", dict(O.PERSON, ctyp="Visa", cnumer="4111"), not_filled),
            ("f", {k: v for k, v in O.FIRM.items() if k != "frach"}, not_filled),
            ("f", dict(O.FIRM, fnip3="-1"), bad_nip),
            ("f", dict(O.FIRM, fnip0="-7", fnazwisko=""), not_filled),
            ("b", {}, not_filled),
        ]
        for command, form, text in cases:
            with self.subTest(command=command, form=form):
                self.shop(basket=(2 if command == "b" else -9, O.LINES))
                page, mails, clock = self.order(command, form)
                self.assertIn(message_box(text, b"msg_s.gif", 997), page)
                self.assertEqual(mails, [])
                self.assertNothingDone()
                self.assertEqual(self.the_log(clock), SEPARATOR)

    def test_english_messages(self):
        self.shop()
        page, _, _ = self.order("p", dict(O.PERSON, fkod=""), english=True)
        self.assertIn(message_box(O.EN["not_filled"], b"msg_s.gif", 997), page)
        page, _, _ = self.order("f", dict(O.FIRM, fnip1="-2"), english=True)
        self.assertIn(message_box(O.EN["bad_nip"], b"msg_s.gif", 997), page)


class ClubMember(OrderCase):
    def test_member_person_order_takes_the_club_record(self):
        self.shop(basket=(2, O.LINES))
        page, mails, clock = self.order("u", {})
        self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
        self.assertEqual([m["rcpt_tos"][0] for m in mails], [O.SHOP_MAIL, "kowal@f1.test"])
        d = dict(name=b"Jan Klubowy", street=b"Polna 1", nr=b"", city=b"", code=b"",
                 phone=b"601", email=b"", frach=b"")
        # CLUB 3.67 (10 % of 30.09 + 6.63) comes off before the rate is chosen
        expected_tail = (b"\n" + O.total_line(False, "club", "3.67") +
                         totals(False, disc="0.66") + O.total_line(False, "total", "96.69") +
                         O.customer_block(False, False, d))
        _, body = O.mail_body(mails[0])
        self.assertTrue(body.endswith(lines_of_default_basket(False) + expected_tail))
        rec = O.orders(self.root)[1][0]
        expected = dict(pzi_member=55, pzi_rabatklub=367, pzi_rabat=66, pzi_total=9669,
                        pzi_name=b"Jan Klubowy", pzi_address=b"Polna 1   ", pzi_phone=b"601",
                        pzi_email=b"", pzi_nip=b"0-0-0-0", pzi_firm=0)
        self.assertEqual({k: rec[k] for k in expected}, expected)

    def test_member_firm_order_with_its_tax_number(self):
        self.shop(basket=(2, O.LINES))
        page, mails, _ = self.order("b", dict(frach="VAT"), english=True)
        self.assertIn(question_box(True), page)
        _, body = O.mail_body(mails[0])
        self.assertTrue(body.endswith(b"E-Mail: \nNIP: 111-222\n"))
        rec = O.orders(self.root)[1][0]
        self.assertEqual((rec["pzi_nip"], rec["pzi_member"], rec["pzi_firm"]),
                         (b"111-222", 55, 1))
        self.assertEqual(rec["pzi_kind"], b"company     ")


    def test_member_commands_on_a_basket_of_no_member_store_and_send_nothing(self):
        # an ordinary basket, a free club slot, a slot past the club file
        for command in ("u", "b"):
            for header in (-9, 1, 7):
                with self.subTest(command=command, header=header):
                    self.shop(basket=(header, O.LINES))
                    page, mails, clock = self.order(command, dict(frach="VAT"))
                    self.assertIn(message_box(O.PL["io"], b"msg_s.gif", 999), page)
                    self.assertEqual(mails, [])
                    self.assertNothingDone()
                    self.assertEqual(self.the_log(clock), SEPARATOR)


class GoodsGone(OrderCase):
    def test_lines_of_goods_a_reset_took_away_are_not_ordered(self):
        # the goods table shrank to three slots and freed slot 1 under the basket
        goods = [O.GOODS[0], None, O.GOODS[2]]
        self.shop(goods=goods, basket=(-9, [(0, 3, 0, 0), (1, 2, 1, 1), (3, 1, 0, 0),
                                            (2, 4, 0, 0), (-5, 1, 0, 0)]))
        page, mails, clock = self.order("p", O.PERSON)
        self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
        self.assertEqual([(l["pei_towar"], l["pei_qty"]) for l in O.lines(self.root)[1]],
                         [(0, 3), (2, 4)])
        self.assertEqual(O.stock(self.root), [97, 100, 96])
        _, body = O.mail_body(mails[0])
        self.assertEqual(body.count(b"\n----\n"), 2)
        self.assertEqual(O.orders(self.root)[1][0]["pzi_netto"], 3009 + 600)


class RecordTexts(OrderCase):
    def test_line_breaks_in_form_fields_become_blanks(self):
        self.shop()
        form = dict(O.PERSON, fnazwisko="Anna\r\nRCPT TO:<x@evil.test>", fulica="Lip\nowa",
                    fnr="7\r", fmiasto="\nKrak\u00f3w", fkod="30\r\n001", ftelefon="12\n345",
                    ctyp="Vi\nsa", cnumer="41\r\n11", cdata="12/\n30")
        page, mails, clock = self.order("p", form)
        self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
        log = self.the_log(clock)
        # the form intake makes a posted CR LF one LF, and so one blank
        self.assertIn(b"\nAnna RCPT TO:<x@evil.test>\nul. Lip owa 7 \n30 001  Krak\xf3w\n", log)
        self.assertIn(b"\nTelefon: 12 345\n", log)
        for m in mails:
            self.assertNotIn(b"\r\nRCPT", m["content"])
            self.assertNotIn(b"\nRCPT", m["content"])
        rec = O.orders(self.root)[1][0]
        self.assertEqual(rec["pzi_name"], b"Anna RCPT TO:<x@evil.test>")
        self.assertEqual(rec["pzi_address"], b"Lip owa 7  30 001  Krak\xf3w")
        self.assertEqual(rec["pzi_card"], b"Vi sa 41 11 12/ 30")

    def test_card_data_go_into_the_record_and_nowhere_else(self):
        self.shop()
        form = dict(O.PERSON, ctyp="Visa", cnumer="4111222233334444", cdata="12/30")
        page, mails, clock = self.order("p", form)
        rec = O.orders(self.root)[1][0]
        self.assertEqual(rec["pzi_card"], b"Visa 4111222233334444 12/30")
        for text in [page, self.the_log(clock)] + [m["content"] for m in mails]:
            self.assertNotIn(b"4111222233334444", text)
            self.assertNotIn(b"12/30", text)

    def test_long_texts_are_cut_to_their_fields(self):
        self.shop()
        form = dict(O.PERSON, fnazwisko="N" * 300, fulica="U" * 300, ftelefon="7" * 300,
                    femail="e" * 250 + "@k.test")
        self.order("p", form)
        data = O.read(self.root, "zamowienia/data.zam")
        rec = data[16:16 + 1696]
        self.assertEqual(rec[84:84 + 250], b"N" * 248 + b"\0\0")
        self.assertEqual(rec[334:334 + 250], (b"U" * 255 + b" 7 30-001")[:249] + b"\0")
        self.assertEqual(rec[584:584 + 30], b"7" * 28 + b"\0\0")
        self.assertEqual(rec[614:614 + 64], b"e" * 62 + b"\0\0")
        self.assertEqual(rec[678:694], b"0-0-0-0" + b"\0" * 9)


class Failures(OrderCase):
    def test_unreachable_mail_server_keeps_the_stored_order_and_thanks(self):
        self.shop(look_changes=dict(FLAG_HTML=O.ALL_BITS))
        self.sink.__exit__(None, None, None)
        try:
            page, _, clock = self.order("p", O.PERSON)
        finally:
            type(self).sink = SmtpSink().__enter__()
        # the order is stored: the owner collects it, so the customer is thanked
        self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
        self.assertNotIn(enc(O.PL["io"]), page)
        self.assertEqual(len(O.orders(self.root)[1]), 1)
        self.assertEqual(O.orders(self.root)[1][0]["pzi_total"], 10032)
        self.assertEqual(O.stock(self.root), [97, 98, 100, 100])
        self.assertTrue(self.the_log(clock).endswith(O.total_line(False, "total", "100.32") +
                                                     O.customer_block(False, False,
                                                                      O.posted(O.PERSON)) +
                                                     SEPARATOR))
        # each of the three mails tried, each failure logged with the order's number
        errors = O.read(self.root, "error.log").split(b"\n")
        self.assertEqual(errors[-1], b"")
        self.assertEqual(len(errors), 7)
        for number, failure, to in zip(errors[0:6:2], errors[1:6:2],
                                       (O.SHOP_MAIL, "anna@k.test", "kowal@f1.test, biuro@f1.test")):
            self.assertIn(number + b"\n\n", clock.number_lines())
            self.assertEqual(failure, b"Email error : Can't connect to mailserver: " + to.encode())
        self.assertEqual(glob.glob(os.path.join(self.root, "*.lck")), [])

    def test_a_person_order_without_records_whose_shop_mail_fails_is_an_io_error(self):
        # nothing stored and the shop's mail lost: the order has reached nobody
        self.shop(look_changes=dict(FLAG_HTML=O.ALL_BITS & ~0x80))
        self.sink.__exit__(None, None, None)
        try:
            page, _, _ = self.order("p", O.PERSON)
        finally:
            type(self).sink = SmtpSink().__enter__()
        self.assertIn(enc(O.PL["io"]), page)
        self.assertNotIn(enc(O.PL["thanks"]), page)

    def test_a_refused_recipient_after_storing_leaves_the_other_mails_and_thanks(self):
        refused = "odmowa@refused.test"
        kowal = ["kowal@f1.test", "biuro@f1.test"]
        cases = [
            # (where, command, the mails that still arrive); a producer's mail
            # still goes to its other, accepted address
            ("shop", "p", [["anna@k.test"], kowal]),
            ("customer", "p", [[O.SHOP_MAIL], kowal]),
            ("producer", "p", [[O.SHOP_MAIL], ["anna@k.test"], kowal[:1]]),
            ("shop", "f", [["anna@k.test"], kowal]),
            ("customer", "f", [[O.SHOP_MAIL], kowal]),
            ("producer", "f", [["anna@k.test"], [O.SHOP_MAIL], kowal[:1]]),
        ]
        for where, command, arrived in cases:
            with self.subTest(where=where, command=command):
                firms = [dict(f) if f else f for f in O.FIRMS]
                if where == "producer":
                    firms[1]["pfi_email2"] = refused
                self.shop(firms=firms, net_changes=dict(PMAILTO=refused) if where == "shop" else None)
                form = dict(O.FIRM if command == "f" else O.PERSON)
                if where == "customer":
                    form["femail"] = refused
                page, mails, clock = self.order(command, form)
                if command == "f":
                    self.assertIn(question_box(False), page)
                else:
                    self.assertIn(message_box(O.PL["thanks"], b"msg_i.gif", 999), page)
                self.assertNotIn(enc(O.PL["io"]), page)
                self.assertEqual([m["rcpt_tos"] for m in mails], arrived)
                self.assertEqual(len(O.orders(self.root)[1]), 1)
                self.assertEqual(len(O.lines(self.root)[1]), 2)
                self.assertTrue(self.the_log(clock).endswith(SEPARATOR))
                # the order, the refused recipient and the server's own words
                self.assertOneOf(lambda n: n[:-1] + b"Email error : Refused by server: " +
                                 refused.encode() + b": 550 error: no such mailbox\n",
                                 clock.number_lines(), O.read(self.root, "error.log"))
                self.assertEqual(glob.glob(os.path.join(self.root, "*.lck")), [])

    def test_order_files_that_cannot_be_opened_stop_before_anything(self):
        for what in ("no directory", "foreign file"):
            with self.subTest(what):
                self.shop()
                if what == "no directory":
                    shutil.rmtree(os.path.join(self.root, "zamowienia"))
                else:
                    with open(os.path.join(self.root, "zamowienia", "elem.zam"), "wb") as f:
                        f.write(b"\x07\0\0\0" + b"\0" * 12)
                page, mails, clock = self.order("f", O.FIRM)
                self.assertIn(message_box(O.PL["io"], b"msg_s.gif", 999), page)
                self.assertEqual(mails, [])
                self.assertEqual(O.stock(self.root), [100] * 4)
                self.assertEqual(self.the_log(clock), SEPARATOR)
                self.assertEqual(glob.glob(os.path.join(self.root, "*.lck")), [])

    def test_a_line_file_counting_lines_past_its_end_is_brought_down(self):
        # A copy of the running shop can hold a line file whose header was
        # read after an append raised its count, and its length before the
        # line was written: no key could be found in it, and every checkout
        # failed. Taking the order locks brings the count down to the file,
        # named in error.log, and the order is stored. (A line that cannot be
        # written is the size-limit test below.)
        self.shop()
        layouts.write_table_file(os.path.join(self.root, "zamowienia", "data.zam"), "zamowienie")
        layouts.write_table_file(os.path.join(self.root, "zamowienia", "elem.zam"), "elemzam",
                                 header=dict(itemsnum=70000000))
        page, mails, clock = self.order("p", O.PERSON)
        self.assertIn(enc(O.PL["thanks"]), page)
        self.assertEqual(O.read(self.root, "error.log"),
                         b"Naglowek pliku zamowienia/elem.zam liczyl 70000000 rekordow, "
                         b"a plik miesci 0: poprawiono\n")
        data = O.read(self.root, "zamowienia/elem.zam")
        header, lines = layouts.read_table_file("elemzam", data)
        self.assertEqual(header["itemsnum"], len(lines))
        sizes = layouts.LAYOUTS["elemzamhdr"].size, layouts.LAYOUTS["elemzamitem"].size
        self.assertEqual(len(data), sizes[0] + len(lines) * sizes[1])
        self.assertTrue(lines)
        order = O.orders(self.root)[1][0]["ID"]
        self.assertEqual([line["pei_order"] for line in lines], [order] * len(lines))
        self.assertEqual(glob.glob(os.path.join(self.root, "*.lck")), [])

    def test_a_line_write_failing_at_any_line_leaves_the_files_as_they_were(self):
        # the new order reuses a free slot of the order file; the line file
        # ends past the order file, so a file size limit lets exactly the
        # lines before the failing one be written
        basket = [(0, 3, 0, 0), (-666, 1, 0, 0), (1, 2, 1, 1), (2, 4, 0, 0)]
        old_order = dict(ID=5, stamp=100, pzi_total=1)
        old_lines = [dict(ID=i + 1, stamp=100, pei_order=5, pei_towar=3, pei_qty=1)
                     for i in range(120)]
        for command in ("p", "f"):
            for stored in (0, 1, 2):
                with self.subTest(command=command, failing_line=stored):
                    self.shop(basket=(-9, basket))
                    layouts.write_table_file(os.path.join(self.root, "zamowienia", "data.zam"),
                                             "zamowienie", records=[old_order, None])
                    elem = layouts.write_table_file(
                        os.path.join(self.root, "zamowienia", "elem.zam"), "elemzam",
                        records=old_lines)
                    before = self.order_files()
                    form = O.FIRM if command == "f" else O.PERSON
                    with O.Clock() as clock:
                        r = self.submit_limited(command, form, len(elem) + 32 * stored)
                    self.assertIn(message_box(O.PL["io"], b"msg_s.gif", 999), r.page)
                    self.assertEqual(self.take_mails(), [])
                    self.assertEqual(self.order_files(), before)
                    self.assertEqual(self.the_log(clock), SEPARATOR)
                    self.assertEqual(glob.glob(os.path.join(self.root, "*.lck")), [])
                    # with room for every line the same order is stored whole
                    page, _, _ = self.order(command, form)
                    self.assertNotIn(enc(O.PL["io"]), page)
                    self.assertEqual(O.stock(self.root), [97, 98, 96, 100])
                    self.assertEqual([l["pei_towar"] for l in O.lines(self.root)[1][120:]],
                                     [0, 1, 2])

    def order_files(self):
        return [O.read(self.root, n) for n in ("zamowienia/data.zam", "zamowienia/elem.zam",
                                               "baza/dafault.dam")]

    def submit_limited(self, command, form, limit):
        """the order with writes past limit bytes of any file refused (EFBIG)."""
        fields = dict(fklient=O.CLIENT)
        fields.update(form)
        argv, env, body = cgirun.cgi_request(cs.program(False), query=command, method="POST",
                                             form=fields, extra_env={"TZ": "UTC"})

        def limited():
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        proc = subprocess.run(argv, cwd=self.root, env=env, input=body, capture_output=True,
                              timeout=60, preexec_fn=limited)
        r = cgirun.split_output(proc.returncode, proc.stdout, proc.stderr)
        self.assertEqual(r.status, 0, r.stderr)
        return r

    def test_missing_basket_or_client(self):
        for client, basket in ((77, None), (0, (-9, O.LINES)), ("77x", (-9, O.LINES))):
            with self.subTest(client=client):
                self.shop(basket=basket)
                with O.Clock() as clock:
                    r = O.submit(self.root, "p", O.PERSON, client=client)
                self.assertIn(message_box(O.PL["io"], b"msg_s.gif", 999), r.page)
                self.assertEqual(self.take_mails(), [])
                self.assertNothingDone()
                self.assertEqual(self.the_log(clock), SEPARATOR)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_ORDER_NETNS")
    unittest.main()
