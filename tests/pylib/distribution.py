"""distribution - an unpacked distribution of the shop, and what veskinst makes of it.

    d = lay_out(root, bin_dir)          # root/dist/veskinst: the programs,
                                        # "lclient.dat", "vesk.ini"; root/dist/html:
                                        # the pages and pictures
    d.write_ini(values)                 # "install.ini" from a dict, in KEYS order
    r = d.run(veskinst)                 # runs it there (umask 022): returncode, stdout
    start_page(url, dir) -> bytes       # the generated start page, from its pieces
    with owners():                      # user "nobody" and group "users", made
        ...                             # for the test where missing, removed after;
                                        # one test at a time holds them (a lock file)

Programs found in bin_dir (built) are copied; the others are placeholder
files (mode 0700, so the installer's mode change shows). The html tree holds
the start page's pictures, a help page, the picture directories with one
picture each, a dot file at its top (which "../html/*" leaves out) and one
inside a subdirectory (which the copy takes), and a page with an unusual
mode and old times, so a copy that loses them shows.
"""

import contextlib
import fcntl
import grp
import os
import pwd
import shutil
import subprocess
import sys

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, _HERE)
sys.path.insert(0, os.path.join(_HERE, "..", "..", "tools", "demo"))

import gif  # noqa: E402
import settings  # noqa: E402

SHOP_PROGRAMS = ["vesk.exe", "veske.exe"]
SERVER_PROGRAMS = ["nph-veskup.exe", "nph-veskgetop.exe", "nph-veskgetzam.exe",
                   "nph-veskop.exe", "nph-veskreset.exe", "nph-veskpass.exe"]
PROGRAMS = SHOP_PROGRAMS + SERVER_PROGRAMS
KEYS = ["CgiBinPath", "VNDir", "HtdocsPath", "HTMLDir", "AlarmVN", "UrlVN", "IPHost",
        "IndexHtml", "MailSerwer", "RootVN", "MaxTow"]
START_PICTURES = ["tloi.gif", "logo.gif", "vn.gif", "wej.gif", "klub.gif", "zapis.gif",
                  "new.gif"]
PICTURE_DIRS = ["gifs", "gifs/reklama", "gifs/brdat", "gifs/firmdat", "gifs/promocje"]
OLD_TIMES = (1_000_000_000, 1_100_000_000)  # (atime, mtime) of the odd page

BANNER = b"Program instalacyjny systemu Velnora 2.8.1a pro dla Linux\n\n"
DONE = b"Instalacja systemu Velnora zakonczona pomyslnie.\n"
USER, GROUP = "nobody", "users"


def _write(path, data, mode=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    if mode is not None:
        os.chmod(path, mode)


def html_files():
    """the distribution's pages and pictures: path below html/ -> bytes."""
    out = {}
    for i, name in enumerate(START_PICTURES):
        out[name] = gif.picture(8 + i, 8, (200, 20 * i, 40)).gif()
    out["pomoc10.html"] = (b"<html><head><title>Pomoc</title></head><body>"
                           b"<p>Wyszukiwanie towaru.</p></body></html>\n")
    for d in PICTURE_DIRS[1:]:
        out[d + "/" + d.split("/")[1] + ".gif"] = gif.picture(4, 4, (10, 90, 10)).gif()
    out["help/.keep"] = b"inner dot file\n"
    out["help/pomoc1.html"] = b"<html><body>pomoc 1</body></html>\n"
    return out


class Distribution:
    def __init__(self, root):
        self.root = root
        self.dir = os.path.join(root, "dist", "veskinst")
        self.html = os.path.join(root, "dist", "html")

    def write_ini(self, values, extra=b""):
        lines = ["%s=%s\n" % (k, values[k]) for k in KEYS if k in values]
        with open(os.path.join(self.dir, "install.ini"), "wb") as f:
            f.write("".join(lines).encode("latin-1") + extra)

    def run(self, veskinst, timeout=60):
        return subprocess.run([veskinst], cwd=self.dir, capture_output=True, timeout=timeout,
                              umask=0o022, stdin=subprocess.DEVNULL)

    def read(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()


def lay_out(root, bin_dir=None, look=None, html=True):
    """an unpacked distribution below root; look: "vesk.ini" fields."""
    d = Distribution(root)
    os.makedirs(d.dir)
    for name in PROGRAMS:
        built = os.path.join(bin_dir, name) if bin_dir else ""
        target = os.path.join(d.dir, name)
        if built and os.path.exists(built):
            shutil.copy(built, target)
            os.chmod(target, 0o700)
        else:
            _write(target, b"#placeholder " + name.encode() + b"\n", 0o700)
    _write(os.path.join(d.dir, "lclient.dat"), b"1", 0o600)
    _write(os.path.join(d.dir, "vesk.ini"), settings.vesk_ini(**(look or {})), 0o600)
    os.makedirs(d.html)
    if html:
        for name, data in html_files().items():
            _write(os.path.join(d.html, name), data)
        _write(os.path.join(d.html, ".htaccess"), b"top dot file\n")
        odd = os.path.join(d.html, "help", "stara.html")
        _write(odd, b"<html><body>stara</body></html>\n", 0o640)
        os.utime(odd, OLD_TIMES)
        os.chmod(os.path.join(d.html, "help"), 0o750)
        os.utime(os.path.join(d.html, "help"), OLD_TIMES)
    return d


def start_page(url, d):
    """the generated start page: url is UrlVN, d is VNDir (str)."""
    pieces = [
        '<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2//EN">',
        "<HTML>",
        "<HEAD>",
        '<meta http-equiv="Content-Type"',
        'content="text/html; charset=iso-8859-2">',
        '<script language="JavaScript">',
        "<!-- Hiding",
        "     function helpOpen(url) {",
        '        msg=open(url,"Pomoc","toolbar=no,directories=no,menubar=no,' +
        '        scrollbars=yes,resizable=yes,width=400,height=350");',
        "     }",
        "// -->",
        "</script>",
        "\t<TITLE>Velnora</TITLE>",
        "</HEAD>",
        '<BODY BACKGROUND="tloi.gif" BGCOLOR="#ffffff">',
        '<IMG SRC="logo.gif" BORDER=0 ALIGN=right ALT="VN">',
        '<IMG SRC="vn.gif" BORDER=0 ALIGN=left ALT="Velnora">',
        "<BR Clear=left><P><H2>",
        '<font color="#603000" size=4>',
        "Zakupy w Internecie",
        "</font>",
        "</H2>",
        "<P><BR Clear=right>",
        "<hr>",
        '<font color="#603000" size=4>',
        "<blink>Atrakcyjne ceny!!!</blink><br>",
        "Du\u017ce rabaty!!!<br>",
        "Dodatkowe rabaty dla klient\u00f3w klubowych!!!<br>",
        "Uproszczona procedura zakupu dla klient\u00f3w klubowych!!!</font><br><br>",
        "<CENTER>",
        '<A HREF="%scgi-bin/%svesk.exe?0">' % (url, d),
        '<IMG SRC="wej.gif" WIDTH=159 HEIGHT=38 BORDER=0 ALT="Wejscie"></A>',
        '<A HREF="%scgi-bin/%svesk.exe?a">' % (url, d),
        '<IMG SRC="klub.gif" WIDTH=159 HEIGHT=38 BORDER=0 ALT="Wejscie dla klienta klubowego"></A>',
        '<A HREF="%scgi-bin/%svesk.exe?l">' % (url, d),
        '<IMG SRC="zapis.gif" WIDTH=159 HEIGHT=38 BORDER=0 ALT="Zapis do klubu"></A></CENTER>',
        "<HR>",
        "<h2>",
        '<font color="#000060" size=4>',
        "Wyszukiwanie towaru:",
        "</font></h2>",
        '<IMG SRC="new.gif" WIDTH=30 HEIGHT=20 BORDER=0 ALIGN="right" ALT="Nowosc">',
        '<form action="/cgi-bin/%svesk.exe?s" METHOD="POST">' % d,
        "<p>",
        '<font color="#000060" size=4>',
        "<b>Nazwa szukanego towaru:</b>",
        '<input type=text size=42 maxlength=256 name="fsearch">',
        '<input type="Submit" Value="Szukaj" Name="fb">',
        '<input type="button" name="helpbutton" value="Pomoc" ' +
        "onclick=\"helpOpen('pomoc10.html')\"><br>",
        "<b>Opcje szukania:</B>",
        "&nbsp;" * 14,
        '<input type=radio name="fstype" value="0" checked>',
        "- tylko po kodzie towaru",
        '<input type=radio name="fstype" value="1">',
        "-tylko po nazwie towaru",
        '<input type=radio name="fstype" value="2">',
        "- w ca\u0142ej bazie",
        "</font>",
        "</form>",
        "<br><hr>",
        "<br><br>",
        "</BODY>",
        "</HTML>",
    ]
    return "".join(p + "\n" for p in pieces).encode("iso-8859-2")


OWNERS_LOCK = "/tmp/velnora-install-owners.lock"


@contextlib.contextmanager
def owners():
    """user "nobody" and group "users" exist inside the block."""
    made = []
    # Tests that run side by side must not remove what another still uses.
    lock = open(OWNERS_LOCK, "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    try:
        try:
            grp.getgrnam(GROUP)
        except KeyError:
            subprocess.run(["groupadd", "--system", GROUP], check=True)
            made.append(["groupdel", GROUP])
        try:
            pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", USER], check=True)
            made.insert(0, ["userdel", USER])
        yield pwd.getpwnam(USER).pw_uid, grp.getgrnam(GROUP).gr_gid
    finally:
        for command in made:
            subprocess.run(command, check=False)
        lock.close()
