"""A shop installed by veskinst, served as installed by the project's
Apache on 127.0.0.1 running as the tree's owner (user nobody): the start
page and its pictures, its entry link and its search form, and the group
pages over a small catalogue written into the installed tree."""

import os
import shutil
import sys
import tempfile
import unittest
import urllib.parse

SRC = os.environ["VELNORA_SRC"]
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import distribution as dist  # noqa: E402
import layouts  # noqa: E402

BIN = os.environ["VELNORA_BIN"]
SHOP = "sklep/"
PAGES = "sklep/"


def b(text):
    return text.encode("iso-8859-2")


@unittest.skipUnless(os.geteuid() == 0, "the installer changes owners: run as root")
@unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
class InstalledShopOverHttp(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        uid, gid = cls.enterClassContext(dist.owners())
        cls.tmp = tempfile.mkdtemp(prefix="velnora-inst-http-")
        cls.addClassCleanup(shutil.rmtree, cls.tmp, ignore_errors=True)
        cgi_bin = os.path.join(cls.tmp, "cgi-bin")
        htdocs = os.path.join(cls.tmp, "htdocs")
        os.makedirs(cgi_bin)
        os.makedirs(htdocs)
        cls.port = apache.free_port()
        cls.url = "http://127.0.0.1:%d/" % cls.port
        d = dist.lay_out(cls.tmp, BIN, look=cs.look(FLAG=0x2 | 0x8 | 0x20, KWANT=5))
        d.write_ini(dict(CgiBinPath=cgi_bin, VNDir=SHOP, HtdocsPath=htdocs, HTMLDir=PAGES,
                         AlarmVN="admin@localhost", UrlVN=cls.url, IPHost="127.0.0.1",
                         IndexHtml="index.html", MailSerwer="127.0.0.1",
                         RootVN="owner@localhost", MaxTow="100"))
        result = d.run(os.path.join(BIN, "veskinst"))
        assert result.returncode == 0, result.stdout
        cls.shop_dir = os.path.join(cgi_bin, SHOP)
        cls.write_catalogue(os.path.join(cls.shop_dir, "baza"), uid, gid)
        cls.web = cls.enterClassContext(
            apache.Apache(cgi_bin, htdocs, port=cls.port, user=dist.USER))

    @staticmethod
    def write_catalogue(baza, uid, gid):
        """groups, goods and a firm, as the manager's reset would leave them."""
        groups = [dict(name=cs.TOP, pgi_parent=0), dict(name=cs.TEMPORARY, pgi_parent=1),
                  dict(name="Ogr\u00f3d", name2="Garden", pgi_parent=0, pgi_order=1),
                  dict(name="Dom", name2="Home", pgi_parent=0, pgi_order=2)]
        goods = [dict(name="Konewka %d" % i, name2="Can %d" % i, pri_code="K%02d" % i,
                      pti_branza=2, pti_price=1000 + i, pti_vat=2200) for i in range(3)]
        for name, table, records in (("dafault.dag", "branza", groups),
                                     ("dafault.dat", "towar", goods),
                                     ("dafault.daf", "firm", [dict(name="wpisane r\u0119cznie")])):
            path = os.path.join(baza, name)
            layouts.write_table_file(path, table, records=records)
            os.chown(path, uid, gid)

    def get(self, path):
        status, headers, body = self.web.get(path)
        self.assertEqual(status, 200, path + "\n" + self.web.error_log())
        return headers, body

    def shop_page(self, path, form=None):
        if form is None:
            headers, body = self.get(path)
        else:
            status, headers, body = self.web.post(path, cgirun.encode_form(form))
            self.assertEqual(status, 200, self.web.error_log())
        self.assertTrue(headers.get("Content-Type", "").startswith("text/html"), path)
        self.assertTrue(body.lower().startswith(b"<html>"), path)
        return body

    def test_start_page_and_its_pictures(self):
        headers, page = self.get("/" + PAGES + "index.html")
        self.assertEqual(page, dist.start_page(self.url, SHOP))
        for name in dist.START_PICTURES + ["pomoc10.html"]:
            headers, body = self.get("/" + PAGES + name)
            with open(os.path.join(self.tmp, "dist", "html", name), "rb") as f:
                self.assertEqual(body, f.read(), name)

    def test_entry_link_and_search_form_answer(self):
        _, page = self.get("/" + PAGES + "index.html")
        entry = b'<A HREF="%scgi-bin/%svesk.exe?0">' % (self.url.encode(), SHOP.encode())
        self.assertIn(entry, page)
        link = urllib.parse.urlsplit(entry[9:-2].decode())
        self.shop_page(link.path + "?" + link.query)
        action, fields = cs.posted(page, 0, "Szukaj", button_name="fb")
        self.assertEqual(action, b"/cgi-bin/%svesk.exe?s" % SHOP.encode())
        self.assertIn((b"fstype", b"0"), fields)
        self.shop_page(action.decode(), fields + [(b"fsearch", b"Konewka")])

    def test_group_pages_from_the_installed_settings(self):
        page = self.shop_page("/cgi-bin/%svesk.exe?1" % SHOP)
        self.assertIn(b"<input type=radio name=fbranze value=2 checked>" + b("Ogr\u00f3d"), page)
        self.assertIn(b"value=3>Dom", page)
        # pictures and help pages come from the net record's URL
        self.assertIn(b'"%s%s' % (self.url.encode(), PAGES.encode()), page)
        action, fields = cs.posted(page, b"?2", "Wejd\u017a do podbran\u017cy")
        self.assertEqual(action, b"/cgi-bin/%svesk.exe?2" % SHOP.encode())
        page = self.shop_page(action.decode(), fields)
        self.assertIn(b"<h2>" + b("Ogr\u00f3d") + b"</h2>", page)
        self.assertIn(b"Konewka 2", page)

    def test_data_directories_are_not_served(self):
        for path in ("/cgi-bin/%sbaza/dafault.dat" % SHOP, "/cgi-bin/%stemp/" % SHOP,
                     "/cgi-bin/%supdate/baza/" % SHOP):
            status, _, _ = self.web.get(path)
            self.assertIn(status, (403, 404), path)


if __name__ == "__main__":
    unittest.main()
