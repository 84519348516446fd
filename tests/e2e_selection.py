"""Select a drawn shape with each selection tool, move, flip, turn and nudge it, commit; export and
compare with the pixels PIL's crop, transpose and paste give; undo every step back to the start.
Everything through real input: the copy tool's hold, the selection bar, fingers and the mouse."""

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
OTHER = (255, 209, 153, 255)  # swatch 0 at start: (1, 0.82, 0.6)

# An F of red pixels, rows from the bottom as the canvas counts them, and one pixel apart.
F = [(5, 10), (6, 10), (7, 10), (8, 10), (5, 9), (5, 8), (6, 8), (7, 8), (5, 7), (5, 6)]
APART = (12, 13)
# Where the finger grabs the selection and where it lets go: one right, two down.
GRAB, DROP = (5, 7), (6, 5)


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def set_field(lines, name, text, length):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1"]


class Selection(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def script(self, touch, select):
        lines = ["frames 55", "tap swatch.16"]

        def stroke(*points):
            x, y = at(*points[0])
            lines.extend([f"touch-down 1 {x} {y}" if touch else f"mouse-down {x} {y}", "frames 4"])
            for p in points[1:]:
                x, y = at(*p)
                lines.extend([f"touch-move 1 {x} {y}" if touch else f"mouse-move {x} {y}", "frames 1"])
            lines.extend(["touch-up 1" if touch else f"mouse-up {x} {y}", "frames 2"])

        # The F in three strokes, the pixel apart in a fourth.
        stroke((5, 10), (8, 10))
        stroke((5, 9), (5, 6))
        stroke((6, 8), (7, 8))
        lines.append("tap swatch.0")
        stroke(APART)
        strokes = 4
        # The selection tools come with a hold of the copy tool.
        lines += ["hold tool.9 30", "frames 2"]
        select(lines, stroke)
        stroke(GRAB, (6, 6), DROP)
        lines += ["tap select.flipx", "tap select.rotate", "tap select.up", "tap select.commit"]
        steps = 6  # select, move, flip, turn, nudge, commit

        typed = [0]

        def export(name):
            lines.append("tap open.save")
            set_field(lines, "save.name", name, typed[0])
            typed[0] = len(name)
            lines.extend(["tap save.export", "frames 12"])

        export("done")
        lines += ["tap undo"] * steps
        export("drawn")
        lines += ["tap undo"] * strokes
        export("blank")
        args = ["--headless", "--no-ads", "--data-dir", self.data, "--dump-widgets"]
        if touch:
            args.append("--touch")
        _, out, _ = b.run(args, "\n".join(lines) + "\n")
        return b.widgets(out)

    def exported(self, name):
        return Image.open(os.path.join(self.data, "Brackwen", name + ".png")).convert("RGBA")

    def expect(self, box):
        """What the moves make of the drawing, with PIL. `box` is the selection's box in the
        canvas's pixels (x0, y0, x1, y1 inclusive, rows from the bottom)."""
        start = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
        for x, y in F:
            start.putpixel((x, 15 - y), RED)
        start.putpixel((APART[0], 15 - APART[1]), OTHER)
        x0, y0, x1, y1 = box
        crop = (x0, 15 - y1, x1 + 1, 16 - y0)
        piece = start.crop(crop)
        done = start.copy()
        done.paste(Image.new("RGBA", piece.size, (0, 0, 0, 0)), crop[:2])
        # The move, then the flip, the quarter turn about the centre (rounded down, rows from
        # the bottom) and one pixel up.
        ox, oy = x0 + DROP[0] - GRAB[0], y0 + DROP[1] - GRAB[1]
        piece = piece.transpose(Image.FLIP_LEFT_RIGHT)
        w, h = piece.size
        ox, oy = ox + (w - h) // 2, oy + (h - w) // 2
        piece = piece.transpose(Image.ROTATE_270)
        oy += 1
        done.paste(piece, (ox, 16 - (oy + piece.height)), piece)
        return start, done

    def check(self, touch, select, box):
        table = self.script(touch, select)
        start, done = self.expect(box)
        self.assertEqual(list(self.exported("done").getdata()), list(done.getdata()))
        self.assertEqual(list(self.exported("drawn").getdata()), list(start.getdata()))
        self.assertEqual(set(self.exported("blank").getdata()), {(0, 0, 0, 0)})
        self.assertEqual(b.active(table, "select.bar")[4][0], "active", "a selection tool stays")
        self.assertIn("disabled", b.active(table, "select.none")[4], "nothing selected at the start")

    def test_rectangle_with_a_finger(self):
        def select(lines, stroke):
            stroke((4, 5), (9, 11))
        self.check(True, select, (4, 5, 9, 11))

    def test_lasso_with_the_mouse(self):
        def select(lines, stroke):
            lines.append("tap tool.12")
            stroke((4, 5), (9, 5), (9, 11), (4, 11))
        self.check(False, select, (4, 5, 9, 11))

    def test_magic_wand_with_a_finger(self):
        def select(lines, stroke):
            lines.append("tap tool.13")
            stroke((5, 6))
        # The F alone: its own box.
        self.check(True, select, (5, 6, 8, 10))


if __name__ == "__main__":
    unittest.main()
