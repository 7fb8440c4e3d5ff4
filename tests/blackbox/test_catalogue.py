"""Group pages and goods lists of the built shop, run as CGI processes on
catalogues written byte by byte (tests/pylib/layouts.py): the group grid, the
command "2" buttons posted as ISO-8859-2 bytes, paging, price columns, club
prices, the promotions box and both editions."""

import os
import re
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
from framepages import golden  # noqa: E402

ACTION_PL = b"/cgi-bin/shop/vesk.exe"
ACTION_EN = b"/cgi-bin/shop/veske.exe"

PL = dict(into="Wejd\u017a do podbran\u017cy", back="Powr\u00f3t", start="Pocz\u0105tek",
          search="Szukaj", next="Zobacz nast\u0119pne towary",
          prev="Zobacz poprzednie towary", shown=("Wy\u015bwietlono towary od", "do", "z"),
          card="Karta towaru", none="Bran\u017ca nie posiada towar\u00f3w.",
          io=golden("io_error_message.pl.txt").decode("iso-8859-2"),
          search_in="Wyszukiwanie towaru w", promotions="Promocje",
          search_name="Nazwa szukanego towaru", search_options="Opcje szukania",
          by_code="tylko po kodzie towaru", by_name="tylko po nazwie towaru",
          whole="w ca\u0142ej bazie")
EN = dict(into="Into subgroup", back="Back", start="Start", search="Search",
          next="Check next articles", prev="Check previous articles",
          shown=("Articles from", "to", "from"), card="Article info",
          none="Article subgroup does not contain any articles.",
          io=golden("io_error_message.en.txt").decode("iso-8859-2"), search_in="Search in", promotions="Promotions",
          search_name="Searching article name", search_options="Search options",
          by_code="using code only", by_name="using name only", whole="whole database")


def b(text):
    return text.encode("iso-8859-2")


def title(page):
    m = re.search(rb"<h2>(.*?)</h2>\n", page)
    return m.group(1) if m else None


def grid_rows(page):
    """the child-group grid as rows of (width, value, name, checked)."""
    m = re.search(rb"<table width=100% cellpadding=4 border=0>\n<tr>\n(.*?)</tr>\n</table>\n",
                  page, re.S)
    if not m:
        return None
    rows = []
    for row in m.group(1).split(b"</tr><tr>\n"):
        cells = re.findall(rb'<td width=(\d+)% bgcolor="bbr">\n<font color="br">\n'
                           rb"<input type=radio name=fbranze value=(\d+)( checked)?>"
                           rb"(.*?)(?: &nbsp; &nbsp;)?<br>\n</font>\n</td>\n", row)
        rows.append([(int(w), int(v), name, bool(c)) for w, v, c, name in cells])
    return rows


def names(page):
    return [cell[2] for row in grid_rows(page) for cell in row]


def submit_values(page, name=b"fbutton"):
    return re.findall(rb'<input type=Submit name="?' + name + rb'"? value="([^"]*)">', page, re.I)


def count_line(page):
    m = re.search(rb"\n([^\n<>]*) (-?\d+) (\S+) (-?\d+) (\S+) (-?\d+)\.<br>\n", page)
    return m and (m.group(1), int(m.group(2)), m.group(3), int(m.group(4)), m.group(5),
                  int(m.group(6)))


def hidden(page, form_index, name):
    action, inputs = cs.forms(page)[form_index]
    for a in inputs:
        if a.get("name") == name.encode() and a.get("type", b"").lower() == b"hidden":
            return int(a["value"])
    return None


def goods_rows(page):
    """the goods table's rows as lists of (background, font, content)."""
    m = re.search(rb"<table cellpadding=4 width=100% border=0>\n(.*?)</table>\n", page, re.S)
    if not m:
        return None
    rows = re.findall(rb"<tr>\n(.*?)</tr>\n", m.group(1), re.S)
    return [re.findall(rb'<td bgcolor="(\w+)">\n<font color="(\w+)">\n(.*?)</font>\n</td>\n',
                       r, re.S) for r in rows]


def captions(page):
    m = re.search(rb'<tr bgcolor="hdr">\n(.*?)</tr>\n', page, re.S)
    return re.findall(rb'<td><font color="fhdr">(.*?)</font></td>\n', m.group(1)) if m else None


# A tree three levels deep; slot: (name, second-language name, parent, order)
TREE = [
    dict(name="Ogr\u00f3d", name2="Garden", pgi_parent=0, pgi_order=2),            # 2
    dict(name="Dom", name2="Home", pgi_parent=0, pgi_order=1),                     # 3
    dict(name="Narz\u0119dzia", name2="Tools", pgi_parent=2, pgi_order=1),         # 4
    dict(name="Ro\u015bliny", name2="Plants", pgi_parent=2, pgi_order=2),          # 5
    dict(name="\u0141opaty", name2="Spades", pgi_parent=4, pgi_order=1),           # 6
]
SPADES = (3, 10, 27)  # goods slots of group 6; the other 25 belong to group 5


def tree_goods():
    goods = []
    for slot in range(28):
        group = 6 if slot in SPADES else 5
        goods.append(dict(name="Towar %d" % slot, name2="Article %d" % slot,
                          pti_branza=group, pti_price=1250, pti_price2=1000, pti_vat=2200,
                          pri_code="K%d" % slot))
    return goods


class ShopCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-cat-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, **kw):
        # every call starts from an empty tree, so subtests share nothing
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        return cs.write_shop(self.root, **kw)

    def page(self, query, form=None, english=False):
        r = cs.run(self.root, query, form=form, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, b"Content-type: text/html\n\n")
        return r.page


class GroupPages(ShopCase):
    def test_top_page_sorts_children_and_lays_out_the_grid(self):
        cases = [
            # (display orders of slots 2.., columns, expected names in order, row sizes)
            ([5, 1, 5, 3], 3, [b"b", b"d", b"c", b"a"], [3, 1]),
            ([2, 2], 3, [b"b", b"a"], [2]),
            ([4, 4, 4], 2, [b"c", b"b", b"a"], [2, 1]),
            ([1, 2, 3, 4, 5, 6, 7], 3, [b"a", b"b", b"c", b"d", b"e", b"f", b"g"], [3, 3, 1]),
            ([3, 1, 2], 0, [b"b", b"c", b"a"], [1, 1, 1]),
            ([1, 2, 3, 4], 4, [b"a", b"b", b"c", b"d"], [4]),
        ]
        for orders, columns, expected, rows in cases:
            with self.subTest(orders=orders, columns=columns):
                groups = [dict(name=chr(ord("a") + i), pgi_order=o) for i, o in enumerate(orders)]
                self.shop(groups=groups, look_fields=cs.look(L_KOLUMN_BRANZ=columns))
                page = self.page("1")
                self.assertEqual(names(page), expected)
                grid = grid_rows(page)
                self.assertEqual([len(r) for r in grid], rows)
                width = 100 // max(columns, 1)
                self.assertTrue(all(c[0] == width for r in grid for c in r))
                checked = [c[3] for r in grid for c in r]
                self.assertEqual(checked, [True] + [False] * (len(expected) - 1))

    def test_grid_cells_and_top_page_buttons_byte_for_byte(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("1")
        self.assertEqual(title(page), b("Bran\u017ca g\u0142\u00f3wna."))
        expected = (
            b"<form method=post action=" + ACTION_PL + b"?2>\n"
            b"<table width=100% cellpadding=4 border=0>\n<tr>\n"
            b'<td width=33% bgcolor="bbr">\n<font color="br">\n'
            b"<input type=radio name=fbranze value=3 checked>Dom<br>\n</font>\n</td>\n"
            b'<td width=33% bgcolor="bbr">\n<font color="br">\n'
            b"<input type=radio name=fbranze value=2>" + b("Ogr\u00f3d") +
            b" &nbsp; &nbsp;<br>\n</font>\n</td>\n"
            b"</tr>\n</table>\n<br>\n</font>\n"
            b'<input type=Submit name=fbutton value="' + b(PL["into"]) + b'">\n'
            b'<input type=Submit name=fbutton value="Szukaj">\n'
            b"<input type=hidden name=fklient value=0>\n"
            b"<input type=hidden name=fbranzeprzodek value=0>\n")
        self.assertIn(expected, page)
        self.assertNotIn(b("Powr\u00f3t"), page)
        self.assertNotIn(b"fglowa", page)

    def test_command_2_buttons(self):
        self.shop(groups=TREE, goods=tree_goods())
        top = b("Bran\u017ca g\u0142\u00f3wna.")
        cases = [
            # (posted form, shown title, child names or None for a goods list)
            (dict(fbutton=PL["into"], fbranze=2, fbranzeprzodek=0), b("Ogr\u00f3d"),
             [b("Narz\u0119dzia"), b("Ro\u015bliny")]),
            (dict(fbutton=PL["back"], fbranze=6, fbranzeprzodek=4), b("Ogr\u00f3d"),
             [b("Narz\u0119dzia"), b("Ro\u015bliny")]),
            (dict(fbutton=PL["back"], fbranzeprzodek=2), top, [b"Dom", b("Ogr\u00f3d")]),
            (dict(fglowa=PL["start"], fbranze=4, fbranzeprzodek=4), top,
             [b"Dom", b("Ogr\u00f3d")]),
            (dict(fbutton=PL["into"], fbranze=4, fbranzeprzodek=2), b("Narz\u0119dzia"),
             [b("\u0141opaty")]),
            (dict(fbutton=PL["into"], fbranze=6, fbranzeprzodek=4), b("\u0141opaty"), None),
            (dict(fbutton=PL["into"], fbranze=3, fbranzeprzodek=0), b"Dom", None),
            # an unreadable parent is group -666: no children, no goods, no name
            (dict(fbutton=PL["back"], fbranzeprzodek=999), b"", None),
            # labels are ISO-8859-2 bytes: "Powr\u00f3t" sent as UTF-8 is no button
            (dict(fbutton=PL["back"].encode("utf-8"), fbranze=4, fbranzeprzodek=4),
             b("Narz\u0119dzia"), [b("\u0141opaty")]),
        ]
        for form, shown, children in cases:
            with self.subTest(form=form):
                form = dict(form, fklient=12)
                page = self.page("2", form=form)
                self.assertEqual(title(page), shown)
                if children is None:
                    self.assertIsNone(grid_rows(page))
                    self.assertIn(b"<form method=post action=" + ACTION_PL + b"?3>\n", page)
                    continue
                self.assertEqual(names(page), children)
                buttons = submit_values(page)
                if shown == top:
                    self.assertEqual(buttons, [b(PL["into"]), b"Szukaj"])
                else:
                    self.assertEqual(buttons, [b(PL["into"]), b(PL["back"]), b"Szukaj"])
                    self.assertEqual(submit_values(page, b"fglowa"), [b(PL["start"])])
                self.assertIn(b"<input type=hidden name=fklient value=12>\n", page)

    def test_search_button_writes_the_group_search_form(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("2", form=dict(fbutton="Szukaj", fbranze=4, fbranzeprzodek=2,
                                        fklient=12))
        self.assertIn(b"<H2>Wyszukiwanie towaru w " + b("Narz\u0119dzia") + b"</H2>\n", page)
        self.assertIn(b"<FORM METHOD=POST ACTION=" + ACTION_PL + b"?x><p>\n", page)
        self.assertIn(b'<input type=radio name="fstype" value="0" checked>\n'
                      b"- tylko po kodzie towaru\n", page)
        self.assertIn(b"- w " + b("ca\u0142ej") + b" bazie\n", page)
        self.assertIn(b"<INPUT TYPE=hidden NAME=fklient VALUE=12>\n"
                      b"<INPUT TYPE=hidden NAME=fgroup VALUE=4>\n", page)
        self.assertIsNone(grid_rows(page))

    def test_empty_group_shows_no_goods_and_no_paging_buttons(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("2", form=dict(fbutton=PL["into"], fbranze=3, fklient=5))
        self.assertIn(b"<h3>" + b(PL["none"]) + b"</h3>\n", page)
        self.assertIsNone(count_line(page))
        self.assertEqual(submit_values(page), [b(PL["back"]), b(PL["start"])])
        paging = b"<form method=post action=" + ACTION_PL + b"?2><input type=hidden"
        self.assertIn(paging, page)
        self.assertEqual(hidden(page, -1, "flasttow"), 0)
        self.assertEqual(hidden(page, -2, "flasttow"), 0)


class PageTextsInBothEditions(ShopCase):
    """the pages' own texts and button labels, byte for byte as the pages are
    written: ISO-8859-2 in the Polish edition, the English texts in the other."""

    def shop_with_pictures(self):
        tree = [dict(g) for g in TREE]
        # title pictures of slot 2 (a group page) and 6 (a goods list), per language
        tree[0].update(pgi_gif="ogrod.gif", pgi_gif2="garden.gif")
        tree[4].update(pgi_gif="lopaty.gif", pgi_gif2="spades.gif")
        self.shop(groups=tree, goods=tree_goods(), goods_header=dict(pth_promnum=1,
                  pth_promtitle=["Hity"]), look_fields=cs.look(FLAG_HTML=0x810))

    def expected(self, english):
        t = {k: (b(v) if isinstance(v, str) else tuple(b(x) for x in v))
             for k, v in (EN if english else PL).items()}
        act = ACTION_EN if english else ACTION_PL
        garden, spades, tools = ((b"Garden", b"Spades", b"Tools") if english else
                                 (b("Ogr\u00f3d"), b("\u0141opaty"), b("Narz\u0119dzia")))
        garden_gif, spades_gif = ((b"garden.gif", b"spades.gif") if english else
                                  (b"ogrod.gif", b"lopaty.gif"))
        return t, [
            # (what, posted form, fragments of the page in their order)
            ("group page", dict(fbutton=t["into"], fbranze=2, fklient=12), [
                b'<font color="ft">\n<img src="http://shop.test/gifs/brdat/' + garden_gif +
                b'" align="down" alt="' + garden + b'" width="200" height="40"><br>\n'
                b"<form method=post action=" + act + b"?2>\n",
                b'<input type=Submit name=fbutton value="' + t["into"] + b'">\n'
                b'<input type=Submit name=fbutton value="' + t["back"] + b'">\n'
                b'<input type=Submit name=fglowa value="' + t["start"] + b'">\n'
                b'<input type=Submit name=fbutton value="' + t["search"] + b'">\n'
                b"<input type=hidden name=fklient value=12>\n"
                b"<input type=hidden name=fbranzeprzodek value=2>\n",
                b'<b><font color = "fhwin" size="2">' + t["promotions"] +
                b"</font></b></td>\n"]),
            ("goods list", dict(fbutton=t["into"], fbranze=6, fklient=12), [
                b'<font color="ft">\n<img src="http://shop.test/gifs/brdat/' + spades_gif +
                b'" alt="' + spades + b'" align="down" width="200" height="40">'
                b"&nbsp; &nbsp; &nbsp;\n" +
                b" ".join([t["shown"][0], b"1", t["shown"][1], b"3", t["shown"][2], b"3."]) +
                b"<br>\n</font>\n<form method=post action=" + act + b"?3>\n"
                b"<table cellpadding=4 width=100% border=0>\n",
                b"</table>\n<BR>\n"
                b'<INPUT TYPE=Submit name="fbutton" VALUE="' + t["card"] + b'">\n'
                b'<input type=Submit name="fbutton" value="' + t["back"] + b'">\n'
                b'<input type=Submit name="fbutton" value="' + t["start"] + b'">\n'
                b'<input type=hidden name="fklient" value=12>\n'
                b'<input type=hidden name="fbranzeprzodek" value=6>\n'
                b'<input type=hidden name="flasttow" value=3>\n',
                b'<b><font color = "fhwin" size="2">' + t["promotions"] +
                b"</font></b></td>\n"]),
            ("middle page of a list", dict(fbutton=t["next"], fbranze=5, flasttow=10,
                                           fklient=12), [
                b"<form method=post action=" + act + b"?2>"
                b'<input type=Submit name="fbutton" value="' + t["next"] + b'">\n'
                b'<input type=Submit name="fbutton" value="' + t["prev"] + b'">\n'
                b'<input type=hidden name="fklient" value=12>\n'
                b'<input type=hidden name="fbranze" value=5>\n'
                b'<input type=hidden name="flasttow" value=20>\n']),
            ("empty group", dict(fbutton=t["into"], fbranze=3, fklient=12), [
                b"</font>\n<form method=post action=" + act + b"?3>\n"
                b'<font color="ft">\n<h3>' + t["none"] + b"</h3>\n</font>\n<br>\n"
                b'<input type=Submit name="fbutton" value="' + t["back"] + b'">\n']),
            ("group search form", dict(fbutton=t["search"], fbranze=4, fklient=12), [
                b'<font color="ft">\n<H2>' + t["search_in"] + b" " + tools + b"</H2>\n"
                b"<FORM METHOD=POST ACTION=" + act + b"?x><p>\n"
                b'<font color="ft" size=4>\n'
                b"<b>" + t["search_name"] + b":</b>\n"
                b'<input type=text size=30 maxlength=256 name="fsearch">\n'
                b'<input type="Submit" Value="' + t["search"] + b'" Name="fb">\n'
                b'<input type="button" name="prev" value="' + t["back"] +
                b'" onClick="history.go(-1)">\n'
                b"<br><b>" + t["search_options"] + b":</B>" + b"&nbsp;" * 12 + b"\n"
                b'<input type=radio name="fstype" value="0" checked>\n- ' + t["by_code"] +
                b'\n<input type=radio name="fstype" value="1">\n- ' + t["by_name"] +
                b'\n<input type=radio name="fstype" value="2">\n- ' + t["whole"] + b"\n"
                b"<INPUT TYPE=hidden NAME=fklient VALUE=12>\n"
                b"<INPUT TYPE=hidden NAME=fgroup VALUE=4>\n"
                b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n"
                b"<INPUT TYPE=hidden NAME=filehi VALUE=0>\n"
                b"<INPUT TYPE=hidden NAME=filelo VALUE=0>\n"
                b"<INPUT TYPE=hidden NAME=fktoryhi VALUE=0>\n"
                b"<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n"
                b"</font>\n</form>\n</td></tr></table>\n</body></html>\n"]),
        ]

    def test_texts_and_labels(self):
        self.shop_with_pictures()
        for english in (False, True):
            _, cases = self.expected(english)
            for what, form, fragments in cases:
                with self.subTest(english=english, page=what):
                    page = self.page("2", form=form, english=english)
                    at = 0
                    for fragment in fragments:
                        found = page.find(fragment, at)
                        self.assertGreaterEqual(found, 0, fragment)
                        at = found + len(fragment)


class GoodsLists(ShopCase):
    def list_state(self, page):
        line = count_line(page)
        return (line[1], line[3], line[5], hidden(page, -2, "flasttow"),
                hidden(page, -1, "flasttow"), b(PL["next"]) in page, b(PL["prev"]) in page)

    def test_paging_forward_and_back_through_the_forms(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("2", form=dict(fbutton=PL["into"], fbranze=5, fklient=12))
        # (count line from, to, of; list form flasttow; paging form flasttow; next; previous)
        self.assertEqual(self.list_state(page), (1, 10, 25, 10, 10, True, False))
        rows = goods_rows(page)
        self.assertEqual(rows[0][0][2], b"<INPUT TYPE=radio NAME=ftowary VALUE=0 checked>Towar 0\n")
        self.assertEqual(rows[3][0][2], b"<INPUT TYPE=radio NAME=ftowary VALUE=4>Towar 4\n")
        # positions skip the slots of the other group: position 10 is slot 12
        steps = [(PL["next"], (11, 20, 25, 20, 20, True, True), 12),
                 (PL["next"], (21, 25, 25, 25, 30, False, True), 22),
                 (PL["prev"], (11, 20, 25, 20, 20, True, True), 12),
                 (PL["prev"], (1, 10, 25, 10, 10, True, False), 0)]
        for button, state, first_slot in steps:
            with self.subTest(button=button, state=state):
                action, fields = cs.posted(page, -1, button)
                self.assertEqual(action, ACTION_PL + b"?2")
                page = self.page("2", form=fields)
                self.assertEqual(self.list_state(page), state)
                first = goods_rows(page)[0][0][2]
                self.assertIn(b"VALUE=%d checked>" % first_slot, first)

    def test_count_line_and_paging_form_bytes(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("2", form=dict(fbutton=PL["next"], fbranze=5, flasttow=20,
                                        fklient=12))
        self.assertIn(b("Wy\u015bwietlono towary od 21 do 25 z 25.<br>\n</font>\n"), page)
        self.assertIn(b"<form method=post action=" + ACTION_PL + b"?2>"
                      b'<input type=Submit name="fbutton" value="' + b(PL["prev"]) + b'">\n'
                      b'<input type=hidden name="fklient" value=12>\n'
                      b'<input type=hidden name="fbranze" value=5>\n'
                      b'<input type=hidden name="flasttow" value=30>\n'
                      b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n", page)
        self.assertIn(b'<input type=hidden name="fklient" value=12>\n'
                      b'<input type=hidden name="fbranzeprzodek" value=5>\n'
                      b'<input type=hidden name="flasttow" value=25>\n', page)

    def test_start_positions(self):
        cases = [
            # (KWANT, button, posted flasttow, group, expected from, to, previous button)
            (1, PL["next"], 1, 6, 2, 2, False),
            (1, PL["next"], 2, 6, 3, 3, True),
            (10, PL["prev"], 5, 5, 1, 10, False),
            (10, PL["prev"], -40, 5, 1, 10, False),
            (10, PL["next"], -7, 5, 1, 10, False),
            (10, PL["next"], 2147483647, 5, 2147483648, 25, True),
            (7, PL["prev"], 28, 5, 15, 21, True),
        ]
        for kwant, button, last, group, first, to, prev in cases:
            with self.subTest(kwant=kwant, button=button, last=last):
                self.shop(groups=TREE, goods=tree_goods(), look_fields=cs.look(KWANT=kwant))
                page = self.page("2", form=dict(fbutton=button, fbranze=group, flasttow=last,
                                                fklient=1))
                line = count_line(page)
                self.assertEqual((line[1], line[3]), (first, to))
                self.assertEqual(b(PL["prev"]) in page, prev)

    def test_price_columns(self):
        rec = dict(name="Grabie", pri_code="K-1", pti_info="0123456789ABCDEF", pti_branza=2,
                   pti_price=1250, pti_price2=4545, pti_vat=2200)
        det, hur = (b"bdet", b"det"), (b"bhur", b"hur")
        zl = b" " + b("z\u0142") + b"\n"
        radio = b"<INPUT TYPE=radio NAME=ftowary VALUE=0 checked>Grabie\n"
        cases = [
            # (FLAG, basket header, captions, cells as (colours, content))
            (0x7F, None, ["Kod", "Nazwa", "Opis", "Detal netto", "Detal brutto", "Hurt netto",
                          "Hurt brutto"],
             [((b"bkod", b"kod"), b"K-1\n"), ((b"bnam", b"nam"), radio),
              ((b"binf", b"inf"), b"0123456789ABCDEF\n"), (det, b"12.50" + zl),
              (det, b"15.25" + zl), (hur, b"45.45" + zl), (hur, b"55.45" + zl)]),
            (0x48, None, ["Detal netto", "Hurt brutto"], [(det, b"12.50" + zl),
                                                         (hur, b"55.45" + zl)]),
            (0x02, None, ["Nazwa"], [((b"bnam", b"nam"), radio)]),
            (0x00, None, [], []),
            (0x180, -9, ["Detal netto", "Detal brutto"], [(det, b"12.50" + zl),
                                                         (det, b"15.25" + zl)]),
            (0x180, 3, ["Hurt netto", "Hurt brutto"], [(hur, b"45.45" + zl),
                                                      (hur, b"55.45" + zl)]),
            (0x7F | 0x80, -9, ["Kod", "Nazwa", "Opis", "Detal netto"],
             [((b"bkod", b"kod"), b"K-1\n"), ((b"bnam", b"nam"), radio),
              ((b"binf", b"inf"), b"0123456789ABCDEF\n"), (det, b"12.50" + zl)]),
            (0x100, 0, ["Hurt brutto"], [(hur, b"55.45" + zl)]),
        ]
        for flag, header, caps, cells in cases:
            with self.subTest(flag=hex(flag), header=header):
                self.shop(groups=[dict(name="G")], goods=[rec], look_fields=cs.look(FLAG=flag))
                if header is not None:
                    cs.write_basket(self.root, 12, header)
                page = self.page("2", form=dict(fbutton=PL["into"], fbranze=2, fklient=12))
                self.assertEqual(captions(page), [c.encode() for c in caps])
                self.assertEqual(goods_rows(page), [[c + (content,) for c, content in cells]])

    def test_price_on_request_shows_the_firms_phone(self):
        goods = [dict(name="Kosiarka", pti_branza=2, pti_price=99900, pti_imfirm=1,
                      pti_flags=1, pti_vat=2200)]
        firms = [dict(name="wpisane r\u0119cznie"), dict(name="Firma", pfi_phone="+48 22 555")]
        self.shop(groups=[dict(name="G")], goods=goods, firms=firms,
                  look_fields=cs.look(FLAG=0x2 | 0x8 | 0x20 | 0x40))
        page = self.page("2", form=dict(fbutton=PL["into"], fbranze=2, fklient=1))
        phone = (b'<img src="http://shop.test//phone.gif" width="16" height="12">&nbsp; '
                 b"+48 22 555\n")
        cells = goods_rows(page)[0]
        self.assertEqual([c[2] for c in cells[1:]], [phone, phone, phone])
        self.assertNotIn(b"999.00", page)

    def test_description_is_cut_to_maxlengthinfo_less_one(self):
        for limit, shown in [(0, b""), (1, b""), (2, b"0"), (11, b"0123456789"),
                             (500, b"0123456789ABCDEF")]:
            with self.subTest(limit=limit):
                self.shop(groups=[dict(name="G")],
                          goods=[dict(name="T", pti_branza=2, pti_info="0123456789ABCDEF")],
                          look_fields=cs.look(FLAG=0x4, MAXLENGTHINFO=limit))
                page = self.page("2", form=dict(fbutton=PL["into"], fbranze=2, fklient=1))
                self.assertEqual(goods_rows(page)[0][0][2], shown + b"\n")

    def test_club_mode_without_a_readable_basket_header_writes_only_the_error_box(self):
        for client, basket in [(12, None), (12, b""), (12, b"\xf7\xff"), (-3, None),
                               (0, None)]:
            with self.subTest(client=client, basket=basket):
                self.shop(groups=[dict(name="G")], goods=[dict(name="T", pti_branza=2)],
                          look_fields=cs.look(FLAG=0x180))
                if basket is not None:
                    with open(os.path.join(self.root, "temp", "%d.tmp" % client), "wb") as f:
                        f.write(basket)
                page = self.page("2", form=dict(fbutton=PL["into"], fbranze=2,
                                                fklient=client))
                self.assertTrue(page.startswith(b"<table border=1"), page[:80])
                self.assertIn(b("<b>" + PL["io"] + "</b>"), page)
                self.assertNotIn(b"<html>", page)
                self.assertNotIn(b"ftowary", page)
                self.assertTrue(page.endswith(b"</body></html>\n"))
                if client < 0:
                    self.assertEqual(os.listdir(os.path.join(self.root, "temp")), [])


class PromotionsBox(ShopCase):
    def boxes(self, page):
        return re.findall(rb"<form method=post action=" + ACTION_PL +
                          rb"\?([MNTW])>\n(<input [^\n]*\n)<input type=hidden name=fklient "
                          rb"value=(\d+)>\n", page)

    def test_box_by_promotion_count_and_buttons(self):
        titles = ["Wyprzeda\u017c", "Nowo\u015bci", "Hity", "Tanio"]
        img = (b'<input type=image src="http://shop.test/gifs/promocje/%s" width="70" '
               b'height="25" border=0 alt=(%s)>\n')
        txt = b'<input type="submit" value="%s"><br>\n'
        cases = [
            (2, ["w.gif", "n.gif"], [(b"M", img % (b"w.gif", b(titles[0]))),
                                     (b"N", img % (b"n.gif", b(titles[1])))]),
            (2, ["w.gif", ""], [(b"M", txt % b(titles[0])), (b"N", txt % b(titles[1]))]),
            (1, ["w.gif"], [(b"M", img % (b"w.gif", b(titles[0])))]),
            (0, ["w.gif"], []),
            (5, ["a", "b", "c", "d"], [(k, txt % b(t)) for k, t in zip(b"MNTW", titles)]),
            (-1, [], []),
        ]
        for count, buttons, expected in cases:
            with self.subTest(count=count, buttons=buttons):
                header = dict(pth_promnum=count, pth_promtitle=titles, pth_prombutton=buttons)
                self.shop(groups=[dict(name="G")], goods_header=header,
                          look_fields=cs.look(FLAG_HTML=0x810))
                page = self.page("2", form=dict(fbutton=PL["into"], fbranze=2, fklient=7))
                self.assertIn(b'</td><td width="70" valign=top>\n<table border="1" '
                              b'cellspacing="0" width="85">\n', page)
                self.assertIn(b"Promocje</font></b></td>\n", page)
                got = [(bytes([k[0]]), inp) for k, inp, client in self.boxes(page)]
                self.assertEqual(got, [(k if isinstance(k, bytes) else bytes([k]), v)
                                       for k, v in expected])
                self.assertTrue(all(c == b"7" for _, _, c in self.boxes(page)))

    def test_side_column_on_both_pages(self):
        header = dict(pth_promnum=1, pth_promtitle=["Hity"])
        cases = [
            # (FLAG_HTML, group page side column start, goods list side column start)
            (0x410, b'</form></td><td width="70" valign=top>\n<table border="1" cellspacing="0" '
                    b'width="80">\n',
             b'</form></td><td width="70">\n<table border="1" cellspacing="0" width="80">\n'),
            (0x810, b'</form></td><td width="70">\n<table border="1" cellspacing="0" '
                    b'width="85">\n',
             b'</form></td><td width="70" valign=top>\n<table border="1" cellspacing="0" '
             b'width="85">\n'),
            (0x10, b"</form></td></tr></table>\n", b"</form></td></tr></table>\n"),
        ]
        for flags, group_side, list_side in cases:
            with self.subTest(flags=hex(flags)):
                self.shop(groups=TREE, goods=tree_goods(), goods_header=header,
                          look_fields=cs.look(FLAG_HTML=flags))
                self.assertIn(group_side, self.page("1"))
                listing = self.page("2", form=dict(fbutton=PL["into"], fbranze=6, fklient=1))
                self.assertIn(list_side, listing)
        self.shop(groups=TREE, goods=tree_goods(), goods_header=header,
                  look_fields=cs.look(FLAG_HTML=0xC10))
        page = self.page("1")
        self.assertRegex(page, rb'<input type=hidden name=fbranze value=0>\n(.|\n)*</form>\n'
                               rb'</td></font></tr></table>\n<br>\n<table border="1" '
                               rb'cellspacing="0" width="85">\n')


class Banners(ShopCase):
    ADS = [
        dict(pre_position=1, pre_linkkind=b"s", pre_url="http://out.test/", pre_gif="s.gif",
             pre_alt="S"),
        dict(pre_position=1, pre_linkkind=b"t", pre_towar=7, pre_gif="t.gif", pre_alt="T"),
        dict(pre_position=2, pre_linkkind=b"b", pre_branza=5, pre_gif="b.gif", pre_alt="B"),
        None,
        dict(pre_position=2, pre_linkkind=b"n", pre_gif="n.gif", pre_alt="N"),
    ]

    def banner_row(self, page):
        m = re.search(rb"<form method=post>\n<center>\n(.*?)</center>\n</form>\n", page, re.S)
        return m.group(1)

    def pictures(self, page):
        return re.findall(rb'gifs/reklama/(\w)\.gif"', self.banner_row(page))

    def test_rotation_over_several_pages(self):
        self.shop(groups=TREE, goods=tree_goods(), ads=self.ADS, ratio=2,
                  look_fields=cs.look(WRILE=1))
        page = self.page("1")
        seen = self.pictures(page)
        for _ in range(7):
            # each page posts its group form, whose hidden fields carry the rotation
            action, fields = cs.posted(page, b"?2")
            page = self.page("2", form=fields + [(b"fglowa", b(PL["start"]))])
            seen += self.pictures(page)
        self.assertEqual(seen, [b"s", b"t", b"b", b"s", b"t", b"n", b"s", b"t"])

    def test_one_page_with_three_slots_and_every_link_kind(self):
        self.shop(groups=TREE, goods=tree_goods(), ads=self.ADS, ratio=2,
                  look_fields=cs.look(WRILE=3))
        form = dict(fodstep=0, filehi=1, filelo=1, fktoryhi=0, fktorylo=0, fklient=12,
                    fglowa=PL["start"])
        pic = (b'<img src="http://shop.test/gifs/reklama/%s.gif" width="468" height="60" '
               b'align=middle border=0 alt="%s">')
        row = self.banner_row(self.page("2", form=form))
        self.assertEqual(row,
                         b'<a href="http://out.test/">' + pic % (b"s", b"S") + b"</a>\n" +
                         b'<a href="' + ACTION_PL + b'?d12b7">' + pic % (b"t", b"T") +
                         b"</a>\n" +
                         b'<a href="' + ACTION_PL + b'?g12c5">' + pic % (b"b", b"B") + b"</a>\n")
        form.update(fodstep=2, fktorylo=1)
        row = self.banner_row(self.page("2", form=form))
        self.assertEqual(row.split(b"\n")[0], pic % (b"n", b"N"))

    def test_slot_letters_and_link_words_in_both_editions(self):
        # one banner of the first kind and none of the second: every slot shows it
        ads = [dict(pre_position=1, pre_linkkind=b"t", pre_towar=7, pre_gif="t.gif",
                    pre_alt="T")]
        letters = "abcdefghijklmnopqrstuvwxyz"
        cases = [
            # (WRILE, English edition, slot letters of the banner row)
            (3, False, "abc"), (3, True, "abc"), (26, False, letters), (40, False, letters),
            (40, True, letters), (0, False, ""), (-5, False, ""),
        ]
        for wrile, english, expected in cases:
            with self.subTest(wrile=wrile, english=english):
                self.shop(groups=TREE, ads=ads, ratio=2, look_fields=cs.look(WRILE=wrile))
                form = dict(fodstep=0, filehi=0, filelo=-1, fktoryhi=0, fktorylo=0, fklient=12,
                            fglowa=(EN if english else PL)["start"])
                row = self.banner_row(self.page("2", form=form, english=english))
                action = ACTION_EN if english else ACTION_PL
                self.assertEqual(re.findall(rb'<a href="([^"]*)">', row),
                                 [action + b"?d12" + c.encode() + b"7" for c in expected])

    def test_fresh_rotation_and_its_hidden_fields(self):
        self.shop(groups=TREE, goods=tree_goods(), ads=self.ADS, ratio=0,
                  look_fields=cs.look(WRILE=2))
        page = self.page("1")
        self.assertEqual(self.pictures(page), [b"b", b"n"])
        self.assertIn(b"<INPUT TYPE=hidden NAME=fodstep VALUE=0>\n"
                      b"<INPUT TYPE=hidden NAME=filehi VALUE=1>\n"
                      b"<INPUT TYPE=hidden NAME=filelo VALUE=1>\n"
                      b"<INPUT TYPE=hidden NAME=fktoryhi VALUE=0>\n"
                      b"<INPUT TYPE=hidden NAME=fktorylo VALUE=0>\n", page)

    def test_one_kind_missing_or_no_table(self):
        cases = [
            (self.ADS[:2], [b"s", b"t", b"s"]),     # no second kind: first only
            (self.ADS[2:], [b"b", b"n", b"b"]),     # no first kind: second only
            ([], []),                               # empty table: nothing
            (None, []),                             # no table file at all
        ]
        for ads, expected in cases:
            with self.subTest(ads=ads):
                self.shop(groups=TREE, ads=ads, ratio=2, look_fields=cs.look(WRILE=3))
                self.assertEqual(self.pictures(self.page("1")), expected)


class EnglishEdition(ShopCase):
    def test_english_labels_and_second_language_texts(self):
        self.shop(groups=TREE, goods=tree_goods())
        page = self.page("1", english=True)
        self.assertEqual(names(page), [b"Home", b"Garden"])
        self.assertEqual(submit_values(page), [b"Into subgroup", b"Search"])
        page = self.page("2", form=dict(fbutton="Into subgroup", fbranze=2, fklient=3),
                         english=True)
        self.assertEqual(title(page), b"Garden")
        self.assertEqual(submit_values(page), [b"Into subgroup", b"Back", b"Search"])
        self.assertEqual(submit_values(page, b"fglowa"), [b"Start"])
        self.assertIn(b"<form method=post action=" + ACTION_EN + b"?2>\n", page)
        page = self.page("2", form=dict(fbutton="Into subgroup", fbranze=5, fklient=3),
                         english=True)
        self.assertIn(b"Articles from 1 to 10 from 25.<br>\n", page)
        self.assertIn(b">Article 0\n", page)
        self.assertEqual(submit_values(page), [b"Article info", b"Back", b"Start",
                                               b"Check next articles"])
        action, fields = cs.posted(page, -1, "Check next articles")
        page = self.page("2", form=fields, english=True)
        self.assertIn(b"Articles from 11 to 20 from 25.<br>\n", page)
        self.assertIn(b"Check previous articles", page)

    def test_each_edition_compares_its_own_labels(self):
        self.shop(groups=TREE, goods=tree_goods())
        # the Polish label means nothing to the English edition: the checked group opens
        page = self.page("2", form=dict(fbutton=PL["back"], fbranze=4, fbranzeprzodek=4),
                         english=True)
        self.assertEqual(title(page), b"Tools")
        page = self.page("2", form=dict(fbutton="Back", fbranze=4, fbranzeprzodek=4))
        self.assertEqual(title(page), b("Narz\u0119dzia"))
        page = self.page("2", form=dict(fbutton="Back", fbranzeprzodek=4), english=True)
        self.assertEqual(title(page), b"Garden")
        page = self.page("2", form=dict(fbutton="Search", fbranze=5), english=True)
        self.assertIn(b"<H2>Search in Plants</H2>\n", page)
        page = self.page("2", form=dict(fbutton=PL["into"], fbranze=6, fklient=1),
                         english=True)
        self.assertIn(b"Articles from 1 to 3 from 3.<br>\n", page)

    def test_io_error_box_in_english(self):
        self.shop(groups=[dict(name="G")], goods=[dict(name="T", pti_branza=2)],
                  look_fields=cs.look(FLAG=0x80))
        page = self.page("2", form=dict(fbutton="Into subgroup", fbranze=2, fklient=44),
                         english=True)
        self.assertIn(b"<b>" + golden("io_error_message.en.txt") + b"</b>", page)
        self.assertNotIn(b"<html>", page)


if __name__ == "__main__":
    unittest.main()
