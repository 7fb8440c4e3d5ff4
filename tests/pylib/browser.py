"""browser - headless Chromium from Debian's packages, driven over the DevTools
protocol on a pipe (no network port, no extra Python packages).

    if browser.available():
        with browser.Browser() as b:          # fresh profile, stopped by its PID
            b.navigate("http://127.0.0.1:8000/...")
            b.evaluate("document.title")      # a JSON-able value
            b.submit("document.forms[1]", "button value")  # press a submit button, wait for the page
            b.dom()                           # the rendered document's HTML
            b.screenshot(path)                # a PNG of the page

Chromium reads requests from its file descriptor 3 and writes replies and
events to 4, each a JSON text ended by a zero byte.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--hide-scrollbars", "--window-size=1024,900", "--remote-debugging-pipe"]


def available():
    return os.access(CHROMIUM, os.X_OK)


class BrowserError(RuntimeError):
    pass


class Browser:
    def __init__(self, timeout=60):
        self.timeout = timeout
        self.profile = None
        self.proc = None
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    # --- process -----------------------------------------------------------

    def start(self):
        self.profile = tempfile.mkdtemp(prefix="velnora-chromium-")
        to_child_r, self.to_child = os.pipe()
        self.from_child, from_child_w = os.pipe()

        def fds():
            # move both ends out of the way first: either may already sit on 3 or 4
            high_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 10)
            high_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 10)
            os.dup2(high_r, 3)
            os.dup2(high_w, 4)

        self.proc = subprocess.Popen(
            [CHROMIUM] + FLAGS + ["--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=fds, pass_fds=(3, 4), start_new_session=True)
        os.close(to_child_r)
        os.close(from_child_w)
        target = None
        deadline = time.monotonic() + self.timeout
        while target is None and time.monotonic() < deadline:
            for t in self.call("Target.getTargets")["targetInfos"]:
                if t["type"] == "page":
                    target = t["targetId"]
                    break
            else:
                time.sleep(0.1)
        if target is None:
            raise BrowserError("no page target")
        self.session = self.call("Target.attachToTarget", targetId=target,
                                 flatten=True)["sessionId"]
        self.call("Page.enable", session=True)
        return self

    def stop(self):
        if self.proc is not None:
            if self.proc.poll() is None:
                try:
                    self.call("Browser.close", wait=False)
                    self.proc.wait(timeout=10)
                except (BrowserError, OSError, subprocess.TimeoutExpired):
                    os.killpg(self.proc.pid, signal.SIGKILL)
                    self.proc.wait()
            for fd in (self.to_child, self.from_child):
                try:
                    os.close(fd)
                except OSError:
                    pass
            self.proc = None
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
        return False

    # --- protocol ----------------------------------------------------------

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise BrowserError("no answer from chromium")
            ready, _, _ = select.select([self.from_child], [], [], left)
            if not ready:
                continue
            chunk = os.read(self.from_child, 1 << 20)
            if not chunk:
                raise BrowserError("chromium closed its pipe")
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(text)

    def call(self, method, session=False, wait=True, **params):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params}
        if session:
            msg["sessionId"] = self.session
        os.write(self.to_child, json.dumps(msg).encode() + b"\0")
        if not wait:
            return None
        deadline = time.monotonic() + self.timeout
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise BrowserError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def wait_event(self, method):
        deadline = time.monotonic() + self.timeout
        while True:
            for i, e in enumerate(self.events):
                if e.get("method") == method and e.get("sessionId") == self.session:
                    del self.events[i]
                    return e
            self.events.append(self._read_message(deadline))

    # --- pages -------------------------------------------------------------

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", session=True, url=url)
        self.wait_event("Page.loadEventFired")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", session=True, expression=expression,
                           returnByValue=True)
        if "exceptionDetails" in result:
            raise BrowserError("script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def submit(self, form_expression, button_value=None):
        """presses the submit button of that value in the form, or submits it."""
        self.events.clear()
        if button_value is None:
            script = "(%s).submit(); true" % form_expression
        else:
            script = ("(function(){var f=%s;for(var e of f.elements){if(e.type=='submit'&&"
                      "e.value==%s){e.click();return true;}}return false;})()"
                      % (form_expression, json.dumps(button_value)))
        if not self.evaluate(script):
            raise BrowserError("no button %r in %s" % (button_value, form_expression))
        self.wait_event("Page.loadEventFired")

    def dom(self):
        return self.evaluate("document.documentElement.outerHTML")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", session=True, format="png")["data"]
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path
