"""settings - packs and reads the three binary settings records for tests.

Written from the byte layouts alone, so that a test fixture and the C++ reader
cannot share one misreading of an offset.

    net_ini(PATH=..., URL=..., SKLEPINDEX=..., MAILSERVER=..., PMAILTO=...,
            MAXTOWKOSZ=0) -> 580 bytes                      ("net.ini", ASCII)
    vesk_ini(L_KOLUMN_BRANZ=..., ..., WALUTA=..., NAMES=[7 texts],
             NAMES1=[7 texts], CINFO=..., ...) -> 840 bytes ("vesk.ini", cp1250)
    veskup_ini(MAILTO=..., MAILSERVER=..., SERVER_IP_ADDR=...,
               HTML_PATH=...) -> 576 bytes                  ("veskup.ini", ASCII)
    read_net_ini(data), read_vesk_ini(data), read_veskup_ini(data) -> dict
    write_net_ini(path, **fields), write_vesk_ini(...), write_veskup_ini(...)

Texts are str (encoded in the record's code page) or bytes; a text longer
than its field less one byte raises ValueError. Unnamed fields are empty or 0.
Every text is zero-filled to its width. Readers take the bytes of a file (at
least the record's size), cut each text at its first zero byte and return
bytes for texts, int for integers, lists for NAMES/NAMES1.
"""

import struct

NET_SIZE = 580
VESK_SIZE = 840
VESKUP_SIZE = 576

# (field, offset, width); integers have width 4 and an "i" kind below.
NET_LAYOUT = [
    ("PATH", 0, 128),
    ("URL", 128, 128),
    ("SKLEPINDEX", 256, 64),
    ("MAILSERVER", 320, 128),
    ("PMAILTO", 448, 128),
    ("MAXTOWKOSZ", 576, 4),
]
NET_INTS = {"MAXTOWKOSZ"}

VESK_INT_FIELDS = [
    "L_KOLUMN_BRANZ", "WRILE", "WRSZER", "WRWYS", "BRSZER", "BRWYS", "TOWSZER",
    "TOWWYS", "TOWNSZER", "TOWNWYS", "MAXLENGTHINFO", "KWANT", "FLAG",
    "FLAG_CENA", "FLAG_HTML", "HTABLE",
]
VESK_COLOURS = [
    "CINFO", "CBACKINFO", "CNAME", "CBACKNAME", "CKOD", "CBACKKOD", "CHURT",
    "CBACKHURT", "CDETAL", "CBACKDETAL", "CHURTBRUTTO", "CBACKHURTBRUTTO",
    "CDETALBRUTTO", "CBACKDETALBRUTTO", "CTABLE", "CBACKT", "CFONTT", "CHEADER",
    "CFONTHEADER", "CBRANZA", "CBACKBRANZA", "CHEADERWIN", "CFONTHEADERWIN",
    "CBACKWIN", "CFONTWIN",
]
WALUTA_OFFSET, WALUTA_WIDTH = 64, 15
NAMES_OFFSET, NAMES1_OFFSET, CAPTION_WIDTH = 79, 359, 40
COLOUR_OFFSET, COLOUR_WIDTH = 639, 8

VESKUP_LAYOUT = [
    ("MAILTO", 0, 128),
    ("MAILSERVER", 128, 128),
    ("SERVER_IP_ADDR", 256, 64),
    ("HTML_PATH", 320, 256),
]


def _text(value, width, codepage):
    if isinstance(value, str):
        value = value.encode(codepage)
    if len(value) > width - 1:
        raise ValueError("text of %d bytes does not fit a field of %d" % (len(value), width))
    return value.ljust(width, b"\0")


def _cut(raw):
    return raw.split(b"\0", 1)[0]


def _check(fields, known):
    unknown = set(fields) - set(known)
    if unknown:
        raise TypeError("unknown settings fields: %s" % ", ".join(sorted(unknown)))


def _pack_texts(layout, ints, fields, size, codepage):
    _check(fields, [name for name, _, _ in layout])
    data = bytearray(size)
    for name, offset, width in layout:
        if name in ints:
            struct.pack_into("<i", data, offset, fields.get(name, 0))
        else:
            data[offset:offset + width] = _text(fields.get(name, b""), width, codepage)
    return bytes(data)


def _read_texts(layout, ints, data, size):
    if len(data) < size:
        raise ValueError("record of %d bytes is shorter than %d" % (len(data), size))
    out = {}
    for name, offset, width in layout:
        if name in ints:
            out[name] = struct.unpack_from("<i", data, offset)[0]
        else:
            out[name] = _cut(bytes(data[offset:offset + width]))
    return out


def net_ini(**fields):
    """The 580 bytes of "net.ini"."""
    return _pack_texts(NET_LAYOUT, NET_INTS, fields, NET_SIZE, "ascii")


def veskup_ini(**fields):
    """The 576 bytes of "veskup.ini"."""
    return _pack_texts(VESKUP_LAYOUT, set(), fields, VESKUP_SIZE, "ascii")


def vesk_ini(**fields):
    """The 840 bytes of "vesk.ini"; NAMES and NAMES1 are lists of up to 7 texts."""
    _check(fields, VESK_INT_FIELDS + ["WALUTA", "NAMES", "NAMES1"] + VESK_COLOURS)
    data = bytearray(VESK_SIZE)
    for i, name in enumerate(VESK_INT_FIELDS):
        struct.pack_into("<i", data, 4 * i, fields.get(name, 0))
    data[WALUTA_OFFSET:WALUTA_OFFSET + WALUTA_WIDTH] = _text(
        fields.get("WALUTA", b""), WALUTA_WIDTH, "cp1250")
    for key, base in (("NAMES", NAMES_OFFSET), ("NAMES1", NAMES1_OFFSET)):
        captions = list(fields.get(key, []))
        if len(captions) > 7:
            raise ValueError("%s holds 7 captions" % key)
        captions += [b""] * (7 - len(captions))
        for i, caption in enumerate(captions):
            at = base + CAPTION_WIDTH * i
            data[at:at + CAPTION_WIDTH] = _text(caption, CAPTION_WIDTH, "cp1250")
    for i, name in enumerate(VESK_COLOURS):
        at = COLOUR_OFFSET + COLOUR_WIDTH * i
        data[at:at + COLOUR_WIDTH] = _text(fields.get(name, b""), COLOUR_WIDTH, "cp1250")
    return bytes(data)


def read_net_ini(data):
    return _read_texts(NET_LAYOUT, NET_INTS, data, NET_SIZE)


def read_veskup_ini(data):
    return _read_texts(VESKUP_LAYOUT, set(), data, VESKUP_SIZE)


def read_vesk_ini(data):
    if len(data) < VESK_SIZE:
        raise ValueError("record of %d bytes is shorter than %d" % (len(data), VESK_SIZE))
    data = bytes(data)
    out = {}
    for i, name in enumerate(VESK_INT_FIELDS):
        out[name] = struct.unpack_from("<i", data, 4 * i)[0]
    out["WALUTA"] = _cut(data[WALUTA_OFFSET:WALUTA_OFFSET + WALUTA_WIDTH])
    for key, base in (("NAMES", NAMES_OFFSET), ("NAMES1", NAMES1_OFFSET)):
        out[key] = [_cut(data[base + CAPTION_WIDTH * i:base + CAPTION_WIDTH * (i + 1)])
                    for i in range(7)]
    for i, name in enumerate(VESK_COLOURS):
        at = COLOUR_OFFSET + COLOUR_WIDTH * i
        out[name] = _cut(data[at:at + COLOUR_WIDTH])
    return out


def _write(path, data):
    with open(path, "wb") as f:
        f.write(data)
    return data


def write_net_ini(path, **fields):
    return _write(path, net_ini(**fields))


def write_vesk_ini(path, **fields):
    return _write(path, vesk_ini(**fields))


def write_veskup_ini(path, **fields):
    return _write(path, veskup_ini(**fields))


# The last colour ends one byte before the record does.
assert COLOUR_OFFSET + COLOUR_WIDTH * len(VESK_COLOURS) == VESK_SIZE - 1
assert NAMES1_OFFSET == NAMES_OFFSET + 7 * CAPTION_WIDTH
assert COLOUR_OFFSET == NAMES1_OFFSET + 7 * CAPTION_WIDTH
