"""A reset or update killed while it publishes its seven tables (SIGKILL
injected by strace at each rename that puts a table live, at the removal of
the publishing mark, and inside the update's stock recount), finished by the
shop's next request of either edition, not by the owner's next exchange.

After the request every live table equals what the uncut exchange leaves,
the stock is counted from the goods and the order lines on file, the mark
is gone and update.log holds one line for it. Besides: eight first requests
at once under Apache; a club password changed after the finish surviving
the next collection; the finishing request itself killed at each of its
writes; a collection that holds the exchange lock while it waits for its
manager; a live folder the shop cannot write; order lock files of no living
holder of theirs, broken at once, and of a living holder, which the finish
waits for no longer than a checkout holds them: the start page is served
within the run's time-out, where the lock rule's two minutes would end it,
and the finish is left to the next request. Servers run as the web server
starts them; the manager is reset_peer.py and orders_peer.py over real TCP
in a private network namespace.
"""
import concurrent.futures
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import kvpeer  # noqa: E402
import layouts as L  # noqa: E402
import orders_peer  # noqa: E402
import procs  # noqa: E402
from manager_peer import Link, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from reset_peer import Manager  # noqa: E402
from reset_scenario import (PASSWORD, TABLE_EXT, ShopData, expected_stock, goods_record,  # noqa: E402
                            run_exchange)
from servertree import ServerTree, program, subreaper  # noqa: E402
from test_order_kills import WRITING, kill_points  # noqa: E402
from test_reset_publish_kills import Traced, pictureless  # noqa: E402

NETNS_MARK = "VELNORA_SHOP_FINISHES_PUBLISH_NETNS"
DONE = b"Sklep dokonczyl publikacje baz z przerwanej wymiany\n"
FAILED = b"Sklep nie mogl dokonczyc publikacji baz z przerwanej wymiany\n"
EXCHANGE_FINISHED = b"Dokonczenie publikacji baz z przerwanej wymiany\n"
MARK = "update/baza/publikowanie"
NOW = 1800000000
PROBE = ["-y", "-e", "trace=renameat,unlink,write"]


def cut_points(trace, live_dir, stock_work):
    """(what, call, n) of each place to cut an exchange at, n counting the
    calls of that name of the process that made it, from 1: each rename that
    put a table live in live_dir, the publishing mark's removal and a write
    in the middle of the stock recount into stock_work."""
    counts, found, recount, removals = {}, [], [], []
    for line in trace:
        pid, _, rest = line.partition(b" ")
        name = rest.strip().split(b"(", 1)[0].decode()
        if name not in ("renameat", "unlink", "write"):
            continue
        key = (pid, name)
        counts[key] = counts.get(key, 0) + 1
        n = counts[key]
        if name == "renameat" and (b"<%s>, \"dafault." % live_dir.encode()) in rest:
            found.append(("rename ." + rest.split(b'"dafault.')[1][:3].decode(), name, n))
        elif name == "unlink" and b'"baza/publikowanie"' in rest:
            removals.append(n)  # the last: the first ones clear a mark before the exchange
        elif name == "write" and (b"<%s>," % stock_work.encode()) in rest:
            recount.append(n)
    if removals:
        found.append(("mark removal", "unlink", removals[-1]))
    if len(recount) > 2:
        found.append(("stock recount", "write", recount[len(recount) // 2]))
    return found


def update_manager(base):
    """the owner's update on top of base's reset: a price, goods removed and
    added, a group, a firm, an advertisement, a promotion and a club member."""
    m = Manager({n: bytes(t) for n, t in base.tables.items()}, base.club, {})
    m.edit("towar", ("write", goods_record(0, 40, pti_price=5940)))
    m.edit("towar", ("delete", 1))
    m.edit("towar", ("write", goods_record(3, 7, pti_branza=3)))
    m.edit("branza", ("write", L.pack("branzaitem", numid=3, name="Nowsza", pgi_parent=0)))
    m.edit("firma", ("write", L.pack("firmitem", numid=3, name="Firma 3")))
    m.edit("reklama", ("write", L.pack("reklamaitem", numid=3, pre_towar=3, pre_linkkind=b"t")))
    m.edit("prom", ("write", L.pack("promitem", numid=1, ppi_towar=3, ppi_type=0,
                                    ppi_expiry=NOW + 86400)))
    m.club.put(m.club.new_key(), NOW + 10, phi_login="nowy", phi_name="Nowy Klubowicz",
               phi_password="n1")
    return m


class Shop:
    """a ServerTree with the shop's data and settings, and its exchanges."""

    def __init__(self, case):
        self.case = case
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-shopfinish-"))
        os.chmod(self.tree.root, 0o755)
        self.data = ShopData(self.tree)
        cgirun.make_tree(self.tree.cgi, net=dict(PATH="/cgi-bin/cgi/", URL=cs.URL, MAILSERVER="localhost",
                                                 PMAILTO="shop@shop.test", MAXTOWKOSZ=1000),
                         look=cs.DEFAULT_LOOK)

    def remove(self):
        self.tree.remove()

    def reset(self, manager):
        report, _, _ = run_exchange(self.tree, "veskreset", manager)
        self.case.assertEqual(report.final, 0)

    def traced(self, kind, manager, strace_args, before=None):
        """kind's exchange with manager under strace, the server's tables
        before it as the manager believes them; its trace."""
        run = Traced(self.tree, kind, strace_args)
        try:
            self.case.assertIsNotNone(run.port)
            try:
                with Link(run.port, timeout=60) as link:
                    self.case.assertEqual(link.handshake(PASSWORD), [0, 0])
                    self.case.assertEqual(manager.run(link.sock, server_before=before).final, 0)
            except (ConnectionError, OSError):
                pass
            return run.finish()
        finally:
            run.kill()

    def exchange(self, kind, strace_args):
        """a baseline reset, then kind's exchange traced; (its manager, trace)."""
        base = pictureless(3)
        self.reset(base)
        before = {n: bytes(t) for n, t in base.tables.items()}
        if kind != "veskup":
            manager = pictureless(5)
            return manager, self.traced(kind, manager, strace_args)
        manager = update_manager(base)
        return manager, self.traced(kind, manager, strace_args, before)

    def cut(self, kind, call, n):
        """a baseline reset, then kind's exchange killed at the nth call; its manager."""
        manager, trace = self.exchange(kind, ["-e", "trace=" + call, "-e",
                                              "inject=%s:signal=KILL:when=%d" % (call, n)])
        self.case.assertTrue(any(line.endswith(b"+++ killed by SIGKILL +++") for line in trace))
        self.case.assertTrue(self.marked())
        self.tree.clear_log()
        return manager

    def collect(self, before_manager=lambda: None):
        """an order collection; before_manager runs while it waits for its manager."""
        run = start_as_web_server(program("veskgetzam"), self.tree.update, "", subreaper())
        try:
            self.case.assertIsNotNone(run.port)
            before_manager()
            with Link(run.port) as link:
                self.case.assertEqual(link.handshake(PASSWORD), [0, 0])
                self.case.assertFalse(orders_peer.Manager().collect(link, [], NOW).stopped)
            run.finish(timeout=90)
        finally:
            run.kill()

    def marked(self, root=None):
        return os.path.exists(os.path.join(root or self.tree.cgi, MARK))

    def request(self, english=False, query="1", root=None, prefix=()):
        argv, env, body = cgirun.cgi_request(cs.program(english), query=query, extra_env={"TZ": "UTC"})
        if prefix:
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        proc = subprocess.run(list(prefix) + argv, cwd=root or self.tree.cgi, env=env, input=body,
                              capture_output=True, timeout=90)
        return cgirun.split_output(proc.returncode, proc.stdout, proc.stderr)

    def assert_served(self, r):
        self.case.assertEqual(r.status, 0, r.stderr[-500:])
        self.case.assertTrue(r.header.startswith(b"Content-type: text/html"), r.output[:200])
        self.case.assertIn(b"</html>", r.page)

    def live(self, ext, root=None):
        with open(os.path.join(root or self.tree.cgi, "baza", "dafault." + ext), "rb") as f:
            return f.read()

    def assert_one_generation(self, manager, root=None):
        """every live table as the uncut exchange leaves it, the stock recounted, no mark."""
        for table, ext in TABLE_EXT.items():
            self.case.assertEqual(self.live(ext, root), bytes(manager.tables[table]), ext)
        self.case.assertEqual(sorted(kvpeer.file_view(30, self.live("dak", root))),
                              sorted(manager.club.records))
        with open(os.path.join(root or self.tree.cgi, "zamowienia", "elem.zam"), "rb") as f:
            lines = f.read()
        self.case.assertEqual(self.live("dam", root), expected_stock(self.live("dat", root), lines))
        self.case.assertFalse(self.marked(root))

    def kill_point(self, kind, what):
        """the (call, n) at which what happens in kind's exchange, from a traced run."""
        _, trace = self.exchange(kind, PROBE)
        live = os.path.realpath(os.path.join(self.tree.cgi, "baza"))
        work = os.path.realpath(os.path.join(self.tree.update, "baza", "dafault.dam"))
        for found, call, n in cut_points(trace, live, work):
            if found == what:
                return call, n
        self.case.fail("%s not in the trace" % what)


class ShopFinishesTheCutPublish(unittest.TestCase):
    def setUp(self):
        self.shop = Shop(self)
        self.addCleanup(self.shop.remove)

    def test_each_cut_finished_by_one_request_of_either_edition(self):
        live = os.path.realpath(os.path.join(self.shop.tree.cgi, "baza"))
        work = os.path.realpath(os.path.join(self.shop.tree.update, "baza", "dafault.dam"))
        cases = []
        for kind in ("veskreset", "veskup"):
            _, trace = self.shop.exchange(kind, PROBE)
            points = cut_points(trace, live, work)
            expected = ["rename .%s" % ext for ext in ("daf", "dag", "dat", "dak", "dar", "dan", "dam")]
            self.assertEqual([p[0] for p in points], expected + ["mark removal", "stock recount"])
            if kind == "veskreset":
                points = points[:-1]  # the recount cut is the update's
            cases += [(kind,) + p for p in points]
        for i, (kind, what, call, n) in enumerate(cases):
            english = i % 2 == 1
            with self.subTest(kind=kind, cut=what, english=english):
                manager = self.shop.cut(kind, call, n)
                self.shop.assert_served(self.shop.request(english))
                self.assertEqual(self.shop.tree.log_lines(), [DONE])
                self.shop.assert_one_generation(manager)
                # the next request finds nothing to do
                self.shop.assert_served(self.shop.request(not english))
                self.assertEqual(self.shop.tree.log_lines(), [DONE])

    def test_club_password_changed_after_the_first_request_survives_the_collection(self):
        manager = self.shop.cut("veskup", *self.shop.kill_point("veskup", "rename .dag"))
        self.shop.assert_served(self.shop.request())
        self.assertIn(b"n1\0", self.shop.live("dak"))
        form = dict(fnazwa="nowy", fhasloold="n1", fhaslonew="inne9", fhaslore="inne9", fklient=5)
        argv, env, body = cgirun.cgi_request(cs.program(False), query="C", method="POST", form=form)
        changed = subprocess.run(argv, cwd=self.shop.tree.cgi, env=env, input=body, capture_output=True,
                                 timeout=90)
        self.assertEqual(changed.returncode, 0, changed.stderr[-500:])
        self.assertIn(b"inne9\0", self.shop.live("dak"))
        self.shop.collect()
        self.assertIn(b"inne9\0", self.shop.live("dak"))
        self.assertNotIn(b"n1\0", self.shop.live("dak"))
        self.assertNotIn(EXCHANGE_FINISHED, b"".join(self.shop.tree.log_lines()))
        self.assertEqual(self.shop.live("dat"), bytes(manager.tables["towar"]))

    def test_a_collection_waiting_for_its_manager_holds_the_finish_and_the_pages_go_on(self):
        manager = self.shop.cut("veskup", *self.shop.kill_point("veskup", "rename .dat"))

        def meanwhile():
            # the collection holds the exchange lock until its manager has come
            for english in (False, True):
                self.shop.assert_served(self.shop.request(english))
            self.assertTrue(self.shop.marked())
            self.assertNotIn(DONE, b"".join(self.shop.tree.log_lines()))

        # the collection still waits after them: they did not wait for it
        self.shop.collect(meanwhile)
        self.assertIn(EXCHANGE_FINISHED, self.shop.tree.log_lines())
        self.assertNotIn(DONE, b"".join(self.shop.tree.log_lines()))
        for table, ext in TABLE_EXT.items():
            self.assertEqual(self.shop.live(ext), bytes(manager.tables[table]), ext)
        self.assertFalse(self.shop.marked())

    def test_order_locks_of_no_living_holder_and_of_a_living_one(self):
        point = self.shop.kill_point("veskup", "rename .dat")
        holder = subprocess.Popen(["sleep", "600"])
        self.addCleanup(procs.stop_process, holder)
        parent = os.getppid()
        # (what, lock file, its content, finished by the first request)
        cases = [
            ("an ID a living process wears", "zam.lck", procs.lock_line(parent, procs.start_time(parent) + 1),
             True),
            ("no lock line", "elzam.lck", b"garbage\n", True),
            ("a living holder", "zam.lck", procs.lock_line(holder.pid, procs.start_time(holder.pid)), False),
            ("a living holder", "elzam.lck", procs.lock_line(holder.pid, procs.start_time(holder.pid)), False),
            ("the old form naming a living process", "zam.lck", b"%d\n" % parent, False),
        ]
        for i, (what, name, content, finished) in enumerate(cases):
            with self.subTest(what=what, lock=name):
                manager = self.shop.cut("veskup", *point)
                path = os.path.join(self.shop.tree.cgi, name)
                with open(path, "wb") as f:
                    f.write(content)
                self.shop.assert_served(self.shop.request(english=i % 2 == 1))
                if finished:
                    self.assertFalse(os.path.exists(path))
                else:
                    self.assertEqual(self.shop.tree.log_lines(), [])
                    self.assertTrue(self.shop.marked())
                    with open(path, "rb") as f:
                        self.assertEqual(f.read(), content)
                    os.unlink(path)  # the holder lets go: the next request finishes
                    self.shop.assert_served(self.shop.request(english=i % 2 == 0))
                self.assertEqual(self.shop.tree.log_lines(), [DONE])
                self.shop.assert_one_generation(manager)
                self.assertEqual([n for n in os.listdir(self.shop.tree.cgi) if n.endswith(".lck")], [])

    def test_the_finishing_request_killed_at_each_of_its_writes(self):
        manager = self.shop.cut("veskreset", *self.shop.kill_point("veskreset", "rename .dak"))
        base = tempfile.mkdtemp(prefix="velnora-shopfinish-kills-")
        self.addCleanup(shutil.rmtree, base, True)
        probe = os.path.join(base, "probe")
        shutil.copytree(self.shop.tree.cgi, probe, symlinks=True)
        trace = os.path.join(base, "trace")
        self.shop.assert_served(self.shop.request(root=probe, prefix=["strace", "-f", "-o", trace, "-e",
                                                                      "trace=" + WRITING]))
        self.assertFalse(self.shop.marked(probe))
        calls, seen = [], {}
        with open(trace) as f:
            for line in f:
                name = line.split(" ", 1)[1].lstrip().split("(", 1)[0]
                if name.startswith(("---", "+++")) or "(" not in line:
                    continue
                seen[name] = seen.get(name, 0) + 1
                calls.append((name, seen[name]))
        self.assertGreater(len(calls), 10)

        def kill_and_go_on(n):
            name, nth = calls[n - 1]
            work = os.path.join(base, "work%d" % n)
            try:
                shutil.copytree(self.shop.tree.cgi, work, symlinks=True)
                killed = self.shop.request(root=work, prefix=[
                    "strace", "-o", "/dev/null", "-e", "trace=" + WRITING, "-e",
                    "inject=%s:signal=KILL:when=%d" % (name, nth)])
                if killed.status == 0:
                    return "not reached"
                # killed at its line or the page: the finish was whole before it
                pending = self.shop.marked(work)
                self.shop.assert_served(self.shop.request(english=n % 2 == 1, root=work))
                self.shop.assert_one_generation(manager, root=work)
                if pending:
                    with open(os.path.join(work, "update", "update.log"), "rb") as f:
                        if not f.read().endswith(DONE):
                            return "no line for the finish"
                return None
            except (AssertionError, subprocess.TimeoutExpired) as e:
                return str(e)[:500]
            finally:
                shutil.rmtree(work, ignore_errors=True)

        points = kill_points(len(calls))
        workers = max(2, min(8, len(os.sched_getaffinity(0))))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            found = list(pool.map(kill_and_go_on, points))
        self.assertEqual(["call %d %s: %s" % (n, calls[n - 1], f) for n, f in zip(points, found) if f], [])


@unittest.skipUnless(apache.available(), "Debian's apache2 is not installed")
class UnderApache(unittest.TestCase):
    def setUp(self):
        self.shop = Shop(self)
        self.addCleanup(self.shop.remove)
        for english in (False, True):
            shutil.copy(cs.program(english), self.shop.tree.cgi)

    def get_all(self, web, paths):
        """every path requested at once, each on a connection of its own; (status, body) each."""
        def get(path):
            conn = http.client.HTTPConnection("127.0.0.1", web.port, timeout=120)
            try:
                conn.request("GET", path)
                resp = conn.getresponse()
                return resp.status, resp.read()
            finally:
                conn.close()
        with concurrent.futures.ThreadPoolExecutor(len(paths)) as pool:
            return list(pool.map(get, paths))

    def test_eight_first_requests_at_once(self):
        manager = self.shop.cut("veskup", *self.shop.kill_point("veskup", "rename .dat"))
        paths = ["/cgi-bin/cgi/%s?1" % ("veske.exe" if i % 2 else "vesk.exe") for i in range(8)]
        with apache.Apache(self.shop.tree.cgi_root, self.shop.tree.html) as web:
            answers = self.get_all(web, paths)
        for status, body in answers:
            self.assertEqual(status, 200)
            self.assertIn(b"</html>", body)
        self.assertEqual(self.shop.tree.log_lines(), [DONE])
        self.shop.assert_one_generation(manager)

    def test_a_live_folder_the_shop_cannot_write(self):
        manager = self.shop.cut("veskreset", *self.shop.kill_point("veskreset", "rename .dag"))
        live = os.path.join(self.shop.tree.cgi, "baza")
        with apache.Apache(self.shop.tree.cgi_root, self.shop.tree.html) as web:
            os.chmod(live, 0o555)
            try:
                for _ in range(3):
                    status, body = self.get_all(web, ["/cgi-bin/cgi/vesk.exe?1"])[0]
                    self.assertEqual(status, 200)
                    self.assertIn(b"</html>", body)
            finally:
                os.chmod(live, 0o755)
            self.assertEqual(self.shop.tree.log_lines(), [FAILED])
            self.assertTrue(self.shop.marked())
            # writable again: the next request finishes
            status, _ = self.get_all(web, ["/cgi-bin/cgi/veske.exe?1"])[0]
            self.assertEqual(status, 200)
        self.assertEqual(self.shop.tree.log_lines(), [FAILED, DONE])
        self.shop.assert_one_generation(manager)


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
