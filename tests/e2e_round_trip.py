"""Files back in, through real input: a work of four drawn frames with three times and two tags
is exported as a GIF and as a sheet in both JSON forms, read by PIL, ImageMagick and a JSON reader
of this test's own, and brought in again through the file browser of a fresh app, which gives the
same frames, pixels, times and tags. What the apps kept is read with tests/work_file.py."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402
import work_file as wf  # noqa: E402

PX = 1080 / 16
BAND = 100 * 1080 / 720
CONVERT = "/usr/bin/convert"
IDENTIFY = "/usr/bin/identify"
TIMES = [100, 250, 250, 40]
TAGS = [{"name": "walk", "from": 0, "to": 2, "direction": "pingpong"},
        {"name": "jump", "from": 3, "to": 3, "direction": "reverse"}]
KINDS = {"png", "jpg", "jpeg", "gif", "json", "bwk"}


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def stroke(lines, *points):
    x, y = at(*points[0])
    lines += [f"mouse-down {x} {y}", "frames 4"]
    for p in points[1:]:
        x, y = at(*p)
        lines += [f"mouse-move {x} {y}", "frames 1"]
    lines += [f"mouse-up {x} {y}", "frames 1"]


def set_field(lines, name, text, length=12):
    lines += [f"tap {name}"] + ["key backspace"] * length + ["frames 1", f"type {text}", "frames 1",
                                                             "key return", "frames 1"]


def top_rows(frame):
    """A frame's RGBA bytes with the top row first, as pictures hold them."""
    row = frame.width * 4
    pixels = frame.layers[0].pixels
    return b"".join(pixels[y * row:(y + 1) * row] for y in reversed(range(frame.height)))


def see_through_as_clear(rgba):
    out = bytearray(rgba)
    for i in range(0, len(out), 4):
        if out[i + 3] < 128:
            out[i:i + 4] = b"\0\0\0\0"
    return bytes(out)


def listed(album):
    """The file browser's rows of the album, in its order: what it lists of each file."""
    return [n for n in os.listdir(album) if n.rsplit(".", 1)[-1] in KINDS]


class RoundTrip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.data = os.path.join(cls.tmp.name, "made")
        cls.album = os.path.join(cls.data, "Brackwen")
        lines = ["frames 55"]
        stroke(lines, (1, 14), (6, 14))
        lines += ["tap open.animation", "frames 2"] + ["tap anim.new"] * 3
        lines += ["tap anim.close", "frames 12"]
        for k, (swatch, points) in enumerate(((16, ((8, 2), (8, 6))), (12, ((2, 2), (5, 5))),
                                              (3, ((10, 10), (14, 10))))):
            lines += ["tap frame.next", f"tap swatch.{swatch}"]
            stroke(lines, *points)
        lines += ["tap open.animation", "frames 2"]
        for index, ms in enumerate(TIMES):
            if ms != 100:
                lines += [f"tap anim.thumb.{index}"]
                set_field(lines, "anim.timing", str(ms))
        lines += ["tap anim.tags", "frames 1", "tap anim.thumb.0", "tap anim.tag.add",
                  "tap anim.thumb.2", "tap anim.tag.to", "tap anim.tag.direction",
                  "tap anim.tag.direction"]
        set_field(lines, "anim.tag.name", "walk")
        lines += ["tap anim.thumb.3", "tap anim.tag.add", "tap anim.tag.direction"]
        set_field(lines, "anim.tag.name", "jump")
        lines += ["tap anim.close", "frames 12", "tap open.save", "frames 2"]
        set_field(lines, "save.name", "rt", 20)
        lines += ["tap save.gif", "frames 12", "tap open.save", "frames 2", "tap save.sheet",
                  "frames 12", "tap open.save", "frames 2", "tap save.sheet.format"]
        set_field(lines, "save.name", "rth", 20)
        lines += ["tap save.sheet", "frames 12"]
        _, _, err = b.run(["--headless", "--data-dir", cls.data], "\n".join(lines) + "\n")
        cls.err = err
        cls.work = wf.read(cls.data)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def magick(self, *args):
        if not os.path.exists(CONVERT):
            self.skipTest("ImageMagick is not installed")
        return subprocess.run(list(args), capture_output=True, check=True).stdout

    def test_the_work_made_holds_the_times_and_tags(self):
        w = self.work
        self.assertEqual(len(w.frames), 4, self.err)
        self.assertEqual([w.duration(i) for i in range(4)], TIMES)
        self.assertEqual(w.tags, [wf.Tag("walk", 0, 2, wf.Tag.PING_PONG),
                                  wf.Tag("jump", 3, 3, wf.Tag.REVERSE)])
        self.assertEqual(sorted(os.listdir(self.album)),
                         ["rt.gif", "rt_sheet.json", "rt_sheet.png", "rth_sheet.json",
                          "rth_sheet.png"])

    def test_pil_and_imagemagick_read_the_gifs_frames_and_delays(self):
        with b.Image.open(os.path.join(self.album, "rt.gif")) as gif:
            self.assertEqual(gif.n_frames, 4)
            for i, frame in enumerate(self.work.frames):
                gif.seek(i)
                self.assertEqual(gif.info.get("duration"), TIMES[i], f"frame {i}")
                self.assertEqual(see_through_as_clear(gif.convert("RGBA").tobytes()),
                                 see_through_as_clear(top_rows(frame)), f"frame {i}")
        delays = self.magick(IDENTIFY, "-format", "%T\n", os.path.join(self.album, "rt.gif"))
        self.assertEqual(delays.decode().split(), [str(t // 10) for t in TIMES])

    def test_both_json_forms_read_alike_with_their_tags_and_scale(self):
        with open(os.path.join(self.album, "rt_sheet.json"), encoding="utf-8") as f:
            array = json.load(f)
        with open(os.path.join(self.album, "rth_sheet.json"), encoding="utf-8") as f:
            hashed = json.load(f)
        self.assertIsInstance(array["frames"], list)
        self.assertIsInstance(hashed["frames"], dict)
        self.assertEqual(list(hashed["frames"]), [f"rth_{i:03d}" for i in range(4)])
        for data, entries in ((array, array["frames"]), (hashed, list(hashed["frames"].values()))):
            self.assertEqual(data["meta"]["scale"], "1")
            self.assertEqual(data["meta"]["frameTags"], TAGS)
            self.assertEqual([e["duration"] for e in entries], TIMES)
            self.assertEqual([e["frame"] for e in entries],
                             [{"x": 16 * i, "y": 0, "w": 16, "h": 16} for i in range(4)])
            sheet = b.Image.open(os.path.join(self.album, data["meta"]["image"])).convert("RGBA")
            for e, frame in zip(entries, self.work.frames):
                r = e["frame"]
                cut = sheet.crop((r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))
                self.assertEqual(cut.tobytes(), top_rows(frame))

    def bring_in(self, name):
        """A fresh app over a folder holding the album; the file ticked and imported."""
        data = os.path.join(self.tmp.name, "in-" + name)
        shutil.copytree(self.album, os.path.join(data, "Brackwen"))
        row = listed(os.path.join(data, "Brackwen")).index(name)
        lines = ["frames 55", "tap open.files", "frames 20", f"tap files.row.{row}",
                 "tap files.import", "frames 12"]
        _, _, err = b.run(["--headless", "--data-dir", data], "\n".join(lines) + "\n")
        self.assertNotIn("Import skipped", err)
        return wf.read(data)

    def assert_same_work(self, back, tags):
        self.assertEqual(len(back.frames), 4, "the blank start frame is replaced")
        for i, (got, want) in enumerate(zip(back.frames, self.work.frames)):
            self.assertEqual((got.width, got.height), (want.width, want.height))
            self.assertEqual(see_through_as_clear(got.layers[0].pixels),
                             see_through_as_clear(want.layers[0].pixels), f"frame {i}")
            self.assertEqual(back.duration(i), TIMES[i], f"frame {i}")
        self.assertEqual(back.tags, self.work.tags if tags else [])

    def test_the_gif_comes_back(self):
        self.assert_same_work(self.bring_in("rt.gif"), tags=False)

    def test_the_sheet_in_the_array_form_comes_back(self):
        self.assert_same_work(self.bring_in("rt_sheet.json"), tags=True)

    def test_the_sheet_in_the_hash_form_comes_back(self):
        self.assert_same_work(self.bring_in("rth_sheet.json"), tags=True)


if __name__ == "__main__":
    unittest.main()
