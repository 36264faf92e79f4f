#!/usr/bin/env python3
"""The radial distortion remap computed in plain Python (NumPy for the
least-squares check), and the pictures the tests remap with it: src.raw
(width, height, bits as three little-endian 32-bit numbers, then the rows
bottom-up padded to four bytes) and CASE.raw for each coefficient case;
fit.txt holds the camera values and NumPy's least-squares k1, k2.

Usage: warp_reference.py OUT_DIR"""
import math
import os
import struct
import sys

import numpy as np

CASES = {
    "barrel": [-0.08],
    "pincushion": [0.05, 0.02],
    "zero": [0.0, 0.0],
}


def stride(w, bits):
    return (w * bits // 8 + 3) & ~3


def offset(r, k):
    return r ** 3 * k[0] if len(k) == 1 else r ** 3 * (k[0] + k[1] * r * r)


def fill_scale(w, h, k):
    def ratio(x, y):
        r = math.hypot(x, y)
        return (r - 1) / (r + offset(r, k))
    x0, y0 = w * 0.5, h * 0.5
    s = ratio(x0, y0)
    x = x0
    while x >= 0:
        s = min(s, ratio(x, y0))
        x -= 1
    y = y0
    while y >= 0:
        s = min(s, ratio(x0, y))
        y -= 1
    return s


def sample(src, w, h, bits, sx, sy, c):
    px, st = bits // 8, stride(w, bits)
    ix, iy = int(sx), int(sy)
    if ix < 0:
        sx = ix = 0
    elif ix > w - 2:
        sx = ix = w - 2
    if iy < 0:
        sy = iy = 0
    elif iy > h - 2:
        sy = iy = h - 2
    fx, fy = sx - ix, sy - iy
    p = iy * st + ix * px + c
    a, b, cc, d = src[p], src[p + px], src[p + st], src[p + st + px]
    top = b * fx + a * (1 - fx)
    bottom = d * fx + cc * (1 - fx)
    return bottom * fy + top * (1 - fy)


def remap(src, w, h, bits, k):
    cx, cy = w // 2, h // 2
    r2 = cx * cx + cy * cy
    k = [float(np.float32(v / r2 ** (i + 1))) for i, v in enumerate(k)]
    s = fill_scale(w, h, k)
    out = bytearray(src)
    px, st = bits // 8, stride(w, bits)
    for y in range(h):
        dy = float(np.float32(y - cy + 0.5))
        for x in range(w):
            dx = float(np.float32(x - cx + 0.5))
            r = float(np.float32(math.hypot(dx, dy)))
            m = s * (offset(r, k) + r)
            sx, sy = dx / r * m + cx - 0.5, dy / r * m + cy - 0.5
            for c in range(3):
                v = sample(src, w, h, bits, sx, sy, c)
                out[y * st + x * px + c] = 255 if v > 255 else 0 if v < 0 else int(v)
    return out


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    w, h, bits = 61, 43, 24
    src = bytearray(stride(w, bits) * h)
    for y in range(h):
        for x in range(w):
            p = y * stride(w, bits) + x * 3
            src[p:p + 3] = bytes(((x * 9) % 256, (y * 13) % 256, ((x // 6 + y // 6) % 2) * 200 + 20))
    head = struct.pack("<iii", w, h, bits)
    with open(os.path.join(out, "src.raw"), "wb") as f:
        f.write(head + src)
    for name, k in CASES.items():
        with open(os.path.join(out, name + ".raw"), "wb") as f:
            f.write(head + remap(src, w, h, bits, k))
    # The least-squares fit of D(p) = k1 p^3 + k2 p^5 to camera values.
    rho = np.array([0.6, 0.9, 1.0])
    with open(os.path.join(out, "fit.txt"), "w") as f:
        for values in ((-3.0, -6.5, -8.0), (1.0, 2.5, 4.0), (0.0, 0.0, 0.0)):
            y = rho * np.array(values) * 0.01
            a = np.stack([rho ** 3, rho ** 5], axis=1)
            k1, k2 = np.linalg.lstsq(a, y, rcond=None)[0]
            f.write("%r %r %r %r %r\n" % (*values, k1, k2))


if __name__ == "__main__":
    main()
