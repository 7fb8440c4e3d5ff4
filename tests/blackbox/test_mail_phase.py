"""Where a checkout's and a club sign-up's mails are sent: only once the
request holds nothing another customer waits for.

Traced (strace -y) for a person's checkout, a firm's and a sign-up: the
first connection to the mail server comes after the order locks' files are
removed, the undo record is gone and the monthly log's lock is released.
Then, under Debian's Apache (whose Timeout 60 turns a slow request into a
504), a sign-up and four checkouts start together against a mail server
that accepts and never answers: their mail phases run side by side (their
connections open at one moment, where one request after another would
hold one at a time), each request is answered (no 504), each
checkout with its thanks page; each order is stored once and error.log
names every mail of every order left unsent: the first as unanswered, the
rest as not tried for the spent time, with that time. Runs in a private network
namespace, where port 25 is ours."""

import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
import shopsite  # noqa: E402
from port25 import Port25Server  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

PATH = "/cgi-bin/shop/vesk.exe"
SIGN_UP = dict(O.PERSON, fnazwisko="Zofia Nowa")
MAIL_CONNECT = re.compile(r"^connect\(.*sin_port=htons\(25\)")
LOG_UNLOCK = re.compile(r"^fcntl\(\d+<[^>]*/\d+-\d+\.dat>, F_SETLKW?, \{l_type=F_UNLCK")
NO_REPLY = b"Email error : Can't recive from server"
NO_CONNECT = b"Email error : Can't connect to mailserver"
NOT_TRIED = b"Email error : Not sent, the time for mails ran out"
BUDGET = b"20 s for all the mails of one request"
REMOVAL = re.compile(r'^(?:unlink|unlinkat|rename|renameat2?)\((?:[^"]*)"([^"]+)"')


class SilentServer(Port25Server):
    """accepts on 127.0.0.1:25 and never says a word; counts how many of its
    connections were open at one moment, at most (a connection is open
    until its client closes it)."""

    def __enter__(self):
        self.lock = threading.Lock()
        self.open = 0
        self.most = 0
        return super().__enter__()

    def talk(self, conn):
        with self.lock:
            self.open += 1
            self.most = max(self.most, self.open)
        try:
            while conn.recv(4096):
                pass
        except OSError:
            pass
        with self.lock:
            self.open -= 1


def traced(root, command, form):
    """one request of the shop run as the web server would, under strace;
    its page and the calls that connect, lock or remove, in order."""
    argv, env, body = cgirun.cgi_request(cs.program(False), query=command, method="POST",
                                         form=form, extra_env={"TZ": "UTC"})
    # the leak checker of a sanitizer build cannot work under ptrace
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    trace = root.rstrip("/") + ".trace"
    try:
        r = subprocess.run(["strace", "-y", "-o", trace, "-e",
                            "trace=connect,fcntl,unlink,unlinkat,rename,renameat,renameat2"] + argv,
                           cwd=root, env=env, input=body, capture_output=True, timeout=120)
        with open(trace) as f:
            calls = f.read().splitlines()
    finally:
        if os.path.exists(trace):
            os.unlink(trace)
    return cgirun.split_output(r.returncode, r.stdout, r.stderr), calls


class MailPhase(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-mail-phase-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def test_mails_only_after_every_lock_is_released(self):
        cases = [
            # (command, form, what the page says, what must be gone before the first mail)
            ("p", dict(O.PERSON, fklient=O.CLIENT), O.PL["thanks"],
             {"zam.lck", "elzam.lck", "zamowienia/undo.dat"}),
            ("f", dict(O.FIRM, fklient=O.CLIENT), O.PL["question"],
             {"zam.lck", "elzam.lck", "zamowienia/undo.dat"}),
            ("z", SIGN_UP, None, set()),
        ]
        for command, form, says, removed in cases:
            with self.subTest(command=command):
                shutil.rmtree(self.root, ignore_errors=True)
                O.write_order_shop(self.root)
                with SmtpSink() as sink:
                    r, calls = traced(self.root, command, form)
                    mails = sink.mails()
                self.assertEqual(r.status, 0, r.stderr)
                if says:
                    self.assertIn(O.enc(says), r.page)
                self.assertGreaterEqual(len(mails), 1)
                first_mail = next(i for i, c in enumerate(calls) if MAIL_CONNECT.match(c))
                before = calls[:first_mail]
                self.assertTrue(any(LOG_UNLOCK.match(c) for c in before), "\n".join(calls))
                gone = {m.group(1) for m in map(REMOVAL.match, before) if m}
                self.assertLessEqual(removed, gone, "\n".join(calls))
                self.assertFalse(any(LOG_UNLOCK.match(c) for c in calls[first_mail:]))

    @unittest.skipUnless(apache.available(), "Apache with mod_cgi is not installed")
    def test_a_silent_mail_server_queues_nobody(self):
        site = shopsite.ShopSite("velnora-mail-queue-")
        self.addCleanup(site.close)
        O.write_order_shop(site.cgi, basket=None)
        clients = [6001, 6002, 6003, 6004]
        for c in clients:
            cs.write_basket(site.cgi, c, -9, O.LOAD_BASKET)
        web = site.start()
        requests = [("z", SIGN_UP)] + [("p", dict(O.PERSON, fklient=c)) for c in clients]
        with SilentServer() as smtp, O.Clock() as clock:
            with concurrent.futures.ThreadPoolExecutor(len(requests)) as pool:
                answers = list(pool.map(
                    lambda r: web.post(PATH + "?" + r[0], cgirun.encode_form(r[1])), requests))
        # every request answered by the shop, none by the web server's time-out
        for status, _, page in answers:
            self.assertEqual(status, 200, web.error_log())
        for _, _, page in answers[1:]:
            self.assertIn(O.enc(O.PL["thanks"]), page)
        # the mail phases ran side by side (one request after another would
        # hold one connection at a time; how many overlap depends on how
        # fast the machine stores the orders, all five on an idle one)
        self.assertGreaterEqual(smtp.most, 2)
        # each order once, whole; every mail of every order named as unsent
        _, orders = O.orders(site.cgi)
        _, lines = O.lines(site.cgi)
        self.assertEqual(sorted(o["ID"] for o in orders), [-4, -3, -2, -1])
        for o in orders:
            self.assertEqual((o["pzi_total"], o["pzi_name"]), (10032, b"Anna Nowak"))
            self.assertEqual([(l["pei_towar"], l["pei_qty"]) for l in lines
                              if l["pei_order"] == o["ID"]], [(0, 3), (1, 2)])
        with open(os.path.join(site.cgi, "error.log"), "rb") as f:
            errors = f.read()
        for c in clients:
            # the shop's, the customer's and the producer Kowal's mail
            self.assertEqual(sum(errors.count(n.rstrip(b"\n") + b"\n")
                                 for n in clock.number_lines(c)), 3, errors)
        # the first mail of each request waited out the time of all its
        # mails; the others were not tried, and say so (not a dead server)
        self.assertEqual(errors.count(NO_REPLY + b": "), len(clients) + 1, errors)
        self.assertEqual(errors.count(NOT_TRIED + b": "), 2 * len(clients), errors)
        self.assertEqual(len(re.findall(re.escape(NOT_TRIED) + rb": [^\n]*: " + re.escape(BUDGET) + b"\n",
                                        errors)), 2 * len(clients), errors)
        self.assertNotIn(NO_CONNECT, errors)
        # the sign-up's unsent mail goes to the shop and is named too
        for to, signups in ((O.SHOP_MAIL, 1), ("anna@k.test", 0), ("kowal@f1.test, biuro@f1.test", 0)):
            named = sum(errors.count(b": " + to.encode() + end) for end in (b"\n", b": " + BUDGET + b"\n"))
            self.assertEqual(named, len(clients) + signups, errors)
        self.assertIn(b"Zofia Nowa <", errors)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_MAIL_PHASE_NETNS")
    unittest.main()
