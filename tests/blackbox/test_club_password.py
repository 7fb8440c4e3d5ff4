"""The club member's password change (command "C") of the built shop, run as
CGI processes on a club-member file written byte by byte: the file's bytes
after a change (a fresh stamp above the last synchronisation's, the new
password zero-filled to the end of its field, every other byte as it was, no
lock file left), each refusal with its message and the file untouched, in
both editions; changes waiting while another process holds "kl.lck"; two
members changing at once both kept, and one member changing twice at once
judged one after the other."""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import order_shop as O  # noqa: E402
import club_texts as ct  # noqa: E402
import framepages  # noqa: E402
import layouts  # noqa: E402
from club_texts import CLUB, URL  # noqa: E402

CLIENT = 4321
STAMP_AT = 20        # offset of slot 0's stamp in the file (16-byte header first)
SLOT = 416
PASSWORD_AT = 172    # offset of the password inside a record


def garbage_behind(password, garbage):
    """a password field holding bytes of an older password behind its end."""
    return (password.encode() + b"\0" + garbage).ljust(16, b"\0")[:16]


def club_file(slave_val=1000):
    members = [
        dict(phi_login="anna", phi_password="kot", ID=5, stamp=100, phi_name="Anna Nowak",
             phi_phone="123", phi_nip="0", phi_address="Ulica 1"),
        dict(phi_login="jan", phi_password="tajne1234567", ID=6, stamp=200),
        None,
        dict(phi_login="nowy", phi_password="haslo", ID=0, stamp=300),
        dict(phi_login="ujemny", phi_password="haslo", ID=-3, stamp=400),
        dict(phi_login="ewa", ID=7, stamp=500),
    ]
    data = bytearray(layouts.table_file("happykl", header=dict(SlaveVal=slave_val, LastUsedID=7),
                                        records=members))
    at = 16 + 5 * SLOT + PASSWORD_AT
    data[at:at + 16] = garbage_behind("ab", b"OLDSECRET")
    return bytes(data)


def changed(data, slot, stamp, password):
    """data with one record's stamp and password field rewritten."""
    out = bytearray(data)
    base = 16 + slot * SLOT
    out[base + 4:base + 8] = stamp.to_bytes(4, "little", signed=True)
    out[base + PASSWORD_AT:base + PASSWORD_AT + 16] = password.encode().ljust(16, b"\0")
    return bytes(out)


def stamp_of(data, slot):
    return int.from_bytes(data[16 + slot * SLOT + 4:16 + slot * SLOT + 8], "little", signed=True)


def message_page(english, text, icon, button, rotation=ct.rotation()):
    return (framepages.page_head(english, URL) + ct.plain_tabs(english) + ct.MAIN_TABLE +
            ct.message(english, text, icon, button) + rotation + b"</form>\n" + ct.BOX_END +
            b"</td></tr></table>\n")


class PasswordCase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-club-pass-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def shop(self, slave_val=1000):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        cs.write_shop(self.root, groups=[dict(name="G")], goods=[])
        self.before = club_file(slave_val)
        with open(self.club_path(), "wb") as f:
            f.write(self.before)

    def club_path(self):
        return os.path.join(self.root, "baza", "dafault.dak")

    def club(self):
        with open(self.club_path(), "rb") as f:
            return f.read()

    def form(self, login, old, new, retype=None, **extra):
        fields = dict(fnazwa=login, fhasloold=old, fhaslonew=new,
                      fhaslore=new if retype is None else retype, fklient=CLIENT)
        fields.update(extra)
        return fields

    def change(self, login, old, new, retype=None, english=False, **extra):
        r = cs.run(self.root, "C", form=self.form(login, old, new, retype, **extra),
                   english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, framepages.HEADER)
        return r.page

    def start(self, login, old, new):
        """a change as a process of its own; call finish() for its page."""
        body = cgirun.encode_form(self.form(login, old, new))
        env = {k: os.environ[k] for k in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                          "LSAN_OPTIONS") if k in os.environ}
        env.update(GATEWAY_INTERFACE="CGI/1.1", REQUEST_METHOD="POST", QUERY_STRING="C",
                   CONTENT_TYPE="application/x-www-form-urlencoded",
                   CONTENT_LENGTH=str(len(body)), SCRIPT_NAME="/cgi-bin/shop/vesk.exe")
        proc = subprocess.Popen([cs.program(), "C"], cwd=self.root, env=env,
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        proc.stdin.write(body)
        proc.stdin.close()
        return proc

    def finish(self, proc):
        out = proc.stdout.read()
        proc.wait(timeout=60)
        proc.stdout.close()
        proc.stderr.close()
        self.assertEqual(proc.returncode, 0)
        return out

    def assertNoLock(self):
        self.assertFalse(os.path.exists(os.path.join(self.root, "kl.lck")))


class PolishLetters(PasswordCase):
    """a member whose login and password hold letters that ISO-8859-2 (the
    Polish pages) and Windows-1250 (the club file) write differently."""

    LOGIN, PASSWORD, NEW = "\u0141ukasz \u015aliwa", "\u017ad\u017ab\u0142o1", "\u0104\u015b\u017a\u0179"

    def setUp(self):
        super().setUp()
        self.shop()
        member = dict(phi_login=self.LOGIN.encode("cp1250"),
                      phi_password=self.PASSWORD.encode("cp1250"), ID=12, stamp=100)
        self.before = layouts.table_file("happykl", header=dict(SlaveVal=1000, LastUsedID=12),
                                         records=[member])
        with open(self.club_path(), "wb") as f:
            f.write(self.before)
        with open(os.path.join(self.root, "baza", "lclient.dat"), "w") as f:
            f.write("7")

    def login(self, password, english=False, codepage="iso-8859-2"):
        body = cgirun.encode_form(dict(fnazwa=self.LOGIN, fhaslo=password), codepage)
        return cgirun.run_cgi(cs.program(english), self.root, query="j", method="POST",
                              body=body, extra_env={"TZ": "UTC"})

    def baskets(self):
        return sorted(os.listdir(os.path.join(self.root, "temp")))

    def test_logs_in_and_changes_the_password_with_the_polish_edition(self):
        r = self.login(self.PASSWORD)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertIn(ct.enc(CLUB[False]["enter"]), r.page)
        self.assertEqual(len(self.baskets()), 1)
        with open(os.path.join(self.root, "temp", self.baskets()[0]), "rb") as f:
            self.assertEqual(f.read(), (0).to_bytes(4, "little"))
        # the English edition compares the texts as posted: the file's own bytes
        r = self.login(self.PASSWORD, english=True, codepage="cp1250")
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(len(self.baskets()), 2)
        self.assertEqual(self.login(self.PASSWORD, english=True).status, 255)

        self.assertEqual(self.change(self.LOGIN, self.PASSWORD, self.NEW),
                         message_page(False, CLUB[False]["changed"], b"warning.gif",
                                      ct.ok_post(False, b"2", CLIENT)))
        data = self.club()
        expected = bytearray(self.before)
        expected[16 + 4:16 + 8] = data[16 + 4:16 + 8]
        expected[16 + PASSWORD_AT:16 + PASSWORD_AT + 16] = \
            self.NEW.encode("cp1250").ljust(16, b"\0")
        self.assertEqual(data, bytes(expected))
        self.assertEqual(data[16 + PASSWORD_AT:16 + PASSWORD_AT + 5], b"\xa5\x9c\x9f\x8f\0")
        self.assertNoLock()
        self.assertEqual(self.login(self.PASSWORD).status, 255)
        self.assertEqual(self.login(self.NEW).status, 0)


class Change(PasswordCase):
    def success(self, english):
        return message_page(english, CLUB[english]["changed"], b"warning.gif",
                            ct.ok_post(english, b"2", CLIENT))

    def test_the_file_after_a_change_in_both_editions(self):
        for english in (False, True):
            with self.subTest(english=english, stamp="raised above a future SlaveVal"):
                self.shop(slave_val=2000000000)
                page = self.change("jan", "tajne1234567", "ab", english=english)
                self.assertEqual(page, self.success(english))
                self.assertEqual(self.club(), changed(self.before, 1, 2000000001, "ab"))
                self.assertNoLock()
            with self.subTest(english=english, stamp="the current time"):
                self.shop(slave_val=1000)
                # the program's time() may lag by the coarse clock's tick
                before = int(time.time() - O.coarse_tick())
                page = self.change("ewa", "ab", "nowe15znakowxyz", english=english,
                                   fodstep=1, filehi=2)
                after = int(time.time())
                self.assertEqual(page, message_page(
                    english, CLUB[english]["changed"], b"warning.gif",
                    ct.ok_post(english, b"2", CLIENT), ct.rotation(1, 2)))
                stamp = stamp_of(self.club(), 5)
                self.assertTrue(before <= stamp <= after, stamp)
                # the bytes of the older password behind the new one's end are gone
                self.assertEqual(self.club(), changed(self.before, 5, stamp, "nowe15znakowxyz"))
                self.assertNoLock()

    def test_a_new_password_is_read_as_its_first_fifteen_characters(self):
        self.shop()
        self.change("anna", "kot", "0123456789abcdefXYZ")
        self.assertEqual(self.club()[16 + PASSWORD_AT:16 + PASSWORD_AT + 16],
                         b"0123456789abcde\0")
        self.assertIn(b"<b>" + ct.enc(CLUB[False]["changed"]) + b"</b>",
                      self.change("anna", "0123456789abcde", "kot"))

    def test_refusals_leave_the_file_as_it_was(self):
        for english in (False, True):
            t = CLUB[english]
            cases = [
                # (login, old, new, retype, message, icon)
                ("", "kot", "a", None, "not_filled", b"msg_s.gif"),
                ("anna", "", "a", None, "not_filled", b"msg_s.gif"),
                ("anna", "kot", "", "a", "not_filled", b"msg_s.gif"),
                ("anna", "kot", "a", "", "not_filled", b"msg_s.gif"),
                ("anna", "kot", "a", "b", "retype_differs", b"msg_s.gif"),
                ("nikt", "kot", "a", "b", "retype_differs", b"msg_s.gif"),
                ("nikt", "kot", "a", None, "bad_data", b"msg_n.gif"),
                ("nowy", "haslo", "a", None, "bad_data", b"msg_n.gif"),
                ("ujemny", "haslo", "a", None, "bad_data", b"msg_n.gif"),
                ("anna", "kotX", "a", None, "bad_password", b"msg_n.gif"),
                ("anna", "ko", "a", None, "bad_password", b"msg_n.gif"),
                ("jan", "tajne123", "a", None, "bad_password", b"msg_n.gif"),
                ("jan", "tajne123XXXX", "a", None, "bad_password", b"msg_n.gif"),
                ("ewa", "abOLDSECRET", "a", None, "bad_password", b"msg_n.gif"),
            ]
            for login, old, new, retype, text, icon in cases:
                with self.subTest(english=english, login=login, old=old, new=new,
                                  retype=retype):
                    self.shop()
                    page = self.change(login, old, new, retype, english=english)
                    self.assertEqual(page, message_page(english, t[text], icon, ct.ok_back()))
                    self.assertEqual(self.club(), self.before)
                    self.assertNoLock()

    def test_no_password_comes_back_in_a_page(self):
        self.shop()
        for old, new, retype in (("kot", "sekret1", "sekret1"), ("kotX", "sekret2", "sekret2"),
                                 ("kot", "sekret3", "sekret4")):
            page = self.change("anna", old, new, retype)
            for text in (old, new, retype):
                self.assertNotIn(text.encode(), page)


class Locking(PasswordCase):
    def hold_lock(self):
        with open(os.path.join(self.root, "kl.lck"), "w"):
            pass

    def release_lock(self):
        os.unlink(os.path.join(self.root, "kl.lck"))

    def test_changes_wait_for_the_club_lock_and_two_members_are_both_kept(self):
        self.shop(slave_val=2000000000)
        self.hold_lock()
        procs = [self.start("anna", "kot", "nowa1"), self.start("jan", "tajne1234567", "nowa2")]
        time.sleep(1.0)
        self.assertEqual([p.poll() for p in procs], [None, None])
        self.assertEqual(self.club(), self.before)
        self.release_lock()
        pages = [self.finish(p) for p in procs]
        for page in pages:
            self.assertIn(b"<b>" + ct.enc(CLUB[False]["changed"]) + b"</b>", page)
        data = self.club()
        # both rewrites kept, each with its own fresh stamp
        stamps = sorted([stamp_of(data, 0), stamp_of(data, 1)])
        self.assertEqual(stamps, [2000000001, 2000000001])
        self.assertEqual(data, changed(changed(self.before, 0, stamp_of(data, 0), "nowa1"),
                                       1, stamp_of(data, 1), "nowa2"))
        self.assertNoLock()

    def test_two_members_changing_at_once_are_both_kept(self):
        self.shop()
        passwords = {"anna": "kot", "jan": "tajne1234567"}
        for round_ in range(8):
            new = {login: "r%d%s" % (round_, login) for login in passwords}
            procs = [self.start(login, passwords[login], new[login]) for login in passwords]
            pages = [self.finish(p) for p in procs]
            for page in pages:
                self.assertIn(b"<b>" + ct.enc(CLUB[False]["changed"]) + b"</b>", page)
            data = self.club()
            for slot, login in ((0, "anna"), (1, "jan")):
                field = data[16 + slot * SLOT + PASSWORD_AT:16 + slot * SLOT + PASSWORD_AT + 16]
                self.assertEqual(field, new[login].encode().ljust(16, b"\0"))
            self.assertNoLock()
            passwords = new
        self.assertEqual(len(self.club()), len(self.before))

    def test_one_member_changing_twice_at_once_is_judged_after_the_first(self):
        self.shop()
        self.hold_lock()
        procs = [self.start("anna", "kot", "pierwsze"), self.start("anna", "kot", "drugie")]
        time.sleep(0.5)
        self.release_lock()
        pages = [self.finish(p) for p in procs]
        ok = [b"<b>" + ct.enc(CLUB[False]["changed"]) + b"</b>" in p for p in pages]
        refused = [b"<b>" + ct.enc(CLUB[False]["bad_password"]) + b"</b>" in p for p in pages]
        self.assertEqual(sorted(ok), [False, True])
        self.assertEqual(refused, [not o for o in ok])
        winner = "pierwsze" if ok[0] else "drugie"
        field = self.club()[16 + PASSWORD_AT:16 + PASSWORD_AT + 16]
        self.assertEqual(field, winner.encode().ljust(16, b"\0"))
        self.assertNoLock()


if __name__ == "__main__":
    unittest.main()
