"""What a killed checkout, a power loss or a reboot leaves behind does not
hold up or spoil the next customer's checkout.

Lock files: a lock file from before the machine's boot (whatever process it
names, a living one included) and an empty one a few seconds old are
abandoned, so the next checkout is served at once, where it would otherwise
wait for the lock to grow two minutes old (past the run's time-out). The
machine's boot is its real one: the real time less the time it has run.

The order log: a checkout killed before each of its writes in turn leaves
every log entry whole with its separator, so the next customer's entry
starts on its own: no entry between two separators holds two order
numbers. Mails are off.
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))
sys.path.insert(0, HERE)

import order_shop as O  # noqa: E402
from test_order_kills import RECORDS_AND_STOCK, check_whole, checkout  # noqa: E402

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

    def served(self, root, before):
        r = checkout(root, "p", O.PERSON)  # a wait for the lock ends in the run's time-out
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
