"""A checkout killed before each of its writing system calls in turn (strace
fault injection: the process gets SIGKILL as it enters the Nth call), for a
person and a firm, with order files already there and for the shop's first
order ever, and after a restored copy whose line file holds lines of an
order missing from its order file. After each kill the next customer's
checkout is served at once (the dead process's locks are free; it would
otherwise wait two minutes) and the files hold every order whole or not at
all: each live order record complete, with both its lines, no line without
its order (but the stray ones, which no order takes), the stock of every
goods equal to its start less the quantities of the stored lines, no undo
record and no lock file left; and right after the kill, before the
next checkout could mend anything, the order log ends with a whole entry
(its separator). The files are read from the documented layouts
(tests/pylib/layouts.py). Mails are off: the files are what is checked
here. The first order ever is killed so also with its descriptors out of
reach through /proc (as in a chroot without it), where files are born
through a temporary name."""

import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import order_shop as O  # noqa: E402

# every call that changes a file or a name
WRITING = ("write,pwrite64,writev,ftruncate,fsync,fdatasync,link,linkat,unlink,unlinkat,"
           "rename,renameat,renameat2")
RECORDS_AND_STOCK = 0x80 | 0x1000
START_STOCK = 100
# the default basket: 3 x goods 0, 2 x goods 1, total 100.32 for a person
BASKET = {0: 3, 1: 2}
# the line that ends every order-log entry
SEPARATOR = b"\n" + b"-" * 50 + b"\n"


def request(command, form):
    fields = dict(fklient=O.CLIENT)
    fields.update(form)
    return cgirun.cgi_request(cs.program(False), query=command, method="POST", form=fields,
                              extra_env={"TZ": "UTC"})


# a checkout that cannot reach its descriptors through /proc (as in a chroot
# without /proc): a mount namespace of its own with an empty folder over
# /proc/<pid>/fd of the process that then becomes the checkout (the rest of
# /proc stays, which a sanitizer build's runtime needs)
HIDE_PROC = ("unshare", "--mount", "--propagation", "private", "sh", "-c",
             'mount -t tmpfs none /proc/$$/fd && exec "$@"', "sh")


def checkout(root, command, form, prefix=(), hide_proc=False):
    argv, env, body = request(command, form)
    if prefix:
        # the leak checker of a sanitizer build cannot work under ptrace
        env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    if hide_proc:
        argv = list(HIDE_PROC) + argv
    # a checkout that waits for a dead process's lock waits 120 s: well past this
    return subprocess.run(list(prefix) + argv, cwd=root, env=env, input=body,
                          capture_output=True, timeout=90)


def writing_calls(root, command, form, hide_proc=False):
    """the writing calls one checkout makes, in order, each as (name, its
    number among the calls of that name): strace counts each call apart."""
    copy = tempfile.mkdtemp(prefix="velnora-kills-count-")
    try:
        shutil.rmtree(copy)
        shutil.copytree(root, copy)
        trace = os.path.join(copy, "..", os.path.basename(copy) + ".trace")
        checkout(copy, command, form, ["strace", "-o", trace, "-e", "trace=" + WRITING],
                 hide_proc)
        calls, seen = [], {}
        with open(trace) as f:
            for line in f:
                if "(" not in line or line.startswith(("---", "+++")):
                    continue
                name = line.split("(", 1)[0]
                seen[name] = seen.get(name, 0) + 1
                calls.append((name, seen[name]))
        os.unlink(trace)
        return calls
    finally:
        shutil.rmtree(copy, ignore_errors=True)


def check_whole(root, expected_orders, strays=()):
    """the files hold every order whole or not at all; the number of live
    orders, which must be one of expected_orders. Lines naming an order of
    strays are lines a restored copy holds without their order: they stay
    as they are, owned by no order. Raises AssertionError."""
    t = unittest.TestCase()
    header, records = O.orders(root)
    _, lines = O.lines(root)
    live = [r for slot, r in enumerate(records) if r["numid"] == slot]
    live_lines = [l for slot, l in enumerate(lines) if l["numid"] == slot]
    t.assertIn(len(live), expected_orders)
    ids = {r["ID"] for r in live}
    t.assertEqual(len(ids), len(live))
    for r in live:
        # a whole order: its totals and customer are in
        t.assertNotEqual(r["pzi_total"], 0, r)
        t.assertNotEqual(r["pzi_name"], b"", r)
        t.assertEqual(sorted((l["pei_towar"], l["pei_qty"]) for l in live_lines
                             if l["pei_order"] == r["ID"]), sorted(BASKET.items()))
    for l in live_lines:
        if l["pei_order"] not in strays:
            t.assertIn(l["pei_order"], ids, "a line without its order")
    t.assertFalse(ids & set(strays), "an order owns the lines of another")
    ordered = {g: 0 for g in range(4)}
    for l in live_lines:
        ordered[l["pei_towar"]] += l["pei_qty"]
    t.assertEqual(O.stock(root), [START_STOCK - ordered[g] for g in range(4)])
    t.assertFalse(os.path.exists(os.path.join(root, "zamowienia", "undo.dat")))
    t.assertEqual([n for n in os.listdir(root) if n.endswith(".lck")], [])
    return len(live)


def kill_and_go_on(shop, work, command, form, call, before, hide_proc=False, strays=()):
    """a copy of shop in work, a checkout killed as it enters call (name, nth),
    then the next customer's; what went wrong, or None."""
    name, nth = call
    try:
        shutil.copytree(shop, work)
        killed = checkout(work, command, form,
                          ["strace", "-o", "/dev/null", "-e", "trace=" + WRITING, "-e",
                           "inject=%s:signal=KILL:when=%d" % (name, nth)], hide_proc)
        if killed.returncode == 0:
            return "not reached"
        # before anything could mend it: an order-log entry is written whole
        # with its separator, never cut between two writes
        for name, text in O.logs(work).items():
            if text and not text.endswith(SEPARATOR):
                return "%s ends in a cut entry after the kill: %r" % (name, text[-80:])
        # the next customer: served at once, the killed order whole or gone
        r = checkout(work, command, form, hide_proc=hide_proc)
        if r.returncode != 0:
            return "next checkout failed: %r" % r.stderr[-300:]
        page = cgirun.split_output(r.returncode, r.stdout, r.stderr).page
        if O.enc(O.PL["thanks"]) not in page and O.enc(O.PL["question"]) not in page:
            return "next checkout not thanked: %r" % page[-300:]
        check_whole(work, [before + 1, before + 2], strays)
        return None
    except (AssertionError, subprocess.TimeoutExpired) as e:
        return str(e)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def kill_points(count):
    """the numbers (from 1) of the writing calls to kill at: every one; in a
    sanitizer build, whose every process under ptrace costs many times more,
    every third and the last, which still reaches each stage of a checkout
    (the normal build's run covers every call)."""
    if os.environ.get("VELNORA_SANITIZED") != "1":
        return list(range(1, count + 1))
    return sorted(set(range(1, count + 1, 3)) | {count})


class KilledCheckouts(unittest.TestCase):
    def run_kills(self, command, form, first_ever, hide_proc=False, restored=False):
        """with restored, the shop is a copy whose order file was read before
        its second order and its line file after it."""
        base = tempfile.mkdtemp(prefix="velnora-kills-")
        self.addCleanup(shutil.rmtree, base, True)
        shop = os.path.join(base, "shop")
        O.write_order_shop(shop, look_changes=dict(FLAG_HTML=RECORDS_AND_STOCK))
        before = 0
        if not first_ever:
            r = checkout(shop, command, form)
            self.assertEqual(r.returncode, 0, r.stderr)
            before = check_whole(shop, [1])
        strays = ()
        if restored:
            order_file = O.read(shop, "zamowienia/data.zam")
            r = checkout(shop, command, form)
            self.assertEqual(r.returncode, 0, r.stderr)
            strays = {o["ID"] for slot, o in enumerate(O.orders(shop)[1]) if o["numid"] == slot}
            with open(os.path.join(shop, "zamowienia", "data.zam"), "wb") as f:
                f.write(order_file)
            strays -= {o["ID"] for slot, o in enumerate(O.orders(shop)[1]) if o["numid"] == slot}
            self.assertEqual(len(strays), 1)
        calls = writing_calls(shop, command, form, hide_proc)
        self.assertGreater(len(calls), 5)
        points = kill_points(len(calls))
        # the kills are independent, each in its own copy: side by side
        workers = max(2, min(8, len(os.sched_getaffinity(0))))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            found = list(pool.map(
                lambda n: kill_and_go_on(shop, os.path.join(base, "work%d" % n), command,
                                         form, calls[n - 1], before, hide_proc, strays),
                points))
        failures = ["call %d %s: %s" % (n, calls[n - 1], f) for n, f in zip(points, found) if f]
        self.assertEqual(failures, [])

    def test_person_with_order_files(self):
        self.run_kills("p", O.PERSON, first_ever=False)

    def test_person_first_order_ever(self):
        self.run_kills("p", O.PERSON, first_ever=True)

    def test_firm_with_order_files(self):
        self.run_kills("f", O.FIRM, first_ever=False)

    def test_firm_first_order_ever(self):
        self.run_kills("f", O.FIRM, first_ever=True)

    def test_person_after_a_restored_copy_with_stray_lines(self):
        # the killed order, undone, and the next one take none of them
        self.run_kills("p", O.PERSON, first_ever=False, restored=True)

    def test_person_first_order_ever_without_proc(self):
        # new files are then made under a temporary name and linked in: a
        # kill must leave no empty lock or table file behind
        self.run_kills("p", O.PERSON, first_ever=True, hide_proc=True)


if __name__ == "__main__":
    unittest.main()
