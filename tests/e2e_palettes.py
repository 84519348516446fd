"""Palettes through real input, as a user edits them: a typed hex colour replaces a swatch, a
swatch is dragged to another place, one is deleted, a GIMP palette of 40 colours comes in through
the file browser and is paged to its last colour, which draws; the drawing and the palette go out
to the album; every palette change is undone, two redone, and the work file keeps the result.

Screenshots go into the test's temporary folder, or into BRACKWEN_SHOT_DIR when that is set.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

SCREEN = "1080x2400"
PX = 1080 / 16            # screen pixels per canvas pixel at rest on a 1080-wide phone
BAND = 100 * 1080 / 720   # the canvas band's bottom edge in screen pixels

# The palette at start, as 8-bit channels: swatch 0 first.
START = [(255, 209, 153), (135, 156, 255), (163, 255, 173), (255, 102, 112), (255, 140, 209),
         (168, 82, 0), (125, 125, 125), (255, 0, 217), (176, 0, 255), (0, 255, 255),
         (84, 94, 255), (0, 163, 186), (15, 176, 3), (33, 255, 0), (255, 247, 0), (255, 138, 0),
         (255, 0, 0), (255, 255, 255), (0, 0, 0)]  # and the transparent swatch 19
TYPED = (0x3a, 0x7b, 0xd5)
FORTY = [((i * 6) % 256, (i * 37) % 256, 255 - i * 5) for i in range(40)]


def gimp_palette(colors):
    """A GIMP palette as another program writes one: a name, columns, comments, tabs."""
    lines = ["GIMP Palette", "Name: Forty", "Columns: 8", "# written by hand"]
    lines += [f"{r:3d}\t{g:3d}\t{b_:3d}\tcolour {i}" for i, (r, g, b_) in enumerate(colors)]
    return "\n".join(lines) + "\n"


def at(x, y):
    """Screen position of a canvas pixel's centre."""
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


class Palettes(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")
        self.album = os.path.join(self.data, "Brackwen")
        self.shots = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.shots, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, lines, name):
        shot = os.path.join(self.shots, f"palettes-{name}.png")
        _, out, _ = b.run(["--headless", "--touch", "--screen", SCREEN, "--data-dir", self.data,
                           "--no-ads", "--screenshot", shot, "--dump-widgets"],
                          "\n".join(lines) + "\n")
        return b.widgets(out), b.open_image(shot)

    def swatches(self, image):
        """The colours the swatches show, swatch 0 first; None where one is hidden and the
        background shows, as at the screen's left edge beside it."""
        out = []
        for x, y in self.centres:
            c = b.pixel(image, x, y)
            out.append(None if c == b.pixel(image, 1, y) else c)
        return out

    def shot(self, name):
        return b.open_image(os.path.join(self.shots, f"palettes-{name}.png"))

    def test_edit_import_page_draw_export_and_undo(self):
        table, _ = self.run_script(["frames 55"], "start")
        swatch = {i: b.center(b.active(table, f"swatch.{i}")) for i in range(20)}
        self.centres = [swatch[i] for i in range(20)]
        os.makedirs(self.album, exist_ok=True)
        with open(os.path.join(self.album, "forty.gpl"), "w") as f:
            f.write(gimp_palette(FORTY))

        def screenshot(lines, name):
            lines.append(f"screenshot {os.path.join(self.shots, 'palettes-' + name + '.png')}")

        lines = ["frames 55", "tap swatch.2", "frames 12", "tap open.color", "frames 2",
                 "tap color.hex"] + ["key backspace"] * 9
        # A colour typed in the hex field, then refused junk: the field comes back to it.
        lines += ["frames 1", "type 3a7bd5", "frames 1", "key return", "frames 1",
                  "tap color.hex", "frames 1", "type zz", "frames 1", "key return", "frames 1",
                  "tap color.replace", "frames 1", "tap color.close", "frames 12"]
        screenshot(lines, "replaced")
        # Swatch 2 held half a second, dragged onto swatch 6.
        (x2, y2), (x6, y6) = swatch[2], swatch[6]
        lines += [f"touch-down 0 {x2} {y2}", "frames 30", f"touch-move 0 {(x2 + x6) / 2} {y2}",
                  "frames 2", f"touch-move 0 {x6} {y6}", "frames 2", "touch-up 0", "frames 2"]
        screenshot(lines, "moved")
        # Swatch 0 selected and deleted.
        lines += ["tap swatch.0", "frames 2", "tap open.color", "frames 2", "tap color.delete",
                  "frames 1", "tap color.close", "frames 12"]
        screenshot(lines, "deleted")
        # The GIMP palette through the file browser, paged to its last colour, which draws.
        lines += ["tap open.files", "frames 30", "tap files.row.0", "tap files.import",
                  "frames 12", "tap palette.page", "frames 1", "tap swatch.19", "frames 2"]
        x, y = at(4, 4)
        lines += [f"touch-down 0 {x} {y}", "frames 4", "touch-up 0", "frames 2"]
        screenshot(lines, "imported")
        # The drawing and the palette out to the album, under the save menu's name.
        lines += ["tap open.save", "tap save.name", "type forty", "frames 1", "tap save.export",
                  "frames 12", "tap open.color", "frames 2", "tap palette.presets", "frames 1",
                  "tap palette.export", "frames 1", "tap color.close", "frames 2"]
        # Undo: the stroke, then each palette change; redo the replace and the move.
        for step in ("stroke", "import", "delete", "move", "replace"):
            lines += ["tap undo", "frames 2"]
            screenshot(lines, "undo-" + step)
        lines += ["tap redo", "frames 2", "tap redo", "frames 2"]
        table, end = self.run_script(lines, "end")

        def expect(name, colors, shown=None):
            got = self.swatches(self.shot(name))
            want = [c for c in colors][:20]
            self.assertEqual(got[:len(want)], want, name)
            if shown is not None:
                self.assertTrue(all(c is None for c in got[shown:]), f"{name}: hidden swatches")

        replaced = START[:2] + [TYPED] + START[3:]
        expect("replaced", replaced[:19])
        moved = replaced[:2] + replaced[3:7] + [TYPED] + replaced[7:]
        expect("moved", moved[:19])
        deleted = moved[1:]
        expect("deleted", deleted[:18], shown=19)
        expect("imported", FORTY[20:40])
        self.assertEqual(b.pixel(self.shot("imported"), *at(4, 4)), FORTY[39], "drawn with it")

        # What went out: the frame with that colour, and the palette in both formats.
        frame = b.Image.open(os.path.join(self.album, "forty.png")).convert("RGBA")
        self.assertEqual(frame.getpixel((4, 11)), FORTY[39] + (255,))
        with open(os.path.join(self.album, "forty.gpl")) as f:
            gpl = f.read().splitlines()
        self.assertEqual(gpl[:2], ["GIMP Palette", "Name: forty"])
        colours = [tuple(int(v) for v in line.split()[:3]) for line in gpl if line[:1] in " 0123456789"]
        self.assertEqual(colours, FORTY)
        with open(os.path.join(self.album, "forty.hex")) as f:
            self.assertEqual(f.read().split(), [f"{r:02x}{g:02x}{b_:02x}" for r, g, b_ in FORTY])

        # Each undo took back one change, the pixels' stroke first.
        self.assertNotEqual(b.pixel(self.shot("undo-stroke"), *at(4, 4)), FORTY[39])
        expect("undo-stroke", FORTY[20:40])
        expect("undo-import", deleted[:18], shown=19)
        expect("undo-delete", moved[:19])
        expect("undo-move", replaced[:19])
        expect("undo-replace", START)
        expect("end", moved[:19])

        # The work file keeps the whole list: the next start shows it again.
        table, again = self.run_script(["frames 55"], "restored")
        self.assertEqual(self.swatches(again)[:19], moved[:19])


if __name__ == "__main__":
    unittest.main()
