"""A small client of the DevTools protocol for headless Chromium: start the browser, drive one
page, collect its console.

    with Chromium() as browser:
        page = browser.page
        page.call("Page.navigate", url=url)
        page.evaluate("1 + 1")            # 2

Chromium is started as the project's browser tests start it: --headless=new, a fresh profile
folder, no networking of its own (background updates, sync, QUIC), no GPU, and --no-sandbox
only when running as root (the sandbox refuses root). The messages go over Debian's
python3-websocket (the websocket-client module).
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time

import websocket


class DevToolsError(RuntimeError):
    pass


def find_chromium():
    """The browser: $CHROMIUM, else chromium (or chromium-browser) on PATH; None when none."""
    if os.environ.get("CHROMIUM"):
        return os.environ["CHROMIUM"]
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Page:
    """One page target: commands by name, events collected as they come."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []  # (method, params), in arrival order

    def call(self, method, **params):
        self.next_id += 1
        my_id = self.next_id
        self.ws.send(json.dumps({"id": my_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.ws.recv())
            if message.get("id") == my_id:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append((message["method"], message.get("params", {})))

    def pump(self, seconds):
        """Collects events for `seconds`."""
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return
            self.ws.settimeout(left)
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                return
            finally:
                self.ws.settimeout(60)
            if "method" in message:
                self.events.append((message["method"], message.get("params", {})))

    def evaluate(self, expression, await_promise=False):
        """The value of a JavaScript expression in the page (JSON-like values)."""
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds, poll=0.1):
        """Polls until `expression` is truthy; its value, or None after `seconds`."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = self.evaluate(expression)
            if value:
                return value
            self.pump(poll)
        return None

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console(self):
        """(level, text) of every console message and uncaught exception so far."""
        lines = []
        for method, params in self.events:
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                lines.append((params.get("type"), text))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                text = details.get("exception", {}).get("description") or details.get("text", "")
                lines.append(("exception", text))
            elif method == "Log.entryAdded":
                entry = params.get("entry", {})
                lines.append((entry.get("level"), entry.get("text", "")))
        return lines

    def close(self):
        self.ws.close()


class Chromium:
    """Headless Chromium with one page, the DevTools protocol on a port of its own choosing."""

    def __init__(self, binary=None, width=540, height=960):
        self.binary = binary or find_chromium()
        if not self.binary:
            raise DevToolsError("no Chromium: install Debian's chromium package, or set CHROMIUM")
        self.profile = tempfile.mkdtemp(prefix="orvane-chromium-")
        args = [self.binary, "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0",
                "--window-size=%d,%d" % (width, height), "about:blank"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # the sandbox does not run as root
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.page = Page(self._page_url())

    def _page_url(self):
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        end = time.monotonic() + 30
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise DevToolsError("Chromium ended at start (exit %s)" % self.process.returncode)
            if os.path.exists(port_file):
                with open(port_file) as f:
                    lines = f.read().split()
                if len(lines) >= 2:
                    port = int(lines[0])
                    break
            time.sleep(0.05)
        else:
            raise DevToolsError("Chromium opened no DevTools port within 30 s")
        import urllib.request
        end = time.monotonic() + 30
        while time.monotonic() < end:
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=5) as r:
                    targets = json.loads(r.read())
                pages = [t for t in targets if t.get("type") == "page"]
                if pages:
                    return pages[0]["webSocketDebuggerUrl"]
            except OSError:
                pass
            time.sleep(0.1)
        raise DevToolsError("Chromium shows no page")

    def close(self):
        try:
            self.page.close()
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
