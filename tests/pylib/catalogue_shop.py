"""catalogue_shop - a shop tree with a catalogue, written as the manager would.

    root = write_shop(root, groups=[...], goods=[...], firms=[...], ads=[...],
                      ratio=2, goods_header={...}, look={...}, net={...})
    page = run(root, "2", form={...})          # vesk.exe; english=True: veske.exe
    hidden_fields(page_bytes, form_index)      # the hidden and checked fields
                                               # a browser would post from a form

Groups are given from slot 2 on (slots 0 "Branża główna." and 1 "Branża
chwilowa." are laid first, as a new group table holds them); each a dict of
branzaitem fields, pgi_parent defaulting to 0. Goods, firms and ads are
dicts of their record fields in slot order (None: a free slot). Texts are
str, stored in Windows-1250 by tests/pylib/layouts.py. Colours default to
short names that say which setting they are ("bkod" for CBACKKOD), so a
page shows which colour went where.
"""

import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cgirun  # noqa: E402
import layouts  # noqa: E402

PATH = "/cgi-bin/shop/"
URL = "http://shop.test/"

COLOURS = {
    "CINFO": "inf", "CBACKINFO": "binf", "CNAME": "nam", "CBACKNAME": "bnam",
    "CKOD": "kod", "CBACKKOD": "bkod", "CHURT": "hur", "CBACKHURT": "bhur",
    "CDETAL": "det", "CBACKDETAL": "bdet", "CTABLE": "tab", "CBACKT": "bt",
    "CFONTT": "ft", "CHEADER": "hdr", "CFONTHEADER": "fhdr", "CBRANZA": "br",
    "CBACKBRANZA": "bbr", "CHEADERWIN": "hwin", "CFONTHEADERWIN": "fhwin",
    "CBACKWIN": "bwin", "CFONTWIN": "fwin",
}

CAPTIONS = ["Kod", "Nazwa", "Opis", "Detal netto", "Hurt netto", "Detal brutto",
            "Hurt brutto"]
CAPTIONS_EN = ["Code", "Name", "Info", "Retail net", "Wholesale net", "Retail gross",
               "Wholesale gross"]

DEFAULT_LOOK = dict(L_KOLUMN_BRANZ=3, WRILE=0, WRSZER=468, WRWYS=60, BRSZER=200, BRWYS=40,
                    MAXLENGTHINFO=100, KWANT=10, FLAG=0x2, FLAG_HTML=0x10, HTABLE=1,
                    WALUTA="z\u0142", NAMES=CAPTIONS, NAMES1=CAPTIONS_EN, **COLOURS)

TOP = "Bran\u017ca g\u0142\u00f3wna."
TEMPORARY = "Bran\u017ca chwilowa."


def look(**changes):
    """the default shop-look fields with some changed."""
    fields = dict(DEFAULT_LOOK)
    fields.update(changes)
    return fields


def write_shop(root, groups=(), goods=(), firms=None, ads=None, ratio=2, goods_header=None,
               promos=None, look_fields=None, net=None, top_gif=""):
    net_fields = dict(PATH=PATH, URL=URL, SKLEPINDEX="index.html", MAILSERVER="localhost",
                      PMAILTO="shop@shop.test", MAXTOWKOSZ=1000)
    net_fields.update(net or {})
    cgirun.make_tree(root, net=net_fields, look=look_fields or DEFAULT_LOOK)
    baza = os.path.join(root, "baza")
    records = [dict(name=TOP, pgi_parent=0, pgi_gif=top_gif),
               dict(name=TEMPORARY, pgi_parent=1)]
    for g in groups:
        if g is None:
            records.append(None)
            continue
        rec = dict(pgi_parent=0)
        rec.update(g)
        records.append(rec)
    layouts.write_table_file(os.path.join(baza, "dafault.dag"), "branza", records=records)
    layouts.write_table_file(os.path.join(baza, "dafault.dat"), "towar",
                             header=goods_header or {}, records=list(goods))
    firm_records = firms if firms is not None else [dict(name="wpisane r\u0119cznie")]
    layouts.write_table_file(os.path.join(baza, "dafault.daf"), "firm", records=firm_records)
    if ads is not None:
        layouts.write_table_file(os.path.join(baza, "dafault.dar"), "reklama",
                                 header=dict(prh_ratio=ratio, prh_reserved=1), records=ads)
    if promos is not None:
        layouts.write_table_file(os.path.join(baza, "dafault.dan"), "prom", records=promos)
    return root


def write_basket(root, client, header, lines=()):
    """temp/<client>.tmp: the header word, then 16-byte lines."""
    import struct
    data = struct.pack("<i", header)
    for line in lines:
        data += struct.pack("<4i", *line)
    with open(os.path.join(root, "temp", "%s.tmp" % client), "wb") as f:
        f.write(data)


def program(english=False):
    return os.path.join(os.environ["VELNORA_BIN"], "veske.exe" if english else "vesk.exe")


def run(root, query, form=None, english=False, method=None):
    """runs the shop in root; returns the CgiResult."""
    if method is None:
        method = "POST" if form is not None else "GET"
    return cgirun.run_cgi(program(english), root, query=query, method=method, form=form,
                          extra_env={"TZ": "UTC"})


_INPUT = re.compile(rb"<input([^>]*)>", re.I)
_ATTR = re.compile(rb"(\w+)\s*=\s*(\"[^\"]*\"|[^\s>]+)")


def _attrs(tag):
    out = {}
    for name, value in _ATTR.findall(tag):
        if value.startswith(b'"'):
            value = value[1:-1]
        out[name.lower().decode()] = value
    return out, b" checked" in tag.lower() or tag.lower().endswith(b"checked")


def forms(page):
    """each form of a page as (action, [input attribute dicts])."""
    out = []
    for m in re.finditer(rb"<form([^>]*)>(.*?)</form>", page, re.I | re.S):
        attrs, _ = _attrs(m.group(1))
        inputs = []
        for tag in _INPUT.findall(m.group(2)):
            a, checked = _attrs(tag)
            a["checked"] = checked
            inputs.append(a)
        out.append((attrs.get("action", b""), inputs))
    return out


def posted(page, form_index, button=None, button_name="fbutton"):
    """the fields a browser posts from form form_index (or from the first
    form whose action ends with form_index, given as bytes): hidden fields,
    checked radios, and the pressed submit button (by its value)."""
    all_forms = forms(page)
    if isinstance(form_index, bytes):
        form_index = [i for i, f in enumerate(all_forms) if f[0].endswith(form_index)][0]
    action, inputs = all_forms[form_index]
    fields = []
    for a in inputs:
        kind = a.get("type", b"").lower()
        if kind == b"hidden" or (kind == b"radio" and a["checked"]):
            fields.append((a["name"], a.get("value", b"")))
    if button is not None:
        if isinstance(button, str):
            button = button.encode("iso-8859-2")
        fields.append((button_name.encode(), button))
    return action, fields
