"""bench_reset - a whole reset of a 10,000-goods catalogue over loopback,
against the raw transfer of the same bytes, and the server child's peak
memory.

    /usr/bin/python3 tests/bench/bench_reset.py [--bin build/bin] [--goods 10000]
                                                [--rounds 5]

Two catalogues: "records" (every goods record written, no pictures) and
"pictures" (the same, and one 2 kB picture per goods record requested,
sent and saved). For each, every round, in turn:
    raw      the manager's bytes of the reset (the five edit lists and every
             picture body, framed as chunks) sent in one piece over a loopback
             TCP connection to a reader that only discards them
    chunks   the same bytes sent chunk by chunk, as the peer sends them
    reset    nph-veskreset started as the web server starts it, the handshake
             and the whole exchange with tests/pylib/reset_peer.py, up to the
             child's end (stock recount, publishing, cleanup)
    talk     the part of "reset" up to the server's final status
and prints the median and mean of each, their ratios to that catalogue's
"raw" and "chunks", and the child's peak resident memory (VmHWM, sampled until it ends). A script, not a
test: it asserts nothing. Uses ports from 5001 on the host's loopback.
"""

import argparse
import os
import shutil
import socket
import statistics
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.abspath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import chunkwire  # noqa: E402
import kvpeer  # noqa: E402
import layouts  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from reset_peer import T_BODY, T_COUNT, T_WRITE, Manager  # noqa: E402
from reset_scenario import FRESH, PASSWORD  # noqa: E402
from servertree import ServerTree  # noqa: E402

PICTURE = 2048


def catalogue(goods, pictures_too):
    """the manager of a reset writing `goods` goods records, each with its picture or none."""
    club = kvpeer.Store(30)
    for key in range(1, 101):
        club.put(key, 1000 + key, phi_login="k%d" % key, phi_name="Klient %d" % key)
    pictures = {"firmdat": {}}
    m = Manager(FRESH, club, pictures)
    for slot in range(goods):
        name = "c%05d.gif" % slot if pictures_too else ""
        if pictures_too:
            m.pictures["firmdat"][name.encode()] = bytes([slot % 251]) * PICTURE
        m.edit("towar", ("write", layouts.pack("towaritem", numid=slot, name="Towar %d" % slot,
                                               pti_stan=slot % 50, pti_giffilename=name)))
    return m


def wire_chunks(m):
    """what the manager sends in a reset: edit lists and picture bodies, chunk by chunk."""
    parts = []
    for name in ("towar", "branza", "firma", "reklama", "prom"):
        parts.append(chunkwire.HEADER.pack(4, T_COUNT) + chunkwire.ints(len(m.edits[name])))
        for _, record in m.edits[name]:
            parts.append(chunkwire.HEADER.pack(len(record), T_WRITE) + record)
    bodies = list(m.pictures["firmdat"].values())
    parts.append(chunkwire.HEADER.pack(4, T_COUNT) + chunkwire.ints(len(bodies)))
    for body in bodies:
        parts.append(chunkwire.HEADER.pack(len(body), T_BODY) + body)
    return parts


def raw_transfer(parts, whole):
    """seconds to send the chunks over loopback to a reader that discards
    them: all in one send (whole), or one send per chunk as the peer sends."""
    with socket.socket() as server:
        server.bind(("127.0.0.1", 0))
        server.listen(1)

        def reader():
            conn, _ = server.accept()
            with conn:
                while conn.recv(1 << 20):
                    pass

        t = threading.Thread(target=reader)
        t.start()
        start = time.perf_counter()
        with socket.create_connection(server.getsockname()) as c:
            if whole:
                c.sendall(b"".join(parts))
            else:
                for part in parts:
                    c.sendall(part)
            c.shutdown(socket.SHUT_WR)
            t.join()
        return time.perf_counter() - start


def child_of(pid):
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                with open("/proc/%s/stat" % name) as f:
                    if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                        return int(name)
            except (OSError, IndexError, ValueError):
                continue
    return None


class PeakWatch(threading.Thread):
    """samples VmHWM of the subreaper's children until told to stop."""

    def __init__(self, parent):
        super().__init__()
        self.parent, self.peak, self.done = parent, 0, threading.Event()

    def run(self):
        while not self.done.is_set():
            child = child_of(self.parent)
            try:
                with open("/proc/%d/status" % child) as f:
                    for line in f:
                        if line.startswith("VmHWM:"):
                            self.peak = max(self.peak, int(line.split()[1]))
            except (OSError, TypeError):
                pass
            time.sleep(0.005)


def server_bench(ap, prefix, password):
    """--bin and --rounds beside ap's own arguments, the programs of --bin in
    force, and an installation whose manager password is password;
    (the arguments, the installation, the subreaper driver)."""
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--rounds", type=int, default=5)
    a = ap.parse_args()
    bin_dir = os.path.abspath(a.bin)
    os.environ["VELNORA_BIN"] = bin_dir
    tree = ServerTree(tempfile.mkdtemp(prefix=prefix))
    tree.put("update/passwd", password, mode=0o600)
    return a, tree, os.path.join(bin_dir, "subreaper")


def timed_exchange(program, tree, subreaper, password, talk):
    """one request to the server program and talk(link) after the handshake;
    (talk's answer, seconds up to its end, seconds to the child's end, peak kB)."""
    start = time.perf_counter()
    run = start_as_web_server(os.path.join(os.environ["VELNORA_BIN"], program),
                              tree.update, "", subreaper)
    watch = PeakWatch(run.proc.pid)
    watch.start()
    try:
        with Link(run.port, timeout=300) as link:
            if link.handshake(password) != [0, 0]:
                raise RuntimeError("handshake refused")
            answer = talk(link)
        talked = time.perf_counter()
        exits = run.finish(timeout=600)
        ended = time.perf_counter()
        if exits != {"parent": "exit 0", "child": "exit 0"}:
            raise RuntimeError("exits: %r" % exits)
    finally:
        watch.done.set()
        watch.join()
        run.kill()
    return answer, talked - start, ended - start, watch.peak


def print_runs(times, names, width=6):
    """median and mean of each run and their ratios to "raw" and "chunks"."""
    raw_med = statistics.median(times["raw"])
    chunks_med = statistics.median(times["chunks"])
    print("%-*s %10s %10s %9s %9s" % (width, "run", "median ms", "mean ms", "x raw", "x chunks"))
    for name in names:
        med, mean = statistics.median(times[name]), statistics.mean(times[name])
        print("%-*s %10.1f %10.1f %9.2f %9.2f" % (width, name, med * 1000, mean * 1000,
                                                med / raw_med, med / chunks_med))


def reset(tree, subreaper, manager):
    """one whole reset; (seconds up to the final status, seconds to the child's end, peak kB)."""
    for d in ("baza", "temp", "zamowienia"):
        os.makedirs(tree.path(d), exist_ok=True)
    shutil.rmtree(os.path.join(tree.html, "gifs", "firmdat"), ignore_errors=True)
    os.makedirs(os.path.join(tree.html, "gifs", "firmdat"))
    fresh = Manager(FRESH, kvpeer.Store(30), manager.pictures)
    fresh.club.records = dict(manager.club.records)
    fresh.edits = manager.edits
    report, talked, ended, peak = timed_exchange("nph-veskreset.exe", tree, subreaper, PASSWORD,
                                                 lambda link: fresh.run(link.sock))
    if report.final != 0:
        raise RuntimeError("reset not confirmed")
    return talked, ended, peak


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--goods", type=int, default=10000)
    a, tree, subreaper = server_bench(ap, "velnora-bench-reset-", PASSWORD)
    try:
        for variant in ("records", "pictures"):
            manager = catalogue(a.goods, variant == "pictures")
            parts = wire_chunks(manager)
            times = {"raw": [], "chunks": [], "talk": [], "reset": []}
            peak = 0
            for _ in range(a.rounds):
                times["raw"].append(raw_transfer(parts, True))
                times["chunks"].append(raw_transfer(parts, False))
                talk, whole, kb = reset(tree, subreaper, manager)
                times["talk"].append(talk)
                times["reset"].append(whole)
                peak = max(peak, kb)
            print("%s: %d goods, %.1f MB in %d chunks from the manager"
                  % (variant, a.goods, sum(map(len, parts)) / 1e6, len(parts)))
            print_runs(times, ("raw", "chunks", "talk", "reset"))
            print("server child peak memory: %d kB" % peak)
    finally:
        shutil.rmtree(tree.root, ignore_errors=True)


if __name__ == "__main__":
    main()
