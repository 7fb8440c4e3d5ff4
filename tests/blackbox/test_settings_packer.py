"""test_settings_packer - the test packer of the settings records against
the byte table of the three records.

Every other test that lays out "net.ini", "vesk.ini" or "veskup.ini" goes
through tests/pylib/settings.py; here its sizes and offsets are checked
against literal numbers, so the packer cannot drift from the record layouts
without a failure.
"""

import os
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.environ.get(
    "VELNORA_SRC", os.path.join(os.path.dirname(__file__), "..", "..")), "tests", "pylib"))

import settings  # noqa: E402


def field(data, offset, width):
    """The bytes of a text field up to its first zero byte."""
    return bytes(data[offset:offset + width]).split(b"\0", 1)[0]


class NetRecord(unittest.TestCase):
    def test_fields_stand_at_their_offsets(self):
        data = settings.net_ini(PATH="/cgi-bin/s/", URL="http://h/", SKLEPINDEX="i.html",
                                MAILSERVER="mx", PMAILTO="o@h", MAXTOWKOSZ=-2)
        self.assertEqual(len(data), 580)
        for offset, width, text in ((0, 128, b"/cgi-bin/s/"), (128, 128, b"http://h/"),
                                    (256, 64, b"i.html"), (320, 128, b"mx"),
                                    (448, 128, b"o@h")):
            with self.subTest(offset=offset):
                self.assertEqual(field(data, offset, width), text)
                self.assertEqual(data[offset + len(text):offset + width],
                                 b"\0" * (width - len(text)))
        self.assertEqual(data[576:580], b"\xfe\xff\xff\xff")

    def test_reader_takes_the_same_offsets(self):
        raw = bytearray(600)
        raw[256:262] = b"i.html"
        raw[448:451] = b"o@h"
        raw[576:580] = b"\x10\x27\x00\x00"
        got = settings.read_net_ini(bytes(raw))
        self.assertEqual(got["SKLEPINDEX"], b"i.html")
        self.assertEqual(got["PMAILTO"], b"o@h")
        self.assertEqual(got["MAXTOWKOSZ"], 10000)
        with self.assertRaises(ValueError):
            settings.read_net_ini(bytes(579))


class LookRecord(unittest.TestCase):
    def test_fields_stand_at_their_offsets(self):
        data = settings.vesk_ini(L_KOLUMN_BRANZ=3, KWANT=20, HTABLE=1, WALUTA="z\u0142",
                                 NAMES=["Kod"] + [""] * 5 + ["Last"], NAMES1=["Code"],
                                 CINFO="#000001", CBACKHURT="#000008", CFONTWIN="#000025")
        self.assertEqual(len(data), 840)
        cases = [
            (0, struct.pack("<i", 3)),      # L_KOLUMN_BRANZ
            (44, struct.pack("<i", 20)),    # KWANT
            (60, struct.pack("<i", 1)),     # HTABLE
            (64, b"z\xb3\0"),               # WALUTA in Windows-1250
            (79, b"Kod\0"),                 # NAMES[0]
            (319, b"Last\0"),               # NAMES[6]
            (359, b"Code\0"),               # NAMES1[0]
            (639, b"#000001\0"),            # CINFO
            (695, b"#000008\0"),            # CBACKHURT, the eighth colour
            (831, b"#000025\0"),            # CFONTWIN, the last
        ]
        for offset, expected in cases:
            with self.subTest(offset=offset):
                self.assertEqual(data[offset:offset + len(expected)], expected)
        self.assertEqual(data[839:], b"\0")

    def test_reader_takes_the_same_offsets(self):
        raw = bytearray(840)
        raw[56:60] = b"\x00\x01\x00\x00"
        raw[359 + 6 * 40:359 + 6 * 40 + 3] = b"end"
        raw[831:839] = b"#ABCDEFG"  # no terminator inside the field
        got = settings.read_vesk_ini(bytes(raw))
        self.assertEqual(got["FLAG_HTML"], 256)
        self.assertEqual(got["NAMES1"][6], b"end")
        self.assertEqual(got["CFONTWIN"], b"#ABCDEFG")


class UploadRecord(unittest.TestCase):
    def test_fields_stand_at_their_offsets(self):
        data = settings.veskup_ini(MAILTO="a@h", MAILSERVER="mx", SERVER_IP_ADDR="10.0.0.1",
                                   HTML_PATH="/var/www/")
        self.assertEqual(len(data), 576)
        for offset, text in ((0, b"a@h\0"), (128, b"mx\0"), (256, b"10.0.0.1\0"),
                             (320, b"/var/www/\0")):
            with self.subTest(offset=offset):
                self.assertEqual(data[offset:offset + len(text)], text)
        self.assertEqual(settings.read_veskup_ini(data)["HTML_PATH"], b"/var/www/")


class Limits(unittest.TestCase):
    def test_a_text_fills_at_most_its_width_less_one(self):
        cases = [
            (settings.net_ini, "SKLEPINDEX", 64),
            (settings.veskup_ini, "SERVER_IP_ADDR", 64),
            (settings.vesk_ini, "WALUTA", 15),
            (settings.vesk_ini, "CINFO", 8),
        ]
        for pack, name, width in cases:
            with self.subTest(field=name):
                pack(**{name: "x" * (width - 1)})
                with self.assertRaises(ValueError):
                    pack(**{name: "x" * width})

    def test_unknown_fields_are_refused(self):
        for pack in (settings.net_ini, settings.vesk_ini, settings.veskup_ini):
            with self.subTest(pack=pack.__name__), self.assertRaises(TypeError):
                pack(NOSUCHFIELD="x")


if __name__ == "__main__":
    unittest.main()
