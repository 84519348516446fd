"""The canvas menu through real input on a work of two frames with two layers: a resize about each
anchor, and a flip, a quarter turn and a crop; the exports compared with what PIL's paste,
transpose and crop make of the frames; the work file brings the result back at the next start."""

import os
import sys
import tempfile
import unittest

from PIL import Image

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PX = 1080 / 16
BAND = 100 * 1080 / 720
RED = (255, 0, 0, 255)
WHITE = (255, 255, 255, 255)

# Per frame, per layer: the strokes (pixels from the bottom, as the canvas counts them) and colour.
FRAMES = [
    [[((2, 12), (6, 12)), ((2, 11), (2, 5))], [((4, 9), (9, 9))]],
    [[((10, 4), (13, 4))], [((12, 14), (12, 6))]],
]
COLOURS = [("swatch.16", RED), ("swatch.17", WHITE)]


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def set_field(lines, name, text, length):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1"]


def pixels_of(stroke):
    (x0, y0), (x1, y1) = stroke
    return [(x, y) for x in range(min(x0, x1), max(x0, x1) + 1)
            for y in range(min(y0, y1), max(y0, y1) + 1)]


def frame_picture(frame):
    """The frame as it shows: layer 0, then layer 1 over it; rows from the top as PNG keeps them."""
    picture = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    for layer, strokes in enumerate(FRAMES[frame]):
        for stroke in strokes:
            for x, y in pixels_of(stroke):
                picture.putpixel((x, 15 - y), COLOURS[layer][1])
    return picture


class Canvas(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def draw_work(self, lines):
        def stroke(points):
            x, y = at(*points[0])
            lines.extend([f"mouse-down {x} {y}", "frames 4"])
            x, y = at(*points[1])
            lines.extend([f"mouse-move {x} {y}", "frames 1", f"mouse-up {x} {y}", "frames 2"])

        lines += ["frames 55", "tap open.more", "frames 2", "tap open.layers", "frames 2",
                  "tap layers.add", "tap layers.close", "frames 12",
                  "tap open.animation", "frames 2", "tap anim.new", "tap anim.close", "frames 12"]
        # Frame 0 is shown, with layer 1 current.
        for frame in (0, 1):
            for layer in (1, 0):
                lines += ["tap open.more", "frames 2", "tap open.layers", "frames 2",
                          f"tap layers.row.{layer}", "tap layers.close", "frames 12",
                          f"tap {COLOURS[layer][0]}"]
                for s in FRAMES[frame][layer]:
                    stroke(s)
            lines += ["tap frame.next" if frame == 0 else "tap frame.prev", "frames 2"]

    def canvas(self, lines, *taps):
        lines += ["tap open.more", "frames 2", "tap open.canvas", "frames 2"] + list(taps)
        lines.append("frames 12")

    def export(self, lines, name, typed=0):
        lines.append("tap open.save")
        set_field(lines, "save.name", name, typed)
        lines += ["tap save.export", "frames 12"]

    def run_lines(self, lines, data=None):
        b.run(["--headless", "--no-ads", "--data-dir", data or self.data], "\n".join(lines) + "\n")

    def exported(self, name, data=None):
        album = os.path.join(data or self.data, "Brackwen")
        return [Image.open(os.path.join(album, f"{name}_{i:03d}.png")).convert("RGBA")
                for i in range(2)]

    def same(self, got, want, what):
        self.assertEqual(got.size, want.size, what)
        self.assertEqual(list(got.getdata()), list(want.getdata()), what)

    def test_a_resize_about_each_anchor_keeps_every_pixel_where_it_says(self):
        for anchor in range(9):
            with self.subTest(anchor=anchor):
                data = os.path.join(self.tmp.name, f"data{anchor}")
                lines = []
                self.draw_work(lines)
                lines += ["tap open.more", "frames 2", "tap open.canvas", "frames 2"]
                set_field(lines, "canvas.width", "21", 2)
                set_field(lines, "canvas.height", "13", 2)
                lines += [f"tap canvas.anchor.{anchor}", "tap canvas.resize", "frames 12"]
                self.export(lines, "grown")
                self.run_lines(lines, data)
                for frame, got in enumerate(self.exported("grown", data)):
                    # Margins from the left and the top, rounded down; a smaller side is cut so.
                    left = (21 - 16) * (anchor % 3) // 2
                    top = (13 - 16) * (anchor // 3) // 2
                    want = Image.new("RGBA", (21, 13), (0, 0, 0, 0))
                    want.paste(frame_picture(frame), (left, top))
                    self.same(got, want, f"frame {frame}")

    def test_flip_turn_and_crop_and_the_work_comes_back(self):
        lines = []
        self.draw_work(lines)
        self.canvas(lines, "tap canvas.flipx")
        self.canvas(lines, "tap canvas.rotate")
        self.canvas(lines, "tap canvas.crop")
        self.export(lines, "changed")
        self.run_lines(lines)
        turned = [frame_picture(f).transpose(Image.FLIP_LEFT_RIGHT).transpose(Image.ROTATE_270)
                  for f in range(2)]
        # The crop keeps the smallest box holding every drawn pixel of both frames.
        boxes = [t.getbbox() for t in turned]
        box = (min(x[0] for x in boxes), min(x[1] for x in boxes),
               max(x[2] for x in boxes), max(x[3] for x in boxes))
        # Both frames are 16 x 16 and share the bottom-left corner, so one box fits both.
        for frame, got in enumerate(self.exported("changed")):
            self.same(got, turned[frame].crop(box), f"frame {frame}")

        # The next start comes back to the changed work.
        again = ["frames 55"]
        self.export(again, "again", len("changed"))
        self.run_lines(again)
        for frame, got in enumerate(self.exported("again")):
            self.same(got, turned[frame].crop(box), f"frame {frame} after a restart")


if __name__ == "__main__":
    unittest.main()
