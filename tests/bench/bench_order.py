"""bench_order - what placing an order costs under Apache.

    /usr/bin/python3 tests/bench/bench_order.py [--bin build/bin] [--requests 200]
                     [--lines 20] [--clients 16] [--each 25] [--mail | --no-mail]
                     [--before OTHER/bin] [--mail-delay SECONDS]

Runs in a private network namespace of its own (unshare --net, lo up), so
that a real SMTP server (Debian's aiosmtpd, tests/blackbox/smtp_sink.py) can
take the order mails on port 25 beside Debian's Apache on 127.0.0.1. Two
shops, in one run: "mail" has every order option on (records, stock, and
the shop's, customer's and producers' mails), "nomail" keeps records and
stock but sends no mail, to show what the mail exchanges take (--mail or
--no-mail keeps only one). One client's basket holds --lines lines of goods
of two producers with order addresses. Then:
  1. requests in turn, over one kept-alive connection each:
        nothing    a do-nothing CGI program (header, empty page)
        after-*    command "p": one person's order of that basket
     and prints the median and mean time per request and the ratio to the
     do-nothing program;
  2. --clients clients at once, each placing --each orders (and, apart,
     the same number of do-nothing requests), and prints orders per second
     beside do-nothing requests per second;
  3. the peak resident memory of one checkout run as a process of its own.
The order files grow with every order (each new key scans the file), so the
sizes reached are printed too. --before names the programs of another build
(an earlier commit): shops of their own beside the first ("before-mail",
"before-nomail"), on the same Apache, are timed in the same rounds, so the
checkouts' ratios stand side by side in one run. --mail-delay puts a slow
mail server of the bench's own on port 25 in place of aiosmtpd: it takes
every mail and answers each command that many seconds late. The mails are
counted, not checked: an earlier build's may lack headers today's carry.
A script, not a test: it asserts nothing.

Measured here (8 cores shared with other builds, ext4 on a virtual disk;
--requests 100..150 --clients 8 --each 10; "before" = the build before the
orders were synced and kept whole across a kill, timed in the same run):
    records, stock, 3 mails:  before x11.37 (90.9 ms), after x12.70 (101.6 ms)
    records and stock only:   before x13.09 (107.9 ms), after x13.79 (113.7 ms);
                              another run: x6.83 (82.0 ms) against x8.00 (96.1 ms)
The price is seven syncs an order (the undo record and its folder, the order,
line and stock files, the log, the folder once the record is gone): 6 to 14
ms here, within the noise of a shared machine in some runs.
With the mails sent after the order locks and the log are released ("before"
= the build before that, both shops in one run; --requests 100 --clients 8
--each 10):
    mail:    before x5.67 (149.1 ms), after x5.64 (148.4 ms);
             8 clients at once: before 3.4, after 3.7 orders/s
    nomail:  before x4.84 (127.4 ms), after x5.32 (139.8 ms);
             8 clients at once: before 3.6, after 3.9 orders/s
A local mail server that answers at once costs each order a few ms, so the
orders per second move little; what changes is that a slow or silent mail
server no longer holds every later order behind it. With --mail
--mail-delay 0.05 (each command answered 50 ms late; --clients 8 --each 5):
before 0.6, after 4.2 orders/s.
Against a build whose mails carry no Date nor Message-ID, both in one run
(--requests 60 --clients 8 --each 5, two other cores kept busy):
    mail:    before x5.90 (155.7 ms), after x5.71 (150.4 ms);
             8 clients at once: before 4.9, after 5.3 orders/s
    nomail:  before x5.29 (139.5 ms), after x5.15 (135.8 ms);
             8 clients at once: before 4.6, after 5.4 orders/s
The headers and the one-command-at-a-time dialogue cost nothing measurable.
"""

import argparse
import http.client
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tests", "blackbox"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import netns  # noqa: E402
import order_shop as O  # noqa: E402
from benchlib import Request  # noqa: E402
from port25 import Port25Server  # noqa: E402
from test_mail_client import SmtpSink  # noqa: E402

CLIENT = 424242
THANKS = O.enc(O.PL["thanks"])


def lay_out(tmp, bin_dir, lines, options, name="shop"):
    cgi_root = os.path.join(tmp, "cgi-bin")
    shop = os.path.join(cgi_root, name)
    htdocs = os.path.join(tmp, "htdocs")
    os.makedirs(htdocs, exist_ok=True)
    os.makedirs(shop)
    for prog in ("vesk.exe", "veske.exe"):
        shutil.copy(os.path.join(bin_dir, prog), os.path.join(shop, prog))
    nothing = benchlib.install_nothing(tmp, cgi_root)
    O.write_order_shop(shop, basket=None, stock=1000000000,
                       look_changes=dict(FLAG_HTML=options))
    # goods 0 and 2: producers 1 (two addresses) and 5 (one), each by post
    cs.write_basket(shop, CLIENT, -9, [(0 if i % 2 else 2, 1 + i % 3, 0, 0)
                                       for i in range(lines)])
    return cgi_root, shop, htdocs, nothing


class SlowSmtp(Port25Server):
    """an SMTP server on 127.0.0.1:25 that takes every mail but answers each
    command only after `delay` seconds, as a distant or busy server does."""

    def __init__(self, delay):
        self.delay = delay

    def talk(self, conn):
        with conn, conn.makefile("rb") as f:
            def say(text):
                time.sleep(self.delay)
                conn.sendall(text)
            try:
                say(b"220 slow\r\n")
                for line in f:
                    word = line[:4].upper()
                    if word == b"DATA":
                        say(b"354 go on\r\n")
                        for body in f:
                            if body == b".\r\n":
                                break
                        say(b"250 taken\r\n")
                    elif word == b"QUIT":
                        say(b"221 bye\r\n")
                        return
                    else:
                        say(b"250 ok\r\n")
            except OSError:
                pass

    def count(self):
        return 0


def hammer(port, request, clients, each):
    """clients threads, each sending `each` requests over its own connection;
    the requests per second over the whole run."""
    errors = []

    def client():
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=120)
        try:
            for _ in range(each):
                benchlib.timed(conn, request)
        except Exception as e:  # reported after the run
            errors.append(e)
        finally:
            conn.close()

    threads = [threading.Thread(target=client) for _ in range(clients)]
    t0 = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    elapsed = time.perf_counter() - t0
    if errors:
        raise RuntimeError("%d requests failed: %s" % (len(errors), errors[0]))
    return clients * each / elapsed


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=200)
    ap.add_argument("--lines", type=int, default=20)
    ap.add_argument("--clients", type=int, default=16)
    ap.add_argument("--each", type=int, default=25)
    ap.add_argument("--no-mail", action="store_true", help="only the shop that sends no mail")
    ap.add_argument("--mail", action="store_true", help="only the shop that mails")
    ap.add_argument("--before", help="the bin folder of another build, timed beside")
    ap.add_argument("--mail-delay", type=float, default=0.0,
                    help="seconds a mail server of the bench's own waits before each answer "
                         "(0: Debian's aiosmtpd, answering at once)")
    a = ap.parse_args()
    modes = [(tag, bits) for tag, bits in (("mail", O.ALL_BITS), ("nomail", 0x80 | 0x1000))
             if not (a.no_mail and tag == "mail") and not (a.mail and tag == "nomail")]
    tmp = tempfile.mkdtemp(prefix="velnora-bench-order-")
    os.chmod(tmp, 0o755)
    try:
        body = cgirun.encode_form(dict(O.PERSON, fklient=CLIENT))
        timed = []
        shops = {}
        for tag, bits in modes:
            builds = [("after", a.bin)] + ([("before", a.before)] if a.before else [])
            for build, bin_dir in builds:
                name = "%s-%s" % (build, tag)
                cgi_root, shops[name], htdocs, nothing_path = lay_out(
                    tmp, os.path.abspath(bin_dir), a.lines, bits, name)
                timed.append(Request(name, "POST", "/cgi-bin/%s/vesk.exe?p" % name, body, THANKS))
        nothing = Request("nothing", "GET", nothing_path, None, b"")
        timed.insert(0, nothing)
        mail_server = SlowSmtp(a.mail_delay) if a.mail_delay > 0 else SmtpSink()
        with mail_server as sink, apache.Apache(cgi_root, htdocs) as web:
            # orders seconds apart would outlast the kept-alive connections of
            # the requests in turn: with a slow mail server only the clients at once
            times = benchlib.measure(web.port, timed, a.requests) if a.mail_delay <= 0 else None
            after_one = sink.count()
            rate_nothing = hammer(web.port, nothing, a.clients, a.each)
            rates = {r.name: hammer(web.port, r, a.clients, a.each) for r in timed[1:]}
            mails = sink.count()
        print("a basket of %d lines, %d requests each, Apache prefork + mod_cgi; \"mail\": "
              "every order option on (records, stock, 3 mails an order), \"nomail\": records "
              "and stock, no mail" % (a.lines, a.requests))
        if times:
            benchlib.print_table(times, [r.name for r in timed])
        print("%d clients at once, %d requests each: %.1f do-nothing requests/s"
              % (a.clients, a.each, rate_nothing))
        for name, rate in rates.items():
            print("  %-14s %6.1f orders/s (ratio %.1f)" % (name, rate, rate_nothing / rate))
        for name, shop in shops.items():
            _, orders = O.orders(shop)
            _, lines = O.lines(shop)
            print("%s: order files reached %d orders and %d order lines"
                  % (name, len(orders), len(lines)))
        if a.mail_delay > 0:
            print("mail server answering each command after %.3f s" % a.mail_delay)
        else:
            print("%d mails arrived (%d in the timed run)" % (mails, after_one))
        env = dict(REQUEST_METHOD="POST", CONTENT_TYPE="application/x-www-form-urlencoded",
                   CONTENT_LENGTH=str(len(body)), QUERY_STRING="p", GATEWAY_INTERFACE="CGI/1.1",
                   TZ="UTC")
        first = next(iter(shops.values()))
        with SmtpSink():
            kb = benchlib.peak_rss_kb(tmp, [os.path.join(first, "vesk.exe"), "p"], first, env,
                                      body)
        print("peak resident memory of one checkout: %d KiB" % kb)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    netns.enter_private_network(os.path.abspath(__file__), "VELNORA_BENCH_ORDER_NETNS")
    main()
