"""Exports made to share, as a user makes them: two drawn frames at scale 4 as an animated GIF
and as a sprite sheet with its JSON, and a picture of many colours as a GIF. PIL and ImageMagick
read what was written, each on its own."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PX = 1080 / 16            # screen pixels per canvas pixel at rest on a 1080-wide phone
BAND = 100 * 1080 / 720   # the canvas band's bottom edge in screen pixels
WHITE, RED = (255, 255, 255, 255), (255, 0, 0, 255)
CLEAR = (0, 0, 0, 0)
SCALE = 4
TIMING = 250              # ms per frame, typed into the animation menu
# ImageMagick proper; /usr/local/bin may hold a stand-in that only converts for viewing.
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"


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


# The two frames the script draws, {(x, y): rgba} with (0, 0) at the bottom left.
FIRST = {(x, 14): WHITE for x in range(1, 6)}
SECOND = {(8, y): RED for y in range(2, 7)}


def scaled_rows(want, size=16, scale=SCALE):
    """A frame scaled up, RGBA bytes with the top row first."""
    out = bytearray()
    for row in range(size * scale):
        y = size - 1 - row // scale
        for col in range(size * scale):
            out += bytes(want.get((col // scale, y), CLEAR))
    return bytes(out)


def side_by_side(left, right, width, height):
    """Two pictures of width × height RGBA bytes joined into one row."""
    out = bytearray()
    stride = width * 4
    for row in range(height):
        out += left[row * stride:(row + 1) * stride] + right[row * stride:(row + 1) * stride]
    return bytes(out)


def set_field(lines, name, text, length):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1"]


class Share(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.album = os.path.join(self.data, "Brackwen")

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines):
        shot = os.path.join(self.tmp.name, "end.png")
        _, out, err = b.run(["--headless", "--touch", "--screen", "1080x2400", "--data-dir",
                             self.data, "--no-ads", "--screenshot", shot, "--dump-widgets"],
                            "\n".join(lines) + "\n")
        return b.widgets(out), err

    def magick(self, *args):
        if not os.path.exists(CONVERT):
            self.skipTest("ImageMagick is not installed")
        return subprocess.run(list(args), capture_output=True, check=True).stdout

    def draw_two_frames(self):
        lines = ["frames 55"]
        stroke(lines, (1, 14), (5, 14))                   # frame 0: a white line
        lines += ["tap open.animation", "frames 2", "tap anim.new"]
        set_field(lines, "anim.timing", str(TIMING), 3)
        lines += ["tap anim.timing.all", "tap anim.close", "frames 2", "tap frame.next",
                  "tap swatch.16"]
        stroke(lines, (8, 2), (8, 6))                     # frame 1: a red line
        return lines

    def test_two_frames_as_a_gif_and_a_sheet_at_scale_4(self):
        lines = self.draw_two_frames()
        lines += ["tap open.save"]
        set_field(lines, "save.name", "share", 0)
        set_field(lines, "save.scale", str(SCALE), 1)
        lines += ["tap save.gif", "frames 12"]
        # The menu closes when the file is written; the sheet from the same menu again.
        lines += ["tap open.save", "frames 2", "tap save.sheet", "frames 30"]
        table, err = self.run_script(lines)

        self.assertEqual(sorted(os.listdir(self.album)),
                         ["share.gif", "share_sheet.json", "share_sheet.png"])
        self.assertEqual(table["menu.save"][0][4][0], "inactive", "the menu closed: all written")
        self.assertNotIn("Export stopped", err)
        first, second = scaled_rows(FIRST), scaled_rows(SECOND)

        # The GIF with PIL: two frames of 64 × 64, the timing, a loop, see-through around.
        gif = b.Image.open(os.path.join(self.album, "share.gif"))
        self.assertEqual(gif.size, (64, 64))
        self.assertEqual(gif.n_frames, 2)
        self.assertEqual(gif.info.get("loop"), 0, "loops for ever")
        for index, want in enumerate((first, second)):
            gif.seek(index)
            self.assertEqual(gif.info.get("duration"), TIMING, f"frame {index} timing")
            self.assertEqual(gif.convert("RGBA").tobytes(), want, f"frame {index} pixels")

        # The GIF with ImageMagick: frames as a viewer composes them, and their delays.
        composed = self.magick(CONVERT, os.path.join(self.album, "share.gif"), "-coalesce",
                               "rgba:-")
        self.assertEqual(len(composed), 2 * 64 * 64 * 4)
        frames = [composed[:64 * 64 * 4], composed[64 * 64 * 4:]]
        # ImageMagick leaves the colour of see-through pixels as the table has it: compare alpha
        # everywhere and colour where opaque.
        for index, (got, want) in enumerate(zip(frames, (first, second))):
            for i in range(0, len(want), 4):
                self.assertEqual(got[i + 3], want[i + 3], f"frame {index} alpha at {i // 4}")
                if want[i + 3]:
                    self.assertEqual(got[i:i + 3], want[i:i + 3], f"frame {index} at {i // 4}")
        info = self.magick(IDENTIFY, "-format", "%T %w %h %D\n",
                           os.path.join(self.album, "share.gif")).decode().split("\n")
        self.assertEqual(info[:2], [f"{TIMING // 10} 64 64 Background"] * 2)

        # The sheet: 128 × 64, each frame in its cell, read alike by both.
        sheet = b.Image.open(os.path.join(self.album, "share_sheet.png"))
        self.assertEqual(sheet.size, (128, 64))
        self.assertEqual(sheet.mode, "RGBA")
        want = side_by_side(first, second, 64, 64)
        self.assertEqual(sheet.tobytes(), want)
        self.assertEqual(self.magick(CONVERT, os.path.join(self.album, "share_sheet.png"),
                                     "rgba:-"), want)

        # The JSON: the frames' rectangles (y from the top) and times, the sheet and the scale.
        with open(os.path.join(self.album, "share_sheet.json"), encoding="utf-8") as f:
            data = json.load(f)
        self.assertEqual([f["frame"] for f in data["frames"]],
                         [{"x": 0, "y": 0, "w": 64, "h": 64}, {"x": 64, "y": 0, "w": 64, "h": 64}])
        self.assertEqual([f["duration"] for f in data["frames"]], [TIMING, TIMING])
        self.assertEqual([f["filename"] for f in data["frames"]], ["share_000", "share_001"])
        self.assertEqual(data["meta"]["size"], {"w": 128, "h": 64})
        self.assertEqual(data["meta"]["scale"], str(SCALE), "a string, as the readers take it")
        self.assertEqual(data["meta"]["image"], "share_sheet.png")
        self.assertEqual(data["meta"]["layers"],
                         [{"name": "Layer 1", "opacity": 255, "blendMode": "normal"}])
        # Each rectangle cut out of the sheet is that frame.
        for f, frame in zip(data["frames"], (first, second)):
            r = f["frame"]
            cut = sheet.crop((r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))
            self.assertEqual(cut.tobytes(), frame)

    def test_the_save_menus_controls_are_finger_sized_and_apart(self):
        controls = ["save.name", "save.scale", "save.export", "save.gif", "save.sheet"]
        screens = [(s, None) for s in ("1080x2400", "720x1280", "480x800", "1536x2048",
                                       "1600x2560")]
        screens += [("1080x2400", 2.625), ("720x1280", 2.0), ("1600x2560", 2.0),
                    ("1536x2048", 2.0), ("480x800", 1.5)]
        for screen, density in screens:
            with self.subTest(screen=screen, density=density):
                width, height = map(int, screen.split("x"))
                args = ["--headless", "--touch", "--screen", screen, "--data-dir", self.data,
                        "--no-ads", "--dump-widgets"]
                args += ["--density", str(density)] if density else []
                _, out, _ = b.run(args, "frames 55\n")
                # Narrow screens keep the menu buttons on a sheet of their own.
                shown = b.widgets(out)
                on_screen = any(e[4][0] == "active" for e in shown.get("open.save", []))
                more = "" if on_screen else "tap open.more\nframes 2\n"
                _, out, _ = b.run(args, f"frames 55\n{more}tap open.save\nframes 2\n")
                table = b.widgets(out)
                # 44 dp: with the density as given, without it on a screen 320 dp across, the
                # narrowest in use (wider ones give more).
                finger = 44 * (density or width / 320)
                boxes = []
                for name in controls:
                    x, y, w, h, state = b.active(table, name)
                    self.assertGreaterEqual(min(w, h), finger - 0.5, f"{name}: {w} x {h}")
                    self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height, name)
                    boxes.append((name, x, y, w, h))
                for i, (n1, x1, y1, w1, h1) in enumerate(boxes):
                    for n2, x2, y2, w2, h2 in boxes[i + 1:]:
                        apart = x1 + w1 <= x2 or x2 + w2 <= x1 or y1 + h1 <= y2 or y2 + h2 <= y1
                        self.assertTrue(apart, f"{n1} and {n2} overlap")

    def test_a_picture_of_many_colours_goes_out_as_a_gif(self):
        # A 32 × 32 picture whose every pixel has its own colour, put where the browser opens.
        os.makedirs(self.album)
        picture = b.Image.new("RGBA", (32, 32))
        colours = [((i * 8) % 256, (i // 32) * 8, (i * 5) % 256, 255) for i in range(32 * 32)]
        picture.putdata(colours)
        picture.save(os.path.join(self.album, "many.png"))

        lines = ["frames 55", "tap open.files", "frames 6", "tap files.row.0", "tap files.import",
                 "frames 12", "tap open.save"]
        set_field(lines, "save.name", "many", 0)
        lines += ["tap save.gif", "frames 20"]
        table, err = self.run_script(lines)

        self.assertIn("many.gif", os.listdir(self.album))
        self.assertEqual(table["menu.save"][0][4][0], "inactive", "written without a failure")
        self.assertNotIn("Export stopped", err)
        gif = b.Image.open(os.path.join(self.album, "many.gif"))
        self.assertEqual(gif.size, (32, 32))
        self.assertLessEqual(len(gif.getpalette()) // 3, 256)
        got = list(gif.convert("RGBA").getdata())
        magick = self.magick(CONVERT, os.path.join(self.album, "many.gif"), "rgba:-")
        self.assertEqual(magick, gif.convert("RGBA").tobytes(), "both read the same pixels")
        # Reduced, not garbled: every pixel opaque and near its own colour.
        worst = max(sum((a - w) ** 2 for a, w in zip(g[:3], c[:3])) for g, c in zip(got, colours))
        self.assertTrue(all(g[3] == 255 for g in got))
        self.assertLess(worst, 3 * 40 ** 2)
        self.assertGreater(len(set(got)), 64, "many colours are kept")


if __name__ == "__main__":
    unittest.main()
