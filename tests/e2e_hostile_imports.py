"""Hostile files for each new reader, ticked in the file browser and imported as a user would: a
truncated GIF, a GIF declaring 65535 x 65535, one whose frame claims 65535 x 65535 in a small
picture, LZW codes out of range, sheets whose JSON puts frames outside the sheet, gives negative
sizes or lists 100,000 frames, and a damaged work file. Each is refused with one line and the
work stays as it was (how long and how much memory the refusals take is measured in
bench/hostile_import_bench.cpp; here a run that took what a file asks for would not end in
time)."""

import os
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402


def gif(width, height, frames):
    """A GIF89a with a 256-colour table; frames are (left, top, w, h, coded data sub-blocks)."""
    out = b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + bytes(768)
    for left, top, w, h, data in frames:
        out += b"\x21\xf9\x04\x00\x0a\x00\x00\x00"
        out += b"\x2c" + struct.pack("<HHHHB", left, top, w, h, 0) + data
    return out + b"\x3b"


def lzw_literals(indices):
    """9-bit literal codes with a clear code first and an end code last, in sub-blocks."""
    bits, count, out = 0, 0, bytearray()
    for code in [256] + list(indices) + [257]:
        bits |= code << count
        count += 9
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8
    if count:
        out.append(bits)
    blocks = bytearray([8])
    for i in range(0, len(out), 255):
        piece = out[i:i + 255]
        blocks += bytes([len(piece)]) + piece
    return bytes(blocks + b"\0")


def sheet(frames, image="s.png"):
    return ('{"frames": [' + ",".join(
        '{"frame": {"x": %d, "y": %d, "w": %d, "h": %d}}' % f for f in frames) +
        '], "meta": {"image": "%s"}}' % image).encode()


class HostileImports(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.album = os.path.join(self.data, "Brackwen")
        os.makedirs(self.album)
        # The sheets' picture: 32 x 16, listed with the rest.
        b.Image.new("RGBA", (32, 16), (10, 20, 30, 255)).save(os.path.join(self.album, "s.png"))

    def tearDown(self):
        self.tmp.cleanup()

    def refuse(self, name, data):
        with open(os.path.join(self.album, name), "wb") as f:
            f.write(data)
        names = [n for n in os.listdir(self.album)
                 if n.rsplit(".", 1)[-1] in ("png", "gif", "json", "bwk")]
        row = names.index(name)
        lines = ["frames 55", "tap open.files", "frames 10", f"tap files.row.{row}",
                 "tap files.import", "frames 12", "tap open.save", "tap save.name"]
        lines += ["key backspace"] * 20 + ["frames 1", "type after", "frames 1",
                                           "tap save.export", "frames 6"]
        _, out, err = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                            "\n".join(lines) + "\n", timeout=60)
        said = [line for line in err.splitlines() if line.startswith("Import skipped " + name)]
        self.assertEqual(len(said), 1, err)
        table = b.widgets(out)
        self.assertEqual(table["menu.files"][0][4][0], "inactive")
        # The work is the start frame alone, exported as one picture.
        self.assertTrue(os.path.exists(os.path.join(self.album, "after.png")))
        self.assertFalse(os.path.exists(os.path.join(self.album, "after_000.png")))
        os.unlink(os.path.join(self.album, "after.png"))
        os.unlink(os.path.join(self.album, name))
        return said[0]

    def test_hostile_gifs(self):
        good = gif(4, 4, [(0, 0, 4, 4, lzw_literals([1] * 16))])
        self.assertIn("cannot read the GIF", self.refuse("cut.gif", good[:len(good) - 20]))
        huge = gif(65535, 65535, [(0, 0, 1, 1, lzw_literals([1]))])
        # Its header is read when listing: a picture past 256 is not even listed.
        with open(os.path.join(self.album, "huge.gif"), "wb") as f:
            f.write(huge)
        _, out, _ = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                          "frames 55\ntap open.files\nframes 10\n")
        rows = [n for n in b.widgets(out) if n.startswith("files.row.")]
        self.assertEqual(len(rows), 1, "only s.png is listed")
        os.unlink(os.path.join(self.album, "huge.gif"))
        self.assertIn("outside the picture",
                      self.refuse("frame.gif", gif(4, 4, [(0, 0, 65535, 65535, b"\x08\x00")])))
        # Code size 2: clear is 4, end 5, and 7 is no code yet.
        self.assertIn("damaged",
                      self.refuse("lzw.gif", gif(2, 2, [(0, 0, 2, 2, b"\x02\x01\x3c\x00")])))

    def test_hostile_sheets(self):
        self.assertIn("outside the sheet", self.refuse("out.json", sheet([(20, 0, 16, 16)])))
        self.assertIn("-4", self.refuse("negative.json", sheet([(4, 4, -4, 8)])))
        self.assertIn("100000 frames",
                      self.refuse("many.json", sheet([(0, 0, 1, 1)] * 100000)))
        self.assertIn("not beside it",
                      self.refuse("away.json", sheet([(0, 0, 4, 4)], image="../s.png")))
        self.assertIn("not sound", self.refuse("cut.json", sheet([(0, 0, 4, 4)])[:-9]))

    def test_a_damaged_work_file(self):
        header = b"\x89BWK\r\n\x1a\n" + struct.pack("<IIQ", 3, 0, 40)
        self.assertIn("checksum does not match", self.refuse("bad.bwk", header + bytes(40)))
        self.assertEqual(sorted(n for n in os.listdir(self.data) if n.endswith(".bwk")),
                         [], "no project is made of it")


if __name__ == "__main__":
    unittest.main()
