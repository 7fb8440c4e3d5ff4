"""kvpeer - the manager's side of the keyed-record synchronisation, for tests.

Written from the protocol text alone (never from the C++), on chunkwire.py's
framing and layouts.py's record layouts. It keeps its own copy of one keyed
table (a Store) and plays the proxy against the server's slave over a real
socket. Every integer is int32 little-endian.

The run, in order (the slave starts):
    1  slave -> peer   type 2, 4 bytes: the slave's SlaveVal S
    2  peer -> slave   type 2, 4 bytes: the peer's value P (above every stamp
                       it holds, not below `now`)
    3  slave -> peer   type 20: every live {K, V} of the slave
    4  peer -> slave   type 20: delete list      (slave-only, V < S)
    5  peer -> slave   type 20: update list      (both, slave's V < peer's V),
                       then one record chunk per entry
    6  peer -> slave   type 20: insert list      (peer-only, V > S), then records
    7  peer -> slave   type 20: fetch list       (both, peer's V < slave's V);
                       the slave answers with one record chunk per entry
    8  peer -> slave   type 20: insert-request list (slave-only, V > S);
                       the slave answers with its records, which the peer
                       stores under new keys of its own
    9  peer -> slave   type 20: new-key list, {new key, requested V} per request
    last: the peer deletes its peer-only records with V < S.
A type-20 payload: int32 count, int32 capacity, int32 step, then count
{K, V} pairs. Records travel as chunks of the table's code (30 club member,
70 order, 80 order line) holding the whole record. Stamps equal to S on one
side only move nothing ("strange"); equal stamps on both sides move nothing.

    store = Store(30, last_used=0)
    store.put(key, stamp, **fields) / store.put(key, stamp, raw=bytes)
    store.body(key), store.fields(key), store.view()
    Store.from_table_file(code, data)           the manager's copy from a file image
    result = sync(sock, store, now)             one whole run; returns a Result
    file_view(code, data)                       {key: (stamp, body)} of a table file

`view()` and `file_view()` give {key: (stamp, body)} where body is the record
without its first 12 bytes (numid, ID and stamp in either order), so the two
sides' records compare directly.

Fault injection for tests: sync(..., adjust=f) lets f change the plan (a dict
of lists of (K, V) pairs, keys "delete", "update", "insert", "fetch",
"insreq") before anything is sent; sync(..., tamper=f) passes every outgoing
chunk through f(step, index, ctype, payload), which returns (ctype, payload)
to send, or None to close the connection there (sync then raises Stopped).
Steps: "value", "delete", "update", "update-record", "insert",
"insert-record", "fetch", "insreq", "newkeys".
"""

import collections
import socket
import struct

import chunkwire
import layouts

VALUE_TYPE = 2
LIST_TYPE = 20
RECORD_TYPES = {30: "happyklitem", 70: "zamowienieitem", 80: "elemzamitem"}
PREFIX = 12  # numid, ID, stamp: the bytes the file sets itself

PAIR = struct.Struct("<ii")

Result = collections.namedtuple(
    "Result", "S P slave_table delete update insert fetch insreq newkeys owndelete "
              "strange_mine strange_his")


class Stopped(Exception):
    """The tamper hook closed the connection."""


class ProtocolError(Exception):
    """The slave sent something the protocol does not allow at that point."""


class Store:
    """The manager's copy of one keyed table: key -> (stamp, record bytes)."""

    def __init__(self, code, last_used=0):
        self.code = code
        self.rtype = RECORD_TYPES[code]
        self.size = layouts.LAYOUTS[self.rtype].size
        self.records = {}
        self.last_used = last_used

    @classmethod
    def from_table_file(cls, code, data):
        """The live records of a table file image, under their IDs."""
        header, recs = layouts.read_table_file(code, data)
        store = cls(code, last_used=header["LastUsedID"])
        hsize = layouts.LAYOUTS[layouts.TABLES[code].header].size
        for slot, rec in enumerate(recs):
            if rec["numid"] == slot:
                at = hsize + slot * store.size
                store.records[rec["ID"]] = (rec["stamp"], data[at:at + store.size])
        return store

    def put(self, key, stamp, raw=None, **fields):
        """Store a record under key: raw bytes, or packed from fields."""
        if raw is None:
            raw = layouts.pack(self.rtype, **fields)
        if len(raw) != self.size:
            raise ValueError("%s is %d bytes, got %d" % (self.rtype, self.size, len(raw)))
        self.records[key] = (stamp, bytes(raw))

    def record(self, key):
        """The record as the manager's file holds it: its own ID and stamp inside."""
        stamp, raw = self.records[key]
        return layouts.pack(self.rtype, base=raw, numid=0, ID=key, stamp=stamp)

    def body(self, key):
        return self.records[key][1][PREFIX:]

    def fields(self, key):
        return layouts.unpack(self.rtype, self.record(key))

    def view(self):
        return {k: (v[0], v[1][PREFIX:]) for k, v in self.records.items()}

    def value(self, now):
        """P: now, or the largest stamp + 1 when that is not below now."""
        top = max((v[0] for v in self.records.values()), default=0)
        return top + 1 if top >= now else now

    def new_key(self):
        """A master key above every key held and every key handed out."""
        k = max([self.last_used] + list(self.records)) + 1
        self.last_used = k
        return k


def file_view(code, data):
    """{key: (stamp, body)} of the live records of a table file image."""
    return Store.from_table_file(code, data).view()


def pack_list(pairs):
    """A type-20 payload: count, capacity, step, then the pairs."""
    pairs = list(pairs)
    cap = max(10, len(pairs))
    return chunkwire.ints(len(pairs), cap, 10) + b"".join(PAIR.pack(k, v) for k, v in pairs)


def unpack_list(ctype, payload):
    """The (K, V) pairs of a type-20 chunk; anything else is a ProtocolError."""
    if ctype != LIST_TYPE or len(payload) < 12:
        raise ProtocolError("expected a key list, got type %d of %d bytes" % (ctype, len(payload)))
    count = struct.unpack_from("<i", payload)[0]
    if count < 0 or len(payload) != 12 + 8 * count:
        raise ProtocolError("key list of %d bytes claims %d pairs" % (len(payload), count))
    return [PAIR.unpack_from(payload, 12 + 8 * i) for i in range(count)]


def plan(own, his, S):
    """The decisions of one run from the peer's and the slave's {K: V}."""
    out = {name: [] for name in ("delete", "update", "insert", "fetch", "insreq",
                                 "owndelete", "strange_mine", "strange_his")}
    for k in sorted(set(own) | set(his)):
        if k in own and k in his:
            if his[k] < own[k]:
                out["update"].append((k, own[k]))
            elif own[k] < his[k]:
                out["fetch"].append((k, own[k]))
        elif k in own:
            v = own[k]
            out["owndelete" if v < S else "insert" if v > S else "strange_mine"].append((k, v))
        else:
            v = his[k]
            out["delete" if v < S else "insreq" if v > S else "strange_his"].append((k, v))
    return out


class _Link:
    """Outgoing chunks through the tamper hook; incoming ones checked."""

    def __init__(self, sock, tamper):
        self.sock = sock
        self.tamper = tamper

    def send(self, step, index, ctype, payload):
        if self.tamper is not None:
            changed = self.tamper(step, index, ctype, payload)
            if changed is None:
                try:
                    self.sock.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                self.sock.close()
                raise Stopped(step)
            ctype, payload = changed
        chunkwire.send_chunk(self.sock, ctype, payload)

    def send_list(self, step, pairs):
        self.send(step, 0, LIST_TYPE, pack_list(pairs))

    def recv_value(self):
        ctype, payload = chunkwire.recv_chunk(self.sock)
        if ctype != VALUE_TYPE or len(payload) != 4:
            raise ProtocolError("expected a value, got type %d of %d bytes" % (ctype, len(payload)))
        return chunkwire.unints(payload)[0]

    def recv_record(self, code, size):
        ctype, payload = chunkwire.recv_chunk(self.sock)
        if ctype != code or len(payload) != size:
            raise ProtocolError("expected record type %d of %d bytes, got type %d of %d"
                                % (code, size, ctype, len(payload)))
        return payload


def sync(sock, store, now, adjust=None, tamper=None):
    """One whole run as the manager, on a connected socket; the Result."""
    link = _Link(sock, tamper)
    S = link.recv_value()
    P = store.value(now)
    link.send("value", 0, VALUE_TYPE, chunkwire.ints(P))
    ctype, payload = chunkwire.recv_chunk(sock)
    slave_table = unpack_list(ctype, payload)
    decided = plan({k: v[0] for k, v in store.records.items()}, dict(slave_table), S)
    if adjust is not None:
        adjust(decided)

    link.send_list("delete", decided["delete"])
    for step in ("update", "insert"):
        link.send_list(step, decided[step])
        for i, (k, _) in enumerate(decided[step]):
            link.send(step + "-record", i, store.code, store.record(k))
    link.send_list("fetch", decided["fetch"])
    for k, _ in decided["fetch"]:
        store.put(k, now, raw=link.recv_record(store.code, store.size))
    link.send_list("insreq", decided["insreq"])
    newkeys = []
    k = None
    for _, v in decided["insreq"]:
        raw = link.recv_record(store.code, store.size)
        # Each new key is stored before the next is taken, so the next is
        # this one + 1: only the first needs a look at every key held.
        k = store.new_key() if k is None else k + 1
        store.last_used = k
        store.put(k, now, raw=raw)
        newkeys.append((k, v))
    link.send_list("newkeys", newkeys)
    for k, _ in decided["owndelete"]:
        del store.records[k]
    return Result(S, P, slave_table, decided["delete"], decided["update"], decided["insert"],
                  decided["fetch"], decided["insreq"], newkeys, decided["owndelete"],
                  decided["strange_mine"], decided["strange_his"])
