"""Layers as a user makes them, through real touches on the layers panel: a red stroke on the
lower layer, a blue one on a new layer above it made half opaque with the slider, the upper one
hidden and shown again, moved down and up, merged, and the merge undone. What the exports show
at each step is checked against PIL's own "over" (Image.alpha_composite) of the two layer
pictures that the program keeps in its work file, within one step of rounding."""

import json
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402
import work_file  # noqa: E402

SCREEN = "1080x2400"
PX = 1080 / 16            # screen pixels per canvas pixel at rest on a 1080-wide phone
BAND = 100 * 1080 / 720   # the canvas band's bottom edge in screen pixels
RED_SWATCH, BLUE_SWATCH = 16, 10
RED_LINE = [(2, 8), (13, 8)]
BLUE_LINE = [(7, 2), (7, 13)]


def at(x, y):
    """Screen position of a canvas pixel's centre."""
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def stroke(lines, *points):
    x, y = at(*points[0])
    lines += [f"touch-down 0 {x} {y}", "frames 4"]  # past the 0.04 s confirmation
    for p in points[1:]:
        x, y = at(*p)
        lines += [f"touch-move 0 {x} {y}", "frames 1"]
    lines += ["touch-up 0", "frames 1"]


def open_layers(lines):
    # The phone opens the menus beyond the first five from the sheet of its "more" button.
    lines += ["tap open.more", "frames 2", "tap open.layers", "frames 2"]


def set_field(lines, name, text, length):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1"]


class Exports:
    """The save menu's exports, each under a name of its own."""

    def __init__(self, lines):
        self.lines, self.name = lines, ""

    def make(self, name, *buttons):
        for button in buttons:
            self.lines += ["tap open.save", "frames 2"]
            set_field(self.lines, "save.name", name, len(self.name))
            self.name = name
            # The menu closes once the file is written.
            self.lines += [f"tap {button}", "frames 30"]


def image_of(layer, width, height):
    """A layer's pixels from the work file (bottom row first) as a PIL picture."""
    rows = [layer.pixels[y * width * 4:(y + 1) * width * 4] for y in range(height)]
    return b.Image.frombytes("RGBA", (width, height), b"".join(reversed(rows)))


def at_opacity(picture, opacity):
    """The picture with its alpha scaled to the layer's opacity, rounded to bytes."""
    r, g, b_, a = picture.split()
    a = a.point(lambda v: int(v * opacity / 100 + 0.5))
    return b.Image.merge("RGBA", (r, g, b_, a))


def over(*layers):
    """Straight-alpha "over", bottom first, by PIL alone."""
    out = b.Image.new("RGBA", layers[0][0].size, (0, 0, 0, 0))
    for picture, opacity in layers:
        out = b.Image.alpha_composite(out, at_opacity(picture, opacity))
    return out


class Layers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.album = os.path.join(self.data, "Brackwen")

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines):
        _, out, err = b.run(["--headless", "--touch", "--screen", SCREEN, "--data-dir", self.data,
                             "--no-ads", "--dump-widgets"], "\n".join(lines) + "\n")
        return b.widgets(out), err

    def slider(self):
        """Where the opacity slider lies: its groove's ends and its height, in screen pixels."""
        lines = ["frames 55"]
        open_layers(lines)
        table, _ = self.run_script(lines)
        x, y, w, h, _ = b.active(table, "layers.opacity")
        handle = b.active(table, "layers.opacity.handle")[2]
        return x + handle / 2, x + w - handle / 2, y + h / 2

    def assertClose(self, got, want, what):
        """Every channel of every pixel within one step of rounding."""
        self.assertEqual(got.size, want.size, what)
        worst = max(abs(p - q) for p, q in zip(got.tobytes(), want.tobytes()))
        self.assertLessEqual(worst, 1, f"{what}: a channel {worst} steps off")

    def assertGifShows(self, path, want, what):
        """The GIF's frame: see-through where the picture's alpha is under one half, its colour
        elsewhere; a pixel within a step of one half may go either way."""
        with b.Image.open(path) as picture:
            gif = picture.convert("RGBA")
        self.assertEqual(gif.size, want.size, what)
        got, ref = gif.tobytes(), want.tobytes()
        for i in range(0, len(ref), 4):
            alpha = ref[i + 3]
            shown = got[i + 3] == 255
            if abs(alpha - 127.5) > 1:
                self.assertEqual(got[i + 3], 255 if alpha > 127.5 else 0, f"{what}: pixel {i // 4}")
            if shown:
                self.assertGreaterEqual(alpha, 127, f"{what}: pixel {i // 4}")
                worst = max(abs(p - q) for p, q in zip(got[i:i + 3], ref[i:i + 3]))
                self.assertLessEqual(worst, 1, f"{what}: pixel {i // 4} colour")

    def test_two_layers_through_the_panel_export_as_composed(self):
        left, right, y = self.slider()
        lines = ["frames 55", f"tap swatch.{RED_SWATCH}", "frames 2"]
        stroke(lines, *RED_LINE)
        open_layers(lines)
        lines += ["tap layers.add", "frames 2", "tap layers.close", "frames 2",
                  f"tap swatch.{BLUE_SWATCH}", "frames 2"]
        stroke(lines, *BLUE_LINE)
        # Half opaque: the slider dragged by a finger, past the middle and back to it.
        open_layers(lines)
        lines += [f"touch-down 1 {left + (right - left) * 0.2} {y}", "frames 1",
                  f"touch-move 1 {left + (right - left) * 0.8} {y + 200}", "frames 1",
                  f"touch-move 1 {(left + right) / 2} {y}", "frames 1", "touch-up 1", "frames 2"]
        exports = Exports(lines)
        exports.make("both", "save.export")
        open_layers(lines)
        lines += ["tap layers.visible.1", "frames 2"]
        exports.make("hidden", "save.export")
        open_layers(lines)
        lines += ["tap layers.visible.1", "frames 2", "tap layers.down", "frames 2"]
        exports.make("moved", "save.export")
        open_layers(lines)
        lines += ["tap layers.up", "frames 2", "tap layers.merge", "frames 2"]
        exports.make("merged", "save.export")
        lines += ["tap undo", "frames 2"]
        exports.make("final", "save.export", "save.gif", "save.sheet")
        open_layers(lines)
        table, err = self.run_script(lines)
        self.assertNotIn("Export stopped", err)

        # The work as kept: the two layers, the merge taken back, the upper one half opaque.
        work = work_file.read(self.data)
        self.assertEqual(len(work.frames), 1)
        frame = work.frames[0]
        self.assertEqual(sorted(frame.layers), [0, 1])
        self.assertEqual([(i.name, i.visible, i.opacity) for i in work.layers[:2]],
                         [("Layer 1", True, 100), ("Layer 2", True, 50)])
        red = image_of(frame.layers[0], frame.width, frame.height)
        blue = image_of(frame.layers[1], frame.width, frame.height)
        # The strokes are where the fingers drew them, each on its own layer.
        self.assertEqual(red.getpixel((7, 15 - 8))[3], 255)
        self.assertEqual(red.getpixel((7, 15 - 3))[3], 0)
        self.assertEqual(blue.getpixel((7, 15 - 3))[3], 255)
        self.assertEqual(blue.getpixel((3, 15 - 8))[3], 0)
        # The panel shows the two layers again, the upper one above, the current one lit.
        rows = [b.active(table, f"layers.row.{k}") for k in (0, 1)]
        self.assertGreater(rows[1][1], rows[0][1])
        self.assertEqual(b.active(table, f"layers.row.{work.current_layer}.marker")[4][0],
                         "active")

        def export(name):
            return b.open_image(os.path.join(self.album, name))

        both = over((red, 100), (blue, 50))
        # Where blue lies over red, and over nothing: truly composed, not one layer or the other.
        mixed, alone = both.getpixel((7, 15 - 8)), both.getpixel((7, 15 - 3))
        self.assertTrue(100 < mixed[0] < 200 and mixed[3] == 255, mixed)
        self.assertTrue(127 <= alone[3] <= 128, alone)
        self.assertClose(export("both.png"), both, "two layers")
        self.assertClose(export("hidden.png"), over((red, 100)), "the upper one hidden")
        self.assertClose(export("moved.png"), over((blue, 50), (red, 100)), "the upper one moved down")
        self.assertClose(export("merged.png"), both, "merged into one")
        # Had the merge done nothing, the undo would have taken back the move up instead.
        self.assertClose(export("final.png"), both, "the merge undone")
        self.assertGifShows(os.path.join(self.album, "final.gif"), both, "the GIF")
        self.assertClose(export("final_sheet.png"), both, "the sheet")
        with open(os.path.join(self.album, "final_sheet.json"), encoding="utf-8") as f:
            sheet = json.load(f)
        self.assertEqual(sheet["frames"][0]["frame"], {"x": 0, "y": 0, "w": 16, "h": 16})
        # The layers the sheet shows, bottom first, their opacity out of 255 as sprite tools read
        # it.
        shown = sheet["meta"]["layers"]
        self.assertEqual([(l["name"], l["blendMode"]) for l in shown],
                         [("Layer 1", "normal"), ("Layer 2", "normal")])
        self.assertEqual(shown[0]["opacity"], 255)
        self.assertLessEqual(abs(shown[1]["opacity"] - 127.5), 0.5)


if __name__ == "__main__":
    unittest.main()
