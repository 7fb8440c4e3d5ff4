"""serve_demo - (re)starts the demo shop under Apache on 127.0.0.1.

    /usr/bin/python3 tools/demo/serve_demo.py --root DIR --bin BUILD/bin [--port N]

Stops the server an earlier run left (by the PID in DIR/run/httpd.pid),
lays the demo out afresh (make_demo.py), starts Apache in the background and
prints the shop's address. The shop mails its orders to 127.0.0.1:25: when
that port is free, the demo's own mailbox (demo_mailbox.py) is started there in
the background too (its PID in DIR/run/mailbox.pid, stopped the same way),
and the mails land in DIR/mail/; when another mail server holds the port,
the mails go to it. Without any mail server an order is still stored, the
mails that could not go out are noted in error.log in the shop's cgi
directory, and the visitor is thanked. The port is N, or the one the last run used, or
8731; when that port is taken by something else, a free one is chosen.
"""

import argparse
import os
import socket
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "pylib"))
sys.path.insert(0, HERE)

import apache  # noqa: E402
import make_demo  # noqa: E402
import procs  # noqa: E402

DEFAULT_PORT = 8731


def port_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
            return True
        except OSError:
            return False


def stop_mailbox(run_dir):
    """stops the mailbox an earlier run left, by the PID it wrote."""
    pid_file = os.path.join(run_dir, "mailbox.pid")
    try:
        pid = int(open(pid_file).read().split()[0])
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            ours = b"demo_mailbox.py" in f.read()
    except (OSError, ValueError, IndexError):
        ours = False
    # a number the system has since given to another program is left alone
    if ours:
        procs.stop_pid(pid)
    if os.path.exists(pid_file):
        os.unlink(pid_file)


def start_mailbox(root, run_dir):
    """the demo's mailbox on 127.0.0.1:25 when the port is free; its folder."""
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", 25))
        except OSError:
            return None
    mail_dir = os.path.join(root, "mail")
    proc = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "demo_mailbox.py"),
                             mail_dir],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, start_new_session=True)
    if proc.stdout.readline().strip() != b"READY":
        procs.stop_pid(proc.pid)
        return None
    proc.stdout.close()
    with open(os.path.join(run_dir, "mailbox.pid"), "w") as f:
        f.write("%d\n" % proc.pid)
    return mail_dir


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--root", required=True)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--port", type=int)
    a = ap.parse_args()
    root = os.path.abspath(a.root)
    run_dir = os.path.join(root, "run")
    port_file = os.path.join(run_dir, "port")
    port = a.port
    if port is None and os.path.exists(port_file):
        port = int(open(port_file).read().strip() or DEFAULT_PORT)
    port = port or DEFAULT_PORT
    apache.stop_daemon(run_dir)
    stop_mailbox(run_dir)
    if not port_free(port):
        if a.port:
            sys.exit("port %d is taken" % port)
        port = apache.free_port()
    cgi, html = make_demo.make_demo(root, os.path.abspath(a.bin), port)
    os.makedirs(run_dir, exist_ok=True)
    with open(port_file, "w") as f:
        f.write("%d\n" % port)
    apache.start_daemon(os.path.join(root, "cgi-bin"), os.path.join(root, "htdocs"), run_dir, port)
    mail_dir = start_mailbox(root, run_dir)
    print("Velnora runs at http://127.0.0.1:%d/%s/" % (port, make_demo.SHOP_DIR))
    print("  Polish shop:  http://127.0.0.1:%d/cgi-bin/%s/vesk.exe" % (port, make_demo.SHOP_DIR))
    print("  English shop: http://127.0.0.1:%d/cgi-bin/%s/veske.exe" % (port, make_demo.SHOP_DIR))
    if mail_dir:
        print("  order mails:  %s/ (stop the mailbox with: kill $(cat %s/mailbox.pid))"
              % (mail_dir, run_dir))
    else:
        print("  order mails:  to the mail server on 127.0.0.1:25")
    print("  manager link: http://127.0.0.1:%d/cgi-bin/%s/update/nph-veskop.exe (and the"
          " other nph- servers beside it; the manager password is empty until set)"
          % (port, make_demo.SHOP_DIR))
    print("  stop it with: kill $(cat %s/httpd.pid)" % run_dir)


if __name__ == "__main__":
    main()
