"""Drawing with every tool from pencil to bucket through real input, checked in screenshots."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PX = 1080 / 16          # screen pixels per canvas pixel at rest on a 1080-wide phone
BAND = 100 * 1080 / 720  # the canvas band's bottom edge in screen pixels
WHITE, RED, GREEN = (255, 255, 255), (255, 0, 0), (33, 255, 0)


def at(x, y):
    """Screen position of a canvas pixel's centre."""
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


class Drawing(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()

    def test_moves_within_one_frame_each_draw(self):
        """Two moves between frames draw an L, not its diagonal; a move and the release in one
        frame keep the stroke's tail. Mouse and touch alike."""
        for touch in (False, True):
            with self.subTest(touch=touch):
                lines = ["frames 55"]
                x, y = at(2, 2)
                lines.append(f"touch-down 0 {x} {y}" if touch else f"mouse-down {x} {y}")
                lines.append("frames 4")
                for p in ((9, 2), (9, 9)):  # no frame between them
                    x, y = at(*p)
                    lines.append(f"touch-move 0 {x} {y}" if touch else f"mouse-move {x} {y}")
                lines.append("frames 1")
                x, y = at(9, 13)
                lines.append(f"touch-move 0 {x} {y}" if touch else f"mouse-move {x} {y}")
                lines.append("touch-up 0" if touch else f"mouse-up {x} {y}")
                lines.append("frames 3")
                shot = os.path.join(self.tmp.name, f"l-{touch}.png")
                b.run(["--headless", "--data-dir", os.path.join(self.tmp.name, "d")]
                      + (["--touch"] if touch else []) + ["--screenshot", shot],
                      "\n".join(lines) + "\n")
                image = b.open_image(shot)
                for px in range(2, 10):
                    self.assertEqual(b.pixel(image, *at(px, 2)), WHITE, f"bottom {px}")
                for py in range(2, 14):
                    self.assertEqual(b.pixel(image, *at(9, py)), WHITE, f"side {py}")
                self.assertNotEqual(b.pixel(image, *at(5, 5)), WHITE, "no diagonal")

    def tearDown(self):
        self.tmp.cleanup()

    def script(self, touch):
        lines = ["frames 55"]

        def down(p):
            x, y = at(*p)
            lines.append(f"touch-down 0 {x} {y}" if touch else f"mouse-down {x} {y}")

        def move(p):
            x, y = at(*p)
            lines.append(f"touch-move 0 {x} {y}" if touch else f"mouse-move {x} {y}")

        def up(p):
            x, y = at(*p)
            lines.append("touch-up 0" if touch else f"mouse-up {x} {y}")

        def stroke(*points):
            down(points[0])
            lines.append("frames 4")  # past the 0.04 s confirmation
            for p in points[1:]:
                move(p)
                lines.append("frames 1")
            up(points[-1])
            lines.append("frames 1")

        stroke((1, 14), (3, 14), (5, 14))           # pencil, white
        lines.append("tap swatch.16")               # red
        lines.append("tap tool.3")
        stroke((1, 12), (4, 12), (6, 12))           # line
        lines.append("tap tool.4")
        stroke((8, 8), (10, 10), (12, 12))          # box
        lines.append("tap tool.5")
        stroke((0, 0), (3, 3), (5, 5))              # circle
        lines.append("tap swatch.13")               # green
        lines.append("tap tool.6")
        stroke((10, 10))                            # bucket inside the box
        lines.append("tap tool.1")
        stroke((3, 14))                             # eraser
        lines.append("tap tool.2")
        stroke((9, 9))                              # dropper on green: back to the eraser
        stroke((4, 14))                             # so this erases too
        lines.append("tap tool.0")
        lines.append("tap swatch.16")
        stroke((14, 1), (14, 2), (14, 3))           # pencil in red after the dropper
        lines.append("tap undo")                    # takes that stroke back
        shot = os.path.join(self.tmp.name, f"draw-{'touch' if touch else 'mouse'}.png")
        lines.append(f"screenshot {shot}")
        return "\n".join(lines) + "\n", shot

    def expected(self):
        want = {}
        for x in (1, 2, 5):
            want[(x, 14)] = WHITE
        for x in range(1, 7):
            want[(x, 12)] = RED
        for i in range(8, 13):
            for p in ((i, 8), (i, 12), (8, i), (12, i)):
                want[p] = RED
        for x in range(9, 12):
            for y in range(9, 12):
                want[(x, y)] = GREEN
        circle = {5: (2, 3), 0: (2, 3), 4: (1, 4), 1: (1, 4), 3: (0, 5), 2: (0, 5)}
        for y, xs in circle.items():
            for x in xs:
                want[(x, y)] = RED
        return want

    def check(self, touch):
        script, shot = self.script(touch)
        args = ["--headless", "--data-dir", os.path.join(self.tmp.name, "data")]
        if touch:
            args.append("--touch")
        b.run(args, script)
        image = b.open_image(shot)
        want = self.expected()
        for y in range(16):
            for x in range(16):
                got = b.pixel(image, *at(x, y))
                if (x, y) in want:
                    self.assertEqual(got, want[(x, y)], f"pixel {(x, y)}")
                else:
                    # Empty pixels show the checkerboard's greys.
                    self.assertTrue(all(40 <= c <= 70 for c in got), f"pixel {(x, y)}: {got}")

    def test_with_the_mouse(self):
        self.check(False)

    def test_with_touches(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main()
