#!/usr/bin/env bash
# Builds the fuzzers of the picture decoder, of the readers of GIFs and sheets that bring frames
# in, of the work file's reader and of the palette files' readers in build-fuzz/ and runs each for
# $1 seconds (default 60) over a seed corpus made here and now: small pictures, GIFs, sheets' JSON,
# work files written after docs/work-file.md, and palette files. Exits non-zero when a fuzzer
# finds a crash, a leak, a hang or a broken promise; the input that did it is kept under build-fuzz/artifacts/.
set -euo pipefail

seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
    echo "usage: $0 [seconds]" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
python=/usr/bin/python3

missing=()
for package in clang libclang-rt-14-dev python3-pil; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    echo "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
seeds="$work/seeds"
corpus="$work/corpus"
work_seeds="$work/work-seeds"
work_corpus="$work/work-corpus"
journal_seeds="$work/journal-seeds"
journal_corpus="$work/journal-corpus"
gif_seeds="$work/gif-seeds"
gif_corpus="$work/gif-corpus"
sheet_seeds="$work/sheet-seeds"
sheet_corpus="$work/sheet-corpus"
palette_seeds="$work/palette-seeds"
palette_corpus="$work/palette-corpus"
mkdir -p "$seeds" "$corpus" "$work_seeds" "$work_corpus" "$journal_seeds" "$journal_corpus" \
    "$gif_seeds" "$gif_corpus" "$sheet_seeds" "$sheet_corpus" "$palette_seeds" "$palette_corpus" \
    "$build/artifacts"

# Small pictures of every kind the decoder meets: PNG colour types and depths, palettes with
# transparency, JPEG baseline, progressive, greyscale, CMYK and with metadata segments.
"$python" - "$seeds" <<'PY'
import sys
from PIL import Image

out = sys.argv[1]

def picture(mode, size, alpha=False):
    im = Image.new("RGBA" if alpha else "RGB", size)
    w, h = size
    im.putdata([((x * 37) % 256, (y * 53) % 256, ((x ^ y) * 29) % 256, (x * y) % 256)
                if alpha else ((x * 37) % 256, (y * 53) % 256, ((x ^ y) * 29) % 256)
                for y in range(h) for x in range(w)])
    return im.convert(mode) if mode not in ("RGB", "RGBA") else im

picture("RGBA", (8, 8), alpha=True).save(f"{out}/rgba.png")
picture("RGB", (13, 7)).save(f"{out}/rgb.png")
picture("L", (9, 9)).save(f"{out}/grey.png")
picture("LA", (6, 5), alpha=True).save(f"{out}/grey_alpha.png")
picture("1", (17, 3)).save(f"{out}/bits.png")
picture("I", (5, 5)).save(f"{out}/grey16.png")
pal = picture("RGBA", (10, 10), alpha=True).quantize(colors=16)
pal.save(f"{out}/palette.png", transparency=0)
picture("RGB", (4, 4)).quantize(colors=4).save(f"{out}/palette2.png", bits=2)

from PIL import PngImagePlugin
info = PngImagePlugin.PngInfo()
info.add_text("Comment", "a comment")
info.add_text("Title", "compressed " * 20, zip=True)
info.add_itxt("Author", "Åsa", lang="sv")
picture("RGBA", (7, 7), alpha=True).save(f"{out}/chunks.png", pnginfo=info, dpi=(72, 72))

rgb = picture("RGB", (24, 16))
rgb.save(f"{out}/baseline.jpg", quality=75)
rgb.save(f"{out}/full_chroma.jpg", quality=95, subsampling=0)
rgb.save(f"{out}/progressive.jpg", quality=80, progressive=True)
rgb.save(f"{out}/optimized.jpg", quality=60, optimize=True)
rgb.save(f"{out}/exif.jpg", quality=70, exif=b"Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08\x00\x00")
picture("L", (16, 9)).save(f"{out}/grey.jpg", quality=85)
picture("CMYK", (8, 8)).save(f"{out}/cmyk.jpg", quality=90)

# Large ones, past 64 KB, where bounded decoding matters: pictures of the largest importable
# size, big chunks before the pixels, image data that inflates far past its rows, and stray bytes
# a JPEG decoder steps over.
import random, struct, zlib
rng = random.Random(11)
noise = Image.frombytes("RGBA", (256, 256), bytes(rng.getrandbits(8) for _ in range(256 * 256 * 4)))
noise.save(f"{out}/noise_256.png")
noise.convert("RGB").save(f"{out}/noise_256_progressive.jpg", quality=95, progressive=True)
noise.convert("RGB").save(f"{out}/noise_256.jpg", quality=100, subsampling=0)
big = PngImagePlugin.PngInfo()
big.add_text("Comment", "".join(chr(rng.randrange(32, 127)) for _ in range(100000)))
picture("RGBA", (16, 16), alpha=True).save(f"{out}/big_text.png", pnginfo=big)

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(width, height, chunks, interlace=0):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, interlace)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunks + chunk(b"IEND", b"")

# 64 x 64 whose image data inflates to 64 MB of zeros, in one IDAT and split in many.
bomb = zlib.compress(bytes(64 << 20), 9)
open(f"{out}/bomb.png", "wb").write(png(64, 64, chunk(b"IDAT", bomb)))
open(f"{out}/bomb_interlaced.png", "wb").write(png(64, 64, chunk(b"IDAT", bomb), 1))
split = b"".join(chunk(b"IDAT", bomb[i:i + 1000]) for i in range(0, len(bomb), 1000))
open(f"{out}/bomb_split.png", "wb").write(png(64, 64, split))

jpeg = open(f"{out}/baseline.jpg", "rb").read()
sos = jpeg.index(b"\xff\xda")
open(f"{out}/stray_bytes.jpg", "wb").write(jpeg[:sos] + bytes(100000) + jpeg[sos:])

# GIFs, whose first frame the decoder gives: still, animated, see-through, interlaced.
frames = [picture("RGBA", (12, 9), alpha=True).rotate(90 * k).quantize(colors=32) for k in range(4)]
frames[0].save(f"{out}/still.gif")
frames[0].save(f"{out}/anim.gif", save_all=True, append_images=frames[1:], duration=[100, 250, 40, 70],
               loop=0, disposal=2, transparency=0)
frames[0].save(f"{out}/interlaced.gif", interlace=True)
PY

# The GIF reader's own seeds: animations with every disposal, local tables and odd delays.
"$python" - "$gif_seeds" "$seeds" <<'PY'
import shutil, sys
from PIL import Image
out, pictures = sys.argv[1], sys.argv[2]
for name in ("still.gif", "anim.gif", "interlaced.gif"):
    shutil.copy(f"{pictures}/{name}", f"{out}/{name}")
base = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
frames = []
for k in range(5):
    im = base.copy()
    for i in range(16):
        im.putpixel(((i + k) % 16, i), (40 * k, 255 - 40 * k, 90, 255))
    frames.append(im)
for disposal in (0, 1, 2, 3):
    frames[0].save(f"{out}/disposal{disposal}.gif", save_all=True, append_images=frames[1:],
                   duration=[0, 10, 20, 990, 50000], disposal=disposal, optimize=False)
PY

# Sheets' JSON in both forms, with tags and scales, for a sheet picture of 64 x 32.
"$python" - "$sheet_seeds" <<'PY'
import json, sys
out = sys.argv[1]
def entry(i, w=16, h=16, scale=1):
    return {"frame": {"x": 16 * i, "y": 0, "w": w * scale, "h": h * scale}, "rotated": False,
            "trimmed": False, "spriteSourceSize": {"x": 0, "y": 0, "w": w, "h": h},
            "sourceSize": {"w": w, "h": h}, "duration": 100 + 50 * i}
tags = [{"name": "walk", "from": 0, "to": 2, "direction": "pingpong"},
        {"name": "idle", "from": 3, "to": 3, "direction": "reverse"}]
meta = {"app": "Brackwen", "image": "fuzz.png", "format": "RGBA8888", "size": {"w": 64, "h": 32},
        "scale": "1", "frameTags": tags}
frames = [dict(entry(i), filename=f"cat_{i:03d}") for i in range(4)]
json.dump({"frames": frames, "meta": meta}, open(f"{out}/array.json", "w"))
json.dump({"frames": {f"cat_{i:03d}": entry(i) for i in range(4)}, "meta": meta},
          open(f"{out}/hash.json", "w"), indent=1)
scaled = dict(meta, scale="2")
json.dump({"frames": [entry(0, 8, 8, 2), entry(1, 8, 8, 2)], "meta": scaled},
          open(f"{out}/scaled.json", "w"))
json.dump({"frames": [entry(0)], "meta": {"scale": 1}}, open(f"{out}/plain.json", "w"))
PY

# ImageMagick, where it is installed, adds the kinds PIL does not write.
if command -v convert >/dev/null 2>&1; then
    convert -size 9x7 gradient:red-blue -depth 16 "PNG64:$seeds/rgba16.png" 2>/dev/null || true
    convert -size 11x6 gradient:white-black -interlace PNG "PNG24:$seeds/interlaced.png" 2>/dev/null || true
    convert -size 256x256 xc: +noise Random -interlace PNG "PNG32:$seeds/noise_256_interlaced.png" 2>/dev/null || true
fi
largest=$(find "$seeds" -type f -printf '%s\n' | sort -n | tail -1)
echo "seed corpus: $(ls "$seeds" | wc -l) pictures, the largest $largest bytes"

# Work files of every shape the reader meets: one tiny frame, several sizes and layers, hidden
# layers, a copy buffer, pixels that pack as runs and as literal stretches.
"$python" - "$work_seeds" "$root/tests" "$journal_seeds" <<'PY'
import random
import sys

sys.path.insert(0, sys.argv[2])
import work_file as wf

out = sys.argv[1]
rng = random.Random(7)

def pixels(w, h, kind):
    if kind == "clear":
        return bytes(w * h * 4)
    if kind == "noise":
        return bytes(rng.randrange(256) for _ in range(w * h * 4))
    return b"".join(bytes((x * 40 % 256, y * 30 % 256, 200, 255 if (x + y) % 3 else 0))
                    for y in range(h) for x in range(w))

def work(frames, copy=None, **settings):
    w = wf.Work()
    w.colors = [(i / 19, 0.5, 1 - i / 19, 1.0) for i in range(20)]
    w.tools = {"pencil": [3.0], "eraser": [0.0], "dropper": [], "line": [7.0]}
    for name, value in settings.items():
        setattr(w, name, value)
    w.frames = frames
    w.copy = copy
    return w

seeds = {
    "tiny": work([wf.Frame(1, 1, {0: wf.Layer(pixels(1, 1, "art"))}, blank=True)]),
    "start": work([wf.Frame(16, 16, {0: wf.Layer(pixels(16, 16, "clear"))}, blank=True)]),
    "frames": work([wf.Frame(16, 16, {0: wf.Layer(pixels(16, 16, "art"))}),
                    wf.Frame(7, 3, {0: wf.Layer(pixels(7, 3, "noise"))}),
                    wf.Frame(32, 8, {0: wf.Layer(pixels(32, 8, "art")),
                                     3: wf.Layer(pixels(32, 8, "noise"), visible=False)})],
                   current_frame=2, current_tool="paste", previous_tool="copy", swatch=3,
                   timing=250, grid=False, onion=True),
    "version1": work([wf.Frame(16, 16, {0: wf.Layer(pixels(16, 16, "art"))}),
                      wf.Frame(5, 9, {0: wf.Layer(pixels(5, 9, "noise"))})],
                     version=1, current_frame=1, current_tool="line", timing=40),
    "palette": work([wf.Frame(8, 8, {0: wf.Layer(pixels(8, 8, "art"))})],
                    colors=[(i / 255, 1 - i / 255, 0.5, 1.0) for i in range(256)], swatch=255,
                    current_layer=4,
                    layers=[wf.LayerInfo(f"Ink {k}", k % 2 == 0, k % 3 == 0, k * 11)
                            for k in range(10)]),
    "copy": work([wf.Frame(8, 8, {0: wf.Layer(pixels(8, 8, "art"))})],
                 copy=(3, 2, pixels(3, 2, "noise"))),
    "layers": work([wf.Frame(4, 4, {k: wf.Layer(pixels(4, 4, "art"), visible=k % 2 == 0)
                                    for k in range(10)})]),
    "times_and_tags": work([wf.Frame(8, 8, {0: wf.Layer(pixels(8, 8, "art"))}, duration=40),
                            wf.Frame(8, 8, {0: wf.Layer(pixels(8, 8, "noise"))}, duration=9999),
                            wf.Frame(3, 5, {0: wf.Layer(pixels(3, 5, "art"))}, duration=1)],
                           name="cat \u00c5", current_tag=1,
                           tags=[wf.Tag("walk", 0, 1, wf.Tag.PING_PONG), wf.Tag("", 2, 2, 1)]),
    "version2": work([wf.Frame(16, 16, {0: wf.Layer(pixels(16, 16, "art"))}),
                      wf.Frame(6, 2, {0: wf.Layer(pixels(6, 2, "noise"))})],
                     version=2, timing=330),
}
for name, w in seeds.items():
    with open(f"{out}/{name}.bwk", "wb") as f:
        f.write(wf.encode(w))

# The journal fuzzer's inputs: the work file's length, the file, then a journal after it.
import struct
journals = sys.argv[3]
for name, w in seeds.items():
    if w.version < 2:
        continue
    base = wf.encode(w)
    later = work([wf.Frame(f.width, f.height, {k: wf.Layer(pixels(f.width, f.height, "noise"))
                                               for k in f.layers}, duration=123)
                  for f in w.frames],
                 copy=w.copy, current_frame=0, timing=77, tags=w.tags)
    journal = wf.encode_journal(base, [later, w], keep_first=True)
    with open(f"{journals}/{name}.in", "wb") as f:
        f.write(struct.pack("<I", len(base)) + base + journal)
PY
echo "work seed corpus: $(ls "$work_seeds" | wc -l) files, journals: $(ls "$journal_seeds" | wc -l)"

# Palette files as other programs write them: GIMP's with names, comments, tabs, CRLF and RGBA
# channels, JASC's, .hex lists, and the longest a palette may be.
"$python" - "$palette_seeds" <<'PY'
import sys

out = sys.argv[1]
colors = [((i * 37) % 256, (i * 91) % 256, (255 - i) % 256) for i in range(256)]

def gimp(n, rgba=False, end="\n", name=True):
    lines = ["GIMP Palette"] + (["Name: seed", "Columns: 8"] if name else []) + ["# a comment"]
    if rgba:
        lines.append("Channels: RGBA")
    for i, (r, g, b) in enumerate(colors[:n]):
        lines.append(f"{r:3d} {g:3d} {b:3d}" + (f" {i % 256:3d}" if rgba else "") + f"\tcolour {i}")
    return end.join(lines) + end

files = {
    "small.gpl": gimp(4),
    "crlf.gpl": gimp(16, end="\r\n"),
    "rgba.gpl": gimp(8, rgba=True),
    "noname.gpl": gimp(3, name=False),
    "full.gpl": gimp(256),
    "jasc.pal": "JASC-PAL\r\n0100\r\n4\r\n" + "".join(f"{r} {g} {b}\r\n" for r, g, b in colors[:4]),
    "jasc_full.pal": "JASC-PAL\n0100\n256\n" + "".join(f"{r} {g} {b}\n" for r, g, b in colors),
    "list.hex": "".join(f"{r:02x}{g:02x}{b:02x}\n" for r, g, b in colors[:32]),
    "alpha.hex": "#FF000080\n#00ff00\n",
    "typed.txt": "#3a7BD5",
}
for name, text in files.items():
    with open(f"{out}/{name}", "w", newline="") as f:
        f.write(text)
PY
echo "palette seed corpus: $(ls "$palette_seeds" | wc -l) files"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRACKWEN_FUZZ=ON -DBRACKWEN_BENCHMARKS=OFF >"$work/configure.log" ||
    { cat "$work/configure.log" >&2; exit 1; }
cmake --build "$build" --target decode_fuzzer gif_fuzzer sheet_fuzzer work_file_fuzzer \
    work_journal_fuzzer palette_fuzzer

# Inputs up to 512 KiB, mutated at full length from the start (len_control=0): the large seeds
# stay large, past the 64 KB where the decoders' bounds are tested.
"$build/fuzz/decode_fuzzer" \
    -max_total_time="$seconds" -max_len=524288 -len_control=0 -rss_limit_mb=1024 -timeout=10 \
    -dict="$root/fuzz/picture.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$corpus" "$seeds"

# The GIFs and sheets that bring frames in; the sheet fuzzer's inputs are the JSON.
"$build/fuzz/gif_fuzzer" \
    -max_total_time="$seconds" -max_len=131072 -rss_limit_mb=1024 -timeout=10 \
    -artifact_prefix="$build/artifacts/gif-" -print_final_stats=1 \
    "$gif_corpus" "$gif_seeds"

"$build/fuzz/sheet_fuzzer" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
    -dict="$root/fuzz/sheet.dict" -artifact_prefix="$build/artifacts/sheet-" -print_final_stats=1 \
    "$sheet_corpus" "$sheet_seeds"

"$build/fuzz/work_file_fuzzer" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
    -artifact_prefix="$build/artifacts/work-" -print_final_stats=1 \
    "$work_corpus" "$work_seeds"

"$build/fuzz/work_journal_fuzzer" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
    -artifact_prefix="$build/artifacts/journal-" -print_final_stats=1 \
    "$journal_corpus" "$journal_seeds"

"$build/fuzz/palette_fuzzer" \
    -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=1024 -timeout=10 \
    -dict="$root/fuzz/palette.dict" -artifact_prefix="$build/artifacts/palette-" \
    -print_final_stats=1 "$palette_corpus" "$palette_seeds"
