"""An undo record ("zamowienia/undo.dat") that cannot describe one order in
progress on the order files is not obeyed: as a copy of the running shop can
hold it (from an earlier or a later moment than the order files), or torn.
So is a record whose first temporary IDs are a manager's keys (obeyed, it
would take collected orders away), and a folder under the record's name.
Each time the next customer's checkout is thanked at once, every order
thanked before is kept whole, the record is set aside beside the files
("zamowienia/undo.dat.1", its bytes kept) and error.log names it and why.

The records are written here from the documented layout (all int32
little-endian: mark "VUND", whether the order files are in it, the order
file's length, its 16-byte header and the first temporary ID an order
takes, the same three for the order-line file, the number of stock entries;
then per entry the goods slot, whether its stock was read and that stock),
from the files as they stand at the moment the record is taken."""

import os
import shutil
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import cgirun  # noqa: E402
import layouts  # noqa: E402
import order_shop as O  # noqa: E402
from test_order_kills import RECORDS_AND_STOCK, check_whole, checkout  # noqa: E402

MARK = 0x444E5556
RECORD = "zamowienia/undo.dat"
ASIDE = "zamowienia/undo.dat.1"
ERROR_LINE = b"Zapis wycofania zamowienia zamowienia/undo.dat odlozony jako zamowienia/undo.dat.1: "


def first_temporary(data, table):
    """the temporary ID the next record of a keyed file takes: one below the
    smallest live ID, at most -1."""
    _, records = layouts.read_table_file(table, data)
    ids = [r["ID"] for slot, r in enumerate(records) if r["numid"] == slot]
    return min([0] + ids) - 1


def record_of(root, order_size=None, stock=None, first=None, order_count=None):
    """the undo record an order of goods 0 and 1 would write on root's files
    as they are now; order_size, stock, first (both first temporary IDs) and
    order_count (the order file header's count) replace what it says of them."""
    orders = O.read(root, "zamowienia/data.zam")
    lines = O.read(root, "zamowienia/elem.zam")
    now = O.stock(root)
    if stock is None:
        stock = [(0, 1, now[0]), (1, 1, now[1])]
    head = struct.pack("<3i", MARK, 1, len(orders) if order_size is None else order_size)
    first_order = first_temporary(orders, "zamowienie") if first is None else first
    first_line = first_temporary(lines, "elemzam") if first is None else first
    order_header = orders[:16]
    if order_count is not None:
        order_header = order_header[:4] + struct.pack("<i", order_count) + order_header[8:]
    head += order_header + struct.pack("<ii", first_order, len(lines))
    head += lines[:16] + struct.pack("<ii", first_line, len(stock))
    assert len(head) == 60
    return head + b"".join(struct.pack("<3i", *e) for e in stock)


class UndoRecords(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="velnora-undo-records-")
        self.addCleanup(shutil.rmtree, self.base, True)
        self.shop = os.path.join(self.base, "shop")

    def thanked(self, root):
        r = checkout(root, "p", O.PERSON)
        self.assertEqual(r.returncode, 0, r.stderr)
        page = cgirun.split_output(r.returncode, r.stdout, r.stderr).page
        self.assertIn(O.enc(O.PL["thanks"]), page)

    # how each record comes about, given the shop with one order thanked:
    # the record's bytes, after which the shop has its thanked orders
    def older(self):
        record = record_of(self.shop)
        self.thanked(self.shop)
        self.thanked(self.shop)
        return record, 3, b"za dawnym stanem plikow jest 2 zamowien i 4 pozycji"

    def newer(self):
        later = os.path.join(self.base, "later")
        shutil.copytree(self.shop, later)
        self.thanked(later)
        self.thanked(later)
        return record_of(later), 1, b"zamowienia/data.zam: dawna dlugosc 5104 nie pasuje do pliku o dlugosci 1712"

    def one_order_shorter(self):
        # the thanked order would be cut away with the slot it stands in
        return (record_of(self.shop, order_size=16, order_count=0), 1,
                b"za dawnym stanem plikow jest 1 zamowien i 0 pozycji")

    def negative_length(self):
        return record_of(self.shop, order_size=-1696), 1, b"zamowienia/data.zam: dawna dlugosc -1696"

    def stock_slot_out_of_range(self):
        return (record_of(self.shop, stock=[(0, 1, 97), (4000000, 1, 5)]), 1,
                b"pozycja magazynu 4000000 poza tablica stanow (4 pozycji)")

    def collected(self, key):
        """the thanked order collected (the manager's key for it, 90 and 91
        for its lines), and a record whose first temporary IDs are that key:
        obeyed, it would take the collected order away"""
        for name, size, fields in (("zamowienia/data.zam", 1696, lambda i, ref: (key, None)),
                                   ("zamowienia/elem.zam", 32, lambda i, ref: (90 + i, key))):
            data = bytearray(O.read(self.shop, name))
            for i, at in enumerate(range(16, len(data), size)):
                new_id, new_ref = fields(i, struct.unpack_from("<i", data, at + 12)[0])
                struct.pack_into("<i", data, at + 4, new_id)
                if new_ref is not None:
                    struct.pack_into("<i", data, at + 12, new_ref)
            with open(os.path.join(self.shop, name), "wb") as f:
                f.write(data)
        return (record_of(self.shop, first=key), 1,
                b"zamowienia/data.zam: pierwszy klucz tymczasowy %d nie jest ujemny" % key)

    def collected_as_0(self):
        return self.collected(0)

    def collected_as_499(self):
        return self.collected(499)

    def folder(self):
        # None: a folder with a file in it stands under the record's name
        return None, 1, b"nie jest zwyklym plikiem"

    def torn(self):
        return record_of(self.shop)[:37], 1, b"zapis uszkodzony lub niepelny"

    def empty(self):
        return b"", 1, b"zapis uszkodzony lub niepelny"

    def test_a_record_that_does_not_fit_is_set_aside(self):
        for case in (self.older, self.newer, self.one_order_shorter, self.negative_length,
                     self.stock_slot_out_of_range, self.collected_as_0, self.collected_as_499,
                     self.folder, self.torn, self.empty):
            with self.subTest(case=case.__name__):
                shutil.rmtree(self.base)
                os.makedirs(self.base)
                O.write_order_shop(self.shop, look_changes=dict(FLAG_HTML=RECORDS_AND_STOCK))
                self.thanked(self.shop)
                record, orders, why = case()
                if record is None:
                    os.mkdir(os.path.join(self.shop, RECORD))
                    with open(os.path.join(self.shop, RECORD, "x"), "wb") as f:
                        f.write(b"x")
                else:
                    with open(os.path.join(self.shop, RECORD), "wb") as f:
                        f.write(record)
                self.thanked(self.shop)
                # every thanked order kept, and the new one
                self.assertEqual(check_whole(self.shop, [orders + 1]), orders + 1)
                if record is None:
                    self.assertEqual(O.read(self.shop, ASIDE + "/x"), b"x")
                else:
                    self.assertEqual(O.read(self.shop, ASIDE), record)
                errors = O.read(self.shop, "error.log")
                self.assertTrue(errors.startswith(ERROR_LINE), errors)
                self.assertIn(why, errors)
                self.assertEqual(errors.count(b"\n"), 1)


if __name__ == "__main__":
    unittest.main()
