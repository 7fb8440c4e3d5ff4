"""shopsite - a temporary shop installation served by Apache, for HTTP tests.

    site = shopsite.ShopSite("velnora-http-", net=NET)   # laid out, not served
    site.tmp, site.cgi_root, site.htdocs
    site.cgi                          the shop directory, served as /cgi-bin/shop/
    site.plant("update/passwd", b"...", mode=0o644)   a file below the shop directory
    web = site.start()                apache.Apache on a free port
    site.post_form(action, fields)    (status, headers, body) of a form's action
                                      (bytes, as a page spells it) posted urlencoded
    site.close()                      stops it by its PID and removes everything

    demo = shopsite.DemoSite("velnora-demo-")   tools/demo's shop on a free port
    demo.shop_url                               its vesk.exe
    demo.close()

Contract: the shop directory is laid out by cgirun.make_tree (data
directories, the net and look records when given) and holds the built
vesk.exe and veske.exe from $VELNORA_BIN; the static directory is empty.
Everything lives under one fresh temporary directory that close() removes.
"""

import os
import shutil
import sys
import tempfile
import urllib.parse

import apache
import cgirun

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "demo"))

SHOP_DIR = "shop"


class ShopSite:
    def __init__(self, prefix, net=None, look=None):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        os.chmod(self.tmp, 0o755)
        self.cgi_root = os.path.join(self.tmp, "cgi-bin")
        self.htdocs = os.path.join(self.tmp, "htdocs")
        os.makedirs(self.htdocs)
        self.cgi = self.add_shop(SHOP_DIR, net, look)
        self.shop_dir = self.cgi
        self.web = None

    def add_shop(self, name, net=None, look=None, programs=None):
        """add_shop - another shop directory with the programs under their
        served names ({served name: built program}; the two editions by default)."""
        shop = cgirun.make_tree(os.path.join(self.cgi_root, name), net=net, look=look)
        bin_dir = os.environ["VELNORA_BIN"]
        for served, built in (programs or {"vesk.exe": "vesk.exe",
                                           "veske.exe": "veske.exe"}).items():
            shutil.copy(os.path.join(bin_dir, built), os.path.join(shop, served))
        return shop

    def plant(self, name, data, mode=0o644):
        """plant - a file below the shop directory, with its directories."""
        path = os.path.join(self.cgi, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, mode)
        return path

    def start(self):
        self.web = apache.Apache(self.cgi_root, self.htdocs).start()
        return self.web

    def post_form(self, action, fields):
        """post_form - the fields posted to a form's action as a browser would."""
        url = urllib.parse.urlsplit(action.decode())
        return self.web.post(url.path + "?" + url.query, cgirun.encode_form(fields))

    def close(self):
        if self.web is not None:
            self.web.stop()
            shutil.rmtree(self.web.run_dir, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)


class DemoSite:
    """DemoSite - the demo shop of tools/demo, laid out afresh and served."""

    def __init__(self, prefix):
        import make_demo
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        port = apache.free_port()
        make_demo.make_demo(self.tmp, os.environ["VELNORA_BIN"], port)
        self.web = apache.Apache(os.path.join(self.tmp, "cgi-bin"),
                                 os.path.join(self.tmp, "htdocs"), port=port).start()
        self.shop_url = "http://127.0.0.1:%d/cgi-bin/%s/vesk.exe" % (port, make_demo.SHOP_DIR)

    def close(self):
        self.web.stop()
        shutil.rmtree(self.web.run_dir, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)
