"""basket_texts - the goods card's, basket page's and order forms' own texts
in both editions, as the pages must write them, and small readers of those
pages for tests.

    TEXTS[english]["put"]      a text as str (encode with enc() for the page's bytes)
    enc(text)                  the ISO-8859-2 bytes a page carries
    line(goods, qty, pay, tr)  one 16-byte basket line
    basket_bytes(header, lines)

Written from the pages' documented literals, never from the programs' output.
"""

import struct

PL = dict(
    number="Numer:", delivery="Spos\u00f3b dostarczenia:", payment="Spos\u00f3b p\u0142atno\u015bci:",
    stock="Stan w magazynie",
    over="Ilo\u015b\u0107 z\u0142o\u017conych zam\u00f3wie\u0144 przekracza stan w magazynie",
    none="Chwilowy brak towaru w magazynie", available="Towar jest dost\u0119pny",
    more="Dodatkowe informacje:", quantity="Zamawiana ilo\u015b\u0107:", put="W\u0142\u00f3\u017c do koszyka",
    price_info="Info o cenie", back="Powr\u00f3t", start="Pocz\u0105tek",
    too_many="Za du\u017ca ilo\u015b\u0107 zamawianych towar\u00f3w.", message="Komunikat",
    w_in="W magazynie", w_ordered="sztuk, ju\u017c z\u0142o\u017conych zam\u00f3wie\u0144",
    w_you="Pa\u0144stwo zam\u00f3wili", w_pieces="sztuk. ",
    w_refused="Cz\u0119\u015b\u0107 zam\u00f3wienia mo\u017ce nie zosta\u0107 zrealizowana!",
    io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz.",
    # basket page
    title="Lista zam\u00f3wionych towar\u00f3w", cancel_title="Rezygnacja z zam\u00f3wionego towaru",
    h_no="Nr.", h_name="Nazwa towaru", h_qty="Ilo\u015b\u0107", h_cancel="Rezygnacja",
    h_unit="Cena jednostkowa", h_price="Cena", h_vat="VAT", h_transport="Koszty transportu",
    s_net="Suma:", s_club="Rabat dla klienta klubowego:", s_disc="Rabat od kwoty zakupu:",
    s_after="Suma - rabat:", s_vat="VAT", s_transport="Koszty transportu",
    s_total="Suma ca\u0142kowita",
    new_list="Nowa lista zam\u00f3wie\u0144", for_firm="Zam\u00f3wienie dla firm",
    for_person="Zam\u00f3wienie dla os. prywatnej", cancel_item="Rezygnacja z towaru",
    # order forms
    f_cancel="Anuluj", f_person="Imi\u0119 i nazwisko", f_firm="Nazwa firmy", f_address="Adres",
    f_street="Ulica", f_nr="Nr", f_city="Miasto", f_code="Kod", f_phone="Telefon, faks",
    f_email="E-mail", f_card="Karta kredytowa:", f_type="Typ:", f_card_no="Numer karty:",
    f_expiry="Data waznosci:", f_document="Dokument", f_invoice="Faktura VAT",
    f_bill="Rachunek uproszczony", f_nip="Numer NIP",
    f_warning="Naci\u015bni\u0119cie klawisza potwierdza zakup i jest traktowane jako "
              "zobowi\u0105zanie finansowe!!!",
    f_confirm="Potwierd\u017a zakup towaru", f_reset="Wyczy\u015b\u0107",
    f_club="Uproszczona procedura zamawiania dla klienta klubowego",
    # catalogue texts the pages lead to
    shown=("Wy\u015bwietlono towary od", "do", "z"), into="Wejd\u017a do podbran\u017cy",
)

EN = dict(
    number="No.:", delivery="Delivery type:", payment="Payment type:", stock="Stock",
    over="There are more ordered articles than on stock",
    none="Article is temporary unavailable", available="Article is available",
    more="Additional info:", quantity="Quantity:", put="Select", price_info="Info about price",
    back="Back", start="Start", too_many="Too many articles has been ordered", message="Message",
    w_in="There are", w_ordered="on stock, already ordered ", w_you="You have ordered",
    w_pieces="articles. ", w_refused="Our order might be refused!",
    io="I/O Error. Try once again",
    title="Articles beeing ordered", cancel_title="Cancellation ",
    h_no="No.", h_name="Article name", h_qty="Quantity", h_cancel="Cancellation",
    h_unit="One item price", h_price="Price", h_vat="VAT", h_transport="Transport costs",
    s_net="Sum:", s_club="Special client discount:", s_disc="Summary discount:",
    s_after="Total - discount:", s_vat="VAT", s_transport="Transport costs", s_total="Total",
    new_list="New order list", for_firm="Order for company", for_person="Order for person",
    cancel_item="Cancel item order",
    f_cancel="Cancel", f_person="first name and name", f_firm="Company", f_address="Address",
    f_street="Street", f_nr="No.", f_city="City", f_code="Code", f_phone="Phone, fax",
    f_email="E-mail", f_card="Credit card:", f_type="Type:", f_card_no="Card's number:",
    f_expiry="Expiration date:", f_document="Document", f_invoice="VAT ivoice", f_bill="bill",
    f_nip="NIP number", f_warning="Pressing button makes financial commitment",
    f_confirm="Accept buying articles", f_reset="Reset",
    f_club="Special customer - easy buying procedure",
    shown=("Articles from", "to", "from"), into="Into subgroup",
)

TEXTS = {False: PL, True: EN}


def enc(text):
    return text.encode("iso-8859-2")


def line(goods, qty, pay, tr):
    return struct.pack("<4i", goods, qty, pay, tr)


def basket_bytes(header, lines=()):
    return struct.pack("<i", header) + b"".join(line(*l) for l in lines)
