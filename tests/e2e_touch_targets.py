"""Controls a finger can hit, measured on the five screens at their usual densities.

For each screen the built program runs with --density, shows the editing screen and then each
menu, and --dump-widgets gives every control's rectangle: every control a finger taps must be at
least 44 dp on both sides, every swatch at least 32 dp, all on the screen, clear of each other
and of the banner. Screenshots of every screen and menu go into BRACKWEN_SHOT_DIR when it is set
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

# Every control a finger taps, by the names the scene gives them.
CONTROLS = re.compile(
    r"^(tool\.\d+|toolsettings\.\d+|undo|redo|grid|onion|frame\.(prev|next)|open\.\w+|"
    r"palette\.page|color\.(add|close)|settings\.(track\.\d|close)|"
    r"new\.(width|height|create|close|preset\.\d+|projects)|"
    r"anim\.(thumb\.\d+|new|copy|delete|left|right|play|pause|timing|close|plus|tags|"
    r"timing\.all|tag\.(prev|next|name|from|to|direction|add|delete))|more\.close|"
    r"save\.(name|scale|export|gif|sheet|close|work|gif\.tag|sheet\.format)|"
    r"files\.(row\.\d+|up|home|external|import|close)|import\.grid\.(w|h)|"
    r"projects\.(new|duplicate|delete|name|rename|confirm|close|open\.\d+))$")
SWATCH = re.compile(r"^swatch\.\d+$")
# The file browser lays out its own controls, and it is being reworked elsewhere; its title bar
# and close button are this scene's and are measured here.
# The menus and how a finger opens each: the phone without a row for them opens them from the
# sheet behind its "more" button; the tool settings open when a tool is held.
MENUS = ("color", "new", "animation", "save", "files")
PANELS = {"color": "menu.color", "new": "menu.new", "animation": "menu.animation",
          "save": "menu.save", "files": "menu.files", "settings": "menu.settings",
          "more": "menu.more", "projects": "menu.projects", "tags": "menu.animation"}


def active_entries(table):
    """name -> (x, y, w, h) of every widget shown, in screen pixels."""
    out = {}
    for name, entries in table.items():
        for x, y, w, h, states in entries:
            if states[0] == "active":
                out[name] = (x, y, w, h)
    return out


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
        args = ["--headless", "--touch", "--screen", screen, "--density", str(density),
                "--data-dir", os.path.join(self.tmp.name, "data"), "--screenshot", shot,
                "--dump-widgets"]
        _, out, _ = b.run(args, "\n".join(["frames 60"] + lines + ["frames 3"]) + "\n")
        return b.widgets(out)

    def states(self, screen, density):
        """The editing screen and every menu: state name -> widget table."""
        tables = {"screen": self.run_state(screen, density, [], "screen")}
        via_sheet = "open.more" in active_entries(tables["screen"])
        for menu in MENUS:
            lines = (["tap open.more", "frames 2"] if via_sheet else []) + [f"tap open.{menu}"]
            tables[menu] = self.run_state(screen, density, lines, menu)
        tables["settings"] = self.run_state(screen, density, ["hold tool.0 30"], "settings")
        # The projects open from the new-image menu; the tag controls take the playback's place.
        opener = ["tap open.more", "frames 2"] if via_sheet else []
        tables["projects"] = self.run_state(
            screen, density, opener + ["tap open.new", "frames 2", "tap new.projects"], "projects")
        tables["tags"] = self.run_state(
            screen, density, opener + ["tap open.animation", "frames 2", "tap anim.tags",
                                       "frames 2", "tap anim.tag.add"], "tags")
        if via_sheet:
            tables["more"] = self.run_state(screen, density, ["tap open.more"], "more")
        return tables

    def measure(self, screen, density):
        """The problems found: controls too small, off the screen, overlapping, under the banner."""
        width, height = map(int, screen.split("x"))
        problems = []
        for state, table in self.states(screen, density).items():
            shown = active_entries(table)
            if state != "screen":
                self.assertIn(PANELS[state], shown, f"{state} did not open")
            banner = shown.get("banner.ad")
            targets = {}
            for name, rect in shown.items():
                if not (CONTROLS.match(name) or SWATCH.match(name)):
                    # Every button the dump lists must be one of the known controls.
                    entry = [e for e in table[name] if e[4][0] == "active"][0]
                    if len(entry[4]) > 1:
                        problems.append(f"{state}: button {name} is not a known control")
                    continue
                # With a menu open, the controls under its panel are out of reach.
                if state != "screen" and not self.in_menu(name, state):
                    continue
                targets[name] = rect
            for name, (x, y, w, h) in targets.items():
                least = 32 if SWATCH.match(name) else 44
                if min(w, h) / density < least - 0.05:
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
            if banner:
                for name, rect in shown.items():
                    if (SWATCH.match(name) or name.startswith("tool.")) and overlap(rect, banner):
                        problems.append(f"{state}: the banner covers {name}")
        return sorted(set(problems))

    @staticmethod
    def in_menu(name, state):
        prefix = {"color": ("color.",), "new": ("new.",), "animation": ("anim.",),
                  "save": ("save.",), "files": ("files.", "import."), "settings": ("settings.",),
                  "more": ("more.", "open."), "projects": ("projects.",),
                  "tags": ("anim.",)}[state]
        # Swatches stay in reach while the colour picker is open: they are what it follows.
        return name.startswith(prefix) or (state == "color" and SWATCH.match(name)) or \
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

    def test_without_a_density_the_layouts_by_shape_stay(self):
        """No --density: the bar keeps its slots (redo beside undo: eleven on the phone, nine on
        the tablet) and the tablet its settings tabs."""
        for screen, bar_slots in (("1080x2400", 11), ("1536x2048", 9)):
            args = ["--headless", "--screen", screen, "--data-dir",
                    os.path.join(self.tmp.name, "data"), "--dump-widgets"]
            _, out, _ = b.run(args)
            shown = active_entries(b.widgets(out))
            self.assertIn("toolsettings.0", shown)
            self.assertNotIn("open.more", shown)
            self.assertNotIn("frame.counter", shown)
            width = int(screen.split("x")[0])
            pitch = (720 - 12) / bar_slots * width / 720
            self.assertAlmostEqual(shown["undo"][2], pitch - 6 * width / 720, delta=0.2)


if __name__ == "__main__":
    unittest.main()
