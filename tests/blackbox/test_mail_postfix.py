"""An order's mails delivered through a real mail server that applies the
checks many receiving servers apply: Debian's Postfix, HELO required and
fully qualified, senders and recipients fully qualified, unauthorised
pipelining refused, relaying refused. The mails are read back from its
mailbox. Then the same server as a provider's that greylists (450 to each
recipient's first try, by a small policy service), reached through a
second Postfix on the shop's host set up by the README's lines for a
relay-only host: it queues, tries again, and every mail arrives.

Each Postfix runs from a configuration of the test's own (its master in the
foreground, stopped by its PID) in a private network namespace, where
port 25 is free (the provider's on an address of its own), with a host
name of the test's own (a UTS namespace). It skips where Postfix is not
installed (tools/install-deps.sh installs it, without configuring the
machine's own, where no other mail server is installed)."""

import email
import os
import pwd
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.environ["VELNORA_SRC"], "tests", "pylib"))

import netns  # noqa: E402
import order_shop as O  # noqa: E402
from order_shop import enc  # noqa: E402
from port25 import Port25Server  # noqa: E402

NETNS_MARK = "VELNORA_MAIL_POSTFIX_NETNS"
HOST = "sklep.velnora.test"
MASTER = "/usr/lib/postfix/sbin/master"
# the domains this server takes mail for; anything else would be relaying
DOMAINS = "shop.test k.test f1.test"
# how long an unloaded machine could ever need to start Postfix or deliver
GENEROUS = 120

# a Postfix of the test's own: its own directories and log, Debian's programs
OWN_DIRS = """compatibility_level = 3.6
queue_directory = {dir}/queue
data_directory = {dir}/data
daemon_directory = /usr/lib/postfix/sbin
command_directory = /usr/sbin
meta_directory = /etc/postfix
shlib_directory = /usr/lib/postfix
mail_owner = postfix
setgid_group = postdrop
maillog_file = {dir}/maillog
maillog_file_prefixes = {dir}
"""

MAIN_CF = OWN_DIRS + """myhostname = mx.velnora.test
mydomain = velnora.test
myorigin = velnora.test
mydestination =
inet_interfaces = {listen}
inet_protocols = ipv4
mynetworks = 127.0.0.0/8
disable_dns_lookups = yes
smtp_dns_support_level = disabled
alias_maps =
alias_database =
biff = no
smtpd_helo_required = yes
smtpd_helo_restrictions = reject_invalid_helo_hostname, reject_non_fqdn_helo_hostname
smtpd_sender_restrictions = reject_non_fqdn_sender
smtpd_relay_restrictions = reject_non_fqdn_recipient, reject_unauth_destination
smtpd_recipient_restrictions = reject_non_fqdn_recipient, reject_unauth_destination{checks}
smtpd_data_restrictions = reject_unauth_pipelining
virtual_mailbox_domains = {domains}
virtual_mailbox_base = {dir}/mail
virtual_mailbox_maps = static:inbox/
virtual_uid_maps = static:{uid}
virtual_gid_maps = static:{gid}
virtual_minimum_uid = 1
"""

# only what receiving and local delivery need, none of it chrooted
MASTER_CF = """smtp      inet  n       -       n       -       -       smtpd
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
proxymap  unix  -       -       n       -       -       proxymap
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
"""


# the shop host's own Postfix: the README's lines, with only what a test
# must set besides (its own directories, no name server, retries in
# seconds). A backoff of a second or two lets the queue manager take up a
# deferred mail while its delivery agent still holds it, and then leave it
# aside for a minute or more: a few seconds keep clear of that.
RELAY_CF = OWN_DIRS + """inet_protocols = ipv4
alias_maps =
alias_database =
disable_dns_lookups = yes
smtp_dns_support_level = disabled
queue_run_delay = 1s
minimal_backoff_time = 4s
maximal_backoff_time = 8s
{readme}"""

# a relay host passes mail on (smtp) and delivers none itself
RELAY_MASTER_CF = MASTER_CF + \
    "smtp      unix  -       -       n       -       -       smtp\n" + \
    "relay     unix  -       -       n       -       -       smtp\n"

# the provider, on an address of its own: its port 25 is not the shop host's
PROVIDER = "127.0.0.2"
POLICY_PORT = 10023


def readme_relay_lines(relayhost):
    """the main.cf lines the README gives for a relay-only host, the
    provider's server put in relayhost."""
    with open(os.path.join(os.environ["VELNORA_SRC"], "README.md")) as f:
        text = f.read()
    section = text[text.index("### A mail server on the shop's host"):]
    block = section[section.index("```\n") + 4:]
    lines = block[:block.index("```")].splitlines()
    assert any(l.startswith("relayhost = ") for l in lines), lines
    return "".join((("relayhost = " + relayhost) if l.startswith("relayhost = ") else l) + "\n"
                   for l in lines)


class Postfix:
    """a Postfix of the test's own: by default a receiving server on
    127.0.0.1:25, its mailbox a maildir."""

    def __init__(self, main_cf=None, master_cf=MASTER_CF, listen="127.0.0.1", checks="",
                 readme=""):
        self.main_cf = main_cf or MAIN_CF
        self.master_cf = master_cf
        self.listen = listen
        self.fields = dict(listen=listen, checks=checks, readme=readme)

    def __enter__(self):
        self.dir = tempfile.mkdtemp(prefix="velnora-postfix-")
        # Postfix's own processes run as its user and must reach their directories
        os.chmod(self.dir, 0o755)
        pf = pwd.getpwnam("postfix")
        conf = os.path.join(self.dir, "conf")
        for d in ("conf", "queue", "data", "mail"):
            os.makedirs(os.path.join(self.dir, d))
        for d in ("data", "mail"):
            os.chown(os.path.join(self.dir, d), pf.pw_uid, pf.pw_gid)
        with open(os.path.join(conf, "main.cf"), "w") as f:
            f.write(self.main_cf.format(dir=self.dir, domains=DOMAINS, uid=pf.pw_uid,
                                        gid=pf.pw_gid, **self.fields))
        with open(os.path.join(conf, "master.cf"), "w") as f:
            f.write(self.master_cf)
        # makes the queue's directories with their owners and modes
        subprocess.run(["postfix", "-c", conf, "check"], check=True)
        self.proc = subprocess.Popen([MASTER, "-c", conf, "-d"],
                                     env=dict(os.environ, MAIL_CONFIG=conf))
        deadline = time.monotonic() + GENEROUS
        while True:
            try:
                socket.create_connection((self.listen, 25)).close()
                return self
            except OSError:
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    self.__exit__()
                    raise RuntimeError("Postfix did not start")
                time.sleep(0.1)

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            os.kill(self.proc.pid, signal.SIGTERM)
            self.proc.wait(timeout=GENEROUS)
        shutil.rmtree(self.dir, ignore_errors=True)

    def mails(self, count):
        """the mailbox once it holds count mails (or at the bound), parsed."""
        inbox = os.path.join(self.dir, "mail", "inbox", "new")
        deadline = time.monotonic() + GENEROUS
        while time.monotonic() < deadline:
            names = os.listdir(inbox) if os.path.isdir(inbox) else []
            if len(names) >= count:
                break
            time.sleep(0.1)
        found = []
        for name in sorted(names):
            with open(os.path.join(inbox, name), "rb") as f:
                found.append(email.message_from_bytes(f.read()))
        return found

    def log(self):
        with open(os.path.join(self.dir, "maillog"), "rb") as f:
            return f.read()


class Greylist(Port25Server):
    """a policy service for the provider's Postfix (on POLICY_PORT) that
    defers the first try of each recipient with 450, as a greylisting
    server does, and lets every later one pass; counts each one's tries."""

    ADDRESS = ("127.0.0.1", POLICY_PORT)

    def __init__(self):
        self.tries = {}
        self.lock = threading.Lock()

    def talk(self, conn):
        with conn.makefile("rb") as f:
            request = {}
            for line in f:
                line = line.rstrip(b"\n")
                if line:
                    key, _, value = line.partition(b"=")
                    request[key] = value
                    continue
                to = request.get(b"recipient")
                with self.lock:
                    self.tries[to] = n = self.tries.get(to, 0) + 1
                action = b"450 4.2.0 Greylisted, try again later" if n == 1 else b"dunno"
                conn.sendall(b"action=" + action + b"\n\n")
                request = {}


@unittest.skipUnless(os.path.exists(MASTER), "Postfix is not installed: tools/install-deps.sh "
                     "installs it where no other mail server is")
class ThroughPostfix(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="velnora-postfix-shop-")

    def tearDown(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def test_an_orders_mails_arrive_and_a_relay_refusal_is_logged(self):
        firms = [dict(f) if f else f for f in O.FIRMS]
        # the producer's second address is no domain of this server's
        firms[1]["pfi_email2"] = "biuro@elsewhere.test"
        O.write_order_shop(self.root, firms=firms)
        with Postfix(listen="127.0.0.1") as pf, O.Clock() as clock:
            r = O.submit(self.root, "p", O.PERSON)
            mails = pf.mails(3)
            log = pf.log()
        self.assertIn(enc(O.PL["thanks"]), r.page)
        self.assertEqual(len(O.orders(self.root)[1]), 1)
        self.assertEqual(sorted(m["X-Original-To"] for m in mails),
                         sorted([O.SHOP_MAIL, "anna@k.test", "kowal@f1.test"]), log)
        for m in mails:
            self.assertTrue(m["Received"].startswith("from " + HOST + " "), m["Received"])
            self.assertEqual(m["Content-Transfer-Encoding"], "8bit")
            when = email.utils.parsedate_to_datetime(m["Date"]).timestamp()
            self.assertTrue(clock.start <= when <= clock.end, m["Date"])
        self.assertEqual(len({m["Message-ID"] for m in mails}), 3)
        # nothing refused but the relay: no pipelining, HELO and sender as wanted
        self.assertNotIn(b"improper command pipelining", log)
        self.assertEqual(log.count(b"reject:"), 1, log)
        numbers = [n.rstrip(b"\n") for n in clock.number_lines()]
        self.assertIn(O.read(self.root, "error.log"),
                      [n + b"\nEmail error : Refused by server: biuro@elsewhere.test: "
                       b"554 5.7.1 <biuro@elsewhere.test>: Relay access denied\n" for n in numbers])

    def test_a_queueing_server_on_the_shops_host_outlasts_greylisting(self):
        # the README's relay-only Postfix on the shop's host takes the order's
        # mails at once; the provider's server greylists each recipient's
        # first try with 450; the relay tries again and every mail arrives
        O.write_order_shop(self.root)
        # the provider's address is one of this network's own, as Postfix
        # wants of the addresses it listens on
        subprocess.run(["ip", "addr", "replace", PROVIDER + "/32", "dev", "lo"], check=True)
        with Greylist() as greylist, \
                Postfix(listen=PROVIDER,
                        checks=", check_policy_service inet:127.0.0.1:%d" % POLICY_PORT) as provider, \
                Postfix(RELAY_CF, RELAY_MASTER_CF, listen="127.0.0.1",
                        readme=readme_relay_lines("[%s]:25" % PROVIDER)) as relay:
            r = O.submit(self.root, "p", O.PERSON)
            mails = provider.mails(4)
            log = provider.log() + relay.log()
        self.assertIn(enc(O.PL["thanks"]), r.page)
        self.assertEqual(O.read(self.root, "error.log") or b"", b"")
        everyone = [O.SHOP_MAIL, "anna@k.test", "kowal@f1.test", "biuro@f1.test"]
        self.assertEqual(sorted(m["X-Original-To"] for m in mails), sorted(everyone), log)
        # each arrived on its second try, through the shop host's Postfix
        self.assertEqual(greylist.tries, {a.encode(): 2 for a in everyone}, log)
        for m in mails:
            self.assertIn("sklep.example.pl", m["Received"])


if __name__ == "__main__":
    netns.enter_private_network(__file__, NETNS_MARK, hostname=HOST)
    unittest.main()
