"""Touch that feels native, through real input to the built program: a tap of two fingers undoes a
step and leaves no mark, one of three redoes it; the zoom buttons reach 8 times the fit in three
taps with the readout saying so; the precision cursor draws exactly its crosshair's pixel, the four
corners of a 64 x 64 frame on a 480 x 800 screen included; an export leaves its line over the
canvas, and the tap that dismisses it paints nothing; keys and text typed in one frame keep
their order. What is drawn is checked in the exported PNG, decoded by PIL.
Screenshots go into BRACKWEN_SHOT_DIR when it is set.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


class Screen:
    """Where canvas pixels lie on a portrait screen at rest, for a square frame of `side`."""

    def __init__(self, width, side=16):
        self.k = width / 720
        self.side = side

    def at(self, x, y):
        cell = 720 / self.side
        return (x + 0.5) * cell * self.k, (100 + (y + 0.5) * cell) * self.k


def tap_pixel(lines, screen, x, y, finger=0):
    px, py = screen.at(x, y)
    lines += [f"touch-down {finger} {px} {py}", "frames 4", f"touch-up {finger}", "frames 2"]


def fingers(lines, screen, pixels, frames=3):
    """Fingers 1, 2, … down on the pixels in one frame, up together `frames` frames later."""
    for i, (x, y) in enumerate(pixels):
        px, py = screen.at(x, y)
        lines.append(f"touch-down {i + 1} {px} {py}")
    lines.append(f"frames {frames}")
    lines += [f"touch-up {i + 1}" for i in range(len(pixels))]
    lines.append("frames 3")


def export(lines, name, sheet=False):
    """Exports the frame as NAME.png, the name field emptied first; `sheet`: the menu buttons are
    in the phone's sheet."""
    lines += (["tap open.more", "frames 2"] if sheet else []) + [
        "tap open.save", "tap save.name", "frames 1"] + ["key backspace"] * 12 + [
        "frames 1", f"type {name}", "frames 1", "tap save.export", "frames 20"]


class TouchFeel(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.shots = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.shots, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines, screen="1080x2400", density=None, shot_name="end", data="data"):
        """Runs the lines on a screen, over the data folder `data` (exports go to its album)."""
        shot = os.path.join(self.shots, f"touch-feel-{shot_name}.png")
        self.data = os.path.join(self.tmp.name, data)
        args = ["--headless", "--touch", "--screen", screen, "--data-dir", self.data,
                "--no-ads", "--screenshot", shot, "--dump-widgets", "--dump-text"]
        if density:
            args += ["--density", str(density)]
        _, out, _ = b.run(args, "\n".join(["frames 60"] + lines) + "\n")
        self.texts = b.texts(out)
        return b.widgets(out), b.open_image(shot)

    def exported(self, name):
        return b.open_image(os.path.join(self.data, "Brackwen", f"{name}.png"))

    def painted(self, image):
        return {(x, image.height - 1 - y) for y in range(image.height) for x in range(image.width)
                if image.getpixel((x, y)) == WHITE}

    def test_two_fingers_undo_a_step_without_a_mark_and_three_redo_it(self):
        s = Screen(1080)
        lines = []
        tap_pixel(lines, s, 2, 2)
        tap_pixel(lines, s, 12, 12)
        fingers(lines, s, [(6, 6), (9, 9)])
        export(lines, "undone")
        fingers(lines, s, [(6, 6), (9, 9), (4, 11)])
        export(lines, "redone")
        # The first finger down a quarter of a second before the second: its dot is shown by
        # then, and a pinch would keep it.
        px, py = s.at(5, 10)
        qx, qy = s.at(10, 5)
        lines += [f"touch-down 1 {px} {py}", "frames 16", f"touch-down 2 {qx} {qy}", "frames 1",
                  "touch-up 1", "touch-up 2", "frames 3"]
        export(lines, "late")
        self.run_script(lines, shot_name="fingers")
        self.assertEqual(self.painted(self.exported("undone")), {(2, 2)})
        self.assertEqual(self.painted(self.exported("redone")), {(2, 2), (12, 12)})
        self.assertEqual(self.painted(self.exported("late")), {(2, 2)},
                         "the first finger's dot is gone and the undo took one step")

    def test_the_zoom_buttons_reach_eight_times_in_three_taps(self):
        for screen, density in (("1080x2400", None), ("720x1280", None), ("1536x2048", None),
                                ("480x800", None), ("1080x2400", 2.625), ("1600x2560", 2.0),
                                ("720x1280", 2.0)):
            with self.subTest(screen=screen, density=density):
                # Where the canvas's controls have no room of their own, they are in the sheet.
                table, _ = self.run_script([], screen, density, data=f"look-{screen}-{density}")
                sheet = ["tap open.more", "frames 2"] if b.shown(table, "open.more") and \
                    not b.shown(table, "zoom.in") else []
                lines = sheet + ["tap zoom.in", "tap zoom.in", "tap zoom.in", "frames 2"]
                table, _ = self.run_script(lines, screen, density, f"zoom-{screen}-{density}",
                                           f"zoom-{screen}-{density}")
                w = int(screen.split("x")[0])
                canvas = b.active(table, "canvas")
                self.assertAlmostEqual(canvas[2] / w, 8, places=3, msg="eight times the width")
                self.assertEqual(self.texts.get("zoom.level.text"), "800 %")

    def test_an_export_leaves_its_line_over_the_canvas_and_a_tap_there_paints_nothing(self):
        for screen, density in (("1080x2400", None), ("480x800", 1.5), ("1536x2048", 2.0)):
            with self.subTest(screen=screen, density=density):
                w = int(screen.split("x")[0])
                s = Screen(w)
                table, _ = self.run_script([], screen, density, data=f"look-{screen}-{density}")
                sheet = b.shown(table, "open.more") and not b.shown(table, "open.save")
                lines = []
                tap_pixel(lines, s, 2, 2)
                export(lines, "cat", sheet)
                table, _ = self.run_script(lines, screen, density, f"toast-{screen}-{density}",
                                           f"toast-{screen}-{density}")
                self.assertFalse(b.shown(table, "menu.save"))
                self.assertEqual(self.texts.get("toast.text"), "Saved cat.png (16 \u00d7 16)")
                x, y, tw, th, _ = b.active(table, "toast")
                band = b.active(table, "canvas.band")
                self.assertTrue(band[1] <= y and y + th <= band[1] + band[3], "over the canvas")
                self.assertTrue(0 <= x and x + tw <= w)
                # The tap lands on the toast, over canvas pixels that it hides.
                lines += ["tap toast", "frames 30"]
                export(lines, "after", sheet)
                self.run_script(lines, screen, density, data=f"after-{screen}-{density}")
                self.assertEqual(self.painted(self.exported("after")), {(2, 2)})

    def test_precision_draws_the_crosshairs_pixel_and_every_corner(self):
        # 64 x 64 on 480 x 800: a pixel is 7.5 screen pixels, 5 dp at 1.5 pixels a dp.
        targets = {"bottom left": ((1, 1), (0, 0)), "bottom right": ((479, 1), (63, 0)),
                   "top left": ((40, 530), (0, 63)), "top right": ((479, 530), (63, 63)),
                   "inside": ((300, 400), None), "near the right": ((455, 300), None)}
        for density in (None, 1.5):
            table, _ = self.run_script([], "480x800", density, data=f"look-{density}")
            sheet = b.shown(table, "open.more") and not b.shown(table, "precision")
            more = ["tap open.more", "frames 2"]
            setup = (more if sheet else []) + ["tap open.new", "tap new.preset.64",
                                                "tap new.create", "frames 12"]
            setup += (more if sheet else []) + ["tap precision", "frames 2"]
            if sheet:
                setup += ["tap more.close", "frames 20"]
            for name, (finger, corner) in targets.items():
                with self.subTest(density=density, target=name):
                    fx, fy = finger
                    lines = setup + ["touch-down 1 240 300", "frames 2"]
                    for i in range(1, 5):
                        lines += [f"touch-move 1 {240 + (fx - 240) * i / 4} "
                                  f"{300 + (fy - 300) * i / 4}", "frames 1"]
                    lines += ["frames 2", "hold precision.draw 3", "frames 2", "touch-up 1",
                              "frames 2"]
                    export(lines, "dot", sheet)
                    data = f"precision-{density}-{name.replace(' ', '-')}"
                    table, _ = self.run_script(lines, "480x800", density, data, data)
                    cx, cy, cw, ch, _ = b.active(table, "precision.crosshair")
                    x0, y0, w, h, _ = b.active(table, "canvas")
                    under = (int((cx + cw / 2 - x0) / w * 64), int((cy + ch / 2 - y0) / h * 64))
                    image = self.exported("dot")
                    self.assertEqual(image.size, (64, 64))
                    self.assertEqual(self.painted(image), {under}, "exactly the crosshair's pixel")
                    if corner:
                        self.assertEqual(under, corner)

    def test_keys_and_text_of_one_frame_keep_their_order(self):
        # The width field holds 16; then two backspaces and a 4 arrive in the same frame.
        start = ["tap open.new", "tap new.width", "frames 1", "type 16", "frames 1"]
        lines = start + ["key backspace", "key backspace", "type 4", "frames 1"]
        self.run_script(lines)
        self.assertEqual(self.texts.get("new.width"), "4")
        lines = start + ["type 4", "key backspace", "key left", "type 2", "frames 1"]
        self.run_script(lines, data="typed")
        self.assertEqual(self.texts.get("new.width"), "126")


if __name__ == "__main__":
    unittest.main()
