"""The settings and password servers from the web server's request to the
end of the forked child: the reply, the port, the handshake, "update.log",
"passwd", the administrator's mail and every process's exit status.

Each server runs as a web server starts a CGI program (CGI environment, the
query as its argument, standard output read as the reply) under the
subreaper driver, which reaps the forked child and reports its status; the
manager's side is tests/pylib/manager_peer.py over real TCP. The whole file
runs in a private network namespace (unshare --net, lo up), so the ports
from 5001 on and port 25 (Debian's aiosmtpd, smtp_sink.py) are ours alone.
Expected bytes are the documented texts (tests/pylib/servertree.py).
"""
import os
import resource
import socket
import sys
import tempfile
import threading
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))
sys.path.insert(0, HERE)

from manager_peer import ERR_REPLY, VERSION, Link, port_reply, start_as_web_server  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import (ACCEPTED, AFTER_CLOSE, BEFORE_CLOSE, BIND_OK, CATCH, DATE_RE,  # noqa: E402
                        admin_mail,
                        MAILTO, MANAGER_VERSION, MISMATCH, OPENING, PASSWD_CREATED,
                        PASSWORD_LINE, PASSWORD_SAVED, PICTURE_COUNT, PICTURE_TABLE, SAVED,
                        SENDER, SETTINGS_FILES, SERVER_VERSION, TEXTS, UNREADABLE_PASSWD, WRONG_PASSWORD,
                        ServerTree, crypt_hash, crypt_matches, first_free_port, program,
                        subreaper)
from test_mail_client import SinkPerClass  # noqa: E402

NETNS_MARK = "VELNORA_SERVER_STARTUP_NETNS"
SERVERS = ("veskop", "veskgetop", "veskpass")
DATE = b"<date>\n"
CLEAR = b"tajne"
NEW = b"nowe haslo"
BODIES = [b"N" * 580, b"V" * 840, None, b"<p>up</p>", b"<p>down</p>", b"<title>x</title>"]
SIGALRM = 14


def masked(lines):
    """the log with its date lines replaced by a marker."""
    return b"".join(DATE if DATE_RE.match(line) else line for line in lines)


def escaped(text):
    """a peer's text as the log shows it: each control byte as \\xNN."""
    return b"".join(b"\\x%02X" % c if c < 0x20 or c == 0x7F else bytes([c]) for c in text)


class Case:
    """one row: how the manager behaves and the tree it meets."""

    def __init__(self, name, query="", connect=True, version=VERSION, password=CLEAR,
                 passwd=CLEAR, busy=False, given=False):
        self.name, self.query, self.connect = name, query, connect
        self.version, self.password, self.passwd = version, password, passwd
        self.busy, self.given = busy, given


class ServerStartup(SinkPerClass, unittest.TestCase):
    def setUp(self):
        self.trees = []

    def tearDown(self):
        for tree in self.trees:
            tree.remove()

    def tree(self, passwd):
        tree = ServerTree(tempfile.mkdtemp(prefix="velnora-servers-"))
        self.trees.append(tree)
        if passwd is not None:
            tree.put("update/passwd", passwd, mode=0o600)
        bodies = list(BODIES)
        bodies[2] = tree.veskup
        for (name, _), body in zip(SETTINGS_FILES, bodies):
            tree.put(name, body)
        tree.bodies = bodies
        return tree

    # exchange - the smallest whole exchange of each server; its observations
    def exchange(self, server, link, tree):
        if server == "veskop":
            return link.send_settings(tree.bodies)
        if server == "veskgetop":
            return [ctype for ctype, _ in link.fetch_settings()]
        return [link.change_password(NEW)]

    def exchange_result(self, server):
        return {"veskop": [0] * 7, "veskgetop": [14] * 6, "veskpass": [0]}[server]

    def exchange_log(self, server):
        if server == "veskop":
            return b"".join(SAVED) + PICTURE_TABLE + PICTURE_COUNT % 0
        return PASSWORD_SAVED if server == "veskpass" else b""

    def expected_log(self, server, port, connected=True, version=VERSION, tail=b""):
        t = TEXTS[server]
        log = OPENING + t["title"] + DATE
        if t["trace"]:
            log += (BIND_OK % port if port else b"") + BEFORE_CLOSE + AFTER_CLOSE
        if not connected:
            return log
        if t["trace"]:
            log += ACCEPTED
        return log + t["host"] + SERVER_VERSION + MANAGER_VERSION % version + tail

    def run_case(self, server, case):
        tree = self.tree(case.passwd)
        held = None
        query = case.query
        port = first_free_port(5001)
        if case.busy:
            held = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            held.bind(("127.0.0.1", port))
            held.listen(1)
            port = first_free_port(port + 1) if not case.given else port
        if case.given:
            if not case.busy:
                port = first_free_port(6100)
            query = str(port)
        mails_before = len(self.sink.mails())
        run = start_as_web_server(program(server), tree.update, query, subreaper())
        seen = []
        try:
            if case.connect and run.port:
                with Link(run.port) as link:
                    seen = link.handshake(case.password, case.version)
                    if seen == [0, 0]:
                        seen += self.exchange(server, link, tree)
                    else:
                        rest, seconds = link.statuses_until_closed()
                        seen += rest
                        tree.closed_after = seconds
            exits = run.finish(timeout=90)
        finally:
            run.kill()
            if held:
                held.close()
        mails = self.sink.mails()[mails_before:]
        return tree, port, run.reply, seen, exits, mails

    def check_passwd(self, tree, expected):
        if expected == "hash of new":
            self.assertTrue(tree.passwd().startswith(b"$"), tree.passwd())
            self.assertTrue(crypt_matches(NEW, tree.passwd()))
        elif expected == "empty, created":
            self.assertEqual(len(tree.passwd()), 7)
            self.assertEqual(tree.passwd()[:1], b"\0")
        else:
            self.assertEqual(tree.passwd(), expected)
        self.assertEqual(tree.passwd_mode(), 0o600)

    def test_connected_rows(self):
        hashed = crypt_hash(CLEAR)
        rows = [
            # case, handshake answers, log after the manager's version, passwd afterwards
            (Case("free port"), "ok", None),
            (Case("busy port", busy=True), "ok", None),
            (Case("port given", given=True), "ok", None),
            (Case("wrong version", version=b"2.8.0"), "version", None),
            # a version text that would forge a log line stays on its own line
            (Case("version with a line break", version=b"2.8.0\r\nWersja serwera: 2.8.1\x7f"),
             "version", None),
            (Case("wrong password", password=b"zle"), "password", None),
            (Case("right password, hashed", passwd=hashed), "ok", hashed),
            (Case("fresh directory", passwd=None, password=b""), "fresh", "empty, created"),
        ]
        for server in SERVERS:
            for case, outcome, passwd_after in rows:
                with self.subTest(server=server, case=case.name):
                    tree, port, reply, seen, exits, mails = self.run_case(server, case)
                    self.assertEqual(reply, port_reply(port))
                    trace = PASSWORD_LINE if TEXTS[server]["trace"] else b""
                    exit_status = "exit 0"
                    expected_mails = []
                    if outcome in ("ok", "fresh"):
                        self.assertEqual(seen, [0, 0] + self.exchange_result(server))
                        tail = (PASSWD_CREATED if outcome == "fresh" else b"") + trace
                        tail += self.exchange_log(server)
                        if server == "veskpass":
                            passwd_after = "hash of new"
                        elif passwd_after is None:
                            passwd_after = CLEAR
                    elif outcome == "version":
                        self.assertEqual(seen, [-1])
                        self.assertGreaterEqual(tree.closed_after, 1.5)
                        tail = MISMATCH + CATCH
                        passwd_after = CLEAR
                    else:
                        self.assertEqual(seen, [0, -1])
                        tail = trace + b"Error: " + WRONG_PASSWORD + b"\n"
                        if server == "veskpass":
                            tail += CATCH
                        exit_status = TEXTS[server]["exit_after_mail"]
                        expected_mails = [admin_mail(server, WRONG_PASSWORD)]
                        passwd_after = CLEAR
                    self.assertEqual(masked(tree.log_lines()),
                                     self.expected_log(server, port, version=escaped(case.version),
                                                       tail=tail))
                    self.assertEqual(tree.log_lines().count(SERVER_VERSION), 1)
                    self.check_passwd(tree, passwd_after)
                    self.assertEqual(exits, {"parent": "exit 0", "child": exit_status})
                    self.assertEqual([m["content"] for m in mails], expected_mails)
                    for m in mails:
                        self.assertEqual((m["mail_from"], m["rcpt_tos"]), (SENDER, [MAILTO]))

    def test_no_connection_within_the_alarm(self):
        # Six children wait their 30 seconds side by side: two per server, one
        # announced on a free port, one whose given port was taken ("ERR ERR ").
        held = []
        runs = []
        threads = []
        mails_before = len(self.sink.mails())
        try:
            for server in SERVERS:
                for given_busy in (False, True):
                    tree = self.tree(CLEAR)
                    query = ""
                    if given_busy:
                        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                        s.bind(("127.0.0.1", first_free_port(6200 + 10 * len(held))))
                        s.listen(1)
                        held.append(s)
                        query = str(s.getsockname()[1])
                    runs.append((server, given_busy, tree, query))
            results = {}

            def one(index, server, tree, query):
                run = start_as_web_server(program(server), tree.update, query, subreaper())
                try:
                    results[index] = (run.reply, run.port, run.finish(timeout=90))
                finally:
                    run.kill()

            for i, (server, _, tree, query) in enumerate(runs):
                threads.append(threading.Thread(target=one, args=(i, server, tree, query)))
                threads[-1].start()
            for t in threads:
                t.join(120)
        finally:
            for s in held:
                s.close()
        mails = self.sink.mails()[mails_before:]
        for i, (server, given_busy, tree, _) in enumerate(runs):
            with self.subTest(server=server, given_port_busy=given_busy):
                reply, port, exits = results[i]
                if given_busy:
                    self.assertEqual(reply, ERR_REPLY)
                else:
                    self.assertEqual(reply, port_reply(port))
                self.assertEqual(exits, {"parent": "exit 0", "child": "signal %d" % SIGALRM})
                self.assertEqual(masked(tree.log_lines()),
                                 self.expected_log(server, None if given_busy else port,
                                                   connected=False))
                self.assertEqual(tree.passwd(), CLEAR)
        self.assertEqual(mails, [])

    def test_unreadable_passwd_refuses_the_login(self):
        for server in SERVERS:
            with self.subTest(server=server):
                tree = self.tree(None)
                os.mkdir(tree.path("update/passwd"))
                before = len(self.sink.mails())
                run = start_as_web_server(program(server), tree.update, "", subreaper())
                try:
                    with Link(run.port) as link:
                        self.assertEqual(link.handshake(CLEAR), [0, -1])
                    exits = run.finish(timeout=90)
                finally:
                    run.kill()
                self.assertEqual(exits["child"], TEXTS[server]["exit_after_mail"])
                self.assertTrue(os.path.isdir(tree.path("update/passwd")))
                self.assertIn(b"Error: " + UNREADABLE_PASSWD + b"\n", b"".join(tree.log_lines()))
                self.assertEqual([m["content"] for m in self.sink.mails()[before:]],
                                 [admin_mail(server, UNREADABLE_PASSWD)])

    def test_every_port_taken_up_to_8999(self):
        # 9000 is the failure marker: announced as "ERR ERR " though it is bound.
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        if hard != resource.RLIM_INFINITY and hard < 4200:
            self.skipTest("cannot hold 4000 sockets")
        resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, 4200), hard))
        held = []
        try:
            for port in range(5001, 9000):
                s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                try:
                    s.bind(("127.0.0.1", port))
                except OSError:
                    s.close()
                    continue
                held.append(s)
            tree = self.tree(CLEAR)
            run = start_as_web_server(program("veskop"), tree.update, "", subreaper())
            try:
                self.assertEqual(run.reply, ERR_REPLY)
                with Link(9000) as link:
                    self.assertEqual(link.handshake(CLEAR), [0, 0])
                    self.assertEqual(link.send_settings(tree.bodies), [0] * 7)
                self.assertEqual(run.finish(timeout=90),
                                 {"parent": "exit 0", "child": "exit 0"})
            finally:
                run.kill()
        finally:
            for s in held:
                s.close()
            resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
        self.assertIn(BIND_OK % 9000, tree.log_lines())


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
