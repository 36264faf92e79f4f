#!/usr/bin/env python3
"""The frame templates of the template overlay filter: 24-bit BMPs in which
the pure black pixels (0, 0, 0) are the window the picture shows through
and every other pixel is the frame. The frames never use pure black, so
that only the windows are black.

Usage: make_overlay_templates.py OUT_DIR"""
import math
import os
import struct
import sys

import numpy as np


def write_bmp24(path, rgb):
    h, w, _ = rgb.shape
    stride = (w * 3 + 3) & ~3
    rows = np.zeros((h, stride), dtype=np.uint8)
    rows[:, :w * 3] = rgb[::-1, :, ::-1].reshape(h, w * 3)
    data = rows.tobytes()
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(header + info + data)
    os.replace(tmp, path)


def grid(w, h):
    y, x = np.mgrid[0:h, 0:w]
    return x.astype(np.float64), y.astype(np.float64)


def frame_colour(w, h, base, stripe):
    """A frame of two colours in soft diagonal bands, never black."""
    x, y = grid(w, h)
    t = (np.sin((x + y) / 9.0) + 1) / 2
    rgb = np.zeros((h, w, 3))
    for c in range(3):
        rgb[:, :, c] = base[c] * (1 - t) + stripe[c] * t
    return np.clip(rgb, 8, 255).astype(np.uint8)


def with_window(rgb, window):
    out = rgb.copy()
    out[window] = 0
    return out


def classic(w, h):
    x, y = grid(w, h)
    m = min(w, h) // 10
    return with_window(frame_colour(w, h, (120, 80, 40), (200, 160, 90)),
                       (x >= m) & (x < w - m) & (y >= m) & (y < h - m))


def oval(w, h):
    x, y = grid(w, h)
    cx, cy = (w - 1) / 2, (h - 1) / 2
    return with_window(frame_colour(w, h, (230, 220, 235), (170, 150, 200)),
                       ((x - cx) / (w * 0.4)) ** 2 + ((y - cy) / (h * 0.4)) ** 2 <= 1)


def film(w, h):
    x, y = grid(w, h)
    rgb = frame_colour(w, h, (40, 40, 44), (70, 70, 76))
    holes = ((x.astype(int) % 40) < 20) & (((y < h * 0.08) & (y > h * 0.03)) | ((y > h * 0.92) & (y < h * 0.97)))
    rgb[holes] = (250, 250, 250)
    return with_window(rgb, (y >= h * 0.14) & (y < h * 0.86) & (x >= w * 0.04) & (x < w * 0.96))


def heart(w, h):
    x, y = grid(w, h)
    u = (x - w / 2) / (min(w, h) * 0.36)
    v = (h * 0.45 - y) / (min(w, h) * 0.36)
    inside = (u * u + v * v - 1) ** 3 - u * u * v ** 3 <= 0
    return with_window(frame_colour(w, h, (250, 200, 210), (230, 120, 150)), inside)


def corners(w, h):
    x, y = grid(w, h)
    rgb = frame_colour(w, h, (245, 245, 240), (220, 215, 200))
    m = min(w, h) // 14
    window = (x >= m) & (x < w - m) & (y >= m) & (y < h - m)
    # rounded corners of the window
    r = min(w, h) // 6
    for cx, cy in ((m + r, m + r), (w - m - r, m + r), (m + r, h - m - r), (w - m - r, h - m - r)):
        corner = (np.abs(x - cx) <= r) & (np.abs(y - cy) <= r) & ((x - cx) * (cx - w / 2) > 0) & \
                 ((y - cy) * (cy - h / 2) > 0) & (np.hypot(x - cx, y - cy) > r)
        window &= ~corner
    return with_window(rgb, window)


TEMPLATES = [
    ("Classic.bmp", classic, 640, 480),
    ("Oval.bmp", oval, 480, 640),
    ("Film.bmp", film, 800, 400),
    ("Heart.bmp", heart, 600, 600),
    ("Rounded.bmp", corners, 640, 480),
]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, make, w, h in TEMPLATES:
        rgb = make(w, h)
        black = float(np.mean(np.all(rgb == 0, axis=2)))
        assert 0.05 <= black <= 0.8, "%s: %.2f black" % (name, black)
        write_bmp24(os.path.join(out, name), rgb)


if __name__ == "__main__":
    main()
