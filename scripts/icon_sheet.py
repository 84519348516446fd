#!/usr/bin/env python3
"""Draws the icon art of app/icons.cpp as a PNG contact sheet, to look at the set as a whole.

Usage: icon_sheet.py [out.png] [--scale N] [--columns N]
Reads the art and the colours straight from the C++ source, so the sheet is what the program
shows. Each icon sits on the button colour, with its name beneath. Needs Pillow (python3-pil).
"""
import argparse
import pathlib
import re

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parent.parent
BACKGROUND = (20, 21, 25)
BUTTON = (42, 45, 54)
TEXT = (232, 234, 240)


def to_byte(value):
    return round(max(0.0, min(1.0, float(value.rstrip('f')))) * 255)


def load(source):
    consts = {m.group(1): tuple(to_byte(v) for v in m.group(2).split(','))
              for m in re.finditer(r'constexpr Rgba (k\w+)\{([^}]*)\};', source)}
    palette = {m.group(1): consts[m.group(2)]
               for m in re.finditer(r"case '(.)':\s*return (k\w+);", source) if m.group(2) in consts}
    icons = []
    for m in re.finditer(r'const char\* const k(\w+)\[16\] = \{(.*?)\};', source, re.S):
        if m.group(1) != 'Blank':
            icons.append((m.group(1), re.findall(r'"([^"]*)"', m.group(2))))
    return palette, icons


def render(palette, icons, scale, columns):
    pad = 4 * scale
    cell = 16 * scale + 2 * pad
    label = 14
    rows = (len(icons) + columns - 1) // columns
    img = Image.new('RGB', (columns * (cell + 8) + 8, rows * (cell + label + 8) + 8), BACKGROUND)
    draw = ImageDraw.Draw(img)
    for i, (name, art) in enumerate(icons):
        x0 = 8 + (i % columns) * (cell + 8)
        y0 = 8 + (i // columns) * (cell + label + 8)
        draw.rectangle([x0, y0, x0 + cell - 1, y0 + cell - 1], fill=BUTTON)
        for y, row in enumerate(art):
            for x, c in enumerate(row):
                rgba = palette.get(c)
                if rgba and rgba[3] > 0:
                    px, py = x0 + pad + x * scale, y0 + pad + y * scale
                    draw.rectangle([px, py, px + scale - 1, py + scale - 1], fill=rgba[:3])
        draw.text((x0, y0 + cell + 2), name, fill=TEXT)
    return img


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('out', nargs='?', default='icon_sheet.png')
    parser.add_argument('--scale', type=int, default=4)
    parser.add_argument('--columns', type=int, default=8)
    args = parser.parse_args()
    palette, icons = load((ROOT / 'app' / 'icons.cpp').read_text())
    for name, art in icons:
        if len(art) != 16 or any(len(r) != 16 for r in art):
            print(f'{name}: not 16 rows of 16')
        unknown = {c for r in art for c in r if c != '.' and c not in palette}
        if unknown:
            print(f'{name}: unknown characters {sorted(unknown)}')
    render(palette, icons, args.scale, args.columns).save(args.out)
    print(f'{len(icons)} icons -> {args.out}')


if __name__ == '__main__':
    main()
