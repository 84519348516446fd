"""What a finger gets, through real input to the built program: holding a tool opens its settings,
size 2 paints a 5 x 5 square from one tap, Back (Escape) closes every menu, and the banner's text
stays on its card. Screenshots go into BRACKWEN_SHOT_DIR when it is set.
"""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

SCREENS = (("1080x2400", 2.625), ("720x1280", 2.0), ("1600x2560", 2.0), ("1536x2048", 2.0),
           ("480x800", 1.5))
WHITE = (255, 255, 255)
MENUS = {"color": "menu.color", "new": "menu.new", "animation": "menu.animation",
         "save": "menu.save", "files": "menu.files"}


def shown(table, name):
    return any(e[4][0] == "active" for e in table.get(name, []))


class Fingers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.shots = os.environ.get("BRACKWEN_SHOT_DIR") or self.tmp.name
        os.makedirs(self.shots, exist_ok=True)

    def tearDown(self):
        self.tmp.cleanup()

    def run_script(self, screen, density, lines, shot=None):
        shot = shot or os.path.join(self.tmp.name, "end.png")
        args = ["--headless", "--touch", "--screen", screen, "--data-dir",
                os.path.join(self.tmp.name, "data"), "--screenshot", shot, "--dump-widgets"]
        if density:
            args += ["--density", str(density)]
        _, out, _ = b.run(args, "\n".join(["frames 60"] + lines) + "\n")
        return b.widgets(out), b.open_image(shot)

    def test_holding_a_tool_opens_its_settings_and_a_tap_only_selects(self):
        for screen, density in SCREENS + (("1080x2400", None), ("1536x2048", None)):
            with self.subTest(screen=screen, density=density):
                # 30 frames at 60 a second: half a second, past the 0.4 s of a long press.
                table, _ = self.run_script(screen, density, ["hold tool.1 30", "frames 2"])
                self.assertTrue(shown(table, "menu.settings"))
                table, _ = self.run_script(screen, density, ["hold tool.1 12", "frames 2"])
                self.assertFalse(shown(table, "menu.settings"), "a fifth of a second is a tap")

    def test_size_two_paints_a_five_by_five_square_from_one_tap(self):
        for screen, density in SCREENS + (("1080x2400", None),):
            with self.subTest(screen=screen, density=density):
                width = int(screen.split("x")[0])
                ppu = width / 720
                # Open the pencil's settings by holding it, find the slider.
                table, _ = self.run_script(screen, density, ["hold tool.0 30", "frames 2"])
                _, hy = b.center(b.active(table, "settings.handle.0"))
                size2 = (50 + 2 / 7 * 620) * ppu
                px = lambda x, y: ((x + 0.5) * 45 * ppu, (100 + (y + 0.5) * 45) * ppu)  # noqa
                cx, cy = px(8, 8)
                shot = os.path.join(self.shots, f"size2-{screen}-at-{density}.png")
                lines = ["hold tool.0 30", "frames 2",
                         f"touch-down 1 {size2} {hy}", "frames 2", "touch-up 1", "frames 2",
                         "tap settings.close", "frames 12",
                         f"touch-down 1 {cx} {cy}", "frames 2", "touch-up 1", "frames 4"]
                table, image = self.run_script(screen, density, lines, shot)
                self.assertFalse(shown(table, "menu.settings"))
                for y in range(16):
                    for x in range(16):
                        painted = b.pixel(image, *px(x, y)) == WHITE
                        self.assertEqual(painted, 6 <= x <= 10 and 6 <= y <= 10, (x, y))

    def test_escape_closes_each_menu(self):
        for screen, density in SCREENS + (("1080x2400", None), ("1536x2048", None)):
            with self.subTest(screen=screen, density=density):
                table, _ = self.run_script(screen, density, ["frames 1"])
                sheet = shown(table, "open.more")
                openers = {m: (["tap open.more", "frames 2"] if sheet else []) + [f"tap open.{m}"]
                           for m in MENUS}
                openers["settings"] = ["hold tool.0 30"]
                panels = dict(MENUS, settings="menu.settings")
                if sheet:
                    openers["more"] = ["tap open.more"]
                    panels["more"] = "menu.more"
                for menu, opener in openers.items():
                    table, _ = self.run_script(screen, density, opener + ["frames 2"])
                    self.assertTrue(shown(table, panels[menu]), f"{menu} opens")
                    table, _ = self.run_script(screen, density,
                                               opener + ["frames 2", "key escape", "frames 2"])
                    self.assertFalse(shown(table, panels[menu]), f"{menu} closes on escape")

    def test_the_banner_text_stays_on_its_card(self):
        for screen, density in SCREENS + tuple((s, None) for s, _ in SCREENS):
            with self.subTest(screen=screen, density=density):
                # The new-image menu shows the banner also where it hides while drawing.
                table, image = self.run_script(screen, density, ["frames 2"])
                if not shown(table, "banner.ad"):
                    table, image = self.run_script(
                        screen, density,
                        (["tap open.more", "frames 2"] if shown(table, "open.more") else [])
                        + ["tap open.new", "frames 3"])
                ax, ay, aw, ah, _ = b.active(table, "banner.ad")
                cx, cy, cw, ch, _ = b.active(table, "banner.card")
                card = b.pixel(image, cx + 2, cy + 2)
                edge = b.pixel(image, ax + 1, ay + ah / 2)
                # The accent edge holds nothing but its colour: no text runs over it.
                for y in range(int(ay) + 1, int(ay + ah) - 1):
                    for x in (int(ax) + 1, int(ax + aw) - 2):
                        self.assertEqual(b.pixel(image, x, y), edge, (x, y))
                # And the last stretch of the card, past the text box's margin, is bare card.
                margin = 12 * (cw / 570)
                for y in range(int(cy) + 2, int(cy + ch) - 2):
                    for x in range(int(cx + cw - margin), int(cx + cw) - 1):
                        self.assertEqual(b.pixel(image, x, y), card, (x, y))


if __name__ == "__main__":
    unittest.main()
