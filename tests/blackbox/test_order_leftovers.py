"""What a killed checkout, a power loss or a reboot leaves behind does not
hold up or spoil the next customer's checkout.

Lock files: a lock file from before the machine's boot (whatever process it
names, a living one included) and an empty one a few seconds old are
abandoned, so the next checkout is served at once, where it would otherwise
wait for the lock to grow two minutes old (past the run's time-out). The
machine's boot is its real one: the real time less the time it has run. So
are, newer than the boot, a lock whose ID a living process wears that did
not take it (its start time differs: a container started afresh, a restored
copy, IDs wrapped around), one naming the checkout's own ID with another
start time, and one holding no lock line. A living holder's lock, and one in
the old form (the ID alone) naming a living process, are still waited for:
the checkout is still waiting well after one checkout's time, and is served
once the holder lets go.

The order log: a checkout killed before each of its writes in turn leaves
every log entry whole with its separator, so the next customer's entry
starts on its own: no entry between two separators holds two order
numbers. Mails are off.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))
sys.path.insert(0, HERE)

import cgirun  # noqa: E402
import order_shop as O  # noqa: E402
import procs  # noqa: E402
from test_order_kills import RECORDS_AND_STOCK, check_whole, checkout, request  # noqa: E402

SEPARATOR = b"\n" + b"-" * 50 + b"\n"
NUMBER = b"nr. zamowienia: "


def boot_time():
    """when the machine started, in the real time's seconds."""
    return time.time() - time.clock_gettime(time.CLOCK_BOOTTIME)


class Leftovers(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="velnora-leftovers-")
        self.addCleanup(shutil.rmtree, self.base, True)
        self.shop = os.path.join(self.base, "shop")
        O.write_order_shop(self.shop, look_changes=dict(FLAG_HTML=RECORDS_AND_STOCK))

    def served(self, root, before, prefix=()):
        r = checkout(root, "p", O.PERSON, prefix)  # a wait for the lock ends in the run's time-out
        self.assertEqual(r.returncode, 0, r.stderr)
        check_whole(root, [before + 1])  # stored, and no lock file left

    def test_locks_left_by_a_power_loss_or_a_reboot(self):
        living = b"%d\n" % os.getppid()
        boot = boot_time()
        # (lock file, content, modified at)
        cases = [
            ("zam.lck", b"", time.time() - 10),
            ("elzam.lck", b"", boot - 5),
            ("zam.lck", living, boot - 5),
            ("stan.lck", living, boot - 60),
        ]
        for before, (name, content, mtime) in enumerate(cases):
            with self.subTest(lock=name, content=content, mtime=mtime - boot):
                path = os.path.join(self.shop, name)
                with open(path, "wb") as f:
                    f.write(content)
                os.utime(path, (mtime, mtime))
                self.served(self.shop, before)

    def test_locks_newer_than_the_boot_naming_no_holder_of_theirs(self):
        parent = os.getppid()
        other = procs.lock_line(parent, procs.start_time(parent) + 1)  # its ID, not its start
        # the checkout's own ID, another start: the shell's ID is the checkout's after its exec
        own_id = ("sh", "-c", 'printf "%s 1\\n" $$ > zam.lck && exec "$@"', "sh")
        # (lock file, content, a prefix that writes it instead)
        cases = [
            ("zam.lck", other, ()),
            ("elzam.lck", other, ()),
            ("stan.lck", other, ()),
            ("zam.lck", b"garbage\n", ()),
            ("elzam.lck", b"%d" % parent, ()),  # no line end
            ("stan.lck", b"%d %d %d\n" % (parent, procs.start_time(parent), 1), ()),
            ("zam.lck", None, own_id),
        ]
        for before, (name, content, prefix) in enumerate(cases):
            with self.subTest(lock=name, content=content, prefix=prefix):
                if content is not None:
                    with open(os.path.join(self.shop, name), "wb") as f:
                        f.write(content)
                self.served(self.shop, before, prefix)

    def test_a_living_holder_is_waited_for(self):
        holder = subprocess.Popen(["sleep", "600"])
        self.addCleanup(procs.stop_process, holder)
        parent = os.getppid()
        cases = [
            ("zam.lck", procs.lock_line(holder.pid, procs.start_time(holder.pid))),
            ("stan.lck", procs.lock_line(holder.pid, procs.start_time(holder.pid))),
            ("elzam.lck", b"%d\n" % parent),  # the old form: a living ID is its holder
        ]
        argv, env, body = request("p", O.PERSON)
        for before, (name, content) in enumerate(cases):
            with self.subTest(lock=name, content=content):
                path = os.path.join(self.shop, name)
                with open(path, "wb") as f:
                    f.write(content)
                with tempfile.TemporaryFile() as form:
                    form.write(body)
                    form.seek(0)
                    with subprocess.Popen(argv, cwd=self.shop, env=env, stdin=form, stdout=subprocess.PIPE,
                                          stderr=subprocess.PIPE) as waiting:
                        try:
                            # many times a checkout's length: one that took the lock has ended
                            with self.assertRaises(subprocess.TimeoutExpired):
                                waiting.wait(timeout=1.5)
                            self.assertEqual(len(O.orders(self.shop)[1]), before)
                            with open(path, "rb") as f:
                                self.assertEqual(f.read(), content)
                            os.unlink(path)  # the holder lets go
                            out, err = waiting.communicate(timeout=90)
                        finally:
                            procs.stop_process(waiting)
                r = cgirun.split_output(waiting.returncode, out, err)
                self.assertEqual(r.status, 0, r.stderr)
                self.assertIn(O.enc(O.PL["thanks"]), r.page)
                check_whole(self.shop, [before + 1])

    def test_killed_at_each_write_the_next_entry_starts_on_its_own(self):
        self.served(self.shop, 0)
        # every write; in a sanitizer build, whose traced processes cost many
        # times more, every third
        step = 3 if os.environ.get("VELNORA_SANITIZED") == "1" else 1
        writes = 1
        while True:
            work = os.path.join(self.base, "work")
            shutil.rmtree(work, ignore_errors=True)
            shutil.copytree(self.shop, work)
            killed = checkout(work, "p", O.PERSON, ["strace", "-o", "/dev/null", "-e", "trace=write", "-e",
                                                    "inject=write:signal=KILL:when=%d" % writes])
            if killed.returncode == 0:
                break
            with self.subTest(write=writes):
                r = checkout(work, "p", O.PERSON)
                self.assertEqual(r.returncode, 0, r.stderr)
                numbers = 0
                for name, log in sorted(O.logs(work).items()):  # a month may turn meanwhile
                    self.assertTrue(log.endswith(SEPARATOR), (name, log[-200:]))
                    entries = log.split(SEPARATOR)[:-1]
                    self.assertTrue(all(e.count(NUMBER) <= 1 for e in entries), (name, log))
                    numbers += log.count(NUMBER)
                self.assertGreaterEqual(numbers, 2)  # the first customer's and the next one's
            writes += step
        self.assertGreater(writes, 3)


if __name__ == "__main__":
    unittest.main()
