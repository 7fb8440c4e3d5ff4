"""The goods list's group index under Debian's Apache, where the shop runs as
the unprivileged user that owns the tree: with a "baza/" directory that user
may not write, every list page scans the goods table, gives the same bytes
and leaves no file behind; once the directory is writable, the first page
keeps the index there (owned by that user) and the pages stay the same."""

import os
import pwd
import shutil
import sys
import tempfile
import time
import unittest

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402

BIN = os.environ["VELNORA_BIN"]
NEXT = "Zobacz nast\u0119pne towary"
SETTLE_SECONDS = 3.1  # the shop's two seconds, counted in whole seconds, and a margin


@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
@unittest.skipUnless(os.geteuid() == 0, "needs root to serve the tree as another user")
class GroupIndexOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="velnora-http-index-")
        cgi_root = os.path.join(cls.tmp, "cgi-bin")
        cls.shop = os.path.join(cgi_root, "shop")
        htdocs = os.path.join(cls.tmp, "htdocs")
        os.makedirs(cls.shop)
        os.makedirs(htdocs)
        goods = [dict(name="Towar %d" % i, pti_branza=2 + i % 2, pti_price=100 + i)
                 for i in range(40)]
        cs.write_shop(cls.shop, groups=[dict(name="A"), dict(name="B")], goods=goods,
                      look_fields=cs.look(FLAG=0x2 | 0x8, KWANT=5))
        shutil.copy(os.path.join(BIN, "vesk.exe"), os.path.join(cls.shop, "vesk.exe"))
        os.chmod(os.path.join(cls.shop, "vesk.exe"), 0o755)
        cls.baza = os.path.join(cls.shop, "baza")
        cls.web = apache.Apache(cgi_root, htdocs).start()
        time.sleep(SETTLE_SECONDS)  # handing the tree to its user changed the files' times

    @classmethod
    def tearDownClass(cls):
        cls.web.stop()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def list_page(self, group, start):
        form = cgirun.encode_form(dict(fbutton=NEXT, fbranze=group, flasttow=start, fklient=1))
        status, _, body = self.web.post("/cgi-bin/shop/vesk.exe?2", form)
        self.assertEqual(status, 200, self.web.error_log())
        return body

    def all_pages(self):
        return [self.list_page(g, s) for g in (2, 3) for s in (0, 5, 15)]

    def test_no_index_where_the_shop_may_not_write_then_one_where_it_may(self):
        before = sorted(os.listdir(self.baza))
        os.chmod(self.baza, 0o555)
        try:
            scanned = self.all_pages()
            self.assertEqual(self.all_pages(), scanned)
            self.assertEqual(sorted(os.listdir(self.baza)), before)
        finally:
            os.chmod(self.baza, 0o777)
        self.assertIn(b"<INPUT TYPE=radio NAME=ftowary VALUE=10 checked>Towar 10\n", scanned[1])
        self.assertEqual(self.all_pages(), scanned)
        index = os.path.join(self.baza, "dafault.dat.idx")
        self.assertEqual(sorted(os.listdir(self.baza)), sorted(before + ["dafault.dat.idx"]))
        self.assertEqual(pwd.getpwuid(os.stat(index).st_uid).pw_name, apache.ensure_tree_user())
        self.assertEqual(self.all_pages(), scanned)


if __name__ == "__main__":
    unittest.main()
