"""The real window under a virtual X server keeps a stroke without waiting for more input.

A stroke is drawn with xdotool, and then nothing happens: the window sleeps, and the work file
must still hold the stroke within a second of the release. The program is then killed with
SIGKILL; started again over the same data folder, it shows the stroke. Several rounds, each
killed at another moment after its stroke.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402
import work_file as wf  # noqa: E402

SCREEN = (720, 1280)
ROUNDS = 5


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=True).stdout


def kept_pixel(path, x, y):
    """The alpha of frame 0's pixel in the kept work, or None while there is no sound file."""
    try:
        work = wf.read(os.path.dirname(path))
        return work.frames[0].pixel(x, y)[3]
    except (OSError, ValueError, IndexError, KeyError, Exception):
        return None


def round_trip(tmp, table, n):
    data = os.path.join(tmp, "data")
    work = os.path.join(data, "work.bwk")
    size = f"{SCREEN[0]}x{SCREEN[1]}"
    app = subprocess.Popen([b.BRACKWEN, "--screen", size, "--data-dir", data, "--no-ads"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "Brackwen").split()[0]
        geo = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        scale = min(ww / SCREEN[0], wh / SCREEN[1])
        ox, oy = wx + (ww - SCREEN[0] * scale) / 2, wy + (wh - SCREEN[1] * scale) / 2
        canvas = b.active(table, "canvas")
        px = canvas[2] / 16

        def point(x, y):
            sx, sy = canvas[0] + (x + 0.5) * px, canvas[1] + (y + 0.5) * px
            return str(int(ox + sx * scale)), str(int(oy + (SCREEN[1] - sy) * scale))

        time.sleep(2.0)  # past the start-up frames
        # Each round draws one pixel of its own, on row n.
        x, y = 2 + n, 4 + n
        xdotool("mousemove", *point(x, y))
        time.sleep(0.15)
        xdotool("mousedown", "1")
        time.sleep(0.2)
        xdotool("mouseup", "1")
        released = time.time()
        # No input from here on: the file must take the stroke by itself.
        while time.time() - released < 3 and kept_pixel(work, x, y) != 255:
            time.sleep(0.01)
        took = time.time() - released
        assert kept_pixel(work, x, y) == 255, f"round {n}: the stroke never reached the file"
        assert took < 1.0, f"round {n}: the stroke reached the file after {took:.2f} s"
        # Killed a little later each round, with nothing more drawn.
        time.sleep(0.1 * n)
        app.send_signal(signal.SIGKILL)
        app.wait(10)
    finally:
        if app.poll() is None:
            app.kill()
    # Started again: every round's stroke is there.
    _, dump, _ = b.run(["--headless", "--screen", size, "--data-dir", data, "--dump-widgets"],
                       "frames 2\n")
    for earlier in range(n + 1):
        assert kept_pixel(work, 2 + earlier, 4 + earlier) == 255, f"round {earlier} was lost"
    return took


def main():
    tmp = tempfile.mkdtemp()
    size = f"{SCREEN[0]}x{SCREEN[1]}"
    _, dump, _ = b.run(["--headless", "--screen", size, "--data-dir", os.path.join(tmp, "probe"),
                        "--dump-widgets"], "frames 1\n")
    table = b.widgets(dump)
    times = [round_trip(tmp, table, n) for n in range(ROUNDS)]
    print("stroke to file: " + ", ".join(f"{t:.2f} s" for t in times) + "; no kill lost it")


if __name__ == "__main__":
    main()
