"""bench_pages - how much the shop costs per request under Apache.

    /usr/bin/python3 tests/bench/bench_pages.py [--bin build/bin] [--requests 400]
                     [--before OTHER/bin]

Lays out the demo installation in a temporary directory, starts Debian's
Apache on a free port, and requests in turn, over one kept-alive connection
each, the same number of times:
    nothing   a do-nothing CGI program (compiled here: header, empty page)
    about     the shop's about page (settings, advertisement table)
    groups    the top group page (settings, group, advertisement and
              promotion tables, goods header)
    goods     a goods list (the twelve crime novels' group, first page)
with the Polish program (the English one differs in texts only).
--before names the programs of another build (an earlier commit): a copy of
the shop running them ("b-" pages) and a second copy running this build's
("a-" pages, the A/A control: the same programs in another directory, whose
ratios show the spread a run has by itself) are timed in the same rounds.
Rounds alternate between all pages so that drift of the machine hits all
alike. Prints the median and mean time per request and each page's ratio to
the do-nothing program. A script, not a test: it asserts nothing.

Measured here (8 cores shared with other builds; --requests 300, "before" =
the build before a shop request finished a publish cut short, whose only
cost without the publishing mark is one access(2)), median ratios, two runs:
    about  x1.15 x1.10   b-about  x1.13 x1.04   a-about  x1.11 x1.09
    groups x1.13 x1.14   b-groups x1.17 x1.07   a-groups x1.18 x1.16
    goods  x1.19 x1.13   b-goods  x1.21 x1.16   a-goods  x1.24 x1.16
The after-before differences (-0.04 to +0.07) change sign from run to run
and stay within the A/A copies' own spread (up to 0.09 against "before").
"""

import argparse
import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tools", "demo"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import make_demo  # noqa: E402
from benchlib import Request  # noqa: E402


def shop_pages(prefix, shop_dir):
    """the timed pages of the shop in cgi-bin/shop_dir, their names prefixed."""
    base = "/cgi-bin/%s/" % shop_dir
    return [
        Request(prefix + "about", "GET", base + "vesk.exe?7", None, b"Zapraszamy"),
        Request(prefix + "groups", "GET", base + "vesk.exe?1", None, b"fbranze"),
        Request(prefix + "goods", "POST", base + "vesk.exe?2", b"fbranze=7&fklient=1", b"ftowary"),
    ]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=400)
    ap.add_argument("--before", help="the bin folder of another build, timed beside")
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-")
    os.chmod(tmp, 0o755)
    try:
        port = apache.free_port()
        make_demo.make_demo(tmp, os.path.abspath(a.bin), port)
        nothing = benchlib.install_nothing(tmp, os.path.join(tmp, "cgi-bin"))
        pages = [Request("nothing", "GET", nothing, None, b"")]
        pages += shop_pages("", make_demo.SHOP_DIR)
        if a.before:
            cgi_root = os.path.join(tmp, "cgi-bin")
            shop = os.path.join(cgi_root, make_demo.SHOP_DIR)
            for prefix, bin_dir in (("b-", a.before), ("a-", a.bin)):
                copy = os.path.join(cgi_root, prefix + "shop")
                shutil.copytree(shop, copy, symlinks=True)
                shutil.copy(os.path.join(bin_dir, "vesk.exe"), os.path.join(copy, "vesk.exe"))
                pages += shop_pages(prefix, prefix + "shop")
        web = apache.Apache(os.path.join(tmp, "cgi-bin"), os.path.join(tmp, "htdocs"),
                            port=port)
        with web:
            times = benchlib.measure(web.port, pages, a.requests)
        print("%d requests per page, one connection each, Apache prefork + mod_cgi"
              % a.requests)
        benchlib.print_table(times, [p.name for p in pages])
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
