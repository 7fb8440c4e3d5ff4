"""bench_kvsync - one synchronisation of a large club-member file over loopback,
against sending the changed records' bytes alone.

    /usr/bin/python3 tests/bench/bench_kvsync.py [--bin build/bin] [--records 100000]
                     [--changed-percent 1] [--rounds 5] [--fresh-rounds 3]

Lays out (tests/pylib/layouts.py) a slave file of N club members, all synchronised
(stamps below SlaveVal), and the manager's copy of the same members in which
one in a hundred changed since (new login, stamp above SlaveVal): the run then
moves exactly those records, as the update list. Each round copies the
pristine files and runs, side by side:
    sync   the driver kvsync as the slave (BeSlave) and as the manager (BeProxy),
           two processes over 127.0.0.1
    raw    the same driver sending the changed records' bytes (count x 416)
           from one process to the other and nothing else
and times each from the start of the connecting process until both have
exited (both include two process starts), also the time each driver reports
for its exchange alone. A second case, as a reset meets it: a fresh, empty
slave receiving every member (the insert list), against the raw transfer of
all the records' bytes. Prints medians, the ratio sync/raw, and the peak
resident memory of each process (VmHWM, as each driver reports it). A script, not a test: it
asserts nothing beyond the sync having moved what it should.
"""

import argparse
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import layouts as L  # noqa: E402

NOW = 9000
SLAVE_VAL = 5000
RECORD = 416


def club_file(count, changed_every, changed):
    """A club file image: IDs 1..count; every changed_every-th one changed when asked."""
    hsize = L.LAYOUTS["happyklhdr"].size
    data = bytearray(L.pack("happyklhdr", id=30, itemsnum=count,
                            SlaveVal=SLAVE_VAL if not changed else 0, LastUsedID=count))
    base = L.pack("happyklitem", phi_name="Klubowicz", phi_address="ul. Dluga 1")
    data += base * count
    for slot in range(count):
        key = slot + 1
        at = hsize + slot * RECORD
        new = changed and key % changed_every == 0
        struct.pack_into("<iii", data, at, slot, 6000 if new else 1000, key)
        login = ("nowy%06d" if new else "m%06d") % key
        data[at + 12:at + 12 + len(login)] = login.encode("ascii")
    return bytes(data)


def spawn(cmd, cwd):
    return subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE)


def reap(proc):
    """(exit status, output, peak RSS in KiB as the driver reports it) of a child."""
    out = proc.stdout.read()
    proc.wait()
    words = out.split()
    return proc.returncode, out, int(words[2]) if len(words) > 2 else 0


def pair(kvsync, listen_args, connect_args, cwd_listen, cwd_connect):
    """Run a listening and a connecting driver; wall seconds, both outputs and peaks."""
    listener = spawn([kvsync, *listen_args, "--listen", "0", "--now", str(NOW)], cwd_listen)
    port = listener.stdout.readline().split()[1].decode()
    t0 = time.perf_counter()
    connector = spawn([kvsync, *connect_args, "--connect", port, "--now", str(NOW)], cwd_connect)
    c = reap(connector)
    l_ = reap(listener)
    wall = time.perf_counter() - t0
    for status, out, _ in (c, l_):
        if status != 0 or not out.startswith(b"OK "):
            raise RuntimeError("driver failed: %r" % out)
    inner = max(float(l_[1].split()[1]), float(c[1].split()[1]))
    return wall, inner, l_[2], c[2]


def measure(kvsync, tmp, slave_image, proxy_image, moved, label, rounds):
    """Rounds of one synchronisation and of the raw transfer of the moved records' bytes."""
    slave_dir, proxy_dir = os.path.join(tmp, "update"), os.path.join(tmp, "manager")
    for d in (slave_dir, proxy_dir):
        os.makedirs(d, exist_ok=True)
    pristine_slave, pristine_proxy = os.path.join(tmp, "slave.dak"), os.path.join(tmp, "proxy.dak")
    with open(pristine_slave, "wb") as f:
        f.write(slave_image)
    with open(pristine_proxy, "wb") as f:
        f.write(proxy_image)
    raw_bytes = str(moved * RECORD)
    times = {"sync": [], "raw": []}
    inner = {"sync": [], "raw": []}
    peaks = {"slave": 0, "proxy": 0, "raw": 0}
    for _ in range(rounds):
        shutil.copyfile(pristine_slave, os.path.join(slave_dir, "club.dak"))
        shutil.copyfile(pristine_proxy, os.path.join(proxy_dir, "club.dak"))
        for log in (os.path.join(slave_dir, "slave.log"), os.path.join(proxy_dir, "proxy.log")):
            if os.path.exists(log):
                os.remove(log)
        wall, took, peak_slave, peak_proxy = pair(
            kvsync, ["slave", "30", "club.dak"], ["proxy", "30", "club.dak"], slave_dir, proxy_dir)
        with open(os.path.join(slave_dir, "slave.log")) as f:
            if "%s items %d \n" % (label, moved) not in f.read():
                raise RuntimeError("the run did not move the %d records" % moved)
        times["sync"].append(wall)
        inner["sync"].append(took)
        peaks["slave"] = max(peaks["slave"], peak_slave)
        peaks["proxy"] = max(peaks["proxy"], peak_proxy)
        wall, took, peak_r, peak_s = pair(kvsync, ["raw-recv", raw_bytes], ["raw-send", raw_bytes], tmp, tmp)
        times["raw"].append(wall)
        inner["raw"].append(took)
        peaks["raw"] = max(peaks["raw"], peak_r, peak_s)
    return times, inner, peaks


def report(title, times, inner, peaks):
    ms = lambda xs: statistics.median(xs) * 1000  # noqa: E731
    print(title)
    print("  %-6s %16s %20s" % ("", "wall ms (median)", "exchange ms (median)"))
    for name in ("sync", "raw"):
        print("  %-6s %16.1f %20.1f" % (name, ms(times[name]), ms(inner[name])))
    print("  ratio sync/raw: wall %.1fx, exchange %.1fx"
          % (ms(times["sync"]) / ms(times["raw"]), ms(inner["sync"]) / ms(inner["raw"])))
    print("  peak RSS: slave %.1f MB, proxy %.1f MB, raw driver %.1f MB"
          % (peaks["slave"] / 1024, peaks["proxy"] / 1024, peaks["raw"] / 1024))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--bin", default=os.path.join(SRC, "build", "bin"))
    ap.add_argument("--records", type=int, default=100000)
    ap.add_argument("--changed-percent", type=float, default=1.0)
    ap.add_argument("--rounds", type=int, default=5)
    ap.add_argument("--fresh-rounds", type=int, default=3)
    a = ap.parse_args()
    kvsync = os.path.join(a.bin, "kvsync")
    every = max(1, int(round(100 / a.changed_percent)))
    changed = a.records // every
    tmp = tempfile.mkdtemp(prefix="velnora-bench-kv-")
    try:
        manager = club_file(a.records, every, True)
        results = measure(kvsync, tmp, club_file(a.records, every, False), manager, changed,
                          "updatewane ", a.rounds)
        report("%d club records (%.1f MB file), %d changed (%d bytes), %d rounds"
               % (a.records, (16 + a.records * RECORD) / 1e6, changed, changed * RECORD, a.rounds), *results)
        if a.fresh_rounds > 0:
            empty = L.pack("happyklhdr", id=30)
            results = measure(kvsync, tmp, empty, manager, a.records, "wkladane ", a.fresh_rounds)
            report("a fresh slave receiving all %d (%d bytes), %d rounds"
                   % (a.records, a.records * RECORD, a.fresh_rounds), *results)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
