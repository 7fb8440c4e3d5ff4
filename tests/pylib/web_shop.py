"""web_shop - a shop tree under Apache for the HTTP tests.

    site = ShopSite("velnora-http-cat-")   # tmp/cgi-bin/shop and tmp/htdocs
    cs.write_shop(site.shop_dir, ...)      # lay out the shop's data
    site.start()                           # vesk.exe and veske.exe copied in,
                                           # Apache started (site.web)
    site.stop()                            # Apache stopped by its PID, tree removed

    demo = DemoSite("velnora-demo-")       # tools/demo's shop, served on a free port
    demo.shop_url                          # its vesk.exe
    demo.stop()

The programs come from VELNORA_BIN.
"""

import os
import shutil
import sys
import tempfile

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, _HERE)
sys.path.insert(0, os.path.join(_HERE, "..", "..", "tools", "demo"))

import apache  # noqa: E402


def install_programs(shop_dir, bin_dir=None):
    """copies both editions into a cgi directory."""
    bin_dir = bin_dir or os.environ["VELNORA_BIN"]
    for prog in ("vesk.exe", "veske.exe"):
        shutil.copy(os.path.join(bin_dir, prog), os.path.join(shop_dir, prog))
        os.chmod(os.path.join(shop_dir, prog), 0o755)


class ShopSite:
    def __init__(self, prefix):
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        self.cgi_root = os.path.join(self.tmp, "cgi-bin")
        self.shop_dir = os.path.join(self.cgi_root, "shop")
        self.htdocs = os.path.join(self.tmp, "htdocs")
        os.makedirs(self.shop_dir)
        os.makedirs(self.htdocs)
        self.web = None

    def start(self):
        install_programs(self.shop_dir)
        self.web = apache.Apache(self.cgi_root, self.htdocs).start()
        return self

    def stop(self):
        if self.web is not None:
            self.web.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)


class DemoSite:
    def __init__(self, prefix):
        import make_demo
        self.tmp = tempfile.mkdtemp(prefix=prefix)
        port = apache.free_port()
        make_demo.make_demo(self.tmp, os.environ["VELNORA_BIN"], port)
        self.web = apache.Apache(os.path.join(self.tmp, "cgi-bin"),
                                 os.path.join(self.tmp, "htdocs"), port=port).start()
        self.shop_url = "http://127.0.0.1:%d/cgi-bin/%s/vesk.exe" % (port, make_demo.SHOP_DIR)

    def stop(self):
        self.web.stop()
        shutil.rmtree(self.tmp, ignore_errors=True)
