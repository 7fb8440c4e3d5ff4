"""Goods lists of the built shop with and without the group index that it
keeps beside the goods table ("baza/dafault.dat.idx"): the same page bytes
whether the index is there, missing, stale, cut short or garbage; a goods
record moved between groups by a rewrite in place; a goods table replaced by
rename; a goods table rewritten in the same second as the pages are made.

Catalogues are written byte by byte (tests/pylib/layouts.py). A reference
page comes from a twin catalogue whose table is dated an hour ahead, too new
for the shop to keep an index of however long the machine takes, so the
shop scans it. The shop keeps an index only of a table that has stood
unchanged for two seconds; the settled trees are laid out once and waited
for once (a longer wait changes nothing)."""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import layouts  # noqa: E402

NEXT = "Zobacz nast\u0119pne towary"
SETTLE_SECONDS = 3.1  # the shop's two seconds, counted in whole seconds, and a margin
GOODS_AT, GOODS_SIZE, GROUP_AT = 3200, 2372, 588


def goods(moved=None, count=30):
    """count goods in groups 2, 3, 4 by slot; every seventh slot free; moved: (slot, group)."""
    out = []
    for i in range(count):
        if i % 7 == 6:
            out.append(None)
            continue
        group = moved[1] if moved and moved[0] == i else 2 + i % 3
        out.append(dict(name="Towar %d" % i, pri_code="T%02d" % i, pti_branza=group,
                        pti_price=100 + i, pti_vat=2200))
    return out


def lay_out(root, goods_records):
    os.makedirs(root)
    cs.write_shop(root, groups=[dict(name="A"), dict(name="B"), dict(name="C"),
                                dict(name="Pusta")],
                  goods=goods_records,
                  look_fields=cs.look(FLAG=0x1 | 0x2 | 0x8, KWANT=4))
    return root


def too_new(root):
    """date the goods table an hour ahead: no index is kept of it in this run."""
    ahead = time.time() + 3600
    os.utime(os.path.join(root, "baza", "dafault.dat"), (ahead, ahead))
    return root


def b(text):
    return text.encode("iso-8859-2")


def index_of(root):
    return os.path.join(root, "baza", "dafault.dat.idx")


class GroupIndexPages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="velnora-index-")
        cls.trees = {name: lay_out(os.path.join(cls.tmp, name), goods())
                     for name in ("plain", "bad", "moved", "renamed")}
        cls.trees["other"] = lay_out(os.path.join(cls.tmp, "other"), goods(moved=(0, 3)))
        time.sleep(SETTLE_SECONDS)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def page(self, root, group, start):
        """the goods list of group from position start."""
        result = cs.run(root, "2", form=dict(fbutton=NEXT, fbranze=group, flasttow=start,
                                             fklient=1))
        self.assertEqual(result.status, 0, result.stderr)
        return result.output

    def reference(self, goods_records, group, start):
        """the page of a fresh catalogue of these goods: scanned, no index kept."""
        root = tempfile.mkdtemp(prefix="velnora-index-ref-")
        try:
            shop = too_new(lay_out(os.path.join(root, "shop"), goods_records))
            page = self.page(shop, group, start)
            self.assertFalse(os.path.exists(index_of(shop)))
            return page
        finally:
            shutil.rmtree(root, ignore_errors=True)

    def pages(self, root):
        """every list page of the three groups and of the group without goods."""
        return {(g, s): self.page(root, g, s) for g in (2, 3, 4, 5) for s in (0, 4, 8)}

    def references(self, goods_records):
        return {(g, s): self.reference(goods_records, g, s) for g in (2, 3, 4, 5)
                for s in (0, 4, 8)}

    def test_pages_are_the_same_without_and_with_the_index(self):
        root = self.trees["plain"]
        self.assertFalse(os.path.exists(index_of(root)))
        first = self.page(root, 2, 0)  # scans, and keeps the index
        self.assertTrue(os.path.exists(index_of(root)))
        kept = os.stat(index_of(root))
        want = self.references(goods())
        self.assertEqual(first, want[(2, 0)])
        self.assertEqual(self.pages(root), want)
        again = os.stat(index_of(root))
        self.assertEqual((again.st_ino, again.st_mtime_ns), (kept.st_ino, kept.st_mtime_ns))
        # the list from the literals: group 2 holds slots 0, 3, 9, 12, 15, 18, 21, 24
        # (6 and 27 are free)
        self.assertIn(b("Wy\u015bwietlono towary od 1 do 4 z 8.<br>\n"), first)
        self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=0 checked>Towar 0\n", first)
        self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=9>Towar 9\n", first)

    def test_stale_cut_short_and_garbage_index_files(self):
        root = self.trees["bad"]
        self.page(root, 2, 0)
        with open(index_of(root), "rb") as f:
            good = f.read()
        self.page(self.trees["other"], 2, 0)
        with open(index_of(self.trees["other"]), "rb") as f:
            stale = f.read()
        want = self.references(goods())
        cases = {"stale: another table's": stale, "empty": b"", "cut short": good[:len(good) // 2],
                 "garbage": bytes(range(256)) * 4, "one bit flipped": good[:-5] + bytes([good[-5] ^ 1])
                 + good[-4:]}
        for name, data in cases.items():
            with self.subTest(name):
                with open(index_of(root), "wb") as f:
                    f.write(data)
                self.assertEqual(self.pages(root), want)
                with open(index_of(root), "rb") as f:
                    self.assertEqual(f.read(), good)  # made again from the table

    def test_a_goods_record_moved_between_groups_in_place(self):
        root = self.trees["moved"]
        self.page(root, 3, 0)
        with open(index_of(root), "rb") as f:
            kept = f.read()
        table = os.path.join(root, "baza", "dafault.dat")
        size = os.path.getsize(table)
        with open(table, "r+b") as f:  # slot 4 from group 3 to group 2, same length
            f.seek(GOODS_AT + 4 * GOODS_SIZE + GROUP_AT)
            f.write((2).to_bytes(4, "little"))
        self.assertEqual(os.path.getsize(table), size)
        moved = goods(moved=(4, 2))
        self.assertEqual(self.pages(root), self.references(moved))
        page = self.page(root, 2, 0)
        self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=4>Towar 4\n", page)
        self.assertIn(b("Wy\u015bwietlono towary od 1 do 4 z 9.<br>\n"), page)
        self.assertNotIn(b"VALUE=4", self.page(root, 3, 0))

    def test_a_goods_table_replaced_by_rename(self):
        root = self.trees["renamed"]
        self.page(root, 2, 0)
        replacement = goods(moved=(0, 4), count=20)
        fresh = os.path.join(root, "baza", "dafault.dat.new")
        layouts.write_table_file(fresh, "towar", records=replacement)
        os.rename(fresh, os.path.join(root, "baza", "dafault.dat"))
        self.assertEqual(self.pages(root), self.references(replacement))

    def test_a_goods_table_rewritten_in_the_same_second(self):
        # The first page is made of a table too new to index, the rewrite
        # follows at once. However long the pages after it take, none may
        # show the goods as they were, and an index kept meanwhile (the
        # machine may pass the two seconds) must be of the rewritten table.
        root = too_new(lay_out(os.path.join(self.tmp, "now"), goods()))
        self.assertEqual(self.page(root, 2, 0), self.reference(goods(), 2, 0))
        self.assertFalse(os.path.exists(index_of(root)))
        table = os.path.join(root, "baza", "dafault.dat")
        with open(table, "r+b") as f:
            f.seek(GOODS_AT + 3 * GOODS_SIZE + GROUP_AT)
            f.write((4).to_bytes(4, "little"))
        want = self.references(goods(moved=(3, 4)))
        self.assertEqual(self.pages(root), want)
        if os.path.exists(index_of(root)):
            with open(index_of(root), "rb") as f:
                self.assertEqual(f.read(56)[8:56], key_words(os.stat(table)))
            self.assertEqual(self.pages(root), want)


def key_words(st):
    """the table state an index names: device, inode, size and both times."""
    pair = lambda v: (v & 0xFFFFFFFF).to_bytes(4, "little") + (v >> 32).to_bytes(4, "little")
    ns = lambda t: (t % 10**9).to_bytes(4, "little")
    return (pair(st.st_dev) + pair(st.st_ino) + pair(st.st_size) +
            pair(st.st_mtime_ns // 10**9) + ns(st.st_mtime_ns) +
            pair(st.st_ctime_ns // 10**9) + ns(st.st_ctime_ns))


if __name__ == "__main__":
    unittest.main()
