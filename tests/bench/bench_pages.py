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
import http.client
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tools", "demo"))

import apache  # noqa: E402
import make_demo  # noqa: E402

NOTHING_C = r"""
#include <stdio.h>
int main(void) { fputs("Content-type: text/html\n\n", stdout); return 0; }
"""


def build_nothing(where):
    src = os.path.join(where, "nothing.c")
    exe = os.path.join(where, "nothing.exe")
    with open(src, "w") as f:
        f.write(NOTHING_C)
    subprocess.run(["cc", "-O2", "-o", exe, src], check=True)
    return exe


def timed(conn, path, expect):
    t0 = time.perf_counter()
    conn.request("GET", path)
    resp = conn.getresponse()
    body = resp.read()
    t1 = time.perf_counter()
    if resp.status != 200 or expect not in body:
        raise RuntimeError("%s: status %d, unexpected page" % (path, resp.status))
    return t1 - t0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=400)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-")
    os.chmod(tmp, 0o755)
    try:
        port = apache.free_port()
        cgi, html = make_demo.make_demo(tmp, os.path.abspath(a.bin), port)
        shutil.copy(build_nothing(tmp), os.path.join(cgi, "nothing.exe"))
        base = "/cgi-bin/%s/" % make_demo.SHOP_DIR
        pages = [
            ("nothing", base + "nothing.exe", b""),
            ("about", base + "vesk.exe?7", b"Zapraszamy"),
            ("groups", base + "vesk.exe?1", b"fbranze"),
        ]
        web = apache.Apache(os.path.join(tmp, "cgi-bin"), os.path.join(tmp, "htdocs"),
                            port=port)
        with web:
            conns = {name: http.client.HTTPConnection("127.0.0.1", web.port, timeout=60)
                     for name, _, _ in pages}
            for name, path, expect in pages:  # warm up
                for _ in range(10):
                    timed(conns[name], path, expect)
            times = {name: [] for name, _, _ in pages}
            for _ in range(a.requests):
                for name, path, expect in pages:
                    times[name].append(timed(conns[name], path, expect))
            for c in conns.values():
                c.close()
        base_median = statistics.median(times["nothing"])
        base_mean = statistics.mean(times["nothing"])
        print("%d requests per page, one connection each, Apache prefork + mod_cgi"
              % a.requests)
        print("%-8s %12s %12s %10s %10s" % ("page", "median ms", "mean ms", "x median",
                                             "x mean"))
        for name, _, _ in pages:
            med, mean = statistics.median(times[name]), statistics.mean(times[name])
            print("%-8s %12.3f %12.3f %10.2f %10.2f" % (name, med * 1000, mean * 1000,
                                                        med / base_median, mean / base_mean))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
