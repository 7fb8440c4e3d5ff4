"""apache - Debian's Apache httpd on 127.0.0.1 for a shop tree.

    with Apache(cgi_root, htdocs) as web:   # starts on a free port
        web.port, web.url("/cgi-bin/shop/vesk.exe?2")
        status, headers, body = web.get("/cgi-bin/shop/vesk.exe")
        web.post(path, form_bytes)

The server runs in the foreground of its own process (prefork, mod_cgi) from
tools/apache/httpd.conf.in with nothing of /etc/apache2; it is stopped by the
PID it was started with. Started as root, it runs its children as the owner of
the tree: the unprivileged user "velnora" (created when missing), to whom the
trees are given. Apache(..., user=NAME) serves as that existing user instead
and leaves the trees' owners and modes as they are (an installed tree that
already belongs to its serving user); only their parents are opened for
passing. The run directory (configuration, pid file, error log) is a fresh
temporary directory unless one is named.
"""

import grp
import http.client
import os
import pwd
import re
import shutil
import socket
import subprocess
import sys
import tempfile

_HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, _HERE)

import procs  # noqa: E402

APACHE = "/usr/sbin/apache2"
MODULES = "/usr/lib/apache2/modules"
TREE_USER = "velnora"
TEMPLATE = os.path.join(_HERE, "..", "..", "tools", "apache", "httpd.conf.in")


def available():
    return os.access(APACHE, os.X_OK) and os.path.exists(os.path.join(MODULES, "mod_cgi.so"))


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def ensure_tree_user():
    """the name of the user who owns and serves the trees."""
    if os.geteuid() != 0:
        return pwd.getpwuid(os.geteuid()).pw_name
    try:
        pwd.getpwnam(TREE_USER)
    except KeyError:
        subprocess.run(["useradd", "--system", "--no-create-home", "--user-group",
                        "--shell", "/usr/sbin/nologin", TREE_USER], check=True)
    return TREE_USER


def give_tree(path, user):
    """hands a tree to the serving user and opens its parents for passing."""
    if os.geteuid() != 0:
        return
    entry = pwd.getpwnam(user)
    for base, dirs, files in os.walk(path):
        os.chown(base, entry.pw_uid, entry.pw_gid)
        for name in files:
            os.lchown(os.path.join(base, name), entry.pw_uid, entry.pw_gid)
    open_parents(path)


def open_parents(path):
    """lets every user pass through the directories above path."""
    if os.geteuid() != 0:
        return
    parent = os.path.dirname(os.path.abspath(path))
    while parent not in ("/", ""):
        mode = os.stat(parent).st_mode
        if not mode & 0o001:
            os.chmod(parent, mode | 0o011)
        parent = os.path.dirname(parent)


def write_config(run_dir, port, cgi_root, htdocs, user):
    group = grp.getgrgid(pwd.getpwnam(user).pw_gid).gr_name
    with open(TEMPLATE, encoding="ascii") as f:
        text = f.read()
    cgi_root = os.path.abspath(cgi_root).rstrip("/")
    htdocs = os.path.abspath(htdocs).rstrip("/")
    values = {
        "@PORT@": str(port), "@RUN_DIR@": run_dir, "@MODULES@": MODULES,
        "@CGI_ROOT_RE@": re.escape(cgi_root), "@CGI_ROOT@": cgi_root,
        "@HTDOCS_RE@": re.escape(htdocs), "@HTDOCS@": htdocs, "@USER@": user, "@GROUP@": group,
    }
    for key, value in values.items():
        text = text.replace(key, value)
    conf = os.path.join(run_dir, "httpd.conf")
    with open(conf, "w", encoding="ascii") as f:
        f.write(text)
    return conf


class Apache:
    def __init__(self, cgi_root, htdocs, run_dir=None, port=None, user=None):
        self.cgi_root = cgi_root
        self.htdocs = htdocs
        self.user = user
        self.own_run_dir = run_dir is None
        self.run_dir = run_dir or tempfile.mkdtemp(prefix="velnora-httpd-")
        self.port = port
        self.proc = None

    def start(self, attempts=5):
        if self.user:
            user = self.user
            open_parents(self.cgi_root)
            open_parents(self.htdocs)
        else:
            user = ensure_tree_user()
            give_tree(self.cgi_root, user)
            give_tree(self.htdocs, user)
        last = ""
        for _ in range(attempts):
            port = self.port or free_port()
            conf = write_config(self.run_dir, port, self.cgi_root, self.htdocs, user)
            self.proc = subprocess.Popen([APACHE, "-f", conf, "-DFOREGROUND"],
                                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                         start_new_session=True)
            if self._wait_ready(port):
                self.port = port
                return self
            last = self._log_tail()
            self.stop()
        raise RuntimeError("apache did not start: %s" % last)

    def _wait_ready(self, port, seconds=60):
        return procs.wait_for_port(port, seconds, self.proc)

    def _log_tail(self):
        err = b""
        if self.proc and self.proc.stderr:
            try:
                err = self.proc.stderr.read() if self.proc.poll() is not None else b""
            except OSError:
                pass
        log = os.path.join(self.run_dir, "error.log")
        text = open(log, "rb").read()[-2000:] if os.path.exists(log) else b""
        return (err + text).decode("latin-1")

    def stop(self):
        """stops the server by the PID it was started with."""
        if self.proc is None:
            return
        procs.stop_process(self.proc)
        if self.proc.stderr:
            self.proc.stderr.close()
        self.proc = None

    def error_log(self):
        log = os.path.join(self.run_dir, "error.log")
        return open(log, "rb").read().decode("latin-1") if os.path.exists(log) else ""

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def request(self, method, path, body=None, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            resp = conn.getresponse()
            return resp.status, dict(resp.getheaders()), resp.read()
        finally:
            conn.close()

    def get(self, path):
        return self.request("GET", path)

    def post(self, path, body):
        return self.request("POST", path, body=body,
                            headers={"Content-Type": "application/x-www-form-urlencoded"})

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        if self.own_run_dir:
            shutil.rmtree(self.run_dir, ignore_errors=True)
        return False


def stop_daemon(run_dir, seconds=15):
    """stops a server started by start_daemon, by the PID in its pid file."""
    pid_file = os.path.join(run_dir, "httpd.pid")
    try:
        pid = int(open(pid_file).read().split()[0])
    except (OSError, ValueError, IndexError):
        return False
    stopped = procs.stop_pid(pid, seconds)
    try:
        os.unlink(pid_file)
    except FileNotFoundError:
        pass
    return stopped


def start_daemon(cgi_root, htdocs, run_dir, port):
    """starts a server that outlives the caller; stop it with stop_daemon."""
    os.makedirs(run_dir, exist_ok=True)
    user = ensure_tree_user()
    give_tree(cgi_root, user)
    give_tree(htdocs, user)
    conf = write_config(os.path.abspath(run_dir), port, cgi_root, htdocs, user)
    subprocess.run([APACHE, "-f", conf, "-k", "start"], check=True)
    if procs.wait_for_port(port):
        return True
    raise RuntimeError("apache did not start on port %d; see %s/error.log" % (port, run_dir))
