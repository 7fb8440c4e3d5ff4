"""The mail client against a real SMTP server and against scripted faulty ones.

The client always dials port 25, so the whole test runs in a private network
namespace of its own (unshare --net, then lo up): port 25 is free there and
nothing leaves the machine; mounts of its own let a case lay a name server
that never answers over /etc/resolv.conf. A host name of its own (HOST) shows what HELO
and the Message-ID say the sending host is. The real server is Debian's aiosmtpd (started by
smtp_sink.py, stopped by its PID); the fault servers are small scripted
listeners in this process. The mail itself is sent by the driver program
mail_send, which wraps EMAIL.
"""
import base64
import contextlib
import email.utils
import glob
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

NETNS_MARK = "VELNORA_MAIL_NETNS"
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.environ.get("VELNORA_SRC", os.path.join(HERE, "..", "..")),
                                "tests", "pylib"))

import order_shop as O  # noqa: E402
from netns import PYTHON, enter_private_network as _enter  # noqa: E402
from port25 import Port25Server  # noqa: E402
from silent_resolver import SilentResolver  # noqa: E402

UNKNOWN_HOST = "Email Error : Unknown host"
NO_CONNECT = "Email error : Can't connect to mailserver"
NO_REPLY = "Email error : Can't recive from server"
BAD_ANSWER = "Email error : Bad answer from server"
BAD_ADDRESS = "Email error : Bad address"
BAD_HEADER = "Email error : Bad header"
REFUSED = "Email error : Refused by server"
NO_LOOKUP = "Email error : Name lookup of mailserver unanswered"
HOST = "sklep.velnora.test"

SHOP_HEADERS = "Content-Type: text/plain; charset=iso-8859-2"


def enter_private_network():
    """Re-run this file inside a new network namespace with lo up."""
    _enter(__file__, NETNS_MARK, hostname=HOST, mounts=True)


def send_mail(server, sender, recipient, subject, body=b"", rcpts=(), headers=None,
              timeout=None, numbers=False):
    """Run the driver; returns (exit status, its output without the last line end)."""
    cmd = [os.path.join(os.environ["VELNORA_BIN"], "mail_send"), server, sender, recipient, subject]
    for r in rcpts:
        cmd += ["--rcpt", r]
    if headers is not None:
        cmd += ["--headers", headers]
    if timeout is not None:
        cmd += ["--timeout", str(timeout)]
    if numbers:
        cmd.append("--numbers")
    # Texts travel as ISO-8859-2 bytes, one byte per character given.
    cmd = [c.encode("latin-1") if isinstance(c, str) else c for c in cmd]
    done = subprocess.run(cmd, input=body, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=60)
    return done.returncode, done.stdout.decode("latin-1").rstrip("\n")


DATE_FORM = re.compile(rb"(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} "
                       rb"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \d{4} "
                       rb"\d\d:\d\d:\d\d [+-]\d{4}")
ID_FORM = re.compile(rb"<[^<>@\s]+@[^<>@\s]+>")


def undated(content):
    """content without its Date and Message-ID header lines, the Date as
    seconds since 1970 and the Message-ID; each must be there once, in the
    form mail servers and filters read (RFC 5322 date, numeric zone)."""
    head, sep, body = content.partition(b"\r\n\r\n")
    lines = head.split(b"\r\n")
    dates = [l[6:] for l in lines if l.startswith(b"Date: ")]
    ids = [l[12:] for l in lines if l.startswith(b"Message-ID: ")]
    assert len(dates) == 1 and DATE_FORM.fullmatch(dates[0]), head
    assert len(ids) == 1 and ID_FORM.fullmatch(ids[0]), head
    rest = [l for l in lines if not l.startswith((b"Date: ", b"Message-ID: "))]
    when = email.utils.parsedate_to_datetime(dates[0].decode()).timestamp()
    return b"\r\n".join(rest) + sep + body, when, ids[0]


class SmtpSink:
    """aiosmtpd on 127.0.0.1:25 in its own process, storing each mail."""

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velnora-smtp-")
        self.proc = subprocess.Popen([PYTHON, os.path.join(HERE, "smtp_sink.py"), self.dir],
                                     stdout=subprocess.PIPE)
        line = self.proc.stdout.readline()
        if line.strip() != b"READY":
            self.proc.kill()
            self.proc.wait()
            raise RuntimeError("the SMTP server did not start")
        return self

    def count(self):
        """how many mails were received, whatever their headers."""
        return len(glob.glob(os.path.join(self.dir, "*.json")))

    def mails(self):
        """the mails received, in order; each one's Date and Message-ID
        lines checked for their form and taken out of "content" (into
        "date" and "message_id"), so the rest compares byte for byte."""
        found = []
        # in the order received: "10.json" comes after "9.json"
        for name in sorted(glob.glob(os.path.join(self.dir, "*.json")),
                           key=lambda n: int(os.path.basename(n).split(".")[0])):
            with open(name) as f:
                m = json.load(f)
            m["content"], m["date"], m["message_id"] = undated(base64.b64decode(m["content"]))
            found.append(m)
        return found

    def __exit__(self, *exc):
        os.kill(self.proc.pid, signal.SIGTERM)
        try:
            self.proc.wait(timeout=20)
        except subprocess.TimeoutExpired:
            os.kill(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self.proc.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class SinkPerClass:
    """a test case mixin: one SmtpSink as cls.sink for the whole class."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.sink = SmtpSink().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.sink.__exit__(None, None, None)
        super().tearDownClass()


class ScriptedServer(Port25Server):
    """A listener on 127.0.0.1:25 that plays a behaviour on each connection.

    A behaviour is a function (conn, server) run on the accepted connection;
    server.received collects every block of bytes that arrived, one entry per
    receive call. Leaving the context waits for the behaviour to end.
    """

    WAIT_FOR_TALKS = True

    def __init__(self, behaviour):
        self.behaviour = behaviour
        self.received = []

    def talk(self, conn):
        conn.settimeout(20)
        try:
            self.behaviour(conn, self)
        finally:
            conn.close()

    def read(self, conn):
        data = conn.recv(65536)
        if data:
            self.received.append(data)
        return data


def answering(replies=None, greeting=b"220 scripted\r\n"):
    """Greets, then answers each block received with the next reply; once
    they are used up, DATA with 354 and anything else with 250."""
    replies = list(replies or [])

    def play(conn, server):
        conn.sendall(greeting)
        while server.read(conn):
            usual = b"354 go ahead\r\n" if server.received[-1] == b"DATA\r\n" else b"250 ok\r\n"
            conn.sendall(replies.pop(0) if replies else usual)
    return play


def trickling(conn, server):
    """a greeting that never ends: one more line, again and again"""
    while True:
        conn.sendall(b"220-still greeting\r\n")
        time.sleep(0.05)


def close_at_once(conn, server):
    pass


def silent(conn, server):
    while server.read(conn):
        pass


class MailClientTest(unittest.TestCase):
    def test_dialogue_byte_for_byte(self):
        # One command per write, each sent once the reply before it is in;
        # the end marker "\r\n.\r\n" follows the body as it stands: a body
        # ending in its own line end is followed by one empty line.
        plain = b"From: s@x.pl\r\nTo: a@y.pl\r\nSubject: Zam\xf3wienie\r\n\r\n"
        cases = [
            ("two recipients, shop headers", ["b@y.pl"], SHOP_HEADERS,
             b"From: s@x.pl\r\nTo: a@y.pl\r\nSubject: Zam\xf3wienie\r\nMIME-Version: 1.0\r\n"
             b"Content-Type: text/plain; charset=iso-8859-2\r\n"
             b"Content-Transfer-Encoding: 8bit\r\n\r\n",
             b"Line 1\nLine 2\n", b"Line 1\r\nLine 2\r\n\r\n.\r\n"),
            ("one recipient, no extra headers", [], None, plain,
             b"Line 1\nLine 2\n", b"Line 1\r\nLine 2\r\n\r\n.\r\n"),
            ("body without a last line end", [], None, plain,
             b"Line 1\nLine 2", b"Line 1\r\nLine 2\r\n.\r\n"),
            ("empty body", [], None, plain, b"", b"\r\n.\r\n"),
        ]
        for what, rcpts, headers, head, body, wire_body in cases:
            with self.subTest(what), ScriptedServer(answering()) as srv:
                with O.Clock() as clock:
                    status, out = send_mail("127.0.0.1", "s@x.pl", "a@y.pl", "Zam\xf3wienie",
                                            body, rcpts=rcpts, headers=headers)
                self.assertEqual((status, out), (0, "OK 0"))
                message, when, _ = undated(srv.received[-2])
                self.assertLessEqual(clock.start, when)
                self.assertLessEqual(when, clock.end)
                self.assertEqual(srv.received[:-2] + [message, srv.received[-1]], [
                    b"HELO " + HOST.encode() + b"\r\n",
                    b"MAIL FROM:<s@x.pl>\r\n",
                    b"RCPT TO:<a@y.pl>\r\n",
                ] + [b"RCPT TO:<%s>\r\n" % r.encode() for r in rcpts] + [
                    b"DATA\r\n",
                    head + wire_body,
                    b"QUIT\r\n",
                ])

    def test_helo_names_the_sending_host(self):
        # a host without a fully-qualified name says its address instead;
        # never the mail server's name
        cases = [(HOST, HOST), ("sklep", "[127.0.0.1]"), ("localhost", "[127.0.0.1]"),
                 ("localhost.localdomain", "[127.0.0.1]")]
        try:
            for hostname, helo in cases:
                socket.sethostname(hostname)
                with self.subTest(hostname), ScriptedServer(answering()) as srv:
                    status, out = send_mail("localhost", "s@x.pl", "a@y.pl", "Hi", b"x\n")
                    self.assertEqual((status, out), (0, "OK 0"))
                    self.assertEqual(srv.received[0], b"HELO " + helo.encode() + b"\r\n")
                    _, _, message_id = undated(srv.received[-2])
                    self.assertTrue(message_id.endswith(b"@" + helo.encode() + b">"), message_id)
        finally:
            socket.sethostname(HOST)

    def test_message_ids_differ_from_mail_to_mail(self):
        with SmtpSink() as sink:
            for _ in range(3):
                self.assertEqual(send_mail("127.0.0.1", "s@x.pl", "a@y.pl", "Hi", b"x\n"),
                                 (0, "OK 0"))
            ids = [m["message_id"] for m in sink.mails()]
        self.assertEqual(len(set(ids)), 3, ids)

    def test_real_server_receives_the_mail(self):
        with SmtpSink() as sink:
            status, out = send_mail("127.0.0.1", "shop@x.pl", "first@y.pl", "Order 12",
                                    b"Zam\xf3wienie nr 12\nSuma: 10,00\n",
                                    rcpts=["second@z.pl"], headers=SHOP_HEADERS)
            self.assertEqual((status, out), (0, "OK 0"))
            status, out = send_mail("127.0.0.1", "server@x.pl", "admin@y.pl", "Error",
                                    b"Blad krytyczny\n", numbers=True)
            self.assertEqual((status, out), (0, "OK 0"))
            mails = sink.mails()
        self.assertEqual(len(mails), 2)
        shop, server = mails
        self.assertEqual(shop["helo"], HOST)
        self.assertEqual(shop["mail_from"], "shop@x.pl")
        self.assertEqual(shop["rcpt_tos"], ["first@y.pl", "second@z.pl"])
        self.assertEqual(shop["content"],
                         b"From: shop@x.pl\r\nTo: first@y.pl\r\nSubject: Order 12\r\n"
                         b"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-2\r\n"
                         b"Content-Transfer-Encoding: 8bit\r\n"
                         b"\r\nZam\xf3wienie nr 12\r\nSuma: 10,00\r\n\r\n")
        self.assertEqual(server["rcpt_tos"], ["admin@y.pl"])
        self.assertEqual(server["content"],
                         b"From: server@x.pl\r\nTo: admin@y.pl\r\nSubject: Error\r\n\r\n"
                         b"Blad krytyczny\r\n57x\r\n")

    def test_body_cannot_end_the_message_early(self):
        bodies = [
            b"before\n.\nafter",
            b".starts with a dot\n..two dots\n.\n",
            b"smuggle\r\n.\r\nMAIL FROM:<evil@x.pl>\r\nRCPT TO:<victim@y.pl>\r\nDATA\r\nfake",
            b"bare cr\r.\rstill body",
            b"bare lf\n.\nstill body",
        ]
        for body in bodies:
            with self.subTest(body=body), SmtpSink() as sink:
                status, out = send_mail("127.0.0.1", "s@x.pl", "r@y.pl", "Dots", body)
                self.assertEqual((status, out), (0, "OK 0"))
                mails = sink.mails()
                self.assertEqual(len(mails), 1, "one message, whatever the body says")
                self.assertEqual(mails[0]["rcpt_tos"], ["r@y.pl"])
                text = body.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\n", b"\r\n")
                # The end marker's own line break always ends the last line.
                text += b"\r\n"
                self.assertEqual(mails[0]["content"],
                                 b"From: s@x.pl\r\nTo: r@y.pl\r\nSubject: Dots\r\n\r\n" + text)

    def test_injection_refused_before_connecting(self):
        cases = [
            ("sender with CRLF", dict(sender="s@x.pl>\r\nRCPT TO:<evil@x.pl"), BAD_ADDRESS),
            ("sender with <", dict(sender="s<@x.pl"), BAD_ADDRESS),
            ("recipient with >", dict(recipient="a@y.pl>"), BAD_ADDRESS),
            ("recipient with LF", dict(recipient="a@y.pl\nBcc: evil@x.pl"), BAD_ADDRESS),
            ("added recipient with CR", dict(rcpts=["b@y.pl\rDATA"]), BAD_ADDRESS),
            ("added recipient with <", dict(rcpts=["<b@y.pl"]), BAD_ADDRESS),
            ("subject with CRLF", dict(subject="Hi\r\nBcc: evil@x.pl"), BAD_HEADER),
            ("subject with LF", dict(subject="Hi\nX: y"), BAD_HEADER),
            ("headers with LF", dict(headers=SHOP_HEADERS + "\nBcc: evil@x.pl"), BAD_HEADER),
        ]
        for what, args, text in cases:
            with self.subTest(what), ScriptedServer(answering()) as srv:
                call = dict(sender="s@x.pl", recipient="a@y.pl", subject="Hi")
                call.update(args)
                status, out = send_mail("127.0.0.1", call.pop("sender"), call.pop("recipient"),
                                        call.pop("subject"), b"body\n", **call)
                self.assertEqual((status, out), (3, text))
                # Wake the listener so that it can tell whether anyone called.
                socket.create_connection(("127.0.0.1", 25)).close()
            self.assertEqual(srv.received, [], what)

    def test_fault_servers(self):
        long_greeting = b"220 " + b"x" * 3096 + b"error" + b"y" * 893 + b"\r\n"
        assert len(long_greeting) == 4000 and long_greeting.index(b"error") == 3100
        whole = [b"HELO", b"MAIL FROM", b"RCPT TO", b"DATA", b"From:", b"QUIT"]
        cases = [
            # (what, server, options, output, commands the server received)
            ("4xx to MAIL", answering([b"250 hello\r\n", b"451 4.3.0 internal error\r\n"]),
             {}, REFUSED + "\n451 4.3.0 internal error", [b"HELO", b"MAIL FROM", b"QUIT"]),
            ("421 greeting: no word more", answering(greeting=b"421 4.3.2 busy, go away\r\n"),
             {}, REFUSED + "\n421 4.3.2 busy, go away", []),
            ("5xx to HELO", answering([b"504 5.5.2 need fully-qualified hostname\r\n"]),
             {}, REFUSED + "\n504 5.5.2 need fully-qualified hostname", [b"HELO", b"QUIT"]),
            ("550 to the only recipient",
             answering([b"250 hi\r\n", b"250 ok\r\n", b"550 5.1.1 No such user\r\n"]),
             {}, REFUSED + "\n550 5.1.1 No such user", [b"HELO", b"MAIL FROM", b"RCPT TO", b"QUIT"]),
            # only 354 invites the text: a server that did not ask for it
            # would read its lines as commands
            ("250 to DATA", answering([b"250 hi\r\n"] * 3 + [b"250 2.0.0 ok\r\n"]),
             {}, BAD_ANSWER + "\n250 2.0.0 ok", [b"HELO", b"MAIL FROM", b"RCPT TO", b"DATA", b"QUIT"]),
            ("550 to DATA", answering([b"250 hi\r\n"] * 3 + [b"550 5.5.1 no valid recipients\r\n"]),
             {}, REFUSED + "\n550 5.5.1 no valid recipients",
             [b"HELO", b"MAIL FROM", b"RCPT TO", b"DATA", b"QUIT"]),
            ("421 to DATA: no word more", answering([b"250 hi\r\n"] * 3 + [b"421 4.3.2 bye\r\n"]),
             {}, REFUSED + "\n421 4.3.2 bye", [b"HELO", b"MAIL FROM", b"RCPT TO", b"DATA"]),
            ("554 after the data",
             answering([b"250 hi\r\n"] * 3 + [b"354 go\r\n", b"554 5.7.1 spam\r\n"]),
             {}, REFUSED + "\n554 5.7.1 spam", whole),
            ("a multi-line refusal on one log line",
             answering([b"250 hi\r\n", b"250 ok\r\n", b"550-5.1.1 No such\r\n550 5.1.1 user\r\n"]),
             {}, REFUSED + "\n550-5.1.1 No such 550 5.1.1 user",
             [b"HELO", b"MAIL FROM", b"RCPT TO", b"QUIT"]),
            ("the word error in a 250 is no refusal", answering([b"250 no error at all\r\n"]),
             {}, "OK 0", whole),
            ("not a reply", answering([b"hello\r\n"]), {}, BAD_ANSWER + "\nhello", [b"HELO"]),
            ("close before the greeting", close_at_once, {}, NO_REPLY, []),
            ("silent server", silent, {"timeout": 1}, NO_REPLY, []),
            ("a greeting that never ends", trickling, {"timeout": 1}, None, []),
            ("a greeting of 4000 bytes is one reply", answering(greeting=long_greeting),
             {}, "OK 0", whole),
            ("server leaves after MAIL",
             lambda conn, srv: (conn.sendall(b"220 hi\r\n"), srv.read(conn),
                                conn.sendall(b"250 hi\r\n"), srv.read(conn)),
             {}, NO_REPLY, [b"HELO", b"MAIL FROM"]),
        ]
        for what, behaviour, opts, expected, commands in cases:
            with self.subTest(what), ScriptedServer(behaviour) as srv:
                status, out = send_mail("127.0.0.1", "s@x.pl", "a@y.pl", "Hi", b"body\n", **opts)
                if expected is None:
                    # what was read of it comes along, cut to a log line
                    first, reply = out.split("\n")
                    self.assertEqual(first, NO_REPLY)
                    self.assertTrue(reply.startswith("220-still greeting 220-still"), reply)
                    self.assertLessEqual(len(reply), 400)
                else:
                    self.assertEqual(out, expected)
                self.assertEqual(status, 0 if out.startswith("OK") else 3)
            got = [block.split(b"\r\n")[0] for block in srv.received]
            self.assertEqual([g[:len(c)] for g, c in zip(got, commands)], commands, what)
            self.assertEqual(len(got), len(commands), what)

    def test_a_refused_recipient_among_several_is_left_out(self):
        # a 421 ends the dialogue where it comes: the server is closing
        cases = [
            # (replies to the RCPTs, output, commands after the RCPTs)
            ([b"550 5.1.1 No such user\r\n", b"250 ok\r\n"],
             "OK 0\nrefused a@y.pl: 550 5.1.1 No such user", [b"DATA", b"From: s@x.pl", b"QUIT"]),
            ([b"250 ok\r\n", b"450 4.2.0 greylisted\r\n"],
             "OK 0\nrefused b@y.pl: 450 4.2.0 greylisted", [b"DATA", b"From: s@x.pl", b"QUIT"]),
            ([b"550 5.1.1 No such user\r\n", b"450 4.2.0 greylisted\r\n"],
             REFUSED + "\n450 4.2.0 greylisted", [b"QUIT"]),
            ([b"250 ok\r\n", b"421 4.4.2 closing the connection\r\n"],
             REFUSED + "\n421 4.4.2 closing the connection", []),
        ]
        for replies, expected, after in cases:
            with self.subTest(expected), \
                    ScriptedServer(answering([b"250 hi\r\n", b"250 ok\r\n"] + replies)) as srv:
                status, out = send_mail("127.0.0.1", "s@x.pl", "a@y.pl", "Hi", b"x\n",
                                        rcpts=["b@y.pl"])
                self.assertEqual(out, expected)
            got = [block.split(b"\r\n")[0] for block in srv.received]
            self.assertEqual(got[:4], [b"HELO " + HOST.encode(), b"MAIL FROM:<s@x.pl>",
                                       b"RCPT TO:<a@y.pl>", b"RCPT TO:<b@y.pl>"])
            self.assertEqual(got[4:], after)

    def test_connect_failures(self):
        # the server's name is looked up within the mail's time: a name
        # server that never answers fails the mail when that time is out
        cases = [
            ("nothing listens on port 25", "127.0.0.1", NO_CONNECT, False),
            ("unknown host name", "no-such-host.invalid", UNKNOWN_HOST, False),
            ("empty host name", "", UNKNOWN_HOST, False),
            ("a name the name server never answers", "mail.provider.test", NO_LOOKUP, True),
        ]
        for what, server, expected, silent_resolver in cases:
            with self.subTest(what), contextlib.ExitStack() as stack:
                if silent_resolver:
                    stack.enter_context(SilentResolver(HOST))
                self.assertEqual(send_mail(server, "s@x.pl", "a@y.pl", "Hi", b"x\n", timeout=1),
                                 (3, expected))

    def test_connect_that_never_completes_times_out(self):
        # A listener whose accept queue is full drops new connection requests,
        # so the client's connect gets no answer at all.
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 25))
        listener.listen(0)
        filler = socket.create_connection(("127.0.0.1", 25))
        try:
            self.assertEqual(send_mail("127.0.0.1", "s@x.pl", "a@y.pl", "Hi", b"x\n", timeout=1),
                             (3, NO_CONNECT))
        finally:
            filler.close()
            listener.close()


if __name__ == "__main__":
    enter_private_network()
    unittest.main()
