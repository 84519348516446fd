"""The real window under a virtual X server: it opens, and answers the mouse.

Runs brackwen in a window, clicks a swatch and a menu button with xdotool and checks the
results in screenshots of the X screen.
"""

import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(__file__))
import brackwen_e2e as b  # noqa: E402

SCREEN = (1080, 2400)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=True).stdout


def grab(path):
    subprocess.run(["import", "-window", "root", path], check=True, capture_output=True)
    return b.open_image(path)


def main():
    # Mouse mode, then touch mode, where the desktop's mouse acts as a finger.
    for touch in (False, True):
        check_window(touch)
        print(f"window smoke test passed ({'touch' if touch else 'mouse'} mode)")
    check_wide_window()
    print("window smoke test passed (a screen wider than tall)")


def check_wide_window():
    """A screen on its side shows its column with the theme's background beside it, as the
    headless screenshot of the same screen does, not black."""
    tmp = tempfile.mkdtemp()
    data = os.path.join(tmp, "data")
    size = "2400x1080"
    headless = os.path.join(tmp, "headless.png")
    b.run(["--headless", "--screen", size, "--data-dir", data, "--screenshot", headless],
          "frames 1\n")
    side = b.open_image(headless).getpixel((40, 540))[:3]
    app = subprocess.Popen([b.BRACKWEN, "--screen", size, "--data-dir", data, "--no-ads"],
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "Brackwen").split()[0]
        geo = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        time.sleep(2.5)
        shot = grab(os.path.join(tmp, "shot.png"))
        for fx in (0.04, 0.96):
            seen = shot.getpixel((int(wx + fx * ww), int(wy + wh / 2)))[:3]
            assert seen == side, f"beside the column at {fx:.2f} of the width: {seen}, not {side}"
        assert side != (0, 0, 0), "the theme's background is not black"
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()


def check_window(touch):
    tmp = tempfile.mkdtemp()
    data = os.path.join(tmp, "data")
    size = f"{SCREEN[0]}x{SCREEN[1]}"
    _, dump, _ = b.run(["--headless", "--screen", size, "--data-dir", data, "--dump-widgets"], "frames 1\n")
    table = b.widgets(dump)

    app = subprocess.Popen([b.BRACKWEN, "--screen", size, "--data-dir", data, "--no-ads"]
                           + (["--touch"] if touch else []),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        window = xdotool("search", "--sync", "--onlyvisible", "--name", "Brackwen").split()[0]
        geo = dict(line.split("=") for line in xdotool("getwindowgeometry", "--shell", window).split())
        wx, wy, ww, wh = (int(geo[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        scale = min(ww / SCREEN[0], wh / SCREEN[1])
        ox, oy = wx + (ww - SCREEN[0] * scale) / 2, wy + (wh - SCREEN[1] * scale) / 2

        def to_x(x, y):
            """Screen-from-bottom-left of the simulated device to X root coordinates."""
            return ox + x * scale, oy + (SCREEN[1] - y) * scale

        def click(name):
            x, y = to_x(*b.center(b.active(table, name)))
            xdotool("mousemove", str(int(x)), str(int(y)))
            time.sleep(0.15)
            xdotool("click", "1")
            time.sleep(0.6)

        def sample(image, x, y):
            X, Y = to_x(x, y)
            return image.getpixel((int(X), int(Y)))[:3]

        def ring_above(image, i):
            x, y, w, h, _ = b.active(table, f"swatch.{i}")
            return sum(sample(image, x + w / 2, y + h + 6))

        time.sleep(2.5)  # well past the 50 start-up frames
        shot = os.path.join(tmp, "shot.png")
        before = grab(shot)
        assert ring_above(before, 17) > 500, "white is marked at start"
        assert ring_above(before, 3) < 200, "swatch 3 is not marked yet"

        click("swatch.3")
        after = grab(shot)
        assert ring_above(after, 3) > 500, "a click on swatch 3 selects it"
        assert ring_above(after, 17) < 200, "white is no longer marked"

        canvas = b.active(table, "canvas")
        cx, cy = canvas[0] + canvas[2] / 2 + 20, canvas[1] + canvas[3] / 2 + 20
        checker = sample(after, cx, cy)
        click("open.color")
        opened = sample(grab(shot), cx, cy)
        assert opened != checker, f"the colour menu covers the canvas ({opened} vs {checker})"
        click("open.color")
        closed = sample(grab(shot), cx, cy)
        assert closed == checker, f"a second click closes it ({closed} vs {checker})"

        # Drawing with the mouse paints in the chosen colour, and undo takes the stroke back.
        px = canvas[2] / 16
        def canvas_point(x, y):
            return to_x(canvas[0] + (x + 0.5) * px, canvas[1] + (y + 0.5) * px)
        start, end = canvas_point(3, 3), canvas_point(9, 3)
        xdotool("mousemove", str(int(start[0])), str(int(start[1])))
        time.sleep(0.15)
        xdotool("mousedown", "1")
        time.sleep(0.3)
        for i in range(1, 7):
            x = start[0] + (end[0] - start[0]) * i / 6
            xdotool("mousemove", str(int(x)), str(int(start[1])))
            time.sleep(0.05)
        xdotool("mouseup", "1")
        time.sleep(0.5)
        drawn = grab(shot)
        mid = (canvas[0] + 6.5 * px, canvas[1] + 3.5 * px)
        painted = sample(drawn, *mid)
        assert painted == (255, 102, 112), f"the stroke is painted in swatch 3's colour: {painted}"
        click("undo")
        undone = sample(grab(shot), *mid)
        assert undone != painted and max(undone) < 90, f"undo takes the stroke back: {undone}"
    finally:
        app.terminate()
        try:
            app.wait(10)
        except subprocess.TimeoutExpired:
            app.kill()
    if app.returncode not in (0, -15):
        err = app.stderr.read().decode(errors="replace")
        raise SystemExit(f"brackwen exited with {app.returncode}: {err}")


if __name__ == "__main__":
    main()
