"""test_kvsync - the keyed-record synchronisation over TCP, slave against two peers.

The slave is the driver program kvsync (BeSlave on a keyed file, as the
servers run it). Each scenario of the table runs twice: against the
independent Python peer (tests/pylib/kvpeer.py, written from the protocol
text) and against the C++ proxy (the same driver running BeProxy on a file
laid out from the same records). Expected file bytes are written here from
the documented layouts (tests/pylib/layouts.py): whole slave files after each
run, the lists as "slave.log" shows them, and the peer's records afterwards.
Both clocks stand at NOW. A record the slave receives keeps the stamp the
peer's list gives it (never above the peer's value), so it is equal on both
sides afterwards; the peer stamps what it receives NOW.
"""

import collections
import os
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import unittest

SRC = os.environ.get("VELNORA_SRC", os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))

import chunkwire  # noqa: E402
import kvpeer  # noqa: E402
import layouts as L  # noqa: E402
import procs  # noqa: E402

KVSYNC = os.path.join(os.environ.get("VELNORA_BIN", os.path.join(SRC, "build", "bin")), "kvsync")
NOW = 9000
RECV_ERROR = "B\u0142\u0105d testu zgodno\u015bci danych\npodczas odbierania danych.".encode("cp1250")
LABELS = {"mazane ": "delete", "updatewane ": "update", "wkladane ": "insert",
          "wyslane upsy ": "fetch", "req o insy ": "insreq", "nowe keye ": "newkeys"}
LISTS = ("delete", "update", "insert", "fetch", "insreq", "newkeys")

# meanwhile: what another process does to the slave's file once the slave has
# built its table and sent its value (None: nothing).
Scenario = collections.namedtuple(
    "Scenario", "name S L slave peer last_used lists after after_S after_L peer_after meanwhile",
    defaults=[None])


def member(login):
    return {"phi_login": login, "phi_name": "Klubowicz " + login}


def club_file(S, last, slots):
    """A club file: slots are (ID, stamp, login) or None for a free slot."""
    recs = [None if s is None else dict(ID=s[0], stamp=s[1], **member(s[2])) for s in slots]
    return L.table_file(30, {"SlaveVal": S, "LastUsedID": last}, recs)


def club_store(records, last_used):
    store = kvpeer.Store(30, last_used=last_used)
    for k, (v, login) in records.items():
        store.put(k, v, **member(login))
    return store


def club_view(records):
    return {k: (v, L.pack("happyklitem", **member(login))[kvpeer.PREFIX:])
            for k, (v, login) in records.items()}


BASE = [(1, 1000, "ala"), (2, 1000, "ola"), (3, 1000, "ela")]
BASE_PEER = {1: (1000, "ala"), 2: (1000, "ola"), 3: (1000, "ela")}


def shop_appends(slot, key, stamp, login):
    """meanwhile: the shop appends a club record in slot `slot` and counts it in the header."""
    def append(tree):
        data = bytearray(tree.read("update", "club.dak"))
        struct.pack_into("<i", data, 4, slot + 1)
        rec = L.pack("happyklitem", numid=slot, ID=key, stamp=stamp, **member(login))
        tree.write(bytes(data[:L.record_offset(30, slot)]) + rec, "update", "club.dak")
    return append


def with_(base, **more):
    out = dict(base)
    out.update({int(k[1:]): v for k, v in more.items()})
    return out


SCENARIOS = [
    Scenario("both empty", 0, 0, [], {}, 0, {}, [], NOW, 0, {}),
    Scenario("fresh slave gets every record", 0, 0, [],
             {1: (100, "ala"), 2: (200, "ola"), 4: (300, "ela")}, 4,
             {"insert": [(1, 100), (2, 200), (4, 300)]},
             [(1, 100, "ala"), (2, 200, "ola"), (4, 300, "ela")], NOW, 4,
             {1: (100, "ala"), 2: (200, "ola"), 4: (300, "ela")}),
    Scenario("equal stamps move nothing", 5000, 3, BASE, BASE_PEER, 3, {}, BASE, NOW, 3, BASE_PEER),
    Scenario("push", 5000, 3, BASE, with_(BASE_PEER, k2=(6000, "ola2")), 3,
             {"update": [(2, 6000)]},
             [(1, 1000, "ala"), (2, 6000, "ola2"), (3, 1000, "ela")], NOW, 3,
             with_(BASE_PEER, k2=(6000, "ola2"))),
    Scenario("fetch", 5000, 3, [(1, 1000, "ala"), (2, 6000, "ola2"), (3, 1000, "ela")], BASE_PEER, 3,
             {"fetch": [(2, 1000)]},
             [(1, 1000, "ala"), (2, 6000, "ola2"), (3, 1000, "ela")], NOW, 3,
             with_(BASE_PEER, k2=(NOW, "ola2"))),
    Scenario("insert to the slave", 5000, 3, BASE, with_(BASE_PEER, k7=(6000, "iza")), 7,
             {"insert": [(7, 6000)]},
             BASE + [(7, 6000, "iza")], NOW, 7, with_(BASE_PEER, k7=(6000, "iza"))),
    Scenario("insert to the peer", 5000, 5, BASE + [(5, 6000, "ewa")], BASE_PEER, 3,
             {"insreq": [(5, 6000)], "newkeys": [(4, 6000)]},
             BASE + [(5, 6000, "ewa")], NOW, 5, with_(BASE_PEER, k4=(NOW, "ewa"))),
    Scenario("delete on the slave", 5000, 5, BASE + [(5, 1000, "ewa")], BASE_PEER, 3,
             {"delete": [(5, 1000)]},
             BASE + [None], NOW, 5, BASE_PEER),
    Scenario("delete on the peer", 5000, 3, BASE, with_(BASE_PEER, k9=(1000, "zuza")), 9, {},
             BASE, NOW, 3, BASE_PEER),
    Scenario("temporary key gets a new key", 5000, 3, BASE + [(-3, 6000, "tymczasowy")], BASE_PEER, 3,
             {"insreq": [(-3, 6000)], "newkeys": [(4, 6000)]},
             BASE + [(-3, 6000, "tymczasowy")], NOW, 3, with_(BASE_PEER, k4=(NOW, "tymczasowy"))),
    Scenario("stamp equal to S on one side only", 5000, 6, BASE + [(6, 5000, "sara")],
             with_(BASE_PEER, k8=(5000, "ola8")), 8, {},
             BASE + [(6, 5000, "sara")], NOW, 6, with_(BASE_PEER, k8=(5000, "ola8"))),
    Scenario("SlaveVal ahead of the clock", 9500, 1, [(1, 1000, "ala")], {1: (9600, "ala2")}, 1,
             {"update": [(1, 9600)]},
             [(1, 9600, "ala2")], 9601, 1, {1: (9600, "ala2")}),
    Scenario("every branch at once", 5000, 3,
             [(1, 1000, "ala"), (2, 1000, "ola"), (3, 6000, "ela2"), (-1, 6000, "nowy")],
             {1: (6000, "ala2"), 3: (1000, "ela"), 7: (6000, "iza"), 9: (1000, "zuza")}, 9,
             {"delete": [(2, 1000)], "update": [(1, 6000)], "insert": [(7, 6000)], "fetch": [(3, 1000)],
              "insreq": [(-1, 6000)], "newkeys": [(10, 6000)]},
             [(1, 6000, "ala2"), (7, 6000, "iza"), (3, 6000, "ela2"), (-1, 6000, "nowy")], NOW, 7,
             {1: (6000, "ala2"), 3: (NOW, "ela2"), 7: (6000, "iza"), 10: (NOW, "nowy")}),
    # Nothing moves, so the slave writes nothing but its SlaveVal: the header
    # it writes must still count the record appended behind its back.
    Scenario("a record appended meanwhile keeps its slot", 5000, 3, BASE, BASE_PEER, 3, {},
             BASE + [(-1, NOW + 1, "nowa")], NOW, 3, BASE_PEER,
             meanwhile=shop_appends(3, -1, NOW + 1, "nowa")),
]


def parse_slave_log(text):
    """The lists of each run in a slave.log, in order: [{list name: [(K, V)]}]."""
    runs = []
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("*" * 22):
            runs.append({})
            continue
        for label, name in LABELS.items():
            if line.startswith(label + " items "):
                n = int(line[len(label) + 7:].strip())
                pairs = []
                for _ in range(n):
                    k, v = lines[i].split(":K ")[1].split(" V ")
                    pairs.append((int(k), int(v)))
                    i += 1
                runs[-1][name] = pairs
    return runs


class Tree:
    """A scratch tree: update/ (the slave's working directory), manager/, zamowienia/."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="velnora-kvsync-")
        for d in ("update", "manager", "zamowienia"):
            os.makedirs(os.path.join(self.root, d))

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def read(self, *parts):
        with open(self.path(*parts), "rb") as f:
            return f.read()

    def write(self, data, *parts):
        with open(self.path(*parts), "wb") as f:
            f.write(data)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


class Slave:
    """The slave driver, listening; stopped by its PID if a test leaves it running."""

    def __init__(self, tree, *args):
        self.proc = subprocess.Popen([KVSYNC, *args, "--listen", "0", "--now", str(NOW)],
                                     cwd=tree.path("update"), stdout=subprocess.PIPE)
        line = self.proc.stdout.readline()
        if not line.startswith(b"PORT "):
            procs.stop_process(self.proc)
            raise RuntimeError("kvsync did not announce a port: %r" % line)
        self.port = int(line.split()[1])

    def finish(self):
        """(exit status, the rest of the driver's output)."""
        try:
            out, _ = self.proc.communicate(timeout=60)
        finally:
            procs.stop_process(self.proc)
        return self.proc.returncode, out


def py_peer(slave, stores, **hooks):
    """The Python peer over TCP: one sync per store; the Results."""
    sock = chunkwire.connect(slave.port)
    try:
        return [kvpeer.sync(sock, store, NOW, **hooks) for store in stores]
    finally:
        sock.close()


class Relay:
    """A port that forwards one connection to the slave, byte for byte, and
    calls meanwhile() once the slave's first chunk (its value) has come
    through and before it is passed on."""

    VALUE_CHUNK = 12  # size, type, one int32

    def __init__(self, slave, meanwhile):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.slave, self.meanwhile = slave, meanwhile
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        self.listener.settimeout(60)
        try:
            peer, _ = self.listener.accept()
        finally:
            self.listener.close()
        up = chunkwire.connect(self.slave.port)
        with peer, up:
            value = chunkwire.recv_exact(up, self.VALUE_CHUNK)
            self.meanwhile()
            peer.sendall(value)
            pumps = [threading.Thread(target=self._pump, args=pair) for pair in ((up, peer), (peer, up))]
            for t in pumps:
                t.start()
            for t in pumps:
                t.join()

    @staticmethod
    def _pump(src, dst):
        try:
            while True:
                data = src.recv(1 << 16)
                if not data:
                    break
                dst.sendall(data)
        except OSError:
            pass
        try:
            dst.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def join(self):
        self.thread.join(60)


def cpp_peer(tree, slave, stores, port=None):
    """The C++ proxy on files laid out from the stores (connecting to port, the
    slave's own by default); the stores rebuilt from them after."""
    names = []
    for store in stores:
        name = "proxy%d" % store.code
        recs = [L.pack(store.rtype, base=store.record(k), numid=slot)
                for slot, k in enumerate(sorted(store.records))]
        L.write_table_file(tree.path("manager", name), store.code, {"LastUsedID": store.last_used}, recs)
        names.append(name)
    if len(stores) == 1:
        args = ["proxy", str(stores[0].code), names[0]]
    else:
        args = ["proxy-orders"] + names
    done = subprocess.run([KVSYNC, *args, "--connect", str(port or slave.port), "--now", str(NOW)],
                          cwd=tree.path("manager"), stdout=subprocess.PIPE, timeout=60)
    return done.returncode, [kvpeer.Store.from_table_file(s.code, tree.read("manager", n))
                             for s, n in zip(stores, names)]


class ScenarioTable(unittest.TestCase):
    def setUp(self):
        self.tree = Tree()
        self.addCleanup(self.tree.remove)

    def run_scenario(self, sc, peer):
        self.tree.write(club_file(sc.S, sc.L, sc.slave), "update", "club.dak")
        store = club_store(sc.peer, sc.last_used)
        slave = Slave(self.tree, "slave", "30", "club.dak")
        meanwhile = sc.meanwhile and (lambda: sc.meanwhile(self.tree))
        if peer == "python":
            def tamper(step, index, ctype, payload):
                if step == "value" and meanwhile:
                    meanwhile()
                return ctype, payload

            result = py_peer(slave, [store], tamper=tamper)[0]
            after = store
            self.assertEqual(result.S, sc.S)
            self.assertEqual(result.P, sc.after_S)
            self.assertEqual(sorted(result.slave_table), sorted((s[0], s[1]) for s in sc.slave if s))
        elif meanwhile:
            relay = Relay(slave, meanwhile)
            status, (after,) = cpp_peer(self.tree, slave, [store], port=relay.port)
            relay.join()
            self.assertEqual(status, 0)
        else:
            status, (after,) = cpp_peer(self.tree, slave, [store])
            self.assertEqual(status, 0)
        status, out = slave.finish()
        self.assertEqual((status, out[:3]), (0, b"OK "), out)
        self.assertEqual(self.tree.read("update", "club.dak"), club_file(sc.after_S, sc.after_L, sc.after))
        runs = parse_slave_log(self.tree.read("update", "slave.log").decode("ascii"))
        self.assertEqual(len(runs), 1)
        self.assertEqual(runs[0], {name: sc.lists.get(name, []) for name in LISTS})
        self.assertEqual(after.view(), club_view(sc.peer_after))

    def test_scenarios_against_both_peers(self):
        for sc in SCENARIOS:
            for peer in ("python", "c++"):
                with self.subTest(scenario=sc.name, peer=peer):
                    self.clean()
                    self.run_scenario(sc, peer)

    def clean(self):
        for name in ("club.dak", "slave.log"):
            path = self.tree.path("update", name)
            if os.path.exists(path):
                os.remove(path)

    def test_both_empty_log_bytes(self):
        self.tree.write(club_file(0, 0, []), "update", "club.dak")
        slave = Slave(self.tree, "slave", "30", "club.dak")
        py_peer(slave, [kvpeer.Store(30)])
        self.assertEqual(slave.finish()[0], 0)
        self.assertEqual(self.tree.read("update", "slave.log"),
                         b"**********************\n hisval 9000 myval 0\n"
                         b"mazane  items 0 \nupdatewane  items 0 \nwkladane  items 0 \n"
                         b"wyslane upsy  items 0 \nreq o insy  items 0 \nnowe keye  items 0 \n")

    def test_strange_cases_in_the_proxy_log(self):
        sc = [s for s in SCENARIOS if s.name.startswith("stamp equal")][0]
        self.tree.write(club_file(sc.S, sc.L, sc.slave), "update", "club.dak")
        slave = Slave(self.tree, "slave", "30", "club.dak")
        status, _ = cpp_peer(self.tree, slave, [club_store(sc.peer, sc.last_used)])
        self.assertEqual(status, 0)
        self.assertEqual(slave.finish()[0], 0)
        self.assertEqual(self.tree.read("manager", "proxy.log"),
                         b"************************\n"
                         b"myval = 9000    hisval = 5000\n"
                         b"Proxy got 4\nK    1 V 1000\nK    2 V 1000\nK    3 V 1000\nK    6 V 5000\n"
                         b"Proxy has 4\nK    1 V 1000\nK    2 V 1000\nK    3 V 1000\nK    8 V 5000\n"
                         b"Gen from both:\n"
                         b"ID    1  Val 1000  ==  1000\nID    2  Val 1000  ==  1000\nID    3  Val 1000  ==  1000\n"
                         b"Gen from onlyme (sID = 5000):\n"
                         b"STRANGE Only me ID    8  Val 5000 is equl to hisval \n"
                         b"Gen from onlyhe (sID = 5000):\n"
                         b"STRANGE Only he ID    6  Val 5000 is equl to hisval \n")
        result_store = club_store(sc.peer, sc.last_used)
        self.clean()
        self.tree.write(club_file(sc.S, sc.L, sc.slave), "update", "club.dak")
        slave = Slave(self.tree, "slave", "30", "club.dak")
        result = py_peer(slave, [result_store])[0]
        slave.finish()
        self.assertEqual((result.strange_mine, result.strange_his), ([(8, 5000)], [(6, 5000)]))


def kv_lines(label, pairs):
    """one list as "slave.log" shows it."""
    return (b"%s items %d \n" % (label, len(pairs))
            + b"".join(b"%3d:K %4d V %4d\n" % (i, k, v) for i, (k, v) in enumerate(pairs)))


def collect_run(insreq, newkeys, what):
    """the trace of one order synchronisation (S 5000) that only collects records."""
    return (b"**********************\n hisval 9000 myval 5000\n"
            b"mazane  items 0 \nupdatewane  items 0 \nwkladane  items 0 \nwyslane upsy  items 0 \n"
            + kv_lines(b"req o insy ", insreq) + kv_lines(b"nowe keye ", newkeys)
            + b"inside ValidateIDsSlave<%s> got %d old and %d new\n" % (what, len(insreq), len(newkeys)))


def renumbering(lines_before, line_pairs, lines_after, order_pairs):
    """the trace of ChangeKeys: pairs as (old, new), order pairs in list order."""
    out = (b"in elamzam  %d:\n" % len(line_pairs) + kv_lines(b"przed update'ami :", lines_before)
           + b"".join(b"old %d -> new %d \n" % p for p in line_pairs)
           + kv_lines(b"ostatecznie zamitem kvs :", lines_after)
           + b"in zamowienie %d:\n" % len(order_pairs))
    for i in reversed(range(len(order_pairs))):
        out += (b"num %d -- old %d -> new %d \n" % ((i,) + order_pairs[i])
                + b"updateID (%d) OK...UpdateZamowienieID (%d) OK... next loop\n" % (i, i))
    return out


# One row: the shop's orders and lines (records with stamp 1000 the manager
# holds as well; those with 6000 are new to it), the LastUsedID of each file
# on both sides, the keys the manager gives (old -> new), and the whole
# "slave.log" of the exchange.
OrderCase = collections.namedtuple(
    "OrderCase", "name orders lines last_used manager_last order_keys line_keys log")

ORDER_CASES = [
    OrderCase(
        "temporary keys get the manager's keys",
        [dict(ID=2, stamp=1000, pzi_name="Stary"), dict(ID=39, stamp=1000, pzi_name="Inny"),
         dict(ID=-1, stamp=6000, pzi_name="Nowy", pzi_total=12345)],
        [dict(ID=3, stamp=1000, pei_order=2, pei_towar=10), dict(ID=89, stamp=1000, pei_order=39),
         dict(ID=-5, stamp=6000, pei_order=-1, pei_towar=11, pei_qty=1),
         dict(ID=-4, stamp=6000, pei_order=-1, pei_towar=12, pei_qty=2)],
        (39, 89), (39, 89), {-1: 40}, {-5: 90, -4: 91},
        collect_run([(-1, 6000)], [(40, 6000)], b"zamowienie")
        + collect_run([(-5, 6000), (-4, 6000)], [(90, 6000), (91, 6000)], b"elemzam")
        + renumbering([(-5, 6000), (-4, 6000), (3, 1000), (89, 1000)], [(-5, 90), (-4, 91)],
                      [(3, 1000), (89, 1000), (90, 6000), (91, 6000)], [(-1, 40)])),
    # The manager lost what it had given the keys 21 and 22: its new keys are
    # the shop's other old keys (-1 -> 21 while 21 -> 22), and the renames
    # go as one step.
    OrderCase(
        "a chain of renames onto each other's old keys",
        [dict(ID=20, stamp=1000, pzi_name="Stare"), dict(ID=-1, stamp=6000, pzi_name="Nowe"),
         dict(ID=21, stamp=6000, pzi_name="Zgubione")],
        [dict(ID=20, stamp=1000, pei_order=20, pei_towar=1),
         dict(ID=-2, stamp=6000, pei_order=21, pei_towar=2),
         dict(ID=21, stamp=6000, pei_order=-1, pei_towar=3),
         dict(ID=22, stamp=6000, pei_order=21, pei_towar=4)],
        (21, 22), (20, 20), {-1: 21, 21: 22}, {-2: 21, 21: 22, 22: 23},
        collect_run([(-1, 6000), (21, 6000)], [(21, 6000), (22, 6000)], b"zamowienie")
        + collect_run([(-2, 6000), (21, 6000), (22, 6000)], [(21, 6000), (22, 6000), (23, 6000)],
                      b"elemzam")
        + renumbering([(-2, 6000), (20, 1000), (21, 6000), (22, 6000)], [(-2, 21), (21, 22), (22, 23)],
                      [(20, 1000), (21, 6000), (22, 6000), (23, 6000)], [(-1, 21), (21, 22)])),
]


class OrderKeys(unittest.TestCase):
    """The order exchange's part: both syncs on one connection, then the renumbering."""

    def setUp(self):
        self.tree = Tree()
        self.addCleanup(self.tree.remove)

    def lay_out(self, case):
        olast, llast = case.last_used
        self.tree.write(L.table_file(70, {"SlaveVal": 5000, "LastUsedID": olast}, case.orders),
                        "zamowienia", "data.zam")
        self.tree.write(L.table_file(80, {"SlaveVal": 5000, "LastUsedID": llast}, case.lines),
                        "zamowienia", "elem.zam")
        ostore = kvpeer.Store(70, last_used=case.manager_last[0])
        lstore = kvpeer.Store(80, last_used=case.manager_last[1])
        for store, rtype, recs in ((ostore, "zamowienieitem", case.orders),
                                   (lstore, "elemzamitem", case.lines)):
            for rec in recs:
                if rec["stamp"] < 5000:
                    store.put(rec["ID"], rec["stamp"], raw=L.pack(rtype, **rec))
        return ostore, lstore

    def check_files(self, case):
        """the same slots under the manager's keys, the lines following their orders, stamps kept."""
        okeys, lkeys = case.order_keys, case.line_keys
        orders = [dict(o, ID=okeys.get(o["ID"], o["ID"])) for o in case.orders]
        lines = [dict(ln, ID=lkeys.get(ln["ID"], ln["ID"]),
                      pei_order=okeys.get(ln["pei_order"], ln["pei_order"])) for ln in case.lines]
        olast = max([case.last_used[0]] + list(okeys.values()))
        llast = max([case.last_used[1]] + list(lkeys.values()))
        self.assertEqual(self.tree.read("zamowienia", "data.zam"),
                         L.table_file(70, {"SlaveVal": NOW, "LastUsedID": olast}, orders))
        self.assertEqual(self.tree.read("zamowienia", "elem.zam"),
                         L.table_file(80, {"SlaveVal": NOW, "LastUsedID": llast}, lines))
        self.assertEqual(self.tree.read("update", "slave.log"), case.log)

    def test_renumbering_against_both_peers(self):
        for case in ORDER_CASES:
            for peer in ("python", "c++"):
                with self.subTest(case=case.name, peer=peer):
                    for name in ("slave.log", "proxy.log"):
                        for d in ("update", "manager"):
                            if os.path.exists(self.tree.path(d, name)):
                                os.remove(self.tree.path(d, name))
                    ostore, lstore = self.lay_out(case)
                    slave = Slave(self.tree, "orders")
                    if peer == "python":
                        py_peer(slave, [ostore, lstore])
                    else:
                        status, (ostore, lstore) = cpp_peer(self.tree, slave, [ostore, lstore])
                        self.assertEqual(status, 0)
                    status, out = slave.finish()
                    self.assertEqual(status, 0, out)
                    self.check_files(case)
                    # The manager holds every record under the key the shop now uses.
                    self.assertEqual(sorted(ostore.records),
                                     sorted(case.order_keys.get(o["ID"], o["ID"]) for o in case.orders))
                    self.assertEqual(sorted(lstore.records),
                                     sorted(case.line_keys.get(ln["ID"], ln["ID"]) for ln in case.lines))
                    for o in case.orders:
                        k = case.order_keys.get(o["ID"], o["ID"])
                        self.assertEqual(ostore.fields(k)["pzi_name"], o["pzi_name"].encode("cp1250"))


# The faults start from one run with a delete, an update, two inserts and a
# fetch; the complete run leaves these slots.
FAULT_SLAVE = [(1, 1000, "ala"), (2, 1000, "ola"), (3, 6000, "ela2")]
FAULT_PEER = {1: (6000, "ala2"), 3: (1000, "ela"), 7: (6000, "iza"), 8: (6000, "ina")}
FAULT_DONE = [(1, 6000, "ala2"), (7, 6000, "iza"), (3, 6000, "ela2"), (8, 6000, "ina")]


def list_claiming_more(payload):
    return struct.pack("<i", struct.unpack_from("<i", payload)[0] + 1) + payload[4:]


Fault = collections.namedtuple("Fault", "name step index change slots last")

FAULTS = [
    Fault("value chunk of 2 bytes", "value", 0, lambda t, p: (t, p[:2]), FAULT_SLAVE, 3),
    Fault("value chunk of another type", "value", 0, lambda t, p: (11, p), FAULT_SLAVE, 3),
    Fault("list of another type", "update", 0, lambda t, p: (22, p),
          [(1, 1000, "ala"), None, (3, 6000, "ela2")], 3),
    Fault("list claiming more pairs than it holds", "insert", 0, lambda t, p: (t, list_claiming_more(p)),
          [(1, 6000, "ala2"), None, (3, 6000, "ela2")], 3),
    Fault("record of another type", "update-record", 0, lambda t, p: (70, p),
          [(1, 1000, "ala"), None, (3, 6000, "ela2")], 3),
    Fault("record one byte short", "update-record", 0, lambda t, p: (t, p[:-1]),
          [(1, 1000, "ala"), None, (3, 6000, "ela2")], 3),
    Fault("record one byte long", "insert-record", 1, lambda t, p: (t, p + b"\0"),
          [(1, 6000, "ala2"), (7, 6000, "iza"), (3, 6000, "ela2")], 7),
    Fault("peer gone between two inserts", "insert-record", 1, None,
          [(1, 6000, "ala2"), (7, 6000, "iza"), (3, 6000, "ela2")], 7),
    Fault("peer gone while the fetch list is answered", "insreq", 0, None, FAULT_DONE, 8),
]


class Faults(unittest.TestCase):
    """A peer that breaks the protocol: the error, the file whole, and the next run completes."""

    def setUp(self):
        self.tree = Tree()
        self.addCleanup(self.tree.remove)

    def run_faulty(self, **hooks):
        slave = Slave(self.tree, "slave", "30", "club.dak")
        store = club_store(FAULT_PEER, 8)
        with self.assertRaises((kvpeer.Stopped, chunkwire.LinkClosed, OSError)):
            py_peer(slave, [store], **hooks)
        status, out = slave.finish()
        self.assertEqual((status, out), (3, b"ERR " + RECV_ERROR + b"\n"))
        return store

    def check_next_run_completes(self, store):
        slave = Slave(self.tree, "slave", "30", "club.dak")
        py_peer(slave, [store])
        self.assertEqual(slave.finish()[0], 0)
        mine = kvpeer.file_view(30, self.tree.read("update", "club.dak"))
        self.assertEqual({k: v[1] for k, v in mine.items()}, {k: v[1] for k, v in store.view().items()})
        self.assertEqual(sorted(mine), [1, 3, 7, 8])

    def test_faults(self):
        for fault in FAULTS:
            with self.subTest(fault=fault.name):
                self.tree.write(club_file(5000, 3, FAULT_SLAVE), "update", "club.dak")

                def tamper(step, index, ctype, payload, fault=fault):
                    if (step, index) != (fault.step, fault.index):
                        return ctype, payload
                    return None if fault.change is None else fault.change(ctype, payload)

                store = self.run_faulty(tamper=tamper)
                # Every record written so far is whole, the rest as it was; SlaveVal unchanged.
                self.assertEqual(self.tree.read("update", "club.dak"), club_file(5000, fault.last, fault.slots))
                self.check_next_run_completes(store)

    def test_peer_asks_for_a_missing_key(self):
        self.tree.write(club_file(5000, 3, FAULT_SLAVE), "update", "club.dak")
        store = self.run_faulty(adjust=lambda plan: plan["fetch"].append((99, 0)))
        self.assertEqual(self.tree.read("update", "club.dak"), club_file(5000, 8, FAULT_DONE))
        self.check_next_run_completes(store)

    def test_unreadable_file_sends_nothing(self):
        # A header that claims a slot the file does not hold: the key table
        # cannot be read whole, so the slave stops before its first chunk.
        image = bytearray(club_file(5000, 3, FAULT_SLAVE))
        struct.pack_into("<i", image, 4, 4)
        self.tree.write(bytes(image), "update", "club.dak")
        slave = Slave(self.tree, "slave", "30", "club.dak")
        sock = chunkwire.connect(slave.port)
        try:
            with self.assertRaises(chunkwire.LinkClosed):
                chunkwire.recv_chunk(sock)
        finally:
            sock.close()
        status, out = slave.finish()
        self.assertEqual((status, out), (3, b"ERR " + RECV_ERROR + b"\n"))
        self.assertEqual(self.tree.read("update", "club.dak"), bytes(image))


if __name__ == "__main__":
    unittest.main()
