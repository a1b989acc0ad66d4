#!/usr/bin/env python3
"""Draws the program's icon (a folder with a blue arrow moving into it, on a transparent
ground) at every size Windows asks for and writes src/app/PathLeap.ico, every size as PNG
(read by every system since Vista, and a tenth of a bitmap's size). The smallest sizes are drawn without
smoothing, on whole pixels, so that they stay crisp. Python's standard library only; run it
again after changing the drawing."""
import struct
import sys
import zlib

OUTLINE = (120, 80, 10, 255)
BACK = (224, 168, 48, 255)
FRONT = (250, 204, 84, 255)
ARROW = (24, 88, 200, 255)
ARROW_EDGE = (255, 255, 255, 255)
SIZES = (16, 20, 24, 32, 40, 48, 64, 256)


def in_folder(x, y, inset=0.0):
    """The folder's outline on a unit square (y downwards): a tab and a body."""
    tab = 0.06 + inset <= x <= 0.44 - inset and 0.14 + inset <= y <= 0.30
    body = 0.06 + inset <= x <= 0.94 - inset and 0.24 + inset <= y <= 0.88 - inset
    return tab or body


def in_front(x, y):
    return 0.06 <= x <= 0.94 and 0.40 <= y <= 0.88


def in_arrow(x, y, grow=0.0):
    """An arrow pointing right, into the folder."""
    cy = 0.64
    if 0.16 - grow <= x <= 0.56 and abs(y - cy) <= 0.075 + grow:
        return True
    if 0.50 - grow <= x <= 0.84 + grow * 1.6:
        half = 0.20 * (0.84 - x) / 0.34 + grow
        return abs(y - cy) <= half
    return False


def color_at(x, y, pixel):
    """The colour of a point, or None where the ground shows through."""
    if in_arrow(x, y):
        return ARROW
    if in_arrow(x, y, pixel):
        return ARROW_EDGE
    if in_folder(x, y):
        if not in_folder(x, y, pixel):
            return OUTLINE
        return FRONT if in_front(x, y) else BACK
    return None


def render(size):
    """Rows of (r, g, b, a), top row first; larger sizes take 4x4 samples per pixel."""
    n = 1 if size <= 24 else 4
    pixel = 1.0 / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            samples = [color_at((px + (i + 0.5) / n) / size, (py + (j + 0.5) / n) / size, pixel)
                       for i in range(n) for j in range(n)]
            seen = [c for c in samples if c]
            if not seen:
                row.append((0, 0, 0, 0))
                continue
            alpha = len(seen) / len(samples)
            # Colours averaged over the covered samples; coverage becomes alpha.
            r, g, b = (round(sum(c[k] for c in seen) / len(seen)) for k in range(3))
            row.append((r, g, b, round(255 * alpha)))
        rows.append(row)
    return rows


def png(rows):
    size = len(rows)
    raw = b''.join(b'\0' + b''.join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    return (b'\x89PNG\r\n\x1a\n' +
            chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main(path):
    images = [png(render(s)) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for s, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'src/app/PathLeap.ico')
