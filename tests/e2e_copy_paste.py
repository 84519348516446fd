"""Copy a drawn shape and paste it twice, in two frames, through real input."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PX = 1080 / 16
BAND = 100 * 1080 / 720
RED = (255, 0, 0)


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


class CopyPaste(unittest.TestCase):
    def test_copy_once_paste_into_two_frames(self):
        with tempfile.TemporaryDirectory() as tmp:
            lines = ["frames 55", "tap swatch.16"]

            def stroke(*points):
                x, y = at(*points[0])
                lines.extend([f"mouse-down {x} {y}", "frames 4"])
                for p in points[1:]:
                    x, y = at(*p)
                    lines.extend([f"mouse-move {x} {y}", "frames 1"])
                lines.extend([f"mouse-up {x} {y}", "frames 1"])

            lines.append("tap tool.4")
            stroke((1, 1), (3, 3))                    # a red 3 x 3 box outline
            lines.append("tap tool.9")
            stroke((1, 1), (2, 2), (3, 3))            # copy it: the paste tool is chosen
            stroke((8, 9), (10, 10))                  # paste with its corner at (10, 10)
            first = os.path.join(tmp, "frame0.png")
            lines.append(f"screenshot {first}")
            lines += ["tap open.animation", "frames 2", "tap anim.new", "tap anim.close", "frames 12",
                      "tap frame.next"]
            stroke((14, 14))                          # paste again: wraps to the left and bottom
            second = os.path.join(tmp, "frame1.png")
            lines.append(f"screenshot {second}")
            _, out, _ = b.run(["--headless", "--data-dir", os.path.join(tmp, "data"), "--dump-widgets"],
                              "\n".join(lines) + "\n")
            table = b.widgets(out)
            self.assertIn("enabled", b.active(table, "tool.10")[4], "the first copy enables paste")

            box = {(x, y) for x in range(3) for y in range(3)} - {(1, 1)}

            def painted(path):
                image = b.open_image(path)
                return {(x, y) for x in range(16) for y in range(16) if b.pixel(image, *at(x, y)) == RED}

            self.assertEqual(painted(first), {(1 + x, 1 + y) for x, y in box} | {(10 + x, 10 + y) for x, y in box})
            self.assertEqual(painted(second), {((14 + x) % 16, (14 + y) % 16) for x, y in box})


if __name__ == "__main__":
    unittest.main()
