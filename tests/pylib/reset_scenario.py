"""reset_scenario - a shop with old data and a manager with new data, for
the reset and update exchange tests and the benchmark.

    shop = ShopData(tree)          lays out the shop's side in a ServerTree:
                                   old live tables in cgi/baza, order lines in
                                   cgi/zamowienia, baskets in cgi/temp, the
                                   manager password, pictures old and current
    manager = reset_manager(goods=10)   the manager's data for a full reset:
                                   every table written from slot 0, pictures,
                                   club members, names that leave their
                                   directory
    run_exchange(tree, name, manager, **run_args) -> (report, exits)
                                   one exchange as the web server and the
                                   manager make it (handshake included)
    FRESH                          the five working copies a reset starts from
    expected_stock(goods_image, lines_image)   the stock file the recount makes

All bytes come from the documented layouts (layouts.py), never from the
servers' code.
"""

import os
import time

import kvpeer
import layouts
from manager_peer import Link, start_as_web_server
from reset_peer import Manager
from servertree import program, subreaper

PASSWORD = b"tajne"
NOW = 1800000000
EXTS = ("daf", "dag", "dat", "dak", "dar", "dan", "dam")
TABLE_EXT = {"towar": "dat", "branza": "dag", "firma": "daf", "reklama": "dar", "prom": "dan"}

FRESH = {
    "towar": layouts.new_table_file(10),
    "branza": layouts.table_file(20, records=[{"name": "Branża główna.", "pgi_parent": 0},
                                              {"name": "Branża chwilowa.", "pgi_parent": 1}]),
    "firma": layouts.table_file(40, records=[{"name": "wpisane ręcznie"}]),
    "reklama": layouts.table_file(50, header={"prh_ratio": 2, "prh_reserved": 1}),
    "prom": layouts.new_table_file(2500),
}
FRESH_CRC = [31375, 27723, 0, 5899, 6122, 9997]

# promotion pictures of the goods header, in the order the server asks for them
PROM_NAMES = {"pth_promgif": ["p0.gif", "", "p2.gif", ""],
              "pth_prombutton": ["pb0.gif", "", "", ""],
              "pth_promgif2": ["", "", "", "have.gif"],
              "pth_prombutton2": ["../evil.gif", "", "", "pb3e.gif"]}


def goods_record(slot, stock, **fields):
    return layouts.pack("towaritem", numid=slot, name="Towar %d" % slot, pti_stan=stock,
                        pti_imfirm=1, **fields)


def goods_pictures(slot):
    """the card, title and media files of goods slot (some unsafe, some shared)."""
    if slot == 5:
        return dict(pti_giffilename="/abs.gif")
    if slot == 6:
        return dict(pti_giffilename="../up.gif", pti_namegif="f1/ok6.gif")
    if slot == 7:
        return dict(pti_giffilename="f1\\..\\..\\win.gif")
    if slot >= 10:
        return dict(pti_giffilename="f1/c%d.gif" % slot)
    return dict(pti_giffilename="f1/c%d.gif" % slot, pti_namegif="f1/t%d.gif" % slot if slot < 3 else "",
                pti_mediafile="f1/m.avi" if slot == 4 else "",
                pti_namegif2="f1/t%de.gif" % slot if slot == 1 else "")


def reset_manager(goods=10):
    """the manager's data for a full reset over the fresh working copies."""
    club = kvpeer.Store(30, last_used=50)
    club.put(41, NOW - 100, phi_login="ala", phi_name="Ala Nowak", phi_password="x1")
    club.put(42, NOW - 50, phi_login="olek", phi_name="Olek Lis", phi_password="x2")
    pictures = {"reklama": {b"ad0.gif": b"AD0" * 100},
                "firmdat": {}, "brdat": {b"g2.gif": b"G2", b"g2e.gif": b"G2E"},
                "promocje": {b"p0.gif": b"P0", b"pb0.gif": b"PB0", b"p2.gif": b"",
                             b"pb3e.gif": b"PB3E", b"evil.gif": b"X"}}
    for slot in range(goods):
        for name in goods_pictures(slot).values():
            if name and name != "f1/c3.gif":  # one picture the manager lacks
                pictures["firmdat"][name.encode()] = b"GIF-" + name.encode()
    m = Manager(FRESH, club, pictures)
    m.edit("towar", ("header", layouts.pack("towarhdr", pth_promnum=2, **PROM_NAMES)))
    for slot in range(goods):
        m.edit("towar", ("write", goods_record(slot, 10 + slot, **goods_pictures(slot))))
    m.edit("branza", ("write", layouts.pack("branzaitem", numid=2, name="Nowa", pgi_parent=0,
                                            pgi_gif="g2.gif", pgi_gif2="g2e.gif")))
    m.edit("firma", ("write", layouts.pack("firmitem", numid=1, name="Firma 1", pfi_dir="f1")))
    m.edit("firma", ("write", layouts.pack("firmitem", numid=2, name="Firma 2",
                                           pfi_dir="../outside")))
    m.edit("reklama", ("header", layouts.pack("reklamahdr", prh_ratio=3)))
    m.edit("reklama", ("write", layouts.pack("reklamaitem", numid=0, pre_gif="ad0.gif",
                                             pre_position=0)))
    m.edit("reklama", ("write", layouts.pack("reklamaitem", numid=1, pre_gif="../../ad.gif")))
    m.edit("reklama", ("write", layouts.pack("reklamaitem", numid=2, pre_gif="ad2.gif")))
    m.edit("prom", ("write", layouts.pack("promitem", numid=0, ppi_towar=1, ppi_type=1,
                                          ppi_expiry=NOW + 86400)))
    return m


def expected_requests(goods=10):
    """the picture requests of reset_manager's reset, pass by pass, in order."""
    firm = []
    for slot in range(goods):
        p = goods_pictures(slot)
        for key in ("pti_giffilename", "pti_namegif", "pti_mediafile", "pti_namegif2"):
            name = p.get(key, "")
            if name and ".." not in name and not name.startswith("/"):
                firm.append(name.encode())
    return {"reklama": [b"ad2.gif", b"ad0.gif"], "firmdat": firm,
            "brdat": [b"g2.gif", b"g2e.gif"],
            "promocje": [b"p0.gif", b"p2.gif", b"pb0.gif", b"pb3e.gif"]}


def order_lines():
    """order lines: goods 0 ordered twice, goods 1 once, one freed line."""
    lines = [dict(ID=1, stamp=5, pei_order=1, pei_towar=0, pei_qty=3),
             dict(ID=2, stamp=5, pei_order=1, pei_towar=0, pei_qty=4),
             None,
             dict(ID=4, stamp=5, pei_order=2, pei_towar=1, pei_qty=1)]
    return layouts.table_file(80, header={"SlaveVal": 6, "LastUsedID": 4}, records=lines)


def expected_stock(goods_image, lines_image):
    """one stock record per live goods record: its stock less its live order lines."""
    _, goods = layouts.read_table_file(10, goods_image)
    _, lines = layouts.read_table_file(80, lines_image)
    ordered = {}
    for slot, line in enumerate(lines):
        if line["numid"] == slot:
            ordered[line["pei_towar"]] = ordered.get(line["pei_towar"], 0) + line["pei_qty"]
    records = []
    for slot, g in enumerate(goods):
        if g["numid"] == slot:
            records.append({"psi_stan": g["pti_stan"] - ordered.get(slot, 0)})
        else:
            records.append(None)
    while records and records[-1] is None:
        records.pop()
    return layouts.table_file(170, records=records)


class ShopData:
    """the shop's side of the scenario, laid out in a ServerTree."""

    OLD_PICTURES = ("gifs/reklama/old.gif", "gifs/firmdat/old.gif", "gifs/brdat/old.gif",
                    "gifs/promocje/old.gif")

    def __init__(self, tree):
        self.tree = tree
        for d in ("baza", "temp", "zamowienia"):
            os.makedirs(tree.path(d), exist_ok=True)
        tree.put("update/passwd", PASSWORD)
        self.old = {
            "dat": layouts.table_file(10, records=[goods_record(0, 99)]),
            "dag": FRESH["branza"],
            "daf": FRESH["firma"],
            "dak": layouts.new_table_file(30),
            "dar": FRESH["reklama"],
            "dan": FRESH["prom"],
            "dam": layouts.table_file(170, records=[{"psi_stan": 99}]),
        }
        for ext, data in self.old.items():
            tree.put("baza/dafault." + ext, data)
        self.lines = order_lines()
        tree.put("zamowienia/elem.zam", self.lines)
        now = time.time()
        for name, age in (("temp/100.tmp", 86400), ("temp/200.tmp", 0), ("temp/300.tmp", 4 * 3600)):
            tree.put(name, b"\xf7\xff\xff\xff")
            os.utime(tree.path(name), (now - age, now - age))
        for name in self.OLD_PICTURES + ("gifs/promocje/have.gif",):
            with open(os.path.join(self.tree.html, name), "wb") as f:
                f.write(b"old")

    def live(self, ext):
        return self.tree.get("baza/dafault." + ext)

    def work(self, ext):
        return self.tree.get("update/baza/dafault." + ext)

    def lives(self):
        return {ext: self.live(ext) for ext in EXTS}

    def picture(self, pass_name, name):
        path = os.path.join(self.tree.html, "gifs", pass_name, name)
        with open(path, "rb") as f:
            return f.read()

    def has_picture(self, rel):
        return os.path.lexists(os.path.join(self.tree.html, rel))


def run_exchange(tree, name, manager, password=PASSWORD, **run_args):
    """one exchange: the web server's start, the handshake, the manager's run."""
    run = start_as_web_server(program(name), tree.update, "", subreaper())
    report = None
    try:
        if run.port is None:
            return None, run.reply, run.finish(timeout=90)
        with Link(run.port) as link:
            statuses = link.handshake(password)
            if statuses != [0, 0]:
                raise AssertionError("handshake: %r" % statuses)
            report = manager.run(link.sock, **run_args)
        return report, run.reply, run.finish(timeout=120)
    finally:
        run.kill()
