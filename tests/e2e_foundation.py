"""The program as a user starts it: screen layouts, start-up state, bad input."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

NAMES = (
    [f"tool.{i}" for i in range(11)]
    + [f"toolsettings.{i}" for i in (0, 1, 3)]
    + [f"swatch.{i}" for i in range(20)]
    + ["undo", "grid", "onion", "frame.prev", "frame.next"]
    + ["open.color", "open.new", "open.animation", "open.save", "open.files"]
    + ["color.close", "settings.close", "new.close", "anim.close", "save.close", "files.close"]
)

START_PALETTE = [
    (1, 0.82, 0.6), (0.53, 0.61, 1), (0.64, 1, 0.68), (1, 0.4, 0.44), (1, 0.55, 0.82),
    (0.66, 0.32, 0), (0.49, 0.49, 0.49), (1, 0, 0.85), (0.69, 0, 1), (0, 1, 1),
    (0.33, 0.37, 1), (0, 0.64, 0.73), (0.06, 0.69, 0.01), (0.13, 1, 0), (1, 0.97, 0),
    (1, 0.54, 0), (1, 0, 0), (1, 1, 1), (0, 0, 0),
]


class Foundation(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def start(self, screen, script="frames 60\n"):
        shot = os.path.join(self.tmp.name, f"{screen}.png")
        _, out, _ = b.run(["--headless", "--screen", screen, "--data-dir", self.data,
                           "--screenshot", shot, "--dump-widgets"], script)
        return b.widgets(out), b.open_image(shot)

    def test_phone_start_screen(self):
        table, image = self.start("1080x2400")
        self.assertEqual(image.size, (1080, 2400))
        for name in NAMES:
            self.assertIn(name, table, name)
        # The palette as at start-up, each swatch showing its colour.
        for i, rgb in enumerate(START_PALETTE):
            got = b.pixel(image, *b.center(b.active(table, f"swatch.{i}")))
            want = tuple(round(c * 255) for c in rgb)
            for g, w in zip(got, want):
                self.assertLessEqual(abs(g - w), 2, f"swatch {i}: {got} != {want}")
        # White is marked: the ring around swatch 17 is drawn, none around its neighbour.
        def ring(i):
            x, y, w, h, _ = b.active(table, f"swatch.{i}")
            return b.pixel(image, x + w / 2, y + h + 6)
        self.assertGreater(sum(ring(17)), 500, "marker ring above white")
        self.assertLess(sum(ring(16)), 200, "no marker above red")
        # The blank 16 x 16 canvas: checkerboard greys, 45 units (67.5 px) per frame pixel.
        canvas = b.active(table, "canvas")
        self.assertEqual(canvas[2:4], (1080.0, 1080.0))
        cx, cy = canvas[0] + 33, canvas[1] + 33   # inside pixel (0, 0), off the grid lines
        light = b.pixel(image, cx - 10, cy - 10)
        dark = b.pixel(image, cx + 17, cy - 10)
        self.assertAlmostEqual(light[0], 64, delta=2)
        self.assertAlmostEqual(dark[0], 51, delta=2)
        # The grid line between pixel columns 0 and 1 is darker than both greys.
        self.assertLess(b.pixel(image, canvas[0] + 67.5, cy)[0], 35)
        # Disabled at start: paste and both frame arrows.
        for name in ("tool.10", "frame.prev", "frame.next"):
            self.assertIn("disabled", b.active(table, name)[4], name)
        self.assertIn("enabled", b.active(table, "tool.9")[4])

    def test_tablet_layouts(self):
        for screen, scale in (("1600x2560", 1.0), ("1536x2048", 0.7)):
            table, image = self.start(screen)
            width = int(screen.split("x")[0])
            ppu = width / 720
            tool = b.active(table, "tool.0")
            self.assertAlmostEqual(tool[2], 44 * scale * ppu, delta=0.5, msg=screen)
            self.assertTrue(all(e[4][0] == "inactive" for e in table["tool.0"]
                                if e is not tool), "the phone tools are hidden")
            # Every control on screen and at least 48 pixels wide after scaling.
            for name in NAMES:
                if name.endswith(".close"):
                    continue
                x, y, w, h, _ = b.active(table, name)
                self.assertGreaterEqual(x, 0, name)
                self.assertLessEqual(x + w, width + 0.5, name)
                self.assertGreaterEqual(min(w, h), 48 if not name.startswith("toolsettings") else 24, name)

    def test_menu_button_opens_and_closes_its_panel(self):
        _, out, _ = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                          "frames 55\ntap open.color\n")
        self.assertEqual(b.widgets(out)["menu.color"][0][4][0], "active")
        _, out, _ = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                          "frames 55\ntap open.color\ntap open.color\n")
        self.assertEqual(b.widgets(out)["menu.color"][0][4][0], "inactive")
        _, out, _ = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                          "frames 55\ntap open.color\ntap open.save\n")
        t = b.widgets(out)
        self.assertEqual(t["menu.color"][0][4][0], "inactive")
        self.assertEqual(t["menu.save"][0][4][0], "active")

    def test_bad_input_is_refused_with_a_message(self):
        cases = [
            (["--bogus"], None, "unknown option '--bogus'"),
            (["--screen", "10x20"], None, "bad --screen"),
            (["--screen", "1080by2400"], None, "bad --screen"),
            (["--fps", "0", "--headless"], None, "bad --fps"),
            (["--headless"], "frames 2\nframes x\n", ":2: bad number 'x'"),
            (["--headless"], "# fine\nfly 3\n", ":2: unknown command 'fly'"),
            (["--headless"], "frames 60\ntap no.such.widget\n", ":2: unknown widget 'no.such.widget'"),
            (["--headless"], "touch-down 0 1\n", ":1: 'touch-down' takes ID X Y"),
        ]
        for args, script, message in cases:
            code, _, err = b.run(args + ["--data-dir", self.data], script, expect_ok=False)
            self.assertNotEqual(code, 0, args)
            self.assertIn(message, err, args)

    def test_start_up_creates_the_save_folder(self):
        b.run(["--headless", "--data-dir", self.data], "frames 1\n")
        self.assertTrue(os.path.isdir(os.path.join(self.data, "Brackwen")))


if __name__ == "__main__":
    unittest.main()
