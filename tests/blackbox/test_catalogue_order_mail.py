"""The order object's mail and monthly log entry, sent to a real SMTP server.

The mail client always dials port 25, so the test runs in a private network
namespace (unshare --net, lo up) with Debian's aiosmtpd as the server
(smtp_sink.py, stopped by its PID). The driver order_mail builds one order
object in a scratch working directory, streams a body and sends, with the
shop's clock standing at AT (7 May 1999, 14:05 UTC), so the log's name and
the order-number and date lines are known bytes.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from test_mail_client import SmtpSink  # noqa: E402

NETNS_MARK = "VELNORA_ORDER_MAIL_NETNS"


def in_private_network(script):
    """runs script again in a network namespace of its own, lo up."""
    if os.environ.get(NETNS_MARK) != "1":
        argv = ["unshare", "--net", "/usr/bin/python3", script] + sys.argv[1:]
        os.execve(shutil.which("unshare") or "/usr/bin/unshare", argv,
                  dict(os.environ, **{NETNS_MARK: "1"}))
    subprocess.run([shutil.which("ip") or "/usr/sbin/ip", "link", "set", "lo", "up"], check=True)

SEPARATOR = b"\n" + b"-" * 50 + b"\n"
AT = 926085900  # 1999-05-07 14:05:00 UTC
LOG_NAME = "5-99.dat"
DATE_LINE = b"Dzien: 7 Czas: 14:5\n\n"
BODY = b"Zam\xf3wienie: 2 szt. \xb3opata\nSuma: 10.00 z\xb3\n"
HEAD = (b"From: sklep@x.pl\r\nTo: klient@y.pl\r\nSubject: Zamowienie\r\nMIME-Version: 1.0\r\n"
        b"Content-Type: text/plain; charset=iso-8859-2\r\nContent-Transfer-Encoding: 8bit\r\n\r\n")


def crlf(text):
    return text.replace(b"\n", b"\r\n")


class OrderMail(unittest.TestCase):
    def setUp(self):
        self.cwd = tempfile.mkdtemp(prefix="velnora-order-mail-")
        os.makedirs(os.path.join(self.cwd, "temp"))

    def tearDown(self):
        shutil.rmtree(self.cwd, ignore_errors=True)

    def order(self, client="12", log=True, rcpts=(), to="klient@y.pl", body=BODY):
        cmd = [os.path.join(os.environ["VELNORA_BIN"], "order_mail"), client, "127.0.0.1", to,
               "sklep@x.pl", "--at", str(AT)]
        if log:
            cmd.append("--log")
        for r in rcpts:
            cmd += ["--rcpt", r]
        done = subprocess.run(cmd, cwd=self.cwd, input=body, capture_output=True, timeout=120,
                              env=dict(os.environ, TZ="UTC"))
        return done.returncode, done.stdout.decode("latin-1").rstrip("\n")

    def log_name(self):
        return os.path.join(self.cwd, LOG_NAME)

    def number_line(self, client):
        # years since 1900, the client, the month and the day, run together
        return b"nr. zamowienia: 99" + client.encode() + b"57\n\n"

    def read_log(self):
        with open(self.log_name(), "rb") as f:
            return f.read()

    def test_mail_and_log_entry(self):
        with SmtpSink() as sink:
            self.assertEqual(self.order(rcpts=["firma@z.pl"]), (0, "OK"))
            mails = sink.mails()
        self.assertEqual(len(mails), 1)
        mail = mails[0]
        self.assertEqual(mail["mail_from"], "sklep@x.pl")
        self.assertEqual(mail["rcpt_tos"], ["klient@y.pl", "firma@z.pl"])
        # the date line goes to the log only; the end marker's line break follows the body
        self.assertEqual(mail["content"], HEAD + crlf(self.number_line("12") + BODY) + b"\r\n")
        self.assertEqual(self.read_log(),
                         self.number_line("12") + DATE_LINE + BODY + SEPARATOR)

    def test_entries_append_and_a_mail_only_object_writes_no_log(self):
        with SmtpSink() as sink:
            self.assertEqual(self.order(client="7", log=False), (0, "OK"))
            self.assertFalse(os.path.exists(self.log_name()))
            self.assertEqual(self.order(client="8"), (0, "OK"))
            self.assertEqual(self.order(client="9"), (0, "OK"))
            mails = sink.mails()
        self.assertEqual([m["content"].split(b"\r\n")[7] for m in mails],
                         [self.number_line(c).rstrip(b"\n") for c in ("7", "8", "9")])
        log = self.read_log()
        self.assertEqual(log.count(SEPARATOR), 2)
        self.assertLess(log.index(self.number_line("8")), log.index(self.number_line("9")))

    def test_failures_still_end_the_log_entry(self):
        cases = [
            # (what, server running, recipient, expected driver result)
            ("no mail server", False, "klient@y.pl",
             (3, "Email error : Can't connect to mailserver")),
            ("header injection", True, "klient@y.pl>\r\nRCPT TO:<evil@x.pl",
             (3, "Email error : Bad address")),
        ]
        for what, running, to, expected in cases:
            with self.subTest(what):
                if os.path.exists(self.log_name()):
                    os.unlink(self.log_name())
                if running:
                    with SmtpSink() as sink:
                        self.assertEqual(self.order(to=to), expected)
                        self.assertEqual(sink.mails(), [])
                else:
                    self.assertEqual(self.order(to=to), expected)
                log = self.read_log()
                self.assertTrue(log.startswith(self.number_line("12")))
                self.assertTrue(log.endswith(BODY + SEPARATOR))

    def test_log_that_cannot_be_opened(self):
        os.makedirs(self.log_name())
        with SmtpSink() as sink:
            self.assertEqual(self.order(), (4, "Log Error : Can't open log file"))
            self.assertEqual(sink.mails(), [])


if __name__ == "__main__":
    in_private_network(os.path.abspath(__file__))
    unittest.main()
