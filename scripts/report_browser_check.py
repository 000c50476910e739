#!/usr/bin/env python3
"""Loads every page of a contest report in headless Chromium and checks it.

  report_browser_check.py --chromium PATH --report DIR [--screenshots DIR]

For each page: no console message of level error or warning, no uncaught
exception, no request that leaves the report's folder (no network, no
script), every link to a page of the report leads to one that exists, and
every element marked with data-check="KEY" shows the value at KEY of
report.json (a dotted path; null shows as a dash). The numbers that the
pages must show (totals, ranks, scores, questions, optimum) are each
checked on some page. With --screenshots, one PNG of each kind of page
goes into DIR.

Chromium is driven over its DevTools protocol on a pipe, with the Python
standard library alone.
"""
import argparse
import base64
import fcntl
import json
import os
import pathlib
import select
import shutil
import sys
import tempfile
import time

TIMEOUT_S = 30


class Browser:
    """One headless Chromium, one tab, spoken to over --remote-debugging-pipe."""

    def __init__(self, chromium, log_path):
        self.profile = tempfile.mkdtemp(prefix="report-browser-")
        commands_read, self.commands = os.pipe()
        self.replies, replies_write = os.pipe()
        # Out of the way of 3 and 4 before they are put there.
        child_in = fcntl.fcntl(commands_read, fcntl.F_DUPFD_CLOEXEC, 10)
        child_out = fcntl.fcntl(replies_write, fcntl.F_DUPFD_CLOEXEC, 10)
        args = [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-pipe", "about:blank"]
        actions = [(os.POSIX_SPAWN_DUP2, child_in, 3), (os.POSIX_SPAWN_DUP2, child_out, 4),
                   (os.POSIX_SPAWN_OPEN, 1, str(log_path), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
                   (os.POSIX_SPAWN_DUP2, 1, 2)]
        self.pid = os.posix_spawn(chromium, args, os.environ, file_actions=actions)
        for fd in (commands_read, replies_write, child_in, child_out):
            os.close(fd)
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        deadline = time.time() + 10
        while time.time() < deadline:
            if os.waitpid(self.pid, os.WNOHANG)[0]:
                break
            time.sleep(0.05)
        else:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        os.close(self.commands)
        os.close(self.replies)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.time()
            if left <= 0 or not select.select([self.replies], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer in time")
            chunk = os.read(self.replies, 1 << 16)
            if not chunk:
                raise EOFError("Chromium ended")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.commands, json.dumps(message).encode() + b"\0")
        deadline = time.time() + TIMEOUT_S
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def wait_for(self, method):
        deadline = time.time() + TIMEOUT_S
        while True:
            for i, event in enumerate(self.events):
                if event.get("method") == method:
                    return self.events.pop(i)
            self.events.append(self._read_message(deadline))

    def open_tab(self):
        target = self.call("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.session = self.call("Target.attachToTarget", {"targetId": target, "flatten": True},
                                 session=False)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.call(domain + ".enable")

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        return result["result"]["value"]


# What a page shows: the data-check elements, every link and every
# reference to something to load.
PAGE_FACTS = """JSON.stringify({
  checks: [...document.querySelectorAll('[data-check]')].map(e => [e.dataset.check, e.textContent]),
  links: [...document.querySelectorAll('a[href]')].map(e => e.getAttribute('href')),
  loads: [...document.querySelectorAll('[src],link[href],object,embed,iframe,script')]
           .map(e => e.tagName + ' ' + (e.getAttribute('src') || e.getAttribute('href') || ''))
           .filter(load => !load.startsWith('LINK data:')),
  title: document.title,
})"""


def problems_of_events(events):
    """Console errors and warnings, uncaught exceptions, requests that leave the folder."""
    found = []
    for event in events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            found.append("uncaught: " + params["exceptionDetails"].get("text", ""))
        elif method == "Runtime.consoleAPICalled" and params.get("type") in ("error", "warning", "assert"):
            found.append("console %s: %s" % (params["type"], [a.get("value") for a in params.get("args", [])]))
        elif method == "Log.entryAdded" and params["entry"].get("level") in ("error", "warning"):
            found.append("log %s: %s" % (params["entry"]["level"], params["entry"].get("text")))
        elif method == "Network.requestWillBeSent":
            url = params["request"]["url"]
            if not url.startswith("file:") and not url.startswith("data:"):
                found.append("request: " + url)
    return found


def value_at(document, key):
    value = document
    for part in key.split("."):
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def shown(value):
    if value is None:
        return "–"
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def required_keys(document):
    keys = set()
    for h, herd in enumerate(document["herds"]):
        if herd["optimum"] is not None:
            keys.add(f"herds.{h}.optimum")
    for s, submission in enumerate(document["submissions"]):
        keys.update({f"submissions.{s}.total", f"submissions.{s}.rank"})
        for r, _ in enumerate(submission["runs"]):
            keys.update({f"submissions.{s}.runs.{r}.score", f"submissions.{s}.runs.{r}.questions"})
    return keys


def check_report(chromium, report, screenshots):
    report = pathlib.Path(report).resolve()
    document = json.loads((report / "report.json").read_text(encoding="utf-8"))
    pages = {"index.html"}
    for submission in document["submissions"]:
        pages.add(submission["page"])
        pages.update(run["page"] for run in submission["runs"])
    failures = []
    on_disk = {p.name for p in report.iterdir()} - {"report.json"}
    if on_disk != pages:
        failures.append("pages on disk %s, in report.json %s" % (sorted(on_disk - pages), sorted(pages - on_disk)))

    shots = {}
    if screenshots:
        # A run that fell behind the optimum after a few questions, and its
        # submission's page.
        behind = [(sub, run) for sub in document["submissions"] for run in sub["runs"]
                  if run["picture"]["fell_behind_at"] and len(run["picture"]["steps"]) >= 5]
        shots = {"index.html": "report-standings.png"}
        if behind:
            shots[behind[0][0]["page"]] = "report-submission.png"
            shots[behind[0][1]["page"]] = "report-run.png"

    checked_keys = set()
    browser = Browser(chromium, report.parent / "chromium.log")
    try:
        browser.open_tab()
        for page in sorted(pages):
            browser.events.clear()
            browser.call("Page.navigate", {"url": (report / page).as_uri()})
            browser.wait_for("Page.loadEventFired")
            facts = json.loads(browser.evaluate(PAGE_FACTS))
            # Messages that the page's load left behind arrive before this reply.
            browser.evaluate("0")
            failures += ["%s: %s" % (page, p) for p in problems_of_events(browser.events)]
            if facts["loads"]:
                failures.append("%s: loads %s" % (page, facts["loads"]))
            for link in facts["links"]:
                if "/" in link or ":" in link or link not in pages:
                    failures.append("%s: link to %r, no page of the report" % (page, link))
            if not facts["checks"]:
                failures.append(page + ": shows no checked value")
            for key, text in facts["checks"]:
                checked_keys.add(key)
                try:
                    expected = shown(value_at(document, key))
                except (KeyError, IndexError, ValueError):
                    failures.append("%s: data-check %r is not in report.json" % (page, key))
                    continue
                if text != expected:
                    failures.append("%s: %s shows %r, report.json holds %r" % (page, key, text, expected))
            if page in shots:
                browser.call("Emulation.setDeviceMetricsOverride",
                             {"width": 1200, "height": 300, "deviceScaleFactor": 1, "mobile": False})
                height = browser.call("Page.getLayoutMetrics")["cssContentSize"]["height"]
                clip = {"x": 0, "y": 0, "width": 1200, "height": min(height, 1150), "scale": 1}
                png = browser.call("Page.captureScreenshot", {"format": "png", "clip": clip,
                                                              "captureBeyondViewport": True})["data"]
                (pathlib.Path(screenshots) / shots[page]).write_bytes(base64.b64decode(png))
                browser.call("Emulation.clearDeviceMetricsOverride")
    finally:
        browser.close()
    missing = required_keys(document) - checked_keys
    if missing:
        failures.append("values that no page shows: %s" % sorted(missing)[:20])
    return len(pages), failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--chromium", required=True)
    parser.add_argument("--report", required=True)
    parser.add_argument("--screenshots")
    options = parser.parse_args()
    count, failures = check_report(options.chromium, options.report, options.screenshots)
    for failure in failures:
        print("FAIL " + failure)
    print("%d pages loaded; %d passed, %d failed" % (count, 0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
