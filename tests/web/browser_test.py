#!/usr/bin/env python3
"""The browser build in headless Chromium, on an emulated phone, through real touch events.

drive.cjs does what a user does (draw, resize the page, type a name, export, reload, import from
the album and from the file chooser) and leaves screenshots, widget lists and the downloaded
files behind; the tests here check them with PIL.

Usage: browser_test.py SITE_DIR   (the folder scripts/web.sh build fills: build-web/)
"""

import gzip
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
SITE = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else "build-web")
NODE_MODULES = os.environ.get("BRACKWEN_NODE_MODULES", os.path.join(SITE, "npm", "node_modules"))
# The desktop build's program, when there is one, for comparing widget lists.
NATIVE = os.environ.get("BRACKWEN_NATIVE", "")

FRAME = 16  # the start frame's side in pixels
# The two strokes drive.cjs draws, as frame pixels from the bottom-left corner.
LINE = [(x, 12) for x in range(2, 14)]
PENCIL = [(x, 4) for x in range(3, 13)]
DRAWN = set(LINE + PENCIL)
PICKED_COLOUR = (20, 180, 60, 255)


def widgets(path):
    """NAME X Y W H STATE… as {name: (x, y, w, h, states)}, the active one where names repeat."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) < 6:
                continue
            entry = (*map(float, parts[1:5]), parts[5:])
            if parts[0] not in out or entry[4][0] == "active":
                out[parts[0]] = entry
    return out


class Screen:
    """A page screenshot read in the app's screen pixels (from the bottom-left corner)."""

    def __init__(self, out, stage, canvas):
        self.image = Image.open(os.path.join(out, f"{stage}.png")).convert("RGB")
        self.widgets = widgets(os.path.join(out, f"{stage}.widgets.txt"))
        self.canvas = canvas
        self.screen = (canvas["width"], canvas["height"])

    def at(self, x, y):
        c = self.canvas
        # Screenshot pixels per CSS pixel; the canvas may sit anywhere on the page.
        scale = self.image.width / c["pageWidth"]
        px = (c["left"] + x * c["cssWidth"] / c["width"]) * scale
        py = (c["top"] + (c["height"] - y) * c["cssHeight"] / c["height"]) * scale
        return self.image.getpixel((int(px), int(py)))

    def centre(self, name):
        x, y, w, h, _ = self.widgets[name]
        return self.at(x + w / 2, y + h / 2)

    def cell(self, px, py, size=FRAME):
        """The middle of a frame pixel as the canvas shows it at rest."""
        x, y, w, h, _ = self.widgets["canvas"]
        return self.at(x + (px + 0.5) * w / size, y + (py + 0.5) * h / size)


class BrowserBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for f in ("index.html", "brackwen.js", "brackwen.wasm"):
            if not os.path.isfile(os.path.join(SITE, f)):
                raise unittest.SkipTest(f"{SITE}/{f} is missing: run scripts/web.sh build")
        cls.out = tempfile.mkdtemp(prefix="brackwen-web-")
        picked = os.path.join(cls.out, "from_device.png")
        Image.new("RGBA", (8, 8), PICKED_COLOUR).save(picked)

        server = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "serve.py"), SITE, "0"],
            stdout=subprocess.PIPE, text=True, env=dict(os.environ, BRACKWEN_SERVE_QUIET="1"))
        try:
            url = server.stdout.readline().split()[-1]
            started = time.monotonic()
            drive = subprocess.run(
                ["node", os.path.join(HERE, "drive.cjs"), url, cls.out, picked],
                env=dict(os.environ, NODE_PATH=NODE_MODULES), capture_output=True, text=True,
                timeout=600)
            print(drive.stdout, end="", file=sys.stderr)
            print(drive.stderr, end="", file=sys.stderr)
            print(f"browser session took {time.monotonic() - started:.1f} s", file=sys.stderr)
        finally:
            server.terminate()
            server.wait(timeout=10)
            server.stdout.close()
        with open(os.path.join(cls.out, "report.json"), encoding="utf-8") as f:
            cls.report = json.load(f)
        cls.drive_failed = drive.returncode != 0

    @classmethod
    def tearDownClass(cls):
        if os.environ.get("BRACKWEN_KEEP_WEB_OUTPUT"):
            print(f"browser test output kept in {cls.out}", file=sys.stderr)
        else:
            shutil.rmtree(cls.out, ignore_errors=True)

    def screen(self, stage):
        if stage not in self.report["stages"]:
            self.fail(f"the session never reached '{stage}' (see its log above)")
        return Screen(self.out, stage, self.report["stages"][stage]["canvas"])

    def assertDrawing(self, shot, colour, what):
        for cell in sorted(DRAWN):
            self.assertEqual(shot.cell(*cell), colour, f"{what}: frame pixel {cell}")
        # Around the strokes the checkerboard shows: none of it in the stroke's colour.
        for cell in [(1, 12), (14, 12), (2, 4), (13, 4), (7, 11), (7, 13), (7, 3), (7, 5)]:
            self.assertNotEqual(shot.cell(*cell), colour, f"{what}: frame pixel {cell}")

    def test_page_is_small_enough_for_a_phone(self):
        sizes = {}
        for name in ("brackwen.wasm", "brackwen.js"):
            with open(os.path.join(SITE, name), "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), compresslevel=9))
        print(f"gzipped: {sizes}, {sum(sizes.values())} bytes in all", file=sys.stderr)
        self.assertLess(sum(sizes.values()), 4_000_000)

    def test_session_ran_to_the_end(self):
        self.assertFalse(self.drive_failed, "drive.cjs failed; its log is above")

    def test_page_fills_the_phone_in_device_pixels(self):
        start = self.screen("start")
        # 412 × 915 CSS pixels at 2.625: the screen is the viewport in device pixels.
        self.assertEqual(start.screen, (1082, 2402))
        self.assertEqual(self.report["touchAction"], "none")
        print(f"first frame {self.report['readyMs']:.0f} ms after navigation", file=sys.stderr)
        # The phone layout: two rows of swatches above the canvas, the canvas band 720 wide.
        self.assertEqual(start.widgets["canvas"][2], 1082)
        self.assertEqual(start.widgets["tablet"][4][0], "inactive")

    @unittest.skipUnless(NATIVE and os.access(NATIVE, os.X_OK), "no desktop build to compare with")
    def test_widget_list_is_the_desktop_one(self):
        start = self.screen("start")
        width, height = start.screen
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
            script.write("frames 60\n")
            script.flush()
            native = subprocess.run(
                [NATIVE, "--headless", "--touch", "--screen", f"{width}x{height}",
                 "--script", script.name, "--dump-widgets"],
                capture_output=True, text=True, timeout=120,
                env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        self.assertEqual(native.returncode, 0, native.stderr)
        with open(os.path.join(self.out, "start.widgets.txt"), encoding="utf-8") as f:
            self.assertEqual(f.read(), native.stdout)

    def test_browser_gets_no_touch_of_the_app(self):
        seen = self.report.get("touchDefaults") or []
        kinds = {kind for kind, _ in seen}
        self.assertEqual(kinds, {"touchstart", "touchmove", "touchend"})
        self.assertEqual([e for e in seen if not e[1]], [], "touches the browser could act on")

    def test_touch_draws_in_the_chosen_colour(self):
        shot = self.screen("drawn")
        colour = shot.centre("swatch.3")
        self.assertNotIn(colour, [shot.centre("swatch.18"), shot.centre("swatch.0")])
        self.assertDrawing(shot, colour, "after drawing")

    def test_resized_page_gets_a_new_screen_and_keeps_the_drawing(self):
        colour = self.screen("drawn").centre("swatch.3")
        wide = self.screen("wide")
        # 600 × 915 CSS pixels: shorter than 1.72 times its width, so the tablet layout.
        self.assertEqual(wide.screen, (1575, 2402))
        self.assertEqual(wide.widgets["tablet"][4][0], "active")
        self.assertEqual(wide.widgets["canvas"][2], 1575)
        self.assertDrawing(wide, colour, "after widening")
        narrow = self.screen("narrow")
        self.assertEqual(narrow.screen, (1082, 2402))
        self.assertDrawing(narrow, colour, "back on the phone")

    def test_phone_on_its_side_shows_a_whole_portrait_screen(self):
        colour = self.screen("drawn").centre("swatch.3")
        side = self.screen("landscape")
        # 915 × 412 CSS pixels: the widest 3:4 portrait screen the page holds, its full height.
        width, height = side.screen
        self.assertEqual(height, 1082)
        self.assertAlmostEqual(height / width, 4 / 3, delta=0.01)
        self.assertEqual(side.widgets["tablet"][4][0], "active")
        # Every swatch and tool fits on that screen.
        for name in [f"swatch.{i}" for i in range(20)] + [f"tool.{i}" for i in range(11)]:
            x, y, w, h, states = side.widgets[name]
            self.assertEqual(states[0], "active", name)
            self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, name)
        self.assertDrawing(side, colour, "on its side")

    def test_export_downloads_the_drawing(self):
        self.assertTrue(self.report.get("keyboardFocused"),
                        "tapping the name field did not focus the page's keyboard input")
        colour = self.screen("drawn").centre("swatch.3")
        path = self.report.get("download")
        self.assertIsNotNone(path, "nothing was downloaded")
        # The typed name, made safe by the save menu: the space became '_', Å stayed a letter, and
        # the composed word came as the keyboard left it.
        self.assertEqual(os.path.basename(path), "web_\u00c51de.png")
        with Image.open(path) as png:
            self.assertEqual(png.format, "PNG")
            self.assertEqual(png.size, (FRAME, FRAME))
            pixels = png.convert("RGBA")
            for y in range(FRAME):
                for x in range(FRAME):
                    want = colour + (255,) if (x, y) in DRAWN else (0, 0, 0, 0)
                    # PNG rows run from the top; frame pixels from the bottom.
                    self.assertEqual(pixels.getpixel((x, FRAME - 1 - y)), want, (x, y))

    def test_album_survives_a_reload(self):
        self.assertTrue(self.report.get("exportInIndexedDB"),
                        "the export was not in IndexedDB before the page went away")
        colour = self.screen("drawn").centre("swatch.3")
        album = self.screen("album")
        self.assertEqual(album.widgets["files.row.0"][4][0], "active")
        self.assertNotIn("files.row.1", album.widgets)
        self.assertDrawing(self.screen("imported"), colour, "imported from the album after a reload")

    def test_drawing_survives_a_reload(self):
        colour = self.screen("drawn").centre("swatch.3")
        self.assertDrawing(self.screen("reloaded"), colour, "after the reload")

    def test_file_chooser_imports_a_picture(self):
        listing = self.screen("picked.list")
        # The data folder: the album's folder first, then the picture that was picked.
        self.assertEqual(listing.widgets["files.row.0"][4][0], "active")
        self.assertEqual(listing.widgets["files.row.1"][4][0], "active")
        shot = self.screen("picked")
        for cell in [(0, 0), (3, 4), (7, 7)]:
            self.assertEqual(shot.cell(*cell, size=8), PICKED_COLOUR[:3], cell)


if __name__ == "__main__":
    unittest.main(verbosity=2)
