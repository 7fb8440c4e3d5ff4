"""A real SMTP server for the mail-client tests: Debian's aiosmtpd on
127.0.0.1:25, storing what it receives.

Run as: /usr/bin/python3 smtp_sink.py OUTDIR
Prints "READY" once it accepts connections and runs until SIGTERM. Each
accepted mail is written to OUTDIR/<n>.json with the HELO name, the envelope
sender and recipients, and the message content as received (base64, after
the server's own removal of dot-stuffing). A recipient in the domain
"refused.test" is refused with a 550 reply that holds the word "error", as
a mail server answers an unknown mailbox. Meant to run inside a private
network namespace, where port 25 is free.
"""
import base64
import json
import os
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tools", "demo"))

from demo_mailbox import serve_until_stopped  # noqa: E402


REFUSED_DOMAIN = "refused.test"


class Recorder:
    """Keeps the HELO name per session and stores every accepted mail."""

    def __init__(self, outdir):
        self.outdir = outdir
        self.count = 0
        self.lock = threading.Lock()

    async def handle_HELO(self, server, session, envelope, hostname):
        session.host_name = hostname
        return "250 {}".format(server.hostname)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().endswith("@" + REFUSED_DOMAIN):
            return "550 error: no such mailbox"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        record = {
            "helo": session.host_name,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "content": base64.b64encode(envelope.original_content).decode("ascii"),
        }
        tmp = os.path.join(self.outdir, "%d.tmp" % n)
        with open(tmp, "w") as f:
            json.dump(record, f)
        os.rename(tmp, os.path.join(self.outdir, "%d.json" % n))
        return "250 Message accepted for delivery"


def main():
    serve_until_stopped(Recorder(sys.argv[1]))


if __name__ == "__main__":
    main()
