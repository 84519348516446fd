"""Shared helpers for the end-to-end tests: run the built program, read its pictures."""

import os
import subprocess
import tempfile

from PIL import Image

BRACKWEN = os.environ.get("BRACKWEN", "build/brackwen")


def run(args, script=None, expect_ok=True, timeout=120):
    """Runs brackwen with args (and a script text); returns (returncode, stdout, stderr)."""
    args = list(args)
    tmp = None
    if script is not None:
        tmp = tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False)
        tmp.write(script)
        tmp.close()
        args += ["--script", tmp.name]
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    p = subprocess.run([BRACKWEN] + args, capture_output=True, text=True, timeout=timeout, env=env)
    if tmp:
        os.unlink(tmp.name)
    if expect_ok and p.returncode != 0:
        raise AssertionError(f"brackwen {args} failed ({p.returncode}): {p.stderr}")
    return p.returncode, p.stdout, p.stderr


def widgets(dump):
    """Parses --dump-widgets output: name -> list of (x, y, w, h, states)."""
    out = {}
    for line in dump.splitlines():
        if line.startswith("text: "):
            continue
        parts = line.split()
        name, x, y, w, h = parts[0], *map(float, parts[1:5])
        out.setdefault(name, []).append((x, y, w, h, parts[5:]))
    return out


def texts(dump):
    """Parses --dump-text output: name -> the text it shows."""
    out = {}
    for line in dump.splitlines():
        if line.startswith("text: "):
            name, _, text = line[len("text: "):].partition(" ")
            out[name] = text
    return out


def shown(table, name):
    """Whether a widget of that name is shown."""
    return any(e[4][0] == "active" for e in table.get(name, []))


def active(table, name):
    """The active widget of that name."""
    for entry in table[name]:
        if entry[4][0] == "active":
            return entry
    raise AssertionError(f"{name} is not active")


def pixel(image, x, y):
    """The pixel at screen position (x, y) from the bottom-left corner."""
    return image.getpixel((int(x), image.height - 1 - int(y)))[:3]


def center(entry):
    x, y, w, h, _ = entry
    return x + w / 2, y + h / 2


def open_image(path):
    return Image.open(path).convert("RGBA")
