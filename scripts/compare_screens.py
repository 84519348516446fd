#!/usr/bin/env python3
"""Compares what two builds show: the widget list and the screenshot of the editing screen and of
every menu, on the five screens, with and without a density.

    scripts/compare_screens.py [--base-rev REV | --base-bin PATH] [--new-bin PATH] [--out DIR]
                               [--new-names REGEX]

Without --base-bin, the commit REV (default main) is exported and built into DIR/base-build. Both
programs run the same scripts headless; the dumps must be identical line for line and the
screenshots identical byte for byte (when they are not, PIL, if present, counts the pixels that
differ). With --new-names, the widgets the new build adds (names matching REGEX from the start)
are left out of its dumps, and the screenshots are compared outside the rectangles where the new
build shows them (with PIL). Exits non-zero when anything differs."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

SCREENS = [
    ("1080x2400", "2.625"),
    ("720x1280", "2"),
    ("1600x2560", "2"),
    ("1536x2048", "2"),
    ("480x800", "1.5"),
]

MENU_BUTTONS = ["open.color", "open.new", "open.animation", "open.save", "open.files",
                "open.layers"]


def run(binary, screen, density, touch, script, out_png, data_dir, env_extra=None):
    args = [binary, "--headless", "--screen", screen, "--data-dir", data_dir,
            "--screenshot", out_png, "--dump-widgets"]
    if density:
        args += ["--density", density]
    if touch:
        args.append("--touch")
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(script)
        script_path = f.name
    try:
        env = dict(os.environ, SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy", **(env_extra or {}))
        p = subprocess.run(args + ["--script", script_path], capture_output=True, text=True,
                           timeout=300, env=env)
    finally:
        os.unlink(script_path)
    return p.returncode, p.stdout, p.stderr


def listed_names(dump):
    return {line.split()[0] for line in dump.splitlines() if line.split()}


def active_names(dump):
    names = set()
    for line in dump.splitlines():
        parts = line.split()
        if len(parts) >= 6 and parts[5] == "active":
            names.add(parts[0])
    return names


def scenarios(edit_dump):
    """The scripts to run on one screen, from what its editing screen shows: (name, script,
    environment)."""
    shown = active_names(edit_dump)
    listed = listed_names(edit_dump)
    out = [("edit", "frames 2\n"), ("diagnostics", "frames 2\n", {"BRACKWEN_DIAGNOSTICS": "1"})]
    for button in MENU_BUTTONS:
        if button in shown:
            out.append((button, f"tap {button}\nframes 20\n"))
        elif "open.more" in shown and button in listed:
            out.append((button, f"tap open.more\nframes 4\ntap {button}\nframes 20\n"))
    if "open.more" in shown:
        out.append(("open.more", "tap open.more\nframes 20\n"))
    if "palette.page" in shown:
        out.append(("palette.page", "tap palette.page\nframes 4\n"))
    out.append(("toolsettings", "hold tool.0 30\nframes 20\n"))
    # Another tool, colour and frame: the markers and the frame counter move.
    out.append(("selected", "tap tool.4\nframes 4\ntap swatch.3\nframes 12\n"
                            "tap swatch.12\nframes 12\ntap frame.prev\nframes 4\n"))
    add_frame = "tap open.animation\nframes 20\ntap anim.new\nframes 4\ntap anim.close\nframes 20\n"
    if "open.animation" not in shown and "open.more" in shown:
        add_frame = "tap open.more\nframes 4\n" + add_frame
    out.append(("two-frames", add_frame + "tap frame.prev\nframes 4\n"))
    return out


def new_widgets(dump, pattern, base_dump):
    """The new build's dump without the widgets it adds (those matching the pattern that the
    base does not have), and the rectangles where those show (screen pixels from the bottom
    left)."""
    kept, shown = [], []
    base = listed_names(base_dump)
    for line in dump.splitlines():
        parts = line.split()
        if pattern and pattern.match(parts[0]) and parts[0] not in base:
            if len(parts) >= 6 and parts[5] == "active":
                shown.append(tuple(map(float, parts[1:5])))
            continue
        kept.append(line)
    return "\n".join(kept) + ("\n" if kept else ""), shown


def pixel_difference(a, b, masks=()):
    try:
        from PIL import Image, ImageChops, ImageDraw
    except ImportError:
        return "the files differ (PIL is not installed to count pixels)"
    ia, ib = Image.open(a).convert("RGBA"), Image.open(b).convert("RGBA")
    if ia.size != ib.size:
        return f"sizes differ: {ia.size} and {ib.size}"
    for x, y, w, h in masks:
        box = (x - 1, ia.height - y - h - 1, x + w + 1, ia.height - y + 1)
        for image in (ia, ib):
            ImageDraw.Draw(image).rectangle(box, fill=(0, 0, 0, 0))
    # Each channel on its own: an RGBA image's getbbox looks only at alpha, which two opaque
    # screenshots share whatever their colours.
    box = None
    for band in ImageChops.difference(ia, ib).split():
        b_ = band.getbbox()
        if b_:
            box = b_ if box is None else (min(box[0], b_[0]), min(box[1], b_[1]),
                                          max(box[2], b_[2]), max(box[3], b_[3]))
    if box is None:
        return None  # same pixels, different bytes
    return f"pixels differ within {box}"


def fresh_data(out):
    """An empty data folder, at the same path for both programs: the file browser shows it."""
    data = os.path.join(out, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    return data


def build_base(rev, out):
    src = os.path.join(out, "base-src")
    build = os.path.join(out, "base-build")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(src)
    archive = subprocess.run(["git", "-C", ROOT, "archive", rev], check=True,
                             capture_output=True).stdout
    subprocess.run(["tar", "-x", "-C", src], input=archive, check=True)
    gen = ["-G", "Ninja"] if shutil.which("ninja") else []
    subprocess.run(["cmake", "-S", src, "-B", build, *gen, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DBRACKWEN_BENCHMARKS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "-j8", "--target", "brackwen"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(build, "brackwen")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--base-rev", default="main")
    ap.add_argument("--base-bin")
    ap.add_argument("--new-bin", default=os.path.join(ROOT, "build", "brackwen"))
    ap.add_argument("--out", default=os.path.join(ROOT, "build", "compare-screens"))
    ap.add_argument("--new-names", help="names of the widgets the new build adds (a regular "
                    "expression matched from the start)")
    a = ap.parse_args()
    added = re.compile(a.new_names) if a.new_names else None
    os.makedirs(a.out, exist_ok=True)
    base = a.base_bin or build_base(a.base_rev, a.out)

    cases = differences = 0
    for screen, dp in SCREENS:
        for density in (None, dp):
            for touch in (False, True):
                tag = f"{screen}" + (f"@{density}" if density else "") + ("-touch" if touch else "")
                _, edit_dump, _ = run(base, screen, density, touch, "frames 2\n",
                                      os.path.join(a.out, "probe.png"), fresh_data(a.out))
                for name, script, *env in scenarios(edit_dump):
                    cases += 1
                    results = []
                    for side, binary in (("base", base), ("new", a.new_bin)):
                        png = os.path.join(a.out, f"{tag}-{name}-{side}.png")
                        code, dump, err = run(binary, screen, density, touch, script, png,
                                              fresh_data(a.out), env[0] if env else None)
                        results.append((code, dump, err, png))
                    (c0, d0, e0, p0), (c1, d1, e1, p1) = results
                    d1, masks = new_widgets(d1, added, d0)
                    problems = []
                    if c0 != 0 or c1 != 0:
                        problems.append(f"exit codes {c0} and {c1}: {e0.strip()} | {e1.strip()}")
                    if d0 != d1:
                        l0, l1 = d0.splitlines(), d1.splitlines()
                        first = next((i for i, (x, y) in enumerate(zip(l0, l1)) if x != y),
                                     min(len(l0), len(l1)))
                        problems.append(f"dumps differ ({len(l0)} and {len(l1)} lines) at line "
                                        f"{first + 1}: {l0[first:first + 1]} / {l1[first:first + 1]}")
                    if os.path.exists(p0) and os.path.exists(p1):
                        with open(p0, "rb") as f0, open(p1, "rb") as f1:
                            if f0.read() != f1.read():
                                why = pixel_difference(p0, p1, masks)
                                if why:
                                    problems.append("screenshots: " + why)
                    else:
                        problems.append("a screenshot is missing")
                    if problems:
                        differences += 1
                        print(f"DIFFERENT {tag} {name}: " + "; ".join(problems))
                    else:
                        os.remove(p0)
                        os.remove(p1)
                        print(f"same      {tag} {name} ({len(d1.splitlines())} widgets)")
    print(f"{cases} cases, {differences} different")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
