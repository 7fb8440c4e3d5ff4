"""The settings exchanges and the password change, driven by the manager's
side (tests/pylib/manager_peer.py) over real TCP against the built servers,
each started as a web server starts it and reaped by the subreaper driver.

Settings files travel as they are, page parts are converted between
Windows-1250 (the manager) and ISO-8859-2 (the shop), pictures land under
the upload record's page directory and nowhere else, and the manager
password is kept as a crypt(3) hash. Runs in a private network namespace.
"""
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "pylib"))

from manager_peer import (T_EMPTY, T_PATH, T_PATH_COUNT, T_PLAIN, Link,  # noqa: E402
                          start_as_web_server)
import chunkwire  # noqa: E402
from netns import enter_private_network  # noqa: E402
from servertree import (CATCH, NOT_SAVED, PICTURE_SAVED, SAVED, SETTINGS_FILES,  # noqa: E402
                        ServerTree, cgi_dir, crypt_matches, fatal, program, subreaper)

NETNS_MARK = "VELNORA_SERVER_SETTINGS_NETNS"
PASSWORD = b"tajne"
# The six letters the two code pages place differently, and a few they share.
POLISH_WIN = "Śźśź Ąą łóżę".encode("cp1250")
POLISH_ISO = "Śźśź Ąą łóżę".encode("iso-8859-2")


def plain_mode():
    """0644 less this process's umask, which the servers it starts inherit."""
    mask = os.umask(0)
    os.umask(mask)
    return 0o644 & ~mask


class SettingsExchanges(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-settings-"))
        self.tree.put("update/passwd", PASSWORD, mode=0o600)

    def tearDown(self):
        self.tree.remove()

    def serve(self, server, exchange, password=PASSWORD):
        """one request: handshake, then exchange(link); (its result, exit statuses)."""
        run = start_as_web_server(program(server), self.tree.update, "", subreaper())
        try:
            self.assertIsNotNone(run.port, run.reply)
            with Link(run.port) as link:
                shake = link.handshake(password)
                result = exchange(link) if shake == [0, 0] else shake
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        return result, exits

    def settings_bodies(self, page=POLISH_WIN):
        veskup = self.tree.veskup
        return [bytes(range(256)) * 2 + b"\0" * 68, b"\x01\x00\xff" * 280, veskup,
                b"<b>" + page + b"</b>", b"\x9c" + page, page + b"\0"]

    def log_text(self):
        return b"".join(self.tree.log_lines())

    def test_settings_in_then_out(self):
        bodies = self.settings_bodies()
        # A file the manager sends is data: whatever mode the file it
        # replaces had, it gets 0644 less the umask, never executable.
        self.tree.put("net.ini", b"old", mode=0o755)
        result, exits = self.serve("veskop", lambda link: link.send_settings(bodies))
        self.assertEqual(result, [0] * 7)
        self.assertEqual(exits, {"parent": "exit 0", "child": "exit 0"})
        for (name, page_part), body in zip(SETTINGS_FILES, bodies):
            stored = self.tree.get(name)
            if page_part:
                expected = body.replace(POLISH_WIN, POLISH_ISO).replace(b"\x9c", b"\xb6")
                self.assertEqual(stored, expected, name)
            else:
                self.assertEqual(stored, body, name)
        for name, _ in SETTINGS_FILES:
            self.assertEqual(os.stat(self.tree.path(name)).st_mode & 0o7777, plain_mode(), name)
        self.assertEqual(sorted(os.listdir(self.tree.cgi)),
                         ["down.htx", "head.htx", "net.ini", "up.htx", "update", "vesk.ini"])
        for line in SAVED:
            self.assertEqual(self.log_text().count(line), 1)

        got, exits = self.serve("veskgetop", lambda link: link.fetch_settings())
        self.assertEqual(exits, {"parent": "exit 0", "child": "exit 0"})
        self.assertEqual(got, [(14, body) for body in bodies])

    def test_settings_out_of_a_fresh_installation(self):
        # Page parts that do not exist are created holding one zero byte;
        # settings records that do not exist travel as the empty "not read" chunk.
        got, exits = self.serve("veskgetop", lambda link: link.fetch_settings())
        self.assertEqual(exits["child"], "exit 0")
        veskup = self.tree.veskup
        self.assertEqual(got, [(T_PLAIN, b""), (T_PLAIN, b""), (14, veskup),
                               (14, b"\0"), (14, b"\0"), (14, b"\0")])
        for name in ("up.htx", "down.htx", "head.htx"):
            self.assertEqual(self.tree.get(name), b"\0")
        self.assertFalse(os.path.exists(self.tree.path("net.ini")))

    def test_settings_out_refused_by_the_manager(self):
        for name, _ in SETTINGS_FILES:
            self.tree.put(name, b"x") if name != "update/veskup.ini" else None
        got, exits = self.serve("veskgetop",
                                lambda link: (link.fetch_settings([0]),
                                              link.fetch_settings([-1]),
                                              link.statuses_until_closed()))
        self.assertEqual(exits["child"], "exit 0")
        refusal = "Manager nie potwierdził odbioru vesk.ini".encode("cp1250")
        self.assertTrue(self.log_text().endswith(fatal(refusal) + CATCH))

    def test_files_that_cannot_be_saved(self):
        for name, _ in SETTINGS_FILES[:2]:
            self.tree.put(name, b"kept")
        os.mkdir(self.tree.path("head.htx"))
        bodies = self.settings_bodies()
        bodies[0] = (T_PLAIN, b"not a file body")
        bodies[1] = b""
        bodies[2] = (T_EMPTY, b"")
        result, exits = self.serve("veskop", lambda link: link.send_settings(bodies))
        self.assertEqual(result, [-1, -1, -1, 0, 0, -1, 0])
        self.assertEqual(exits["child"], "exit 0")
        self.assertEqual(self.tree.get("net.ini"), b"kept")
        self.assertEqual(self.tree.get("vesk.ini"), b"")
        self.assertEqual(self.tree.get("update/veskup.ini"), self.tree.veskup)
        self.assertTrue(os.path.isdir(self.tree.path("head.htx")))
        log = self.log_text()
        for i in (0, 1, 2, 5):
            self.assertIn(NOT_SAVED[i], log)
        for i in (3, 4):
            self.assertIn(SAVED[i], log)
        leftovers = [n for d in (self.tree.cgi, self.tree.update) for n in os.listdir(d)
                     if n.startswith(".")]
        self.assertEqual(leftovers, [])

    def test_pictures_and_every_traversal_form(self):
        html = self.tree.html
        outside = os.path.join(self.tree.root, "evil.gif")
        pictures = [
            (b"gifs/brdat/a.gif", b"GIF89a brdat", 0),
            (b"../evil.gif", b"up one", -1),
            (b"gifs/../../evil.gif", b"up through", -1),
            (b"..\\evil.gif", b"backslash", -1),
            (os.fsencode(outside), b"absolute", -1),
            (b"\\" + os.fsencode(outside)[1:], b"absolute backslash", -1),
            (b"c:evil.gif", b"drive", -1),
            (b"gifs/\x01evil.gif", b"control byte", -1),
            (b"gifs/reklama/..", b"dot-dot last", -1),
            (b"gifs/nowhere/b.gif", b"no such directory", -1),
            (b"gifs/promocje/c.gif", b"GIF89a promocje", 0),
        ]
        result, exits = self.serve(
            "veskop", lambda link: link.send_settings(self.settings_bodies(),
                                                      [(n, c) for n, c, _ in pictures]))
        self.assertEqual(result, [0] * 7 + [s for _, _, s in pictures])
        self.assertEqual(exits["child"], "exit 0")
        for name, content in (("gifs/brdat/a.gif", b"GIF89a brdat"),
                              ("gifs/promocje/c.gif", b"GIF89a promocje")):
            with open(os.path.join(html, name), "rb") as f:
                self.assertEqual(f.read(), content)
        written = []
        for base, dirs, files in os.walk(self.tree.root):
            written += [os.path.join(base, f) for f in files if f.endswith(".gif")]
        self.assertEqual(sorted(written), [os.path.join(html, "gifs/brdat/a.gif"),
                                           os.path.join(html, "gifs/promocje/c.gif")])
        log = self.log_text()
        self.assertIn(b"%d plikow do odebrania\n" % len(pictures), log)
        self.assertIn(PICTURE_SAVED % os.fsencode(os.path.join(html, "gifs/brdat/a.gif")), log)

    def test_pictures_stay_in_the_pages_tree_and_never_run(self):
        html = self.tree.html
        program_bytes = b"#!/bin/sh\necho RAN\n"
        self.tree.put("vesk.exe", program_bytes, mode=0o755)
        with open(os.path.join(html, "gifs/brdat/old.gif"), "wb") as f:
            f.write(b"old")
        os.chmod(os.path.join(html, "gifs/brdat/old.gif"), 0o755)
        # a link to a directory outside the tree, one to a directory inside
        # it, and one in place of the final file
        elsewhere = os.path.join(self.tree.root, "elsewhere")
        os.mkdir(elsewhere)
        os.symlink(elsewhere, os.path.join(html, "gifs/away"))
        os.symlink(self.tree.cgi, os.path.join(html, "gifs/shop"))
        os.symlink(os.path.join(html, "gifs/promocje"), os.path.join(html, "gifs/promo"))
        os.symlink(os.path.join(self.tree.cgi, "vesk.exe"), os.path.join(html, "gifs/reklama/l.gif"))
        pictures = [
            (b"gifs/brdat/old.gif", b"GIF replaces 0755", 0),
            (b"gifs/away/x.gif", b"through a link out of the tree", -1),
            (b"gifs/shop/vesk.exe", b"through a link into the cgi directory", -1),
            (b"gifs/promo/p.gif", b"through a link inside the tree", 0),
            (b"gifs/reklama/l.gif", b"over a link to the program", 0),
        ]
        result, exits = self.serve(
            "veskop", lambda link: link.send_settings(self.settings_bodies(),
                                                      [(n, c) for n, c, _ in pictures]))
        self.assertEqual(result, [0] * 7 + [s for _, _, s in pictures])
        self.assertEqual(exits["child"], "exit 0")
        for rel, content in (("gifs/brdat/old.gif", b"GIF replaces 0755"),
                             ("gifs/promocje/p.gif", b"through a link inside the tree"),
                             ("gifs/reklama/l.gif", b"over a link to the program")):
            path = os.path.join(html, rel)
            self.assertFalse(os.path.islink(path), rel)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), content, rel)
            self.assertEqual(os.stat(path).st_mode & 0o7777, plain_mode(), rel)
        self.assertEqual(os.listdir(elsewhere), [])
        self.assertEqual(self.tree.get("vesk.exe"), program_bytes)
        self.assertEqual(os.stat(self.tree.path("vesk.exe")).st_mode & 0o7777, 0o755)

    def test_pictures_refused_when_the_page_directory_is_the_cgi_directory(self):
        # The manager pointed HTML_PATH at the shop's cgi directory (directly,
        # through a link, or below it) or at the web server's cgi root, where
        # another shop lives too: a "picture" named after a program or a
        # password file there is refused and the file stays as it was.
        program_bytes = b"#!/bin/sh\necho RAN\n"
        owned = b"#!/bin/sh\necho OWNED\n"
        for where in ("cgi-bin/cgi/", "link/", "cgi-bin/cgi/update/", "cgi-bin/"):
            with self.subTest(html=where):
                root = tempfile.mkdtemp(prefix="velnora-cgipages-")
                os.makedirs(cgi_dir(root))
                os.symlink(cgi_dir(root), os.path.join(root, "link"))
                other = os.path.join(root, "cgi-bin", "inny")
                os.makedirs(other)
                with open(os.path.join(other, "passwd"), "wb") as f:
                    f.write(b"tajne")
                self.tree.remove()
                self.tree = ServerTree(root, veskup={"HTML_PATH": os.path.join(root, where)})
                self.tree.put("update/passwd", PASSWORD, mode=0o600)
                self.tree.put("vesk.exe", program_bytes, mode=0o755)
                result, exits = self.serve("veskop", lambda link: link.send_settings(
                    self.settings_bodies(),
                    [(b"vesk.exe", owned), (b"nph-new.exe", owned), (b"baza/x.gif", owned),
                     (b"cgi/vesk.exe", owned), (b"inny/passwd", owned)]))
                self.assertEqual(result, [0] * 7 + [-1] * 5)
                self.assertEqual(exits["child"], "exit 0")
                self.assertEqual(self.tree.get("vesk.exe"), program_bytes)
                self.assertEqual(os.stat(self.tree.path("vesk.exe")).st_mode & 0o7777, 0o755)
                for rel in ("nph-new.exe", "update/nph-new.exe", "update/vesk.exe",
                            "baza/x.gif", "update/baza/x.gif"):
                    self.assertFalse(os.path.exists(self.tree.path(rel)), rel)
                self.assertEqual(sorted(os.listdir(other)), ["passwd"])
                with open(os.path.join(other, "passwd"), "rb") as f:
                    self.assertEqual(f.read(), b"tajne")
                self.assertEqual(sorted(os.listdir(self.tree.cgi_root)), ["cgi", "inny"])

    def test_a_path_table_holding_an_empty_answer_ends_the_exchange(self):
        # The table announces two names, the second an empty answer (type 0).
        def broken(link):
            found = []
            for body in self.settings_bodies():
                link.send(body)
                found.append(link.status())
            chunkwire.send_chunk(link.sock, T_PATH_COUNT, chunkwire.ints(2))
            chunkwire.send_chunk(link.sock, T_PATH, b"gifs/a.gif\0\0")
            chunkwire.send_chunk(link.sock, T_EMPTY, b"")
            rest, _ = link.statuses_until_closed()
            return found + rest
        result, exits = self.serve("veskop", broken)
        self.assertEqual(result, [0] * 7)
        self.assertEqual(exits["child"], "exit 0")
        self.assertTrue(self.log_text().endswith(CATCH))

    def test_connection_broken_during_the_files(self):
        def exchange(link):
            bodies = self.settings_bodies()
            found = []
            for body in bodies[:2]:
                link.send(body)
                found.append(link.status())
            return found
        result, exits = self.serve("veskop", exchange)
        self.assertEqual(result, [0, 0])
        self.assertEqual(exits["child"], "exit 0")
        text = ("Blad podczas odbierania danych.\nPrawdopodobnie nastąpisło rozłączenie. (5)"
                .encode("cp1250"))
        self.assertTrue(self.log_text().endswith(fatal(text) + CATCH))
        self.assertEqual(self.tree.get("vesk.ini"), self.settings_bodies()[1])


class PasswordChange(unittest.TestCase):
    def setUp(self):
        self.tree = ServerTree(tempfile.mkdtemp(prefix="velnora-password-"))

    def tearDown(self):
        self.tree.remove()

    def handshake(self, server, password):
        run = start_as_web_server(program(server), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                shake = link.handshake(password)
                if shake == [0, 0] and server == "veskgetop":
                    link.fetch_settings()
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        return shake, exits

    def change(self, old, body):
        run = start_as_web_server(program("veskpass"), self.tree.update, "", subreaper())
        try:
            with Link(run.port) as link:
                shake = link.handshake(old)
                status = link.change_password(body) if shake == [0, 0] else None
            exits = run.finish(timeout=90)
        finally:
            run.kill()
        self.assertEqual(exits["child"], "exit 0")
        return shake, status

    def test_new_password_replaces_the_old(self):
        self.assertEqual(self.change(b"", b"pierwsze\0"), ([0, 0], 0))
        first = self.tree.passwd()
        self.assertTrue(first.startswith(b"$"))
        self.assertTrue(crypt_matches(b"pierwsze", first))
        self.assertNotIn(b"pierwsze", first)
        self.assertEqual(self.tree.passwd_mode(), 0o600)
        self.assertEqual(self.change(b"pierwsze", b"drugie"), ([0, 0], 0))
        self.assertTrue(crypt_matches(b"drugie", self.tree.passwd()))
        self.assertNotEqual(self.tree.passwd()[:30], first[:30])  # a fresh salt
        self.assertEqual(self.handshake("veskgetop", b"drugie")[0], [0, 0])
        self.assertEqual(self.handshake("veskgetop", b"pierwsze"), ([0, -1],
                                                                    {"parent": "exit 0",
                                                                     "child": "exit 255"}))
        self.assertEqual(self.handshake("veskpass", b""), ([0, -1],
                                                           {"parent": "exit 0",
                                                            "child": "exit 0"}))
        log = b"".join(self.tree.log_lines())
        self.assertNotIn(b"pierwsze", log)
        self.assertNotIn(b"drugie", log)
        self.assertEqual(log.count(b"Operacja zmiany hasla zakonczona sukcesem.\n"), 2)

    def test_legacy_clear_password(self):
        self.tree.put("update/passwd", b"stare\0\0", mode=0o600)
        self.assertEqual(self.handshake("veskgetop", b"stare")[0], [0, 0])
        self.assertEqual(self.tree.passwd(), b"stare\0\0")
        self.assertEqual(self.change(b"stare", b"nowe"), ([0, 0], 0))
        self.assertTrue(crypt_matches(b"nowe", self.tree.passwd()))
        self.assertEqual(self.handshake("veskgetop", b"stare")[0], [0, -1])

    def test_refused_new_passwords_leave_the_file(self):
        self.tree.put("update/passwd", b"stare", mode=0o600)
        # A password whose text is empty would admit anyone: refused like
        # one that cannot be stored.
        cases = (("empty body", b""), ("not a file body", (T_PLAIN, b"nowe")),
                 ("type-2 body", (T_PLAIN, b"")), ("zero byte first", b"\0xyz"),
                 ("zero byte only", b"\0"), ("too long for crypt", b"x" * 600))
        for what, body in cases:
            with self.subTest(what):
                self.assertEqual(self.change(b"stare", body), ([0, 0], -1))
                self.assertEqual(self.tree.passwd(), b"stare")
                self.assertEqual(self.tree.passwd_mode(), 0o600)
        self.assertEqual(self.handshake("veskgetop", b"")[0], [0, -1])
        log = b"".join(self.tree.log_lines())
        self.assertEqual(log.count(b"Blad podczas zapisu hasla\n"), len(cases))


if __name__ == "__main__":
    enter_private_network(__file__, NETNS_MARK)
    unittest.main()
