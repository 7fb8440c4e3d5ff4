"""framepages - the shop's framework pages as the page literals spell them.

Expected bytes for black-box and HTTP tests, written from the documented
literals, never from what the programs printed. The texts the C++ tests
check too (the help script, the page head, the I/O error page) are kept once,
in tests/support/golden/, and read from there by both:

    golden(name, **subs)           the bytes of tests/support/golden/<name> with
                                   each @KEY@ replaced by subs[KEY]

    HEADER                         b"Content-type: text/html\\n\\n"
    about_page(english, path=..., url=..., head=None, up=None, colours=...)
    PROGRAM[english]               "vesk.exe" / "veske.exe"

head and up are the bytes of "head.htx" / "up.htx" when their flag is set
(b"" for a flag set on a missing file), None when the flag is clear.
"""

import os

HEADER = b"Content-type: text/html\n\n"
PROGRAM = {False: "vesk.exe", True: "veske.exe"}

GOLDEN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support", "golden")


def golden(name, **subs):
    """the golden text name with its @KEY@ placeholders filled in."""
    with open(os.path.join(GOLDEN, name), "rb") as f:
        data = f.read()
    for key, value in subs.items():
        data = data.replace(b"@" + key.encode("ascii") + b"@", value)
    return data


HELP_SCRIPT = golden("help_script.txt")


def head_start(english, title=b"Velnora 2.8.1a pro"):
    """a page up to and including its title line; both editions declare the
    ISO-8859-2 their bytes are written in."""
    return golden("page_head.txt", CHARSET=b"iso-8859-2", HELP_SCRIPT=HELP_SCRIPT, PAGE_TITLE=title)


def page_head(english, url, head=None, up=None):
    """logoHtml up to the banner row (with no banners)."""
    out = head_start(english)
    if head is not None:
        out += head + b"\n"
    out += b"</head>\n<body background=\"" + url + b"tlo.gif\" bgcolor=\"#FFFFFF\">\n"
    if up is not None:
        out += up + b"\n"
    return out + b"<form method=post>\n<center>\n</center>\n</form>\n"


def about_page(english, path=b"", url=b"", head=None, up=None, headerwin=b"",
               fontheaderwin=b"", backwin=b"", fontwin=b""):
    title = b"About" if english else b"Informacja o programie"
    welcome = b"Welcome into Velnora" if english else b"Zapraszamy"
    return (page_head(english, url, head, up) +
            b"<center>\n"
            b"<table border=\"1\" cellspacing=\"0\">\n"
            b"<tr bgcolor=\"" + headerwin + b"\"><td>\n"
            b"<img src=\"" + url + b"logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n"
            b"<b><font color = \"" + fontheaderwin + b"\" size=\"2\">" + title +
            b"</font></b></td>\n"
            b"<tr bgcolor=\"" + backwin + b"\">\n"
            b"<td><font color=\"" + fontwin + b"\">\n"
            b"<br>\n"
            b"<center>\n"
            b"<b>Velnora  2.8.1a pro</b><br>\n"
            b"<form method=post action=" + path + b"?0>\n"
            b"<center><input type=\"submit\" value=\"  " + welcome + b"  \"></center>\n"
            b"</form>\n"
            b"</td></font></tr></table>\n")


def io_error_page(english, url=b"", index=b""):
    """the page that ends a request whose handler failed (no client posted)."""
    edition = "en" if english else "pl"
    return golden("io_error_page.txt",
                  PAGE_HEAD=head_start(english, title=b"Velnora"),
                  TITLE=golden("error_title.%s.txt" % edition),
                  MESSAGE=golden("io_error_message.%s.txt" % edition), URL=url, INDEX=index)
