"""club_texts - the customer club's page, mail and log texts in both editions,
as the pages must write them, and the framed pieces its pages are built of.

    CLUB[english]["bad_password"]       a text as str (enc() for the page's bytes)
    box(title)                          ramkaBegin's bytes for a title
    BOX_END                             ramkaEnd's bytes
    MAIN_TABLE                          the main table and cell (catalogue_shop colours)
    rotation(odstep, filehi, ...)       the five hidden rotation fields
    framed(title), framed_end(rotation) a club page's box from the main table to
                                        its first break, and from the rotation
                                        fields to the page end
    user_field(english), password_label(english, key), OK_BUTTON
                                        the fields of the login and change forms

Written from the club's documented literals, never from the programs' output.
"""

PL = dict(
    login_title="Wype\u0142nij", user="Nazwa", password="Has\u0142o",
    bad_password="B\u0142\u0119dne has\u0142o!!!", member_title="Has\u0142o poprawne",
    enter="Wej\u015bcie", change="Zmiana has\u0142a", old="Stare has\u0142o",
    new="Nowe has\u0142o", retype="Kopia has\u0142a",
    not_filled="Nie wype\u0142nili Pa\u0144stwo ankiety",
    retype_differs="Kopia has\u0142a r\u00f3\u017cna od nowego has\u0142a",
    bad_data="B\u0142\u0119dne dane", changed="Has\u0142o zosta\u0142o zmienione",
    message="Komunikat", io="B\u0142\u0105d IO!!! Spr\u00f3buj jeszcze raz.",
    type_title="Wyb\u00f3r typu klienta klubowego",
    type_firm="       firma        ", type_person="osoba prywatna",
    form_title="Ankieta zapisu do klubu klienta", send="Wy\u015blij",
    reset="Wyczy\u015b\u0107", cancel="Anuluj",
    f_person="Imi\u0119 i nazwisko", f_firm="Nazwa firmy", f_address="Adres",
    f_street="Ulica", f_nr="Nr", f_city="Miasto", f_code="Kod", f_phone="Telefon, faks",
    f_email="E-mail", f_nip="Numer NIP",
    subject="Zapis do klubu", bad_nip="Z\u0142y format nr. NIP",
    mail_person="zapis do klubu klienta os. prywatnej",
    mail_firm="zapis do klubu klienta firmy", street="ul.", phone="Telefon",
    thanks="Dzi\u0119kujemy!!! Has\u0142o klubowe otrzymaj\u0105 Pa\u0144stwo poczt\u0105.",
)

EN = dict(
    login_title="Enter password", user="User", password="Password",
    bad_password="Bad password!!!", member_title="Correct password", enter="Enter",
    change="Change password", old="Old password", new="New password",
    retype="Retype password", not_filled="Questioner has not been filled properly",
    retype_differs="Retyped password does not match new one",
    bad_data="Bad user identification data",
    changed="Password has been changed successfully", message="Message",
    io="I/O Error. Try once again", type_title="Customer type choice",
    type_firm="       company        ", type_person="       person         ",
    form_title="Customer club form", send="Send", reset="Reset", cancel="Cancel",
    f_person="first name and name", f_firm="Company", f_address="Address",
    f_street="Street", f_nr="No.", f_city="City", f_code="Code", f_phone="Phone, fax",
    f_email="E-mail", f_nip="NIP number",
    subject="Special customer", bad_nip="Incorrect NIP format",
    mail_person="registration to special customer person",
    mail_firm="registration to special customer company", street="street", phone="Phone",
    thanks="Thank you!!! Special customer password will be send by mail",
)

CLUB = {False: PL, True: EN}
PROGRAM = {False: b"/cgi-bin/shop/vesk.exe", True: b"/cgi-bin/shop/veske.exe"}
URL = b"http://shop.test/"

MAIN_TABLE = (b"<table border=1  width=100% cellpadding=15 cellspacing=0 bordercolor=\"tab\">\n"
              b"<tr><td  width=99% bgcolor=\"bt\">\n")
BOX_END = b"</td></font></tr></table>\n"
PAGE_END = b"</body></html>\n"


def enc(text):
    return text.encode("iso-8859-2")


def box(title):
    """ramkaBegin(title, 0) with catalogue_shop's colours."""
    return (b"<table border=\"1\" cellspacing=\"0\">\n"
            b"<tr bgcolor=\"hwin\"><td>\n"
            b"<img src=\"" + URL + b"logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n"
            b"<b><font color = \"fhwin\" size=\"2\">" + enc(title) + b"</font></b></td>\n"
            b"<tr bgcolor=\"bwin\">\n"
            b"<td><font color=\"fwin\">\n")


def rotation(odstep=0, filehi=0, filelo=0, ktoryhi=0, ktorylo=0):
    """formWR's five hidden fields."""
    return b"".join(b"<INPUT TYPE=hidden NAME=%s VALUE=%d>\n" % (n, v) for n, v in (
        (b"fodstep", odstep), (b"filehi", filehi), (b"filelo", filelo),
        (b"fktoryhi", ktoryhi), (b"fktorylo", ktorylo)))


def message(english, text, icon, button):
    """a message page's box, from "<center>" to the table end (komunikat)."""
    return (b"<center>\n" + box(CLUB[english]["message"]) + b"<br>\n"
            b"<p align=\"center\">&nbsp; &nbsp;\n"
            b"<img src=\"" + URL + icon + b"\" width=\"28\" height=\"28\" align=middle>"
            b" &nbsp; &nbsp;\n"
            b"<b>" + enc(text) + b"</b> &nbsp; &nbsp;</p>\n" + button)


def ok_back():
    """the 997 button: one page back."""
    return (b"<form>\n<center>\n"
            b"<input type=\"button\" value=\"  OK  \" onClick=\"history.go(-1)\">\n")


def ok_start():
    """the 999 button: the start page."""
    return (b"<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
            b"onClick=\"parent.location.href='" + URL + b"index.html'\">\n")


def ok_post(english, command, client):
    """any other code: post the command with the client."""
    return (b"<form method=post action=" + PROGRAM[english] + b"?" + command + b">\n"
            b"<center><input type=\"submit\" value=\"  OK  \"></center>\n"
            b"<input type=hidden name=fklient value=%d>\n" % client)


def plain_tabs(english):
    """buttonHtml(3, ...): both tabs as plain pictures (catalogue_shop colours)."""
    e = b"e" if english else b""
    return (b"<table  cellspacing=0 cellpadding=0 border=0><tr>\n"
            b"<td bgcolor =\"bt\">\n"
            b"<img src=\"" + URL + b"tow1" + e + b".gif\" width=\"83\" height=\"21\" border=0 "
            b"alt=[Towary]>\n</td>\n"
            b"<td bgcolor =\"bt\">\n"
            b"<img src=\"" + URL + b"list1" + e + b".gif\" width=\"83\" height=\"21\" border=0 "
            b"alt=[" + (b"Order list" if english else b"Lista") + b"]>\n</td>\n"
            b"<td>\n<img src=\"" + URL + b"linia.gif\" width=\"141\" height=\"21\" border=0 "
            b"alt=___________________>\n</td>\n"
            b"</tr></table>\n")


OK_BUTTON = (b"&nbsp; &nbsp;<br><br>\n"
             b"<center><input type=\"submit\" value=\"  OK  \"></center>\n")


def framed(title):
    """the main table, "<center>", the box and its first break."""
    return MAIN_TABLE + b"<center>\n" + box(title) + b"<br>\n"


def framed_end(rotation_fields):
    """the rotation fields, the form's, box's and table's ends, the page end."""
    return (rotation_fields + b"</form>\n" + BOX_END + b"</td></tr></table>\n" + PAGE_END)


def user_field(english):
    return (b"&nbsp; &nbsp;<b>" + enc(CLUB[english]["user"]) + b":</b>\n"
            b"<input type=text name=fnazwa maxlength=32>&nbsp; &nbsp;<br>\n")


def password_label(english, key):
    return b"&nbsp; &nbsp;<b>" + enc(CLUB[english][key]) + b":&nbsp;</b>\n"
