"""veskinst run as the administrator runs it: as root, in an unpacked
distribution laid out in a sandbox, installing into sandbox directories. The
printed messages, every mode and owner of the installed tree, the settings
records field by field, the start page byte for byte; the failure table;
values holding shell metacharacters installed literally, running nothing."""

import os
import shutil
import stat
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import distribution as dist  # noqa: E402
import settings  # noqa: E402

BIN = os.environ["VELNORA_BIN"]
VESKINST = os.path.join(BIN, "veskinst")
# "Nie udało się ustawic odpowiedniego chown" in ISO-8859-2
CHOWN_FAILED = "Nie uda\u0142o si\u0119 ustawic odpowiedniego chown".encode("iso-8859-2")
LOOK = dict(L_KOLUMN_BRANZ=2, KWANT=7, WALUTA="z\u0142", CTABLE="#102030")


def tree(top):
    """every entry below top (top included): relative path -> lstat."""
    out = {"": os.lstat(top)}
    for base, dirs, files in os.walk(top):
        for name in dirs + files:
            full = os.path.join(base, name)
            out[os.path.relpath(full, top)] = os.lstat(full)
    return out


def perms(st):
    return stat.S_IMODE(st.st_mode)


@unittest.skipUnless(os.geteuid() == 0, "the installer changes owners: run as root")
class InstallerTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.uid, cls.gid = cls.enterClassContext(dist.owners())

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="velnora-inst-")
        self.cgi_bin = os.path.join(self.tmp, "cgi-bin")
        self.htdocs = os.path.join(self.tmp, "htdocs")
        os.makedirs(self.cgi_bin)
        os.makedirs(self.htdocs)
        self.values = dict(CgiBinPath=self.cgi_bin, VNDir="sklep/", HtdocsPath=self.htdocs,
                           HTMLDir="strony/", AlarmVN="admin@shop.test",
                           UrlVN="http://shop.test/", IPHost="192.0.2.7",
                           IndexHtml="start.html", MailSerwer="mail.shop.test",
                           RootVN="owner@shop.test", MaxTow="250")

    def tearDown(self):
        shutil.rmtree(self.tmp, ignore_errors=True)

    def fresh(self):
        """a new sandbox for the next case of a table."""
        self.tearDown()
        self.setUp()

    def lay_out(self, **kw):
        kw.setdefault("look", LOOK)
        self.d = dist.lay_out(self.tmp, **kw)
        # Reading the pages for the copy moves their access times: taken now.
        self.html_before = tree(self.d.html)
        return self.d

    def install(self, values=None):
        self.d.write_ini(self.values if values is None else values)
        return self.d.run(VESKINST)

    def r(self, values=None):
        v = values or self.values
        return os.path.join(v["CgiBinPath"], v["VNDir"])

    def h(self, values=None):
        v = values or self.values
        return os.path.join(v["HtdocsPath"], v["HTMLDir"])

    def messages(self, *steps):
        """the banner, then the step messages named, as printed."""
        text = {"tree": b"Tworzenie struktury katalogow w %s...\n" % self.r().encode(),
                "config": b"Konfiguracja Velnora...\n",
                "page": b"Tworzenie strony glownej...\n", "done": dist.DONE}
        return dist.BANNER + b"".join(text.get(s, s) for s in steps)

    # -- the whole installation ---------------------------------------------

    def check_installed(self, values, page_dir, programs_from):
        """every entry of R and H with its kind, mode, owner and content."""
        uid, gid = self.uid, self.gid
        r, h = self.r(values), self.h(values)
        index = values["IndexHtml"]
        want_r = {"": ("d", 0o700, uid, gid)}
        for d in ("baza", "temp", "zamowienia", "update", "update/baza"):
            want_r[d] = ("d", 0o777, uid, gid)
        for p in dist.SHOP_PROGRAMS:
            want_r[p] = ("f", 0o755, uid, gid)
        for p in dist.SERVER_PROGRAMS:
            want_r["update/" + p] = ("f", 0o755, uid, gid)
        want_r["baza/lclient.dat"] = ("f", 0o777, uid, gid)
        for p in ("net.ini", "vesk.ini", "update/veskup.ini"):
            want_r[p] = ("f", 0o644, uid, gid)
        got_r = {k: ("d" if stat.S_ISDIR(s.st_mode) else "f" if stat.S_ISREG(s.st_mode) else "?",
                     perms(s), s.st_uid, s.st_gid) for k, s in tree(r).items()}
        self.assertEqual(got_r, want_r)
        for p in dist.PROGRAMS + ["lclient.dat", "vesk.ini"]:
            placed = {"lclient.dat": "baza/lclient.dat"}.get(
                p, ("update/" + p) if p in dist.SERVER_PROGRAMS else p)
            with open(os.path.join(r, placed), "rb") as f:
                self.assertEqual(f.read(), programs_from.read(p), p)

        # H: created 0755 under umask 022 and given to nobody.users; the
        # start page as the installer wrote it (its own file, umask 022);
        # the distribution's pages as they were, but for the owner; the
        # picture directories 755 nobody.users.
        src = self.html_before
        want_h = {"": ("d", 0o755, uid, gid), index: ("f", 0o644, 0, 0)}
        for k, s in src.items():
            if k == "" or k == ".htaccess":
                continue
            kind = "d" if stat.S_ISDIR(s.st_mode) else "f"
            want_h[k] = (kind, perms(s), 0, 0)
        for d in dist.PICTURE_DIRS:
            want_h[d] = ("d", 0o755, uid, gid)
        got_h = tree(h)
        self.assertEqual({k: ("d" if stat.S_ISDIR(s.st_mode) else "f", perms(s), s.st_uid,
                              s.st_gid) for k, s in got_h.items()}, want_h)
        for k, s in src.items():
            if k in ("", ".htaccess") or k in dist.PICTURE_DIRS:
                continue
            self.assertEqual(got_h[k].st_mtime_ns, s.st_mtime_ns, k)
            # Any listing moves a directory's access time, the snapshot's too.
            if stat.S_ISREG(s.st_mode):
                self.assertEqual(got_h[k].st_atime_ns, s.st_atime_ns, k)
                with open(os.path.join(h, k), "rb") as a, open(os.path.join(programs_from.html, k),
                                                               "rb") as b:
                    self.assertEqual(a.read(), b.read(), k)
        page = dist.start_page(values["UrlVN"], values["VNDir"])
        for where in (os.path.join(h, index), os.path.join(page_dir, index)):
            with open(where, "rb") as f:
                self.assertEqual(f.read(), page, where)

    def check_settings(self, values, net_fields, up_fields):
        r = self.r(values)
        for name, where, reader, size, fields in (
                ("net.ini", r, settings.read_net_ini, settings.NET_SIZE, net_fields),
                ("veskup.ini", os.path.join(r, "update"), settings.read_veskup_ini,
                 settings.VESKUP_SIZE, up_fields)):
            data = self.d.read(name)
            self.assertEqual(len(data), size, name)
            self.assertEqual(reader(data), fields, name)
            with open(os.path.join(where, name), "rb") as f:
                self.assertEqual(f.read(), data, name)
        with open(os.path.join(r, "vesk.ini"), "rb") as f:
            self.assertEqual(settings.read_vesk_ini(f.read()), settings.read_vesk_ini(
                settings.vesk_ini(**LOOK)))

    def test_installs_the_shop(self):
        self.lay_out(bin_dir=BIN)
        result = self.install()
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.stdout, self.messages("tree", "config", "page", "done"))
        self.assertEqual(result.returncode, 0)
        self.check_installed(self.values, self.d.dir, self.d)
        self.check_settings(
            self.values,
            dict(PATH=b"/cgi-bin/sklep/", URL=b"http://shop.test/strony/",
                 SKLEPINDEX=b"start.html", MAILSERVER=b"mail.shop.test",
                 PMAILTO=b"owner@shop.test", MAXTOWKOSZ=250),
            dict(MAILTO=b"admin@shop.test", MAILSERVER=b"mail.shop.test",
                 SERVER_IP_ADDR=b"192.0.2.7", HTML_PATH=self.h().encode()))
        # a second run refuses: the installation is there, and the records the
        # first run left in the distribution directory stay as they were
        records = {name: self.d.read(name) for name in ("net.ini", "veskup.ini")}
        self.assertEqual([len(v) for v in records.values()], [580, 576])
        again = self.install()
        self.assertEqual((again.returncode, again.stdout),
                         (1, self.messages(b"Katalog %s juz istnieje.\n" % self.r().encode())))
        self.assertEqual({name: self.d.read(name) for name in records}, records)

    def test_shell_metacharacters_install_literally_and_run_nothing(self):
        self.lay_out()
        v = dict(self.values)
        v.update(VNDir="s;touch${IFS}pw1;/", HTMLDir="$(touch${IFS}pw2)/",
                 IndexHtml="`touch${IFS}pw3`.html", AlarmVN="a$(touch${IFS}pw4)@x",
                 RootVN="r;touch${IFS}pw5", MailSerwer="`touch${IFS}pw6`",
                 IPHost="1.2.3.4;touch${IFS}pw7", UrlVN="http://x/$(touch${IFS}pw8)/",
                 MaxTow="abc")
        self.values = v
        result = self.install(v)
        self.assertEqual((result.returncode, result.stdout),
                         (0, self.messages("tree", "config", "page", "done")))
        self.check_installed(v, self.d.dir, self.d)
        self.check_settings(
            v,
            dict(PATH=b"/cgi-bin/s;touch${IFS}pw1;/",
                 URL=b"http://x/$(touch${IFS}pw8)/$(touch${IFS}pw2)/",
                 SKLEPINDEX=b"`touch${IFS}pw3`.html", MAILSERVER=b"`touch${IFS}pw6`",
                 PMAILTO=b"r;touch${IFS}pw5", MAXTOWKOSZ=0),
            dict(MAILTO=b"a$(touch${IFS}pw4)@x", MAILSERVER=b"`touch${IFS}pw6`",
                 SERVER_IP_ADDR=b"1.2.3.4;touch${IFS}pw7", HTML_PATH=self.h(v).encode()))
        made = [os.path.join(base, n) for base, dirs, files in os.walk(self.tmp)
                for n in dirs + files if n.startswith("pw")]
        self.assertEqual(made, [])
        self.assertFalse(any(os.path.exists(os.path.join(d, "pw%d" % i))
                             for d in ("/", "/tmp") for i in range(1, 9)))

    # -- the failure table --------------------------------------------------

    def seed_settings(self):
        """earlier settings records in the distribution directory."""
        for name in ("net.ini", "veskup.ini"):
            with open(os.path.join(self.d.dir, name), "wb") as f:
                f.write(b"earlier " + name.encode())

    def assert_untouched(self):
        self.assertEqual(os.listdir(self.cgi_bin), [])
        self.assertEqual(os.listdir(self.htdocs), [])
        self.assertEqual(self.d.read("net.ini"), b"earlier net.ini")
        self.assertEqual(self.d.read("veskup.ini"), b"earlier veskup.ini")

    def assert_failed(self, result, expected):
        self.assertEqual(result.stdout, expected)
        self.assertEqual(result.returncode, 1)

    def test_missing_install_ini(self):
        self.lay_out()
        self.seed_settings()
        result = self.d.run(VESKINST)
        self.assert_failed(result, dist.BANNER +
                           b"Nie udalo sie odnalezc pliku konfiguracyjnego veskinet.def")
        self.assertEqual(self.d.read("net.ini"), b"")
        self.assertEqual(self.d.read("veskup.ini"), b"")
        self.assertEqual(os.listdir(self.cgi_bin) + os.listdir(self.htdocs), [])

    def test_each_missing_key(self):
        before_tree = {"CgiBinPath", "VNDir", "HtdocsPath", "HTMLDir"}
        for key in dist.KEYS:
            with self.subTest(key=key):
                self.fresh()
                self.lay_out()
                self.seed_settings()
                values = {k: v for k, v in self.values.items() if k != key}
                result = self.install(values)
                missing = b"Nie istnieje %s w install.ini\n" % key.encode()
                if key in before_tree:
                    self.assert_failed(result, self.messages(missing))
                    self.assertEqual(os.listdir(self.cgi_bin) + os.listdir(self.htdocs), [])
                else:
                    self.assert_failed(result, self.messages("tree", "config", missing))
                    # the tree is built and copied; R not yet closed to 700
                    self.assertEqual(perms(os.stat(self.r())), 0o755)
                    self.assertTrue(os.path.isfile(os.path.join(self.r(), "update",
                                                                "nph-veskpass.exe")))
                    self.assertTrue(os.path.isdir(self.h()))
                    self.assertFalse(os.path.exists(os.path.join(self.r(), "net.ini")))
                self.assertEqual(self.d.read("net.ini"), b"")
                self.assertEqual(self.d.read("veskup.ini"), b"")

    def test_existing_installation_refused(self):
        for which, kind in (("R", "dir"), ("R", "file"), ("H", "dir")):
            with self.subTest(which=which, kind=kind):
                self.fresh()
                self.lay_out()
                there = (self.r() if which == "R" else self.h()).rstrip("/")
                if kind == "dir":
                    os.makedirs(there)
                else:
                    open(there, "wb").close()
                self.seed_settings()
                result = self.install()
                self.assert_failed(result, self.messages(
                    b"Katalog %s/ juz istnieje.\n" % there.encode()))
                self.assertEqual(self.d.read("net.ini"), b"earlier net.ini")
                self.assertEqual(self.d.read("veskup.ini"), b"earlier veskup.ini")
                self.assertEqual(sorted(os.listdir(self.cgi_bin) + os.listdir(self.htdocs)),
                                 [os.path.basename(there)])
                self.assertEqual(os.lstat(there).st_uid, 0)

    def test_value_too_long_stops_before_anything_is_written(self):
        cases = [("VNDir", dict(VNDir="v" * 118 + "/")),
                 ("IPHost", dict(IPHost="1" * 64)),
                 ("UrlVN", dict(UrlVN="http://" + "u" * 113 + "/")),  # + "strony/" = 128
                 ("HTMLDir", dict(HTMLDir="h" * 255 + "/")),
                 ("RootVN", dict(RootVN="r" * 128))]
        for key, change in cases:
            with self.subTest(key=key):
                self.fresh()
                self.lay_out()
                self.seed_settings()
                self.values.update(change)
                result = self.install()
                self.assert_failed(result, dist.BANNER +
                                   b"Za dluga wartosc %s w install.ini\n" % key.encode())
                self.assert_untouched()

    def test_index_html_must_be_a_bare_name(self):
        for name in ("../start.html", "a/b.html", ".."):
            with self.subTest(name=name):
                self.fresh()
                self.lay_out()
                self.seed_settings()
                self.values["IndexHtml"] = name
                result = self.install()
                self.assert_failed(result, dist.BANNER + b"Wartosc IndexHtml w install.ini "
                                   b"nie jest sama nazwa pliku\n")
                self.assert_untouched()

    def test_values_naming_the_installations_files_or_leaving_its_directories(self):
        own = b"Wartosc IndexHtml w install.ini (%s) jest nazwa pliku instalacji\n"
        outside = b'Wartosc %s w install.ini (%s) nie jest sciezka wzgledna bez ".."\n'
        cases = [("IndexHtml", "net.ini", own % b"net.ini"),
                 ("IndexHtml", "install.ini", own % b"install.ini"),
                 ("IndexHtml", "vesk.exe", own % b"vesk.exe"),
                 ("VNDir", "../../x/", outside % (b"VNDir", b"../../x/")),
                 ("VNDir", "/srv/x/", outside % (b"VNDir", b"/srv/x/")),
                 ("HTMLDir", "../../x/", outside % (b"HTMLDir", b"../../x/"))]
        for key, value, message in cases:
            with self.subTest(key=key, value=value):
                self.fresh()
                self.lay_out()
                self.seed_settings()
                self.values[key] = value
                self.d.write_ini(self.values)
                kept = self.d.read("install.ini")
                # where the value leads, outside the test's own directory: the
                # run must make nothing there (whatever else stands there)
                base = self.cgi_bin if key == "VNDir" else self.htdocs
                outside_path = os.path.normpath(os.path.join(base, value))
                there = os.path.exists(outside_path)
                result = self.d.run(VESKINST)
                self.assert_failed(result, dist.BANNER + message)
                self.assert_untouched()
                self.assertEqual(self.d.read("install.ini"), kept)
                if key != "IndexHtml":
                    self.assertEqual(os.path.exists(outside_path), there)

    def test_failures_on_the_way(self):
        def no_cgi_bin():
            self.values["CgiBinPath"] = os.path.join(self.tmp, "missing")

        def no_file(name):
            return lambda: os.unlink(os.path.join(self.d.dir, name))

        def no_promocje():
            shutil.rmtree(os.path.join(self.d.html, "gifs", "promocje"))

        cases = [
            ("CgiBinPath missing", no_cgi_bin, None, ["tree", b"%s\n" % CHOWN_FAILED]),
            ("vesk.exe missing", no_file("vesk.exe"), None,
             ["tree", b"Blad podczas kopiowania pliku vesk.exe.\n"]),
            ("veske.exe missing", no_file("veske.exe"), None,
             ["tree", b"Blad podczas kopiowania pliku veske.exe.\n"]),
            ("a server missing", no_file("nph-veskgetzam.exe"), None, ["tree", b"Blad.\n"]),
            ("lclient.dat missing", no_file("lclient.dat"), None, ["tree", b"Blad.\n"]),
            ("html empty", None, dict(html=False), ["tree", "config", "page", b"Blad.\n"]),
            ("gifs/promocje missing", no_promocje, None,
             ["tree", "config", "page", b"Blad.\n"]),
            ("vesk.ini missing", no_file("vesk.ini"), None,
             ["tree", "config", "page", b"Blad.\n"]),
        ]
        for name, change, layout, steps in cases:
            with self.subTest(case=name):
                self.fresh()
                self.lay_out(**(layout or {}))
                if change:
                    change()
                result = self.install()
                self.assert_failed(result, self.messages(*steps))


if __name__ == "__main__":
    unittest.main()
