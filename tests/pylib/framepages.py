"""framepages - the shop's framework pages as the page literals spell them.

Expected bytes for black-box and HTTP tests, written from the documented
literals, never from what the programs printed:

    HEADER                         b"Content-type: text/html\\n\\n"
    about_page(english, path=..., url=..., head=None, up=None, colours=...)
    PROGRAM[english]               "vesk.exe" / "veske.exe"

head and up are the bytes of "head.htx" / "up.htx" when their flag is set
(b"" for a flag set on a missing file), None when the flag is clear.
"""

HEADER = b"Content-type: text/html\n\n"
PROGRAM = {False: "vesk.exe", True: "veske.exe"}

HELP_SCRIPT = (
    b"<script language=\"JavaScript\">\n"
    b"<!-- Hiding\n"
    b"     function helpOpen(url) {\n"
    b"       msg=open(url,\"DisplayWindow\",\"toolbar=no,directories=no,menubar=no,"
    b"scrollbars=yes,resizable=yes,width=450,height=450\");\n"
    b"     }\n"
    b"// -->\n"
    b"</script>\n")


def page_head(english, url, head=None, up=None):
    """logoHtml up to the banner row (with no banners)."""
    charset = b"iso-8859-1" if english else b"iso-8859-2"
    out = (b"<html>\n<head>\n<meta http-equiv=\"Content-Type\"\n"
           b"content=\"text/html; charset=" + charset + b"\">\n" + HELP_SCRIPT +
           b"<title>Velnora 2.8.1a pro</title>\n")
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
    title = b"Error" if english else b"B\xb3\xb1d"
    msg = b"I/O Error. Try once again" if english else b"B\xb3\xb1d IO!!! Spr\xf3buj jeszcze raz."
    fields = b"".join(b"<INPUT TYPE=hidden NAME=" + n + b" VALUE=0>\n"
                      for n in (b"fodstep", b"filehi", b"filelo", b"fktoryhi", b"fktorylo"))
    return (b"<html>\n<head>\n<meta http-equiv=\"Content-Type\"\n"
            b"content=\"text/html; charset=iso-8859-2\">\n" + HELP_SCRIPT +
            b"<title>Velnora</title>\n</head>\n"
            b"<body background=\"" + url + b"tlo.gif\" bgcolor=\"#FFFFFF\">\n"
            b"<table border=0  width=100% cellpadding=15 cellspacing=0 bordercolor=\"\">\n"
            b"<tr><td  width=99% bgcolor=\"\">\n<center>\n"
            b"<table border=\"1\" cellspacing=\"0\">\n<tr bgcolor=\"\"><td>\n"
            b"<img src=\"" + url + b"logo16.gif\" width=\"14\" height=\"14\" align=\"top\">\n"
            b"<b><font color = \"\" size=\"2\">" + title + b"</font></b></td>\n"
            b"<tr bgcolor=\"\">\n<td><font color=\"\">\n<br>\n"
            b"<p align=\"center\">&nbsp; &nbsp;\n"
            b"<img src=\"" + url + b"msg_s.gif\" width=\"28\" height=\"28\" align=middle>"
            b" &nbsp; &nbsp;\n"
            b"<b>" + msg + b"</b> &nbsp; &nbsp;</p>\n"
            b"<form>\n<center>\n<input type=\"button\" value=\"  OK  \" "
            b"onClick=\"parent.location.href='" + url + index + b"'\">\n" + fields +
            b"</form>\n</td></font></tr></table>\n</td></tr></table>\n</body></html>\n")
