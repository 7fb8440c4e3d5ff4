"""The manager link's framing, written from the protocol text, for test peers.

One chunk on the stream: int32 size (payload bytes), int32 type, then the
payload; all integers 32-bit little-endian; chunks follow each other with
nothing in between. Peers in the tests (the manager's side of every server
exchange, the synchronisation peer) build on these few functions only, so a
misreading in the C++ chunk code cannot be shared by the peer.
"""
import socket
import struct

HEADER = struct.Struct("<ii")


class LinkClosed(Exception):
    """The other side closed the connection before a whole chunk arrived."""


def recv_exact(sock, n):
    """Exactly n bytes from sock, or LinkClosed."""
    parts = []
    while n > 0:
        part = sock.recv(min(n, 1 << 20))
        if not part:
            raise LinkClosed("connection closed with %d bytes missing" % n)
        parts.append(part)
        n -= len(part)
    return b"".join(parts)


def send_chunk(sock, ctype, payload=b""):
    """One chunk of the given type; payload is bytes."""
    sock.sendall(HEADER.pack(len(payload), ctype) + bytes(payload))


def recv_chunk(sock, limit=256 << 20):
    """(type, payload) of the next chunk; a size outside 0..limit is an error."""
    size, ctype = HEADER.unpack(recv_exact(sock, HEADER.size))
    if size < 0 or size > limit:
        raise ValueError("chunk size %d out of range" % size)
    return ctype, recv_exact(sock, size)


def ints(*values):
    """The little-endian int32 words of values, as one payload."""
    return struct.pack("<%di" % len(values), *values)


def unints(payload):
    """The payload read as little-endian int32 words (whole words only)."""
    n = len(payload) // 4
    return list(struct.unpack("<%di" % n, payload[: 4 * n]))


def connect(port, host="127.0.0.1", timeout=30.0):
    """A TCP connection to a server's announced port."""
    sock = socket.create_connection((host, port), timeout=timeout)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    return sock
