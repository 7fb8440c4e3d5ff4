"""smtp_script - an SMTP server on 127.0.0.1:25 whose every reply a test
chooses, recording what the client did.

    with ScriptedSmtp(script) as srv:       # in a private network namespace
        ... run the program that mails ...
    srv.sessions                            # one Session per connection

A script is a function (stage, arg, session) -> reply, called for the
greeting (stage "greeting", arg ""), each command ("HELO", "MAIL", "RCPT",
"DATA", "QUIT", any other word upper-cased; arg the rest of the line) and
the end of the data (stage "data", arg the data as received). A reply is
bytes sent as they stand, a list of bytes sent one after another with a
pause between them, CLOSE (hang up without a word), or None for the usual
answer (220/250/354/221). After a 421 reply the server closes its side of
the connection, as a server does, and records what the client still sends
until it hangs up (Session.after_421): at most a QUIT is right.

Each Session records: helo (the HELO/EHLO argument), mail_from, rcpts (one
(address, reply code) per RCPT), data (bytes of each message accepted with
2xx, dot-stuffing undone), early (every command line that arrived before
the reply to the previous one was sent, the greeting included) and
commands (every command line, in order).

Before each reply the server waits a moment: a client that does not wait
for replies shows its next command within it. The wait is short, so a slow
machine can only hide a fault, never invent one.
"""
import select
import socket
import threading
import time

from port25 import Port25Server

CLOSE = object()
# how long the server listens for a command sent too early, and the pause
# inside a reply given as a list
LISTEN_EARLY = 0.05
PAUSE = 0.3

USUAL = {"greeting": b"220 scripted.test ESMTP\r\n", "QUIT": b"221 bye\r\n",
         "DATA": b"354 go ahead\r\n", "data": b"250 queued\r\n"}


class Session:
    def __init__(self):
        self.helo = None
        self.mail_from = None
        self.rcpts = []
        self.data = []
        self.early = []
        self.commands = []
        self.after_421 = []


class ScriptedSmtp(Port25Server):
    WAIT_FOR_TALKS = True

    def __init__(self, script=None):
        self.script = script or (lambda stage, arg, session: None)
        self.sessions = []
        self.lock = threading.Lock()

    def talk(self, conn):
        s = Session()
        with self.lock:
            self.sessions.append(s)
        conn.settimeout(30)
        try:
            _Dialogue(conn, s, self.script).run()
        finally:
            conn.close()


class _Dialogue:
    def __init__(self, conn, session, script):
        self.conn, self.s, self.script = conn, session, script
        self.buf = b""
        self.closed = False
        self.recorded = 0  # whole lines in buf already recorded as early

    def early(self):
        """records the lines that are here before the server has answered."""
        r, _, _ = select.select([self.conn], [], [], LISTEN_EARLY)
        if r and not self.closed:
            self.fill()
        lines = self.buf.split(b"\r\n")[:-1]
        self.s.early.extend(l for l in lines[self.recorded:] if l)
        self.recorded = len(lines)

    def fill(self):
        got = self.conn.recv(65536)
        if not got:
            self.closed = True
        self.buf += got
        return got

    def line(self):
        while b"\r\n" not in self.buf:
            if not self.fill():
                return None
        line, self.buf = self.buf.split(b"\r\n", 1)
        self.recorded = max(0, self.recorded - 1)
        return line

    def answer(self, stage, arg):
        """the script's reply sent; False when the dialogue ends here."""
        self.early()
        reply = self.script(stage, arg, self.s)
        if reply is CLOSE:
            return False
        if reply is None:
            reply = USUAL.get(stage, b"250 ok\r\n")
        parts = reply if isinstance(reply, list) else [reply]
        for i, part in enumerate(parts):
            if i:
                time.sleep(PAUSE)
                self.early()
            self.conn.sendall(part)
        last = parts[-1].rstrip(b"\r\n").split(b"\r\n")[-1]
        self.code = int(last[:3])
        if self.code == 421:
            self.closing()
            return False
        return True

    def closing(self):
        """the server's side closed; the client's last words recorded."""
        self.conn.shutdown(socket.SHUT_WR)
        while True:
            line = self.line()
            if line is None:
                return
            self.s.after_421.append(line)

    def run(self):
        if not self.answer("greeting", b""):
            return
        while True:
            line = self.line()
            if line is None:
                return
            self.s.commands.append(line)
            word, _, arg = line.partition(b" ")
            stage = word.upper().decode("latin-1")
            if stage in ("HELO", "EHLO"):
                self.s.helo = arg.decode("latin-1")
            elif stage == "MAIL":
                self.s.mail_from = arg.decode("latin-1")
            if not self.answer(stage, arg):
                return
            if stage == "RCPT":
                self.s.rcpts.append((arg.decode("latin-1"), self.code))
            elif stage == "QUIT":
                return
            elif stage == "DATA" and self.code == 354:
                data = self.data()
                if data is None or not self.answer("data", data):
                    return
                if 200 <= self.code < 300:
                    self.s.data.append(data)

    def data(self):
        while b"\r\n.\r\n" not in b"\r\n" + self.buf:
            if not self.fill():
                return None
        raw, self.buf = (b"\r\n" + self.buf).split(b"\r\n.\r\n", 1)
        self.recorded = 0
        lines = raw[2:].split(b"\r\n") if raw else []
        return b"".join((l[1:] if l.startswith(b".") else l) + b"\r\n" for l in lines)
