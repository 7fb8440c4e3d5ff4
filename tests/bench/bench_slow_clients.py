"""bench_slow_clients - what forty slow clients cost the shop under Apache.

    /usr/bin/python3 tests/bench/bench_slow_clients.py [--bin build/bin] [--requests 200]
                                                       [--slow 40]

Lays out the demo installation, starts Debian's Apache with the project's
configuration, and times the do-nothing CGI program and the shop's about
page, first on a quiet server, then while --slow clients hold a POST open,
sending their bodies one byte every 20 seconds (each holds a worker and a
shop program waiting for its form until the server's body deadline). Prints
the times side by side with their ratio to the quiet do-nothing program,
and the memory of the server's whole process tree (proportional set size:
shared pages divided among the processes sharing them) quiet and at its
peak under the slow clients, with the cost of one held worker. A script,
not a test: it asserts nothing.
"""

import argparse
import os
import shutil
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, os.path.join(SRC, "tools", "demo"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import benchlib  # noqa: E402
import make_demo  # noqa: E402
import slowclients  # noqa: E402
from benchlib import Request  # noqa: E402

BYTE_EVERY = 20.0


def process_tree(root):
    """process_tree - root and every process descended from it."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as f:
                    stat = f.read()
                parents[int(entry)] = int(stat.rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                pass
    tree, grew = {root}, True
    while grew:
        added = {pid for pid, parent in parents.items() if parent in tree} - tree
        tree |= added
        grew = bool(added)
    return tree


def pss_kib(pid):
    """pss_kib - the proportional set size of one process, 0 when it is gone."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def tree_memory(root, programs):
    """tree_memory - (PSS of the whole tree, PSS of the shop programs in it, their count)."""
    tree = process_tree(root)
    shop = set(slowclients.programs_running(programs)) & tree
    return (sum(pss_kib(p) for p in tree), sum(pss_kib(p) for p in shop), len(shop))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--requests", type=int, default=200)
    ap.add_argument("--slow", type=int, default=40)
    a = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="velnora-bench-slow-")
    os.chmod(tmp, 0o755)
    try:
        port = apache.free_port()
        cgi, _ = make_demo.make_demo(tmp, os.path.abspath(a.bin), port)
        nothing = benchlib.install_nothing(tmp, os.path.join(tmp, "cgi-bin"))
        about = "/cgi-bin/%s/vesk.exe?7" % make_demo.SHOP_DIR
        programs = [os.path.join(cgi, "vesk.exe"), os.path.join(cgi, "veske.exe")]
        pages = [Request("nothing", "GET", nothing, None, b""),
                 Request("about", "GET", about, None, b"Zapraszamy")]
        web = apache.Apache(os.path.join(tmp, "cgi-bin"), os.path.join(tmp, "htdocs"),
                            port=port)
        with web:
            time.sleep(1)
            quiet = benchlib.measure(web.port, pages, a.requests)
            quiet_memory = tree_memory(web.proc.pid, programs)

            clients = [slowclients.slow_body(web.port, about) for _ in range(a.slow)]
            driver = threading.Thread(target=slowclients.drive,
                                      args=(clients, BYTE_EVERY, 60.0))
            driver.start()
            time.sleep(1)
            peak = tree_memory(web.proc.pid, programs)
            loaded = benchlib.measure(web.port, pages, a.requests)
            after = tree_memory(web.proc.pid, programs)
            peak = max(peak, after)
            driver.join()
            held = [c.closed - c.opened for c in clients]

        times = {"nothing": quiet["nothing"], "about": quiet["about"],
                 "nothing+slow": loaded["nothing"], "about+slow": loaded["about"]}
        print("%d requests per page, quiet and beside %d slow POST clients, Apache prefork "
              "+ mod_cgi" % (a.requests, a.slow))
        benchlib.print_table(times, ["nothing", "about", "nothing+slow", "about+slow"])
        print("slow clients cut off after %.1f to %.1f s" % (min(held), max(held)))
        mib = 1024.0
        print("server tree PSS: quiet %.1f MiB, beside the slow clients %.1f MiB "
              "(%d shop programs waiting, %.2f MiB PSS each)"
              % (quiet_memory[0] / mib, peak[0] / mib, peak[2],
                 peak[1] / mib / max(1, peak[2])))
        print("one held worker with its shop program: %.2f MiB"
              % ((peak[0] - quiet_memory[0]) / mib / max(1, a.slow)))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
