"""The work file as docs/work-file.md describes it, read and written independently of the program.

The end-to-end tests read what the program kept with it; the fuzzing script writes its seeds with
it. Pixels are bytes objects of RGBA rows, bottom row first, as the file holds them.
"""

import struct
import zlib

SIGNATURE = b"\x89BWK\r\n\x1a\n"
VERSION = 3
HEADER = 24
# Version 1 kept the tools by their place in this list.
VERSION1_TOOLS = ["pencil", "eraser", "dropper", "line", "box", "circle", "bucket", "outline",
                  "shadow", "copy", "paste"]


class Layer:
    def __init__(self, pixels, visible=True):
        self.pixels = pixels
        self.visible = visible


class Frame:
    def __init__(self, width, height, layers, blank=False, duration=None):
        self.width, self.height = width, height
        self.layers = layers  # slot -> Layer
        self.blank = blank
        # Milliseconds; None takes the work's time per frame when written.
        self.duration = duration

    def pixel(self, x, y, slot=0):
        at = (y * self.width + x) * 4
        return tuple(self.layers[slot].pixels[at:at + 4])


class LayerInfo:
    def __init__(self, name, visible=True, locked=False, opacity=100):
        self.name, self.visible, self.locked, self.opacity = name, visible, locked, opacity


class Tag:
    FORWARD, REVERSE, PING_PONG = 0, 1, 2

    def __init__(self, name, first, last, direction=0):
        self.name, self.first, self.last, self.direction = name, first, last, direction

    def __eq__(self, other):
        return (self.name, self.first, self.last, self.direction) == (
            other.name, other.first, other.last, other.direction)

    def __repr__(self):
        return f"Tag({self.name!r}, {self.first}, {self.last}, {self.direction})"


class Work:
    """The work in a file. Version 1 files read into the same fields: tools by their old places
    become ids, and the layers are named as a new work's; versions 1 and 2 give every frame the
    time per frame, no name and no tags."""

    def __init__(self):
        self.version = VERSION
        self.frames = []
        self.current_frame = 0
        self.current_layer = 0
        self.current_tool = "pencil"
        self.previous_tool = "pencil"
        self.swatch = 17
        self.timing = 100
        self.grid = True
        self.onion = False
        self.colors = [(0.0, 0.0, 0.0, 0.0)] * 20
        self.tools = {"pencil": [0.0]}  # id -> values
        self.layers = [LayerInfo(f"Layer {k + 1}") for k in range(10)]
        self.copy = None  # (width, height, pixels)
        self.name = ""
        self.tags = []
        self.current_tag = -1

    def duration(self, index):
        d = self.frames[index].duration
        return self.timing if d is None else d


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


def text(value):
    raw = value.encode("utf-8")
    return bytes([len(raw)]) + raw


def settings_bytes(work, version=VERSION):
    """The settings block of version 2 (the frame count to the ten layers) or 3 (then the
    name and the tags)."""
    body = bytearray(struct.pack("<5I", len(work.frames), work.current_frame, work.current_layer,
                                 work.swatch, work.timing))
    body += struct.pack("<BBH", int(work.grid), int(work.onion), 0)
    body += struct.pack("<I", len(work.colors))
    for c in work.colors:
        body += struct.pack("<4f", *c)
    body += text(work.current_tool) + text(work.previous_tool)
    body += struct.pack("<I", len(work.tools))
    for tool, values in work.tools.items():
        body += text(tool) + struct.pack("<I", len(values)) + struct.pack(f"<{len(values)}f", *values)
    for layer in work.layers:
        body += struct.pack("<BBH", int(layer.visible) | int(layer.locked) << 1,
                            layer.opacity, 0) + text(layer.name)
    if version >= 3:
        body += text(work.name) + struct.pack("<iI", work.current_tag, len(work.tags))
        for t in work.tags:
            body += struct.pack("<IIB", t.first, t.last, t.direction) + text(t.name)
    return bytes(body)


def frame_header(work, f, present, hidden, version=VERSION):
    """A frame record's first 16 bytes: since version 3 its last two hold the frame's time."""
    duration = (work.timing if f.duration is None else f.duration) if version >= 3 else 0
    return struct.pack("<IIBBHHH", f.width, f.height, int(f.blank), 0, present, hidden, duration)


def read_settings(w, take, take_text, version=VERSION):
    """The settings block of version 2 or 3 into w; gives the frame count."""
    count, w.current_frame, w.current_layer, w.swatch, w.timing = take("<5I")
    grid, onion, _ = take("<BBH")
    w.grid, w.onion = bool(grid), bool(onion)
    (colors,) = take("<I")
    w.colors = [take("<4f") for _ in range(colors)]
    w.current_tool, w.previous_tool = take_text(), take_text()
    (tools,) = take("<I")
    w.tools = {}
    for _ in range(tools):
        tool = take_text()
        (n,) = take("<I")
        w.tools[tool] = list(take(f"<{n}f"))
    w.layers = []
    for _ in range(10):
        flags, opacity, _ = take("<BBH")
        w.layers.append(LayerInfo(take_text(), bool(flags & 1), bool(flags & 2), opacity))
    if version >= 3:
        w.name = take_text()
        w.current_tag, tags = take("<iI")
        w.tags = []
        for _ in range(tags):
            first, last, direction = take("<IIB")
            w.tags.append(Tag(take_text(), first, last, direction))
    return count


def read_frame_header(w, take, version):
    fw, fh, blank, _, present, hidden, duration = take("<IIBBHHH")
    if version >= 3 and not 1 <= duration <= 9999:
        raise ValueError(f"a frame shown for {duration} ms")
    if version < 3 and duration:
        raise ValueError("a reserved word that is not 0")
    # Before version 3 a frame has no time of its own: it shows for the work's time per frame.
    return fw, fh, blank, present, hidden, duration if version >= 3 else None


def encode(work, packer=pack):
    """Version 3, or the version work.version names: 2, or 1 (its tools then by the old list's
    order); the older versions keep no frame times, name or tags."""
    body = bytearray()
    if work.version == 1:
        body += struct.pack("<6I", len(work.frames), work.current_frame,
                            VERSION1_TOOLS.index(work.current_tool),
                            VERSION1_TOOLS.index(work.previous_tool), work.swatch, work.timing)
        body += struct.pack("<BBH", int(work.grid), int(work.onion), 0)
        for c in work.colors:
            body += struct.pack("<4f", *c)
        body += struct.pack("<I", len(VERSION1_TOOLS))
        for tool in VERSION1_TOOLS:
            values = work.tools.get(tool, [])
            body += struct.pack("<I", len(values)) + struct.pack(f"<{len(values)}f", *values)
    else:
        body += settings_bytes(work, work.version)
    if work.copy:
        w, h, pixels = work.copy
        packed = packer(pixels)
        body += struct.pack("<III", w, h, len(packed)) + packed
    else:
        body += struct.pack("<II", 0, 0)
    for f in work.frames:
        present = sum(1 << k for k in f.layers)
        hidden = sum(1 << k for k, layer in f.layers.items() if not layer.visible)
        body += frame_header(work, f, present, hidden, work.version)
        for k in sorted(f.layers):
            packed = packer(f.layers[k].pixels)
            body += struct.pack("<I", len(packed)) + packed
    header = SIGNATURE + struct.pack("<IIQ", work.version, zlib.crc32(body), len(body))
    return header + bytes(body)


JOURNAL_SIGNATURE = b"\x89BWJ\r\n\x1a\n"


def decode(data, journal=None):
    """The work in the file, and in the journal after it when one is given: the state of its last
    whole record that belongs to the file. ValueError when the file is not a sound work file."""
    work = decode_file(data)
    if journal:
        work = apply_journal(work, data, journal)
    return work


def read(folder, name="work.bwk"):
    """The work a data folder holds: work.bwk (or another project's file) and its journal."""
    import os
    with open(os.path.join(folder, name), "rb") as f:
        data = f.read()
    journal = None
    path = os.path.join(folder, name + ".journal")
    if os.path.exists(path):
        with open(path, "rb") as f:
            journal = f.read()
    return decode(data, journal)


def apply_journal(work, data, journal):
    if work.version < 2 or journal[:8] != JOURNAL_SIGNATURE:
        return work
    version, belongs = struct.unpack_from("<II", journal, 8)
    if version != 1 or belongs != struct.unpack_from("<I", data, 12)[0]:
        return work
    at = 16
    while at + 8 <= len(journal):
        length, crc = struct.unpack_from("<II", journal, at)
        payload = journal[at + 8:at + 8 + length]
        if len(payload) != length or zlib.crc32(payload) != crc:
            break
        try:
            work = apply_record(work, payload, work.version)
        except (ValueError, IndexError, KeyError, struct.error):
            break
        at += 8 + length
    return work


class Cursor:
    """Reads a body front to back: packed values, short texts and runs of bytes."""

    def __init__(self, body):
        self.body = body
        self.at = 0

    def take(self, fmt):
        values = struct.unpack_from(fmt, self.body, self.at)
        self.at += struct.calcsize(fmt)
        return values

    def take_text(self):
        n = self.body[self.at]
        value = self.body[self.at + 1:self.at + 1 + n].decode("utf-8")
        self.at += 1 + n
        return value

    def take_bytes(self, n):
        if self.at + n > len(self.body):
            raise ValueError("cut short")
        value = self.body[self.at:self.at + n]
        self.at += n
        return value


def apply_record(before, body, version=VERSION):
    cursor = Cursor(body)
    take, take_text = cursor.take, cursor.take_text

    w = Work()
    w.version = version
    count = read_settings(w, take, take_text, version)
    (copy,) = take("<B")
    if copy == 1:
        w.copy = before.copy
    elif copy == 2:
        cw, ch, n = take("<III")
        w.copy = (cw, ch, unpack(cursor.take_bytes(n), cw * ch))
    (ops,) = take("<I")
    for _ in range(ops):
        (op,) = take("<B")
        if op == 1:
            first, n = take("<II")
            if first + n > len(before.frames):
                raise ValueError("keeps frames that are not there")
            w.frames += before.frames[first:first + n]
            continue
        fw, fh, blank, present, hidden, duration = read_frame_header(w, take, version)
        layers = {}
        for k in range(10):
            if not present & (1 << k):
                continue
            (source,) = take("<B")
            if source == 0:
                (n,) = take("<I")
                pixels = unpack(cursor.take_bytes(n), fw * fh)
            else:
                frame, slot = take("<IB")
                pixels = before.frames[frame].layers[slot].pixels
            layers[k] = Layer(pixels, not hidden & (1 << k))
        w.frames.append(Frame(fw, fh, layers, bool(blank), duration))
    if cursor.at != len(body) or len(w.frames) != count:
        raise ValueError("a record that does not add up")
    return w


def encode_journal(data, works, keep_first=True):
    """A journal after the work file `data`: one record for each work, whose frames are written
    out, except that with keep_first the first frame is named as the previous state's first. The
    records are of the file's version."""
    version = struct.unpack_from("<I", data, 8)[0]
    out = bytearray(JOURNAL_SIGNATURE + struct.pack("<II", 1, struct.unpack_from("<I", data, 12)[0]))
    for w in works:
        body = bytearray(settings_bytes(w, version))
        if w.copy:
            cw, ch, pixels = w.copy
            packed = pack(pixels)
            body += struct.pack("<BIII", 2, cw, ch, len(packed)) + packed
        else:
            body += struct.pack("<B", 0)
        body += struct.pack("<I", len(w.frames))
        for i, f in enumerate(w.frames):
            if i == 0 and keep_first:
                body += struct.pack("<BII", 1, 0, 1)
                continue
            present = sum(1 << k for k in f.layers)
            hidden = sum(1 << k for k, layer in f.layers.items() if not layer.visible)
            body += b"\x02" + frame_header(w, f, present, hidden, version)
            for k in sorted(f.layers):
                packed = pack(f.layers[k].pixels)
                body += struct.pack("<BI", 0, len(packed)) + packed
        out += struct.pack("<II", len(body), zlib.crc32(body)) + body
    return bytes(out)


def decode_file(data):
    """The work in the file alone; ValueError when the file is not a sound work file."""
    if len(data) < HEADER or data[:8] != SIGNATURE:
        raise ValueError("not a work file")
    version, crc, length = struct.unpack_from("<IIQ", data, 8)
    body = data[HEADER:]
    if version not in (1, 2, VERSION) or length != len(body) or zlib.crc32(body) != crc:
        raise ValueError("damaged header")
    cursor = Cursor(body)
    take, take_text = cursor.take, cursor.take_text

    w = Work()
    w.version = version
    if version == 1:
        count, w.current_frame, tool, previous, w.swatch, w.timing = take("<6I")
        w.current_tool, w.previous_tool = VERSION1_TOOLS[tool], VERSION1_TOOLS[previous]
        grid, onion, _ = take("<BBH")
        w.colors = [take("<4f") for _ in range(20)]
        (tools,) = take("<I")
        w.tools = {}
        for i in range(tools):
            (n,) = take("<I")
            values = list(take(f"<{n}f"))
            if i < len(VERSION1_TOOLS):
                w.tools[VERSION1_TOOLS[i]] = values
        w.grid, w.onion = bool(grid), bool(onion)
    else:
        count = read_settings(w, take, take_text, version)
    cw, ch = take("<II")
    if cw:
        (n,) = take("<I")
        w.copy = (cw, ch, unpack(cursor.take_bytes(n), cw * ch))
    for _ in range(count):
        fw, fh, blank, present, hidden, duration = read_frame_header(w, take, version)
        layers = {}
        for k in range(10):
            if present & (1 << k):
                (n,) = take("<I")
                layers[k] = Layer(unpack(cursor.take_bytes(n), fw * fh), not hidden & (1 << k))
        w.frames.append(Frame(fw, fh, layers, bool(blank), duration))
    if cursor.at != len(body):
        raise ValueError("bytes after the last frame")
    return w
