"""reset_peer - the manager's side of the reset and update exchanges.

Written from the protocol text alone (standard library only, on chunkwire.py's
framing, layouts.py's record layouts and kvpeer.py's club synchronisation),
never from the servers' code. After the handshake (manager_peer.Link) the
manager and the server exchange, in this order:

    1  S->M  checksums before the edits: type 12, six int32 (goods, groups,
             0, firms, advertisements, promotions)
    2  M->S  status (type 11): 0 when they equal the manager's own
    3-7      five edit lists (goods, groups, firms, advertisements,
             promotions): a type-7 head holding the count, then one chunk per
             edit: type 3 a whole record (written at the slot of its first
             field), type 4 an int32 slot (deleted), type 6 a whole header
    8  both  the club members' synchronisation (kvpeer.sync), then "OKOK":
             the server sends the four bytes, the manager answers the same
    9  S->M  checksums after the edits        10  M->S  status
    11-18    four picture passes (advertisements, goods, groups,
             promotions): the server's requests (type-7 count, then type-13
             names: name, zero, zero), the manager's bodies (type-7 count,
             then per request a type-14 body or an empty type-0 chunk)
    19 S->M  final status 0; the server closes

A table checksum is the remainder of the table file's bytes, read as one big
base-256 number, divided by 34833.

    manager = Manager(tables, club, pictures)
        tables: {"towar": image, "branza": ..., "firma": ..., "reklama": ...,
                 "prom": ...} the manager's own copies (file images, kept as
                 bytearrays and changed in place by its edits)
        club: a kvpeer.Store; pictures: {"reklama": {name: bytes}, "firmdat":
        ..., "brdat": ..., "promocje": ...}
    manager.edit(table, ("write", record) | ("delete", slot) | ("header", hdr))
        one edit to send, applied to the manager's own copy as the server
        applies it to its working copy
    report = manager.run(sock, server_before=None, now=..., stop=None)
        one whole exchange after the handshake; Report.crc_before,
        crc_after, requests {pass: [names]}, final status, club Result.
        server_before: the images the manager believes the server starts
        from (its checksums decide status 2; None accepts whatever arrives).
        stop=name closes the connection at that point instead of going on
        (names in STEPS)
    crc(image), checksums(images)
"""

import collections
import socket
import struct

import chunkwire
import kvpeer
import layouts

T_EMPTY = 0
T_WRITE = 3
T_DELETE = 4
T_HEADER = 6
T_COUNT = 7
T_STATUS = 11
T_CRC = 12
T_REQUEST = 13
T_BODY = 14

MODULUS = 34833
TABLE_ORDER = ("towar", "branza", "firma", "reklama", "prom")
TABLE_IDS = {"towar": 10, "branza": 20, "firma": 40, "reklama": 50, "prom": 2500}
PASSES = ("reklama", "firmdat", "brdat", "promocje")
STEPS = ("status1", "towar", "branza", "firma", "reklama", "prom", "club", "okok", "status2",
         "reklama-bodies", "firmdat-bodies", "brdat-bodies", "promocje-bodies")

Report = collections.namedtuple("Report", "crc_before crc_after requests final club")


class Stopped(Exception):
    """The peer closed the connection where the test asked it to."""


def crc(image):
    """The checksum of a table file image."""
    return int.from_bytes(image, "big") % MODULUS if image else 0


def checksums(images):
    """The six words of the checksum record for {table: image}."""
    c = [crc(images[name]) for name in TABLE_ORDER]
    return [c[0], c[1], 0, c[2], c[3], c[4]]


def _sizes(table):
    t = layouts.TABLES[TABLE_IDS[table]]
    return layouts.LAYOUTS[t.header].size, layouts.LAYOUTS[t.record].size


def _count_offset(table):
    return 12 if table == "towar" else 4


def apply_edit(table, data, edit):
    """one edit applied in place to a table file image (a bytearray), as the
    documented table operations apply it."""
    hsize, rsize = _sizes(table)
    at_count = _count_offset(table)
    free = layouts.free_record(layouts.TABLES[TABLE_IDS[table]].record)

    def put(slot, rec):
        count = struct.unpack_from("<i", data, at_count)[0]
        end = hsize + max(count, slot + 1) * rsize
        if len(data) < end:
            data.extend(bytes(end - len(data)))
        for gap in range(count, slot):  # a gap is filled with free slots
            data[hsize + gap * rsize:hsize + (gap + 1) * rsize] = free
        data[hsize + slot * rsize:hsize + (slot + 1) * rsize] = rec
        struct.pack_into("<i", data, at_count, max(count, slot + 1))

    kind, value = edit
    if kind == "write":
        put(struct.unpack_from("<i", value)[0], value)
    elif kind == "delete":
        if not (table == "firma" and value <= 0):  # the hand-entered firm stays
            put(value, free)
    elif kind == "header":
        head = bytearray(value)
        struct.pack_into("<i", head, 0, TABLE_IDS[table])
        struct.pack_into("<i", head, at_count, struct.unpack_from("<i", data, at_count)[0])
        data[:hsize] = head


def _edit_chunk(edit):
    kind, value = edit
    if kind == "write":
        return T_WRITE, value
    if kind == "delete":
        return T_DELETE, chunkwire.ints(value)
    if kind == "header":
        return T_HEADER, value
    return kind, value  # (type, payload) as it stands


class Manager:
    def __init__(self, tables, club, pictures):
        self.tables = {name: bytearray(image) for name, image in tables.items()}
        self.club = club
        self.pictures = {p: dict(pictures.get(p, {})) for p in PASSES}
        self.edits = {name: [] for name in TABLE_ORDER}

    def edit(self, table, edit):
        self.edits[table].append(edit)
        if edit[0] in ("write", "delete", "header"):
            apply_edit(table, self.tables[table], edit)

    def _close(self, sock, step):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        sock.close()
        raise Stopped(step)

    def _crc(self, sock):
        ctype, payload = chunkwire.recv_chunk(sock)
        if ctype != T_CRC or len(payload) != 24:
            raise ValueError("expected checksums, got type %d of %d bytes" % (ctype, len(payload)))
        return chunkwire.unints(payload)

    def _requests(self, sock):
        ctype, payload = chunkwire.recv_chunk(sock)
        if ctype != T_COUNT or len(payload) != 4:
            raise ValueError("expected a request count, got type %d" % ctype)
        names = []
        for _ in range(chunkwire.unints(payload)[0]):
            ctype, payload = chunkwire.recv_chunk(sock)
            if ctype != T_REQUEST or not payload.endswith(b"\0\0"):
                raise ValueError("expected a file request, got type %d" % ctype)
            names.append(payload[:-2])
        return names

    def run(self, sock, server_before=None, now=1800000000, stop=None, extra_bodies=()):
        def point(step):
            if stop == step:
                self._close(sock, step)

        before = self._crc(sock)
        point("status1")
        agree = server_before is None or before == checksums(server_before)
        chunkwire.send_chunk(sock, T_STATUS, chunkwire.ints(0 if agree else -1))
        for name in TABLE_ORDER:
            point(name)
            chunkwire.send_chunk(sock, T_COUNT, chunkwire.ints(len(self.edits[name])))
            for edit in self.edits[name]:
                chunkwire.send_chunk(sock, *_edit_chunk(edit))
        point("club")
        result = kvpeer.sync(sock, self.club, now)
        got = chunkwire.recv_exact(sock, 4)
        point("okok")
        sock.sendall(b"OKOK" if got == b"OKOK" else b"NONO")
        after = self._crc(sock)
        point("status2")
        chunkwire.send_chunk(sock, T_STATUS, chunkwire.ints(0))
        requests = {}
        for p in PASSES:
            names = self._requests(sock)
            requests[p] = names
            point(p + "-bodies")
            have = self.pictures[p]
            bodies = [(T_BODY, have[n]) if n in have else (T_EMPTY, b"") for n in names]
            if p == "reklama":
                bodies += list(extra_bodies)
            chunkwire.send_chunk(sock, T_COUNT, chunkwire.ints(len(bodies)))
            for ctype, payload in bodies:
                chunkwire.send_chunk(sock, ctype, payload)
        ctype, payload = chunkwire.recv_chunk(sock)
        final = chunkwire.unints(payload)[0] if ctype == T_STATUS and len(payload) == 4 else None
        return Report(before, after, requests, final, result)
