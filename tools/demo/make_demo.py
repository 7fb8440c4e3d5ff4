"""make_demo - lays out a demo installation of the shop.

    /usr/bin/python3 tools/demo/make_demo.py --root DIR --bin BUILD/bin --port N

Writes, under DIR (replacing an earlier demo there):
    cgi-bin/velnora/        the cgi directory: vesk.exe, veske.exe, net.ini,
                            vesk.ini, baza/ (client counter, groups, goods
                            with their payment and transport kinds, stock,
                            firms, advertisements linking to a goods card and
                            to a group, a promotion of each of the four
                            types, a club member), temp/, zamowienia/,
                            update/ (every nph- server built, and the upload
                            record veskup.ini), update/baza/; orders land in
                            zamowienia/ and the monthly order log, their
                            mails (and club sign-ups) go to the SMTP server
                            on 127.0.0.1
    htdocs/velnora/         the static pages: start page (with a search form
                            posting to the shop's search), help pages, and a
                            picture of the project's own for every picture
                            the pages name; also the pictures and the help
                            page that the installer's start page names beside
                            itself, so that this tree (less index.html) and
                            vesk.ini can serve a trial installation with
                            veskinst as its html/ and its shop-look record
The net record points the shop at http://127.0.0.1:N/velnora/ and its
programs at /cgi-bin/velnora/; Apache serves cgi-bin/ as /cgi-bin/ and
htdocs/ as /. Records are written as the manager would write them, from the
byte layouts in tests/pylib (settings.py, layouts.py).
"""

import argparse
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SRC = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(SRC, "tests", "pylib"))
sys.path.insert(0, HERE)

import gif  # noqa: E402
import layouts  # noqa: E402
import settings  # noqa: E402

SHOP_DIR = "velnora"
NAVY, SKY, WHITE, PAPER = (20, 40, 110), (205, 222, 250), (255, 255, 255), (250, 248, 240)
GREEN, RED, AMBER = (40, 130, 60), (180, 40, 40), (220, 160, 30)

# Groups: slot 0 and 1 are the table's fixed groups, each its own parent.
GROUPS = [
    dict(name="Bran\u017ca g\u0142\u00f3wna.", name2="Main group.", pgi_parent=0),
    dict(name="Bran\u017ca chwilowa.", name2="Temporary group.", pgi_parent=1),
    dict(name="Ksi\u0105\u017cki", name2="Books", pgi_parent=0, pgi_order=1,
         pgi_gif="ksiazki.gif", pgi_gif2="books.gif"),
    dict(name="Muzyka", name2="Music", pgi_parent=0, pgi_order=2,
         pgi_gif="muzyka.gif", pgi_gif2="music.gif"),
    dict(name="Ogr\u00f3d", name2="Garden", pgi_parent=0, pgi_order=3,
         pgi_gif="ogrod.gif", pgi_gif2="garden.gif"),
    dict(name="Powie\u015bci", name2="Novels", pgi_parent=2, pgi_order=1,
         pgi_gif="powiesci.gif", pgi_gif2="novels.gif"),
    dict(name="Poradniki", name2="Guides", pgi_parent=2, pgi_order=2,
         pgi_gif="poradniki.gif", pgi_gif2="guides.gif"),
    # catalogue: a third level under the novels, one group long enough to page
    dict(name="Krymina\u0142y", name2="Crime", pgi_parent=5, pgi_order=1,
         pgi_gif="kryminaly.gif", pgi_gif2="crime.gif"),
    dict(name="Fantastyka", name2="Fantasy", pgi_parent=5, pgi_order=2,
         pgi_gif="fantastyka.gif", pgi_gif2="fantasy.gif"),
]

FIRMS = [
    dict(name="wpisane r\u0119cznie", pfi_dir=""),
    dict(name="Wydawnictwo Lipa", pfi_name2="Lime Press", pfi_email="zamowienia@lipa.example",
         pfi_phone="+48 12 000 00 01", pfi_dir="lipa"),
    dict(name="Zielony Zak\u0105tek", pfi_name2="Green Corner", pfi_email="",
         pfi_phone="+48 12 000 00 02", pfi_dir="zakatek"),
]

# (code, Polish name, English name, net price in hundredths, group, firm, info, info2)
GOODS = [
    ("K-001", "Cisza nad jeziorem", "Silence by the lake", 3490, 5, 1,
     "Powie\u015b\u0107 o lecie nad wod\u0105.", "A novel of a summer by the water."),
    ("K-002", "\u015acie\u017cki w g\u00f3rach", "Mountain paths", 4250, 5, 1,
     "Opowie\u015bci w\u0119drowca.", "A walker's tales."),
    ("K-003", "Ogr\u00f3d w 30 dni", "A garden in 30 days", 2999, 6, 1,
     "Poradnik dla pocz\u0105tkuj\u0105cych.", "A guide for beginners."),
    ("K-004", "Kuchnia \u017ar\u00f3de\u0142", "Cooking at the source", 5900, 6, 1,
     "Przepisy regionalne.", "Regional recipes."),
    ("M-001", "Pie\u015bni znad Wis\u0142y", "Songs from the Vistula", 3900, 3, 0,
     "P\u0142yta z pie\u015bniami ludowymi.", "Folk songs on one disc."),
    ("M-002", "Nokturny", "Nocturnes", 4500, 3, 0,
     "Nagranie fortepianowe.", "A piano recording."),
    ("O-001", "Konewka 5 l", "Watering can 5 l", 2450, 4, 2,
     "Ocynkowana, z sitkiem.", "Galvanised, with a rose."),
    ("O-002", "Sekator", "Pruning shears", 6790, 4, 2,
     "Stal hartowana.", "Hardened steel."),
    ("O-003", "Nasiona s\u0142onecznika", "Sunflower seeds", 650, 4, 2,
     "Paczka 50 g.", "A 50 g packet."),
]
# catalogue: twelve crime novels (group 7), more than one goods list page holds
GOODS += [("KR-%03d" % i, "Krymina\u0142 nr %d" % i, "Crime novel no. %d" % i, 2900 + 100 * i,
           7, 1, "Zagadka do rozwi\u0105zania nr %d." % i, "Mystery no. %d." % i)
          for i in range(1, 13)]

# promotions: one of each of the four types, each with its button picture (so
# the box shows four picture buttons) and types 0 and 2 with a title picture
PROMOTION_HEADER = dict(
    pth_promnum=4,
    pth_promtitle=["Promocja tygodnia", "Nowo\u015bci", "Wyprzeda\u017c", "Polecamy"],
    pth_promtitle2=["Deal of the week", "New arrivals", "Clearance", "Recommended"],
    pth_promgif=["promocja.gif", "", "wyprzedaz.gif", ""],
    pth_promgif2=["deal.gif", "", "clearance.gif", ""],
    pth_prombutton=["promocja_p.gif", "nowosci_p.gif", "wyprzedaz_p.gif", "polecamy_p.gif"],
    pth_prombutton2=["deal_b.gif", "new_b.gif", "clearance_b.gif", "recommended_b.gif"])
# (goods slot, type); a second promotion of type 0 for the same novel ran out
PROMOTIONS = [dict(ppi_towar=9, ppi_type=0, ppi_expiry=2000000000),
              dict(ppi_towar=1, ppi_type=1, ppi_expiry=2000000000),
              dict(ppi_towar=3, ppi_type=1, ppi_expiry=2000000000),
              dict(ppi_towar=8, ppi_type=2, ppi_expiry=2000000000),
              dict(ppi_towar=6, ppi_type=3, ppi_expiry=2000000000),
              dict(ppi_towar=9, ppi_type=0, ppi_expiry=1000000000)]
PROMOTION_PICTURES = [("promocja.gif", "PROMOCJA"), ("deal.gif", "DEAL"),
                      ("wyprzedaz.gif", "WYPRZEDAZ"), ("clearance.gif", "CLEARANCE")]
PROMOTION_BUTTONS = [("promocja_p.gif", "PROMO"), ("deal_b.gif", "DEAL"),
                     ("nowosci_p.gif", "NOWE"), ("new_b.gif", "NEW"),
                     ("wyprzedaz_p.gif", "TANIEJ"), ("clearance_b.gif", "SALE"),
                     ("polecamy_p.gif", "POLECAMY"), ("recommended_b.gif", "TOP")]

# basket: the five payment and transport kinds, a surcharge on courier
# transport, card types and a purchase discount from 100.00 upwards
BASKET_HEADER = dict(
    pth_rodzpl_names=["Gotówka przy odbiorze", "Przelew", "Pobranie", "Raty",
                      "Karta kredytowa"],
    pth_rodzpl_names2=["Cash on collection", "Bank transfer", "Cash on delivery",
                       "Instalments", "Credit card"],
    pth_rodztr_names=["Poczta", "Kurier", "Odbiór osobisty", "Paczkomat", "Spedycja"],
    pth_rodztr_names2=["Post", "Courier", "Pick-up", "Parcel locker", "Freight"],
    pth_rodztr_rates=[0, 1000, 0, 0, 0],
    pth_cardnames=["Visa", "Mastercard"],
    pth_rabat_prog=[10000, 20000, 50000, 100000, 200000],
    pth_rabat_rabat=[200, 300, 500, 700, 1000])
# per goods: payment kinds offered (digits), transport costs (negative: not offered)
PAYMENTS = "1204"
TRANSPORT = [1200, 1990, 0, 990, -1]
# stock: each goods' uploaded stock; the stock file starts equal to it, and
# the last crime novel is almost sold out so the stock warning can be seen
STOCK = [25] * (len(GOODS) - 1) + [2]

# orders: the shop's, the customer's and the producers' mails are sent and a
# private person's order is stored as a record too (the stock bit is set
# with the card's stock display)
ORDER_OPTIONS = 0x40 | 0x80 | 0x100 | 0x200

# the customer club: one member, who logs in with this login and password
CLUB_LOGIN = "klub"
CLUB_PASSWORD = "velnora"
CLUB_MEMBERS = [dict(ID=1, stamp=1, phi_login=CLUB_LOGIN, phi_password=CLUB_PASSWORD,
                     phi_name="Anna Klubowa", phi_phone="+48 12 0000009", phi_nip="0",
                     phi_address="ul. Polna 1, 30-001 Krak\u00f3w")]

CAPTIONS_PL = ["Kod", "Nazwa", "Opis", "Cena netto", "Cena hurtowa netto", "Cena brutto",
               "Cena hurtowa brutto"]
CAPTIONS_EN = ["Code", "Name", "Description", "Net price", "Wholesale net price",
               "Gross price", "Wholesale gross price"]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as f:
        f.write(data)


def tab_picture(label, current):
    c = gif.picture(83, 21, SKY if current else PAPER)
    c.rect(0, 0, 83, 2, NAVY)
    c.rect(0, 0, 2, 21, NAVY)
    c.rect(81, 0, 2, 21, NAVY)
    if not current:
        c.rect(0, 19, 83, 2, NAVY)
    c.text((83 - gif.Canvas.text_width(label)) // 2, 8, label, NAVY)
    return c.gif()


def labelled(width, height, label, background, colour=WHITE, scale=2):
    c = gif.picture(width, height, background)
    c.rect(0, 0, width, 1, NAVY)
    c.rect(0, height - 1, width, 1, NAVY)
    tw = gif.Canvas.text_width(label, scale)
    c.text(max(1, (width - tw) // 2), max(1, (height - 5 * scale) // 2), label, colour, scale)
    return c.gif()


def icon(sign, colour):
    c = gif.picture(28, 28, WHITE)
    c.rect(2, 2, 24, 24, colour)
    c.text(10, 7, sign, WHITE, 3)
    return c.gif()


def pictures():
    """every picture the pages name, by its path under the static directory."""
    out = {}
    bg = gif.picture(64, 64, WHITE)
    bg.rect(0, 0, 64, 1, PAPER)
    bg.rect(0, 0, 1, 64, PAPER)
    out["tlo.gif"] = bg.gif()
    for name, label, current in (("tow1", "TOWARY", True), ("tow0", "TOWARY", False),
                                 ("list1", "LISTA", True), ("list0", "LISTA", False),
                                 ("tow1e", "ARTICLES", True), ("tow0e", "ARTICLES", False),
                                 ("list1e", "ORDERS", True), ("list0e", "ORDERS", False)):
        out[name + ".gif"] = tab_picture(label, current)
    line = gif.picture(141, 21, WHITE)
    line.rect(0, 19, 141, 2, NAVY)
    out["linia.gif"] = line.gif()
    logo = gif.picture(14, 14, NAVY)
    logo.rect(3, 3, 8, 8, AMBER)
    out["logo16.gif"] = logo.gif()
    out["lang1.gif"] = labelled(32, 32, "PL", RED)
    out["lang2.gif"] = labelled(32, 32, "EN", NAVY)
    out["msg_i.gif"] = icon("I", NAVY)
    out["msg_s.gif"] = icon("!", RED)
    out["msg_n.gif"] = icon("X", RED)
    out["msg_q.gif"] = icon("?", GREEN)
    out["warning.gif"] = icon("!", AMBER)
    out["phone.gif"] = labelled(16, 12, "T", NAVY, WHITE, 1)
    # the installer's start page: its background, logos, entries and the new-goods mark
    out["tloi.gif"] = bg.gif()
    out["logo.gif"] = labelled(64, 64, "VN", NAVY, WHITE, 4)
    out["vn.gif"] = labelled(200, 50, "VELNORA", NAVY, WHITE, 4)
    for name, label in (("wej.gif", "SKLEP"), ("klub.gif", "KLUB"), ("zapis.gif", "ZAPIS")):
        out[name] = labelled(159, 38, label, GREEN, WHITE, 3)
    out["new.gif"] = labelled(30, 20, "NEW", RED, WHITE, 1)
    for g in GROUPS[2:]:
        out["gifs/brdat/" + g["pgi_gif"]] = labelled(32, 32, g["name2"][:2], GREEN)
        out["gifs/brdat/" + g["pgi_gif2"]] = labelled(32, 32, g["name2"][:2], NAVY)
    for code, *_ in GOODS:
        out["gifs/firmdat/" + code.lower() + ".gif"] = labelled(200, 150, code, SKY, NAVY, 4)
    out["gifs/reklama/baner1.gif"] = labelled(468, 60, "VELNORA - DEMO SHOP", NAVY, WHITE, 4)
    out["gifs/reklama/baner2.gif"] = labelled(468, 60, "GARDEN WEEK", GREEN, WHITE, 4)
    out["gifs/reklama/baner3.gif"] = labelled(468, 60, "CRIME NOVELS", RED, WHITE, 4)
    for name, label in PROMOTION_PICTURES:
        out["gifs/promocje/" + name] = labelled(200, 40, label, AMBER, NAVY, 3)
    for name, label in PROMOTION_BUTTONS:
        out["gifs/promocje/" + name] = labelled(70, 25, label, AMBER, NAVY, 1)
    return out


def help_page(n, title):
    return ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=iso-8859-2\"><title>%s</title></head>\n<body>\n<h3>%s</h3>\n"
            "<p>Velnora demo: help page %d.</p>\n</body></html>\n" % (title, title, n))


HELP_TITLES = ["Branze", "Lista towarow", "Karta towaru", "Koszyk", "Koszyk - anulowanie",
               "Zamowienie - osoba prywatna", "Zamowienie - firma", "Klub - rodzaj zapisu",
               "Klub - formularz", "Szukanie w branzy"]


def start_page(url):
    """the entries into both editions and a search form posting to command "s"."""
    return ("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
            "charset=iso-8859-2\"><title>Velnora</title></head>\n"
            "<body background=\"tlo.gif\">\n<h2>Velnora</h2>\n<ul>\n"
            "<li><a href=\"/cgi-bin/%s/vesk.exe\">Sklep (polski)</a></li>\n"
            "<li><a href=\"/cgi-bin/%s/veske.exe\">Shop (English)</a></li>\n"
            "<li><a href=\"/cgi-bin/%s/vesk.exe?a\">Klub klienta: logowanie</a></li>\n"
            "<li><a href=\"/cgi-bin/%s/vesk.exe?l\">Klub klienta: zapisz si\u0119</a></li>\n"
            "</ul>\n"
            "<form action=\"/cgi-bin/%s/vesk.exe?s\" METHOD=\"POST\">\n"
            "<b>Szukaj towaru:</b>\n"
            "<input type=text size=42 maxlength=256 name=\"fsearch\">\n"
            "<input type=\"Submit\" Value=\"Szukaj\" Name=\"fb\"><br>\n"
            "<input type=radio name=\"fstype\" value=\"0\" checked> po kodzie\n"
            "<input type=radio name=\"fstype\" value=\"1\"> po nazwie\n"
            "<input type=radio name=\"fstype\" value=\"2\"> w ca\u0142ej bazie\n"
            "</form>\n</body></html>\n" % ((SHOP_DIR,) * 5))


def catalogue(cgi):
    base = os.path.join(cgi, "baza")
    layouts.write_table_file(os.path.join(base, "dafault.dag"), "branza", records=GROUPS)
    layouts.write_table_file(os.path.join(base, "dafault.daf"), "firm", records=FIRMS)
    goods = []
    for (code, name, name2, price, group, firm, info, info2), stock in zip(GOODS, STOCK):
        goods.append(dict(name=name, name2=name2, pri_code=code, pti_price=price,
                          pti_price2=price * 85 // 100, pti_branza=group, pti_imfirm=firm,
                          pti_vat=2200, pti_info=info, pti_info2=info2,
                          pti_giffilename=code.lower() + ".gif", pti_rodzpl=PAYMENTS.encode(),
                          pti_rodztr=TRANSPORT, pti_stan=stock, pti_rabatklub=500))
    layouts.write_table_file(os.path.join(base, "dafault.dat"), "towar",
                             header=dict(PROMOTION_HEADER, **BASKET_HEADER), records=goods)
    layouts.write_table_file(os.path.join(base, "dafault.dam"), "stan",
                             records=[dict(psi_stan=s) for s in STOCK])
    layouts.write_table_file(os.path.join(base, "dafault.dan"), "prom", records=PROMOTIONS)
    layouts.write_table_file(
        os.path.join(base, "dafault.dar"), "reklama", header=dict(prh_ratio=2, prh_reserved=1),
        records=[dict(name="Velnora", pre_alt="Velnora", pre_gif="baner1.gif", pre_position=1,
                      pre_linkkind=b"n"),
                 dict(name="Ogr\u00f3d", pre_alt="Garden", pre_gif="baner2.gif", pre_position=2,
                      pre_branza=4, pre_linkkind=b"b"),
                 dict(name="Krymina\u0142", pre_alt="Crime", pre_gif="baner3.gif",
                      pre_position=1, pre_towar=9, pre_linkkind=b"t")])
    layouts.write_table_file(os.path.join(base, "dafault.dak"), "happykl",
                             header=dict(LastUsedID=1), records=CLUB_MEMBERS)
    write(os.path.join(base, "lclient.dat"), "1")


def shop_settings(cgi, port):
    settings.write_net_ini(os.path.join(cgi, "net.ini"), PATH="/cgi-bin/%s/" % SHOP_DIR,
                           URL="http://127.0.0.1:%d/%s/" % (port, SHOP_DIR),
                           SKLEPINDEX="index.html", MAILSERVER="127.0.0.1",
                           PMAILTO="sklep@localhost", MAXTOWKOSZ=1000)
    settings.write_vesk_ini(
        os.path.join(cgi, "vesk.ini"), L_KOLUMN_BRANZ=3, WRILE=1, WRSZER=468, WRWYS=60,
        BRSZER=32, BRWYS=32, TOWSZER=200, TOWWYS=150, TOWNSZER=200, TOWNWYS=30,
        MAXLENGTHINFO=80, KWANT=5, FLAG=0x1 | 0x2 | 0x4 | 0x8 | 0x20, FLAG_CENA=2,
        FLAG_HTML=ORDER_OPTIONS | 0x400 | 0x800 | 0x1000 | 0x2000, HTABLE=1, WALUTA="z\u0142",
        NAMES=CAPTIONS_PL,
        NAMES1=CAPTIONS_EN, CINFO="#333333", CBACKINFO="#FFFFFF", CNAME="#14286E",
        CBACKNAME="#F0F4FF", CKOD="#555555", CBACKKOD="#FFFFFF", CHURT="#14286E",
        CBACKHURT="#FFFFFF", CDETAL="#14286E", CBACKDETAL="#FFFFFF", CHURTBRUTTO="#14286E",
        CBACKHURTBRUTTO="#FFFFFF", CDETALBRUTTO="#14286E", CBACKDETALBRUTTO="#FFFFFF",
        CTABLE="#14286E", CBACKT="#CDDEFA", CFONTT="#000000", CHEADER="#14286E",
        CFONTHEADER="#FFFFFF", CBRANZA="#14286E", CBACKBRANZA="#F0F4FF", CHEADERWIN="#14286E",
        CFONTHEADERWIN="#FFFFFF", CBACKWIN="#FFFFFF", CFONTWIN="#000000")


def servers(cgi, bin_dir, html):
    """the manager-link servers that are built, and their upload record."""
    update = os.path.join(cgi, "update")
    for name in sorted(os.listdir(bin_dir)):
        if name.startswith("nph-") and name.endswith(".exe"):
            shutil.copy(os.path.join(bin_dir, name), os.path.join(update, name))
            os.chmod(os.path.join(update, name), 0o755)
    settings.write_veskup_ini(os.path.join(update, "veskup.ini"), MAILTO="admin@localhost",
                              MAILSERVER="127.0.0.1", SERVER_IP_ADDR="127.0.0.1",
                              HTML_PATH=os.path.abspath(html) + "/")


def make_demo(root, bin_dir, port):
    cgi = os.path.join(root, "cgi-bin", SHOP_DIR)
    html = os.path.join(root, "htdocs", SHOP_DIR)
    for d in (os.path.join(root, "cgi-bin"), os.path.join(root, "htdocs")):
        shutil.rmtree(d, ignore_errors=True)
    for d in ("baza", "temp", "zamowienia", "update/baza"):
        os.makedirs(os.path.join(cgi, d))
    for prog in ("vesk.exe", "veske.exe"):
        shutil.copy(os.path.join(bin_dir, prog), os.path.join(cgi, prog))
        os.chmod(os.path.join(cgi, prog), 0o755)
    shop_settings(cgi, port)
    servers(cgi, bin_dir, html)
    catalogue(cgi)
    for d in ("gifs/brdat", "gifs/firmdat", "gifs/promocje", "gifs/reklama", "help"):
        os.makedirs(os.path.join(html, d), exist_ok=True)
    for name, data in pictures().items():
        write(os.path.join(html, name), data)
    for i, title in enumerate(HELP_TITLES, 1):
        write(os.path.join(html, "help", "pomoc%d.html" % i), help_page(i, title))
    # the installer's start page opens its search help beside itself
    write(os.path.join(html, "pomoc10.html"), help_page(10, HELP_TITLES[9]))
    write(os.path.join(html, "index.html"),
          start_page("http://127.0.0.1:%d/" % port).encode("iso-8859-2"))
    os.chmod(os.path.join(cgi), 0o700)
    return cgi, html


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--port", type=int, required=True)
    a = ap.parse_args()
    cgi, html = make_demo(os.path.abspath(a.root), a.bin, a.port)
    print(cgi)
    print(html)


if __name__ == "__main__":
    main()
