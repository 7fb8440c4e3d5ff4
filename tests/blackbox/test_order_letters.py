"""What an order's mails say, in the built shop run as CGI processes with a
real SMTP server (Debian's aiosmtpd on port 25 in a private network
namespace): the texts the manager stored in Windows-1250 - goods names, the
producer's name, a club member's name, address, phone and tax number - reach
every mail of both editions as ISO-8859-2 bytes, as the mails declare, while
the records keep what was stored; and a firm's tax number keeps the zeros the
customer typed, in the order record and the mails. Expected bytes are
written here from the letters, never taken from the program's output."""

import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import netns  # noqa: E402
import order_shop as O  # noqa: E402
from order_shop import enc  # noqa: E402
from test_order_submission import OrderCase  # noqa: E402

# the six letters whose bytes differ, and one that does not
GOODS_PL = "\u015aliwka z\u0105bkowana"          # Śliwka ząbkowana
GOODS_EN = "Spade \u015bwi\u0105teczna \u0179d\u017ab\u0142o"   # Spade świąteczna Źdźbło
PRODUCER = "Zielony Zak\u0105tek"                 # Zielony Zakątek
MEMBER = dict(ID=55, phi_login="luk", phi_name="\u0141ukasz \u015aliwa",
              phi_address="\u015awi\u0119tokrzyska 5", phi_phone="22 \u015b\u0105 1",
              phi_nip="779-000-01-02 \u0104")


def shop_with_letters():
    goods = [dict(O.GOODS[0], name=GOODS_PL, name2=GOODS_EN)] + O.GOODS[1:]
    firms = list(O.FIRMS)
    firms[1] = dict(firms[1], name=PRODUCER)
    members = [None, None, MEMBER]
    return dict(goods=goods, firms=firms, members=members)


class Letters(OrderCase):
    def test_record_texts_reach_every_mail_in_iso_8859_2(self):
        # (edition, command, form, basket header, texts each recipient's mail carries)
        def member_texts(english):
            street = O.T[english]["street"] + " " + MEMBER["phi_address"]
            return [MEMBER["phi_name"], street, MEMBER["phi_phone"]]

        cases = [
            (english, command, form, header, {
                "anna@k.test": [goods],
                O.SHOP_MAIL: [goods, PRODUCER] + extra,
                "kowal@f1.test": [goods, PRODUCER] + extra,
            })
            for english, goods in ((False, GOODS_PL), (True, GOODS_EN))
            for command, form, header, extra in (
                ("f", O.FIRM, -9, []),
                ("p", O.PERSON, -9, []),
                ("u", {}, 2, member_texts(english)),
                ("b", dict(frach="VAT"), 2, member_texts(english) + ["NIP: " + MEMBER["phi_nip"]]),
            )
        ]
        for english, command, form, header, wanted in cases:
            with self.subTest(english=english, command=command):
                self.shop(basket=(header, O.LINES), **shop_with_letters())
                _, mails, _ = self.order(command, form, english)
                got = {m["rcpt_tos"][0]: O.mail_body(m)[1] for m in mails}
                # a member orders without a customer mail: the club record has no address
                self.assertEqual(set(got), set(wanted) - ({"anna@k.test"} if header == 2 else set()))
                for to, body in got.items():
                    for text in wanted[to]:
                        self.assertIn(enc(text), body, to)
                        if text.encode("cp1250") != enc(text):
                            self.assertNotIn(text.encode("cp1250"), body, to)
                rec = O.orders(self.root)[1][0]
                if header == 2:
                    # the record keeps the club record's bytes as the manager stored them
                    self.assertEqual(rec["pzi_name"], MEMBER["phi_name"].encode("cp1250"))
                    self.assertEqual(rec["pzi_phone"], MEMBER["phi_phone"].encode("cp1250"))

    def test_tax_numbers_keep_the_zeros_typed(self):
        cases = [
            # (document, fnip0..fnip3 as typed, record, mail)
            ("VAT", ("779", "000", "01", "02"), b"779 000 01 02", b"7790000102"),
            ("VAT", ("123", "456", "78", "90"), b"123 456 78 90", b"1234567890"),
            ("VAT", ("526", "104", "08", "28"), b"526 104 08 28", b"5261040828"),
            ("VAT", ("", "+007", " 12", "3x"), b"0 007 12 3", b"0007123"),
            # a value beyond int is written as read; the record cuts at its field
            ("VAT", ("0", "-0", "00", "99999999999"), b"0 0 00 21474836", b"00002147483647"),
            ("rachunek uproszczony", ("-05", "1", "-2", "3"), b"-05 1 -2 3", b"-051-23"),
        ]
        for document, groups, record, mail in cases:
            with self.subTest(groups=groups):
                self.shop()
                form = dict(O.FIRM, frach=document, **{"fnip%d" % i: g for i, g in enumerate(groups)})
                _, mails, _ = self.order("f", form)
                self.assertEqual(O.orders(self.root)[1][0]["pzi_nip"], record)
                bodies = {m["rcpt_tos"][0]: O.mail_body(m)[1] for m in mails}
                for to in (O.SHOP_MAIL, "kowal@f1.test"):
                    self.assertTrue(bodies[to].endswith(b"\nNIP: " + mail + b"\n"), to)

    def test_a_negative_group_of_a_vat_request_is_refused_and_minus_zero_is_zero(self):
        for groups, refused in ((("779", "000", "01", "-02"), True), (("-1", "0", "0", "0"), True),
                                (("779", "-000", "01", "02"), False)):
            with self.subTest(groups=groups):
                self.shop()
                form = dict(O.FIRM, **{"fnip%d" % i: g for i, g in enumerate(groups)})
                page, mails, _ = self.order("f", form)
                self.assertEqual(enc(O.PL["bad_nip"]) in page, refused)
                if refused:
                    self.assertEqual(mails, [])
                    self.assertNothingDone()
                else:
                    self.assertEqual(O.orders(self.root)[1][0]["pzi_nip"], b"779 000 01 02")

if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_ORDER_LETTERS_NETNS")
    unittest.main()
