"""servertree - an installation for the manager-link server tests, and what
the servers are documented to write.

    tree = ServerTree(root)        root/cgi-bin (tree.cgi_root, the web
                                   server's cgi root), root/cgi-bin/cgi
                                   (tree.cgi, the shop's cgi directory),
                                   root/cgi-bin/cgi/update (the servers'
                                   working directory, with "veskup.ini"),
                                   root/html (the static pages, with the
                                   four picture directories)
    tree.log_lines()               "update.log" as a list of byte lines
    tree.passwd(), tree.passwd_mode()
    program(name)                  the built server, e.g. program("veskop")
    fast_program(name)             the test build of an exchange server
                                   (veskreset, veskup, veskgetzam) whose every
                                   wait lasts FAST_RATE times less: its lock
                                   bound, deadlines, slices and idle limit
    subreaper()                    the driver that reaps the forked child
    crypt_hash(pw), crypt_matches(pw, stored)   the system's crypt(3), through
                                   ctypes, to make and check "passwd" hashes
    TEXTS[server]                  the texts that differ between the servers
    admin_mail(server, message)    the administrator's mail as the SMTP
                                   server receives it
    log lines and mail lines       byte literals in Windows-1250

Everything here is written from the documented texts and layouts, not from
the servers' code.
"""

import ctypes
import ctypes.util
import os
import re
import shutil
import socket

import settings

PICTURE_DIRS = ("gifs/reklama", "gifs/firmdat", "gifs/brdat", "gifs/promocje")
MAILTO = "admin@sklep.example"
# the error mail comes from the administrator's own address
SENDER = MAILTO

OPENING = b"-" * 55 + b"\n"
DATE_RE = re.compile(rb"^Data aktualizacji: \(\d+\.\d+\.\d+ [ \d]\d:\d\d:\d\d\)\n$")
CATCH = b"Wyjatek krytyczny. Nieudane polaczenie\n"
BIND_OK = b"updatecli::makeServer - bind ok, port: %d\n"
BEFORE_CLOSE = b"updatecli::makeServer - before close stdout\n"
AFTER_CLOSE = b"updatecli::makeServer - after close stdout\n"
ACCEPTED = b"updatecli::makeServer - accept success\n"
SERVER_VERSION = b"Wersja serwera: 2.8.1\n"
MANAGER_VERSION = b"Wersja managera: %s\n"
PASSWORD_LINE = b"His pass *** should be ***\n"
PASSWD_CREATED = b"Utworzono plik hasla passwd z pustym haslem\n"
MISMATCH = b"Blad krytyczny: Niezgodne wersje programow managera i serwera.\n\n"
WRONG_PASSWORD = b"Podczas proby resetu program manager'a podal zle haslo\n"
UNREADABLE_PASSWD = b"Nie mozna odczytac pliku hasla passwd\n"

SETTINGS_MAIL = (b"Log z aktualizacji ustawien Velnora\n\n",
                 b"Dokladne dane z proby aktualizacji sa w pliku update.log\n")
RESET_MAIL = (b"Log z resetu baz danych Velnora\n\n",
              b"Dokladne dane z proby resetu sa w pliku update.log\n")
HOST_SETTINGS = b"Zmiana konfiguracji przeprowadzona z hosta: 127.0.0.1\n"

TEXTS = {
    "veskop": dict(title=b"Zmiana konfiguracji systemu Velnora 2.8.1\n", host=HOST_SETTINGS,
                   trace=True, mail=SETTINGS_MAIL, exit_after_mail="exit 255"),
    "veskgetop": dict(title=b"Pobranie konfiguracji systemu Velnora 2.8.1\n",
                      host=HOST_SETTINGS, trace=True, mail=SETTINGS_MAIL,
                      exit_after_mail="exit 255"),
    "veskpass": dict(title=b"Zmiana hasla systemu Velnora 2.8.1\n",
                     host=b"Reset przeprowadzony z hosta: 127.0.0.1\n", trace=False,
                     mail=RESET_MAIL, exit_after_mail="exit 0"),
    "veskgetzam": dict(title=b"Pobranie zamowien systemu Velnora 2.8.1\n",
                       host=b"Reset przeprowadzony z hosta: 127.0.0.1\n", trace=False,
                       mail=RESET_MAIL, exit_after_mail="exit 0"),
}

# nph-veskop: one line per settings file, saved / not saved
SAVED = [b"Operacja zmiany konfiguracji %s zakonczona sukcesem.\n" % n
         for n in (b"net.ini", b"vesk.ini", b"veskup.ini", b"up.html", b"down.html", b"head.html")]
NOT_SAVED = [b"Blad podczas zapisu konfiguracji %s\n" % n
             for n in (b"net.ini", b"vesk.ini", b"veskup.ini", b"up.html", b"down.html",
                       b"head.html")]
PICTURE_TABLE = b"Operacja wyslania plikow graficznych zakonczona sukcesem.\n"
PICTURE_COUNT = b"%d plikow do odebrania\n"
PICTURE_SAVED = b"Plik %s zostal zapisany\n"
PASSWORD_SAVED = b"Operacja zmiany hasla zakonczona sukcesem.\n"
PASSWORD_NOT_SAVED = b"Blad podczas zapisu hasla\n"
# the mark a reset or update leaves once it has published its working
# copies whole (below the cgi directory); the order exchange publishes the
# working copies only when it is there
PUBLISHED = "update/baza/opublikowane"
# settings files as (path below the cgi directory, is a page part)
SETTINGS_FILES = [("net.ini", False), ("vesk.ini", False), ("update/veskup.ini", False),
                  ("up.htx", True), ("down.htx", True), ("head.htx", True)]


def admin_mail(server, message):
    """the error mail of server about message: headers, then the body in CRLF lines."""
    first, second = TEXTS[server]["mail"]
    head = (b"From: " + SENDER.encode() + b"\r\nTo: " + MAILTO.encode() +
            b"\r\nSubject: Velnora - log\r\n\r\n")
    return head + (first + message + second).replace(b"\n", b"\r\n") + b"\r\n"


def fatal(text):
    return b"Blad krytyczny: " + text + b"\n"


def program(name):
    return os.path.join(os.environ["VELNORA_BIN"], "nph-%s.exe" % name)


FAST_RATE = 10


def fast_program(name):
    return os.path.join(os.environ["VELNORA_BIN"], "fast", "nph-%s.exe" % name)


def subreaper():
    return os.path.join(os.environ["VELNORA_BIN"], "subreaper")


def first_free_port(start, host="127.0.0.1"):
    """the first port from start that a plain bind (no address reuse) gets."""
    for port in range(start, 65536):
        with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
            try:
                s.bind((host, port))
                return port
            except OSError:
                continue
    raise RuntimeError("no free port")


def cgi_dir(root):
    """the shop's cgi directory of a ServerTree at root."""
    return os.path.join(root, "cgi-bin", "cgi")


ORDER_LOCKS = ("zam.lck", "elzam.lck")


class ServerTree:
    def __init__(self, root, veskup=None):
        self.root = root
        self.cgi_root = os.path.join(root, "cgi-bin")
        self.cgi = cgi_dir(root)
        self.update = os.path.join(self.cgi, "update")
        self.html = os.path.join(root, "html")
        os.makedirs(os.path.join(self.update, "baza"))
        for d in PICTURE_DIRS:
            os.makedirs(os.path.join(self.html, d))
        fields = dict(MAILTO=MAILTO, MAILSERVER="127.0.0.1", SERVER_IP_ADDR="127.0.0.1",
                      HTML_PATH=self.html + "/")
        if veskup is not None:
            fields.update(veskup)
        self.veskup = settings.veskup_ini(**fields)
        self.put("update/veskup.ini", self.veskup)

    def path(self, name):
        return os.path.join(self.cgi, name)

    def put(self, name, data, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(self.path(name), mode)

    def get(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def passwd(self):
        return self.get("update/passwd")

    def passwd_mode(self):
        return os.stat(self.path("update/passwd")).st_mode & 0o7777

    def log_lines(self):
        name = self.path("update/update.log")
        if not os.path.exists(name):
            return []
        with open(name, "rb") as f:
            return f.read().splitlines(keepends=True)

    def clear_log(self):
        name = self.path("update/update.log")
        if os.path.exists(name):
            os.unlink(name)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


_crypt = ctypes.CDLL(ctypes.util.find_library("crypt") or "libcrypt.so.1")
_crypt.crypt.restype = ctypes.c_char_p
_crypt.crypt.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
_crypt.crypt_gensalt.restype = ctypes.c_char_p
_crypt.crypt_gensalt.argtypes = [ctypes.c_char_p, ctypes.c_ulong, ctypes.c_char_p, ctypes.c_int]


def crypt_hash(password):
    """a hash of password under a fresh default setting."""
    return _crypt.crypt(password, _crypt.crypt_gensalt(None, 0, None, 0))


def crypt_matches(password, stored):
    out = _crypt.crypt(password, stored)
    return out is not None and out == stored
