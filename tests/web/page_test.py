#!/usr/bin/env python3
"""The game's page in a real browser: headless Chromium on the served web build, driven over the
DevTools protocol as a player would, by touch (ctest's browser/page; make web-test).

    python3 tests/web/page_test.py BUILD-WEB [--shots FOLDER]

Each case starts from an empty browser storage. The page's own view of the game
(orvane.state(), orvane.element(path): app/web/page.js) tells where the start button is and
whether a run is on; what a player sees is read from the screenshots' pixels, as the desktop's
screen tests read them. --shots keeps the pictures of the page on a desktop window and on a
phone with touch.
"""
import argparse
import base64
import os
import sys
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "app", "web"))

import cdp  # noqa: E402
import png  # noqa: E402
from serve import Server  # noqa: E402

BUILD = None
SHOTS = None
START = "Canvas/MainPanel/StartBtn"
PHONE = dict(width=390, height=844, deviceScaleFactor=3, mobile=True)
DESKTOP = dict(width=1280, height=800, deviceScaleFactor=1, mobile=False)


def orange(p):
    r, g, b = p
    return r > 200 and 100 < g < 200 and b < 100


def share(picture, rect, test):
    x0, y0, w, h = (int(v) for v in rect)
    hits = total = 0
    for y in range(max(0, y0), min(picture.height, y0 + h)):
        for x in range(max(0, x0), min(picture.width, x0 + w)):
            total += 1
            hits += test(picture.at(x, y))
    return hits / max(1, total)


class PageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(BUILD, mounts={"/test/": HERE})
        cls.browser = cdp.Chromium()
        cls.page = cls.browser.page
        for domain in ("Runtime.enable", "Log.enable", "Page.enable"):
            cls.page.call(domain)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()

    def setUp(self):
        self.page.call("Storage.clearDataForOrigin", origin=self.server.url.rstrip("/"), storageTypes="all")
        self.page.events.clear()

    def tearDown(self):
        problems = [(level, text) for level, text in self.page.console() if level in ("error", "exception")]
        self.assertEqual(problems, [], "nothing goes to the console as an error")

    # ---- driving the page -------------------------------------------------------------------

    def open(self, viewport, query=""):
        self.page.call("Emulation.setDeviceMetricsOverride", **viewport)
        self.page.call("Emulation.setTouchEmulationEnabled", enabled=viewport["mobile"], maxTouchPoints=5)
        self.page.call("Page.navigate", url=self.server.url + "index.html" + query)
        first = self.page.wait_for("window.orvane && orvane.firstFrameMs", 60)
        self.assertTrue(first, "the page draws its first frame")
        print("first frame %.0f ms after the page started (%s)" % (first, viewport), flush=True)
        return first

    def state(self):
        return self.page.evaluate("orvane.state()")

    def element(self, path, seconds=10):
        return self.page.wait_for("orvane.element(%r)" % path, seconds)

    def touch(self, kind, *points):
        self.page.call("Input.dispatchTouchEvent", type=kind,
                       touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points])

    def tap(self, x, y):
        self.touch("touchStart", (1, (x, y)))
        self.touch("touchEnd")

    def wait_state(self, test, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            s = self.state()
            if test(s):
                return s
            self.page.pump(0.1)
        return self.state()

    def shot(self, clip=None):
        params = {"format": "png"}
        if clip:
            params["clip"] = dict(x=clip["x"], y=clip["y"], width=clip["w"], height=clip["h"], scale=1)
        return base64.b64decode(self.page.call("Page.captureScreenshot", **params)["data"])

    def keep(self, name):
        if SHOTS:
            os.makedirs(SHOTS, exist_ok=True)
            with open(os.path.join(SHOTS, name), "wb") as f:
                f.write(self.shot())

    def logged(self, part):
        return any(part in text for _, text in self.page.console())

    # ---- cases --------------------------------------------------------------------------------

    def test_the_main_screen_draws_in_portrait_on_a_desktop_window(self):
        self.open(DESKTOP)
        start = self.element(START)
        self.assertTrue(start, "the start button is up")
        self.page.pump(1)
        picture = png.read(self.shot())
        self.keep("desktop.png")
        # The game's screen is portrait, centred, with dark bars left and right.
        canvas = self.page.evaluate("[Module.canvas.width, Module.canvas.height]")
        self.assertEqual(canvas, [1280, 800])
        self.assertEqual(picture.at(20, 400), (0, 0, 0), "a bar left of the game")
        self.assertEqual(picture.at(1260, 400), (0, 0, 0), "a bar right of the game")
        self.assertGreater(start["w"], 150, "a button a thumb finds")
        self.assertLess(start["x"], 640)
        self.assertGreater(start["x"] + start["w"], 640, "centred")
        # The start button: orange along its top (as the desktop's screen test probes it).
        band = (start["x"] + start["w"] * 0.25, start["y"] + start["h"] * 0.1, start["w"] * 0.5, start["h"] * 0.12)
        self.assertGreater(share(picture, band, orange), 0.9, "an orange button")

    def test_a_touch_on_start_starts_a_run_and_holding_stops_it(self):
        self.open(PHONE)
        # Sharp on a phone: a canvas pixel for each of the screen's.
        self.assertEqual(self.page.evaluate("[Module.canvas.width, Module.canvas.height]"), [390 * 3, 844 * 3])
        start = self.element(START)
        self.assertTrue(start)
        button = png.read(self.shot(start))
        self.assertGreater(share(button, (start["w"] * 0.25, start["h"] * 0.1, start["w"] * 0.5, start["h"] * 0.12),
                               orange), 0.9, "the start button, orange on the phone too")
        self.keep("phone.png")
        self.assertEqual(self.state()["audio"], "suspended", "no sound before the player touches the page")
        self.tap(start["x"] + start["w"] / 2, start["y"] + start["h"] / 2)
        s = self.wait_state(lambda s: s["running"] and s["track"] < -0.5 and s["audio"] == "running", 10)
        self.assertTrue(s["running"] and s["moving"], "the run is on: %s" % s)
        self.assertLess(s["track"], -0.5, "and the track scrolls")
        self.assertTrue(self.logged('"event":"StarGame_1"'), "the host is told (analytics in the console)")
        self.assertEqual(s["audio"], "running", "sound starts with the first touch: %s" % s)
        self.keep("phone-run.png")

        # A finger held on the street stops the character; lifted, the run goes on.
        self.touch("touchStart", (2, (195, 300)))
        held = self.wait_state(lambda s: not s["moving"], 3)
        self.assertFalse(held["moving"], "held: %s" % held)
        self.page.pump(0.8)
        still = self.state()
        self.assertEqual(still["track"], held["track"], "the track stands while the finger is down: %s" % still)
        self.assertGreater(still["frames"], held["frames"] + 2, "while frames go on")
        self.touch("touchEnd")
        moved = self.wait_state(lambda s: s["moving"] and s["track"] < still["track"], 3)
        self.assertLess(moved["track"], still["track"], "lifted: the run moves on")

    def test_a_hidden_page_stops_game_time_until_it_is_shown(self):
        self.open(PHONE)
        visibility = ("Object.defineProperty(document, 'hidden', {value: %s, configurable: true});"
                      "Object.defineProperty(document, 'visibilityState', {value: %r, configurable: true});"
                      "document.dispatchEvent(new Event('visibilitychange'))")
        self.page.evaluate(visibility % ("true", "hidden"))
        hidden = self.wait_state(lambda s: s["suspended"], 3)
        self.assertTrue(hidden["suspended"])
        self.page.pump(0.8)
        self.assertEqual(self.state()["time"], hidden["time"], "no game time passes while hidden")
        self.page.evaluate(visibility % ("false", "visible"))
        shown = self.wait_state(lambda s: s["time"] > hidden["time"] + 0.2, 3)
        self.assertFalse(shown["suspended"])
        self.assertLess(shown["time"] - hidden["time"], 1.0, "the pause itself is not played")

    def test_a_reload_keeps_the_profile_after_a_won_level(self):
        self.open(DESKTOP, "?script=/test/win_level_1.script")
        result = None
        end = time.monotonic() + 120
        while time.monotonic() < end and result is None:
            self.page.pump(0.5)
            for _, text in self.page.console():
                if '"event":"result"' in text:
                    result = text
        self.assertIsNotNone(result, "the script plays to its end")
        self.assertIn('"result":"pass"', result)
        self.page.pump(0.5)  # the copy to the browser's storage is under way at once
        self.open(DESKTOP)
        s = self.wait_state(lambda s: s["level"] == 2, 10)
        self.assertEqual(s["level"], 2, "the next level after the reload")
        self.assertGreater(s["gold"], 0, "and the gold won")


def main():
    global BUILD, SHOTS
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--shots")
    args, rest = parser.parse_known_args()
    BUILD, SHOTS = args.build, args.shots
    if not os.path.isfile(os.path.join(BUILD, "orvane.wasm")):
        sys.exit("page_test: no web build in %s (make web)" % BUILD)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
