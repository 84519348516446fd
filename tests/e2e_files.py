"""Export and import as a user does them: drawn pixels go out through the save menu, are read
by independent decoders, and come back through the file browser."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PX = 1080 / 16            # screen pixels per canvas pixel at rest on a 1080-wide phone
BAND = 100 * 1080 / 720   # the canvas band's bottom edge in screen pixels
WHITE, RED, GREEN = (255, 255, 255, 255), (255, 0, 0, 255), (33, 255, 0, 255)
CLEAR = (0, 0, 0, 0)
# ImageMagick proper; /usr/local/bin may hold a stand-in that only converts for viewing.
CONVERT = "/usr/bin/convert"


def at(x, y):
    """Screen position of a canvas pixel's centre."""
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def stroke(lines, *points):
    x, y = at(*points[0])
    lines.append(f"touch-down 0 {x} {y}")
    lines.append("frames 4")  # past the 0.04 s confirmation
    for p in points[1:]:
        x, y = at(*p)
        lines.append(f"touch-move 0 {x} {y}")
        lines.append("frames 1")
    lines.append("touch-up 0")
    lines.append("frames 1")


def drawn():
    """The frame the script draws, as {(x, y): rgba} with (0, 0) at the bottom left."""
    want = {}
    for x in range(1, 6):
        want[(x, 14)] = WHITE
    for y in range(2, 7):
        want[(8, y)] = RED
    want[(12, 12)] = GREEN
    return want


def rgba_rows(want, size=16):
    """The frame as RGBA bytes, top row first as PNG and ImageMagick give them."""
    out = bytearray()
    for row in range(size):
        y = size - 1 - row
        for x in range(size):
            out += bytes(want.get((x, y), CLEAR))
    return bytes(out)


class Files(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.album = os.path.join(self.data, "Brackwen")

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines, screen="1080x2400"):
        shot = os.path.join(self.tmp.name, "end.png")
        _, out, _ = b.run(["--headless", "--touch", "--screen", screen, "--data-dir", self.data,
                           "--no-ads", "--screenshot", shot, "--dump-widgets"],
                          "\n".join(lines) + "\n")
        return b.widgets(out), b.open_image(shot)

    def pil_bytes(self, name):
        image = b.Image.open(os.path.join(self.album, name))
        self.assertEqual(image.mode, "RGBA", "8-bit RGBA")
        self.assertEqual(image.size, (16, 16))
        return image.tobytes()

    def magick_bytes(self, name):
        if not os.path.exists(CONVERT):
            self.skipTest("ImageMagick is not installed")
        return subprocess.run([CONVERT, os.path.join(self.album, name), "rgba:-"],
                              capture_output=True, check=True).stdout

    def test_drawn_pixels_go_out_and_come_back(self):
        lines = ["frames 55"]
        stroke(lines, (1, 14), (5, 14))                  # pencil, white
        lines.append("tap swatch.16")                    # red
        stroke(lines, (8, 2), (8, 6))
        lines.append("tap swatch.13")                    # green
        stroke(lines, (12, 12))
        lines += ["tap open.save", "tap save.name", "type round trip!", "frames 1",
                  "tap save.export", "frames 12"]
        # Back in through the browser: the save folder holds the one picture.
        lines += ["tap open.files", "frames 5", "tap files.row.0", "tap files.import", "frames 12"]
        # A second export of the two frames shows what was imported.
        lines += ["tap open.save", "tap save.name"] + ["key backspace"] * 11
        lines += ["frames 1", "type again", "frames 1", "tap save.export", "frames 2"]
        table, screen = self.run_script(lines)

        want = rgba_rows(drawn())
        self.assertEqual(sorted(os.listdir(self.album)),
                         ["again_000.png", "again_001.png", "round_trip.png"])
        self.assertEqual(self.pil_bytes("round_trip.png"), want)
        self.assertEqual(self.magick_bytes("round_trip.png"), want)
        self.assertEqual(self.pil_bytes("again_000.png"), want)
        self.assertEqual(self.pil_bytes("again_001.png"), want, "the imported frame")
        self.assertEqual(b.active(table, "frame.prev")[4][1], "enabled", "two frames, on the second")
        # The canvas shows the imported frame.
        for (x, y), rgba in drawn().items():
            self.assertEqual(b.pixel(screen, *at(x, y)), rgba[:3], f"pixel {(x, y)}")

    def test_two_frames_go_out_and_both_come_back(self):
        lines = ["frames 55"]
        stroke(lines, (1, 14), (5, 14))                  # frame 0: a white line
        lines += ["tap open.animation", "frames 2", "tap anim.new", "tap anim.close", "frames 2",
                  "tap frame.next", "tap swatch.16"]
        stroke(lines, (8, 2), (8, 6))                    # frame 1: a red line
        lines += ["tap open.save", "tap save.name", "type pair", "frames 1", "tap save.export",
                  "frames 12"]
        lines += ["tap open.files", "frames 6", "tap files.row.0", "tap files.row.1",
                  "tap files.import", "frames 12"]
        lines += ["tap open.save", "tap save.name"] + ["key backspace"] * 4
        # An export writes a picture a frame.
        lines += ["frames 1", "type all", "frames 1", "tap save.export", "frames 6"]
        table, _ = self.run_script(lines)

        white = rgba_rows({(x, 14): WHITE for x in range(1, 6)})
        red = rgba_rows({(8, y): RED for y in range(2, 7)})
        self.assertEqual(self.pil_bytes("pair_000.png"), white)
        self.assertEqual(self.pil_bytes("pair_001.png"), red)
        self.assertEqual(self.magick_bytes("pair_001.png"), red)
        # The two drawn frames, then the two imported ones in the order they were ticked.
        got = [self.pil_bytes(f"all_00{i}.png") for i in range(4)]
        self.assertEqual(got[:2], [white, red])
        self.assertEqual(sorted(got[2:]), sorted([white, red]), "both pictures were imported")
        self.assertEqual(table["menu.files"][0][4][0], "inactive", "the browser closed after importing")

    def test_the_menus_fit_phone_and_tablet_screens(self):
        for screen in ("1080x2400", "1536x2048"):
            with self.subTest(screen=screen):
                width = int(screen.split("x")[0])
                height = int(screen.split("x")[1])
                lines = ["frames 55", "tap open.save", "tap save.name", "type cat", "frames 2"]
                table, _ = self.run_script(lines, screen)
                self.check_targets(table, ["save.name", "save.export", "save.close"], width, height)
                export_then_browse = ["frames 55", "tap open.save", "tap save.name", "type cat", "frames 1",
                                "tap save.export", "frames 12", "tap open.files", "frames 5"]
                table, _ = self.run_script(export_then_browse, screen)
                self.check_targets(table, ["files.up", "files.home", "files.external",
                                           "files.import", "files.close", "files.row.0"],
                                   width, height)

    def check_targets(self, table, names, width, height):
        boxes = []
        for name in names:
            x, y, w, h, state = b.active(table, name)
            self.assertGreaterEqual(min(w, h), 48, f"{name} is a touch target")
            self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, name)
            boxes.append((name, x, y, w, h))
        for i, (n1, x1, y1, w1, h1) in enumerate(boxes):
            for n2, x2, y2, w2, h2 in boxes[i + 1:]:
                apart = x1 + w1 <= x2 or x2 + w2 <= x1 or y1 + h1 <= y2 or y2 + h2 <= y1
                self.assertTrue(apart, f"{n1} and {n2} overlap")


if __name__ == "__main__":
    unittest.main()
