"""The club sign-up's processing (commands "z" and "e") of the built shop, run
as CGI processes: the application mailed to a real SMTP server and written to
the monthly order log, byte for byte, for a person and a firm in both
editions; refusals, which mail nothing and still end the log entry; a mail
server that cannot be reached and a log that cannot be opened; two sign-ups at
once, logged one after the other.

The mail client always dials port 25, so the test runs in a private network
namespace (unshare --net, lo up) with Debian's aiosmtpd as the server
(smtp_sink.py, stopped by its PID)."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import club_texts as ct  # noqa: E402
import framepages  # noqa: E402
import netns  # noqa: E402
from club_texts import CLUB, URL, enc  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

SHOP_MAIL = "sklep@shop.test"
SEPARATOR = b"\n" + b"-" * 50 + b"\n"

PERSON = dict(fnazwisko="Zofia \u015awi\u0105tek", fulica="Polna", fnr="7/3",
              fmiasto="\u0141\u00f3d\u017a", fkod="90-001", ftelefon="42 000 00 00",
              femail="zofia@example.test")
FIRM = dict(PERSON, fnazwisko="Ogrody Sp. z o.o.", fnip0="123", fnip1="456", fnip2="78",
            fnip3="90")


def crlf(text):
    return text.replace(b"\n", b"\r\n")


def body(english, firm, fields, nip=b""):
    """the application's text, as the mail carries it (no date line)."""
    t = CLUB[english]
    f = {k: enc(v) for k, v in fields.items()}
    out = (enc(t["mail_firm"] if firm else t["mail_person"]) + b"\n" +
           f["fnazwisko"] + b"\n" +
           enc(t["street"]) + b" " + f["fulica"] + b" " + f["fnr"] + b"\n" +
           f["fkod"] + b" " + f["fmiasto"] + b"\n" +
           b"\n" + enc(t["phone"]) + b": " + f["ftelefon"] + b"\n" +
           b"E-Mail: " + f.get("femail", b"") + b"\n")
    if firm:
        out += b"NIP: " + nip + b"\n"
    return out


def head(english):
    return (b"From: " + SHOP_MAIL.encode() + b"\r\nTo: " + SHOP_MAIL.encode() +
            b"\r\nSubject: " + enc(CLUB[english]["subject"]) + b"\r\nMIME-Version: 1.0\r\n"
            b"Content-Type: text/plain; charset=iso-8859-2\r\nContent-Transfer-Encoding: 8bit\r\n\r\n")


def message_page(english, text, icon, button):
    return (framepages.page_head(english, URL) + ct.plain_tabs(english) + ct.MAIN_TABLE +
            ct.message(english, text, icon, button) + ct.rotation() + b"</form>\n" +
            ct.BOX_END + b"</td></tr></table>\n")


DATE_LINE = re.compile(rb"Dzien: (\d+) Czas: (\d+):(\d+)\n\n")


class SignUp(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-club-signup-")
        cs.write_shop(self.root, groups=[dict(name="G")], goods=[],
                      net=dict(MAILSERVER="127.0.0.1", PMAILTO=SHOP_MAIL))

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def log_name(self):
        t = time.gmtime()
        return os.path.join(self.root, "%d-%d.dat" % (t.tm_mon, t.tm_year - 1900))

    def log(self):
        if not os.path.exists(self.log_name()):
            return b""
        with open(self.log_name(), "rb") as f:
            return f.read()

    def sign_up(self, firm, fields, english=False):
        r = cs.run(self.root, "e" if firm else "z", form=fields, english=english)
        self.assertEqual(r.status, 0, r.stderr)
        self.assertEqual(r.header, framepages.HEADER)
        return r.page

    def assertDateLine(self, line, before, after):
        m = DATE_LINE.fullmatch(line)
        self.assertIsNotNone(m, line)
        # every minute the run touched, however long it took
        moments = [int(before)] + list(range(int(before) + 60, int(after) + 1, 60)) + [int(after)]
        self.assertIn(tuple(int(x) for x in m.groups()),
                      {(t.tm_mday, t.tm_hour, t.tm_min) for t in map(time.gmtime, moments)})

    def test_mail_and_log_of_a_person_and_a_firm_in_both_editions(self):
        cases = [
            # (english, firm, fields, NIP digits in the mail)
            (False, False, PERSON, b""),
            (True, False, PERSON, b""),
            (False, True, FIRM, b"1234567890"),
            # an empty group is 0; every group keeps the zeros typed
            (True, True, dict(FIRM, fnip0="", fnip1="012", fnip2="0", fnip3="999"), b"00120999"),
            (False, True, dict(FIRM, fnip0="526", fnip1="104", fnip2="08", fnip3="28"),
             b"5261040828"),
            (False, False, dict(PERSON, femail=""), b""),
        ]
        for english, firm, fields, nip in cases:
            with self.subTest(english=english, firm=firm, fields=fields):
                if os.path.exists(self.log_name()):
                    os.unlink(self.log_name())
                before = time.time()
                with SmtpSink() as sink:
                    page = self.sign_up(firm, fields, english)
                    mails = sink.mails()
                after = time.time()
                t = CLUB[english]
                self.assertEqual(page, message_page(english, t["thanks"], b"msg_i.gif",
                                                    ct.ok_start()))
                text = body(english, firm, fields, nip)
                self.assertEqual(len(mails), 1)
                self.assertEqual(mails[0]["mail_from"], SHOP_MAIL)
                self.assertEqual(mails[0]["rcpt_tos"], [SHOP_MAIL])
                self.assertEqual(mails[0]["content"], head(english) + crlf(text) + b"\r\n")
                # the log: the heading, the date line, the rest, the separator
                log = self.log()
                heading, rest = text.split(b"\n", 1)
                self.assertTrue(log.startswith(heading + b"\n"), log)
                self.assertTrue(log.endswith(rest + SEPARATOR), log)
                self.assertDateLine(log[len(heading) + 1:len(log) - len(rest + SEPARATOR)],
                                    before, after)
                self.assertEqual(os.listdir(os.path.join(self.root, "temp")), [])

    def test_line_breaks_in_the_fields_become_blanks(self):
        fields = dict(PERSON, fnazwisko="Ewa\r\nRCPT TO:<x@evil.test>", fulica="Lip\nowa",
                      fnr="\r7", femail="ewa@k.test\n")
        with SmtpSink() as sink:
            self.sign_up(False, fields)
            mails = sink.mails()
        expected = dict(fields, fnazwisko="Ewa RCPT TO:<x@evil.test>", fulica="Lip owa",
                        fnr=" 7", femail="ewa@k.test ")
        rest = body(False, False, expected, b"").split(b"\n", 1)[1]
        self.assertTrue(self.log().endswith(rest + SEPARATOR), self.log())
        self.assertEqual(mails[0]["content"], head(False) + crlf(body(False, False, expected, b"")) +
                         b"\r\n")

    def test_refusals_mail_nothing_and_end_the_log_entry(self):
        cases = [(False, dict(PERSON, **{name: ""}), "not_filled")
                 for name in ("fnazwisko", "fulica", "fnr", "fmiasto", "fkod", "ftelefon")]
        cases += [
            (True, dict(FIRM, fnazwisko=""), "not_filled"),
            (True, dict(FIRM, fnip2="-1"), "bad_nip"),
            (True, dict(FIRM, fnip0="-5", fnip1="-1"), "bad_nip"),
            (True, dict(FIRM, fnip3="-0001"), "bad_nip"),
        ]
        with SmtpSink() as sink:
            for english in (False, True):
                for firm, fields, text in cases:
                    with self.subTest(english=english, fields=fields):
                        log = self.log()
                        page = self.sign_up(firm, fields, english)
                        self.assertEqual(page, message_page(english, CLUB[english][text],
                                                            b"msg_s.gif", ct.ok_back()))
                        self.assertEqual(self.log(), log + SEPARATOR)
            self.assertEqual(sink.mails(), [])

    def test_a_mail_server_out_of_reach_ends_in_the_io_error_page(self):
        for english in (False, True):
            with self.subTest(english=english):
                log = self.log()
                page = self.sign_up(False, PERSON, english)
                self.assertTrue(page.startswith(b"<html>\n"), page[:40])
                self.assertIn(b"<b>" + enc(CLUB[english]["io"]) + b"</b>", page)
                self.assertTrue(page.endswith(b"</body></html>\n"))
                # what was written to the log stays, ended by the separator
                text = body(english, False, PERSON)
                self.assertTrue(self.log().startswith(log + text.split(b"\n", 1)[0]))
                self.assertTrue(self.log().endswith(text.split(b"\n", 1)[1] + SEPARATOR))

    def test_a_log_that_cannot_be_opened_ends_in_the_io_error_page(self):
        os.makedirs(self.log_name())
        with SmtpSink() as sink:
            page = self.sign_up(True, FIRM)
            self.assertEqual(sink.mails(), [])
        self.assertIn(b"<b>" + enc(CLUB[False]["io"]) + b"</b>", page)

    def test_two_sign_ups_at_once_are_logged_one_after_the_other(self):
        names = ["Klient %d" % i for i in range(6)]
        with SmtpSink() as sink:
            procs = []
            for name in names:
                data = cgirun.encode_form(dict(PERSON, fnazwisko=name))
                env = {k: os.environ[k] for k in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS",
                                                  "LSAN_OPTIONS") if k in os.environ}
                env.update(GATEWAY_INTERFACE="CGI/1.1", REQUEST_METHOD="POST",
                           QUERY_STRING="z", CONTENT_TYPE="application/x-www-form-urlencoded",
                           CONTENT_LENGTH=str(len(data)), TZ="UTC")
                p = subprocess.Popen([cs.program(), "z"], cwd=self.root, env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE)
                procs.append((p, data))
            for p, data in procs:
                out, _ = p.communicate(data, timeout=120)
                self.assertEqual(p.returncode, 0)
                self.assertIn(b"<b>" + enc(CLUB[False]["thanks"]) + b"</b>", out)
            self.assertEqual(len(sink.mails()), len(names))
        entries = self.log().split(SEPARATOR)
        self.assertEqual(entries[-1], b"")
        entries = entries[:-1]
        self.assertEqual(len(entries), len(names))
        for entry in entries:
            m = re.fullmatch(rb"(.*)\n" + DATE_LINE.pattern + rb"(.*)", entry, re.S)
            self.assertIsNotNone(m, entry)
            name = m.group(5).split(b"\n", 1)[0].decode("iso-8859-2")
            self.assertEqual(m.group(1) + b"\n" + m.group(5),
                             body(False, False, dict(PERSON, fnazwisko=name)))
        self.assertEqual(sorted(re.findall(rb"Klient \d", self.log())),
                         sorted(n.encode() for n in names))


if __name__ == "__main__":
    netns.enter_private_network(__file__, "VELNORA_CLUB_SIGNUP_NETNS")
    unittest.main()
