"""What a checkout promises once the customer reads the thanks page: the
order, line and stock files and the order log are synced before the page is
written (the checkout's system calls read with strace), and the order mails
all together keep within the checkout's mail budget, so a mail server that
accepts a connection and never answers costs no more than the budget over
what the same checkout takes with no mail server at all: the order is
stored once, the page thanks the customer, and error.log names every mail
left unsent. Runs in a private network namespace, where port 25 is ours."""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import cgirun  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
from test_order_kills import checkout  # noqa: E402

MAIL_BUDGET = 20.0  # seconds, all the mails of one checkout together


class SilentServer:
    """accepts on 127.0.0.1:25 and never says a word."""

    def __enter__(self):
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 25))
        self.sock.listen(16)
        self.held = []
        self.stop = False
        self.thread = threading.Thread(target=self.serve, daemon=True)
        self.thread.start()
        return self

    def serve(self):
        while not self.stop:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            self.held.append(conn)

    def __exit__(self, *exc):
        self.stop = True
        self.sock.close()
        for c in self.held:
            c.close()


class Durability(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-durable-")
        self.addCleanup(shutil.rmtree, self.root, True)

    def page(self, r):
        self.assertEqual(r.returncode, 0, r.stderr)
        return cgirun.split_output(r.returncode, r.stdout, r.stderr).page

    def test_files_and_log_synced_before_the_page(self):
        O.write_order_shop(self.root, look_changes=dict(FLAG_HTML=0x80 | 0x1000))
        trace = os.path.join(self.root, "..", os.path.basename(self.root) + ".trace")
        self.addCleanup(lambda: os.path.exists(trace) and os.unlink(trace))
        r = checkout(self.root, "p", O.PERSON,
                     ["strace", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,write"])
        self.assertIn(O.enc(O.PL["thanks"]), self.page(r))
        with open(trace) as f:
            calls = f.read().splitlines()
        page_at = next(i for i, c in enumerate(calls) if c.startswith("write(1<"))
        synced = [re.match(r"f(?:data)?sync\(\d+<([^>]*)>", c) for c in calls[:page_at]]
        synced = {os.path.relpath(m.group(1), os.path.realpath(self.root)) for m in synced if m}
        log = [n for n in os.listdir(self.root) if n.endswith(".dat")]
        self.assertEqual(len(log), 1)
        for name in ("zamowienia/data.zam", "zamowienia/elem.zam", "baza/dafault.dam", log[0]):
            self.assertIn(name, synced)

    def test_an_order_log_that_cannot_be_written_is_named_in_error_log(self):
        O.write_order_shop(self.root, look_changes=dict(FLAG_HTML=0x80 | 0x1000))
        # the month's log on a full disk: every write to it fails
        now = time.time()
        for t in (time.gmtime(now), time.gmtime(now + 120)):
            name = os.path.join(self.root, "%d-%d.dat" % (t.tm_mon, t.tm_year - 1900))
            if not os.path.lexists(name):
                os.symlink("/dev/full", name)
        with O.Clock() as clock:
            r = checkout(self.root, "p", O.PERSON)
        self.assertIn(O.enc(O.PL["thanks"]), self.page(r))
        self.assertEqual(len(O.orders(self.root)[1]), 1)
        with open(os.path.join(self.root, "error.log"), "rb") as f:
            errors = f.read()
        self.assertIn(errors, [n.rstrip(b"\n") + b"\nLog Error : Can't write log file\n"
                               for n in clock.number_lines()])

    def timed(self):
        shutil.rmtree(self.root, ignore_errors=True)
        O.write_order_shop(self.root)
        started = time.monotonic()
        r = checkout(self.root, "p", O.PERSON)
        return time.monotonic() - started, self.page(r)

    def test_a_silent_mail_server_costs_the_budget_and_no_more(self):
        # the same checkout with nothing on port 25: every mail fails at once
        baseline, page = self.timed()
        self.assertIn(O.enc(O.PL["thanks"]), page)
        with SilentServer():
            elapsed, page = self.timed()
        self.assertIn(O.enc(O.PL["thanks"]), page)
        self.assertLess(elapsed, MAIL_BUDGET + 2 * baseline + 2.0)
        self.assertEqual(len(O.orders(self.root)[1]), 1)
        self.assertEqual(len(O.lines(self.root)[1]), 2)
        with open(os.path.join(self.root, "error.log"), "rb") as f:
            errors = f.read()
        # the first mail waited the time out; the others were not tried
        self.assertIn(b"Email error : Can't recive from server: " + O.SHOP_MAIL.encode() + b"\n",
                      errors)
        for to in ("anna@k.test", "kowal@f1.test, biuro@f1.test"):
            self.assertIn(b"Email error : Not sent, the time for mails ran out: " + to.encode() +
                          b": 20 s for all the mails of one request\n", errors)
        self.assertEqual(errors.count(b"nr. zamowienia: "), 3)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_DURABLE_NETNS")
    unittest.main()
