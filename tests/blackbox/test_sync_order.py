"""The order of the syncs behind each promise, read from one traced run
(strace -f -y: every descriptor shown with its file's path) of a checkout,
an order exchange and a reset:

- a checkout's undo record is synced before it is linked in, and its folder
  after that and before the first write to the order file;
- the order, line and stock files and the monthly log are each synced after
  their last write and before the undo record is removed, also where the
  checkout undoes its own order (a line that cannot be stored);
- every file renamed over another was synced after its last write and
  before the rename;
- the order exchange removes the key file "noweklucze.dat" only once both
  order files are synced after their last write;
- the order lines the manager asks for are in the key file, in doubt,
  before the first is sent, and its folder is synced after the last is
  sent and before their new keys are kept.

Servers run as the web server starts them, under the subreaper; the
manager is orders_peer.py and reset_peer.py over real TCP, in a private
network namespace."""

import codecs
import os
import re
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import cgirun  # noqa: E402
import layouts  # noqa: E402
import order_shop as O  # noqa: E402
import orders_peer  # noqa: E402
from manager_peer import Link  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_scenario import PASSWORD as RESET_PASSWORD, ShopData  # noqa: E402
from servertree import ServerTree  # noqa: E402
from test_order_exchange import PASSWORD, OrderExchangeCase  # noqa: E402
from test_order_kills import RECORDS_AND_STOCK, request  # noqa: E402
from test_reset_publish_kills import Traced, pictureless  # noqa: E402

NETNS_MARK = "VELNORA_SYNC_ORDER_NETNS"
CALLS = ("write,pwrite64,writev,pwritev,ftruncate,fsync,fdatasync,link,linkat,unlink,unlinkat,"
         "rename,renameat,renameat2")
CALL = re.compile(r"^(?:\d+ +)?(\w+)\((.*?)(?:\) += .*| <unfinished \.\.\.>)$")
FD = re.compile(r"(\d+)<([^>]*)>")
NAMED = re.compile(r'((?:AT_FDCWD|\d+)(?:<[^>]*>)?), "([^"]*)"')
WRITES = {"write", "pwrite64", "writev", "pwritev", "ftruncate"}
SYNCS = {"fsync", "fdatasync"}


class Trace:
    """the calls of one traced run, each as (name, path of its file, path of
    its second name or None), with paths made whole from cwd."""

    def __init__(self, lines, cwd):
        self.cwd = os.path.realpath(cwd)
        self.calls = []
        self.args = []  # the raw arguments of each call
        self.fds = {}  # fd number -> the path strace last showed for it
        for line in lines:
            m = CALL.match(line)
            if m:
                self.calls.append(self.parse(m.group(1), m.group(2)))
                self.args.append(m.group(2))

    def whole(self, where, name):
        folder = re.search(r"<([^>]*)>", where or "")
        return os.path.normpath(os.path.join(folder.group(1) if folder else self.cwd, name))

    def parse(self, name, args):
        for fd, path in FD.findall(args):
            self.fds[fd] = path
        if name in WRITES or name in SYNCS:
            m = FD.match(args)
            return (name, m.group(2) if m else None, None)
        named = NAMED.findall(args)
        if name in ("rename", "link", "unlink"):
            named = [(None, n) for n in re.findall(r'"([^"]*)"', args)]
        paths = [self.whole(w, n) for w, n in named]
        if paths and paths[0].startswith("/proc/self/fd/"):
            # a file without a name, linked in: the path its descriptor showed
            paths[0] = self.fds.get(os.path.basename(paths[0]), paths[0])
        return (name, paths[0] if paths else None, paths[1] if len(paths) > 1 else None)

    def where(self, names, path=None, second=None):
        """indexes of the calls named names on path (and second name)."""
        return [i for i, (n, p, s) in enumerate(self.calls)
                if n in names and (path is None or p == path) and (second is None or s == second)]

    def synced_before(self, path, at, written=True):
        """whether path was synced before call at and after its last write
        (with written, it must have been written too; an empty marker file
        is not)."""
        writes = [i for i in self.where(WRITES, path) if i < at]
        syncs = [i for i in self.where(SYNCS, path) if i < at]
        if written and not writes:
            return False
        return bool(syncs) and syncs[-1] > max(writes, default=-1)

    def renames(self):
        return self.where({"rename", "renameat", "renameat2"})


def chunk_head(trace, i, code):
    """whether call i sends the head of a record chunk of code (int32 size,
    int32 type) on a socket."""
    m = re.match(r'^\d+<(?:TCP|socket)[^>]*>, "((?:[^"\\]|\\.)*)", 8, ', trace.args[i])
    if trace.calls[i][0] != "sendto" or not m:
        return False
    head = codecs.escape_decode(m.group(1).encode("latin-1"))[0]
    return len(head) == 8 and head[4:] == struct.pack("<i", code)


def written_length(trace, path, at):
    """the length of the last write to path before call at."""
    last = [i for i in trace.where(WRITES, path) if i < at][-1]
    return int(trace.args[last].rsplit(", ", 1)[1])


class SyncOrder(OrderExchangeCase):
    def assert_renamed_files_synced(self, trace):
        renames = trace.renames()
        for at in renames:
            _, source, target = trace.calls[at]
            self.assertTrue(trace.synced_before(source, at, written=False),
                            "%s renamed over %s" % (source, target))
        return len(renames)

    def test_checkout(self):
        root = tempfile.mkdtemp(prefix="velnora-sync-order-")
        self.addCleanup(shutil.rmtree, root, True)
        O.write_order_shop(root, look_changes=dict(FLAG_HTML=RECORDS_AND_STOCK))
        page, trace = self.traced_checkout(root)
        self.assertIn(O.enc(O.PL["thanks"]), page)
        real = os.path.realpath(root)
        record = os.path.join(real, "zamowienia", "undo.dat")
        orders = os.path.join(real, "zamowienia", "data.zam")
        born = trace.where({"link", "linkat"}, second=record)
        self.assertEqual(len(born), 1)
        _, temporary, _ = trace.calls[born[0]]
        self.assertTrue(trace.synced_before(temporary, born[0]), temporary)
        first_order_write = min(i for i in trace.where(WRITES, orders) if i > born[0])
        self.assertTrue(any(born[0] < i < first_order_write
                            for i in trace.where(SYNCS, os.path.join(real, "zamowienia"))))
        removed = trace.where({"unlink", "unlinkat"}, record)
        self.assertEqual(len(removed), 1)
        log = [n for n in os.listdir(root) if n.endswith(".dat")]
        self.assertEqual(len(log), 1)
        for name in ("zamowienia/data.zam", "zamowienia/elem.zam", "baza/dafault.dam", log[0]):
            self.assertTrue(trace.synced_before(os.path.join(real, name), removed[0]), name)
        self.assert_renamed_files_synced(trace)

    def test_checkout_undone(self):
        # the second line's write refused (the file size limit): the checkout
        # undoes its order in process, its order record, first line and stock
        root = tempfile.mkdtemp(prefix="velnora-sync-undone-")
        self.addCleanup(shutil.rmtree, root, True)
        O.write_order_shop(root, look_changes=dict(FLAG_HTML=RECORDS_AND_STOCK))
        layouts.write_table_file(os.path.join(root, "zamowienia", "data.zam"), "zamowienie",
                                 records=[dict(ID=5, stamp=100, pzi_total=1), None])
        lines = layouts.write_table_file(
            os.path.join(root, "zamowienia", "elem.zam"), "elemzam",
            records=[dict(ID=i + 1, stamp=100, pei_order=5, pei_towar=3, pei_qty=1)
                     for i in range(120)])
        page, trace = self.traced_checkout(root, limit=len(lines) + 32)
        self.assertIn(O.enc(O.PL["io"]), page)
        real = os.path.realpath(root)
        removed = trace.where({"unlink", "unlinkat"}, os.path.join(real, "zamowienia", "undo.dat"))
        self.assertEqual(len(removed), 1)
        # what the undo wrote back is on the disk before the record goes
        for name in ("zamowienia/data.zam", "zamowienia/elem.zam", "baza/dafault.dam"):
            self.assertTrue(trace.synced_before(os.path.join(real, name), removed[0]), name)

    def traced_checkout(self, root, limit=None):
        """a person's checkout in root under strace (its trace on a pipe, so
        a file size limit for the checkout does not cut it); its page and
        its Trace."""
        argv, env, body = request("p", O.PERSON)
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"

        def limited():
            if limit is not None:
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        r = subprocess.run(["strace", "-y", "-e", "trace=" + CALLS] + argv, cwd=root, env=env,
                           input=body, capture_output=True, timeout=120, preexec_fn=limited)
        trace = Trace(r.stderr.decode("latin-1").splitlines(), root)
        return cgirun.split_output(r.returncode, r.stdout, b"").page, trace

    def test_order_exchange(self):
        self.lay_out()
        manager = orders_peer.Manager(order_last_used=499, line_last_used=89)
        run = Traced(self.tree, "veskgetzam", ["-y", "-e", "trace=" + CALLS + ",sendto"])
        try:
            self.assertIsNotNone(run.port)
            with Link(run.port) as link:
                self.assertEqual(link.handshake(PASSWORD), [0, 0])
                self.assertFalse(manager.collect(link, [(0, 1)], int(time.time())).stopped)
            lines = run.finish(timeout=120)
        finally:
            run.kill()
        trace = Trace([l.decode("latin-1") for l in lines], self.tree.update)
        real = os.path.realpath(self.tree.cgi)
        keys = os.path.join(os.path.realpath(self.tree.update), "noweklucze.dat")
        # the keys are kept (a file renamed in), then removed once the files carry them
        self.assertTrue(trace.where({"rename", "renameat", "renameat2"}, second=keys))
        removed = trace.where({"unlink", "unlinkat"}, keys)
        self.assertEqual(len(removed), 1)
        for name in ("zamowienia/data.zam", "zamowienia/elem.zam"):
            self.assertTrue(trace.synced_before(os.path.join(real, name), removed[0]), name)
        # the order lines asked for are noted in doubt in the key file before
        # the first is sent, and its folder is synced before their new keys
        # are kept (the key file's next rename)
        orders = [i for i in range(len(trace.calls)) if chunk_head(trace, i, 70)]
        sent = [i for i in range(len(trace.calls)) if chunk_head(trace, i, 80)]
        self.assertEqual((len(orders), len(sent)), (2, 3))
        renamed = trace.where({"rename", "renameat", "renameat2"}, second=keys)
        noted = [i for i in renamed if i < sent[0]]
        kept = [i for i in renamed if i > sent[-1]]
        self.assertTrue(noted and kept)
        # head, the two orders' pairs, the three lines in doubt
        self.assertEqual(written_length(trace, trace.calls[noted[-1]][1], noted[-1]), 24 + 2 * 8 + 3 * 4)
        self.assertTrue([i for i in trace.where(SYNCS, os.path.dirname(keys)) if sent[-1] < i < kept[0]])
        self.assertFalse([i for i in renamed if sent[0] < i < sent[-1]])
        # the key file, the goods and the stock published
        self.assertGreaterEqual(self.assert_renamed_files_synced(trace), 3)

    def test_reset(self):
        tree = ServerTree(tempfile.mkdtemp(prefix="velnora-sync-reset-"))
        self.addCleanup(tree.remove)
        ShopData(tree)
        manager = pictureless(4)
        run = Traced(tree, "veskreset", ["-y", "-e", "trace=" + CALLS])
        try:
            self.assertIsNotNone(run.port)
            with Link(run.port, timeout=60) as link:
                self.assertEqual(link.handshake(RESET_PASSWORD), [0, 0])
                self.assertEqual(manager.run(link.sock).final, 0)
            lines = run.finish(timeout=120)
        finally:
            run.kill()
        trace = Trace([l.decode("latin-1") for l in lines], tree.update)
        # the seven tables published, and whatever else was replaced
        self.assertGreaterEqual(self.assert_renamed_files_synced(trace), 7)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
