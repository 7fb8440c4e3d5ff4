"""The search (commands "s", "x", "h", "i") of the built shop, run as CGI
processes on catalogues written byte by byte, in both editions: hits by kind
and case, the group scope with subgroups in lower and higher slots, paging
forward and back with the hidden fields each page carries, the not-found
pages, the search text echoed escaped, a new visit from the start page, the
search card and adding to the basket from it."""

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
from basket_texts import enc  # noqa: E402

EDITIONS = (False, True)
ACTION = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
TEXTS = {
    False: dict(results="Wynik wyszukiwania:", none="Towar nie zosta\u0142 znaleziony.",
                card="Karta towaru", start="Pocz\u0105tek", back="Powr\u00f3t",
                next="Zobacz nast\u0119pne towary", prev="Zobacz poprzednie towary",
                put="W\u0142\u00f3\u017c do koszyka",
                too_many="Za du\u017ca ilo\u015b\u0107 zamawianych towar\u00f3w.",
                io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz."),
    True: dict(results="Query results:", none="Matching article has been not found",
               card="Article info", start="Start", back="Back", next="Check next articles",
               prev="Check previous articles", put="Select",
               too_many="Too many articles has been ordered", io="I/O Error. Try once again"),
}
CLIENT = 77

# Groups from slot 2: 2 and 6 under the top, 4 under 2 (a higher slot), 3
# under 6 (a lower slot than its parent), 5 its own parent (not under the top).
GROUPS = [dict(name="A"), dict(name="B", pgi_parent=6), dict(name="C", pgi_parent=2),
          dict(name="D", pgi_parent=5), dict(name="E")]


def goods(name="", code="", info="", group=2, **kw):
    g = dict(name=name, name2=name, pri_code=code, pti_info=info, pti_info2=info,
             pti_branza=group, pti_price=100)
    g.update(kw)
    return g


def rows(page):
    """the slots of the result table's rows and which is checked."""
    return [(int(v), bool(c)) for v, c in
            re.findall(rb"<INPUT TYPE=radio NAME=ftowary VALUE=(\d+)( checked)?>", page)]


def slots(page):
    return [s for s, _ in rows(page)]


def form(page, action_end):
    """the inputs of the first form whose action ends with action_end."""
    return [inputs for action, inputs in cs.forms(page) if action.endswith(action_end)][0]


def hidden(page, action_end):
    """the hidden fields of a form as {name: value bytes}."""
    inputs = form(page, action_end)
    return {a["name"].decode(): a["value"] for a in inputs
            if a.get("type", b"").lower() == b"hidden"}


def buttons(page, action_end):
    inputs = form(page, action_end)
    return [a["value"] for a in inputs if a.get("type", b"").lower() == b"submit"]


class SearchCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-search-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, goods_list, kwant=10, flag=0x2, basket=-9, counter="5", **kw):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        cs.write_shop(self.root, groups=GROUPS, goods=goods_list,
                      look_fields=cs.look(FLAG=flag, KWANT=kwant), **kw)
        if basket is not None:
            cs.write_basket(self.root, CLIENT, basket)
        if counter is not None:
            with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
                f.write(counter)

    def run_shop(self, query, form, english=False, status=0):
        r = cs.run(self.root, query, form=form, english=english)
        self.assertEqual(r.status, status, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        return r.page

    def search(self, text, stype=2, group=0, english=False, **form):
        fields = dict(fsearch=text, fstype=stype, fgroup=group, fklient=CLIENT)
        fields.update(form)
        return self.run_shop("x", fields, english)

    def follow(self, page, form_index, button, english=False, query=None):
        """posts a form of page as a browser would, pressing button."""
        action, fields = cs.posted(page, form_index, enc(button) if button else None)
        q = query or action.split(b"?")[1].decode()
        r = cs.run(self.root, q, form=fields, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        return r.page

    def basket(self, client=CLIENT):
        with open(os.path.join(self.root, "temp", "%d.tmp" % client), "rb") as f:
            return f.read()


class Hits(SearchCase):
    def test_hits_by_kind_and_case(self):
        catalogue = [
            goods("xABCx", "K1", "opis"),           # 0
            goods("lampa", "abc-9", "nic"),         # 1
            goods("xabcx", "K3", ""),               # 2
            goods("stol", "K4", "blat ABC"),        # 3
            goods("abc", "K5", "x", pti_flags=0),   # 4
            None,                                   # 5 free slot
        ]
        cases = [
            # (type, text, slots)
            (1, "abc", [0, 2, 4]),
            (1, "ABC", [0, 2, 4]),
            (0, "abc", [1]),
            (2, "abc", [0, 1, 2, 3, 4]),
            (2, "blat", [3]),
            (0, "", [0, 1, 2, 3, 4]),
            (3, "abc", []),
            (9, "", []),
        ]
        self.shop(catalogue)
        for english in EDITIONS:
            for stype, text, expected in cases:
                with self.subTest(english=english, stype=stype, text=text):
                    page = self.search(text, stype, english=english)
                    self.assertEqual(slots(page), expected)
                    if not expected:
                        self.assertIn(b"<b>" + enc(TEXTS[english]["none"]) + b"</b>", page)

    def test_polish_letters_compare_in_the_records_code_page(self):
        # "ś" is B6 in ISO-8859-2 and 9C in Windows-1250; a..z are the only
        # letters folded, so "Ś" does not find "ś"
        self.shop([goods("gęś pieczona"), goods("GĘŚ"), goods("ges")])
        cases = [
            (False, "gęś", [0]),
            (False, "GĘŚ", [1]),
            (False, "Gęś", [0]),
            (True, "gęś", []),       # the English edition searches as posted
            (False, "ges", [2]),
        ]
        for english, text, expected in cases:
            with self.subTest(english=english, text=text):
                self.assertEqual(slots(self.search(text, 1, english=english)), expected)

    def test_a_text_longer_than_255_bytes_is_cut(self):
        self.shop([goods("A" * 255), goods("A" * 254 + "B")])
        self.assertEqual(slots(self.search("a" * 300, 1)), [0])

    def test_group_scope_takes_subgroups_in_lower_and_higher_slots(self):
        self.shop([goods("t", group=g) for g in (2, 3, 4, 5, 6, 99)])
        cases = [
            # (group searched, slots): goods i lies in group (2, 3, 4, 5, 6, 99)[i]
            (0, [0, 1, 2, 4]),
            (2, [0, 2]),
            (6, [1, 4]),
            (3, [1]),
            (5, [3]),
            (99, []),          # no such group: nothing is below it
        ]
        for english in EDITIONS:
            for group, expected in cases:
                with self.subTest(english=english, group=group):
                    page = self.search("t", 1, group=group, english=english)
                    self.assertEqual(slots(page), expected)
                    if expected:
                        self.assertEqual(hidden(page, b"?h")["fgroup"], str(group).encode())

    def test_search_text_is_echoed_escaped(self):
        self.shop([goods("a<SCRIPT>\"b>")])
        for english in EDITIONS:
            with self.subTest(english=english):
                page = self.search("<script>\"b>", 1, english=english)
                self.assertEqual(slots(page), [0])
                field = (b'<INPUT TYPE=hidden NAME="fsearch" '
                         b'VALUE="&lt;script&gt;&quot;b&gt;">\n')
                self.assertEqual(page.count(field), 2)
                self.assertNotIn(b"<script>", page)


class Paging(SearchCase):
    KWANT = 4

    def catalogue(self, hits):
        """hits matching goods, each after a goods that does not match."""
        out = []
        for i in range(hits):
            out.append(goods("inne %d" % i))
            out.append(goods("szukany %d" % i))
        return out

    def test_forward_and_back_over_three_pages(self):
        # 2 x KWANT + 3 hits in slots 1, 3, 5, ...: pages of 4, 4 and 3
        self.shop(self.catalogue(11), kwant=self.KWANT)
        hit = [2 * i + 1 for i in range(11)]
        for english in EDITIONS:
            t = {k: enc(v) for k, v in TEXTS[english].items()}
            with self.subTest(english=english):
                p1 = self.search("szukany", 1, english=english)
                self.assertEqual(rows(p1), [(hit[0], True)] + [(s, False) for s in hit[1:4]])
                self.assertEqual(buttons(p1, b"?x"), [t["next"]])
                expected = dict(fklient=b"77", flasttow=str(hit[4]).encode(),
                                ffirstptow=str(hit[0]).encode(), fsearch=b"szukany",
                                fstype=b"1", fprev=str(hit[4]).encode(), fgroup=b"0")
                rotation = dict(fodstep=b"0", filehi=b"0", filelo=b"0", fktoryhi=b"0",
                                fktorylo=b"0")
                self.assertEqual(hidden(p1, b"?h"), dict(expected, **rotation))
                self.assertEqual(hidden(p1, b"?x"), dict(expected, **rotation))
                self.assertIn(b"<H2>" + t["results"] + b"</H2>\n", p1)

                p2 = self.follow(p1, b"?x", TEXTS[english]["next"], english)
                self.assertEqual(slots(p2), hit[4:8])
                self.assertEqual(buttons(p2, b"?x"), [t["next"], t["prev"]])
                self.assertEqual(hidden(p2, b"?x")["fprev"], str(hit[4]).encode())

                p3 = self.follow(p2, b"?x", TEXTS[english]["next"], english)
                self.assertEqual(slots(p3), hit[8:])
                self.assertEqual(buttons(p3, b"?x"), [t["prev"]])
                self.assertNotIn("flasttow", hidden(p3, b"?x"))

                back2 = self.follow(p3, b"?x", TEXTS[english]["prev"], english)
                self.assertEqual(rows(back2), [(hit[4], True)] + [(s, False) for s in hit[5:8]])
                self.assertEqual(buttons(back2, b"?x"), [t["next"], t["prev"]])
                self.assertEqual(hidden(back2, b"?x")["flasttow"], str(hit[8]).encode())
                self.assertEqual(hidden(back2, b"?x")["ffirstptow"], str(hit[4]).encode())

                back1 = self.follow(back2, b"?x", TEXTS[english]["prev"], english)
                self.assertEqual(slots(back1), hit[:4])
                self.assertEqual(buttons(back1, b"?x"), [t["next"]])

                again2 = self.follow(back1, b"?x", TEXTS[english]["next"], english)
                self.assertEqual(slots(again2), hit[4:8])

    def test_exactly_kwant_hits_is_one_page(self):
        self.shop(self.catalogue(self.KWANT), kwant=self.KWANT)
        page = self.search("szukany", 1)
        self.assertEqual(len(slots(page)), self.KWANT)
        self.assertEqual(buttons(page, b"?x"), [])
        fields = hidden(page, b"?x")
        self.assertEqual(fields["fprev"], b"-1")
        self.assertNotIn("flasttow", fields)

    def test_two_words_travel_whole_to_the_next_page_and_the_card(self):
        self.shop([goods("czerwony kubek %d" % i) for i in range(6)], kwant=self.KWANT)
        page = self.search("czerwony kubek", 1)
        self.assertEqual(hidden(page, b"?x")["fsearch"], b"czerwony kubek")
        page2 = self.follow(page, b"?x", TEXTS[False]["next"])
        self.assertEqual(slots(page2), [4, 5])
        card = self.follow(page2, b"?h", TEXTS[False]["card"])
        self.assertEqual(hidden(card, b"?i")["fsearch"], b"czerwony kubek")

    def test_not_found_pages_go_back_or_to_the_start(self):
        self.shop(self.catalogue(3), kwant=self.KWANT)
        for english in EDITIONS:
            none = b"<b>" + enc(TEXTS[english]["none"]) + b"</b> &nbsp; &nbsp;</p>\n"
            with self.subTest(english=english):
                page = self.search("brak", 1, english=english)
                self.assertIn(none + b"<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
                              b"onClick=\"history.go(-1)\">\n", page)
                self.assertTrue(page.endswith(b"</body></html>\n"))
                page = self.search("brak", 1, english=english, fbutton=TEXTS[english]["prev"],
                                   ffirstptow=5)
                self.assertIn(none + b"<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
                              b"onClick=\"parent.location.href='http://shop.test/index.html'\">",
                              page)

    def test_a_backward_page_that_finds_fewer_shows_what_there_is(self):
        self.shop(self.catalogue(3), kwant=self.KWANT)
        # slot 5 is the third hit: two hits lie before it
        page = self.search("szukany", 1, fbutton=TEXTS[False]["prev"], ffirstptow=5, fprev=-1)
        self.assertEqual(rows(page), [(1, True), (3, False)])
        self.assertEqual(hidden(page, b"?x")["ffirstptow"], b"1")
        # only the start slot itself: it is shown rather than nothing
        page = self.search("szukany", 1, fbutton=TEXTS[False]["prev"], ffirstptow=1, fprev=1)
        self.assertEqual(rows(page), [(1, True)])
        self.assertEqual(buttons(page, b"?x"), [enc(TEXTS[False]["next"])])

    def test_hand_made_starts_find_nothing_without_harm(self):
        self.shop(self.catalogue(3), kwant=self.KWANT)
        for form in (dict(flasttow=-5), dict(flasttow=2147483647),
                     dict(fbutton=TEXTS[False]["prev"], ffirstptow=-1),
                     dict(fbutton=TEXTS[False]["prev"], ffirstptow=999999)):
            with self.subTest(form=form):
                page = self.search("szukany", 1, **form)
                self.assertEqual(slots(page), [])


class NewVisit(SearchCase):
    def test_the_start_page_search_takes_a_new_client(self):
        self.shop([goods("kubek")], basket=None, counter="41")
        for english in EDITIONS:
            with self.subTest(english=english):
                r = cs.run(self.root, "s", form=dict(fsearch="kubek", fstype=1, fb="Szukaj"),
                           english=english)
                self.assertEqual(r.status, 0, r.stderr)
                client = int(hidden(r.page, b"?h")["fklient"])
                self.assertGreater(client, 0)
                self.assertEqual(self.basket(client), struct.pack("<i", -9))
                self.assertEqual(slots(r.page), [0])
        with open(os.path.join(self.root, "baza", "lclient.dat")) as f:
            self.assertEqual(f.read(), "43")

    def test_a_new_client_is_taken_even_when_nothing_is_found(self):
        self.shop([goods("kubek")], basket=None, counter="1")
        r = cs.run(self.root, "s", form=dict(fsearch="talerz", fstype=1))
        self.assertEqual(r.status, 0)
        self.assertEqual(len(os.listdir(os.path.join(self.root, "temp"))), 1)

    def test_no_counter_gives_the_error_box_and_status_1(self):
        self.shop([goods("kubek")], basket=None, counter=None)
        for english in EDITIONS:
            with self.subTest(english=english):
                r = cs.run(self.root, "s", form=dict(fsearch="kubek", fstype=1),
                           english=english)
                self.assertEqual(r.status, 1)
                self.assertTrue(r.page.startswith(b"<table border=1  width=100% cellpadding=15"))
                self.assertIn(b"<b>" + enc(TEXTS[english]["io"]) + b"</b>", r.page)
                self.assertNotIn(b"<html>", r.page)
                self.assertEqual(os.listdir(os.path.join(self.root, "temp")), [])

    def test_club_mode_without_a_readable_basket_header(self):
        self.shop([goods("kubek")], flag=0x2 | 0x80, basket=None)
        page = self.search("kubek", 1)
        self.assertIn(b"<b>" + enc(TEXTS[False]["io"]) + b"</b>", page)
        self.assertNotIn(b"ftowary", page)


class SearchCard(SearchCase):
    def test_card_carries_the_search_and_its_form_posts_to_i(self):
        self.shop([goods("kubek", pti_mediafile="k.mid", pti_rodzpl=b"0",
                         pti_rodztr=[0, -1, -1, -1, -1])])
        for english in EDITIONS:
            with self.subTest(english=english):
                page = self.search("kubek", 1, english=english, ftowary=0, fbutton="x",
                                   ffirstptow=0, fprev=-1)
                fields = dict(ftowary=0, fsearch='kubek"<', fstype=">", ffirstptow=3,
                              flasttow=9, fprev=7, fgroup=2, fklient=CLIENT)
                card = self.run_shop("h", fields, english)
                self.assertIn(b"<FORM METHOD=POST ACTION=" + ACTION[english] + b"?i>\n", card)
                self.assertIn(b'<br><br><br><br><embed src="http://shop.test/gifs/firmdat/k.mid" '
                              b'align="right" width="140" height="50" border="0">\n', card)
                self.assertIn(
                    b"<INPUT TYPE=hidden NAME=fklient VALUE=77>\n"
                    b"<INPUT TYPE=hidden NAME=ftowar VALUE=0>\n"
                    b'<INPUT TYPE=hidden NAME="flasttow" VALUE=3>\n'
                    b'<INPUT TYPE=hidden NAME="ffirstptow" VALUE=3>\n'
                    b'<INPUT TYPE=hidden NAME="fsearch" VALUE="kubek&quot;&lt;">\n'
                    b'<INPUT TYPE=hidden NAME="fstype" VALUE=&gt;>\n'
                    b'<INPUT TYPE=hidden NAME="fprev" VALUE=7>\n'
                    b'<INPUT TYPE=hidden NAME="fgroup" VALUE=2>\n'
                    b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n", card)
                t = {k: enc(v) for k, v in TEXTS[english].items()}
                self.assertEqual(buttons(card, b"?i"), [t["put"], t["back"], t["start"]])

    def test_card_start_and_back_lead_to_the_group_pages(self):
        self.shop([goods("kubek")])
        page = self.run_shop("h", dict(ftowary=0, fklient=CLIENT, fbutton=TEXTS[False]["start"]))
        self.assertIn(b"<input type=hidden name=fbranzeprzodek value=0>\n", page)

    def test_adding_returns_to_the_same_result_page(self):
        catalogue = []
        for i in range(9):
            catalogue.append(goods("inne"))
            catalogue.append(goods("szukany %d" % i, pti_rodzpl=b"01",
                                   pti_rodztr=[0, 0, -1, -1, -1]))
        self.shop(catalogue, kwant=4)
        for english in EDITIONS:
            with self.subTest(english=english):
                self.shop(catalogue, kwant=4)
                p1 = self.search("szukany", 1, english=english)
                p2 = self.follow(p1, b"?x", TEXTS[english]["next"], english)
                p3 = self.follow(p2, b"?x", TEXTS[english]["next"], english)
                back = self.follow(p3, b"?x", TEXTS[english]["prev"], english)
                self.assertEqual(slots(back), [9, 11, 13, 15])
                card = self.follow(back, b"?h", TEXTS[english]["card"], english)
                action, fields = cs.posted(card, b"?i", enc(TEXTS[english]["put"]))
                fields = [(k, v) for k, v in fields] + [(b"fzamow", b"3")]
                r = cs.run(self.root, "i", form=fields, english=english)
                self.assertEqual(r.status, 0, r.stderr)
                self.assertEqual(self.basket(), bt.basket_bytes(-9, [(9, 3, 0, 0)]))
                self.assertEqual(slots(r.page), [9, 11, 13, 15])
                self.assertEqual(hidden(r.page, b"?x")["fprev"], hidden(back, b"?x")["fprev"])

    def test_adding_checks_the_quantity_first_and_writes_only_real_lines(self):
        self.shop([goods("kubek")], net=dict(MAXTOWKOSZ=10))
        base = dict(ftowar=0, fklient=CLIENT, fsearch="kubek", fstype=1, flasttow=0)
        cases = [
            # (form changes, basket lines after, page has the too-many message)
            (dict(fzamow=10, fbutton=TEXTS[False]["put"]), [], True),
            (dict(fzamow=9, fbutton=TEXTS[False]["put"]), [(0, 9, 0, 0)], False),
            (dict(fzamow=0, fbutton=TEXTS[False]["put"]), [], False),
            (dict(fzamow=2, fbutton=TEXTS[False]["back"]), [], False),
            (dict(fzamow=2, fbutton=TEXTS[False]["put"], frodzplatn=7), [], False),
        ]
        for changes, lines, too_many in cases:
            with self.subTest(changes=changes):
                cs.write_basket(self.root, CLIENT, -9)
                form = dict(base)
                form.update(changes)
                page = self.run_shop("i", form)
                self.assertEqual(self.basket(), bt.basket_bytes(-9, lines))
                msg = b"<b>" + enc(TEXTS[False]["too_many"]) + b"</b>"
                if too_many:
                    self.assertIn(msg, page)
                    self.assertIn(b"msg_i.gif", page)
                elif changes.get("frodzplatn") == 7:
                    self.assertIn(b"<b>" + enc(TEXTS[False]["io"]) + b"</b>", page)
                else:
                    self.assertEqual(slots(page), [0])


if __name__ == "__main__":
    unittest.main()
