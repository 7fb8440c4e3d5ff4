"""bench_order_exchange - collecting many orders over loopback, against the raw
transfer of the same records, and the server child's peak memory.

    /usr/bin/python3 tests/bench/bench_order_exchange.py [--bin build/bin]
                     [--orders 2000] [--goods 10000] [--rounds 5]

The shop holds N orders under temporary keys, three lines each, and a goods
working copy of G goods; the manager holds nothing yet, so it takes every
order and line and sends a stock number for every goods slot. Every round,
from the same pristine files, in turn:
    raw       the records the server sends (each order and each line framed
              as a chunk) sent in one piece over a loopback TCP connection to
              a reader that only discards them
    chunks    the same bytes sent chunk by chunk
    talk      nph-veskgetzam started as the web server starts it, the
              handshake and the exchange with tests/pylib/orders_peer.py,
              up to the server's closing of the connection
    exchange  the same up to the child's end (the stock recount over all the
              lines and the publishing of goods and stock)
and prints the median and mean of each, their ratios to "raw" and "chunks",
and the child's peak resident memory (VmHWM, sampled until it ends). A
script, not a test: it asserts nothing beyond every order having been taken.
Uses ports from 5001 on the host's loopback.
"""

import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, HERE)

import chunkwire  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
from servertree import PUBLISHED  # noqa: E402
from bench_reset import print_runs, raw_transfer, server_bench, timed_exchange  # noqa: E402

PASSWORD = b"bench"
LINES_PER_ORDER = 3


def shop_files(orders, goods):
    """the order file, the order-line file and the goods working copy, as bytes."""
    order_recs = [dict(ID=-1 - i, stamp=1000 + i, pzi_name="Klient %d" % i, pzi_total=100 * i)
                  for i in range(orders)]
    line_recs = [dict(ID=-1 - j, stamp=1000 + j // LINES_PER_ORDER, pei_order=-1 - j // LINES_PER_ORDER,
                      pei_towar=j % goods, pei_qty=1 + j % 4)
                 for j in range(orders * LINES_PER_ORDER)]
    goods_recs = [dict(name="Towar %d" % slot, pti_stan=100) for slot in range(goods)]
    return (L.table_file(70, records=order_recs), L.table_file(80, records=line_recs),
            L.table_file("towar", records=goods_recs))


def wire_chunks(order_file, line_file):
    """every live record of both files, framed as the chunks that carry them."""
    parts = []
    for code, data in ((70, order_file), (80, line_file)):
        t = L.TABLES[code]
        hsize, rsize = L.LAYOUTS[t.header].size, L.LAYOUTS[t.record].size
        for at in range(hsize, len(data), rsize):
            parts.append(chunkwire.HEADER.pack(rsize, code) + data[at:at + rsize])
    return parts


def exchange(tree, subreaper, files, orders, goods):
    """one whole order exchange; (seconds up to the close, seconds to the child's end, peak kB)."""
    for name, data in zip(("zamowienia/data.zam", "zamowienia/elem.zam", "update/baza/dafault.dat"), files):
        tree.put(name, data)
    tree.put(PUBLISHED, b"")  # the goods working copy as a reset that went through leaves it
    manager = orders_peer.Manager()
    stock = [(slot, 50) for slot in range(goods)]
    result, talked, ended, peak = timed_exchange(
        "nph-veskgetzam.exe", tree, subreaper, PASSWORD,
        lambda link: manager.collect(link, stock, int(time.time())))
    if result.stopped or len(result.order_keys) != orders:
        raise RuntimeError("not every order was taken")
    return talked, ended, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--orders", type=int, default=2000)
    ap.add_argument("--goods", type=int, default=10000)
    a, tree, subreaper = server_bench(ap, "velnora-bench-orders-", PASSWORD)
    try:
        for d in ("zamowienia", "baza"):
            os.makedirs(tree.path(d), exist_ok=True)
        files = shop_files(a.orders, a.goods)
        parts = wire_chunks(files[0], files[1])
        times = {"raw": [], "chunks": [], "talk": [], "exchange": []}
        peak = 0
        for _ in range(a.rounds):
            times["raw"].append(raw_transfer(parts, True))
            times["chunks"].append(raw_transfer(parts, False))
            talk, whole, kb = exchange(tree, subreaper, files, a.orders, a.goods)
            times["talk"].append(talk)
            times["exchange"].append(whole)
            peak = max(peak, kb)
        print("%d orders, %d lines, %d goods; %.1f MB of records in %d chunks from the server"
              % (a.orders, a.orders * LINES_PER_ORDER, a.goods, sum(map(len, parts)) / 1e6, len(parts)))
        print_runs(times, ("raw", "chunks", "talk", "exchange"), width=8)
        print("server child peak memory: %d kB" % peak)
    finally:
        shutil.rmtree(tree.root, ignore_errors=True)


if __name__ == "__main__":
    main()
