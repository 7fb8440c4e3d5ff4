"""bench_catalogue - a goods list page of a 10,000-goods catalogue under Apache,
against the do-nothing CGI program under the same server.

    /usr/bin/python3 tests/bench/bench_catalogue.py [--bin build/bin] [--requests 300]
                     [--goods 10000] [--groups 10]

Writes a catalogue as the manager would (tests/pylib/layouts.py): the goods
spread evenly over leaf groups in slot order, so every list page scans the
whole goods table once. Then requests in turn, each over its own kept-alive
connection:
    nothing     a do-nothing CGI program (header, empty page)
    list        command "2", "next goods" from the middle of one group: one
                page of KWANT goods with two price columns (gross by LICZBA)
    groups      command "1", the top group page
and prints the median and mean time per request and each one's ratio to the
do-nothing program. A script, not a test: it asserts nothing.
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
from benchlib import Request  # noqa: E402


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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=300)
    ap.add_argument("--goods", type=int, default=10000)
    ap.add_argument("--groups", type=int, default=10)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-cat-")
    os.chmod(tmp, 0o755)
    try:
        cgi_root = os.path.join(tmp, "cgi-bin")
        shop_dir = os.path.join(cgi_root, "shop")
        htdocs = os.path.join(tmp, "htdocs")
        os.makedirs(shop_dir)
        os.makedirs(htdocs)
        catalogue(shop_dir, a.goods, a.groups)
        for prog in ("vesk.exe", "veske.exe"):
            shutil.copy(os.path.join(a.bin, prog), os.path.join(shop_dir, prog))
        nothing = benchlib.install_nothing(tmp, cgi_root)
        per_group = a.goods // a.groups
        form = cgirun.encode_form(dict(fbutton="Zobacz nast\u0119pne towary", fbranze=2,
                                       flasttow=per_group // 2, fklient=1))
        requests = [
            Request("nothing", "GET", nothing, None, b""),
            Request("list", "POST", "/cgi-bin/shop/vesk.exe?2", form, b"ftowary"),
            Request("groups", "GET", "/cgi-bin/shop/vesk.exe?1", None, b"fbranze"),
        ]
        with apache.Apache(cgi_root, htdocs) as web:
            times = benchlib.measure(web.port, requests, a.requests)
        print("%d goods in %d groups (%.1f MB goods table), %d requests each, Apache prefork "
              "+ mod_cgi" % (a.goods, a.groups,
                             os.path.getsize(os.path.join(shop_dir, "baza", "dafault.dat")) / 1e6,
                             a.requests))
        benchlib.print_table(times, [r.name for r in requests])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
