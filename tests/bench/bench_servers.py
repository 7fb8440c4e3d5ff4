"""bench_servers - whole manager-link exchanges of the settings servers, each
started as the web server starts it, and the forked child's peak memory.

    /usr/bin/python3 tests/bench/bench_servers.py [--bin build/bin] [--rounds 20]

Runs in turn, each from the web server's start of the program to the
child's end (tests/pylib/manager_peer.py plays the manager):
    getop clear    nph-veskgetop, "passwd" holding a clear password
    getop hashed   nph-veskgetop, "passwd" holding its crypt(3) hash
    op 1 MB        nph-veskop, six files and one picture of 1 MB
    op 16 MB       nph-veskop, six files and one picture of 16 MB
and prints the median and mean per exchange, each one's ratio to "getop
clear", and the child's peak resident memory (VmHWM) read while it holds
the last thing it receives. A script, not a test: it asserts nothing. Uses ports from 5001
on the host's loopback.
"""

import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import chunkwire  # noqa: E402
from manager_peer import T_PATH, T_PATH_COUNT, Link, start_as_web_server  # noqa: E402
from servertree import ServerTree, crypt_hash  # noqa: E402

PASSWORD = b"haslo"
PAUSE = 0.05  # lets the child take in what was sent before its memory is read


def child_of(pid):
    """the process whose parent is pid (the server's forked child), or None."""
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/status" % name) as f:
                    fields = dict(line.split(":", 1) for line in f if ":" in line)
            except OSError:
                continue
            if int(fields.get("PPid", "0")) == pid:
                return int(name)
    return None


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except (OSError, TypeError):
        pass
    return 0


def exchange(tree, program, subreaper, send):
    """one whole exchange; (seconds without the pause, peak kB of the child)."""
    t0 = time.perf_counter()
    run = start_as_web_server(program, tree.update, "", subreaper)
    try:
        with Link(run.port) as link:
            if link.handshake(PASSWORD) != [0, 0]:
                raise RuntimeError("handshake refused")
            peak, paused = send(link, run)
        run.finish()
    finally:
        run.kill()
    return time.perf_counter() - t0 - paused, peak


def fetch(link, run):
    for _ in range(5):
        chunkwire.recv_chunk(link.sock)
        chunkwire.send_chunk(link.sock, 11, chunkwire.ints(0))
    chunkwire.recv_chunk(link.sock)
    peak = peak_kb(child_of(run.proc.pid))
    chunkwire.send_chunk(link.sock, 11, chunkwire.ints(0))
    return peak, 0.0


def send_picture(size, veskup):
    def send(link, run):
        for body in (b"n" * 580, b"v" * 840, veskup, b"up", b"down", b"head"):
            link.send(body)
            link.status()
        chunkwire.send_chunk(link.sock, T_PATH_COUNT, chunkwire.ints(1))
        chunkwire.send_chunk(link.sock, T_PATH, b"gifs/brdat/big.gif\0\0")
        link.status()
        # all but the last byte: the child is then holding the whole picture
        wire = chunkwire.HEADER.pack(size, 14) + b"G" * size
        link.sock.sendall(wire[:-1])
        time.sleep(PAUSE)
        peak = peak_kb(child_of(run.proc.pid))
        link.sock.sendall(wire[-1:])
        link.status()
        return peak, PAUSE
    return send


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--rounds", type=int, default=20)
    a = ap.parse_args()
    bin_dir = os.path.abspath(a.bin)
    os.environ["VELNORA_BIN"] = bin_dir
    subreaper = os.path.join(bin_dir, "subreaper")
    trees = {}
    try:
        for name in ("clear", "hashed"):
            trees[name] = ServerTree(tempfile.mkdtemp(prefix="velnora-bench-"))
            trees[name].put("update/passwd",
                            PASSWORD if name == "clear" else crypt_hash(PASSWORD), mode=0o600)
        getop = os.path.join(bin_dir, "nph-veskgetop.exe")
        op = os.path.join(bin_dir, "nph-veskop.exe")
        veskup = trees["clear"].veskup
        cases = [("getop clear", trees["clear"], getop, fetch),
                 ("getop hashed", trees["hashed"], getop, fetch),
                 ("op 1 MB", trees["clear"], op, send_picture(1 << 20, veskup)),
                 ("op 16 MB", trees["clear"], op, send_picture(16 << 20, veskup))]
        times = {name: [] for name, _, _, _ in cases}
        peaks = {name: 0 for name, _, _, _ in cases}
        for _ in range(a.rounds):
            for name, tree, program, send in cases:
                seconds, peak = exchange(tree, program, subreaper, send)
                times[name].append(seconds)
                peaks[name] = max(peaks[name], peak)
        base_med = statistics.median(times["getop clear"])
        base_mean = statistics.mean(times["getop clear"])
        print("%-13s %10s %10s %9s %9s %9s" % ("exchange", "median ms", "mean ms", "x median",
                                             "x mean", "peak kB"))
        for name, _, _, _ in cases:
            med, mean = statistics.median(times[name]), statistics.mean(times[name])
            print("%-13s %10.2f %10.2f %9.2f %9.2f %9d" % (name, med * 1000, mean * 1000,
                                                         med / base_med, mean / base_mean,
                                                         peaks[name]))
    finally:
        for tree in trees.values():
            shutil.rmtree(tree.root, ignore_errors=True)


if __name__ == "__main__":
    main()
