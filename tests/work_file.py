"""The work file as docs/work-file.md describes it, read and written independently of the program.

The end-to-end tests read what the program kept with it; the fuzzing script writes its seeds with
it. Pixels are bytes objects of RGBA rows, bottom row first, as the file holds them.
"""

import struct
import zlib

SIGNATURE = b"\x89BWK\r\n\x1a\n"
VERSION = 1
HEADER = 24


class Layer:
    def __init__(self, pixels, visible=True):
        self.pixels = pixels
        self.visible = visible


class Frame:
    def __init__(self, width, height, layers, blank=False):
        self.width, self.height = width, height
        self.layers = layers  # slot -> Layer
        self.blank = blank

    def pixel(self, x, y, slot=0):
        at = (y * self.width + x) * 4
        return tuple(self.layers[slot].pixels[at:at + 4])


class Work:
    def __init__(self):
        self.frames = []
        self.current_frame = 0
        self.current_tool = 0
        self.previous_tool = 0
        self.swatch = 17
        self.timing = 100
        self.grid = True
        self.onion = False
        self.colors = [(0.0, 0.0, 0.0, 0.0)] * 20
        self.tool_values = [[0.0]] + [[]] * 10
        self.copy = None  # (width, height, pixels)


def pack(pixels):
    """Runs of equal pixels and literal stretches, as the program packs them."""
    out = bytearray()
    n = len(pixels) // 4
    px = [pixels[i * 4:i * 4 + 4] for i in range(n)]
    i = 0
    while i < n:
        j = i + 1
        while j < n and px[j] == px[i]:
            j += 1
        if j - i >= 2:
            out += varint((j - i - 1) << 1 | 1) + px[i]
        else:
            j = i + 1
            while j < n and not (j + 1 < n and px[j] == px[j + 1]):
                j += 1
            out += varint((j - i - 1) << 1) + b"".join(px[i:j])
        i = j
    return bytes(out)


def varint(v):
    out = bytearray()
    while v >= 0x80:
        out.append(v & 0x7F | 0x80)
        v >>= 7
    out.append(v)
    return bytes(out)


def unpack(data, count):
    out = bytearray()
    at = 0
    while at < len(data):
        v, shift = 0, 0
        while True:
            b = data[at]
            at += 1
            v |= (b & 0x7F) << shift
            if not b & 0x80:
                break
            shift += 7
        n = (v >> 1) + 1
        if v & 1:
            out += data[at:at + 4] * n
            at += 4
        else:
            out += data[at:at + 4 * n]
            at += 4 * n
    if len(out) != count * 4:
        raise ValueError(f"{len(out) // 4} pixels where {count} were due")
    return bytes(out)


def encode(work, packer=pack):
    body = bytearray()
    body += struct.pack("<6I", len(work.frames), work.current_frame, work.current_tool,
                        work.previous_tool, work.swatch, work.timing)
    body += struct.pack("<BBH", int(work.grid), int(work.onion), 0)
    for c in work.colors:
        body += struct.pack("<4f", *c)
    body += struct.pack("<I", len(work.tool_values))
    for values in work.tool_values:
        body += struct.pack("<I", len(values)) + struct.pack(f"<{len(values)}f", *values)
    if work.copy:
        w, h, pixels = work.copy
        packed = packer(pixels)
        body += struct.pack("<III", w, h, len(packed)) + packed
    else:
        body += struct.pack("<II", 0, 0)
    for f in work.frames:
        present = sum(1 << k for k in f.layers)
        hidden = sum(1 << k for k, layer in f.layers.items() if not layer.visible)
        body += struct.pack("<IIBBHHH", f.width, f.height, int(f.blank), 0, present, hidden, 0)
        for k in sorted(f.layers):
            packed = packer(f.layers[k].pixels)
            body += struct.pack("<I", len(packed)) + packed
    header = SIGNATURE + struct.pack("<IIQ", VERSION, zlib.crc32(body), len(body))
    return header + bytes(body)


def decode(data):
    """The work in the file; ValueError when the file is not a sound work file."""
    if len(data) < HEADER or data[:8] != SIGNATURE:
        raise ValueError("not a work file")
    version, crc, length = struct.unpack_from("<IIQ", data, 8)
    body = data[HEADER:]
    if version != VERSION or length != len(body) or zlib.crc32(body) != crc:
        raise ValueError("damaged header")
    at = 0

    def take(fmt):
        nonlocal at
        values = struct.unpack_from(fmt, body, at)
        at += struct.calcsize(fmt)
        return values

    w = Work()
    count, w.current_frame, w.current_tool, w.previous_tool, w.swatch, w.timing = take("<6I")
    grid, onion, _ = take("<BBH")
    w.grid, w.onion = bool(grid), bool(onion)
    w.colors = [take("<4f") for _ in range(20)]
    (tools,) = take("<I")
    w.tool_values = []
    for _ in range(tools):
        (n,) = take("<I")
        w.tool_values.append(list(take(f"<{n}f")))
    cw, ch = take("<II")
    if cw:
        (n,) = take("<I")
        w.copy = (cw, ch, unpack(body[at:at + n], cw * ch))
        at += n
    for _ in range(count):
        fw, fh, blank, _, present, hidden, _ = take("<IIBBHHH")
        layers = {}
        for k in range(10):
            if present & (1 << k):
                (n,) = take("<I")
                layers[k] = Layer(unpack(body[at:at + n], fw * fh), not hidden & (1 << k))
                at += n
        w.frames.append(Frame(fw, fh, layers, bool(blank)))
    if at != len(body):
        raise ValueError("bytes after the last frame")
    return w
