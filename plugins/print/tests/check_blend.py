#!/usr/bin/env python3
"""Recomputes the masked blend of the template test from its inputs in
out/: each pixel (255 - m) * p / 255 + m * b / 255 per channel, truncated,
with the 10-row mask spread over the 100 destination rows row by row
(destination row g takes mask row int(10 / 100 * g)); the destination lies
at (5, 10) in an 80 x 200 canvas whose other pixels keep their colour.

usage: check_blend.py TEST_DIR"""
import os
import struct
import sys


def read_bmp(path):
    with open(path, "rb") as f:
        data = f.read()
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits = struct.unpack_from("<H", data, 28)[0]
    assert bits == 24, path
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        row = height - 1 - y if height > 0 else y
        base = offset + row * stride
        rows.append([(data[base + 3 * x + 2], data[base + 3 * x + 1], data[base + 3 * x]) for x in range(width)])
    return rows


def main():
    out = os.path.join(sys.argv[1], "out")
    picture = read_bmp(os.path.join(out, "blend_picture.bmp"))
    mask = read_bmp(os.path.join(out, "blend_mask.bmp"))
    background = read_bmp(os.path.join(out, "blend_background.bmp"))
    result = read_bmp(os.path.join(out, "blend_result.bmp"))
    W, H, left, top = 70, 100, 5, 10
    canvas = (0x12, 0x34, 0x56)
    bad = 0
    for y, row in enumerate(result):
        for x, got in enumerate(row):
            if left <= x < left + W and top <= y < top + H:
                g, c = y - top, x - left
                m = mask[int(len(mask) / H * g)][c]
                p, b = picture[g][c], background[g][c]
                want = tuple(((255 - m[i]) * p[i] + m[i] * b[i]) // 255 for i in range(3))
            else:
                want = canvas
            if got != want:
                bad += 1
                if bad <= 10:
                    print("pixel (%d, %d): %s, expected %s" % (x, y, got, want))
    print("%d pixels differ" % bad)
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
