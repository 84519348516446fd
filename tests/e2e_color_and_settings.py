"""The colour picker and the tool settings through real input: pick, add, paint; set a size.

Screenshots of both open menus go into the test's temporary folder, or into
BRACKWEN_SHOT_DIR when that is set, to be looked at.
"""

import math
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

# The scene's increments: layout units per cell of the hue and transparency strips, and of the
# saturation-value square; the highest cell indices follow from them.
H_INC, SV_INC = 2, 4
H_COUNT, SV_COUNT = 500 // H_INC - 1, 500 // SV_INC - 1

SCREENS = ("1080x2400", "1536x2048")
PEACH, CHECKER_GREYS = (255, 209, 153), range(40, 110)


def hsv_to_rgb(h, s, v):
    """The picker's conversion: sector table, no clamping."""
    if s == 0:
        return v, v, v
    if v == 0:
        return 0, 0, 0
    sector = math.floor(6 * h)
    f = 6 * h - sector
    p, q, t = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    return {0: (v, t, p), 6: (v, t, p), 1: (q, v, p), 2: (p, v, t), 3: (p, q, v), 4: (t, p, v),
            5: (v, p, q), -1: (v, p, q)}.get(sector, (0, 0, 0))


def to_bytes(rgb):
    return tuple(round(min(max(c, 0), 1) * 255) for c in rgb)


class Screen:
    """Reference-layout units to screen pixels for one screen size."""

    def __init__(self, size):
        self.width, self.height = map(int, size.split("x"))
        self.ppu = self.width / 720

    def ref(self, x, y):
        """A point of the reference layout: x' from the left, y' from the band's bottom."""
        return x * self.ppu, (y + 100) * self.ppu

    def canvas_pixel(self, x, y):
        """Centre of a pixel of the 16 x 16 frame at rest."""
        return (x + 0.5) * 45 * self.ppu, (100 + (y + 0.5) * 45) * self.ppu


def press(lines, touch, at, frames=2):
    x, y = at
    lines.append(f"touch-down 0 {x} {y}" if touch else f"mouse-down {x} {y}")
    lines.append(f"frames {frames}")
    lines.append("touch-up 0" if touch else f"mouse-up {x} {y}")
    lines.append("frames 1")


def close(a, b_, tolerance=1):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b_))


class ColorAndSettings(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.shots = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.shots, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, size, touch, lines, shot):
        args = ["--headless", "--screen", size, "--data-dir", os.path.join(self.tmp.name, "data"),
                "--screenshot", shot, "--dump-widgets"]
        if touch:
            args.append("--touch")
        _, out, _ = b.run(args, "\n".join(lines) + "\n")
        return b.widgets(out), b.open_image(shot)

    # ---- Colour picker ----------------------------------------------------------------------

    def pick_add_and_paint(self, size, touch):
        s = Screen(size)
        hue, sat, val = 333, 400, 300  # marker positions in units from each region's corner
        want = to_bytes(hsv_to_rgb(hue / H_INC / H_COUNT, sat / SV_INC / SV_COUNT,
                                   val / SV_INC / SV_COUNT))
        mode = "touch" if touch else "mouse"
        menu_shot = os.path.join(self.shots, f"color-menu-{size}-{mode}.png")
        lines = ["frames 55", "tap open.color", "frames 1"]
        press(lines, touch, s.ref(630, 170 + hue + 0.5))
        press(lines, touch, s.ref(50 + sat + 0.5, 170 + val + 0.5))
        lines += ["tap color.add", f"screenshot {menu_shot}", "tap color.close"]
        lines.append("frames 2")
        press(lines, touch, s.canvas_pixel(5, 5), frames=4)  # past the 0.04 s confirmation
        table, image = self.run_script(size, touch, lines,
                                       os.path.join(self.tmp.name, f"after-{size}-{mode}.png"))

        # The picker showed the composed colour on its add button.
        picker = b.open_image(menu_shot)
        add = table["color.add.swatch"][0]  # closed by the end of the script; the place holds
        self.assertTrue(close(b.pixel(picker, *b.center(add)), want), "add button")
        # The new colour is swatch 0 and selected; the old swatch 0 moved on.
        self.assertTrue(close(b.pixel(image, *b.center(b.active(table, "swatch.0"))), want),
                        f"swatch 0 {b.pixel(image, *b.center(b.active(table, 'swatch.0')))} != {want}")
        self.assertTrue(close(b.pixel(image, *b.center(b.active(table, "swatch.1"))), PEACH))
        # The menu is closed and the pencil painted with the new colour, so it was selected.
        self.assertNotIn("active", [e[4][0] for e in table["color.add"]])
        got = b.pixel(image, *s.canvas_pixel(5, 5))
        self.assertTrue(close(got, want), f"painted {got} != {want}")
        neighbour = b.pixel(image, *s.canvas_pixel(6, 5))
        self.assertTrue(all(c in CHECKER_GREYS for c in neighbour), f"only one pixel: {neighbour}")

    def test_pick_add_and_paint_by_touch_on_a_phone(self):
        self.pick_add_and_paint("1080x2400", True)

    def test_pick_add_and_paint_with_the_mouse_on_a_tablet(self):
        self.pick_add_and_paint("1536x2048", False)

    # ---- Tool settings ----------------------------------------------------------------------

    def open_settings(self, size, extra, name):
        lines = ["frames 55", "hold toolsettings.0 2", "frames 1"] + extra
        return self.run_script(size, True, lines, os.path.join(self.shots, name))

    def set_pencil_size(self, size):
        s = Screen(size)
        before, shot0 = self.open_settings(size, [], f"settings-menu-{size}-size0.png")
        hx, hy = b.center(b.active(before, "settings.handle.0"))
        self.assertAlmostEqual(hx, 50 * s.ppu, delta=0.5, msg="size 0: the track's start")
        target = (50 + 3 / 7 * 620) * s.ppu
        drag = [f"touch-down 0 {hx} {hy}", "frames 1",
                f"touch-move 0 {(hx + target) / 2} {hy + 120 * s.ppu}", "frames 1",  # off the row
                f"touch-move 0 {target} {hy}", "frames 2", "touch-up 0", "frames 2"]
        after, shot3 = self.open_settings(size, drag, f"settings-menu-{size}.png")
        hx3, hy3 = b.center(b.active(after, "settings.handle.0"))
        self.assertAlmostEqual(hx3, target, delta=0.5)
        self.assertAlmostEqual(hy3, hy, delta=0.5)

        # The preview: a band of 2 * 3 + 1 red rows centred on row 7, checkerboard elsewhere.
        px, py, pw, ph, _ = b.active(after, "settings.preview")
        for row in range(16):
            for col in (0, 7, 15):
                got = b.pixel(shot3, px + (col + 0.5) * pw / 16, py + (row + 0.5) * ph / 16)
                if 4 <= row <= 10:
                    self.assertEqual(got, (255, 0, 0), f"row {row} col {col}")
                else:
                    self.assertTrue(all(c in CHECKER_GREYS for c in got), f"row {row}: {got}")
        # At size 0 only row 7 was red.
        for row, red in ((6, False), (7, True), (8, False)):
            got = b.pixel(shot0, px + 0.5 * pw / 16, py + (row + 0.5) * ph / 16)
            self.assertEqual(got == (255, 0, 0), red, f"size 0, row {row}: {got}")

        # The value beside "Size" changed from 0 to 3; the name did not.
        def crop(image, entry):
            x, y, w, h, _ = entry
            top = image.height - (y + h)
            return image.crop((int(x), int(top), int(x + w), int(top + h)))
        value0 = crop(shot0, b.active(before, "settings.value.0"))
        value3 = crop(shot3, b.active(after, "settings.value.0"))
        self.assertNotEqual(list(value0.getdata()), list(value3.getdata()), "the value shows 3")
        self.assertTrue(any(p[2] > 200 and p[0] < 120 for p in value3.getdata()), "accent text")
        self.assertEqual(list(crop(shot0, b.active(before, "settings.label.0")).getdata()),
                         list(crop(shot3, b.active(after, "settings.label.0")).getdata()))
        # A single row for the pencil.
        for row in ("settings.row.1", "settings.row.2"):
            self.assertEqual(after[row][0][4][0], "inactive")

    def test_set_the_pencil_size_on_a_phone(self):
        self.set_pencil_size("1080x2400")

    def test_set_the_pencil_size_on_a_tablet(self):
        self.set_pencil_size("1536x2048")


if __name__ == "__main__":
    unittest.main()
