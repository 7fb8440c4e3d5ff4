"""layouts - packs and reads the shop's record table files for tests.

Written from the documented byte layouts alone, independently of the C++
structs, so that a test fixture and the code under test cannot share one
misreading of an offset. Every integer is int32 little-endian.

A table file is one header followed by fixed-size record slots; slot i lies at
header size + i * record size. A slot is live when its numid equals i, free
when its numid is -10000 (and every other byte 0).

    pack(type, base=None, **fields) -> bytes     one header or record
    unpack(type, data) -> dict                   every field by name
    free_record(type) -> bytes                   numid -10000, all else 0
    table_file(table, header=None, records=(), tail=b"") -> bytes
    write_table_file(path, table, header=None, records=(), tail=b"")
    read_table_file(table, data) -> (header dict, [record dict, ...])
    record_offset(table, slot) -> int
    new_table_file(table) -> bytes               what opening a missing file creates
    TABLES[id] / TABLES[name]                    the catalogue (Table tuples)
    LAYOUTS[type]                                the layouts (Layout tuples)

Field values: integers are int; texts are str (encoded in Windows-1250, the
code page of the manager's texts) or bytes (stored as given, e.g. ISO-8859-2
order texts); repeated fields (pth_cardnames, pti_rodztr, ...) take a list,
shorter lists leave the rest zero. A text must leave room for its zero byte,
except the character fields (pti_rodzpl, pre_linkkind) and the reserved
ranges, which take bytes up to their full width. Unknown field names raise
TypeError, oversize values ValueError. Unnamed fields stay 0 (or keep the
bytes of `base`).

In table_file, `table` is a table id (10, 20, ...) or name ("towar", ...);
the header's id defaults to the table id and its itemsnum to the number of
records; each record is a dict (numid defaults to its slot), bytes of the
record's size (used as they are) or None (a free slot). `tail` is appended
behind the last slot (bytes the table must ignore).

unpack returns int for integers, bytes cut at the first zero byte for texts,
the raw bytes for reserved ranges, and lists for repeated fields.
"""

import collections
import struct

FREE = -10000

Field = collections.namedtuple("Field", "name offset kind width count")
Layout = collections.namedtuple("Layout", "name size fields")
Table = collections.namedtuple(
    "Table", "id name header record shop_file picture_dir lock_file")

# kinds: "i" int32 (width 4), "s" zero-terminated text, "c" characters that
# may fill the whole width, "r" reserved bytes carried unchanged.


def _f(name, offset, kind, width=4, count=1):
    return Field(name, offset, kind, width, count)


_KEYED_HDR = [_f("id", 0, "i"), _f("itemsnum", 4, "i"),
              _f("SlaveVal", 8, "i"), _f("LastUsedID", 12, "i")]

_LAYOUT_LIST = [
    Layout("towarhdr", 3200, [
        _f("id", 0, "i"),
        _f("pth_checksum1", 4, "i"),
        _f("pth_checksum2", 8, "i"),
        _f("itemsnum", 12, "i"),
        _f("pth_rabat_prog", 16, "i", 4, 5),
        _f("pth_rabat_rabat", 36, "i", 4, 5),
        _f("pth_cardnames", 56, "s", 44, 10),
        _f("pth_rodzpl_names", 496, "s", 44, 5),
        _f("pth_rodztr_names", 716, "s", 44, 5),
        _f("pth_rodzpl_names2", 936, "s", 44, 5),
        _f("pth_rodztr_names2", 1156, "s", 44, 5),
        _f("pth_rodztr_rates", 1376, "i", 4, 5),
        _f("pth_reserved", 1396, "r", 40),
        _f("pth_promtitle", 1436, "s", 60, 4),
        _f("pth_promtitle2", 1676, "s", 60, 4),
        _f("pth_promgif", 1916, "s", 80, 4),
        _f("pth_prombutton", 2236, "s", 80, 4),
        _f("pth_promgif2", 2556, "s", 80, 4),
        _f("pth_prombutton2", 2876, "s", 80, 4),
        _f("pth_promnum", 3196, "i"),
    ]),
    Layout("towaritem", 2372, [
        _f("numid", 0, "i"),
        _f("name", 4, "s", 256),
        _f("name2", 260, "s", 256),
        _f("pri_code", 516, "s", 64),
        _f("pti_price", 580, "i"),
        _f("pti_price2", 584, "i"),
        _f("pti_branza", 588, "i"),
        _f("pti_imnum", 592, "i"),
        _f("pti_imfirm", 596, "i"),
        _f("pti_vat", 600, "i"),
        _f("pti_rabatklub", 604, "i"),
        _f("pti_info", 608, "s", 256),
        _f("pti_info2", 864, "s", 256),
        _f("pti_giffilename", 1120, "s", 192),
        _f("pti_namegif", 1312, "s", 192),
        _f("pti_namegif2", 1504, "s", 192),
        _f("pti_text1", 1696, "s", 80),
        _f("pti_text1_2", 1776, "s", 80),
        _f("pti_text2", 1856, "s", 80),
        _f("pti_text2_2", 1936, "s", 80),
        _f("pti_linktopage", 2016, "s", 128),
        _f("pti_mediafile", 2144, "s", 192),
        _f("pti_rodzpl", 2336, "c", 8),
        _f("pti_rodztr", 2344, "i", 4, 5),
        _f("pti_flags", 2364, "i"),
        _f("pti_stan", 2368, "i"),
    ]),
    Layout("branzahdr", 20, [
        _f("id", 0, "i"), _f("itemsnum", 4, "i"),
        _f("pgh_checksum1", 8, "i"), _f("pgh_checksum2", 12, "i"),
        _f("pgh_groupsnum", 16, "i"),
    ]),
    Layout("branzaitem", 300, [
        _f("numid", 0, "i"),
        _f("name", 4, "s", 64),
        _f("name2", 68, "s", 64),
        _f("pgi_order", 132, "i"),
        _f("pgi_parent", 136, "i"),
        _f("pgi_gif", 140, "s", 80),
        _f("pgi_gif2", 220, "s", 80),
    ]),
    Layout("firmhdr", 8, [_f("id", 0, "i"), _f("itemsnum", 4, "i")]),
    Layout("firmitem", 644, [
        _f("numid", 0, "i"),
        _f("name", 4, "s", 64),
        _f("pfi_name2", 68, "s", 64),
        _f("pfi_reserved", 132, "r", 192),
        _f("pfi_email", 324, "s", 64),
        _f("pfi_email2", 388, "s", 64),
        _f("pfi_phone", 452, "s", 32),
        _f("pfi_fax", 484, "s", 32),
        _f("pfi_dir", 516, "s", 128),
    ]),
    Layout("reklamahdr", 16, [
        _f("id", 0, "i"), _f("itemsnum", 4, "i"),
        _f("prh_ratio", 8, "i"), _f("prh_reserved", 12, "i"),
    ]),
    Layout("reklamaitem", 532, [
        _f("numid", 0, "i"),
        _f("name", 4, "s", 256),
        _f("pre_url", 260, "s", 64),
        _f("pre_alt", 324, "s", 128),
        _f("pre_towar", 452, "i"),
        _f("pre_gif", 456, "s", 64),
        _f("pre_position", 520, "i"),
        _f("pre_branza", 524, "i"),
        _f("pre_linkkind", 528, "c", 1),
        _f("pre_padding", 529, "r", 3),
    ]),
    Layout("promhdr", 8, [_f("id", 0, "i"), _f("itemsnum", 4, "i")]),
    Layout("promitem", 16, [
        _f("numid", 0, "i"), _f("ppi_towar", 4, "i"),
        _f("ppi_type", 8, "i"), _f("ppi_expiry", 12, "i"),
    ]),
    Layout("stanhdr", 8, [_f("id", 0, "i"), _f("itemsnum", 4, "i")]),
    Layout("stanitem", 8, [_f("numid", 0, "i"), _f("psi_stan", 4, "i")]),
    Layout("happyklhdr", 16, list(_KEYED_HDR)),
    Layout("happyklitem", 416, [
        _f("numid", 0, "i"),
        _f("stamp", 4, "i"),
        _f("ID", 8, "i"),
        _f("phi_login", 12, "s", 32),
        _f("phi_name", 44, "s", 128),
        _f("phi_password", 172, "s", 16),
        _f("phi_phone", 188, "s", 16),
        _f("phi_nip", 204, "s", 16),
        _f("phi_address", 220, "s", 196),
    ]),
    Layout("zamowieniehdr", 16, list(_KEYED_HDR)),
    Layout("zamowienieitem", 1696, [
        _f("numid", 0, "i"),
        _f("ID", 4, "i"),
        _f("stamp", 8, "i"),
        _f("pzi_nrlen", 12, "i"),
        _f("pzi_kind", 16, "s", 32),
        _f("pzi_date", 48, "i"),
        _f("pzi_rabat", 52, "i"),
        _f("pzi_rabatklub", 56, "i"),
        _f("pzi_netto", 60, "i"),
        _f("pzi_vat", 64, "i"),
        _f("pzi_transport", 68, "i"),
        _f("pzi_total", 72, "i"),
        _f("pzi_firm", 76, "i"),
        _f("pzi_member", 80, "i"),
        _f("pzi_name", 84, "s", 250),
        _f("pzi_address", 334, "s", 250),
        _f("pzi_phone", 584, "s", 30),
        _f("pzi_email", 614, "s", 64),
        _f("pzi_nip", 678, "s", 16),
        _f("pzi_card", 694, "s", 1002),
    ]),
    Layout("elemzamhdr", 16, list(_KEYED_HDR)),
    Layout("elemzamitem", 32, [
        _f("numid", 0, "i"), _f("ID", 4, "i"), _f("stamp", 8, "i"),
        _f("pei_order", 12, "i"), _f("pei_towar", 16, "i"),
        _f("pei_qty", 20, "i"), _f("pei_rodzpl", 24, "i"),
        _f("pei_rodztr", 28, "i"),
    ]),
]

LAYOUTS = {lay.name: lay for lay in _LAYOUT_LIST}

_TABLE_LIST = [
    Table(10, "towar", "towarhdr", "towaritem", "baza/dafault.dat", "gifs/firmdat/", None),
    Table(20, "branza", "branzahdr", "branzaitem", "baza/dafault.dag", "gifs/brdat/", None),
    Table(30, "happykl", "happyklhdr", "happyklitem", "baza/dafault.dak", None, "kl.lck"),
    Table(40, "firm", "firmhdr", "firmitem", "baza/dafault.daf", "gifs/firmdat/", None),
    Table(50, "reklama", "reklamahdr", "reklamaitem", "baza/dafault.dar", "gifs/reklama/", None),
    Table(70, "zamowienie", "zamowieniehdr", "zamowienieitem", "./zamowienia/data.zam", None, "zam.lck"),
    Table(80, "elemzam", "elemzamhdr", "elemzamitem", "./zamowienia/elem.zam", None, "elzam.lck"),
    Table(170, "stan", "stanhdr", "stanitem", "./baza/dafault.dam", None, "stan.lck"),
    Table(2500, "prom", "promhdr", "promitem", "baza/dafault.dan", "gifs/promocje/", None),
]

TABLES = {}
for _t in _TABLE_LIST:
    TABLES[_t.id] = _t
    TABLES[_t.name] = _t


def _self_check():
    # Catches a typing slip in the tables above: fields in order, no overlap,
    # nothing outside the type, and every byte of the type described.
    for lay in _LAYOUT_LIST:
        pos = 0
        for f in lay.fields:
            if f.offset != pos:
                raise AssertionError("%s.%s at %d, expected %d" % (lay.name, f.name, f.offset, pos))
            if f.kind == "i" and f.width != 4:
                raise AssertionError("%s.%s: int32 of width %d" % (lay.name, f.name, f.width))
            pos += f.width * f.count
        if pos != lay.size:
            raise AssertionError("%s covers %d of %d bytes" % (lay.name, pos, lay.size))


_self_check()


def _layout(type_name):
    try:
        return LAYOUTS[type_name]
    except KeyError:
        raise TypeError("unknown record type: %r" % (type_name,))


def _table(table):
    try:
        return TABLES[table]
    except KeyError:
        raise TypeError("unknown table: %r" % (table,))


def _encode(value, width, kind):
    if isinstance(value, str):
        value = value.encode("cp1250")
    if not isinstance(value, (bytes, bytearray)):
        raise TypeError("text field needs str or bytes, got %r" % (value,))
    room = width - 1 if kind == "s" else width
    if len(value) > room:
        raise ValueError("%d bytes do not fit a field of width %d" % (len(value), width))
    return bytes(value).ljust(width, b"\0")


def _put(buf, f, value):
    if f.count > 1:
        if not isinstance(value, (list, tuple)):
            raise TypeError("%s takes a list of %d values" % (f.name, f.count))
        if len(value) > f.count:
            raise ValueError("%s holds %d values, got %d" % (f.name, f.count, len(value)))
        items = list(value)
    else:
        items = [value]
    for k, item in enumerate(items):
        at = f.offset + k * f.width
        if f.kind == "i":
            if not -2**31 <= item < 2**31:
                raise ValueError("%s: %d does not fit an int32" % (f.name, item))
            struct.pack_into("<i", buf, at, item)
        else:
            buf[at:at + f.width] = _encode(item, f.width, f.kind)


def pack(type_name, base=None, **fields):
    """One header or record of the named type, as bytes."""
    lay = _layout(type_name)
    if base is None:
        buf = bytearray(lay.size)
    else:
        if len(base) != lay.size:
            raise ValueError("%s is %d bytes, base has %d" % (type_name, lay.size, len(base)))
        buf = bytearray(base)
    by_name = {f.name: f for f in lay.fields}
    unknown = set(fields) - set(by_name)
    if unknown:
        raise TypeError("unknown fields of %s: %s" % (type_name, ", ".join(sorted(unknown))))
    for name, value in fields.items():
        _put(buf, by_name[name], value)
    return bytes(buf)


def unpack(type_name, data):
    """Every field of one header or record, read from the start of data."""
    lay = _layout(type_name)
    if len(data) < lay.size:
        raise ValueError("%s needs %d bytes, got %d" % (type_name, lay.size, len(data)))
    out = {}
    for f in lay.fields:
        values = []
        for k in range(f.count):
            at = f.offset + k * f.width
            raw = bytes(data[at:at + f.width])
            if f.kind == "i":
                values.append(struct.unpack("<i", raw)[0])
            elif f.kind == "r":
                values.append(raw)
            else:
                values.append(raw.split(b"\0", 1)[0])
        out[f.name] = values if f.count > 1 else values[0]
    return out


def free_record(type_name):
    """A free slot as the table writes it: numid -10000, every other byte 0."""
    return pack(type_name, numid=FREE)


def record_offset(table, slot):
    """Offset of slot `slot` in the table's file."""
    t = _table(table)
    return LAYOUTS[t.header].size + slot * LAYOUTS[t.record].size


def new_table_file(table):
    """The bytes of a table file created by opening a missing file."""
    t = _table(table)
    return pack(t.header, id=t.id)


def table_file(table, header=None, records=(), tail=b""):
    """A whole table file: header, then one slot per entry of records."""
    t = _table(table)
    fields = {"id": t.id, "itemsnum": len(records)}
    fields.update(header or {})
    out = [pack(t.header, **fields)]
    size = LAYOUTS[t.record].size
    for slot, rec in enumerate(records):
        if rec is None:
            out.append(free_record(t.record))
        elif isinstance(rec, (bytes, bytearray)):
            if len(rec) != size:
                raise ValueError("slot %d: %s is %d bytes, got %d" % (slot, t.record, size, len(rec)))
            out.append(bytes(rec))
        else:
            rf = {"numid": slot}
            rf.update(rec)
            out.append(pack(t.record, **rf))
    out.append(bytes(tail))
    return b"".join(out)


def write_table_file(path, table, header=None, records=(), tail=b""):
    """Writes table_file(...) to path."""
    data = table_file(table, header, records, tail)
    with open(path, "wb") as f:
        f.write(data)
    return data


def read_table_file(table, data):
    """The header and the slots the header counts (as many as data holds)."""
    t = _table(table)
    hsize = LAYOUTS[t.header].size
    rsize = LAYOUTS[t.record].size
    header = unpack(t.header, data)
    count = max(0, header["itemsnum"])
    records = []
    for slot in range(count):
        at = hsize + slot * rsize
        if at + rsize > len(data):
            break
        records.append(unpack(t.record, data[at:at + rsize]))
    return header, records
