#!/usr/bin/env python3
"""Memory of a headless screenshot with the canvas zoomed all the way in, beside the same run at
rest: nothing the renderer makes may grow with the zoom.

Each case runs `brackwen --headless --screenshot` twice, once at rest and once after 45 wheel
notches over the middle of the canvas (1.1 to the 45th, 73 times the fit, before the zoom's
bound), and reports the peak resident memory of both, and (when strace is installed) the
largest single anonymous mapping each asked for, as a ratio to the run at rest. The screens are
the phone (1080x2400, the 16 x 16 frame of a new work) and the tablet (1536x2048, a 256 x 256
frame from the new-image menu).

Usage: bench/zoom_memory.py [--build build]
"""

import argparse
import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAPPING = re.compile(r"mmap\(NULL, (\d+), [^,]+, MAP_PRIVATE\|MAP_ANONYMOUS")


def script(screen, frame, notches):
    w, h = screen
    lines = ["frames 60"]
    if frame:
        lines += ["tap open.new", "tap new.width", "type %d" % frame, "frames 1",
                  "tap new.height", "type %d" % frame, "frames 1", "tap new.create", "frames 12"]
    # The canvas's middle: 460 of 720 units up.
    for _ in range(notches):
        lines += ["wheel %d %d 1" % (w // 2, round(460 * w / 720)), "frames 1"]
    return "\n".join(lines + ["frames 2"]) + "\n"


def run(binary, screen, frame, notches, trace):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "zoom.txt")
        with open(path, "w") as f:
            f.write(script(screen, frame, notches))
        args = [binary, "--headless", "--screen", "%dx%d" % screen, "--data-dir",
                os.path.join(tmp, "data"), "--script", path, "--screenshot",
                os.path.join(tmp, "shot.png")]
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        largest = None
        if trace:
            log = os.path.join(tmp, "trace")
            args = ["strace", "-f", "-qq", "-e", "trace=mmap", "-o", log] + args
        proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        if trace:
            with open(log) as f:
                sizes = [int(m.group(1)) for m in MAPPING.finditer(f.read())]
            largest = max(sizes) if sizes else 0
        return os.waitstatus_to_exitcode(status), usage.ru_maxrss * 1024, largest


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--build", default=os.path.join(ROOT, "build"))
    a = p.parse_args()
    binary = os.path.join(a.build, "brackwen")
    trace = shutil.which("strace") is not None
    if not trace:
        print("strace is not installed: peak resident memory only")
    worst = 0.0
    for name, screen, frame in (("phone 16x16", (1080, 2400), 0),
                                ("tablet 256x256", (1536, 2048), 256)):
        rest = run(binary, screen, frame, 0, trace)
        zoomed = run(binary, screen, frame, 45, trace)
        if rest[0] != 0 or zoomed[0] != 0:
            print("%s: the program failed (exit %d at rest, %d zoomed)" % (name, rest[0], zoomed[0]))
            return 1
        ratio = zoomed[1] / rest[1]
        worst = max(worst, ratio)
        line = "%-15s peak resident %6.1f MB at rest, %6.1f MB zoomed: %.2f x" % (
            name, rest[1] / 2**20, zoomed[1] / 2**20, ratio)
        if trace:
            mapped = zoomed[2] / max(rest[2], 1)
            worst = max(worst, mapped)
            line += "; largest mapping %.1f MB at rest, %.1f MB zoomed: %.2f x" % (
                rest[2] / 2**20, zoomed[2] / 2**20, mapped)
        print(line)
    print("worst ratio to the run at rest: %.2f (goal: at most 1.5)" % worst)
    return 0 if worst <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
