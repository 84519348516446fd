"""The drawing aids through real input and exports, each checked against a reference this test
works out itself: pixel-perfect strokes without doubled corners, mirrored strokes that equal their
mirror images, dither on the canvas grid, shading along the palette, and replace colour."""

import os
import random
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

# The palette at start, swatch 0 first; swatch 19 is transparent.
PALETTE = [
    (1, 0.82, 0.6), (0.53, 0.61, 1), (0.64, 1, 0.68), (1, 0.4, 0.44), (1, 0.55, 0.82),
    (0.66, 0.32, 0), (0.49, 0.49, 0.49), (1, 0, 0.85), (0.69, 0, 1), (0, 1, 1),
    (0.33, 0.37, 1), (0, 0.64, 0.73), (0.06, 0.69, 0.01), (0.13, 1, 0), (1, 0.97, 0),
    (1, 0.54, 0), (1, 0, 0), (1, 1, 1), (0, 0, 0),
]


def stored(rgb):
    """The bytes a colour is kept as: the nearest of 256 steps (no value here lies on a half)."""
    return tuple(round(c * 255) for c in rgb) + (255,)


def set_field(lines, name, text, length):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1"]


def new_frame(lines, width, height):
    lines.append("tap open.new")
    set_field(lines, "new.width", width, 3)
    set_field(lines, "new.height", height, 3)
    lines += ["tap new.create", "frames 12"]


def add_frame(lines):
    """A new frame after the current one, which then becomes the current one."""
    lines += ["tap open.animation", "frames 2", "tap anim.new", "tap anim.close", "frames 12",
              "tap frame.next", "frames 2"]


def export(lines, name):
    lines.append("tap open.save")
    set_field(lines, "save.name", name, 12)
    lines += ["tap save.export", "frames 12"]


def settings(lines, tool, taps):
    """Holds the tool to open its settings, taps its aids' buttons in order and closes them."""
    lines += [f"hold tool.{tool} 30", "frames 2"]
    for name in taps:
        lines += [f"tap {name}", "frames 1"]
    lines += ["tap settings.close", "frames 12"]


def neighbours8(p):
    x, y = p
    return [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1) if dx or dy]


def connected(pixels):
    pixels = set(pixels)
    if not pixels:
        return True
    start = next(iter(pixels))
    seen, todo = {start}, [start]
    while todo:
        for q in neighbours8(todo.pop()):
            if q in pixels and q not in seen:
                seen.add(q)
                todo.append(q)
    return seen == pixels


def corners_not_needed(pixels):
    """Pixels with both a horizontal and a vertical neighbour of the stroke, without which the
    stroke would still be one 8-connected line."""
    pixels = set(pixels)
    out = []
    for (x, y) in sorted(pixels):
        horizontal = (x - 1, y) in pixels or (x + 1, y) in pixels
        vertical = (x, y - 1) in pixels or (x, y + 1) in pixels
        if horizontal and vertical and connected(pixels - {(x, y)}):
            out.append((x, y))
    return out


def wobbly_diagonal(rng, width, height):
    """The pixels a finger passes wobbling from one corner toward the other: one or two pixels
    along each axis a step, sometimes along one of them only."""
    p = (1, 1)
    path = [p]
    while p[0] < width - 2 or p[1] < height - 2:
        dx, dy = rng.randrange(3), rng.randrange(3)
        if dx == dy == 0:
            dx = 1
        p = (min(p[0] + dx, width - 2), min(p[1] + dy, height - 2))
        path.append(p)
    return path


class Canvas:
    """Where the frame's pixels lie on the screen, from the dumped canvas rectangle."""

    def __init__(self, table, width, height):
        self.x, self.y, self.w, self.h, _ = b.active(table, "canvas")
        self.width, self.height = width, height

    def at(self, p):
        return (self.x + (p[0] + 0.5) * self.w / self.width,
                self.y + (p[1] + 0.5) * self.h / self.height)

    def pixel_size(self):
        return self.w / self.width


class DrawingAids(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.out, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines, touch, name):
        """Runs the script in a fresh data folder; returns the widget table and the album."""
        data = tempfile.mkdtemp(dir=self.tmp.name)
        shot = os.path.join(self.out, f"aids-{name}{'-touch' if touch else ''}.png")
        args = ["--headless", "--screen", "1080x2400", "--data-dir", data, "--no-ads",
                "--screenshot", shot, "--dump-widgets"] + (["--touch"] if touch else [])
        _, out, _ = b.run(args, "\n".join(["frames 60"] + lines) + "\n")
        return b.widgets(out), os.path.join(data, "Brackwen")

    def canvas_for(self, setup, width, height, touch):
        table, _ = self.run_script(setup + ["frames 2"], touch, "setup")
        return Canvas(table, width, height), table

    @staticmethod
    def stroke(lines, canvas, points, touch):
        x, y = canvas.at(points[0])
        lines.append(f"touch-down 0 {x} {y}" if touch else f"mouse-down {x} {y}")
        lines.append("frames 4")
        for p in points[1:]:
            x, y = canvas.at(p)
            lines.append(f"touch-move 0 {x} {y}" if touch else f"mouse-move {x} {y}")
            lines.append("frames 1")
        lines.append("touch-up 0" if touch else f"mouse-up {x} {y}")
        lines.append("frames 2")

    @staticmethod
    def drag(lines, start, end, touch):
        lines.append(f"touch-down 0 {start[0]} {start[1]}" if touch
                     else f"mouse-down {start[0]} {start[1]}")
        lines += ["frames 3", f"touch-move 0 {end[0]} {end[1]}" if touch
                  else f"mouse-move {end[0]} {end[1]}", "frames 2",
                  "touch-up 0" if touch else f"mouse-up {end[0]} {end[1]}", "frames 2"]

    @staticmethod
    def picture(path):
        """The exported PNG as {(x, y): rgba}, y counted from the bottom as on the canvas."""
        image = b.open_image(path)
        w, h = image.size
        return {(x, h - 1 - row): image.getpixel((x, row)) for row in range(h) for x in range(w)}, w, h

    # ---- Pixel-perfect -------------------------------------------------------------------------

    def pixel_perfect(self, touch):
        setup = []
        new_frame(setup, 32, 32)
        canvas, _ = self.canvas_for(setup, 32, 32, touch)
        rng = random.Random(24)
        strokes = [wobbly_diagonal(rng, 32, 32) for _ in range(2)]
        found_plain_corners = False
        for aided in (False, True):
            lines = list(setup)
            lines.append("tap swatch.18")  # black
            if aided:
                settings(lines, 0, ["settings.pixelperfect"])
            # Two strokes, each on a frame of its own.
            for i, path in enumerate(strokes):
                if i:
                    add_frame(lines)
                self.stroke(lines, canvas, path, touch)
            export(lines, "wobble")
            _, album = self.run_script(lines, touch, f"pixel-perfect-{aided}")
            for i, path in enumerate(strokes):
                pixels, _, _ = self.picture(os.path.join(album, f"wobble_{i:03d}.png"))
                drawn = {p for p, c in pixels.items() if c[3] > 0}
                self.assertIn(path[0], drawn)
                self.assertIn(path[-1], drawn)
                self.assertTrue(connected(drawn), "one line from end to end")
                if aided:
                    self.assertEqual(corners_not_needed(drawn), [], f"stroke {i}")
                else:
                    found_plain_corners |= bool(corners_not_needed(drawn))
        self.assertTrue(found_plain_corners, "without the aid the same strokes double corners")

    def test_pixel_perfect_with_the_mouse(self):
        self.pixel_perfect(False)

    def test_pixel_perfect_with_touches(self):
        self.pixel_perfect(True)

    # ---- Symmetry ------------------------------------------------------------------------------

    def symmetric(self, touch, width, height, taps, shift):
        """Mirrored strokes on a frame of this size with the symmetry button tapped `taps`
        times, the handle dragged by `shift` half pixels along each axis first."""
        setup = []
        new_frame(setup, width, height)
        setup += ["tap symmetry", "frames 1"] * taps
        canvas, table = self.canvas_for(setup, width, height, touch)
        gx, gy = b.center(b.active(table, "symmetry.axis"))
        half = canvas.pixel_size() / 2
        lines = list(setup)
        if shift != (0, 0):
            self.drag(lines, (gx, gy), (gx + shift[0] * half, gy + shift[1] * half), touch)
        # Axes that start through the middle, moved by the drag.
        vertical, horizontal = taps in (1, 3), taps in (2, 3)
        x2 = width + (shift[0] if vertical else 0)
        y2 = height + (shift[1] if horizontal else 0)
        rng = random.Random(width * 100 + height + taps)
        lines.append("tap swatch.16")
        self.stroke(lines, canvas, wobbly_diagonal(rng, width, height)[:9], touch)
        lines += ["tap tool.3"]
        self.stroke(lines, canvas, [(1, height - 2), (3, height - 4), (4, height - 5)], touch)
        lines += ["tap tool.4", "tap swatch.12"]
        self.stroke(lines, canvas, [(2, 1), (4, 3)], touch)
        lines += ["tap tool.0", "tap swatch.3"]
        settings(lines, 0, ["settings.pixelperfect"])
        self.stroke(lines, canvas, wobbly_diagonal(rng, width, height)[3:12], touch)
        export(lines, "mirror")
        _, album = self.run_script(lines, touch, f"symmetry-{width}x{height}-{taps}-{shift}")
        pixels, w, h = self.picture(os.path.join(album, "mirror.png"))
        self.assertEqual((w, h), (width, height))
        drawn = [p for p, c in pixels.items() if c[3] > 0]
        self.assertGreater(len(drawn), 10)
        for (x, y), c in pixels.items():
            images = []
            if vertical:
                images.append((x2 - 1 - x, y))
            if horizontal:
                images.append((x, y2 - 1 - y))
            if vertical and horizontal:
                images.append((x2 - 1 - x, y2 - 1 - y))
            for q in images:
                if q in pixels:
                    self.assertEqual(pixels[q], c, f"{(x, y)} and its image {q}")

    def test_a_vertical_axis_through_the_middle_of_an_odd_width(self):
        self.symmetric(False, 15, 12, 1, (0, 0))

    def test_a_vertical_axis_through_the_middle_of_an_even_width_by_touch(self):
        self.symmetric(True, 16, 12, 1, (0, 0))

    def test_an_axis_dragged_onto_a_pixels_centre(self):
        self.symmetric(False, 16, 12, 1, (3, 0))

    def test_a_horizontal_axis_dragged_onto_a_pixels_edge_by_touch(self):
        self.symmetric(True, 12, 15, 2, (0, -3))

    def test_both_axes(self):
        self.symmetric(False, 15, 14, 3, (0, 0))

    # ---- Dither --------------------------------------------------------------------------------

    def test_dither_patterns_sit_on_the_canvas_grid(self):
        """The bucket on three blank frames with 50 %, 25 % and 75 %; the pencil with 50 % along
        a row that starts on an odd column."""
        setup = []
        new_frame(setup, 13, 11)
        canvas, _ = self.canvas_for(setup, 13, 11, True)
        lines = list(setup) + ["tap tool.6", "tap swatch.16"]
        for i in range(3):
            if i:
                add_frame(lines)
            settings(lines, 6, ["settings.dither"])
            self.stroke(lines, canvas, [(6, 5)], True)
        lines += ["tap tool.0"]
        settings(lines, 0, ["settings.dither"])  # 50 %
        self.stroke(lines, canvas, [(3, 2), (9, 2)], True)
        export(lines, "dither")
        _, album = self.run_script(lines, True, "dither")
        # The 2 x 2 threshold matrix, rows from the frame's bottom: 0 2 / 3 1.
        matrix = ((0, 2), (3, 1))
        red = stored((1, 0, 0))
        for i, quarters in enumerate((2, 1, 3)):
            pixels, _, _ = self.picture(os.path.join(album, f"dither_{i:03d}.png"))
            for (x, y), c in pixels.items():
                on = matrix[y % 2][x % 2] < quarters
                if i == 2 and y == 2 and 3 <= x <= 9:
                    # The pencil's row on the 75 % frame: its 50 % on top.
                    on = on or (x + y) % 2 == 0
                self.assertEqual(c == red, on, f"frame {i} at {(x, y)}: {c}")
                self.assertEqual(c[3] == 0, not on, f"frame {i} at {(x, y)}")

    # ---- Shading ---------------------------------------------------------------------------------

    def test_shading_steps_along_the_palette(self):
        setup = []
        new_frame(setup, 12, 6)
        canvas, _ = self.canvas_for(setup, 12, 6, False)
        lines = list(setup)
        row = {}
        for x, swatch in ((1, 3), (2, 3), (3, 3), (5, 10), (7, 18), (9, 0)):
            lines.append(f"tap swatch.{swatch}")
            self.stroke(lines, canvas, [(x, 3)], False)
            row[x] = swatch
        lines.append("tap swatch.16")  # the current colour plays no part in shading
        settings(lines, 0, ["settings.shade"])
        # Lighter along the row, there and back: one step each.
        self.stroke(lines, canvas, [(0, 3), (11, 3), (4, 3), (0, 3)], False)
        # Darker over pixels 1 and 9: from where the first stroke left them.
        settings(lines, 0, ["shade.direction"])
        self.stroke(lines, canvas, [(1, 3)], False)
        self.stroke(lines, canvas, [(9, 3)], False)
        export(lines, "shade")
        _, album = self.run_script(lines, False, "shade")
        pixels, _, _ = self.picture(os.path.join(album, "shade.png"))

        def colour(swatch):
            return stored(PALETTE[swatch]) if swatch < len(PALETTE) else (0, 0, 0, 0)
        want = {}
        for x, swatch in row.items():
            # One step lighter toward the palette's end; black's next is transparent, no shade.
            step = swatch if swatch == 18 else swatch + 1
            want[x] = colour(step)
        want[1] = colour(row[1] + 1 - 1)  # and back down
        want[9] = colour(row[9])
        for x in range(12):
            got = pixels[(x, 3)]
            if x in want:
                self.assertEqual(got, want[x], f"pixel {x}")
            else:
                self.assertEqual(got[3], 0, f"pixel {x} was empty and stays so")

    # ---- Replace colour ----------------------------------------------------------------------

    def test_replace_colour_changes_exactly_the_pixels_of_that_colour(self):
        setup = []
        new_frame(setup, 10, 8)
        canvas, _ = self.canvas_for(setup, 10, 8, True)
        rng = random.Random(5)
        frames = []
        lines = list(setup)
        for f in range(2):
            if f:
                add_frame(lines)
            colours = {}
            for _ in range(14):
                p = (rng.randrange(10), rng.randrange(8))
                swatch = rng.choice((3, 3, 10))
                lines.append(f"tap swatch.{swatch}")
                self.stroke(lines, canvas, [p], True)
                colours[p] = swatch
            frames.append(colours)
        target = next(p for p, s in frames[1].items() if s == 3)
        lines += ["tap tool.6", "tap swatch.13"]
        export(lines, "before")
        settings(lines, 6, ["settings.replace"])  # this frame
        self.stroke(lines, canvas, [target], True)
        export(lines, "this")
        lines += ["tap undo", "frames 2", "tap swatch.14"]
        settings(lines, 6, ["settings.replace"])  # all frames
        self.stroke(lines, canvas, [target], True)
        export(lines, "all")
        lines += ["tap undo", "frames 2"]
        export(lines, "undone")
        _, album = self.run_script(lines, True, "replace")

        def load(name, f):
            return self.picture(os.path.join(album, f"{name}_{f:03d}.png"))[0]
        for f in range(2):
            before = load("before", f)
            this, every, undone = load("this", f), load("all", f), load("undone", f)
            touched = before[target]
            self.assertEqual(touched, stored(PALETTE[3]))
            for p, c in before.items():
                replaced = c == touched
                # This frame: only the current frame (the second) changes.
                self.assertEqual(this[p], stored(PALETTE[13]) if replaced and f == 1 else c,
                                 f"this frame: frame {f} at {p}")
                self.assertEqual(every[p], stored(PALETTE[14]) if replaced else c,
                                 f"all frames: frame {f} at {p}")
            self.assertEqual(undone, before, f"one undo gives frame {f} back")


if __name__ == "__main__":
    unittest.main()
