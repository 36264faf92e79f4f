#!/usr/bin/env python3
"""Makes the browser's two bitmaps: the mask of the full-screen control bar
(260 x 20, one bit: a rectangle with rounded corners) and the base of the
mode switch (white where the skin background shows through)."""
import os
import struct
import sys


def write_bmp(path, width, height, rows, bits):
    """rows: list (top first) of lists of 0/1 (bits 1) or RGB tuples (24)."""
    if bits == 1:
        stride = ((width + 31) // 32) * 4
        palette = struct.pack("<8B", 0, 0, 0, 0, 255, 255, 255, 0)
    else:
        stride = ((width * 3 + 3) // 4) * 4
        palette = b""
    data = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, v in enumerate(row):
            if bits == 1:
                if v:
                    line[x // 8] |= 0x80 >> (x % 8)
            else:
                line[x * 3:x * 3 + 3] = bytes((v[2], v[1], v[0]))
        data += line
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(data), 2835, 2835,
                       2 if bits == 1 else 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + data)


def rounded(width, height, insets):
    rows = []
    for y in range(height):
        k = insets[y] if y < len(insets) else insets[height - 1 - y] if height - 1 - y < len(insets) else 0
        rows.append([1 if k <= x < width - k else 0 for x in range(width)])
    return rows


def main(out):
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "slidectrl_mask.bmp"), 260, 20, rounded(260, 20, [6, 4, 3, 2, 1, 1]), 1)
    shape = rounded(100, 34, [5, 3, 2, 1, 1])
    rows = [[(255, 255, 255) if v else (0, 0, 0) for v in row] for row in shape]
    write_bmp(os.path.join(out, "switch_base.bmp"), 100, 34, rows, 24)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
