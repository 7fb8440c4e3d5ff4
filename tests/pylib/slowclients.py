"""slowclients - clients that send their request to a web server as slowly as
they like, and the shop processes they leave waiting.

    clients = [slow_body(port, path) for _ in range(40)] + [slow_header(port, path)]
    drive(clients, byte_every=20.0, limit=60.0)   # until all are closed, or limit
    c.opened, c.closed (time.monotonic()), c.answer (bytes the server sent)
    programs_running(paths) -> PIDs of processes running one of the programs

Contract: a slow client sends the start of its request at once (the whole
header and one body byte, or a part of the header), then one more byte every
`byte_every` seconds, and never anything else; it notes what the server
answers and when the server closes the connection. drive() returns when every
client is closed, or after `limit` seconds, having closed the rest itself.
Everything goes to 127.0.0.1 only.
"""

import os
import selectors
import socket
import time


class SlowClient:
    """one connection sending its request a byte at a time."""

    def __init__(self, port, start, rest):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.sock.sendall(start)
        self.sock.setblocking(False)
        self.rest = rest
        self.opened = time.monotonic()
        self.closed = None
        self.answer = b""

    def send_one(self):
        """send_one - the next byte, if the connection still stands."""
        if self.closed is None and self.rest:
            try:
                self.sock.send(self.rest[:1])
                self.rest = self.rest[1:]
            except OSError:
                self.ended()

    def read(self):
        """read - what the server sent; an end or an error closes the client."""
        try:
            data = self.sock.recv(4096)
        except BlockingIOError:
            return
        except OSError:
            data = b""
        if data:
            self.answer += data
        else:
            self.ended()

    def ended(self):
        """ended - notes when the connection came to its end."""
        if self.closed is None:
            self.closed = time.monotonic()


def slow_body(port, path, body=b"fklient=1&fbutton=" + b"x" * 100):
    """slow_body - a urlencoded POST whose header is whole and whose body comes
    a byte at a time."""
    head = (b"POST " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            b"Content-Type: application/x-www-form-urlencoded\r\n"
            b"Content-Length: %d\r\n\r\n" % len(body))
    return SlowClient(port, head + body[:1], body[1:])


def slow_header(port, path):
    """slow_header - a GET whose header line comes a byte at a time after 40."""
    head = (b"GET " + path.encode() + b" HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: "
            + b"y" * 60 + b"\r\n\r\n")
    return SlowClient(port, head[:40], head[40:])


def drive(clients, byte_every, limit):
    """drive - sends the slow bytes on time and reads until every client is closed."""
    selector = selectors.DefaultSelector()
    for c in clients:
        selector.register(c.sock, selectors.EVENT_READ, c)
    next_byte = time.monotonic() + byte_every
    end = time.monotonic() + limit
    open_ones = set(clients)
    while open_ones and time.monotonic() < end:
        timeout = max(0.0, min(next_byte, end) - time.monotonic())
        for key, _ in selector.select(timeout):
            key.data.read()
        if time.monotonic() >= next_byte:
            for c in open_ones:
                c.send_one()
            next_byte += byte_every
        for c in [c for c in open_ones if c.closed is not None]:
            selector.unregister(c.sock)
            open_ones.discard(c)
    selector.close()
    for c in clients:
        c.ended()
        c.sock.close()


def programs_running(paths):
    """programs_running - PIDs of the processes whose program is one of paths."""
    wanted = {os.path.realpath(p) for p in paths}
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                if os.readlink("/proc/%s/exe" % entry) in wanted:
                    pids.append(int(entry))
            except OSError:
                pass
    return pids
