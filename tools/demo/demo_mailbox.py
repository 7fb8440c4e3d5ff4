"""demo_mailbox - the demo's own SMTP server: Debian's aiosmtpd on 127.0.0.1:25,
keeping every mail it accepts as a file.

    /usr/bin/python3 tools/demo/demo_mailbox.py DIR
    serve_until_stopped(handler)   any aiosmtpd handler on 127.0.0.1:25 until
                                   SIGTERM (the tests' SMTP sink uses it too)

Writes each accepted mail to DIR/<n>.eml (the envelope's sender and
recipients as "X-Envelope-" lines, then the message as received) and runs
until SIGTERM. Prints "READY" once it accepts connections. serve_demo.py
starts it beside Apache when port 25 is free, so a visitor's order mails
can be read there; it is stopped by its PID.
"""

import os
import signal
import sys
import threading

from aiosmtpd.controller import Controller


class Keeper:
    """stores every accepted mail under the next number"""

    def __init__(self, outdir):
        self.outdir = outdir
        self.count = len([n for n in os.listdir(outdir) if n.endswith(".eml")])
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        head = ("X-Envelope-From: %s\r\nX-Envelope-To: %s\r\n"
                % (envelope.mail_from, ", ".join(envelope.rcpt_tos))).encode("ascii", "replace")
        tmp = os.path.join(self.outdir, "%d.tmp" % n)
        with open(tmp, "wb") as f:
            f.write(head + envelope.original_content)
        os.rename(tmp, os.path.join(self.outdir, "%d.eml" % n))
        return "250 Message accepted for delivery"


def serve_until_stopped(handler):
    """serves handler on 127.0.0.1:25, says READY, and stops on SIGTERM."""
    controller = Controller(handler, hostname="127.0.0.1", port=25)
    controller.start()
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    print("READY", flush=True)
    stop.wait()
    controller.stop()


def main():
    outdir = sys.argv[1]
    os.makedirs(outdir, exist_ok=True)
    serve_until_stopped(Keeper(outdir))


if __name__ == "__main__":
    main()
