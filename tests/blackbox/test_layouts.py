"""test_layouts - the table-file packer other tests build their fixtures with.

Checks the packer against offsets written out here as numbers: the goods
header's promotion fields by type, the keyed records' ID/stamp order, the
file layout (header, slots, free slots) and the refusals of bad values.
"""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get("VELNORA_SRC", os.path.join(os.path.dirname(__file__), "..", "..")),
                                "tests", "pylib"))
import layouts as L  # noqa: E402


def word(data, at):
    return struct.unpack_from("<i", data, at)[0]


class Layouts(unittest.TestCase):
    def test_promotion_fields_of_type_three(self):
        h = L.pack("towarhdr", pth_promtitle=["", "", "", "t3"], pth_promtitle2=["", "", "", "u3"],
                   pth_promgif=["", "", "", "g3"], pth_prombutton=["", "", "", "b3"],
                   pth_promgif2=["", "", "", "h3"], pth_prombutton2=["", "", "", "c3"])
        for at, text in [(1616, b"t3"), (1856, b"u3"), (2156, b"g3"), (2476, b"b3"), (2796, b"h3"), (3116, b"c3")]:
            self.assertEqual(h[at:at + 3], text + b"\0", at)

    def test_itemsnum_and_keyed_prefix(self):
        cases = [
            ("towarhdr", "itemsnum", 12), ("branzahdr", "itemsnum", 4), ("happyklhdr", "LastUsedID", 12),
            ("happyklitem", "stamp", 4), ("happyklitem", "ID", 8),
            ("zamowienieitem", "ID", 4), ("zamowienieitem", "stamp", 8),
            ("elemzamitem", "pei_order", 12), ("towaritem", "pti_stan", 2368),
        ]
        for type_name, field, at in cases:
            data = L.pack(type_name, **{field: 0x1234567})
            self.assertEqual(word(data, at), 0x1234567, (type_name, field))
            self.assertEqual(L.unpack(type_name, data)[field], 0x1234567)

    def test_file_layout(self):
        data = L.table_file(30, {"SlaveVal": 9}, [{"phi_login": "ala"}, None, b"\x07" * 416], tail=b"xyz")
        self.assertEqual(len(data), 16 + 3 * 416 + 3)
        self.assertEqual([word(data, k) for k in (0, 4, 8, 12)], [30, 3, 9, 0])
        self.assertEqual(word(data, 16), 0)
        self.assertEqual(data[16 + 12:16 + 16], b"ala\0")
        self.assertEqual(data[16 + 416:16 + 832], struct.pack("<i", -10000) + bytes(412))
        self.assertEqual(L.record_offset("happykl", 2), 16 + 832)
        header, records = L.read_table_file(30, data)
        self.assertEqual(header["itemsnum"], 3)
        self.assertEqual([r["numid"] for r in records], [0, -10000, 0x07070707])
        self.assertEqual(L.new_table_file(10), struct.pack("<i", 10) + bytes(3196))

    def test_texts(self):
        rec = L.pack("firmitem", name="wpisane r\u0119cznie", pfi_dir=b"\xb1")
        self.assertEqual(rec[4:21], b"wpisane r\xeacznie\0\0")
        self.assertEqual(L.unpack("firmitem", rec)["pfi_dir"], b"\xb1")
        self.assertEqual(L.pack("towaritem", pti_rodzpl="01234012")[2336:2344], b"01234012")

    def test_refusals(self):
        with self.assertRaises(ValueError):
            L.pack("stanitem", numid=1, psi_stan=1 << 31)
        with self.assertRaises(ValueError):
            L.pack("happyklitem", phi_login="x" * 32)
        with self.assertRaises(TypeError):
            L.pack("happyklitem", login="x")
        with self.assertRaises(ValueError):
            L.table_file(80, records=[b"short"])


if __name__ == "__main__":
    unittest.main()
