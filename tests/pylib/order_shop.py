"""order_shop - a shop ready for orders, and the order texts as the mails,
the log and the pages must carry them, written from the documented literals.

    root = write_order_shop(root, look_changes={...}, basket=(-9, LINES))
    r = submit(root, "p", form, english=False)      # a CgiResult
    orders(root), lines(root), stock(root)          # the files read back
    Clock()                                         # brackets a run in time
    T[english]                                      # the order texts

The fixture: goods 0 "Łopata" (10.03, VAT 22 %, club discount 10 %, firm 1),
goods 1 "Grabie" (20.00, VAT 7 %, firm 2), goods 2 "Sadzonka" (1.50, VAT 0,
firm 5) and goods 3 "Taczka" (firm 0); firms 0 (hand-entered, no address),
1 "Kowal" (two order addresses), 2 "Ogrodnik" (no address), 5 "Szkółka"
(one address); transport kinds "Poczta" (5.00 + 10 %) and "Kurier";
payment kinds "Gotówka", "Przelew" and "Karta"; discount thresholds 50.00,
100.00, ... with rates 1 %, 2 %, ...; a club member in slot 2 (ID 55); a
stock of 100 for every goods. LINES, the default basket of client 77, holds
3 x goods 0 by post, a cancelled line and 2 x goods 1 by courier:
NET 70.09, VAT 6.63 + 2.80 = 9.43, TRANS 16.50 + 5.00 = 21.50, DISC 0.70,
TOTAL 100.32.
"""

import calendar
import glob
import os
import re
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import catalogue_shop as cs  # noqa: E402
import cgirun  # noqa: E402
import layouts  # noqa: E402

CLIENT = 77
SHOP_MAIL = "sklep@shop.test"
ALL_BITS = 0x40 | 0x80 | 0x100 | 0x200 | 0x1000
LINES = [(0, 3, 0, 0), (-666, 9, 0, 0), (1, 2, 1, 1)]

GOODS = [
    dict(name="\u0141opata", name2="Spade", pti_price=1003, pti_price2=900, pti_vat=2200,
         pti_rabatklub=1000, pti_imfirm=1, pti_rodztr=[500, 250, -1, -1, -1], pti_branza=2),
    dict(name="Grabie", name2="Rake", pti_price=2000, pti_price2=1800, pti_vat=700,
         pti_imfirm=2, pti_rodztr=[300, 250, -1, -1, -1], pti_branza=2),
    dict(name="Sadzonka", name2="Seedling", pti_price=150, pti_price2=150, pti_vat=0,
         pti_imfirm=5, pti_rodztr=[0, 0, -1, -1, -1], pti_branza=2),
    dict(name="Taczka", name2="Barrow", pti_price=9900, pti_price2=9000, pti_vat=2200,
         pti_imfirm=0, pti_rodztr=[0, 0, -1, -1, -1], pti_branza=2),
]
HEADER = dict(pth_rodztr_names=["Poczta", "Kurier"], pth_rodztr_names2=["Mail", "Courier"],
              pth_rodzpl_names=["Got\u00f3wka", "Przelew", "", "", "Karta"],
              pth_rodzpl_names2=["Cash", "Transfer", "", "", "Card"],
              pth_rodztr_rates=[1000, 0, 0, 0, 0], pth_cardnames=["Visa", "Master"],
              pth_rabat_prog=[5000, 10000, 20000, 30000, 40000],
              pth_rabat_rabat=[100, 200, 300, 400, 500])
FIRMS = [dict(name="wpisane r\u0119cznie"),
         dict(name="Kowal", pfi_email="kowal@f1.test", pfi_email2="biuro@f1.test",
              pfi_fax="22 111"),
         dict(name="Ogrodnik", pfi_fax="22 222"),
         None, None,
         dict(name="Szk\u00f3\u0142ka", pfi_email="szkolka@f5.test", pfi_fax="22 555")]
MEMBERS = [None, None, dict(ID=55, phi_login="jan", phi_name="Jan Klubowy",
                            phi_address="Polna 1", phi_phone="601", phi_nip="111-222")]

PERSON = dict(fnazwisko="Anna Nowak", fulica="Lipowa", fnr="7", fmiasto="Kraków",
              fkod="30-001", ftelefon="12 345", femail="anna@k.test")
FIRM = dict(PERSON, fnazwisko="Nowak sp.", frach="VAT", fnip0="1", fnip1="2", fnip2="3",
            fnip3="4")


def write_order_shop(root, look_changes=None, basket=(-9, LINES), goods=None, firms=None,
                     members=MEMBERS, stock=100, net_changes=None):
    look = dict(FLAG_HTML=ALL_BITS)
    look.update(look_changes or {})
    net = dict(MAILSERVER="127.0.0.1", PMAILTO=SHOP_MAIL)
    net.update(net_changes or {})
    cs.write_shop(root, groups=[dict(name="Narz\u0119dzia")], goods=goods or GOODS,
                  goods_header=HEADER, firms=firms or FIRMS, look_fields=cs.look(**look),
                  net=net)
    layouts.write_table_file(os.path.join(root, "baza", "dafault.dak"), "happykl",
                             records=members)
    if stock is not None:
        layouts.write_table_file(os.path.join(root, "baza", "dafault.dam"), "stan",
                                 records=[dict(psi_stan=stock) for _ in goods or GOODS])
    if basket is not None:
        cs.write_basket(root, CLIENT, basket[0], basket[1])
    return root


def submit(root, command, form=None, english=False, client=CLIENT):
    fields = dict(fklient=client)
    fields.update(form or {})
    return cs.run(root, command, form=fields, english=english)


def read(root, name):
    path = os.path.join(root, name)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def orders(root):
    data = read(root, "zamowienia/data.zam")
    return layouts.read_table_file("zamowienie", data) if data else (None, [])


def lines(root):
    data = read(root, "zamowienia/elem.zam")
    return layouts.read_table_file("elemzam", data) if data else (None, [])


def stock(root):
    data = read(root, "baza/dafault.dam")
    return [r["psi_stan"] for r in layouts.read_table_file("stan", data)[1]]


def logs(root):
    """the monthly order logs found in root, by name."""
    return {n: read(root, n) for n in os.listdir(root) if n.endswith(".dat")}


# CLOCK_REALTIME_COARSE, which the C library's time() reads: it lags
# time.time() by up to one of its ticks, so a program started after a test
# read the time can still stamp the second before
COARSE_CLOCK = 5


def coarse_tick():
    """how far the programs' time() may lag time.time(), in seconds."""
    try:
        return time.clock_getres(COARSE_CLOCK)
    except OSError:
        return 0.1


class Clock:
    """brackets a run: the texts made from the time must match its start or
    its end (the test machine's clock runs in UTC, as the runs' TZ says).
    The start allows the coarse clock's tick (coarse_tick)."""

    def __enter__(self):
        self.start = int(time.time() - coarse_tick())
        return self

    def __exit__(self, *exc):
        self.end = int(time.time()) + 1
        return False

    def moments(self):
        """every minute the run touched, however long it took."""
        return sorted({time.gmtime(t)[:5] for t in range(self.start, self.end + 60, 60)
                       if t <= self.end} | {time.gmtime(self.end)[:5]})

    def number_lines(self, client=CLIENT):
        """one line per distinct date: the number holds the date alone."""
        dates = sorted({(y, mo, d) for y, mo, d, h, mi in self.moments()})
        return [b"nr. zamowienia: %d%s%d%d\n\n" % (y - 1900, str(client).encode(), mo, d)
                for y, mo, d in dates]

    def date_lines(self):
        return [b"Dzien: %d Czas: %d:%d\n\n" % (d, h, mi) for y, mo, d, h, mi in self.moments()]

    def log_names(self):
        return {"%d-%d.dat" % (mo, y - 1900) for y, mo, d, h, mi in self.moments()}


def enc(text):
    return text.encode("iso-8859-2")


PL = dict(
    kind_person="osoba fizyczna     ", kind_firm="firma     ",
    confirm="Potwierdzamy przyj\u0119cie poni\u017cszego zam\u00f3wienia,",
    no="Nr", name="Nazwa", qty="Ilo\u015b\u0107", price="Cena (1szt. bez VAT)",
    vat1="VAT (1szt.)", firm="Nazwa firmy", delivery="Spos\u00f3b transportu",
    transport="Koszty transportu (1szt. bez VAT)", payment="Spos\u00f3b p\u0142atno\u015bci",
    club="Rabat dla klienta klubowego", disc="Rabat od kwoty zakupu", sum="Suma",
    vat="VAT", trans="Koszty transportu", total="Suma ca\u0142kowita",
    doc_bill="Dokument do wystawienia: rachunek uproszczony", doc="Dokument do wystawienia",
    customer="KLIENT", address="Adres", street="ul.", phone="Telefon",
    note="(podany adres e-mail mo\u017ce by\u0107 z\u0142y)", thanks="Dzi\u0119kujemy!!!",
    not_filled="Nie wype\u0142nili Pa\u0144stwo ankiety", bad_nip="Z\u0142y format nr. NIP",
    question="Zgodnie z ustaw\u0105, je\u017celi chc\u0105 Pa\u0144stwo otrzyma\u0107 faktur\u0119 VAT, "
             "nale\u017cy wys\u0142a\u0107 dostawcy podpisane zam\u00f3wienie ze zgod\u0105 na "
             "wystawienie faktury VAT bez podpisu. Osobne zam\u00f3wienie musi by\u0107 dla "
             "ka\u017cdego dostawcy. Czy przygotowa\u0107 zam\u00f3wienia do wydruku?",
    io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz.",
    goods=["\u0141opata", "Grabie", "Sadzonka", "Taczka"],
    transport_kinds=["Poczta", "Kurier"], payment_kinds=["Got\u00f3wka", "Przelew", "", "", "Karta"],
    firms={0: "wpisane r\u0119cznie", 1: "Kowal", 2: "Ogrodnik", 5: "Szk\u00f3\u0142ka"},
)
EN = dict(
    kind_person="person    ", kind_firm="company     ", confirm="We confirm receiving Your order",
    no="No.", name="Name", qty="Quantity", price="Price (1 one item VAT, not include)",
    vat1="VAT (1 one item)", firm="Company", delivery="Delivery type",
    transport="Transport costs (1 one item, VAT not include)", payment="Payment type",
    club="Special client discount", disc="Summary discount:", sum="Sum", vat="VAT",
    trans="Transport costs", total="Sum", doc_bill="Order document type: bill",
    doc="Order document type", customer="CUSTOMER", address="Address", street="street",
    phone="Phone", note="(entered mail address might be incorrect)", thanks="Thank you !!!",
    not_filled="Questioner has not been filled properly", bad_nip="Incorrect NIP format",
    question="According to law, if You wish to receive VAT invoice, please submnit signed "
             "authorization with containing approval to VAT invoice with no signature",
    io="I/O Error. Try once again",
    goods=["Spade", "Rake", "Seedling", "Barrow"],
    transport_kinds=["Mail", "Courier"], payment_kinds=["Cash", "Transfer", "", "", "Card"],
    firms={0: "wpisane r\u0119cznie", 1: "Kowal", 2: "Ogrodnik", 5: "Szk\u00f3\u0142ka"},
)
T = {False: PL, True: EN}
LEADERS = dict(no=":" + "." * 32, name=":" + "." * 29, qty=":" + "." * 29, price=":" + "." * 14,
               vat1=":" + "." * 23, firm=":" + "." * 23, delivery=":" + "." * 17,
               transport=":.", payment=":" + "." * 18)
ZL = "z\u0142"


def firm_name(english, slot):
    return enc(T[english]["firms"][slot])


def labelled(t, key, value):
    """one line-block line: label, leader, value, line end (bytes)."""
    if isinstance(value, str):
        value = enc(value)
    return enc(t[key] + LEADERS[key]) + value + b"\n"


def money(text):
    return enc(text + ZL)


def customer_line(english, goods, qty, price, unit_vat, transport):
    t = T[english]
    return (labelled(t, "no", b"%d" % goods) + labelled(t, "name", t["goods"][goods]) +
            labelled(t, "qty", b"%d" % qty) + labelled(t, "price", money(price)) +
            labelled(t, "vat1", money(unit_vat)) +
            enc(t["transport"] + LEADERS["transport"]) + money(transport) + b"\n----\n")


def shop_line(english, goods, qty, price, unit_vat, firm, tr_kind, transport, pay_kind):
    t = T[english]
    return (labelled(t, "no", b"%d" % goods) + labelled(t, "name", t["goods"][goods]) +
            labelled(t, "qty", b"%d" % qty) + labelled(t, "price", money(price)) +
            labelled(t, "vat1", money(unit_vat)) + labelled(t, "firm", firm_name(english, firm)) +
            labelled(t, "delivery", t["transport_kinds"][tr_kind]) +
            labelled(t, "transport", money(transport)) +
            enc(t["payment"] + LEADERS["payment"]) + enc(t["payment_kinds"][pay_kind]) +
            b"\n----\n")


def total_line(english, key, amount):
    return enc(T[english][key] + ": ") + money(amount) + b"\n"


def customer_block(english, firm, d, nip=None):
    """the document line and the customer; d holds the texts as posted."""
    t = T[english]
    out = (enc(t["doc"] + ": ") + d["frach"] + b"\n") if firm else enc(t["doc_bill"] + "\n")
    out += b"\n" + enc(t["customer"]) + b"\n" + enc(t["address"]) + b": \n" + d["name"] + b"\n"
    out += enc(t["street"]) + b" " + d["street"] + b" " + d["nr"] + b"\n"
    out += d["code"] + b" " + d["city"] + b"\n"
    out += b"\n" + enc(t["phone"]) + b": " + d["phone"] + b"\n" + b"E-Mail: " + d["email"] + b"\n"
    if d["email"]:
        out += (b"" if firm else b" ") + enc(t["note"]) + b"\n"
    if firm:
        out += b"NIP: " + nip + b"\n"
    return out


def posted(form):
    """the customer texts of a posted form, as the shop sees them (bytes)."""
    def f(k):
        v = form.get(k, "")
        return v if isinstance(v, bytes) else enc(v)
    return dict(name=f("fnazwisko"), street=f("fulica"), nr=f("fnr"), city=f("fmiasto"),
                code=f("fkod"), phone=f("ftelefon"), email=f("femail"), frach=f("frach"))


def mail_head(to, subject=b"Zamowienie", sender=SHOP_MAIL.encode()):
    return (b"From: " + sender + b"\r\nTo: " + to + b"\r\nSubject: " + subject +
            b"\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-2\r\n"
            b"Content-Transfer-Encoding: 8bit\r\n\r\n")


def crlf(text):
    return text.replace(b"\n", b"\r\n")


def mail_body(mail):
    """a received mail's body, its CRLF turned back into LF, without the end
    marker's line break."""
    head, body = mail["content"].split(b"\r\n\r\n", 1)
    assert body.endswith(b"\r\n")
    return head + b"\r\n\r\n", body[:-2].replace(b"\r\n", b"\n")


def raw_basket(header, lines_):
    return struct.pack("<i", header) + b"".join(struct.pack("<4i", *l) for l in lines_)


def utc_now():
    return calendar.timegm(time.gmtime())


SEPARATOR = b"\n" + b"-" * 50 + b"\n"
LOAD_BASKET = [(0, 3, 0, 0), (1, 2, 1, 1)]


def entry_pattern(client, clock):
    """one whole log entry of a person order of LOAD_BASKET by client, made
    within the clock's bracket."""
    rest = (shop_line(False, 0, 3, "10.03", "2.21", 1, 0, "5.50", 0) +
            shop_line(False, 1, 2, "20.00", "1.40", 2, 1, "2.50", 1) +
            b"".join(total_line(False, k, v) for k, v in
                     (("disc", "0.70"), ("sum", "70.09"), ("vat", "9.43"), ("trans", "21.50"),
                      ("total", "100.32"))) +
            customer_block(False, False, posted(PERSON)))
    numbers = b"|".join(re.escape(n) for n in clock.number_lines(client))
    dates = b"|".join(re.escape(d) for d in clock.date_lines())
    return re.compile(re.escape(enc(PL["kind_person"])) + b"(?:" + numbers + b")(?:" + dates +
                      b")" + re.escape(rest) + b"$")


def assert_concurrent_orders(test, root, pages, clients, start_stock, clock):
    """what simultaneous person orders of LOAD_BASKET by clients must leave:
    thanks pages, one order per client under distinct temporary keys with
    its two lines, the stock lowered exactly, no lock file, and one whole
    log entry per order, none mixed into another."""
    for page in pages:
        test.assertIn(enc(PL["thanks"]), page)
    n = len(clients)
    test.assertEqual(glob.glob(os.path.join(root, "*.lck")), [])
    _, records = orders(root)
    _, order_lines = lines(root)
    test.assertEqual(sorted(o["ID"] for o in records), list(range(-n, 0)))
    test.assertEqual(len({o["numid"] for o in records}), n)
    for o in records:
        test.assertEqual((o["pzi_total"], o["pzi_name"]), (10032, b"Anna Nowak"))
        mine = [(l["pei_towar"], l["pei_qty"]) for l in order_lines if l["pei_order"] == o["ID"]]
        test.assertEqual(mine, [(0, 3), (1, 2)])
    test.assertEqual(sorted(l["ID"] for l in order_lines), list(range(-2 * n, 0)))
    test.assertEqual(stock(root)[:2], [start_stock - 3 * n, start_stock - 2 * n])
    found = logs(root)
    test.assertEqual(len(found), 1)
    entries = list(found.values())[0].split(SEPARATOR)
    test.assertEqual(entries[-1], b"")
    entries = entries[:-1]
    test.assertEqual(len(entries), n)
    patterns = {c: entry_pattern(c, clock) for c in clients}
    seen = set()
    for e in entries:
        client = next((c for c, p in patterns.items() if p.match(e)), None)
        test.assertIsNotNone(client, e[:120])
        seen.add(client)
    test.assertEqual(seen, set(clients))
