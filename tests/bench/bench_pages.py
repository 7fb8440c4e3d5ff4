"""bench_pages - how much the shop costs per request under Apache.

    /usr/bin/python3 tests/bench/bench_pages.py [--bin build/bin] [--requests 400]

Lays out the demo installation in a temporary directory, starts Debian's
Apache on a free port, and requests in turn, over one kept-alive connection
each, the same number of times:
    nothing   a do-nothing CGI program (compiled here: header, empty page)
    about     the shop's about page (settings, advertisement table)
    groups    the top group page (settings, group, advertisement and
              promotion tables, goods header)
with the Polish program (the English one differs in texts only).
Rounds alternate between the three so that drift of the machine hits all
alike. Prints the median and mean time per request and each page's ratio to
the do-nothing program. A script, not a test: it asserts nothing.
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


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=400)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-")
    os.chmod(tmp, 0o755)
    try:
        port = apache.free_port()
        make_demo.make_demo(tmp, os.path.abspath(a.bin), port)
        nothing = benchlib.install_nothing(tmp, os.path.join(tmp, "cgi-bin"))
        base = "/cgi-bin/%s/" % make_demo.SHOP_DIR
        pages = [
            Request("nothing", "GET", nothing, None, b""),
            Request("about", "GET", base + "vesk.exe?7", None, b"Zapraszamy"),
            Request("groups", "GET", base + "vesk.exe?1", None, b"fbranze"),
        ]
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
