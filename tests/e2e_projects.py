"""Several works, as a user keeps them: two projects edited one after the other, the app killed
and started again, both come back whole; a deleted project goes with its backup and journal. What
the app kept is read with tests/work_file.py."""

import os
import signal
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402
import work_file as wf  # noqa: E402

PX = 1080 / 16
BAND = 100 * 1080 / 720
WHITE, CLEAR = (255, 255, 255, 255), (0, 0, 0, 0)


def at(x, y):
    return (x + 0.5) * PX, BAND + (y + 0.5) * PX


def stroke(lines, *points):
    x, y = at(*points[0])
    lines += [f"mouse-down {x} {y}", "frames 4"]
    for p in points[1:]:
        x, y = at(*p)
        lines += [f"mouse-move {x} {y}", "frames 1"]
    lines += [f"mouse-up {x} {y}", "frames 1"]


PROJECTS = ["tap open.more", "frames 2", "tap open.projects", "frames 8"]


class Projects(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.data = os.path.join(self.tmp.name, "data")

    def tearDown(self):
        self.tmp.cleanup()

    def read(self, name):
        return wf.read(self.data, name)

    def run_app(self, lines):
        _, out, err = b.run(["--headless", "--data-dir", self.data, "--dump-widgets"],
                            "\n".join(lines) + "\n")
        return b.widgets(out), err

    def test_two_projects_come_back_whole_after_a_kill_and_one_deleted_goes(self):
        lines = ["frames 55"]
        stroke(lines, (1, 14), (4, 14))               # project 1: a line at the top
        lines += ["frames 40"] + PROJECTS + ["tap projects.new", "frames 12"]
        stroke(lines, (9, 2), (9, 5))                 # project 2: a line at the bottom
        lines += ["frames 5", "seconds 3600"]         # the kill comes first
        script = os.path.join(self.tmp.name, "script.txt")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        app = subprocess.Popen([b.BRACKWEN, "--headless", "--data-dir", self.data, "--script",
                                script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
        try:
            deadline = time.time() + 60
            while time.time() < deadline and app.poll() is None:
                try:
                    second = self.read("work-2.bwk")
                    if second.frames[0].pixel(9, 5) == WHITE:
                        break
                except (OSError, ValueError, IndexError, KeyError):
                    pass
                time.sleep(0.01)
            self.assertIsNone(app.poll(), "still running when killed")
            app.send_signal(signal.SIGKILL)
            app.wait(10)
        finally:
            if app.poll() is None:
                app.kill()

        first, second = self.read("work.bwk"), self.read("work-2.bwk")
        self.assertEqual([first.frames[0].pixel(x, 14) for x in range(1, 5)], [WHITE] * 4)
        self.assertEqual(first.frames[0].pixel(9, 5), CLEAR)
        self.assertEqual([second.frames[0].pixel(9, y) for y in range(2, 6)], [WHITE] * 4)
        self.assertEqual(second.frames[0].pixel(1, 14), CLEAR, "a new work starts blank")
        with open(os.path.join(self.data, "current-project")) as f:
            self.assertEqual(f.read().strip(), "work-2.bwk")

        # Started again: on the work open last, with the other listed; opening the other shows
        # its line; the projects screen lists them newest first.
        shot = os.path.join(self.tmp.name, "first.png")
        lines = ["frames 55"] + PROJECTS + ["tap projects.open.1", "frames 12",
                                            f"screenshot {shot}"] + PROJECTS
        table, err = self.run_app(lines)
        self.assertNotIn("Autosave", err, "sound files need no word")
        self.assertEqual(sorted(n for n in table if n.startswith("projects.open.")),
                         ["projects.open.0", "projects.open.1"])
        image = b.open_image(shot)
        self.assertEqual(b.pixel(image, *at(2, 14)), WHITE[:3], "project 1 on the canvas")
        self.assertNotEqual(b.pixel(image, *at(9, 3)), WHITE[:3])
        with open(os.path.join(self.data, "current-project")) as f:
            self.assertEqual(f.read().strip(), "work.bwk")

        # Project 2 opened and deleted, after the confirmation: it goes with every file of it.
        lines = ["frames 55"] + PROJECTS + ["tap projects.open.0", "frames 12"] + PROJECTS + [
            "tap projects.delete", "frames 2", "tap projects.confirm", "frames 12"]
        self.assertTrue(os.path.exists(os.path.join(self.data, "work-2.bwk")))
        table, err = self.run_app(lines)
        self.assertIn("deleted", err)
        left = sorted(n for n in os.listdir(self.data) if n.startswith("work"))
        self.assertEqual(left, ["work.bwk"] + [n for n in left if n.startswith("work.bwk.")])
        self.assertEqual(sorted(n for n in table if n.startswith("projects.open.")
                                and b.active(table, n)), ["projects.open.0"])
        self.assertEqual(self.read("work.bwk").frames[0].pixel(1, 14), WHITE)

    def test_a_work_file_exported_comes_in_as_a_new_project(self):
        lines = ["frames 55"]
        stroke(lines, (3, 3), (6, 3))
        lines += ["frames 40", "tap open.save", "tap save.name"] + ["key backspace"] * 20 + [
            "frames 1", "type moved", "frames 1", "tap save.work", "frames 12"]
        self.run_app(lines)
        album = os.path.join(self.data, "Brackwen")
        self.assertEqual(os.listdir(album), ["moved.bwk"])
        with open(os.path.join(album, "moved.bwk"), "rb") as f:
            self.assertEqual(wf.decode(f.read()).frames[0].pixel(4, 3), WHITE)
        # Brought in on "another device": a fresh folder with the file in its album.
        other = os.path.join(self.tmp.name, "other")
        os.makedirs(os.path.join(other, "Brackwen"))
        os.rename(os.path.join(album, "moved.bwk"), os.path.join(other, "Brackwen", "moved.bwk"))
        self.data = other
        lines = ["frames 55", "tap open.files", "frames 10", "tap files.row.0", "tap files.import",
                 "frames 12"]
        _, err = self.run_app(lines)
        self.assertNotIn("Import skipped", err)
        with open(os.path.join(other, "current-project")) as f:
            self.assertEqual(f.read().strip(), "work-2.bwk")
        moved = self.read("work-2.bwk")
        self.assertEqual(moved.frames[0].pixel(4, 3), WHITE)
        self.assertEqual(moved.name, "moved", "named after its file")


if __name__ == "__main__":
    unittest.main()
