"""restore_loop - copies of a running shop taken with tar, each restored and
traded on: does any order ever hold another order's lines?

    /usr/bin/python3 tests/bench/restore_loop.py [--bin build/bin]
                     [--seconds 240] [--customers 4] [--gap 0.1]

One live shop (the built shop run as CGI processes, order records and stock
on, mails off) takes orders from CUSTOMERS customers at once, without pause,
for the whole run. Every few tenths of a second, at a random moment, `tar`
copies the shop's data tree as the README's copy does (in name order, so
the order file is read before the line file; --gap: the line file and the
undo record up to that many seconds later, as a slow disk or a large tree
would have it, 0: at once); each copy is
restored into a tree of its own (its server settings pointed at it) and
traded on: three checkouts, an order collection by a manager of its own
(tests/pylib/orders_peer.py over loopback, nph-veskgetzam started as the web
server starts it), two more checkouts, a second collection. Every order
carries a quantity no other order has (n of goods 0, n of goods 1) and the
name "Z<n>", so a line of another order is seen at once.

Counted and printed at the end: the copies, those that held lines without
their order (stray lines) and how many, the orders a copy holds without
all their lines, the orders checked, and the orders holding
foreign lines (any line not its own, or not exactly its two lines): in the
restored shop's files after its checkouts, and at the manager after each
collection. Expected: 0 orders with foreign lines. Also the copies that
hold order lock files and the restored checkouts that were not thanked
(with the seconds they took). A script, not a test: the run is
bounded by --seconds (the copy under way is finished). Runs in a private
network namespace, so the collections' ports are its own.
"""

import argparse
import collections
import itertools
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

BITS = 0x80 | 0x1000  # order records for persons too, and the stock; no mails
STOCK = 10 ** 8
PASSWORD = b"tajne"


def parse():
    p = argparse.ArgumentParser()
    p.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    p.add_argument("--seconds", type=float, default=240)
    p.add_argument("--customers", type=int, default=4)
    p.add_argument("--gap", type=float, default=0.1)
    return p.parse_args()


ARGS = parse()
os.environ.setdefault("VELNORA_BIN", os.path.abspath(ARGS.bin))
os.environ.setdefault("VELNORA_SRC", SRC)

import catalogue_shop as cs  # noqa: E402
import layouts as L  # noqa: E402
import order_shop as O  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import PUBLISHED, ServerTree, program, subreaper  # noqa: E402

QUANTITIES = itertools.count(1)
QUANTITY_LOCK = threading.Lock()


def new_quantity():
    with QUANTITY_LOCK:
        return next(QUANTITIES)


def new_shop(root):
    """a ServerTree at root with the order shop in its cgi directory."""
    tree = ServerTree(root)
    tree.put("update/passwd", PASSWORD, mode=0o600)
    O.write_order_shop(tree.cgi, look_changes=dict(FLAG_HTML=BITS), basket=None, stock=STOCK)
    shutil.copy(tree.path("baza/dafault.dat"), tree.path("update/baza/dafault.dat"))
    tree.put(PUBLISHED, b"")
    return tree


def place(cgi, client):
    """one person's order of a quantity no other order has; (n, thanked)."""
    n = new_quantity()
    cs.write_basket(cgi, client, -9, [(0, n, 0, 0), (1, n, 1, 1)])
    r = O.submit(cgi, "p", dict(O.PERSON, fnazwisko="Z%d" % n), client=client)
    return n, r.status == 0 and O.enc(O.PL["thanks"]) in r.page


def foreign(orders, lines):
    """of the orders ({key: name}) and lines ({key of their order: [(goods,
    qty)]}): how many orders hold a line not their own (or one twice), how
    many lack one of their own (a copy can take a record without its lines),
    and how many lines name no order."""
    bad = short = 0
    for key, name in orders.items():
        if not name:
            continue  # an order in progress, put back by the next checkout
        n = int(name[1:])
        held = sorted(lines.get(key, []))
        if any(ln not in ((0, n), (1, n)) for ln in held) or len(set(held)) != len(held):
            bad += 1
        elif len(held) < 2:
            short += 1
    stray = sum(len(v) for k, v in lines.items() if k not in orders)
    return bad, short, stray


def shop_view(cgi):
    """the shop's live orders and their lines, as foreign() takes them."""
    _, orders = L.read_table_file(70, O.read(cgi, "zamowienia/data.zam"))
    _, lines = L.read_table_file(80, O.read(cgi, "zamowienia/elem.zam"))
    by_key = {o["ID"]: o["pzi_name"].decode() for s, o in enumerate(orders) if o["numid"] == s}
    held = collections.defaultdict(list)
    for s, ln in enumerate(lines):
        if ln["numid"] == s:
            held[ln["pei_order"]].append((ln["pei_towar"], ln["pei_qty"]))
    return by_key, held


def manager_view(manager):
    by_key = {k: manager.orders.fields(k)["pzi_name"].decode() for k in manager.orders.records}
    held = collections.defaultdict(list)
    for k in manager.lines.records:
        f = manager.lines.fields(k)
        held[f["pei_order"]].append((f["pei_towar"], f["pei_qty"]))
    return by_key, held


def collect(tree, manager):
    """one order collection; True when the manager got through."""
    run = start_as_web_server(program("veskgetzam"), tree.update, "", subreaper())
    try:
        if run.port is None:
            return False
        with Link(run.port) as link:
            link.handshake(PASSWORD)
            result = manager.collect(link, [(slot, STOCK) for slot in range(4)], int(time.time()))
        run.finish(timeout=120)
    finally:
        run.kill()
    return not result.stopped


def copy_shop(cgi, archive, rng):
    """tar of the shop's data tree in name order, so the order file is read
    before the line file; with --gap, the line file and the undo record are
    read that many seconds (at most) later, as a slow disk or a large tree
    would have it."""
    late = ["./zamowienia/elem.zam", "./zamowienia/undo.dat"]
    first = ["tar", "--sort=name", "-C", cgi, "-cf", archive]
    if ARGS.gap <= 0:
        subprocess.run(first + ["."], capture_output=True)
        return
    subprocess.run(first + ["--exclude=" + n for n in late] + ["."], capture_output=True)
    time.sleep(rng.uniform(0, ARGS.gap))
    subprocess.run(["tar", "-C", cgi, "-rf", archive] + late, capture_output=True)


def customers(cgi, count, stop, placed):
    def customer(client):
        while not stop.is_set():
            placed.append(place(cgi, client)[1])

    threads = [threading.Thread(target=customer, args=(3000 + c,)) for c in range(count)]
    for t in threads:
        t.start()
    return threads


def main():
    base = tempfile.mkdtemp(prefix="velnora-restore-loop-")
    figures = collections.Counter()
    try:
        live = new_shop(os.path.join(base, "live"))
        stop, placed = threading.Event(), []
        threads = customers(live.cgi, ARGS.customers, stop, placed)
        rng = random.Random(45)
        ends = time.monotonic() + ARGS.seconds
        try:
            while time.monotonic() < ends:
                time.sleep(rng.uniform(0.05, 0.5))
                archive = os.path.join(base, "copy.tar")
                copy_shop(live.cgi, archive, rng)
                restored = new_shop(os.path.join(base, "copy"))
                shutil.rmtree(restored.cgi)
                os.makedirs(restored.cgi)
                subprocess.run(["tar", "-C", restored.cgi, "-xf", archive], check=True)
                restored.put("update/veskup.ini", restored.veskup)
                figures["copies"] += 1
                by_key, held = shop_view(restored.cgi)
                _, short, stray = foreign(by_key, held)
                figures["copies with stray lines"] += 1 if stray else 0
                figures["stray lines in the copies"] += stray
                figures["orders without all their lines in the copies"] += short
                if any(os.path.exists(restored.path(n)) for n in ("zam.lck", "elzam.lck")):
                    figures["copies holding order lock files"] += 1
                trade(restored, figures)
                shutil.rmtree(os.path.join(base, "copy"))
        finally:
            stop.set()
            for t in threads:
                t.join()
        figures["live orders placed"] = len(placed)
        figures["live orders not thanked"] = placed.count(False)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    for name in ("copies", "copies holding order lock files", "copies with stray lines",
                 "stray lines in the copies", "orders without all their lines in the copies",
                 "live orders placed", "live orders not thanked", "restored checkouts",
                 "restored checkouts not thanked", "seconds those took", "collections", "collections cut",
                 "orders checked in the shops", "orders with foreign lines in the shops",
                 "orders checked at the managers", "orders with foreign lines at the managers"):
        print("%-45s %d" % (name, figures[name]))


def trade(tree, figures):
    """checkouts and collections on a restored copy, counted into figures."""
    manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
    for rounds in (3, 2):
        for _ in range(rounds):
            figures["restored checkouts"] += 1
            started = time.monotonic()
            if not place(tree.cgi, 4000)[1]:
                figures["restored checkouts not thanked"] += 1
                figures["seconds those took"] += round(time.monotonic() - started)
        by_key, held = shop_view(tree.cgi)
        figures["orders checked in the shops"] += len(by_key)
        figures["orders with foreign lines in the shops"] += foreign(by_key, held)[0]
        figures["collections"] += 1
        if not collect(tree, manager):
            figures["collections cut"] += 1
        by_key, held = manager_view(manager)
        figures["orders checked at the managers"] += len(by_key)
        figures["orders with foreign lines at the managers"] += foreign(by_key, held)[0]


if __name__ == "__main__":
    enter_private_network(__file__, "VELNORA_RESTORE_LOOP_NETNS")
    main()
