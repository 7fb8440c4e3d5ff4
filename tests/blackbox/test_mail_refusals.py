"""Mails against a scripted SMTP server that chooses every reply: the
checkout's mails (a person's order with a producer of two addresses), a
club sign-up and the servers' error mail, as mail servers answer them in
earnest: refusals of a recipient, of the data, of the whole connection,
a greylisting 450, a multi-line greeting and a server that hangs up.

The server (tests/pylib/smtp_script.py) listens on port 25 in a private
network namespace, with a host name of its own (HOST) in a private UTS
namespace and mounts of its own (a name server that never answers is laid
over /etc/resolv.conf for some cases); it records the HELO, every command sent before the reply to the
one before it, each RCPT and the data. What must hold, whatever the server
says: the order is stored once and the customer thanked; every mail that
did not reach a recipient is in error.log with the order, the recipient and
the server's reply; the mails speak one command at a time, say who the
sending host is, and carry a Date near the run's time, a Message-ID of
their own and, from the shop, "Content-Transfer-Encoding: 8bit"."""

import contextlib
import email.utils
import os
import re
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import club_texts as ct  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from order_shop import enc  # noqa: E402
from servertree import MAILTO, ServerTree, program, subreaper  # noqa: E402
from silent_resolver import SilentResolver  # noqa: E402
from smtp_script import CLOSE, ScriptedSmtp  # noqa: E402
from test_mail_client import undated  # noqa: E402

NETNS_MARK = "VELNORA_MAIL_REFUSALS_NETNS"
HOST = "sklep.velnora.test"
REFUSED = b"Email error : Refused by server"
NO_REPLY = b"Email error : Can't recive from server"
CUSTOMER = "anna@k.test"
KOWAL = ["kowal@f1.test", "biuro@f1.test"]
KOWAL_TO = ", ".join(KOWAL)


def on(stage, reply, when=None):
    """a script: reply at stage (to a RCPT naming `when` only, if given)."""
    def play(at, arg, session):
        if at == stage and (when is None or when.encode() in arg):
            return reply
        return None
    return play


def address(arg):
    """the address of a "FROM:<a>" or "TO:<a>" argument."""
    return arg[arg.index("<") + 1:arg.rindex(">")]


class MailRefusals(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-refusals-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def error_log(self):
        return O.read(self.root, "error.log") or b""

    def assertWellSpoken(self, sessions, clock, helo=HOST):
        """HELO names the host, no command before its reply, none but QUIT
        after a 421; every mail delivered has a Date within the run, a
        Message-ID of its own and the 8-bit transfer encoding."""
        ids = []
        for s in sessions:
            if s.helo is not None:
                self.assertEqual(s.helo, helo)
            self.assertEqual(s.early, [])
            self.assertIn(s.after_421, ([], [b"QUIT"]))
            for data in s.data:
                _, when, message_id = undated(data)
                self.assertLessEqual(clock.start, when)
                self.assertLessEqual(when, clock.end)
                ids.append(message_id)
                head = data.split(b"\r\n\r\n", 1)[0].split(b"\r\n")
                self.assertIn(b"Content-Transfer-Encoding: 8bit", head)
        self.assertEqual(len(set(ids)), len(ids), ids)

    def test_order_mails_whatever_the_server_says(self):
        # a person's order mails the shop, the customer and Kowal (two addresses)
        everyone = [[O.SHOP_MAIL], [CUSTOMER], KOWAL]
        greylisted = b"450 4.2.0 <anna@k.test>: Recipient address rejected: Greylisted"
        cases = [
            # (what, script, recipients that got a mail, error-log lines after the number)
            ("all accepted", None, everyone, []),
            ("a greeting in two lines, a pause between",
             on("greeting", [b"220-scripted.test ESMTP\r\n", b"220 scripted.test ready\r\n"]),
             everyone, []),
            ("550 to one of the producer's two addresses",
             on("RCPT", b"550 5.1.1 <biuro@f1.test>: No such user\r\n", when="biuro@"),
             [[O.SHOP_MAIL], [CUSTOMER], KOWAL[:1]],
             [REFUSED + b": biuro@f1.test: 550 5.1.1 <biuro@f1.test>: No such user"]),
            ("450 to the customer", on("RCPT", greylisted + b"\r\n", when=CUSTOMER),
             [[O.SHOP_MAIL], KOWAL], [REFUSED + b": anna@k.test: " + greylisted]),
            ("554 after the end of the data",
             on("data", b"554 5.7.1 Message rejected\r\n"), [],
             [REFUSED + b": " + to + b": 554 5.7.1 Message rejected"
              for to in (O.SHOP_MAIL.encode(), CUSTOMER.encode(), KOWAL_TO.encode())]),
            ("421 at the greeting", on("greeting", b"421 4.3.2 Service shutting down\r\n"), [],
             [REFUSED + b": " + to + b": 421 4.3.2 Service shutting down"
              for to in (O.SHOP_MAIL.encode(), CUSTOMER.encode(), KOWAL_TO.encode())]),
            ("the connection closed after MAIL", on("MAIL", CLOSE), [],
             [NO_REPLY + b": " + to
              for to in (O.SHOP_MAIL.encode(), CUSTOMER.encode(), KOWAL_TO.encode())]),
            ("421 to the second of the producer's two addresses",
             on("RCPT", b"421 4.4.2 Closing the connection\r\n", when="biuro@"),
             [[O.SHOP_MAIL], [CUSTOMER]],
             [REFUSED + b": " + KOWAL_TO.encode() + b": 421 4.4.2 Closing the connection"]),
            # a name server that never answers holds no mail up: nothing of the
            # mail phase asks it, and HELO names the host without it
            ("a silent name server, a host name without a dot", None, everyone, [],
             dict(hostname="sklep", helo="[127.0.0.1]")),
            ("a silent name server, a dotted host name", None, everyone, [],
             dict(hostname=HOST, helo=HOST)),
        ]
        for what, script, delivered, errors, *resolver in cases:
            with self.subTest(what):
                shutil.rmtree(self.root, ignore_errors=True)
                O.write_order_shop(self.root)
                how = resolver[0] if resolver else None
                with contextlib.ExitStack() as stack:
                    ns = stack.enter_context(SilentResolver(how["hostname"])) if how else None
                    srv = stack.enter_context(ScriptedSmtp(script))
                    clock = stack.enter_context(O.Clock())
                    r = O.submit(self.root, "p", O.PERSON)
                if ns:
                    self.assertEqual(ns.queries, 0)
                self.assertEqual(r.status, 0, r.stderr)
                # stored once, the customer thanked
                self.assertIn(enc(O.PL["thanks"]), r.page)
                self.assertNotIn(enc(O.PL["io"]), r.page)
                self.assertEqual(len(O.orders(self.root)[1]), 1)
                self.assertEqual(len(O.lines(self.root)[1]), 2)
                got = [[address(a) for a, code in s.rcpts if 200 <= code < 300]
                       for s in srv.sessions if s.data]
                self.assertEqual(got, delivered)
                self.assertWellSpoken(srv.sessions, clock, how["helo"] if how else HOST)
                numbers = [n.rstrip(b"\n") for n in clock.number_lines()]
                self.assertIn(self.error_log(),
                              [b"".join(n + b"\n" + e + b"\n" for e in errors) for n in numbers])

    def test_an_order_that_reached_nobody_is_named_too(self):
        # without order records the shop's mail is the owner's only copy: its
        # refusal ends in the I/O error page (the customer orders again), and
        # the owner still reads in error.log what the server said
        O.write_order_shop(self.root, look_changes=dict(FLAG_HTML=O.ALL_BITS & ~0x80))
        refusal = b"554 5.7.1 Message rejected"
        with ScriptedSmtp(on("data", refusal + b"\r\n")), O.Clock() as clock:
            r = O.submit(self.root, "p", O.PERSON)
        self.assertIn(enc(O.PL["io"]), r.page)
        self.assertEqual(len(O.orders(self.root)[1]), 0)
        numbers = [n.rstrip(b"\n") for n in clock.number_lines()]
        self.assertIn(self.error_log(),
                      [n + b"\n" + REFUSED + b": " + O.SHOP_MAIL.encode() + b": " + refusal + b"\n"
                       for n in numbers])

    def test_blanks_around_the_customers_address_are_dropped(self):
        O.write_order_shop(self.root)
        with ScriptedSmtp() as srv, O.Clock():
            r = O.submit(self.root, "p", dict(O.PERSON, femail=" jan@klient.test "))
        self.assertIn(enc(O.PL["thanks"]), r.page)
        self.assertEqual(O.orders(self.root)[1][0]["pzi_email"], b"jan@klient.test")
        rcpts = [address(a) for s in srv.sessions for a, _ in s.rcpts]
        self.assertEqual(rcpts, [O.SHOP_MAIL, "jan@klient.test"] + KOWAL)
        shop_mail, customer_mail = srv.sessions[0].data[0], srv.sessions[1].data[0]
        self.assertIn(b"\r\nE-Mail: jan@klient.test\r\n", shop_mail)
        self.assertIn(b"\r\nTo: jan@klient.test\r\n", customer_mail)
        self.assertEqual(self.error_log(), b"")

    def test_a_refused_sign_up_is_named_in_the_error_log(self):
        cs.write_shop(self.root, groups=[dict(name="G")], goods=[],
                      net=dict(MAILSERVER="127.0.0.1", PMAILTO=O.SHOP_MAIL))
        fields = dict(fnazwisko="Zofia \u015awi\u0105tek", fulica="Polna", fnr="7",
                      fmiasto="\u0141\u00f3d\u017a", fkod="90-001", ftelefon="42 000",
                      femail="zofia@example.test")
        refusal = b"550 5.7.1 <sklep@shop.test>: Relay access denied"
        with ScriptedSmtp(on("RCPT", refusal + b"\r\n")) as srv:
            r = cs.run(self.root, "z", form=fields)
        self.assertEqual(r.status, 0, r.stderr)
        # as any mail failure of a sign-up: the I/O error page ...
        self.assertIn(b"<b>" + enc(ct.CLUB[False]["io"]) + b"</b>", r.page)
        self.assertEqual([s.helo for s in srv.sessions], [HOST])
        # ... and now the owner reads whose application the mail lost
        self.assertEqual(self.error_log(),
                         enc(ct.CLUB[False]["subject"]) + b": " + enc(fields["fnazwisko"]) +
                         b" <zofia@example.test>\n" + REFUSED + b": " + O.SHOP_MAIL.encode() +
                         b": " + refusal + b"\n")

    def test_the_servers_error_mail_comes_from_the_administrator(self):
        refusal = (b"553 5.7.1 <" + MAILTO.encode() +
                   b">: Sender address rejected: not logged in")
        cases = [
            # (what, script, the update.log's lines after the error's)
            ("accepted", None, []),
            ("refused", on("MAIL", refusal + b"\r\n"),
             [REFUSED + b": " + MAILTO.encode() + b": " + refusal + b"\n"]),
        ]
        for what, script, after in cases:
            with self.subTest(what):
                tree = ServerTree(tempfile.mkdtemp(prefix="velnora-servers-"))
                try:
                    tree.put("update/passwd", b"tajne", mode=0o600)
                    with ScriptedSmtp(script) as srv:
                        run = start_as_web_server(program("veskop"), tree.update, "",
                                                  subreaper())
                        try:
                            with Link(run.port) as link:
                                self.assertEqual(link.handshake(b"zle"), [0, -1])
                            run.finish(timeout=90)
                        finally:
                            run.kill()
                    self.assertEqual([address(s.mail_from) for s in srv.sessions], [MAILTO])
                    self.assertEqual([s.helo for s in srv.sessions], [HOST])
                    lines = tree.log_lines()
                    error = [i for i, l in enumerate(lines) if l.startswith(b"Error: ")]
                    self.assertEqual(len(error), 1, lines)
                    # the error's text ends in its own line end: an empty line follows
                    self.assertEqual(lines[error[0] + 1:], [b"\n"] + after)
                finally:
                    tree.remove()


if __name__ == "__main__":
    netns.enter_private_network(__file__, NETNS_MARK, hostname=HOST, mounts=True)
    unittest.main()
