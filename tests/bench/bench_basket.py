"""bench_basket - the basket page of a 50-line basket on a 10,000-goods
catalogue under Apache, against the do-nothing CGI program under the same
server.

    /usr/bin/python3 tests/bench/bench_basket.py [--bin build/bin] [--requests 300]
                     [--goods 10000] [--lines 50]

Writes a catalogue as the manager would (tests/pylib/layouts.py) with a
purchase-discount table and transport surcharges, and one client's basket
whose lines name goods spread over the whole table, so every line is a read
far from the last. Then requests in turn, each over its own kept-alive
connection:
    nothing     a do-nothing CGI program (header, empty page)
    basket      command "5": the basket page with its totals
    card        command "3": one goods card with prices, kinds and stock
and prints the median and mean time per request and each one's ratio to the
do-nothing program, then the peak resident memory of one basket page run
as a process of its own. A script, not a test: it asserts nothing.
"""

import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402
from benchlib import Request  # noqa: E402

CLIENT = 123456789


def catalogue(shop_dir, goods_count, lines):
    goods = [dict(name="Towar %d" % i, pri_code="T%05d" % i, pti_branza=2 + i % 10,
                  pti_price=1000 + i, pti_price2=900 + i, pti_vat=2200, pti_rabatklub=500,
                  pti_info="Opis towaru %d" % i, pti_rodzpl=b"0124",
                  pti_rodztr=[1200, 1990, 0, -1, 990], pti_stan=50)
             for i in range(goods_count)]
    header = dict(pth_rodzpl_names=["A", "B", "C", "D", "E"],
                  pth_rodztr_names=["F", "G", "H", "I", "J"],
                  pth_rodztr_rates=[0, 1000, 0, 0, 500],
                  pth_rabat_prog=[10000, 20000, 50000, 100000, 200000],
                  pth_rabat_rabat=[200, 300, 500, 700, 1000])
    cs.write_shop(shop_dir, groups=[dict(name="Grupa %d" % g) for g in range(10)],
                  goods=goods, goods_header=header,
                  look_fields=cs.look(FLAG=0x2 | 0x8 | 0x20, KWANT=20, FLAG_HTML=0x1010))
    layouts.write_table_file(os.path.join(shop_dir, "baza", "dafault.dam"), "stan",
                             records=[dict(psi_stan=40) for _ in range(goods_count)])
    step = max(1, goods_count // lines)
    cs.write_basket(shop_dir, CLIENT, -9,
                    [((i * step * 7919) % goods_count, 1 + i % 4, i % 5, i % 5)
                     for i in range(lines)])


def peak_memory_kb(tmp, shop_dir, bin_dir):
    """the peak resident memory of one basket page, run as its own process."""
    body = cgirun.encode_form(dict(fklient=CLIENT))
    env = dict(REQUEST_METHOD="POST", CONTENT_TYPE="application/x-www-form-urlencoded",
               CONTENT_LENGTH=str(len(body)), QUERY_STRING="5", GATEWAY_INTERFACE="CGI/1.1")
    return benchlib.peak_rss_kb(tmp, [os.path.join(bin_dir, "vesk.exe"), "5"], shop_dir, env,
                                body)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=300)
    ap.add_argument("--goods", type=int, default=10000)
    ap.add_argument("--lines", type=int, default=50)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-basket-")
    os.chmod(tmp, 0o755)
    try:
        cgi_root, shop_dir, htdocs = benchlib.shop_site(tmp, a.bin)
        catalogue(shop_dir, a.goods, a.lines)
        basket = cgirun.encode_form(dict(fklient=CLIENT))
        card = cgirun.encode_form(dict(ftowary=a.goods // 2, fklient=CLIENT, flasttow=20))
        requests = [
            Request("nothing", "GET", "/cgi-bin/nothing/vesk.exe", None, b""),
            Request("basket", "POST", "/cgi-bin/shop/vesk.exe?5", basket, b"fbutton"),
            Request("card", "POST", "/cgi-bin/shop/vesk.exe?3", card, b"fzamow"),
        ]
        with apache.Apache(cgi_root, htdocs) as web:
            times = benchlib.measure(web.port, requests, a.requests)
        print("%d goods (%.1f MB goods table), a basket of %d lines, %d requests each, "
              "Apache prefork + mod_cgi" % (
                  a.goods, os.path.getsize(os.path.join(shop_dir, "baza", "dafault.dat")) / 1e6,
                  a.lines, a.requests))
        benchlib.print_table(times, [r.name for r in requests])
        print("peak resident memory of one basket page: %d KiB"
              % peak_memory_kb(tmp, shop_dir, a.bin))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
