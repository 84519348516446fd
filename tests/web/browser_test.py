#!/usr/bin/env python3
"""The browser build in headless Chromium, on emulated phones, through real touch events.

drive.cjs does what a user does in one long session (draw, resize the page, type a name, export,
reload, import from the album and from the file chooser); scenarios.cjs runs the other cases one
browser each (storage full, no IndexedDB, storage refused, two tabs, a tab closed just after a
stroke, installed and offline, the density on phones and a tablet, the page at rest, Back, the
keyboard over a field, a rotation while typing, the share sheet). Both leave screenshots, widget
lists and a report behind; the tests here check them with PIL.

Usage: browser_test.py SITE_DIR   (the folder scripts/web.sh build fills: build-web/)
"""

import gzip
import json
import os
import re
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
SITE_FILES = ("index.html", "brackwen.js", "brackwen.wasm", "brackwen.data", "sw.js",
              "manifest.webmanifest", "icon-192.png", "icon-512.png")

FRAME = 16  # the start frame's side in pixels
# The two strokes drive.cjs draws, as frame pixels from the bottom-left corner.
LINE = [(x, 12) for x in range(2, 14)]
PENCIL = [(x, 4) for x in range(3, 13)]
DRAWN = set(LINE + PENCIL)
PICKED_COLOUR = (20, 180, 60, 255)
WHITE = (255, 255, 255)
FULL_NOTICE = "Storage is full: the work is kept only until this page closes"
KEPT_ONLY_HERE = ": the work is kept only until this page closes"
# The least a control a finger taps gets, both ways; a band without controls is empty when such
# a control would fit in it.
TAP_DP = 44
BANNER_DP = 50
FIELDS = ("save.name", "save.scale", "new.width", "new.height", "anim.timing")
# Too long for the notice line: shortened in its middle, as on the desktop.
REFUSED_NAME = "notes_from_a_long_meeting_about_sprites_and_frames_and_colours_0123456789.png"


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

    def active(self, name):
        return name in self.widgets and self.widgets[name][4][0] == "active"

    def row_drawn(self, row, colour=WHITE, columns=range(2, 6)):
        return all(self.cell(x, row) == colour for x in columns)


def run_node(script, args, timeout=600):
    started = time.monotonic()
    run = subprocess.run(["node", os.path.join(HERE, script), *args],
                         env=dict(os.environ, NODE_PATH=NODE_MODULES), capture_output=True,
                         text=True, timeout=timeout)
    # The browser's own chatter about its software GL says nothing of the app.
    for stream in (run.stdout, run.stderr):
        for line in stream.splitlines():
            if "GL Driver Message" not in line and "swiftshader" not in line:
                print(line, file=sys.stderr)
    print(f"{script} {' '.join(args[:1])}: {time.monotonic() - started:.1f} s", file=sys.stderr)
    return run.returncode == 0


class Server:
    """serve.py on a free port for the whole run."""

    url = None
    process = None

    @classmethod
    def start(cls):
        for f in SITE_FILES:
            if not os.path.isfile(os.path.join(SITE, f)):
                raise unittest.SkipTest(f"{SITE}/{f} is missing: run scripts/web.sh build")
        cls.process = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "serve.py"), SITE, "0"],
            stdout=subprocess.PIPE, text=True, env=dict(os.environ, BRACKWEN_SERVE_QUIET="1"))
        cls.url = cls.process.stdout.readline().split()[-1]

    @classmethod
    def stop(cls):
        if cls.process:
            cls.process.terminate()
            cls.process.wait(timeout=10)
            cls.process.stdout.close()


def setUpModule():
    Server.start()


def tearDownModule():
    Server.stop()


class Session(unittest.TestCase):
    """A browser run whose report and screenshots the tests read."""

    out = None

    @classmethod
    def tearDownClass(cls):
        if not cls.out:
            return
        if os.environ.get("BRACKWEN_KEEP_WEB_OUTPUT"):
            print(f"browser test output kept in {cls.out}", file=sys.stderr)
        else:
            shutil.rmtree(cls.out, ignore_errors=True)

    def screen(self, stage):
        if stage not in self.report["stages"]:
            self.fail(f"the session never reached '{stage}' (see its log above)")
        return Screen(self.out, stage, self.report["stages"][stage]["canvas"])


class Scenario(Session):
    """One run of scenarios.cjs, named by the class."""

    name = None

    @classmethod
    def setUpClass(cls):
        if cls.name is None:
            raise unittest.SkipTest("the scenarios' common part")
        cls.out = tempfile.mkdtemp(prefix=f"brackwen-web-{cls.name}-")
        cls.ran = run_node("scenarios.cjs", [cls.name, Server.url, cls.out, SITE])
        try:
            with open(os.path.join(cls.out, f"{cls.name}.json"), encoding="utf-8") as f:
                cls.report = json.load(f)
        except OSError:
            cls.report = {"stages": {}}

    def test_scenario_ran_to_the_end(self):
        self.assertTrue(self.ran, f"scenarios.cjs {self.name} failed; its log is above")


class BrowserBuild(Session):
    @classmethod
    def setUpClass(cls):
        cls.out = tempfile.mkdtemp(prefix="brackwen-web-")
        picked = os.path.join(cls.out, "from_device.png")
        Image.new("RGBA", (8, 8), PICKED_COLOUR).save(picked)
        refused = os.path.join(cls.out, REFUSED_NAME)
        with open(refused, "w", encoding="utf-8") as f:
            f.write("not a picture at all")
        cls.drive_ok = run_node("drive.cjs", [Server.url, cls.out, picked, refused])
        with open(os.path.join(cls.out, "report.json"), encoding="utf-8") as f:
            cls.report = json.load(f)

    def assertDrawing(self, shot, colour, what):
        for cell in sorted(DRAWN):
            self.assertEqual(shot.cell(*cell), colour, f"{what}: frame pixel {cell}")
        # Around the strokes the checkerboard shows: none of it in the stroke's colour.
        for cell in [(1, 12), (14, 12), (2, 4), (13, 4), (7, 11), (7, 13), (7, 3), (7, 5)]:
            self.assertNotEqual(shot.cell(*cell), colour, f"{what}: frame pixel {cell}")

    def test_page_is_small_enough_for_a_phone(self):
        sizes = {}
        for name in SITE_FILES:
            with open(os.path.join(SITE, name), "rb") as f:
                sizes[name] = len(gzip.compress(f.read(), compresslevel=9))
        print(f"gzipped: {sizes}, {sum(sizes.values())} bytes in all", file=sys.stderr)
        self.assertLess(sum(sizes.values()), 2_000_000)

    def test_session_ran_to_the_end(self):
        self.assertTrue(self.drive_ok, "drive.cjs failed; its log is above")

    def test_page_fills_the_phone_in_device_pixels(self):
        start = self.screen("start")
        # 412 × 915 CSS pixels at 2.625: the screen is the viewport in device pixels.
        self.assertEqual(start.screen, (1082, 2402))
        self.assertEqual(self.report["touchAction"], "none")
        print(f"first frame {self.report['readyMs']:.0f} ms after navigation", file=sys.stderr)
        # The phone's layout in dp: 412 dp is a phone's width, the canvas the whole width.
        self.assertEqual(start.widgets["canvas"][2], 1082)
        self.assertTrue(start.active("phone"))
        self.assertNotIn("tablet", start.widgets)

    @unittest.skipUnless(NATIVE and os.access(NATIVE, os.X_OK), "no desktop build to compare with")
    def test_widget_list_is_the_desktop_one(self):
        start = self.screen("start")
        width, height = start.screen
        with tempfile.NamedTemporaryFile("w", suffix=".txt") as script:
            script.write("frames 60\n")
            script.flush()
            native = subprocess.run(
                [NATIVE, "--headless", "--touch", "--screen", f"{width}x{height}",
                 "--density", str(start.canvas["ratio"]), "--script", script.name,
                 "--dump-widgets"],
                capture_output=True, text=True, timeout=120,
                env=dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy"))
        self.assertEqual(native.returncode, 0, native.stderr)
        # The line another tab's writing brings is the browser's own.
        with open(os.path.join(self.out, "start.widgets.txt"), encoding="utf-8") as f:
            web = [line for line in f if not line.startswith("readonly")]
        self.assertEqual("".join(web), native.stdout)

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
        # 600 × 915 CSS pixels: 600 dp is still a phone's width in dp, for all its shape.
        self.assertEqual(wide.screen, (1575, 2402))
        self.assertTrue(wide.active("phone"))
        self.assertEqual(wide.widgets["canvas"][2], 1575)
        self.assertDrawing(wide, colour, "after widening")
        narrow = self.screen("narrow")
        self.assertEqual(narrow.screen, (1082, 2402))
        self.assertDrawing(narrow, colour, "back on the phone")

    def test_phone_on_its_side_shows_a_whole_portrait_screen(self):
        colour = self.screen("drawn").centre("swatch.3")
        side = self.screen("landscape")
        # 915 × 412 CSS pixels: the widest 3:4 portrait screen the page holds, its full height.
        # The controls in dp would not fit 412 dp: the layout by the screen's shape.
        width, height = side.screen
        self.assertEqual(height, 1082)
        self.assertAlmostEqual(height / width, 4 / 3, delta=0.01)
        self.assertTrue(side.active("tablet"))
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

    def test_diagnostic_lines_go_to_the_consoles_log(self):
        kinds = self.report["console"]
        app_lines = [(kind, text) for kind, text in kinds
                     if text.startswith(("Brackwen:", "Autosave", "Not imported", "android."))]
        self.assertIn(("log", "android.permission.READ_EXTERNAL_STORAGE"), app_lines)
        self.assertTrue(any(t.startswith("Not imported: notes_") for _, t in app_lines))
        self.assertEqual([line for line in app_lines if line[0] != "log"], [])
        # The browser's own warnings about its software GL aside, nothing is an error.
        errors = [text for kind, text in kinds if kind == "error" and "GL" not in text]
        self.assertEqual(errors, [])

    def test_file_chooser_imports_a_picture_at_once_and_says_why_it_refused_one(self):
        shot = self.screen("picked")
        # The picked picture is the new current frame, without a listing or a tick.
        self.assertFalse(shot.active("menu.files"))
        # (The notice of the refused file covers the frame's top rows.)
        for cell in [(0, 0), (3, 4), (7, 3), (7, 0)]:
            self.assertEqual(shot.cell(*cell, size=8), PICKED_COLOUR[:3], cell)
        before = self.report["framesBeforePick"].split("/")
        after = self.report["framesAfterPick"].split("/")
        self.assertEqual(int(after[1]), int(before[1]) + 1, "one frame more, not two")
        # The long name shortened in its middle to fit the line; the reason whole.
        notice = self.report["pickNotice"]
        shortened = re.fullmatch("Not imported: (.+)\u2026(.+): not a PNG or JPEG picture", notice)
        self.assertIsNotNone(shortened, notice)
        self.assertTrue(REFUSED_NAME.startswith(shortened.group(1)), notice)
        self.assertTrue(REFUSED_NAME.endswith(shortened.group(2)), notice)
        self.assertTrue(shot.active("notice"))
        # Imported, not kept: only the work and the album are in the browser's storage.
        keys = self.report["storedAfterPick"]["keys"]
        self.assertEqual([k for k in keys if "from_device" in k or "notes" in k], [], keys)


class StorageStalled(Scenario):
    name = "stalled"

    def test_a_copy_without_an_answer_is_given_up_said_and_tried_again(self):
        r = self.report
        self.assertLess(r["secondsToGiveUp"], 30)
        self.assertEqual(r["gaveUp"], 1)
        self.assertEqual(r["notice"], "Storage failed" + KEPT_ONLY_HERE)
        self.assertEqual(r["storage"]["outcomes"][0], 4, "the first copy failed")
        self.assertEqual(r["storage"]["outcomes"][-1], 0, "and a later one was kept")
        self.assertIn("/data/work.bwk", r["stored"]["keys"])


class StorageFull(Scenario):
    name = "quota"

    def test_a_full_storage_is_said_once_and_the_work_kept_once_there_is_room(self):
        print(f"profile on a tmpfs: {self.report.get('tmpfs')}; filled "
              f"{self.report.get('filled')}", file=sys.stderr)
        self.assertEqual(self.report["filled"]["error"], "QuotaExceededError")
        self.assertEqual(self.report["notice"], FULL_NOTICE)
        self.assertTrue(self.screen("full").active("notice"))
        # Both strokes while full failed to be kept, were said once, and were tried again.
        self.assertEqual(self.report["keptWhileFull"], 0)
        self.assertGreaterEqual(self.report["outcomes"].count(1), 2, self.report["outcomes"])
        self.assertEqual(self.report["saidFull"], 1)
        self.assertTrue(self.report["emptied"])
        after = self.screen("after")
        for row in (2, 5, 8):
            self.assertTrue(after.row_drawn(row), f"the stroke on row {row} after the reload")


class WithoutStorage(Scenario):
    name = "without-storage"

    def test_the_app_runs_from_memory_and_says_so(self):
        starts = {"none": ("unavailable", "This browser has no storage"),
                  "refused": ("refused", "Storage is refused to this page")}
        for which, (start, first) in starts.items():
            result = self.report["cases"][which]
            self.assertEqual(result["start"], start, which)
            self.assertEqual(result["notice"], first + KEPT_ONLY_HERE, which)
            self.assertEqual(result["errors"], [], which)
            shot = self.screen(f"nostorage.{which}")
            colour = shot.centre("swatch.3")
            self.assertTrue(shot.row_drawn(6, colour), f"{which}: the stroke is drawn")


class TwoTabs(Scenario):
    name = "two-tabs"

    def test_one_tab_writes_and_the_other_can_take_over(self):
        r = self.report
        self.assertTrue(r["firstWriter"])
        self.assertFalse(r["secondWriter"])
        second = self.screen("tabs.second")
        self.assertTrue(second.active("readonly"))
        self.assertTrue(second.active("readonly.takeover"))
        self.assertTrue(second.row_drawn(2), "the second tab shows the first one's work")
        self.assertTrue(r["unchangedBySecond"], "the read-only tab wrote the work")
        self.assertTrue(r["firstStillWrites"])
        # Taken over: the second tab writes, starting from what the first had kept.
        self.assertTrue(r["secondWriterAfter"])
        taken = self.screen("tabs.taken")
        self.assertFalse(taken.active("readonly"))
        self.assertTrue(taken.row_drawn(2) and taken.row_drawn(8))
        self.assertFalse(taken.row_drawn(5), "what the read-only tab drew was never kept")
        self.assertFalse(r["firstWriterAfter"])
        self.assertTrue(self.screen("tabs.lost").active("readonly"))
        self.assertTrue(r["unchangedByFirstAfter"], "the tab that lost writing wrote the work")
        self.assertTrue(r["secondWritesAfter"])

    def test_the_take_over_button_is_a_finger_wide(self):
        shot = self.screen("tabs.second")
        _, _, w, h, _ = shot.widgets["readonly.takeover"]
        ratio = shot.canvas["ratio"]
        self.assertGreaterEqual(min(w, h) / ratio, TAP_DP - 0.5)


class TabClosedAfterAStroke(Scenario):
    name = "close-after-stroke"

    def test_nothing_kept_is_lost_and_the_work_file_is_never_absent(self):
        rounds = self.report["rounds"]
        self.assertEqual(len(rounds), 6)
        self.assertTrue(any(not r["keptAfterStroke"] for r in rounds),
                        "no round closed the tab before the autosave")
        for i, r in enumerate(rounds):
            # What round i's start found: every stroke of the rounds before, kept then or not...
            shot = self.screen(f"closed.{i}")
            for earlier in rounds[:i]:
                drawn = shot.row_drawn(earlier["row"])
                if earlier["keptAfterStroke"]:
                    self.assertTrue(drawn, f"round {i}: row {earlier['row']} was kept, then lost")
            # ...and never a state without the work file once one was written.
            if i > 0:
                self.assertIn("/data/work.bwk", r["stored"]["keys"], f"round {i}")
        self.assertIn("/data/work.bwk", self.report["finalStored"]["keys"])
        final = self.screen(f"closed.{len(rounds)}")
        for r in rounds:
            if r["keptAfterStroke"]:
                self.assertTrue(final.row_drawn(r["row"]), f"row {r['row']}")


class Installed(Scenario):
    name = "installed"

    def test_the_manifest_names_the_app_and_its_icons(self):
        m = self.report["manifest"]
        self.assertEqual(m["name"], "Brackwen")
        self.assertEqual(m["display"], "standalone")
        self.assertTrue(m["theme_color"].startswith("#"))
        self.assertEqual(sorted(i["sizes"] for i in m["icons"]), ["192x192", "512x512"])
        for icon in m["icons"]:
            side = int(icon["sizes"].split("x")[0])
            with Image.open(os.path.join(SITE, icon["src"])) as png:
                self.assertEqual(png.size, (side, side))
                # The pencil's white on the tile, and the theme's dark corner.
                colours = {c for _, c in png.convert("RGB").getcolors(1 << 16)}
                self.assertIn((237, 240, 245), colours)
                self.assertEqual(png.convert("RGB").getpixel((0, 0)), (20, 21, 25))

    def test_it_starts_offline_and_takes_an_update_at_the_next_start(self):
        r = self.report
        self.assertEqual(r["offlineBuild"], r["firstBuild"])
        self.assertTrue(r["offlineControlled"])
        self.assertTrue(self.screen("offline").row_drawn(3), "the work, offline")
        self.assertEqual(r["updatingBuild"], r["firstBuild"], "an update in a running start")
        self.assertEqual(r["nextBuild"], "next-build-0001")


class Density(Scenario):
    name = "density"

    def test_every_control_is_a_finger_wide_on_phones_and_a_tablet(self):
        self.assertEqual(len(self.report["devices"]), 4)
        for device, d in self.report["devices"].items():
            ratio = d["viewport"]["deviceScaleFactor"]
            for stage in d["stages"]:
                shot = self.screen(stage)
                self.assertEqual(shot.screen[0], round(d["viewport"]["width"] * ratio), stage)
                for name, (x, y, w, h, states) in shot.widgets.items():
                    is_control = len(states) > 1 or name in FIELDS
                    if not is_control or states[0] != "active":
                        continue
                    self.assertGreaterEqual(min(w, h) / ratio, TAP_DP - 0.5,
                                            f"{stage}: {name} is {w / ratio:.1f} x "
                                            f"{h / ratio:.1f} dp")

    def test_no_empty_band_on_the_editing_screen(self):
        for device, d in self.report["devices"].items():
            ratio = d["viewport"]["deviceScaleFactor"]
            shot = self.screen(d["stages"][0])
            spans = sorted((y, y + h) for name, (x, y, w, h, states) in shot.widgets.items()
                           if states[0] == "active" and (len(states) > 1 or name == "canvas" or
                                                         name.startswith(("swatch.", "titlebar",
                                                                          "banner.ad"))))
            top = 0
            for low, high in spans:
                self.assertLess((low - top) / ratio, TAP_DP,
                                f"{device}: nothing from {top / ratio:.0f} to {low / ratio:.0f} dp")
                top = max(top, high)
            # Above the highest control: the banner, or its place where it hides while drawing.
            room = BANNER_DP + 8 if not shot.active("banner.ad") else TAP_DP
            self.assertLess((shot.screen[1] - top) / ratio, room, f"{device}: the top band")


class AtRest(Scenario):
    name = "rest"

    def test_nothing_is_drawn_at_rest(self):
        for when in ("rest", "afterStroke"):
            before, after = self.report[when]["before"], self.report[when]["after"]
            self.assertEqual(after["run"], before["run"], f"{when}: frames run in 5.5 s")
            self.assertEqual(after["shown"], before["shown"], f"{when}: frames shown in 5.5 s")
            self.assertEqual(after["draws"], before["draws"], f"{when}: draws in 5.5 s")
            self.assertEqual(after["turns"], before["turns"], f"{when}: turns of the loop")

    def test_a_stroke_draws_only_where_the_canvas_changed(self):
        during = self.report["during"]
        self.assertGreater(len(during), 3)
        screen = self.report["screen"]
        c = self.report["canvasWidget"]
        # The canvas in the renderer's pixels from the top-left corner.
        top, bottom = screen["height"] - (c["y"] + c["h"]), screen["height"] - c["y"]
        shown = 0
        for before, now in zip(during, during[1:]):
            if now["shown"] == before["shown"]:
                continue
            shown += 1
            x0, y0, x1, y1 = now["drawn"]
            self.assertTrue(top - 1 <= y0 and y1 <= bottom + 1, f"drew {now['drawn']}")
            self.assertLess((y1 - y0) * (x1 - x0), c["w"] * c["h"] / 2, f"drew {now['drawn']}")
        self.assertGreater(shown, 2, "the stroke showed")


class Back(Scenario):
    name = "back"

    def test_back_closes_the_open_menu_and_leaves_only_from_the_editor(self):
        steps = {s["what"]: s for s in self.report["steps"]}
        self.assertTrue(steps["opened"]["colorMenu"])
        self.assertFalse(steps["back"]["colorMenu"])
        self.assertTrue(steps["back"]["same"], "Back left the page")
        self.assertTrue(steps["closed by its button"]["same"])
        self.assertEqual(self.report["left"], "about:blank")


class KeyboardOverAField(Scenario):
    name = "keyboard"

    def test_the_field_moves_above_the_keyboard_and_back(self):
        r = self.report
        self.assertGreater(r["fieldBefore"]["bottom"], r["keyboardTop"], "not under the keyboard")
        self.assertLessEqual(r["fieldWithKeyboard"]["bottom"], r["keyboardTop"])
        self.assertGreaterEqual(r["fieldWithKeyboard"]["top"], 0)
        self.assertEqual(r["focus"]["name"], "save.name")
        self.assertTrue(r["focus"]["text"].endswith("up"), r["focus"])
        self.assertAlmostEqual(r["fieldAfter"]["top"], r["fieldBefore"]["top"], delta=0.5)


class RotationWhileTyping(Scenario):
    name = "rotation"

    def test_the_menu_the_text_and_the_caret_stay(self):
        r = self.report
        self.assertEqual(r["typed"], {"name": "save.name", "caret": 4, "text": "turnme"})
        self.assertEqual([s["what"] for s in r["states"]], ["on its side", "upright again"])
        for s in r["states"]:
            self.assertTrue(s["saveMenu"], s["what"])
            self.assertEqual(s["focus"], r["typed"], s["what"])
            self.assertTrue(s["keyboard"], f"{s['what']}: the keyboard went")
        self.assertEqual(r["after"], {"name": "save.name", "caret": 5, "text": "turndme"})
        self.assertEqual(r["downloads"], ["turndme.png"])


class ShareSheet(Scenario):
    name = "share"

    def test_exports_go_to_the_share_sheet_where_there_is_one(self):
        r = self.report
        self.assertEqual(r["shared"], [{"name": "shared.png", "type": "image/png",
                                        "size": r["shared"][0]["size"]}])
        self.assertEqual(r["downloads"], [], "shared and downloaded")
        colour = self.screen("share.drawn").centre("swatch.3")
        with Image.open(os.path.join(self.out, "shared.0.png")) as png:
            pixels = png.convert("RGBA")
            self.assertEqual(png.size, (FRAME, FRAME))
            for x in range(FRAME):
                for row in range(FRAME):
                    drawn = row in (9, 10) and 2 <= x <= 13
                    want = colour + (255,) if drawn else (0, 0, 0, 0)
                    # PNG rows run from the top; frame pixels from the bottom.
                    self.assertEqual(pixels.getpixel((x, FRAME - 1 - row)), want, (x, row))

    def test_lasting_storage_is_asked_for_once_the_user_has_drawn(self):
        self.assertEqual(self.report["askedBeforeDrawing"], 0)
        self.assertEqual(self.report["askedAfterDrawing"], 1)
        self.assertEqual(self.report["askedAfterMore"], 1)


if __name__ == "__main__":
    unittest.main(verbosity=2)
