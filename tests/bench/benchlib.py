"""benchlib - timing of shop pages against a do-nothing CGI program under Apache.

Interface:
    build_nothing(where) -> path of a do-nothing CGI program compiled in where
    install_nothing(where, cgi_root) -> URL path of that program under Apache
    build_peak(where) -> path of a launcher: `peak PROGRAM ARGS...` runs the
        program (standard input passed on, output discarded) and prints its
        peak resident memory in KiB on standard error
    Request(name, method, path, body, expect)
    measure(port, requests, rounds) -> {name: [seconds per request]}
    print_table(times, names)
    peak_rss_kb(where, argv, cwd, env, stdin) -> peak resident memory of one run
    shop_site(tmp, bin_dir) -> (cgi_root, shop_dir, htdocs): both editions and
        the do-nothing program in tmp/cgi-bin/shop, an empty tmp/htdocs

Contract: every request goes over its own kept-alive connection to
127.0.0.1:port; ten warm-up requests each, then `rounds` rounds that take
the requests in turn, so that drift of the machine hits all alike. A reply
other than 200, or one without its `expect` bytes, raises RuntimeError: a
broken page must not be timed as a fast one. The table gives the median and
the mean per request and each one's ratio to the request named "nothing".
"""

import collections
import http.client
import os
import shutil
import statistics
import subprocess
import time

NOTHING_C = r"""
#include <stdio.h>
int main(void) { fputs("Content-type: text/html\n\n", stdout); return 0; }
"""

# A process's peak resident set includes the memory of the process it was
# forked from, so a program forked straight from this (large) interpreter
# would report the interpreter's size: a small C launcher forks it instead.
PEAK_C = r"""
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
int main(int argc, char **argv) {
    if (argc < 2) return 2;
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid) return 2;
    fprintf(stderr, "%ld\n", ru.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
"""

Request = collections.namedtuple("Request", "name method path body expect")

WARM_UP = 10


def _compile(where, name, source):
    """_compile - a C program from source, built in where; returns its path."""
    src = os.path.join(where, name + ".c")
    exe = os.path.join(where, name)
    with open(src, "w") as f:
        f.write(source)
    subprocess.run(["cc", "-O2", "-o", exe, src], check=True)
    return exe


def build_nothing(where):
    """build_nothing - compile the do-nothing CGI program; returns its path."""
    return _compile(where, "nothing.exe", NOTHING_C)


def build_peak(where):
    """build_peak - compile the memory-measuring launcher; returns its path."""
    return _compile(where, "peak", PEAK_C)


def install_nothing(where, cgi_root):
    """install_nothing - the do-nothing program in a shop directory of its own
    under cgi_root, by the one name the server runs there; its URL path."""
    shop = os.path.join(cgi_root, "nothing")
    os.makedirs(shop, exist_ok=True)
    os.replace(build_nothing(where), os.path.join(shop, "vesk.exe"))
    return "/cgi-bin/nothing/vesk.exe"


def timed(conn, req):
    """timed - seconds for one request and its whole reply."""
    headers = {"Content-Type": "application/x-www-form-urlencoded"} if req.body else {}
    t0 = time.perf_counter()
    conn.request(req.method, req.path, body=req.body, headers=headers)
    resp = conn.getresponse()
    page = resp.read()
    t1 = time.perf_counter()
    if resp.status != 200 or req.expect not in page:
        raise RuntimeError("%s: status %d, unexpected page" % (req.path, resp.status))
    return t1 - t0


def measure(port, requests, rounds):
    """measure - warm up, then time every request `rounds` times in turn."""
    conns = {r.name: http.client.HTTPConnection("127.0.0.1", port, timeout=60)
             for r in requests}
    try:
        # in turn, as the rounds: a connection idle past Apache's keep-alive
        # timeout while the others warm up would be closed
        for _ in range(WARM_UP):
            for r in requests:
                timed(conns[r.name], r)
        times = {r.name: [] for r in requests}
        for _ in range(rounds):
            for r in requests:
                times[r.name].append(timed(conns[r.name], r))
        return times
    finally:
        for c in conns.values():
            c.close()


def print_table(times, names):
    """print_table - median and mean per request, and the ratio to "nothing"."""
    base_median = statistics.median(times["nothing"])
    base_mean = statistics.mean(times["nothing"])
    width = max(8, *(len(n) for n in names))
    print("%-*s %12s %12s %10s %10s" % (width, "page", "median ms", "mean ms", "x median",
                                        "x mean"))
    for name in names:
        med, mean = statistics.median(times[name]), statistics.mean(times[name])
        print("%-*s %12.3f %12.3f %10.2f %10.2f" % (width, name, med * 1000, mean * 1000,
                                                    med / base_median, mean / base_mean))


def peak_rss_kb(where, argv, cwd, env, stdin=b""):
    """peak_rss_kb - the peak resident memory (KiB) of one run of argv, started
    from a small C launcher so that no Python pages are counted in."""
    out = subprocess.run([build_peak(where)] + list(argv), cwd=cwd, env=env, input=stdin,
                         capture_output=True)
    return int(out.stderr.split()[-1])


def shop_site(tmp, bin_dir):
    """shop_site - a cgi directory with both editions, the do-nothing program
    (install_nothing), and the static pages directory, under tmp; returns
    (cgi_root, shop_dir, htdocs)."""
    cgi_root = os.path.join(tmp, "cgi-bin")
    shop_dir = os.path.join(cgi_root, "shop")
    htdocs = os.path.join(tmp, "htdocs")
    os.makedirs(shop_dir)
    os.makedirs(htdocs)
    for prog in ("vesk.exe", "veske.exe"):
        shutil.copy(os.path.join(bin_dir, prog), os.path.join(shop_dir, prog))
    install_nothing(tmp, cgi_root)
    return cgi_root, shop_dir, htdocs
