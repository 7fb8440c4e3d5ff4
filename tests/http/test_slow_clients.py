"""The shop under the project's Apache while forty clients post their bodies
one byte every 20 seconds (and a few send their headers that way): normal
page requests keep answering as they do without the slow clients, the
server cuts every slow client off at its deadline, and afterwards no shop
process is left waiting for a body.

Every bound on time is set from what this machine gives for the same
requests without slow clients (a ratio, with a generous floor), so a slow
or busy machine or a sanitizer build makes the bounds wider, not the test
fail; a request held until a slow client is cut still waits past them on
any machine where the unloaded request takes well under a second."""

import os
import re
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import apache  # noqa: E402
import shopsite  # noqa: E402
import slowclients  # noqa: E402

SHOP = "/cgi-bin/%s/" % shopsite.SHOP_DIR
NET = dict(PATH=SHOP, URL="http://shop.example/v/", SKLEPINDEX="start.html")

SLOW_BODIES = 40
SLOW_HEADERS = 4
BYTE_EVERY = 20.0         # seconds between two bytes of a slow client
LONGEST_DEADLINE = 30.0   # the shipped configuration's longest request deadline
ANSWER_RATIO, ANSWER_FLOOR = 10.0, 5.0  # a normal request, against its unloaded time
ROOM_RATIO, ROOM_FLOOR = 20.0, 10.0     # room after a deadline for the machine to act


def shipped_timeouts():
    """the header and body deadlines of the shipped configuration, as
    {stage: (first, most, min_rate)}."""
    with open(apache.TEMPLATE, encoding="ascii") as f:
        text = f.read()
    lines = re.findall(r"^RequestReadTimeout\s+(.*)$", text, re.M)
    stages = {}
    for line in lines:
        for stage, first, most, rate in re.findall(r"(\w+)=(\d+)(?:-(\d+))?,MinRate=(\d+)", line):
            stages[stage] = (int(first), int(most or first), int(rate))
    return stages


@unittest.skipUnless(apache.available(), "Apache (apache2-bin) is not installed")
class SlowClientsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = shopsite.ShopSite("velnora-slow-", net=NET, look={})
        cls.cgi = cls.site.cgi
        cls.web = cls.site.start()

    @classmethod
    def tearDownClass(cls):
        cls.site.close()

    def shop_programs(self):
        return slowclients.programs_running(
            [os.path.join(self.cgi, name) for name in ("vesk.exe", "veske.exe")])

    def test_shipped_configuration_bounds_header_and_body_with_a_rate(self):
        stages = shipped_timeouts()
        for stage in ("header", "body"):
            with self.subTest(stage=stage):
                self.assertIn(stage, stages)
                first, most, rate = stages[stage]
                self.assertLess(0, first)
                self.assertLessEqual(first, most)
                self.assertLessEqual(most, LONGEST_DEADLINE)
                self.assertGreater(rate, 0)
                # A slow client's next byte comes too late for the first deadline.
                self.assertLess(first, BYTE_EVERY)

    def normal_requests(self, page):
        """a GET and a POST of the page; the seconds each took."""
        timings = []
        for method, body in (("GET", None), ("POST", b"fklient=1")):
            started = time.monotonic()
            status, _, answer = self.web.request(
                method, page, body=body,
                headers={"Content-Type": "application/x-www-form-urlencoded"})
            timings.append(time.monotonic() - started)
            self.assertEqual(status, 200)
            self.assertIn(NET["URL"].encode(), answer)  # the shop's own page
        return timings

    def test_normal_requests_answer_while_slow_clients_are_cut_off(self):
        port, page = self.web.port, SHOP + "vesk.exe?7"
        unloaded = max(t for _ in range(5) for t in self.normal_requests(page))
        answer_within = max(ANSWER_FLOOR, ANSWER_RATIO * unloaded)
        room = max(ROOM_FLOOR, ROOM_RATIO * unloaded)
        cut_within = LONGEST_DEADLINE + room
        clients = [slowclients.slow_body(port, page) for _ in range(SLOW_BODIES)]
        clients += [slowclients.slow_header(port, page) for _ in range(SLOW_HEADERS)]
        driver = threading.Thread(target=slowclients.drive,
                                  args=(clients, BYTE_EVERY, cut_within + BYTE_EVERY))
        driver.start()
        waiting_programs = 0
        timings = []
        try:
            while driver.is_alive():
                # Timed once the slow clients are held by waiting shop
                # programs: starting forty programs at once is a load of its
                # own, which says nothing of how the server serves meanwhile.
                held = len(self.shop_programs())
                waiting_programs = max(waiting_programs, held)
                taken = self.normal_requests(page)
                if waiting_programs >= SLOW_BODIES // 2:
                    timings += taken
                time.sleep(0.2)
        finally:
            driver.join()
        self.assertGreater(len(timings), 10)
        self.assertLess(max(timings), answer_within, (unloaded, timings))
        # The slow clients did reach the shop programs, which waited for their bodies.
        self.assertGreaterEqual(waiting_programs, SLOW_BODIES // 2)
        for c in clients:
            self.assertIsNotNone(c.closed)
            self.assertLess(c.closed - c.opened, cut_within)
            self.assertTrue(c.answer == b"" or c.answer.startswith(b"HTTP/1.1 408 "), c.answer)
            self.assertNotIn(NET["URL"].encode(), c.answer)
        deadline = time.monotonic() + room
        while self.shop_programs() and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.shop_programs(), [])


if __name__ == "__main__":
    unittest.main()
