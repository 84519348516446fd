"""The work kept between runs, redo, and frame operations taken back, as a user meets them.

The program is killed with SIGKILL in the middle of a run and started again over the same data
folder; damaged work files are put in its way; what it kept is read with tests/work_file.py, an
implementation of docs/work-file.md of its own.
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402
import work_file as wf  # noqa: E402

PX = 1080 / 16           # screen pixels per canvas pixel of a 16 x 16 frame on a 1080-wide phone
BAND = 100 * 1080 / 720  # the canvas band's bottom edge in screen pixels
PPU = 1080 / 720
WHITE, RED = (255, 255, 255, 255), (255, 0, 0, 255)
CLEAR = (0, 0, 0, 0)


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def stroke(lines, *points):
    x, y = at(*points[0])
    lines += [f"mouse-down {x} {y}", "frames 4"]
    for p in points[1:]:
        x, y = at(*p)
        lines += [f"mouse-move {x} {y}", "frames 1"]
    lines += [f"mouse-up {x} {y}", "frames 1"]


def canvas_pixel(image, x, y):
    return b.pixel(image, *at(x, y))


def is_checker(rgb):
    return all(40 <= c <= 70 for c in rgb)


class Work(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.work = os.path.join(self.data, "work.bwk")
        self.backup = os.path.join(self.data, "work.bwk.bak")

    def tearDown(self):
        self.tmp.cleanup()

    def run_app(self, lines, name="end", data=None):
        shot = os.path.join(self.tmp.name, f"{name}.png")
        _, out, err = b.run(["--headless", "--data-dir", data or self.data, "--screenshot", shot,
                             "--dump-widgets"], "\n".join(lines) + "\n")
        return b.widgets(out), b.open_image(shot), err

    def read_work(self, data=None):
        return wf.read(data or self.data)

    # ---- Killed and started again ----------------------------------------------------------------

    def test_a_killed_run_comes_back_with_drawing_frames_palette_and_timing(self):
        lines = ["frames 55"]
        stroke(lines, (1, 14), (3, 14), (6, 14))                 # white, frame 0
        lines += ["tap swatch.16"]                               # red
        stroke(lines, (8, 2), (8, 6))
        # A colour of its own at the front of the palette: every swatch moves one on.
        lines += ["tap open.color", "frames 1"]
        for x, y in ((630, 170 + 333.5), (50 + 400.5, 170 + 300.5)):
            px, py = x * PPU, (y + 100) * PPU
            lines += [f"mouse-down {px} {py}", "frames 2", f"mouse-up {px} {py}", "frames 1"]
        lines += ["tap color.add", "tap color.close", "frames 12"]
        # A second frame drawn in the new colour, and 250 ms per frame.
        lines += ["tap open.animation", "frames 2", "tap anim.new", "tap anim.timing"]
        lines += ["key backspace"] * 3 + ["frames 1", "type 250", "frames 1", "key return",
                                          "tap anim.timing.all", "tap anim.close", "frames 12",
                                          "tap frame.next"]
        stroke(lines, (12, 12), (14, 12))
        before = os.path.join(self.tmp.name, "before.png")
        lines += ["frames 5", f"screenshot {before}", "seconds 3600"]  # the kill comes first

        script = os.path.join(self.tmp.name, "script.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        app = subprocess.Popen([b.BRACKWEN, "--headless", "--data-dir", self.data,
                                "--script", script], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        try:
            # Killed as soon as the last stroke is in the file: whatever the file holds then is
            # what a kill at that moment leaves.
            deadline = time.time() + 60
            kept = None
            while time.time() < deadline and app.poll() is None:
                try:
                    kept = self.read_work()
                    if (len(kept.frames) == 2 and kept.frames[1].pixel(14, 12)[3] == 255
                            and os.path.exists(before)):
                        break
                except (OSError, ValueError, IndexError, KeyError):
                    pass  # not written yet
                time.sleep(0.01)
            self.assertIsNone(app.poll(), "still running when killed")
            app.send_signal(signal.SIGKILL)
            app.wait(10)
        finally:
            if app.poll() is None:
                app.kill()
        self.assertIsNotNone(kept)

        # What the file holds, read independently.
        self.assertEqual(kept.timing, 250)
        self.assertEqual(kept.current_frame, 1)
        self.assertEqual(kept.frames[0].pixel(3, 14), WHITE)
        self.assertEqual(kept.frames[0].pixel(8, 4), RED)
        self.assertEqual(kept.frames[1].pixel(13, 12)[3], 255)
        self.assertEqual(kept.colors[17], (1.0, 0.0, 0.0, 1.0), "red moved from 16 to 17")

        # Started again: the same screen as just before the kill.
        table, image, err = self.run_app(["frames 5"], "after")
        self.assertNotIn("Autosave", err)
        self.assertEqual(table["notice"][0][4][0], "inactive", "a sound file needs no word")
        shown = b.open_image(before)
        self.assertEqual(image.size, shown.size)
        for name in [f"swatch.{i}" for i in range(20)] + ["canvas", "frame.prev", "frame.next"]:
            x, y, w, h, _ = b.active(table, name)
            box = (int(x), image.height - int(y + h), int(x + w), image.height - int(y))
            self.assertEqual(image.crop(box).tobytes(), shown.crop(box).tobytes(), name)
        self.assertIn("enabled", b.active(table, "frame.prev")[4], "on the second of two frames")

        # The timing came back too: a change now writes it again with the rest.
        lines = ["frames 55", "tap frame.prev"]
        stroke(lines, (0, 0))
        self.run_app(lines, "again")
        again = self.read_work()
        self.assertEqual(again.timing, 250)
        self.assertEqual(len(again.frames), 2)
        self.assertEqual(again.frames[0].pixel(3, 14), WHITE)
        self.assertEqual(again.frames[0].pixel(0, 0)[3], 255)

    # ---- The journal ----------------------------------------------------------------------------

    def test_a_journal_written_elsewhere_is_read_to_its_last_record(self):
        """A work file and a journal of two records after it, written by tests/work_file.py: the
        program shows the second record's work."""
        first = wf.Work()
        first.colors = [(i / 19, 0.5, 0.25, 1.0) for i in range(20)]
        first.frames = [wf.Frame(16, 16, {0: wf.Layer(bytes(16 * 16 * 4))}),
                        wf.Frame(4, 4, {0: wf.Layer(bytes(range(64)))})]
        base = wf.encode(first)
        later = []
        for n in (1, 2):
            w = wf.Work()
            w.colors = first.colors
            w.timing = 100 * n
            drawn = bytearray(16 * 16 * 4)
            drawn[(3 * 16 + n) * 4:(3 * 16 + n) * 4 + 4] = bytes((255, 0, 0, 255))
            w.frames = [first.frames[0], wf.Frame(16, 16, {0: wf.Layer(bytes(drawn))})]
            w.current_frame = 1
            later.append(w)
        os.makedirs(self.data)
        with open(self.work, "wb") as f:
            f.write(base)
        with open(self.work + ".journal", "wb") as f:
            f.write(wf.encode_journal(base, later, keep_first=True))
        album = os.path.join(self.data, "Brackwen")
        lines = ["frames 55", "tap open.save", "tap save.name"] + ["key backspace"] * 20
        lines += ["frames 1", "type j", "frames 1", "tap save.export", "frames 12"]
        _, _, err = self.run_app(lines, "journal")
        self.assertNotIn("Autosave", err)
        for i, frame in enumerate(later[1].frames):
            png = b.open_image(os.path.join(album, f"j_{i:03d}.png")).convert("RGBA")
            rows = [frame.layers[0].pixels[y * 64:(y + 1) * 64] for y in range(16)]
            self.assertEqual(png.tobytes(), b"".join(reversed(rows)), f"frame {i}")

    # ---- A work file of the earlier version ---------------------------------------------------

    def test_a_version_2_file_and_its_journal_from_the_earlier_build_come_back_whole(self):
        """tests/data/work_v2.bwk and its journal were kept by the build before work files had
        version 3, from tests/data/work_v2_script.txt: the file holds the first frame, the journal
        a second frame, 250 ms a frame and the strokes after. Every frame comes back at 250 ms, and
        the first write after is a version 3 file that keeps them so."""
        folder = os.path.join(os.path.dirname(__file__), "data")
        with open(os.path.join(folder, "work_v2.bwk"), "rb") as f:
            data = f.read()
        with open(os.path.join(folder, "work_v2.bwk.journal"), "rb") as f:
            journal = f.read()
        self.assertEqual(wf.decode_file(data).version, 2)
        self.assertEqual(len(wf.decode_file(data).frames), 1, "the second frame is in the journal")
        want = wf.decode(data, journal)
        self.assertEqual((len(want.frames), want.timing), (2, 250))
        os.makedirs(self.data)
        with open(self.work, "wb") as f:
            f.write(data)
        with open(self.work + ".journal", "wb") as f:
            f.write(journal)
        album = os.path.join(self.data, "Brackwen")
        lines = ["frames 55", "tap open.save", "tap save.name"] + ["key backspace"] * 20
        lines += ["frames 1", "type v2", "frames 1", "tap save.export", "frames 12",
                  "tap open.save", "frames 2", "tap save.gif", "frames 12", "tap save.close",
                  "frames 12"]
        stroke(lines, (0, 0))  # a change: the work is written again
        lines += ["frames 60"]
        _, _, err = self.run_app(lines, "v2")
        self.assertNotIn("Autosave", err, "a sound file needs no word")
        for i, frame in enumerate(want.frames):
            png = b.open_image(os.path.join(album, f"v2_{i:03d}.png")).convert("RGBA")
            rows = [frame.layers[0].pixels[y * frame.width * 4:(y + 1) * frame.width * 4]
                    for y in range(frame.height)]
            self.assertEqual(png.tobytes(), b"".join(reversed(rows)), f"frame {i}")
        with b.Image.open(os.path.join(album, "v2.gif")) as gif:
            for index in range(2):
                gif.seek(index)
                self.assertEqual(gif.info.get("duration"), 250, "every frame at the file's time")
        kept = self.read_work()
        self.assertEqual(kept.version, 3)
        self.assertEqual([kept.duration(i) for i in range(2)], [250, 250])
        self.assertEqual((kept.name, kept.tags), ("", []))
        self.assertEqual(kept.frames[0].layers[0].pixels, want.frames[0].layers[0].pixels)
        self.assertEqual(kept.frames[1].pixel(0, 0)[3], 255, "the stroke on the current frame")

    def test_a_version_1_file_from_the_earlier_build_comes_back_whole(self):
        """tests/data/work_v1.bwk was kept by the build before work files had version 2, from
        tests/data/work_v1_script.txt: two frames, a colour of its own, 250 ms a frame, the line's
        size at 2, onion skin on and the grid off, and a copy that left the paste tool chosen."""
        fixture = os.path.join(os.path.dirname(__file__), "data", "work_v1.bwk")
        with open(fixture, "rb") as f:
            want = wf.decode(f.read())
        self.assertEqual(want.version, 1)
        os.makedirs(self.data)
        with open(self.work, "wb") as f, open(fixture, "rb") as g:
            f.write(g.read())
        album = os.path.join(self.data, "Brackwen")
        lines = ["frames 55", "tap open.save", "tap save.name"] + ["key backspace"] * 20
        lines += ["frames 1", "type v1", "frames 1", "tap save.export", "frames 12",
                  "tap open.save", "frames 2", "tap save.gif", "frames 12", "tap save.close",
                  "frames 12"]
        shot = os.path.join(self.tmp.name, "restored.png")
        lines += [f"screenshot {shot}", "hold tool.3 30", "frames 3"]
        table, _, err = self.run_app(lines, "settings")
        self.assertNotIn("Autosave", err, "a sound file needs no word")
        image = b.open_image(shot)

        # Every frame's pixels, as the independent reader reads them from the file.
        for i, frame in enumerate(want.frames):
            png = b.open_image(os.path.join(album, f"v1_{i:03d}.png")).convert("RGBA")
            self.assertEqual(png.size, (frame.width, frame.height))
            rows = [frame.layers[0].pixels[y * frame.width * 4:(y + 1) * frame.width * 4]
                    for y in range(frame.height)]
            self.assertEqual(png.tobytes(), b"".join(reversed(rows)), f"frame {i}")
        # The time per frame, as the GIF's delays.
        gif = b.Image.open(os.path.join(album, "v1.gif"))
        for index in range(2):
            gif.seek(index)
            self.assertEqual(gif.info.get("duration"), want.timing)
        # The palette, swatch by swatch on screen.
        for i, colour in enumerate(want.colors):
            x, y, w, h, _ = b.active(table, f"swatch.{i}")
            shown = image.getpixel((int(x + w / 2), image.height - int(y + h / 2)))
            expect = tuple(round(c * 255) for c in colour[:3])
            if colour[3] == 1:
                self.assertTrue(all(abs(s - e) <= 1 for s, e in zip(shown, expect)),
                                f"swatch {i}: {shown} for {expect}")
        # The current frame, tool and previous tool, the switches, and the line's size.
        self.assertIn("enabled", b.active(table, "frame.prev")[4], "on the second frame")
        self.assertEqual(want.current_tool, "paste")
        self.assertEqual(b.active(table, "tool.10")[4][1], "enabled", "the copy came back")
        self.assertEqual(table["onion.marker"][0][4][0], "active")
        self.assertEqual(table["grid.marker"][0][4][0], "inactive")
        # The handle's centre sits 50 units into the track at 0 and 620 units further at 7.
        handle = b.active(table, "settings.handle.0")
        self.assertEqual(want.tools["line"], [2.0])
        self.assertAlmostEqual((handle[0] + handle[2] / 2 - 75) / (930 / 7), 2.0, delta=0.05)

    # ---- Damaged files ---------------------------------------------------------------------------

    def good_file(self):
        """A work file with a white stroke at row 5, made by the program."""
        lines = ["frames 55"]
        stroke(lines, (2, 5), (9, 5))
        self.run_app(lines, "good")
        with open(self.work, "rb") as f:
            good = f.read()
        os.remove(self.work)
        if os.path.exists(self.backup):
            os.remove(self.backup)
        return good

    def test_damaged_files_start_the_app_say_so_once_and_stay_untouched(self):
        good = self.good_file()
        rng = random.Random(4)
        damaged = {
            "truncated": good[: len(good) // 2],
            "zero-length": b"",
            "random": bytes(rng.randrange(256) for _ in range(len(good))),
        }
        for name, bad in damaged.items():
            for with_backup in (False, True):
                with self.subTest(file=name, backup=with_backup):
                    with open(self.work, "wb") as f:
                        f.write(bad)
                    if with_backup:
                        with open(self.backup, "wb") as f:
                            f.write(good)
                    elif os.path.exists(self.backup):
                        os.remove(self.backup)
                    table, image, err = self.run_app(["frames 30"], f"{name}-{with_backup}")
                    said = [l for l in err.splitlines() if l.startswith("Autosave")]
                    self.assertEqual(len(said), 1, err)
                    self.assertIn("work.bwk", said[0])
                    self.assertIn("restored" if with_backup else "starting a new work", said[0])
                    self.assertEqual(table["notice"][0][4][0], "active")
                    drawn = canvas_pixel(image, 5, 5)
                    if with_backup:
                        self.assertEqual(drawn, WHITE[:3], "the backup's stroke")
                    else:
                        self.assertTrue(is_checker(drawn), f"a blank start: {drawn}")
                    with open(self.work, "rb") as f:
                        self.assertEqual(f.read(), bad, "the damaged file is left as it was")
                    if with_backup:
                        with open(self.backup, "rb") as f:
                            self.assertEqual(f.read(), good)
                    # Long enough for the notice to go: it is said once.
                    table, _, _ = self.run_app(["seconds 8"], f"{name}-{with_backup}-later")
                    self.assertEqual(table["notice"][0][4][0], "inactive")

    def test_a_fresh_folder_keeps_nothing_until_something_changes(self):
        table, image, err = self.run_app(["frames 120"])
        self.assertEqual(sorted(os.listdir(self.data)), ["Brackwen"])
        self.assertNotIn("Autosave", err)
        self.assertEqual(table["notice"][0][4][0], "inactive")
        self.assertIn("disabled", b.active(table, "redo")[4])
        self.assertTrue(is_checker(canvas_pixel(image, 5, 5)))

    # ---- Redo ------------------------------------------------------------------------------------

    def test_redo_after_undo_restores_the_exact_pixels_and_an_edit_after_undo_ends_it(self):
        lines = ["frames 55"]
        stroke(lines, (1, 1), (6, 1))
        lines.append("tap swatch.16")
        stroke(lines, (3, 0), (3, 9))
        drawn = os.path.join(self.tmp.name, "drawn.png")
        lines += ["frames 2", f"screenshot {drawn}", "tap undo", "tap undo"]
        undone = os.path.join(self.tmp.name, "undone.png")
        lines += ["frames 2", f"screenshot {undone}", "tap redo", "tap redo", "frames 2"]
        table, image, _ = self.run_app(lines, "redone")
        canvas = b.active(table, "canvas")
        box = (0, image.height - int(canvas[1] + canvas[3]), 1080, image.height - int(canvas[1]))
        self.assertEqual(image.crop(box).tobytes(), b.open_image(drawn).crop(box).tobytes())
        self.assertNotEqual(image.crop(box).tobytes(), b.open_image(undone).crop(box).tobytes())
        self.assertIn("disabled", b.active(table, "redo")[4], "nothing left to redo")

        lines += ["tap undo", "tap swatch.13"]
        stroke(lines, (12, 12))
        lines += ["frames 2", "tap redo", "frames 2"]
        table, image, _ = self.run_app(lines, "edited", tempfile.mkdtemp(dir=self.tmp.name))
        self.assertTrue(is_checker(canvas_pixel(image, 3, 5)), "the red stroke stays undone")
        self.assertEqual(canvas_pixel(image, 3, 1), (255, 255, 255), "the white one stays")
        self.assertEqual(canvas_pixel(image, 12, 12), (33, 255, 0), "the green edit stays")
        self.assertIn("disabled", b.active(table, "redo")[4])

    # ---- Frame operations taken back -------------------------------------------------------------

    def test_undo_after_deleting_a_frame_gives_the_same_frames_in_the_same_order(self):
        lines = ["frames 55"]
        stroke(lines, (0, 0))
        lines += ["tap open.animation", "frames 2", "tap anim.new", "tap anim.new", "tap anim.close",
                  "frames 12"]
        for i in (1, 2):
            lines.append("tap frame.next")
            stroke(lines, (i * 4, i * 4))
        self.run_app(lines, "three")
        before = self.read_work()
        self.assertEqual(len(before.frames), 3)

        for closed in (False, True):
            with self.subTest(menu_closed_for_undo=closed):
                # Each run makes the three frames again from a fresh folder.
                data = tempfile.mkdtemp(dir=self.tmp.name)
                steps = lines + ["tap frame.prev", "tap open.animation", "frames 2", "tap anim.delete"]
                if closed:
                    steps += ["tap anim.close", "frames 12"]
                deleted = steps + ["frames 2"]
                self.run_app(deleted, f"deleted-{closed}", data)
                self.assertEqual(len(self.read_work(data).frames), 2)
                data = tempfile.mkdtemp(dir=self.tmp.name)
                steps += ["tap undo", "frames 2"]
                table, _, _ = self.run_app(steps, f"undone-{closed}", data)
                after = self.read_work(data)
                self.assertEqual([f.layers[0].pixels for f in after.frames],
                                 [f.layers[0].pixels for f in before.frames])
                self.assertEqual(after.current_frame, 1, "the middle frame is selected again")
                if not closed:
                    self.assertIn("anim.thumb.2", table, "the strip shows three frames again")


if __name__ == "__main__":
    unittest.main()
