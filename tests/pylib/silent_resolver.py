"""silent_resolver - a host whose name server takes queries and never
answers, and whose name is the test's own and in no hosts file.

    with SilentResolver("sklep") as ns:     # inside netns's private network
        ... run a program ...                #   and mounts (mounts=True)
    ns.queries                               # the queries that reached it

A UDP listener on 127.0.0.1:53 reads every query and answers none. Its
resolv.conf (that one name server, waited for as long as the C library
allows, one try) and a hosts file naming only localhost are bind-mounted
over /etc's, and the host is named as given; leaving undoes all three. A
program that asks the resolver for any name not in the hosts file waits
30 s for nothing."""

import os
import shutil
import socket
import subprocess
import tempfile
import threading

RESOLV_CONF = b"nameserver 127.0.0.1\noptions timeout:30 attempts:1\n"
HOSTS = b"127.0.0.1 localhost\n"


def _mount(*args):
    subprocess.run([shutil.which("mount") or "/usr/bin/mount"] + list(args), check=True)


class SilentResolver:
    def __init__(self, hostname):
        self.hostname = hostname
        self.queries = 0

    def __enter__(self):
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.sock.bind(("127.0.0.1", 53))
        # the reader looks at `stopping` this often
        self.sock.settimeout(0.2)
        self.stopping = False
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.dir = tempfile.mkdtemp(prefix="velnora-resolver-")
        self.mounted = []
        try:
            for name, text in (("resolv.conf", RESOLV_CONF), ("hosts", HOSTS)):
                path = os.path.join(self.dir, name)
                with open(path, "wb") as f:
                    f.write(text)
                _mount("--bind", path, "/etc/" + name)
                self.mounted.append("/etc/" + name)
        except BaseException:
            self.__exit__()
            raise
        self.old_hostname = socket.gethostname()
        socket.sethostname(self.hostname)
        return self

    def _read(self):
        while not self.stopping:
            try:
                self.sock.recv(4096)
            except socket.timeout:
                continue
            except OSError:
                return
            self.queries += 1

    def __exit__(self, *exc):
        if hasattr(self, "old_hostname"):
            socket.sethostname(self.old_hostname)
        for path in reversed(self.mounted):
            subprocess.run([shutil.which("umount") or "/usr/bin/umount", path], check=True)
        self.stopping = True
        self.reader.join(timeout=30)
        self.sock.close()
        shutil.rmtree(self.dir, ignore_errors=True)
