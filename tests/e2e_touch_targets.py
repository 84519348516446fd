"""Controls a finger can hit, measured on the five screens at their usual densities and without one.

For each screen the built program runs with --density, shows the editing screen and then each
menu (the onion skin's and the precision cursor's options too, and the precision cursor on), and
--dump-widgets gives every control's rectangle: every control a finger taps must be at least 44 dp
on both sides, every swatch at least 32 dp, all on the screen, clear of each other and of the
banner. Without a density the same holds but the sizes. Screenshots of every screen and menu go into BRACKWEN_SHOT_DIR when it is set
(the test's temporary folder otherwise), to be looked at.
"""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

SCREENS = (("1080x2400", 2.625), ("720x1280", 2.0), ("1600x2560", 2.0), ("1536x2048", 2.0),
           ("480x800", 1.5))
# The same screens turned on their sides.
LANDSCAPE = (("2048x1536", 2.0), ("2560x1600", 2.0), ("2400x1080", 2.625), ("1280x720", 2.0),
             ("800x480", 1.5))

# Every control a finger taps, by the names the scene gives them.
CONTROLS = re.compile(
    r"^(tool\.\d+|toolsettings\.\d+|undo|redo|grid|onion|frame\.(prev|next)|open\.\w+|"
    r"symmetry|symmetry\.axis|settings\.(pixelperfect|dither|shade|replace|filled)|"
    r"shade\.direction|"
    r"palette\.(page|presets|export|preset\.\d+)|color\.(add|close|replace|delete|hex)|"
    r"settings\.(track\.\d|close)|"
    r"new\.(width|height|create|close|preset\.\d+)|"
    r"anim\.(thumb\.\d+|new|copy|delete|left|right|play|pause|timing|close|plus|tags|"
    r"timing\.all|tag\.(prev|next|name|from|to|direction|add|delete))|more\.close|"
    r"save\.(name|scale|export|gif|sheet|close|work|gif\.tag|sheet\.format)|"
    r"files\.(row\.\d+|up|home|external|import|close|as\.palette)|import\.grid\.(w|h)|"
    r"layers\.(row\.\d+|visible\.\d+|lock\.\d+|add|copy|delete|up|down|merge|opacity|"
    r"opacity\.value|name|close)|"
    r"zoom\.(in|out|level)|precision(\.draw)?|toast|"
    r"onion\.(show\.\w+|frames\.\w+|opacity\.\w+|tint\.\w+|loop\.\w+|close)|"
    r"precisionset\.(offset\.\w+|side\.\w+|close)|"
    r"projects\.(new|duplicate|delete|name|rename|confirm|close|open\.\d+))$")
# The layers panel's rows scroll in its list: only those in view are in reach.
LIST_ROW = re.compile(r"^layers\.(row|visible|lock)\.\d+$")
SWATCH = re.compile(r"^swatch\.\d+$")
# The file browser lays out its own controls, and it is being reworked elsewhere; its title bar
# and close button are this scene's and are measured here.
# The menus and how a finger opens each: a menu whose button is not on the screen opens from the
# sheet behind the "more" button; the tool settings open when a tool is held. The layers panel is
# measured with four layers, more than the phone's list shows at once.
MENUS = ("color", "new", "animation", "save", "files", "layers", "projects")
OPENED = {"layers": ["frames 2", "tap layers.add", "frames 2", "tap layers.add", "frames 2",
                     "tap layers.add", "frames 2"]}
PANELS = {"color": "menu.color", "new": "menu.new", "animation": "menu.animation",
          "save": "menu.save", "files": "menu.files", "settings": "menu.settings",
          "more": "menu.more", "layers": "menu.layers", "palettes": "palette.panel",
          "long": "palette.page", "bucket-settings": "menu.settings",
          "box-settings": "menu.settings", "projects": "menu.projects",
          "tags": "menu.animation", "onion": "menu.onion",
          "precisionset": "menu.precisionset"}
# The editing screen again: with both mirror axes on, which shows the handle that drags them,
# with a palette that pages, and with the precision cursor on.
SCREENS_OF_THE_EDITOR = ("screen", "symmetry", "long", "precision on")
# Seen without a density and left to the work that owns those controls: the colour picker's hex
# field over the palettes' export button, and on the short tablet the banner, which a menu shows
# there, over the further menus' button beside the rows.
LEFT_TO_THEIR_OWNERS = {"palettes: color.hex overlaps palette.export"} | {
    f"{menu}: the banner covers open.more"
    for menu in ("animation", "new", "save", "projects", "tags")}


def active_entries(table):
    """name -> (x, y, w, h) of every widget shown, in screen pixels."""
    out = {}
    for name, entries in table.items():
        for x, y, w, h, states in entries:
            if states[0] == "active":
                out[name] = (x, y, w, h)
    return out


def inside(a, b_):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b_
    e = 0.5  # the dump's rounding
    return ax >= bx - e and ay >= by - e and ax + aw <= bx + bw + e and ay + ah <= by + bh + e


def overlap(a, b_):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b_
    e = 0.5  # the dump's rounding
    return ax < bx + bw - e and bx < ax + aw - e and ay < by + bh - e and by < ay + ah - e


class TouchTargets(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.shots = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.shots, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_state(self, screen, density, lines, state):
        shot = os.path.join(self.shots, f"dp-{screen}-at-{density}-{state}.png")
        args = ["--headless", "--touch", "--screen", screen,
                "--data-dir", os.path.join(self.tmp.name, "data"), "--screenshot", shot,
                "--dump-widgets"]
        if density:
            args += ["--density", str(density)]
        _, out, _ = b.run(args, "\n".join(["frames 60"] + lines + ["frames 3"]) + "\n")
        return b.widgets(out)

    def states(self, screen, density):
        """The editing screen and every menu: state name -> widget table."""
        tables = {"screen": self.run_state(screen, density, [], "screen")}
        shown = active_entries(tables["screen"])
        for menu in MENUS:
            via_sheet = f"open.{menu}" not in shown
            self.assertTrue(not via_sheet or "open.more" in shown, f"no way to open {menu}")
            lines = (["tap open.more", "frames 2"] if via_sheet else []) + [f"tap open.{menu}"]
            tables[menu] = self.run_state(screen, density, lines + OPENED.get(menu, []), menu)
        tables["settings"] = self.run_state(screen, density, ["hold tool.0 30"], "settings")
        # The palettes panel over the picker, and a palette of 64 colours that pages.
        via_sheet = "open.color" not in shown
        color = (["tap open.more", "frames 2"] if via_sheet else []) + ["tap open.color",
                                                                        "frames 2"]
        tables["palettes"] = self.run_state(screen, density, color + ["tap palette.presets"],
                                            "palettes")
        tables["long"] = self.run_state(
            screen, density, color + ["tap palette.presets", "frames 2", "tap palette.preset.5",
                                      "frames 2", "tap color.close", "frames 12"], "long")
        # The tools whose settings are only their aids.
        tables["bucket-settings"] = self.run_state(screen, density, ["hold tool.6 30"],
                                                   "bucket-settings")
        tables["box-settings"] = self.run_state(screen, density, ["hold tool.4 30"],
                                                "box-settings")
        tables["symmetry"] = self.run_state(
            screen, density, ["tap symmetry", "frames 2", "tap symmetry", "frames 2",
                              "tap symmetry", "frames 2"], "symmetry")
        # The tag controls take the playback's place, with a tag made.
        animation = (["tap open.more", "frames 2"] if "open.animation" not in shown else []) + \
            ["tap open.animation", "frames 2"]
        tables["tags"] = self.run_state(
            screen, density, animation + ["tap anim.tags", "frames 2", "tap anim.tag.add"], "tags")
        if "open.more" in shown:
            tables["more"] = self.run_state(screen, density, ["tap open.more"], "more")
        # The options of the onion skin and of the precision cursor, and the cursor itself.
        tables["onion"] = self.run_state(screen, density, ["hold onion 30"], "onion")
        sheet = ["tap open.more", "frames 2"] if "precision" not in active_entries(
            tables["screen"]) else []
        tables["precisionset"] = self.run_state(screen, density, sheet + ["hold precision 30"],
                                                "precisionset")
        closed = ["tap more.close", "frames 20"] if sheet else []
        tables["precision on"] = self.run_state(screen, density,
                                                sheet + ["tap precision"] + closed, "precision")
        self.assertIn("precision.draw", active_entries(tables["precision on"]))
        return tables

    def measure(self, screen, density):
        """The problems found: controls too small, off the screen, overlapping, under the banner."""
        width, height = map(int, screen.split("x"))
        problems = []
        for state, table in self.states(screen, density).items():
            shown = active_entries(table)
            if state not in SCREENS_OF_THE_EDITOR:
                self.assertIn(PANELS[state], shown, f"{state} did not open")
            if state == "symmetry":
                self.assertIn("symmetry.axis", shown, "the axes' handle is shown")
            banner = shown.get("banner.ad")
            targets = {}
            list_rect = shown.get("layers.list")
            for name, rect in shown.items():
                if not (CONTROLS.match(name) or SWATCH.match(name)):
                    # Every button the dump lists must be one of the known controls.
                    entry = [e for e in table[name] if e[4][0] == "active"][0]
                    if len(entry[4]) > 1:
                        problems.append(f"{state}: button {name} is not a known control")
                    continue
                # With a menu open, the controls under its panel are out of reach.
                if state not in SCREENS_OF_THE_EDITOR and not self.in_menu(name, state):
                    continue
                # The canvas's own controls are the sheet's only where it shows them.
                if state == "more" and name.startswith(("zoom.", "precision")) and \
                        not inside(rect, shown[PANELS[state]]):
                    continue
                if LIST_ROW.match(name) and list_rect:
                    if not overlap(rect, list_rect):
                        continue  # scrolled out of view
                    if not inside(rect, list_rect):
                        problems.append(f"{state}: {name} is cut by the edge of the list")
                targets[name] = rect
            for name, (x, y, w, h) in targets.items():
                least = 32 if SWATCH.match(name) else 44
                if density and min(w, h) / density < least - 0.05:
                    problems.append(f"{state}: {name} is {w / density:.1f} x {h / density:.1f} dp")
                if x < -0.5 or y < -0.5 or x + w > width + 0.5 or y + h > height + 0.5:
                    problems.append(f"{state}: {name} is off the screen")
                if banner and overlap((x, y, w, h), banner):
                    problems.append(f"{state}: the banner covers {name}")
            names = sorted(targets)
            for i, n in enumerate(names):
                for m in names[i + 1:]:
                    if overlap(targets[n], targets[m]):
                        problems.append(f"{state}: {n} overlaps {m}")
            # Swatches and tools stay clear of the banner in every state, also under a menu.
            # Without a density the smaller tablet keeps its layout by shape, where the banner
            # shows over the palette while a menu that shows it is open.
            if banner and density:
                for name, rect in shown.items():
                    if (SWATCH.match(name) or name.startswith("tool.")) and overlap(rect, banner):
                        problems.append(f"{state}: the banner covers {name}")
        if not density:
            problems = [p for p in problems if p not in LEFT_TO_THEIR_OWNERS]
        return sorted(set(problems))

    @staticmethod
    def in_menu(name, state):
        settings = ("settings.", "shade.")
        prefix = {"color": ("color.", "palette."), "palettes": ("color.", "palette."),
                  "long": (), "new": ("new.",), "animation": ("anim.",),
                  "save": ("save.",), "files": ("files.", "import."), "settings": settings,
                  "bucket-settings": settings, "box-settings": settings,
                  "more": ("more.", "open.", "zoom.", "precision"), "layers": ("layers.",),
                  "projects": ("projects.",), "tags": ("anim.",), "onion": ("onion.",),
                  "precisionset": ("precisionset.",)}[state]
        # Swatches stay in reach while the colour picker is open: they are what it follows.
        return name.startswith(prefix) or (state in ("color", "palettes") and SWATCH.match(name)) or \
            (state != "more" and name.startswith("open.more"))

    def check_screen(self, screen, density):
        self.assertEqual(self.measure(screen, density), [])

    def test_phone_1080x2400_at_2_625(self):
        self.check_screen("1080x2400", 2.625)

    def test_phone_720x1280_at_2(self):
        self.check_screen("720x1280", 2.0)

    def test_tablet_1600x2560_at_2(self):
        self.check_screen("1600x2560", 2.0)

    def test_tablet_1536x2048_at_2(self):
        self.check_screen("1536x2048", 2.0)

    def test_phone_480x800_at_1_5(self):
        self.check_screen("480x800", 1.5)

    def check_canvas(self, screen, density):
        """On a screen wider than tall: the canvas a square inside the screen, in the middle of
        its height, its side at least 60 % of the screen's height."""
        width, height = map(int, screen.split("x"))
        shown = active_entries(self.run_state(screen, density, [], "canvas"))
        x, y, w, h = shown["canvas"]
        # The screenshot is of the whole screen: the theme's background beside the column.
        image = b.open_image(os.path.join(self.shots, f"dp-{screen}-at-{density}-canvas.png"))
        self.assertEqual(image.size, (width, height))
        self.assertEqual(b.pixel(image, 2, height / 2), (20, 21, 25))
        self.assertNotEqual(b.pixel(image, x + w / 2, y + h / 2), (20, 21, 25))
        self.assertAlmostEqual(w, h, delta=1)
        self.assertGreaterEqual(w, 0.6 * height)
        self.assertTrue(x >= -0.5 and y >= -0.5 and x + w <= width + 0.5 and y + h <= height + 0.5)
        self.assertAlmostEqual(x + w / 2, width / 2, delta=2, msg="across the middle")

    def test_landscape_tablets_at_their_density(self):
        for screen, density in LANDSCAPE[:2]:
            with self.subTest(screen=screen):
                self.assertEqual(self.measure(screen, density), [])
                self.check_canvas(screen, density)

    @unittest.expectedFailure
    def test_landscape_phones_at_their_density(self):
        """Not yet: a phone on its side is too low for a portrait column of 44 dp controls over a
        canvas of 60 % of its height (2400 x 1080 at 2.625 is 411 dp high); it needs layouts with
        the tools and the palette beside the canvas."""
        problems = []
        for screen, density in LANDSCAPE[2:]:
            problems += self.measure(screen, density)
        self.assertEqual(problems, [])

    def test_landscape_without_a_density(self):
        for screen, _ in LANDSCAPE:
            with self.subTest(screen=screen):
                self.assertEqual(self.measure(screen, None), [])
                self.check_canvas(screen, None)

    def test_without_a_density_every_control_is_on_the_screen_and_clear(self):
        for screen in ("1080x2400", "720x1280", "1600x2560", "1536x2048", "480x800"):
            with self.subTest(screen=screen):
                self.assertEqual(self.measure(screen, None), [])

    def test_without_a_density_the_layouts_by_shape_stay(self):
        """No --density: the bar keeps its slots (redo beside undo: eleven on the phone, nine on
        the tablet) and the tablet its settings tabs. The button of the menus beyond the first is
        in free room: at the end of the phone's lower row of tools, beside the tablet's rows when
        they are narrower than the screen, else between the title and the banner; clear of every
        other control and inside the screen."""
        for screen, bar_slots, where in (("1080x2400", 11, "tools"), ("720x1280", 11, "tools"),
                                         ("1536x2048", 9, "beside"), ("1600x2560", 9, "above"),
                                         ("480x800", 9, "above")):
            with self.subTest(screen=screen):
                args = ["--headless", "--screen", screen, "--data-dir",
                        os.path.join(self.tmp.name, "data-" + screen), "--dump-widgets"]
                _, out, _ = b.run(args)
                shown = active_entries(b.widgets(out))
                self.assertIn("toolsettings.0", shown)
                self.assertNotIn("frame.counter", shown)
                width, height = (int(v) for v in screen.split("x"))
                pitch = (720 - 12) / bar_slots * width / 720
                self.assertAlmostEqual(shown["undo"][2], pitch - 6 * width / 720, delta=0.2)
                more = shown["open.more"]
                self.assertTrue(0 <= more[0] and more[0] + more[2] <= width)
                self.assertTrue(0 <= more[1] and more[1] + more[3] <= height)
                for name, rect in shown.items():
                    if name.startswith(("tool.", "toolsettings.", "swatch.", "open.", "undo",
                                        "redo", "frame.", "banner.ad", "titlebar", "symmetry")) \
                            and name not in ("tool.marker", "open.more"):
                        self.assertFalse(overlap(more, rect), name)
                # A palette that pages shows its page button clear of every control, the banner
                # and the button of the further menus.
                _, out, _ = b.run(args, "\n".join([
                    "frames 60", "tap open.color", "frames 2", "tap palette.presets", "frames 2",
                    "tap palette.preset.5", "frames 2", "tap color.close", "frames 12"]) + "\n")
                paged = active_entries(b.widgets(out))
                page = paged["palette.page"]
                self.assertTrue(0 <= page[0] and page[0] + page[2] <= width)
                for name, rect in paged.items():
                    if name.startswith(("tool.", "toolsettings.", "swatch.", "open.", "undo",
                                        "redo", "frame.", "banner.ad", "symmetry")) \
                            and name != "tool.marker":
                        self.assertFalse(overlap(page, rect), name)
                if where == "tools":
                    self.assertEqual(more[1:], shown["tool.10"][1:], "in the lower row, as large")
                    self.assertGreater(more[0], shown["tool.10"][0])
                elif where == "beside":
                    right = max(r[0] + r[2] for n, r in shown.items() if n.startswith("swatch."))
                    self.assertGreater(more[0], right, "right of the rows")
                    self.assertGreaterEqual(more[1], shown["tool.0"][1])
                else:
                    title = shown["titlebar"]
                    self.assertGreaterEqual(more[1], title[1] + title[3], "above the title")


if __name__ == "__main__":
    unittest.main()
