"""manager_peer - the shop owner's manager program, as the servers meet it.

Written from the protocol text alone (standard library only, chunk framing
from chunkwire.py), never from the servers' code, so the tests cannot share
a misreading with them.

Reaching a server:
    raw = request_http(web_port, "/cgi-bin/velnora/update/nph-veskop.exe", "5123")
        the whole reply of a GET through the web server, bytes as they arrived
    run = start_as_web_server(program, cwd, query="5123", subreaper=path)
        the program started as a web server starts a CGI program (CGI
        environment, the query as its argument, standard output as the reply;
        remote_addr= the requester's REMOTE_ADDR, 127.0.0.1 unless named,
        None for none)
        under the subreaper driver; run.reply, run.port, then run.finish()
        gives {"parent": "exit 0", "child": "exit 255"} once all have ended
    announced_port(raw)  the port of a "PORT<n>" reply, None for "ERR ERR "

One exchange over TCP (Link): the manager first sends the protocol version
as a file body and reads a status; then its password as a file body and
reads a status. Status chunks are type 11 with one int32 (0 or -1).
    link = Link(port)
    link.handshake(password, version=VERSION) -> [status, ...] (one or two)
    link.send_settings(bodies, pictures) -> statuses    (nph-veskop)
    link.fetch_settings(answers) -> [(type, payload)]   (nph-veskgetop)
    link.change_password(chunk) -> status               (nph-veskpass)
A body is bytes (sent as a file body, type 14) or a (type, payload) pair sent
as it stands.
"""

import os
import shutil
import socket
import subprocess
import tempfile
import time

import chunkwire
from chunkwire import recv_chunk, send_chunk

VERSION = b"2.8.1"
T_BODY = 14
T_STATUS = 11
T_PATH = 17
T_PATH_COUNT = -17
T_EMPTY = 0
T_PLAIN = 2

HTTP_HEAD = b"HTTP/1.0 200 OK\nContent-type: text/html\n\n"
ERR_REPLY = HTTP_HEAD + b"ERR ERR \n"


def port_reply(port):
    """the exact reply that announces port."""
    return HTTP_HEAD + b"PORT%d\n" % port


def announced_port(raw):
    """the port a reply announces, or None."""
    if raw == ERR_REPLY or not raw.startswith(HTTP_HEAD + b"PORT"):
        return None
    text = raw[len(HTTP_HEAD) + 4:]
    if not text.endswith(b"\n") or not text[:-1].isdigit():
        return None
    return int(text[:-1])


def request_http(web_port, path, query="", timeout=60):
    """a GET through the web server; the raw reply bytes."""
    target = path + ("?" + query if query else "")
    with socket.create_connection(("127.0.0.1", web_port), timeout=timeout) as s:
        s.sendall(b"GET " + target.encode("ascii") + b" HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n")
        parts = []
        while True:
            part = s.recv(65536)
            if not part:
                return b"".join(parts)
            parts.append(part)


def cgi_environment(program, query, remote_addr="127.0.0.1"):
    env = {k: os.environ[k] for k in ("PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
                                      "TZ") if k in os.environ}
    env.update({
        "GATEWAY_INTERFACE": "CGI/1.1",
        "SERVER_SOFTWARE": "manager_peer",
        "SERVER_NAME": "127.0.0.1",
        "SERVER_PORT": "80",
        "SERVER_PROTOCOL": "HTTP/1.0",
        "REQUEST_METHOD": "GET",
        "SCRIPT_NAME": "/cgi-bin/velnora/update/" + os.path.basename(program),
        "QUERY_STRING": query,
    })
    if remote_addr is not None:
        env["REMOTE_ADDR"] = remote_addr
    return env


class Started:
    """a server started as the web server would, under the subreaper."""

    def __init__(self, program, cwd, query, subreaper, remote_addr="127.0.0.1"):
        self._dir = tempfile.mkdtemp(prefix="velnora-peer-")
        self._status = os.path.join(self._dir, "status")
        self._stderr = open(os.path.join(self._dir, "stderr"), "w+b")
        # A query without "=" reaches the program as its arguments, split at "+".
        args = [] if (not query or "=" in query) else query.split("+")
        self.proc = subprocess.Popen([subreaper, self._status, program] + args, cwd=cwd,
                                     env=cgi_environment(program, query, remote_addr),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=self._stderr)
        self.reply = self.proc.stdout.read()
        self.proc.stdout.close()
        self.port = announced_port(self.reply)

    def finish(self, timeout=60):
        """waits for every process; {"parent": ..., "child": ...}."""
        self.proc.wait(timeout=timeout)
        found = {}
        with open(self._status) as f:
            for line in f:
                who, rest = line.strip().split(" ", 1)
                found[who] = rest
        self._stderr.seek(0)
        self.stderr = self._stderr.read()
        self._cleanup()
        return found

    def kill(self):
        """ends the subreaper if a test gave up on it; removes its files."""
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._cleanup()

    def _cleanup(self):
        if not self._stderr.closed:
            self._stderr.close()
        shutil.rmtree(self._dir, ignore_errors=True)


def start_as_web_server(program, cwd, query="", subreaper=None, remote_addr="127.0.0.1"):
    return Started(program, cwd, query, subreaper, remote_addr)


def _chunk(body):
    return (T_BODY, body) if isinstance(body, (bytes, bytearray)) else body


class Link:
    """the manager's side of one connection to a server."""

    def __init__(self, port, timeout=30.0):
        self.sock = chunkwire.connect(port, timeout=timeout)

    def close(self):
        self.sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def send(self, body):
        ctype, payload = _chunk(body)
        send_chunk(self.sock, ctype, payload)

    def status(self):
        """one status chunk's word."""
        ctype, payload = recv_chunk(self.sock)
        if ctype != T_STATUS or len(payload) != 4:
            raise ValueError("not a status chunk: type %d, %d bytes" % (ctype, len(payload)))
        return chunkwire.unints(payload)[0]

    def statuses_until_closed(self):
        """every status chunk until the server closes; the seconds it took."""
        found = []
        start = time.monotonic()
        while True:
            try:
                found.append(self.status())
            except (chunkwire.LinkClosed, ConnectionResetError):
                return found, time.monotonic() - start

    def handshake(self, password=b"", version=VERSION):
        """version, then (when it was accepted) password; the statuses read."""
        self.send(version)
        first = self.status()
        if first != 0:
            return [first]
        self.send(password)
        return [first, self.status()]

    def send_settings(self, bodies, pictures=()):
        """six files, the picture names, the pictures; every status read."""
        found = []
        for body in bodies:
            self.send(body)
            found.append(self.status())
        send_chunk(self.sock, T_PATH_COUNT, chunkwire.ints(len(pictures)))
        for name, _ in pictures:
            send_chunk(self.sock, T_PATH, name + b"\0\0")
        found.append(self.status())
        for _, content in pictures:
            self.send(content)
            found.append(self.status())
        return found

    def fetch_settings(self, answers=(0, 0, 0, 0, 0, 0)):
        """the six files, each answered with the given status."""
        got = []
        for answer in answers:
            got.append(recv_chunk(self.sock))
            send_chunk(self.sock, T_STATUS, chunkwire.ints(answer))
        return got

    def change_password(self, body):
        """the new password; the server's status."""
        self.send(body)
        return self.status()
