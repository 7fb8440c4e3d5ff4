#!/usr/bin/python3
"""make_seeds.py - writes the hand-made seeds of the fuzz targets that read
their input through FuzzedDataProvider (numbers from the end of the input,
texts and the rest from its front), and the table-class corpus.

    python3 tests/fuzz/make_seeds.py      (from the repository root)

Each seed is named after what it reaches; running the script again writes
the same bytes. Seeds the fuzzers found themselves sit beside these under
their hash names."""

import os
import struct
import urllib.parse

SEEDS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")


class Input:
    """One provider input: texts from the front, numbers from the back."""

    def __init__(self):
        self.front = b""
        self.back = b""

    def number(self, value, lo, hi):
        """ConsumeIntegralInRange(lo, hi) giving value."""
        span, n, bytes_ = hi - lo, value - lo, []
        shift = 0
        while shift < 64 and (span >> shift) > 0:
            bytes_.append(n & 0xFF)
            n >>= 8
            shift += 8
        # the first byte taken is the highest
        self.back += bytes(reversed(bytes_))
        return self

    def int32(self, value):
        return self.number(value, -(2**31), 2**31 - 1)

    def boolean(self, value):
        return self.number(1 if value else 0, 0, 255)

    def text(self, data):
        """ConsumeRandomLengthString: a backslash doubled, then the end mark."""
        self.front += data.replace(b"\\", b"\\\\") + b"\\E"
        return self

    def rest(self, data):
        self.front += data
        return self

    def bytes(self):
        return self.front + self.back[::-1]


def form(fields):
    return urllib.parse.urlencode(fields, encoding="latin-1").encode()


def basket(header, lines):
    return struct.pack("<i", header) + b"".join(struct.pack("<4i", *l) for l in lines)


def write(target, name, data):
    folder = os.path.join(SEEDS, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


LONG = "W" * 600
PERSON = [("fklient", "12"), ("fnazwisko", "Jan"), ("fulica", "Polna"), ("fnr", "1"), ("fmiasto", "Lodz"),
          ("fkod", "90-001"), ("ftelefon", "42 1")]
CARDS = [
    ("card", [("ctyp", "Visa"), ("cnumer", "4111111111111111"), ("cdata", "12/30")]),
    ("card-long", [("ctyp", LONG), ("cnumer", LONG), ("cdata", LONG), ("femail", "a@b.pl")]),
    ("card-no-number", [("ctyp", "Visa"), ("cdata", "12/30")]),
    ("card-lines", [("ctyp", "Vi\r\nsa"), ("cnumer", "1%0D%0A2"), ("cdata", "\n")]),
]
NIPS = [
    ("vat", ["123", "456", "78", "90"]),
    ("vat-minus-one", ["-1", "0", "0", "0"]),
    ("vat-extremes", ["2147483647", "-2147483648", "2147483648", "99999999999"]),
    ("vat-text", ["abc", "", " 7", "0x10"]),
    ("vat-long", [LONG, LONG, LONG, LONG]),
]


def order_seeds():
    """order_fuzz: look numbers, the basket, the command, the posted body."""
    letters = "pufbqc"

    def seed(name, command, body, html=0, cena=0, head=-1, lines=((0, 1, 0, 0), (1, 2, 0, 0))):
        i = Input().number(cena, -1, 3).int32(html).text(basket(head, lines))
        i.number(letters.index(command), 0, 5).rest(body)
        write("order_fuzz", name, i.bytes())

    for name, card in CARDS:
        seed("person-" + name, "p", form(PERSON + card), html=0x80)
        seed("firm-" + name, "f", form(PERSON + card + [("frach", "Rachunek")]))
    for name, nips in NIPS:
        fields = PERSON + [("frach", "VAT")] + [("fnip%d" % k, v) for k, v in enumerate(nips)]
        seed("firm-" + name, "f", form(fields), html=0x1000)
        seed("firm-" + name + "-card", "f", form(fields + CARDS[0][1]), cena=1)
    seed("member-firm-vat", "b", form([("fklient", "12"), ("frach", "VAT")] + CARDS[0][1]), head=0)
    seed("member-firm-vat-long", "b", form([("fklient", "12"), ("frach", LONG)]), head=0, cena=2)
    for answer in ("Tak", "Nie", LONG):
        seed("print-question-" + answer[:5], "q", form([("fklient", "12"), ("fbutton", answer)]))
    for shown in ("-1", "0", "2147483647", "-2147483648"):
        seed("printout-after-" + shown, "c", form([("fklient", "12"), ("fnr", shown)]))


def table_class_seeds():
    """table_classes_fuzz: a picking byte, then the table file of the small shop."""
    picks = {10: 0, 20: 1, 40: 2, 50: 3, 2500: 7, 30: 11, 170: 15}
    for table_id, header, records in small_shop():
        if table_id not in picks:
            continue
        data = header + b"".join(records)
        write("table_classes_fuzz", "shop-%d" % table_id, bytes([picks[table_id]]) + data)
        # a slot freed, and a count past the records the file holds
        if records:
            freed = struct.pack("<i", -10000) + records[0][4:]
            write("table_classes_fuzz", "shop-%d-freed" % table_id, bytes([picks[table_id]]) + header + freed)
            count_at = 12 if table_id == 10 else 4
            big = header[:count_at] + struct.pack("<i", 2**31 - 1) + header[count_at + 4:]
            write("table_classes_fuzz", "shop-%d-overcounted" % table_id,
                  bytes([picks[table_id]]) + big + records[0])


def small_shop():
    """The table files of a small shop, independent of the fuzz targets' own."""

    def rec(size, numid, *fields):
        b = bytearray(size)
        struct.pack_into("<i", b, 0, numid)
        for at, value in fields:
            if isinstance(value, int):
                struct.pack_into("<i", b, at, value)
            else:
                b[at:at + len(value)] = value
        return bytes(b)

    goods_hdr = bytearray(3200)
    struct.pack_into("<4i", goods_hdr, 0, 10, 0, 0, 3)
    goods_hdr[496:496 + 7] = b"Gotowka"
    goods_hdr[1916:1916 + 6] = b"p0.gif"
    goods = [rec(2372, i, (4, b"Towar"), (516, b"K1"), (580, 1000 + i), (588, i % 2), (596, i % 2),
                 (600, 2200), (1120, b"t%d.gif" % i), (2336, b"0")) for i in range(3)]
    groups = [rec(300, i, (4, b"Grupa"), (136, i - 1), (140, b"g%d.gif" % i)) for i in range(2)]
    firms = [rec(644, i, (4, b"Firma"), (324, b"f@x.pl"), (516, b"f%d" % i)) for i in range(2)]
    adverts = [rec(532, 0, (4, b"Baner"), (456, b"r0.gif"), (452, 1), (528, b"t"))]
    proms = [struct.pack("<4i", 0, 1, 0, 2000000000), struct.pack("<4i", 1, 7, 3, -1)]
    club = [rec(416, 0, (4, 1000), (8, 1), (12, b"jan"), (204, b"123"))]
    stock = [struct.pack("<2i", i, 10 - 6 * i) for i in range(3)]
    return [
        (10, bytes(goods_hdr), goods),
        (20, struct.pack("<5i", 20, 2, 0, 0, 2), groups),
        (40, struct.pack("<2i", 40, 2), firms),
        (50, struct.pack("<4i", 50, 1, 0, 0), adverts),
        (2500, struct.pack("<2i", 2500, 2), proms),
        (30, struct.pack("<4i", 30, 1, 5000, 3), club),
        (170, struct.pack("<2i", 170, 3), stock),
    ]


# the catalogue rows of shop_tables_fuzz in its order: firms, groups, goods,
# club, adverts, promotions, stock, orders, order lines (tests/fuzz/fuzz_shop.h)
TABLES = {"firm": (0, 8, 644), "branza": (1, 20, 300), "towar": (2, 3200, 2372), "happykl": (3, 16, 416),
          "reklama": (4, 16, 532), "prom": (5, 8, 16), "stan": (6, 8, 8), "zamowienie": (7, 16, 1696),
          "elemzam": (8, 16, 32)}


def shop_table_seeds():
    """shop_tables_fuzz: table changes, settings changes, basket, command, body."""
    commands = "012345689sxhiMNTWmntwdgpufbqcajKClkroze"

    def seed(name, command, body, changes=(), look=(), net=(), lines=((0, 1, 0, 0), (1, 2, 0, 0)), head=-1,
             word=b""):
        i = Input().number(len(changes), 0, 6)
        for table, kind, args in changes:
            index, hdrsize, recsize = TABLES[table]
            i.number(index, 0, 8).number(kind, 0, 2)
            if kind == 2:
                at, data = args
                i.number(at, 0, hdrsize - 1).text(data)
            else:
                slot = args[0]
                i.number(slot, 0, 120)
                if kind == 0:
                    keep, at, data = args[1:]
                    i.boolean(keep).number(at, 0, recsize - 1).text(data)
        for image, size in ((look, 840), (net, 580)):
            i.number(len(image), 0, 3)
            for at, data in image:
                i.number(at, 0, size - 1).text(data)
        i.boolean(lines is not None)
        if lines is not None:
            i.text(basket(head, lines))
        i.number(commands.index(command), 0, 38).text(word).rest(body)
        write("shop_tables_fuzz", name, i.bytes())

    client = [("fklient", "12")]
    for c in "12356s":
        seed("page-" + c, c, form(client))
    seed("card-of-goods", "3", form(client + [("ftowar", "0")]))
    seed("add-to-basket", "4", form(client + [("ftowar", "1"), ("fzamow", "2")]))
    seed("banner-goods", "d", b"", word=b"12_0")
    seed("order-person-card", "p", form(PERSON + CARDS[0][1]), look=[(56, struct.pack("<i", 0x10C0))])
    seed("order-firm-vat", "f", form(PERSON + [("frach", "VAT")] + [("fnip%d" % k, v) for k, v in
                                                                      enumerate(NIPS[2][1])]))
    seed("order-firm-vat-good", "f", form(PERSON + CARDS[1][1] + [("frach", "VAT")] +
                                          [("fnip%d" % k, v) for k, v in enumerate(NIPS[0][1])]))
    seed("print-question", "q", form(client + [("fbutton", "Tak")]))
    seed("printout", "c", form(client + [("fnr", "-1")]))
    seed("login", "j", form([("fnazwa", "jan"), ("fhaslo", "x")]))
    # the manager's changes: a goods record far past the end, freed slots,
    # header words, a firm without its folder, texts without terminators
    seed("goods-far", "5", form(client), changes=[("towar", 0, (40, True, 4, b"Daleko" * 60))],
         lines=((40, 1, 0, 0),))
    seed("goods-freed", "5", form(client), changes=[("towar", 1, (0,)), ("stan", 1, (2,))])
    seed("goods-header", "5", form(client), changes=[("towar", 2, (16, b"\xff" * 40)),
                                                     ("towar", 2, (1376, b"\x7f\xff\xff\xff" * 5))])
    seed("firm-bytes", "c", form(client + [("fnr", "-1")]), changes=[("firm", 0, (1, False, 0, b"\x01" * 644))])
    seed("groups-loop", "2", form(client + [("fbranze", "1")]),
         changes=[("branza", 0, (1, True, 136, struct.pack("<i", 1)))])
    seed("prom-expired", "m", b"", changes=[("prom", 0, (0, True, 4, struct.pack("<3i", 2, 1, -1)))])
    seed("advert-far", "1", b"", changes=[("reklama", 0, (9, True, 452, struct.pack("<i", 2**31 - 1)))])
    seed("member-order", "b", form(client + [("frach", "VAT")]), head=0,
         changes=[("happykl", 0, (0, True, 204, b"-2147483648-1234"))])
    seed("order-lines-far", "p", form(PERSON), changes=[("elemzam", 0, (60, True, 12, struct.pack("<i", 99)))])
    seed("look-extremes", "2", form(client), look=[(0, struct.pack("<16i", *([0] * 10 + [-1] * 6)))])
    seed("net-long-paths", "1", b"", net=[(0, b"p" * 580)])


def collection_seeds():
    """order_collection_fuzz: the order files, new keys and goods laid out as the
    synchronisation target's fixed files, then each of its whole-exchange
    seeds as what the manager sends; and the same with the files changed."""
    kv = os.path.join(SEEDS, "kvslave_fuzz")

    def layout(i, orders, lines, keys=None, marked=True, raw=None):
        for recs, is_lines in ((orders, False), (lines, True)):
            if raw is not None and is_lines:
                i.number(1, 0, 3).text(raw)
                continue
            i.number(2, 0, 3).number(len(recs), 0, 8).int32(5000).int32(3)
            for slot, (key, stamp, ref) in enumerate(recs):
                i.number(0 if key != -10000 else 1, 0, 2).int32(key).int32(stamp)
                if is_lines:
                    i.int32(ref).number(slot % 3, -2, 4).int32(2)
                else:
                    i.int32(ref)
        if keys is None:
            i.number(0, 0, 2)
        else:
            i.number(2, 0, 2).number(len(keys[0]), 0, 4).number(len(keys[1]), 0, 4)
            for old, new in keys[0] + keys[1]:
                i.int32(old).int32(new)
        i.boolean(marked)
        return i

    orders = [(2, 1000, 0), (-1, 6000, 0), (-2, 6000, 0)]
    lines = [(3, 1000, 2), (-5, 6000, -1), (-4, 6000, -2)]
    whole = []
    for name in sorted(os.listdir(kv)):
        with open(os.path.join(kv, name), "rb") as f:
            data = f.read()
        if data and data[0] % 5 == 4:
            whole.append((name, data))
    for n, (name, data) in enumerate(whole):
        write("order_collection_fuzz", "as-sync-" + name[:12], layout(Input(), orders, lines).rest(data[1:]).bytes())
        if n >= 4:
            continue
        variants = {
            "pending-keys": dict(keys=([(-1, 7), (-2, 8)], [(-5, 9)])),
            "unmarked": dict(marked=False),
            "raw-lines": dict(raw=b"\x50\x00\x00\x00" + b"\xff" * 40),
            "far-keys": dict(orders=[(2**31 - 1, -1, 0), (-2**31, 2**31 - 1, 0)],
                             lines=[(-1, 0, 2**31 - 1), (0, 0, -2**31)]),
        }
        for vname, v in variants.items():
            i = layout(Input(), v.get("orders", orders), v.get("lines", lines), v.get("keys"), v.get("marked", True),
                       v.get("raw"))
            write("order_collection_fuzz", vname + "-" + name[:12], i.rest(data[1:]).bytes())


if __name__ == "__main__":
    order_seeds()
    table_class_seeds()
    shop_table_seeds()
    collection_seeds()
