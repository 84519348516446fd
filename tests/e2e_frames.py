"""Frames as a user makes them: the new-image menu and the animation strip, through real input.

Each stage replays the whole script up to that point and checks the widget dump and the screen.
Set BRACKWEN_SHOT_DIR to a folder to keep the screenshots of the open menus.
"""

import os
import re
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

PANEL = (31, 33, 40)       # the menu panel
CHECKER = ((92, 94, 102), (61, 64, 71))  # the two greys of the thumbnail and preview boards
ACCENT = (79, 157, 255)    # the selection marker


def close_to(rgb, want, delta=6):
    return all(abs(a - w) <= delta for a, w in zip(rgb, want))


def is_checker(rgb):
    return any(close_to(rgb, grey, 3) for grey in CHECKER)


def new_frame(width, height):
    """Opens the new-image menu, types a size into both fields and creates the frame."""
    lines = ["tap open.new"]
    for field, value in (("new.width", width), ("new.height", height)):
        lines += [f"tap {field}"] + ["key backspace"] * 3 + ["frames 1", f"type {value}", "frames 1"]
    return lines + ["tap new.create", "frames 12"]


class Frames(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.out = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.out, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_stage(self, screen, touch, lines, name):
        """Runs the script; returns the widget table, the final screen and the stderr lines."""
        shot = os.path.join(self.out, f"frames-{name}-{screen}{'-touch' if touch else ''}.png")
        script = "\n".join(["frames 60"] + lines) + "\n"
        # A fresh data folder per stage: each stage replays the whole script from a new start,
        # not from the work the stage before it kept.
        args = ["--headless", "--screen", screen, "--data-dir", tempfile.mkdtemp(dir=self.tmp.name),
                "--screenshot", shot, "--dump-widgets"] + (["--touch"] if touch else [])
        _, out, err = b.run(args, script)
        return b.widgets(out), b.open_image(shot), err.splitlines()

    def thumbs(self, table):
        """The active thumbnails in strip order: (entry, layer-0 entry, marker entry)."""
        out = []
        i = 0
        while f"anim.thumb.{i}" in table:
            out.append((b.active(table, f"anim.thumb.{i}"),
                        b.active(table, f"anim.thumb.{i}.layer.0"),
                        table[f"anim.thumb.{i}.marker"][0]))
            i += 1
        return out

    def check_strip(self, table, image, ppu, sizes, selected):
        """Thumbnail sizes (units) in order, the selection marker, the plus control after them."""
        thumbs = self.thumbs(table)
        self.assertEqual(len(thumbs), len(sizes))
        strip = b.active(table, "anim.strip")
        for i, ((thumb, layer, marker), size) in enumerate(zip(thumbs, sizes)):
            self.assertAlmostEqual(layer[2], size[0] * ppu, delta=0.6, msg=f"thumb {i} width")
            self.assertAlmostEqual(layer[3], size[1] * ppu, delta=0.6, msg=f"thumb {i} height")
            self.assertEqual(marker[4][0], "active" if i == selected else "inactive", f"marker {i}")
            cx, cy = b.center(thumb)
            if thumb[0] + thumb[2] > strip[0] + strip[2]:
                continue  # scrolled out of view
            # The frame's area shows the checkerboard; above a wide frame the thumbnail's own
            # background shows.
            self.assertTrue(is_checker(b.pixel(image, cx, cy)), f"thumb {i} centre")
            above = b.pixel(image, cx, cy + 60 * ppu)
            self.assertEqual(is_checker(above), size[1] > 120, f"thumb {i} above the frame: {above}")
            ring = b.pixel(image, thumb[0] - 2.5 * ppu, cy)
            self.assertEqual(close_to(ring, ACCENT, 30), i == selected, f"thumb {i} ring {ring}")
        plus = b.active(table, "anim.plus")
        last = thumbs[-1][0]
        self.assertAlmostEqual(plus[0] - last[0], 180 * ppu, delta=0.6)

    def preview_is_square(self, table, image, ppu):
        """Whether the preview shows a square frame (checkerboard well above the middle)."""
        x, y = b.center(b.active(table, "anim.preview"))
        return is_checker(b.pixel(image, x, y + 110 * ppu))

    def flow(self, screen, touch):
        width = int(screen.split("x")[0])
        ppu = width / 720
        tag = f"{screen} touch={touch}"

        # ---- The new-image menu: a 32 x 16 frame replaces the untouched start frame.
        lines = ["tap open.new", "tap new.width", "type 32", "frames 1", "tap new.height",
                 "type 16", "frames 1", "frames 20"]
        table, image, _ = self.run_stage(screen, touch, lines, "new-menu")
        self.assertEqual(b.active(table, "menu.new")[4][0], "active", tag)
        canvas = b.active(table, "canvas.band")
        self.assertTrue(close_to(b.pixel(image, canvas[0] + 20, canvas[1] + 20), PANEL), tag)
        for name in ("new.width", "new.height", "new.create", "new.close"):
            x, y, w, h, _ = b.active(table, name)
            self.assertGreaterEqual(min(w, h), 48, f"{name} {tag}")
            self.assertLessEqual(x + w, width + 0.5, f"{name} {tag}")
        # The typed digits are drawn in the fields (light text on the dark field).
        for name in ("new.width", "new.height"):
            x, y, w, h, _ = b.active(table, name)
            bright = sum(1 for i in range(int(w * 0.5)) for j in (0.4, 0.5, 0.6)
                         if sum(b.pixel(image, x + 10 + i, y + h * j)) > 500)
            self.assertGreater(bright, 5, f"{name} shows text {tag}")

        lines = lines + ["tap new.create", "frames 12"]
        table, image, _ = self.run_stage(screen, touch, lines, "created")
        self.assertEqual(table["menu.new"][0][4][0], "inactive", tag)
        canvas = b.active(table, "canvas")
        self.assertAlmostEqual(canvas[2], 720 * ppu, delta=0.6, msg=tag)
        self.assertAlmostEqual(canvas[3], 360 * ppu, delta=0.6, msg=tag)

        # ---- A touch on the canvas makes A a worked-on frame, so the next new frame is added
        # beside it: an 8 x 8 one. Then the animation menu: [A 32x16, B 8x8], B selected.
        # At the frame's bottom-left pixel, so the painted pixel stays clear of the thumbnails'
        # centres checked below.
        cx, cy = canvas[0] + 8, canvas[1] + 8
        if touch:
            press = [f"touch-down 1 {cx} {cy}", "frames 6", "touch-up 1", "frames 1"]
        else:
            press = [f"mouse-down {cx} {cy}", "frames 6", f"mouse-up {cx} {cy}", "frames 1"]
        lines = lines + press + new_frame(8, 8) + ["tap open.animation", "frames 2"]
        table, image, err = self.run_stage(screen, touch, lines, "anim-menu")
        self.assertEqual(b.active(table, "menu.animation")[4][0], "active", tag)
        self.check_strip(table, image, ppu, [(160, 80), (160, 160)], 1)
        self.assertIn("720,360", err)
        self.assertIn("720,720", err)
        self.assertTrue(self.preview_is_square(table, image, ppu), tag)
        self.assertIn("inactive", table["anim.pause"][0][4], tag)

        # ---- New (the last frame's size), select A, copy it, move B to the front.
        lines = lines + ["tap anim.new", "tap anim.thumb.0", "tap anim.copy", "tap anim.thumb.2",
                         "tap anim.left", "tap anim.left", "tap anim.left", "frames 2"]
        table, image, _ = self.run_stage(screen, touch, lines, "reordered")
        # [B 8x8, A 32x16, A' 32x16, C 8x8]; B moved twice and stays selected at the front.
        self.check_strip(table, image, ppu, [(160, 160), (160, 80), (160, 80), (160, 160)], 0)
        self.assertTrue(self.preview_is_square(table, image, ppu), tag)

        # ---- The strip scrolls by drag (and does not select what the drag started on).
        thumb1 = b.center(b.active(table, "anim.thumb.1"))
        if touch:
            drag = [f"touch-down 3 {thumb1[0]} {thumb1[1]}", "frames 1"] + [
                f"touch-move 3 {thumb1[0] - 40 * i} {thumb1[1]}\nframes 1" for i in range(1, 9)] + [
                "touch-up 3", "frames 1"]
        else:
            drag = [f"mouse-down {thumb1[0]} {thumb1[1]}", "frames 1"] + [
                f"mouse-move {thumb1[0] - 40 * i} {thumb1[1]}\nframes 1" for i in range(1, 9)] + [
                f"mouse-up {thumb1[0] - 320} {thumb1[1]}", "frames 1"]
        table2, _, _ = self.run_stage(screen, touch, lines + drag, "scrolled")
        moved = b.active(table2, "anim.thumb.0")[0] - b.active(table, "anim.thumb.0")[0]
        self.assertLess(moved, -100, tag)
        self.assertEqual(table2["anim.thumb.0.marker"][0][4][0], "active", "selection kept " + tag)
        if not touch:
            wheel = [f"wheel {thumb1[0]} {thumb1[1]} 5", "frames 1"]
            table3, _, _ = self.run_stage(screen, touch, lines + drag + wheel, "wheeled")
            self.assertAlmostEqual(b.active(table3, "anim.thumb.0")[0],
                                   b.active(table, "anim.thumb.0")[0], delta=0.6, msg=tag)

        # ---- Delete the last frame while it is selected: the new last is selected.
        lines = lines + ["tap anim.thumb.3", "tap anim.delete", "frames 2"]
        table, image, _ = self.run_stage(screen, touch, lines, "deleted")
        self.check_strip(table, image, ppu, [(160, 160), (160, 80), (160, 80)], 2)
        self.assertNotIn("active", [e[4][0] for e in table.get("anim.thumb.3", [])])

        # ---- Half a second a frame, typed into the timing field and given to every frame; play
        # from frame 2.
        lines = lines + ["tap anim.timing", "key backspace", "key backspace", "key backspace",
                         "frames 1", "type 500", "frames 1", "key return", "frames 1",
                         "tap anim.timing.all", "tap anim.play"]
        shots = []
        for k, wait in enumerate((10, 30, 30)):
            path = os.path.join(self.tmp.name, f"play{k}.png")
            lines = lines + [f"frames {wait}", f"screenshot {path}"]
            shots.append(path)
        table, image, _ = self.run_stage(screen, touch, lines, "playing")
        self.assertEqual(b.active(table, "anim.pause")[4][0], "active", tag)
        for name in ("anim.new", "anim.copy", "anim.delete", "anim.left", "anim.right", "anim.play"):
            self.assertIn("disabled", table[name][0][4], f"{name} {tag}")
        # Frame 2 (wide), then frame 0 (square), then frame 1 (wide), half a second each.
        seen = [self.preview_is_square(table, b.open_image(p), ppu) for p in shots]
        self.assertEqual(seen, [False, True, False], tag)

        # ---- Stop: back to frame 2, editing enabled again; close: the strip is gone.
        lines = lines + ["tap anim.pause", "frames 2"]
        table, image, _ = self.run_stage(screen, touch, lines, "stopped")
        self.assertIn("inactive", table["anim.pause"][0][4], tag)
        self.assertIn("enabled", table["anim.new"][0][4], tag)
        self.check_strip(table, image, ppu, [(160, 160), (160, 80), (160, 80)], 2)
        canvas = b.active(table, "canvas")
        self.assertAlmostEqual(canvas[3], 360 * ppu, delta=0.6, msg="canvas shows frame 2 " + tag)

        lines = lines + ["tap anim.close", "frames 2"]
        table, image, _ = self.run_stage(screen, touch, lines, "closed")
        self.assertEqual(table["menu.animation"][0][4][0], "inactive", tag)
        self.assertFalse([n for n in table if re.match(r"anim\.thumb\.\d", n)], tag)

    def test_phone_with_mouse(self):
        self.flow("1080x2400", False)

    def test_tablet_with_touch(self):
        self.flow("1536x2048", True)

    def test_menus_on_both_screens(self):
        """Screenshots of each open menu, kept when BRACKWEN_SHOT_DIR is set."""
        for screen in ("1080x2400", "1536x2048"):
            ppu = int(screen.split("x")[0]) / 720
            _, image, _ = self.run_stage(screen, False, ["tap open.new", "frames 2"], "menu-new")
            table, image, _ = self.run_stage(
                screen, False, new_frame(7, 3) + ["tap open.animation", "tap anim.new",
                                                  "frames 2"], "menu-animation")
            self.check_strip(table, image, ppu, [(160, 68), (160, 68)], 0)
            for name in ("anim.new", "anim.copy", "anim.delete", "anim.left", "anim.right",
                         "anim.play", "anim.timing", "anim.close", "anim.plus"):
                x, y, w, h, _ = b.active(table, name)
                self.assertGreaterEqual(min(w, h), 48, f"{name} {screen}")


if __name__ == "__main__":
    unittest.main()
