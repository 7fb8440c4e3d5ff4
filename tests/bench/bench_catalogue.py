"""bench_catalogue - goods list and group pages of catalogues of 1,000, 10,000
and 100,000 goods under one Apache, side by side with the do-nothing CGI
program, and the peak memory of a goods list page of the largest one.

    /usr/bin/python3 tests/bench/bench_catalogue.py [--bin build/bin] [--requests 200]
                     [--sizes 1000,10000,100000] [--groups 10]

Writes one shop tree per size as the manager would (tests/pylib/layouts.py):
the goods spread evenly over leaf groups in slot order, so a goods list
without its group index reads the whole goods table. Waits until the tables
have stood unchanged long enough for the shop to keep a group index beside
them, then requests in turn, each over its own kept-alive connection:
    nothing      a do-nothing CGI program (header, empty page)
    list <n>     command "2", "next goods" from the middle of one group: one
                 page of KWANT goods with two price columns (gross by LICZBA)
    groups <n>   command "1", the top group page
and prints the median and mean time per request and each one's ratio to the
do-nothing program. The peak resident memory (the kernel's maximum resident
set of the finished process) is then taken from single runs of the list page
of the largest catalogue: with its index, without one (the run that scans
the table and writes the index), and of the do-nothing program.
A script, not a test: it asserts nothing.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
from benchlib import Request  # noqa: E402

# how long a goods table must stand unchanged before the shop keeps its
# group index (the shop's own rule), with a second to spare
SETTLE_SECONDS = 3


def catalogue(shop_dir, goods_count, group_count):
    groups = [dict(name="Grupa %d" % g, pgi_order=g) for g in range(group_count)]
    goods = [dict(name="Towar %d" % i, pri_code="T%05d" % i, pti_branza=2 + i % group_count,
                  pti_price=1000 + i, pti_vat=2200, pti_info="Opis towaru %d" % i)
             for i in range(goods_count)]
    ads = [dict(pre_position=1, pre_linkkind=b"b", pre_branza=2, pre_gif="a.gif"),
           dict(pre_position=2, pre_linkkind=b"t", pre_towar=1, pre_gif="b.gif")]
    cs.write_shop(shop_dir, groups=groups, goods=goods, ads=ads,
                  look_fields=cs.look(FLAG=0x1 | 0x2 | 0x4 | 0x8 | 0x20, KWANT=20, WRILE=2,
                                      FLAG_HTML=0x810),
                  goods_header=dict(pth_promnum=1, pth_promtitle=["Promocja"]))


def list_form(goods_count, group_count):
    """the paging form of a list page in the middle of group 2."""
    return cgirun.encode_form(dict(fbutton="Zobacz nast\u0119pne towary", fbranze=2,
                                   flasttow=goods_count // group_count // 2, fklient=1))


def peak_kib(peak, program, cwd, query="", form=None):
    """the maximum resident set of one run of program, in KiB."""
    argv, env, body = cgirun.cgi_request(program, query, "POST" if form else "GET", form)
    proc = subprocess.run([peak] + argv, cwd=cwd, env=env, input=body, capture_output=True,
                          check=True)
    return int(proc.stderr.split()[-1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=200)
    ap.add_argument("--sizes", default="1000,10000,100000")
    ap.add_argument("--groups", type=int, default=10)
    a = ap.parse_args()
    sizes = [int(n) for n in a.sizes.split(",")]
    tmp = tempfile.mkdtemp(prefix="velnora-bench-cat-")
    os.chmod(tmp, 0o755)
    try:
        cgi_root = os.path.join(tmp, "cgi-bin")
        htdocs = os.path.join(tmp, "htdocs")
        os.makedirs(htdocs)
        requests = [Request("nothing", "GET", benchlib.install_nothing(tmp, cgi_root), None, b"")]
        megabytes = []
        for n in sizes:
            shop_dir = os.path.join(cgi_root, "s%d" % n)
            os.makedirs(shop_dir)
            catalogue(shop_dir, n, a.groups)
            shutil.copy(os.path.join(a.bin, "vesk.exe"), os.path.join(shop_dir, "vesk.exe"))
            base = "/cgi-bin/s%d/vesk.exe" % n
            requests += [Request("list %d" % n, "POST", base + "?2", list_form(n, a.groups),
                                 b"ftowary"),
                         Request("groups %d" % n, "GET", base + "?1", None, b"fbranze")]
            megabytes.append(os.path.getsize(os.path.join(shop_dir, "baza", "dafault.dat")) / 1e6)
        time.sleep(SETTLE_SECONDS)
        with apache.Apache(cgi_root, htdocs) as web:
            times = benchlib.measure(web.port, requests, a.requests)
        print("goods tables of %s MB, %d groups, %d requests each, Apache prefork + mod_cgi"
              % (", ".join("%.1f" % m for m in megabytes), a.groups, a.requests))
        benchlib.print_table(times, [r.name for r in requests])

        n = sizes[-1]
        shop_dir = os.path.join(cgi_root, "s%d" % n)
        program = os.path.join(shop_dir, "vesk.exe")
        form = dict(fbutton="Zobacz nast\u0119pne towary", fbranze=2,
                    flasttow=n // a.groups // 2, fklient=1)
        peak = benchlib.build_peak(tmp)
        indexed = peak_kib(peak, program, shop_dir, "2", form)
        index = os.path.join(shop_dir, "baza", "dafault.dat.idx")
        if os.path.exists(index):  # a build from before the index has none
            os.remove(index)
        scanned = peak_kib(peak, program, shop_dir, "2", form)
        nothing = peak_kib(peak, os.path.join(cgi_root, "nothing", "vesk.exe"), tmp)
        print("peak memory, list page of %d goods: %.1f MB with the index, %.1f MB scanning "
              "(index written), do-nothing program %.1f MB"
              % (n, indexed / 1024, scanned / 1024, nothing / 1024))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
