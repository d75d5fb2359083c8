#!/usr/bin/env python3
"""Writes the bridge's icon: a plug-like mark on a blue disc, 16 and 32 pixels, 32-bit.

Drawn here rather than kept as a binary in the tree, so its source is readable."""
import struct
import sys


def image(size):
    rows = []
    centre = (size - 1) / 2.0
    radius = size / 2.0 - 0.5
    for y in range(size - 1, -1, -1):  # bottom-up, as a DIB stores its rows
        row = b""
        for x in range(size):
            dx, dy = x - centre, y - centre
            inside = dx * dx + dy * dy <= radius * radius
            prong = abs(dx) >= size * 0.12 and abs(dx) <= size * 0.22 and dy < -size * 0.05
            body = abs(dx) <= size * 0.28 and -size * 0.05 <= dy <= size * 0.2
            cord = abs(dx) <= size * 0.06 and dy > size * 0.2
            if not inside:
                row += b"\x00\x00\x00\x00"
            elif prong or body or cord:
                row += b"\xff\xff\xff\xff"
            else:
                row += b"\xb0\x60\x10\xff"  # BGRA
        rows.append(row)
    pixels = b"".join(rows)
    mask = b"\x00" * (((size + 31) // 32) * 4 * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def main(path):
    sizes = [16, 32]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


if __name__ == "__main__":
    main(sys.argv[1])
