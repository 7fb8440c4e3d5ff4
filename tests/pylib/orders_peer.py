"""orders_peer - the manager's side of the order exchange, for tests.

Written from the protocol text alone (standard library only), on
manager_peer.py (reaching the server, the handshake), kvpeer.py (one keyed
synchronisation as the proxy), chunkwire.py (framing) and layouts.py (record
layouts). Every integer is int32 little-endian.

After the handshake, in this order:
    1  the order synchronisation (orders, record code 70), then the "OKOK"
       exchange: the server sends the four bytes "OKOK" with no chunk
       header, the manager answers with the same four bytes
    2  the order-line synchronisation (order lines, code 80), then "OKOK"
    3  the server renumbers its files; the manager renumbers its own order
       lines: a line whose order reference (byte 12) names an order the
       manager took in step 1 gets that order's new key
    4  manager -> server: one stock table, a chunk of type 22: int32 count,
       int32 capacity, int32 step, then count entries {int32 goods slot,
       int32 stock}
    then the server closes the connection without a word.

    manager = Manager()                      empty order and order-line copies
    manager.orders, manager.lines            kvpeer.Store objects (70, 80)
    run = manager.collect(link, stock, now)  one exchange after link.handshake
        stock: [(slot, stock), ...], or stock_chunk=(type, payload) as sent
        stop=(phase, step): close the connection instead of sending that
        chunk; phase "orders" or "lines" with a kvpeer step name, "okok"
        with 1 or 2, or "stock" with None; collect then returns with
        run.stopped set
        hook(phase, step): called before each of those points (a test lets
        time pass or the shop act there)
    stock_payload(entries, count=None)       a type-22 payload
    order_files(cgi_dir)                     the live order files, checked
                                             whole (OrderFiles)

A run that breaks off before the manager has sent the new-key list of a
synchronisation is taken back on the manager's side (its copy returns to what
it held before that synchronisation): the server then still holds those
records under their temporary keys and offers them again next time. Once the
new-key list is sent, the server has everything it needs to finish that
synchronisation, and the manager keeps what it took.
"""

import collections
import copy
import os
import socket
import struct

import chunkwire
import kvpeer
import layouts

OKOK = b"OKOK"
STOCK_TYPE = 22
ORDER, LINE = 70, 80
ORDER_REF = 12  # byte offset of an order line's order reference

Run = collections.namedtuple("Run", "orders lines order_keys line_keys stopped")


def stock_payload(entries, count=None, capacity=10, step=10):
    """A stock table payload; count defaults to the number of entries."""
    entries = list(entries)
    head = chunkwire.ints(len(entries) if count is None else count, capacity, step)
    return head + b"".join(struct.pack("<ii", slot, stock) for slot, stock in entries)


class _Stop(Exception):
    pass


class Manager:
    """The manager's copies of the order and order-line tables."""

    def __init__(self, order_last_used=0, line_last_used=0):
        self.orders = kvpeer.Store(ORDER, last_used=order_last_used)
        self.lines = kvpeer.Store(LINE, last_used=line_last_used)

    def _sync(self, sock, store, now, phase, stop, hook):
        """one synchronisation; the Result, or None when it broke off (store taken back)."""
        before = copy.deepcopy(store.records), store.last_used

        def tamper(step, index, ctype, payload):
            if index == 0 and hook is not None:
                hook(phase, step)
            if stop == (phase, step):
                return None
            return ctype, payload

        try:
            return kvpeer.sync(sock, store, now, tamper=tamper)
        except (kvpeer.Stopped, chunkwire.LinkClosed, ConnectionError, socket.timeout):
            store.records, store.last_used = before
            return None

    def _okok(self, sock, which, stop, hook):
        if hook is not None:
            hook("okok", which)
        if stop == ("okok", which):
            _close(sock)
            return False
        try:
            if chunkwire.recv_exact(sock, 4) != OKOK:
                raise kvpeer.ProtocolError("the server's confirmation is not OKOK")
            sock.sendall(OKOK)
        except (chunkwire.LinkClosed, ConnectionError, socket.timeout):
            return False
        return True

    def _renumber_lines(self, keys):
        """the order references of the manager's lines, to the orders' new keys."""
        for k, (stamp, raw) in list(self.lines.records.items()):
            ref = struct.unpack_from("<i", raw, ORDER_REF)[0]
            if ref in keys:
                fixed = bytearray(raw)
                struct.pack_into("<i", fixed, ORDER_REF, keys[ref])
                self.lines.records[k] = (stamp, bytes(fixed))

    def collect(self, link, stock=(), now=0, stock_chunk=None, stop=None, hook=None):
        """one order exchange on a link that has passed the handshake."""
        sock = link.sock
        orders = self._sync(sock, self.orders, now, "orders", stop, hook)
        if orders is None:
            return Run(None, None, {}, {}, True)
        order_keys = {old: new for (old, _), (new, _) in zip(orders.insreq, orders.newkeys)}
        if not self._okok(sock, 1, stop, hook):
            return Run(orders, None, order_keys, {}, True)
        lines = self._sync(sock, self.lines, now, "lines", stop, hook)
        if lines is None:
            return Run(orders, None, order_keys, {}, True)
        line_keys = {old: new for (old, _), (new, _) in zip(lines.insreq, lines.newkeys)}
        self._renumber_lines(order_keys)
        if not self._okok(sock, 2, stop, hook):
            return Run(orders, lines, order_keys, line_keys, True)
        if hook is not None:
            hook("stock", None)
        if stop == ("stock", None):
            _close(sock)
            return Run(orders, lines, order_keys, line_keys, True)
        ctype, payload = stock_chunk or (STOCK_TYPE, stock_payload(stock))
        chunkwire.send_chunk(sock, ctype, payload)
        # Nothing more comes: the server closes once it has the table.
        try:
            rest = sock.recv(1)
        except (ConnectionError, socket.timeout):
            rest = b""
        if rest:
            raise kvpeer.ProtocolError("the server sent something after the stock table")
        return Run(orders, lines, order_keys, line_keys, False)


def _close(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


class TornFile(Exception):
    """An order file that is not whole."""


OrderFiles = collections.namedtuple("OrderFiles", "order_header line_header orders lines")


def _whole(code, data):
    """header and {ID: (slot, stamp, record dict)} of one keyed file, checked slot by slot."""
    t = layouts.TABLES[code]
    hsize = layouts.LAYOUTS[t.header].size
    rsize = layouts.LAYOUTS[t.record].size
    header, records = layouts.read_table_file(code, data)
    if header["id"] != code or len(data) != hsize + header["itemsnum"] * rsize:
        raise TornFile("table %d: header %r for %d bytes" % (code, header, len(data)))
    free = layouts.free_record(t.record)
    live = {}
    for slot, rec in enumerate(records):
        raw = data[hsize + slot * rsize:hsize + (slot + 1) * rsize]
        if rec["numid"] == slot:
            if rec["ID"] in live:
                raise TornFile("table %d: ID %d twice" % (code, rec["ID"]))
            live[rec["ID"]] = (slot, rec["stamp"], rec)
        elif raw != free:
            raise TornFile("table %d: slot %d neither live nor free" % (code, slot))
    return header, live


def order_files(cgi_dir):
    """The shop's order files, each slot live or free, every line's order on file."""
    found = []
    for name in ("zamowienia/data.zam", "zamowienia/elem.zam"):
        with open(os.path.join(cgi_dir, name), "rb") as f:
            found.append(f.read())
    order_header, orders = _whole(ORDER, found[0])
    line_header, lines = _whole(LINE, found[1])
    for k, (_, _, rec) in lines.items():
        if rec["pei_order"] not in orders:
            raise TornFile("line %d names order %d, which is not on file" % (k, rec["pei_order"]))
    return OrderFiles(order_header, line_header, orders, lines)
