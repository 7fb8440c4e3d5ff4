"""The customer club's login (commands "a" and "j"), member page ("K") and
sign-up pages ("l", "k", "r", "o") of the built shop, run as CGI processes on
club-member tables written byte by byte, in both editions: which logins are
let in, the exit status of a refusal, the member slot in the new client's
basket header and no basket for a refused visitor, the pages byte for byte,
and a member's walk from the member page to club prices on the goods list and
the goods card and to the member's short order form."""

import os
import re
import shutil
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import basket_texts as bt  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import club_texts as ct  # noqa: E402
import framepages  # noqa: E402
import layouts  # noqa: E402
from club_texts import CLUB, PROGRAM, URL, enc  # noqa: E402

COUNTER = "7"


def unterminated_member():
    """slot 6: a password filling its whole field, without a terminator."""
    rec = bytearray(layouts.pack("happyklitem", numid=6, ID=10, phi_login="bezkonca"))
    rec[172:188] = b"abcdefghijklmnop"
    return bytes(rec)


MEMBERS = [
    dict(phi_login="anna", phi_password="kot", ID=5, phi_nip="0"),
    dict(phi_login="jan", phi_password="tajne1234567", ID=6, phi_nip="123"),
    None,
    dict(phi_login="nowy", phi_password="haslo", ID=0),
    dict(phi_login="x" * 31, phi_password="dlugi", ID=8),
    dict(phi_login="pelne", phi_password="abcdefghijklmno", ID=9),
    unterminated_member(),
    dict(phi_login="pusty", phi_password="", ID=11),
]

GOODS = [dict(name="Grabie", name2="Rake", pti_branza=2, pti_price=1250, pti_price2=1000,
              pti_vat=2200, pti_rodztr=[0, -1, -1, -1, -1], pti_rodzpl=b"0")]


def whole_page(english, region, head=None):
    """page head without banners, the plain tab bar, then region."""
    return framepages.page_head(english, URL, head) + ct.plain_tabs(english) + region


def fklients(page):
    return re.findall(rb'(?i)name="?fklient"? value=(-?\d+)>', page)


class ClubCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-club-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, members=MEMBERS, **kw):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        kw.setdefault("look_fields", cs.look(FLAG=0x2 | 0x80 | 0x100, FLAG_CENA=2))
        cs.write_shop(self.root, groups=[dict(name="Narz\u0119dzia", name2="Tools")],
                      goods=GOODS, **kw)
        layouts.write_table_file(os.path.join(self.root, "baza", "dafault.dak"), "happykl",
                                 records=members)
        with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
            f.write(COUNTER)

    def run_shop(self, query, form=None, english=False, status=0):
        r = cs.run(self.root, query, form=form, english=english)
        self.assertEqual(r.status, status, r.stderr)
        self.assertEqual(r.header, framepages.HEADER)
        return r.page

    def baskets(self):
        out = {}
        for name in os.listdir(os.path.join(self.root, "temp")):
            with open(os.path.join(self.root, "temp", name), "rb") as f:
                out[name] = f.read()
        return out

    def counter(self):
        with open(os.path.join(self.root, "baza", "lclient.dat")) as f:
            return f.read()

    def login(self, login, password, english=False, status=0, **extra):
        form = dict(fnazwa=login, fhaslo=password)
        form.update(extra)
        return self.run_shop("j", form=form, english=english, status=status)

    def member_client(self, login="anna", password="kot", english=False):
        """logs in; the new client number."""
        page = self.login(login, password, english=english)
        clients = set(fklients(page))
        self.assertEqual(len(clients), 1, page)
        return int(clients.pop())


def member_region(english, client, rotation=ct.rotation()):
    t = CLUB[english]
    return (ct.framed(t["member_title"]) +
            b"<form method=post action=" + PROGRAM[english] + b"?K>\n"
            b"<center>&nbsp; &nbsp; &nbsp;<input type=\"submit\" name=\"fbutton\" value=\"" +
            enc(t["enter"]) + b"\">&nbsp; &nbsp; &nbsp;\n"
            b"<input type=\"submit\" name=\"fbutton\" value=\"" + enc(t["change"]) +
            b"\">&nbsp; &nbsp; &nbsp;</center>\n"
            b"<input type=hidden name=\"fklient\" value=%d>\n" % client +
            ct.framed_end(rotation))


def refusal_page(english):
    return whole_page(english, ct.MAIN_TABLE + ct.message(
        english, CLUB[english]["bad_password"], b"msg_n.gif", ct.ok_start()) +
        ct.rotation() + b"</form>\n" + ct.BOX_END + b"</td></tr></table>\n")


class Login(ClubCase):
    def test_login_table_in_both_editions(self):
        cases = [
            # (login, password, member slot or None for a refusal)
            ("anna", "kot", 0),
            ("jan", "tajne1234567", 1),
            ("jan", "tajne123", None),             # its first eight characters only
            ("jan", "tajne123XXXX", None),         # the same first eight characters
            ("jan", "taXne1234567", None),
            ("jan", "tajne12345678", None),        # one character more
            ("nikt", "kot", None),                 # no such login
            ("ANNA", "kot", None),                 # logins are compared exactly
            ("anna", "", None),
            ("", "kot", None),
            ("", "", None),
            ("nowy", "haslo", None),               # a record the manager has not made
            ("x" * 40, "dlugi", 4),                # the login read as its first 31
            ("pelne", "abcdefghijklmno", 5),
            ("pelne", "abcdefghijklmnoZ", 5),      # the password read as its first 15
            ("bezkonca", "abcdefghijklmno", None),  # a stored password without its end
            ("pusty", "x", None),
            ("no more klients", "x", None),
        ]
        for english in (False, True):
            for login, password, slot in cases:
                with self.subTest(english=english, login=login, password=password):
                    self.shop()
                    if slot is None:
                        page = self.login(login, password, english=english, status=255)
                        self.assertEqual(page, refusal_page(english))
                        self.assertEqual(self.baskets(), {})
                        self.assertEqual(self.counter(), COUNTER)
                        continue
                    page = self.login(login, password, english=english,
                                      fodstep=1, filehi=2, filelo=3, fktoryhi=4, fktorylo=5)
                    baskets = self.baskets()
                    self.assertEqual(len(baskets), 1)
                    name, data = baskets.popitem()
                    client = int(name[:-len(".tmp")])
                    self.assertTrue(1 <= client <= 2147483647)
                    self.assertEqual(data, struct.pack("<i", slot))
                    self.assertEqual(self.counter(), str(int(COUNTER) + 1))
                    self.assertEqual(page, whole_page(english, member_region(
                        english, client, ct.rotation(1, 2, 3, 4, 5))))

    def test_passwords_never_come_back_in_a_page(self):
        self.shop()
        for password in ("kot", "kotX"):
            page = self.run_shop("j", form=dict(fnazwa="anna", fhaslo=password),
                                 status=0 if password == "kot" else 255)
            self.assertNotIn(password.encode(), page)
            self.assertNotIn(b"anna", page)

    def test_a_counter_that_cannot_be_advanced_starts_again(self):
        cases = [
            # (counter file, after one visit, after a login)
            ("2147483647", "1", "2"),
            ("2147483647\n", "1\n", "2\n"),
            ("-7", "1", "2"),
            ("abc", "1bc", "2bc"),
            ("99999999999999999999", "1", "2"),
        ]
        for before, visited, logged_in in cases:
            with self.subTest(counter=before):
                self.shop()
                with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
                    f.write(before)
                page = self.run_shop("0")
                self.assertNotIn(enc(CLUB[False]["io"]), page)
                self.assertEqual(len(set(fklients(page))), 1)
                self.assertEqual(self.counter(), visited)
                self.member_client()
                self.assertEqual(self.counter(), logged_in)
                self.assertEqual(len(self.baskets()), 2)

    def test_a_member_whose_basket_cannot_be_created_gets_the_error_box(self):
        self.shop()
        os.rmdir(os.path.join(self.root, "temp"))
        page = self.login("anna", "kot")
        self.assertTrue(page.startswith(b"<table border=1  width=100% cellpadding=15"))
        self.assertIn(b"<b>" + enc(CLUB[False]["io"]) + b"</b>", page)
        self.assertTrue(page.endswith(ct.PAGE_END))

    def test_login_page_in_both_editions(self):
        for english in (False, True):
            with self.subTest(english=english):
                self.shop()
                t = CLUB[english]
                region = (ct.framed(t["login_title"]) +
                          b"<form method=post action=" + PROGRAM[english] + b"?j>\n" +
                          ct.user_field(english) + ct.password_label(english, "password") +
                          b"<input type=password name=fhaslo maxlength=16>\n" +
                          ct.OK_BUTTON + ct.framed_end(ct.rotation(0, -1, -1, 0, 0)))
                self.assertEqual(self.run_shop("a", english=english),
                                 whole_page(english, region))


class MemberPage(ClubCase):
    def test_member_page_buttons(self):
        for english in (False, True):
            with self.subTest(english=english):
                self.shop()
                client = self.member_client(english=english)
                t = CLUB[english]
                page = self.run_shop("K", form=dict(fbutton=t["change"], fklient=client,
                                                    fodstep=1, filehi=2),
                                     english=english)
                region = (ct.framed(t["change"]) +
                          b"<form method=post action=" + PROGRAM[english] + b"?C>\n" +
                          ct.user_field(english) + ct.password_label(english, "old") +
                          b"<input type=password name=fhasloold maxlength=16>&nbsp; &nbsp;<br>\n" +
                          ct.password_label(english, "new") +
                          b"<input type=password name=fhaslonew maxlength=16>&nbsp; &nbsp;<br>\n" +
                          ct.password_label(english, "retype") +
                          b"<input type=password name=fhaslore maxlength=16>\n" +
                          ct.OK_BUTTON +
                          b"<input type=hidden name=fklient value=%d>\n" % client +
                          ct.framed_end(ct.rotation(1, 2)))
                self.assertEqual(page, whole_page(english, region))
                # another label, or the other edition's, writes nothing after the header
                other = CLUB[not english]["enter"]
                for label in ("", "OK", other):
                    self.assertEqual(self.run_shop("K", form=dict(fbutton=label,
                                                                  fklient=client),
                                                   english=english), b"")

    def test_enter_leads_a_member_to_club_prices_and_the_short_form(self):
        ads = [dict(pre_position=1, pre_linkkind=b"b", pre_branza=2, pre_gif="a.gif")]
        self.shop(ads=ads, look_fields=cs.look(FLAG=0x2 | 0x80 | 0x100, FLAG_CENA=2, WRILE=1))
        client = self.member_client()
        top = self.run_shop("K", form=dict(fbutton=CLUB[False]["enter"], fklient=client))
        self.assertIn(b"Narz\xeadzia", top)
        self.assertTrue(fklients(top))
        self.assertEqual(set(fklients(top)), {str(client).encode()})
        links = re.findall(rb'href="[^"]*\?g([^"]*)"', top)
        self.assertEqual(links, [b"%da2" % client])

        def prices(who):
            page = self.run_shop("2", form=dict(fbutton=bt.PL["into"], fbranze=2,
                                                fklient=who))
            self.assertEqual(set(fklients(page)), {str(who).encode()})
            return re.findall(rb'<td bgcolor="(\w+)">\n<font color="\w+">\n([\d.]+) z\xb3\n',
                              page)

        cs.write_basket(self.root, 99, -9)
        self.assertEqual(prices(client), [(b"bhur", b"10.00"), (b"bhur", b"12.20")])
        self.assertEqual(prices(99), [(b"bdet", b"12.50"), (b"bdet", b"15.25")])
        card = self.run_shop("3", form=dict(ftowary=0, fklient=client, flasttow=10))
        self.assertIn(b'<td bgcolor="bhur"><font color="hur">10.00 z\xb3</font></td>\n', card)
        self.assertNotIn(b"12.50", card)
        self.run_shop("4", form=dict(ftowary=0, fklient=client, fzamow=2, fkoszttrans=0,
                                     frodzplatn=0))
        self.assertEqual(self.baskets()["%d.tmp" % client],
                         struct.pack("<i", 0) + struct.pack("<4i", 0, 2, 0, 0))
        basket = self.run_shop("5", form=dict(fklient=client))
        self.assertIn(b">20.00 z\xb3<", basket)  # wholesale price for a member
        self.assertIn(enc(bt.PL["s_club"]), basket)
        # member "anna" has the tax number 0: only the person's order
        self.assertEqual(re.findall(rb'VALUE="([^"]*)" name="fbutton"', basket),
                         [enc(bt.PL["for_person"]), enc(bt.PL["cancel_item"])])
        form = self.run_shop("6", form=dict(fklient=client, fbutton=bt.PL["for_person"]))
        self.assertIn(b"<h2>" + enc(bt.PL["f_club"]) + b"</h2>\n", form)
        self.assertIn(b"?u\" METHOD=\"POST\">", form)
        self.assertNotIn(b"fnazwisko", form)


class SignUpPages(ClubCase):
    LOOK = cs.look(FLAG=0x2, FLAG_HTML=0)

    def help(self, english, n):
        return (b"<input type=\"button\" name=\"helpbutton\" value=\"" +
                (b"Help" if english else b"Pomoc") + b"\" onclick=\"helpOpen('" + URL +
                b"help/pomoc%d.html')\">\n" % n)

    def test_type_page(self):
        for english in (False, True):
            with self.subTest(english=english):
                self.shop(look_fields=self.LOOK)
                t = CLUB[english]
                region = (ct.MAIN_TABLE + b"<font color=\"ft\">\n"
                          b"<H2>" + enc(t["type_title"]) + b":</H2>\n</font>\n"
                          b"<FORM METHOD=POST ACTION=" + PROGRAM[english] + b"?k><center>\n"
                          b"<INPUT TYPE=Submit VALUE=\"" + enc(t["type_firm"]) +
                          b"\" name=\"fbutton\"><br><br>\n"
                          b"<INPUT TYPE=Submit VALUE=\"" + enc(t["type_person"]) +
                          b"\" name=\"fbutton\"><br><br>\n" + self.help(english, 8) +
                          b"</center>\n" + ct.rotation(0, -1, -1, 0, 0) + b"</form>\n"
                          b"</td></tr></table>\n" + ct.PAGE_END)
                self.assertEqual(self.run_shop("l", english=english),
                                 whole_page(english, region))

    def form(self, english, firm):
        t = CLUB[english]
        out = (ct.MAIN_TABLE + b"<font color=\"ft\">\n"
               b"<h1>" + enc(t["form_title"]) + b"</h1>\n"
               b"<form action=\"" + PROGRAM[english] + (b"?e" if firm else b"?z") +
               b"\" METHOD=\"POST\">\n"
               b"<p><b>" + enc(t["f_firm"] if firm else t["f_person"]) + b":</b>\n"
               b"<input type=text size=42 maxlength=256 name=\"fnazwisko\"></p>\n"
               b"<p><b>" + enc(t["f_address"]) + b":</b><br>\n" +
               enc(t["f_street"]) + b":&nbsp; &nbsp;\n"
               b"<input type=text size=27 maxlength=256 name=\"fulica\">\n"
               b"&nbsp; " + enc(t["f_nr"]) + b":\n"
               b"<input type=text size=7 maxlength=256 name=\"fnr\"><br>\n" +
               enc(t["f_city"]) + b":\n"
               b"<input type=text size=24 maxlength=256 name=\"fmiasto\">\n"
               b"&nbsp; " + enc(t["f_code"]) + b":\n"
               b"<input type=text size=8 maxlength=256 name=\"fkod\"></p>\n"
               b"<p><b>" + enc(t["f_phone"]) + b":</b>\n"
               b"<input type=text size=29 maxlength=256 name=\"ftelefon\"><br><br>\n"
               b"<p><b>" + enc(t["f_email"]) + b":</b>\n"
               b"<input type=text size=29 maxlength=256 name=\"femail\"><br><br>\n")
        if firm:
            out += (b"<b>" + enc(t["f_nip"]) + b":</b>\n"
                    b"<input type=text size=3 maxlength=3 name=\"fnip0\">-\n"
                    b"<input type=text size=3 maxlength=3 name=\"fnip1\">-\n"
                    b"<input type=text size=3 maxlength=3 name=\"fnip2\">-\n"
                    b"<input type=text size=3 maxlength=3 name=\"fnip3\"><br><br>\n")
        else:
            out += b"<br><br>\n"
        out += (b"<input type=\"Submit\" Value=\"" + enc(t["send"]) + b"\">\n"
                b"<input type=\"Reset\" Value=\"" + enc(t["reset"]) + b"\">\n"
                b"<input type=\"button\" value=\"" + enc(t["cancel"]) +
                b"\" onClick=\"parent.location.href='" + URL + b"'\">\n" +
                self.help(english, 9) + ct.rotation(0, -1, -1, 0, 0) +
                b"</form>\n</font>\n</td></tr></table>\n" + ct.PAGE_END)
        return whole_page(english, out)

    def test_forms_by_command_and_by_the_type_button(self):
        for english in (False, True):
            t = CLUB[english]
            cases = [
                # (command, posted button or None, firm's form)
                ("r", None, False),
                ("o", None, True),
                ("k", t["type_person"], False),
                ("k", t["type_firm"], True),
                ("k", None, True),
                ("k", "", True),
                ("k", " " + t["type_person"], True),
                ("k", CLUB[not english]["type_person"], True),
            ]
            for command, button, firm in cases:
                with self.subTest(english=english, command=command, button=button):
                    self.shop(look_fields=self.LOOK)
                    form = None if button is None else dict(fbutton=button)
                    page = self.run_shop(command, form=form, english=english)
                    self.assertEqual(page, self.form(english, firm))
                    self.assertNotIn(b"fklient", page)
                    self.assertEqual(self.baskets(), {})


if __name__ == "__main__":
    unittest.main()
