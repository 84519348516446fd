"""The banner: always on tall screens, only with three menus open on short ones."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

ACCENT = (79, 157, 255)


class Banner(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def shot(self, screen, script, extra=()):
        path = os.path.join(self.tmp.name, "shot.png")
        _, out, err = b.run(["--headless", "--screen", screen, "--data-dir", self.data,
                             "--screenshot", path, "--dump-widgets", *extra], script)
        return b.widgets(out), b.open_image(path), err

    def banner_shown(self, table, image):
        entry = table.get("banner.ad")
        if not entry or entry[0][4][0] != "active":
            return False
        x, y, w, h, _ = entry[0]
        edge = b.pixel(image, x + w / 2, y + 1)  # the accent edge at the banner's foot
        self.assertEqual(edge, ACCENT)
        return True

    def test_short_screen_shows_the_banner_only_with_the_save_menu(self):
        table, image, _ = self.shot("1200x1600", "frames 60\n")
        self.assertFalse(self.banner_shown(table, image), "hidden while drawing")
        table, image, _ = self.shot("1200x1600", "frames 60\ntap open.save\n")
        self.assertTrue(self.banner_shown(table, image), "shown with the save menu open")
        table, image, _ = self.shot("1200x1600", "frames 60\ntap open.save\ntap save.close\n")
        self.assertFalse(self.banner_shown(table, image), "hidden again after closing")

    def test_tall_screen_keeps_the_banner(self):
        for script in ("frames 60\n", "frames 60\ntap open.save\ntap open.save\n"):
            table, image, _ = self.shot("1080x1920", script)
            self.assertTrue(self.banner_shown(table, image), script)

    def test_no_ads_and_bad_key_mean_no_banner(self):
        table, _, _ = self.shot("1080x2400", "frames 60\n", ["--no-ads"])
        self.assertNotIn("banner.ad", table)
        table, _, err = self.shot("1080x2400", "frames 60\n", ["--ad-app-key", "NOTAKEY"])
        self.assertNotIn("banner.ad", table)
        self.assertIn("9 lowercase hexadecimal", err)
        self.assertNotIn("NOTAKEY", err, "the key is not written out")


if __name__ == "__main__":
    unittest.main()
