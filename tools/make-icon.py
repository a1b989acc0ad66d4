#!/usr/bin/env python3
"""Draws the program's icon (a white arrow on a blue square) at every size Windows asks for
and writes src/app/PathLeap.ico: 16, 24, 32 and 48 pixels as 32-bit bitmaps, 256 as PNG.
Python's standard library only; run it again after changing the drawing."""
import struct
import sys
import zlib

BLUE = (30, 80, 160)
WHITE = (255, 255, 255)
SIZES = (16, 24, 32, 48, 256)


def inside_arrow(x, y):
    """The arrow on a unit square, y downwards."""
    if 0.16 <= x <= 0.55 and 0.39 <= y <= 0.61:
        return True
    if 0.52 <= x <= 0.86:
        half = 0.32 * (0.86 - x) / 0.34  # the head narrows from 0.32 to nothing at the tip
        return abs(y - 0.5) <= half
    return False


def render(size):
    """Rows of (r, g, b, a), top row first, with 4x4 samples per pixel at the arrow's edges."""
    n = 4
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = sum(inside_arrow((px + (i + 0.5) / n) / size, (py + (j + 0.5) / n) / size)
                       for i in range(n) for j in range(n))
            t = hits / (n * n)
            row.append(tuple(round(b + (w - b) * t) for b, w in zip(BLUE, WHITE)) + (255,))
        rows.append(row)
    return rows


def bitmap(rows):
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)  # all opaque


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
    images = [png(render(s)) if s >= 256 else bitmap(render(s)) for s in SIZES]
    out = struct.pack('<HHH', 0, 1, len(SIZES))
    offset = 6 + 16 * len(SIZES)
    for s, data in zip(SIZES, images):
        out += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, 'wb') as f:
        f.write(out + b''.join(images))


if __name__ == '__main__':
    main(sys.argv[1] if len(sys.argv) > 1 else 'src/app/PathLeap.ico')
