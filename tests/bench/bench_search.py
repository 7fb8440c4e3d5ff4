"""bench_search - a search in all texts over 100,000 goods under Apache,
against `cat` of the goods file to /dev/null and against the do-nothing CGI
program under the same server.

    /usr/bin/python3 tests/bench/bench_search.py [--bin build/bin] [--rounds 30]
                     [--goods 100000]

Writes a goods table as the manager would (tests/pylib/layouts.py), the goods
spread over ten groups below the top group. The search (command "x", type 2:
name, code or description, from group 0) looks for a text that only the last
goods' description holds, so one request reads the whole table and writes a
result page of one row. In each round, in turn:
    cat         `cat` of the goods file to /dev/null (the bare cost of reading
                the file once, process start included)
    nothing     the do-nothing CGI program over HTTP
    search      the search page over HTTP
and prints the median and mean of each with the search's ratio to the larger
of the other two, which is the figure to hold at 1.5 or below. It does so
twice: with the table as the servers leave it (in the page cache), and read
back from disk (its cached pages dropped before every `cat` and every
search, so each reads the file through the kernel's read-ahead, as after a
reboot). Then the peak memory of one search process and of `/bin/true`,
each started from a small C launcher of the benchmark's own that reports
the kernel's maximum resident set of the finished child (benchlib.peak_rss_kb),
so that none of this interpreter's pages are counted in.
A script, not a test: it asserts
nothing.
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
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402
from benchlib import Request  # noqa: E402

GROUPS = 10


def goods_table(path, count):
    """the goods file, streamed record by record."""
    with open(path, "wb") as f:
        f.write(layouts.pack("towarhdr", id=10, itemsnum=count))
        for i in range(count):
            f.write(layouts.pack("towaritem", numid=i, name="Towar %d" % i,
                                 pri_code="T%06d" % i, pti_branza=2 + i % GROUPS,
                                 pti_price=1000 + i % 5000, pti_vat=2200,
                                 pti_info="Opis towaru numer %d" % i))


def drop_cached(path):
    """the file's pages out of the page cache: the next read comes from disk."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.fdatasync(fd)
        os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED)
    finally:
        os.close(fd)


def cat_seconds(path):
    t0 = time.perf_counter()
    subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - t0


def rounds(goods, conns, idle, search, count, cold):
    """count rounds of cat, nothing and search in turn; cold: each of cat and
    search reads the goods file from disk."""
    times = {"cat": [], "nothing": [], "search": []}
    for _ in range(count):
        if cold:
            drop_cached(goods)
        times["cat"].append(cat_seconds(goods))
        times["nothing"].append(benchlib.timed(conns["nothing"], idle))
        if cold:
            drop_cached(goods)
        times["search"].append(benchlib.timed(conns["search"], search))
    return times


def report(title, times):
    print(title)
    print("%-8s %12s %12s" % ("what", "median ms", "mean ms"))
    for name in ("cat", "nothing", "search"):
        print("%-8s %12.3f %12.3f" % (name, statistics.median(times[name]) * 1000,
                                      statistics.mean(times[name]) * 1000))
    med = {n: statistics.median(v) for n, v in times.items()}
    print("search / cat      %.2f" % (med["search"] / med["cat"]))
    print("search / nothing  %.2f" % (med["search"] / med["nothing"]))
    print("search / larger   %.2f   (target 1.5 or below)"
          % (med["search"] / max(med["cat"], med["nothing"])))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--rounds", type=int, default=30)
    ap.add_argument("--goods", type=int, default=100000)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-search-")
    os.chmod(tmp, 0o755)
    try:
        cgi_root = os.path.join(tmp, "cgi-bin")
        shop_dir = os.path.join(cgi_root, "shop")
        htdocs = os.path.join(tmp, "htdocs")
        os.makedirs(shop_dir)
        os.makedirs(htdocs)
        cs.write_shop(shop_dir, groups=[dict(name="Grupa %d" % g) for g in range(GROUPS)],
                      look_fields=cs.look(FLAG=0x1 | 0x2 | 0x4 | 0x8, KWANT=20))
        goods = os.path.join(shop_dir, "baza", "dafault.dat")
        goods_table(goods, a.goods)
        for prog in ("vesk.exe", "veske.exe"):
            shutil.copy(os.path.join(a.bin, prog), os.path.join(shop_dir, prog))
        nothing = benchlib.install_nothing(tmp, cgi_root)
        form = dict(fsearch="numer %d" % (a.goods - 1), fstype=2, fgroup=0, fklient=1)
        body = cgirun.encode_form(form)

        r = cgirun.run_cgi(os.path.join(shop_dir, "vesk.exe"), shop_dir, query="x",
                           method="POST", form=form)
        if r.status != 0 or b"VALUE=%d checked" % (a.goods - 1) not in r.page:
            raise RuntimeError("the search did not find the last goods")
        env = {"REQUEST_METHOD": "POST", "CONTENT_TYPE": "application/x-www-form-urlencoded",
               "CONTENT_LENGTH": str(len(body)), "QUERY_STRING": "x",
               "PATH": os.environ["PATH"]}
        peak_kb = benchlib.peak_rss_kb(tmp, [os.path.join(shop_dir, "vesk.exe"), "x"], shop_dir,
                                       env, body)
        true_kb = benchlib.peak_rss_kb(tmp, ["/bin/true"], tmp, env)

        search = Request("search", "POST", "/cgi-bin/shop/vesk.exe?x", body, b"ftowary")
        idle = Request("nothing", "GET", nothing, None, b"")
        with apache.Apache(cgi_root, htdocs) as web:
            conns = {n: http.client.HTTPConnection("127.0.0.1", web.port, timeout=120)
                     for n in ("nothing", "search")}
            rounds(goods, conns, idle, search, 3, False)
            warm = rounds(goods, conns, idle, search, a.rounds, False)
            cold = rounds(goods, conns, idle, search, a.rounds, True)
            for c in conns.values():
                c.close()
        print("%d goods (%.1f MB goods table), %d rounds, Apache prefork + mod_cgi"
              % (a.goods, os.path.getsize(goods) / 1e6, a.rounds))
        report("table in the page cache, as the servers leave it:", warm)
        report("table read back from disk (its pages dropped before each cat and search):",
               cold)
        print("peak memory (max RSS, from the C launcher): search %d kB, /bin/true %d kB"
              % (peak_kb, true_kb))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
