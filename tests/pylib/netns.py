"""netns - a black-box test's own private network.

    enter_private_network(script, mark)   run script again in a network
                                          namespace of its own, lo up
    enter_private_network(script, mark, hostname=name)
                                          the same with a host name of its
                                          own too (a UTS namespace), so what
                                          a program says its host is named
                                          is the test's to choose
    enter_private_network(script, mark, hostname=name, mounts=True)
                                          and mounts of its own (a mount
                                          namespace, private), so a test can
                                          lay its own files over /etc's

A service that must listen on a fixed port (SMTP's 25) gets a private network
namespace, so the port is free, tests can run side by side and nothing leaves
the machine. `mark` names the environment variable that tells the second run
it is already inside; each test file uses its own. Tests run as root.
"""

import os
import shutil
import socket
import subprocess
import sys

PYTHON = "/usr/bin/python3"


def enter_private_network(script, mark, hostname=None, mounts=False):
    """re-executes script under unshare --net (and --uts with a hostname,
    --mount with mounts), then brings lo up inside and names the host."""
    if os.environ.get(mark) != "1":
        spaces = ["--net"] + (["--uts"] if hostname else []) + (["--mount"] if mounts else [])
        argv = ["unshare"] + spaces + [PYTHON, os.path.abspath(script)] + sys.argv[1:]
        os.execve(shutil.which("unshare") or "/usr/bin/unshare", argv,
                  dict(os.environ, **{mark: "1"}))
    subprocess.run([shutil.which("ip") or "/usr/sbin/ip", "link", "set", "lo", "up"], check=True)
    if hostname:
        socket.sethostname(hostname)
