"""Files that are not what they seem: screenshots onto devices, FIFOs and links, and a picture
whose data inflates to 64 GB in the album."""

import os
import stat
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def bomb(side, inflated, limit):
    """A side x side RGBA PNG whose image data inflates to about `inflated` zero bytes: its rows
    are there, and far more zeros after them. Made from one fully flushed block of zeros copied
    as often as fits in `limit` bytes; each copy inflates on its own."""
    piece = 16 << 20
    z = zlib.compressobj(9, zlib.DEFLATED, 15, 9)
    head = z.compress(bytes(piece)) + z.flush(zlib.Z_FULL_FLUSH)
    block = z.compress(bytes(piece)) + z.flush(zlib.Z_FULL_FLUSH)
    tail = z.flush(zlib.Z_FINISH)
    copies = min(inflated // piece - 1, (limit - len(head) - len(tail) - 200) // len(block))
    stream = head + block * copies + tail
    ihdr = struct.pack(">IIBBBBB", side, side, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", stream) +
            chunk(b"IEND", b""))


class HostileFiles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def targets(self):
        """(what, make) for each kind of thing a screenshot may meet; make returns a function
        that tells whether it is still as it was, or None when it cannot be made here."""
        kept = os.path.join(self.tmp.name, "kept.txt")
        with open(kept, "w") as f:
            f.write("keep me")

        def fifo(path):
            os.mkfifo(path)
            return lambda: stat.S_ISFIFO(os.lstat(path).st_mode)

        def device(path):
            try:
                os.mknod(path, 0o600 | stat.S_IFCHR, os.makedev(1, 3))
            except PermissionError:
                return None  # making a device takes root
            return lambda: (stat.S_ISCHR(os.lstat(path).st_mode) and
                            os.lstat(path).st_rdev == os.makedev(1, 3))

        def link(path):
            os.symlink(kept, path)
            return lambda: os.readlink(path) == kept and open(kept).read() == "keep me"

        def dangling(path):
            os.symlink(os.path.join(self.tmp.name, "nowhere.png"), path)
            return lambda: os.path.islink(path) and not os.path.exists(path)

        return [("a FIFO", fifo), ("a character device", device), ("a link to a file", link),
                ("a dangling link", dangling)]

    def test_screenshots_replace_only_regular_files(self):
        for what, make in self.targets():
            for via_script in (False, True):
                with self.subTest(what=what, via_script=via_script):
                    target = os.path.join(self.tmp.name, "shot.png")
                    if os.path.lexists(target):
                        os.unlink(target)
                    unchanged = make(target)
                    if unchanged is None:
                        self.skipTest(f"cannot make {what} here")
                    if via_script:
                        code, _, err = b.run(["--headless", "--data-dir", self.data],
                                             f"frames 2\nscreenshot {target}\n", expect_ok=False)
                        self.assertIn(":2:", err, "the script names its line")
                    else:
                        code, _, err = b.run(["--headless", "--data-dir", self.data,
                                              "--screenshot", target], expect_ok=False)
                    self.assertNotEqual(code, 0)
                    self.assertIn(target, err)
                    self.assertIn("not a regular file", err)
                    self.assertTrue(unchanged(), f"{what} was changed")
                    self.assertEqual([n for n in os.listdir(self.tmp.name) if n.endswith(".tmp")],
                                     [], "no temporary is left behind")
        # A regular file there is replaced.
        target = os.path.join(self.tmp.name, "plain.png")
        with open(target, "w") as f:
            f.write("old")
        b.run(["--headless", "--data-dir", self.data, "--screenshot", target])
        self.assertEqual(b.open_image(target).size, (1080, 2400))

    def test_a_picture_inflating_to_64_gb_is_listed_and_imported_at_once(self):
        album = os.path.join(self.data, "Brackwen")
        os.makedirs(album)
        picture = bomb(256, 64 << 30, (64 << 20) - 4096)
        self.assertLess(len(picture), 64 << 20)
        with open(os.path.join(album, "bomb.png"), "wb") as f:
            f.write(picture)
        script = ["frames 55", "tap open.files", "frames 5", "tap files.row.0", "tap files.import",
                  "frames 12", "tap open.save", "tap save.name", "type out", "frames 1",
                  "tap save.export", "frames 3"]
        # Decoding all it asks for would take minutes for each of the thumbnail and the import.
        _, out, _ = b.run(["--headless", "--touch", "--data-dir", self.data, "--dump-widgets"],
                          "\n".join(script) + "\n", timeout=60)
        table = b.widgets(out)
        self.assertEqual(table["menu.files"][0][4][0], "inactive", "the import went through")
        # The imported frame, exported again: its 256 rows, see-through black.
        image = b.open_image(os.path.join(album, "out.png"))
        self.assertEqual(image.size, (256, 256))
        self.assertEqual(image.getextrema(), ((0, 0), (0, 0), (0, 0), (0, 0)))

if __name__ == "__main__":
    unittest.main()
