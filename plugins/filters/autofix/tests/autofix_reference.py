#!/usr/bin/env python3
"""The Instant Fix correction computed step by step in plain Python, and
the pictures the tests correct with it: each fixture NAME.raw (width,
height and bits per pixel as three little-endian 32-bit numbers, then the
rows bottom-up, padded to four bytes) with NAME.picture.raw and
NAME.frame.raw, what the picture and the frame variants must make of it.

Usage: autofix_reference.py OUT_DIR"""
import os
import struct
import subprocess
import sys

Q = 0.00392156862745098


def clamp(v):
    if v > 255:
        return 255
    if v < 0:
        return 0
    return int(v)


def luma(b, g, r):
    return int(0.587 * g + 0.299 * r + 0.114 * b)


class Picture:
    def __init__(self, w, h, bits, data):
        self.w, self.h, self.bits = w, h, bits
        self.px = bits // 8
        self.stride = (w * self.px + 3) & ~3
        self.data = bytearray(data)

    def at(self, x, y):
        return y * self.stride + x * self.px


def correct(pic, sharpen):
    w, h, d = pic.w, pic.h, pic.data
    # histograms of the middle
    red, blue, lum = [0] * 256, [0] * 256, [0] * 256
    mh, mw = int(h * 0.2), int(w * 0.2)
    if mh < h - mh:
        for y in range(mh, h - mh, 4):
            for x in range(mw, w - mw, 4):
                i = pic.at(x, y)
                b, g, r = d[i], d[i + 1], d[i + 2]
                blue[b] += 1
                red[r] += 1
                lum[luma(b, g, r) % 256] += 1
    n = ((h - 2 * mh) * (w - 2 * mw)) // 16
    limit = int(n * 0.995)
    points = []
    for hist in (red, blue, lum):
        total, point = 0, 255
        for i in range(256):
            total += hist[i]
            if total > limit:
                point = i
                break
        points.append(1 if point == 0 else point)
    rp, bp, lp = points
    # to YCbCr
    for y in range(h):
        for x in range(w):
            i = pic.at(x, y)
            b, g, r = d[i], d[i + 1], d[i + 2]
            d[i] = luma(b, g, r)
            d[i + 1] = int(0.5 * b - (0.16874 * r + 0.33126 * g) + 128)
            d[i + 2] = int(0.5 * r - 0.41869 * g - 0.08131 * b + 128)
    # levels
    ref = rp if lp < rp else max(lp, bp)
    g = min(255.0 / ref, 4)
    for y in range(h):
        for x in range(w):
            i = pic.at(x, y)
            d[i] = clamp(g * d[i])
            d[i + 1] = clamp(g * (d[i + 1] - 128) * 1.02 + 128 + 3)
            d[i + 2] = clamp(g * (d[i + 2] - 128) * 1.02 + 128 + 1)
    # brightness
    s = 0.0
    for y in range(0, h, 4):
        for x in range(0, w, 4):
            s += d[pic.at(x, y)] * 0.01
    a = s / max((h * w) // 16, 1) * 100
    ch, cw = int(h * 0.35), int(w * 0.35)
    s = 0.0
    if ch < h - ch:
        for y in range(ch, h - ch, 4):
            for x in range(cw, w - cw, 4):
                s += d[pic.at(x, y)] * 0.01
    bm = s / (h - 2 * ch) / (w - 2 * cw) * 1600
    level = (a + bm) * 0.5
    if level < 128:
        level = max(level, 80)
        k = (128 / level - 1) / 3 + 1
        e = level / 128
        for y in range(h):
            for x in range(w):
                i = pic.at(x, y)
                d[i] = int(255 * (d[i] * Q) ** e)
                d[i + 1] = clamp(k * (d[i + 1] - 128) + 128)
                d[i + 2] = clamp(k * (d[i + 2] - 128) + 128)
    if sharpen:
        for y in range(1, h - 1):
            for x in range(1, w - 1):
                i = pic.at(x, y)
                around = d[i - pic.stride] + d[i + pic.stride] + d[i - pic.px] + d[i + pic.px]
                d[i] = clamp(2 * d[i] - around * 0.25)
    # to RGB
    for y in range(h):
        for x in range(w):
            i = pic.at(x, y)
            yy, cb, cr = d[i], d[i + 1] - 128, d[i + 2] - 128
            d[i] = clamp(yy + 1.772 * cb)
            d[i + 1] = clamp(yy - 0.34414 * cb - 0.71414 * cr)
            d[i + 2] = clamp(yy + 1.402 * cr)
    return (rp, bp, lp, g, level)


def make(w, h, bits, colour):
    """A picture whose pixel (x, y) is colour(x, y, noise) -> (r, g, b)."""
    px = bits // 8
    stride = (w * px + 3) & ~3
    data = bytearray(stride * h)
    seed = 12345
    for y in range(h):
        for x in range(w):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            r, g, b = colour(x, y, (seed >> 16) % 17)
            i = y * stride + x * px
            data[i:i + 3] = bytes((min(max(b, 0), 255), min(max(g, 0), 255), min(max(r, 0), 255)))
            if px == 4:
                data[i + 3] = (x * 7 + y) & 0xFF
    return Picture(w, h, bits, data)


FIXTURES = {
    # very dark: all points at most 63, gain 4, then lifted
    "dark": (64, 48, 32, lambda x, y, n: (x // 2 + n, y // 2 + n, (x + y) // 4 + n)),
    # dark with a few bright spots: gain about 1, lifted at the lowest level
    "spots": (52, 44, 32, lambda x, y, n: (250, 240, 245) if n == 0 else (12 + n, 10, 8 + n)),
    # bright and near white: gain 1, no lift
    "bright": (61, 40, 32, lambda x, y, n: (255 - n, 250 - x // 8 - n, 255 - y // 4)),
    # a red cast on a mid-grey scene, 24 bits with padded rows
    "cast": (45, 37, 24, lambda x, y, n: (150 + x + n, 90 + y + n, 70 + (x ^ y) % 30)),
    # 20 rows: one progress step a row
    "rows20": (30, 20, 32, lambda x, y, n: (x * 8 + n, y * 12, 100 + n)),
    # fewer than 16 pixels
    "tiny": (3, 2, 32, lambda x, y, n: (40 * x + 10, 60 * y + 20, 30 + n)),
    "one": (1, 1, 32, lambda x, y, n: (200, 30, 90)),
    "line": (7, 1, 24, lambda x, y, n: (30 * x, 255 - 30 * x, 100)),
}


def header(pic):
    return struct.pack("<iii", pic.w, pic.h, pic.bits)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, (w, h, bits, colour) in FIXTURES.items():
        src = make(w, h, bits, colour)
        with open(os.path.join(out, name + ".raw"), "wb") as f:
            f.write(header(src) + bytes(src.data))
        for variant, sharpen in (("picture", True), ("frame", False)):
            pic = Picture(w, h, bits, src.data)
            facts = correct(pic, sharpen)
            with open(os.path.join(out, "%s.%s.raw" % (name, variant)), "wb") as f:
                f.write(header(pic) + bytes(pic.data))
        print(name, "points r b l = %d %d %d, gain %.3f, level %.1f" % facts)
    # Motion-JPEG movies whose movie and track time scales are 600 and
    # 1000, and a sound without video.
    for scale, rate, seconds in ((600, 10, 2), (1000, 8, 3)):
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=160x120:rate=%d:duration=%d,gblur=sigma=4,hue=s=0.4,eq=brightness=-0.2" % (rate, seconds),
                        "-c:v", "mjpeg", "-q:v", "2", "-video_track_timescale", str(scale),
                        "-movie_timescale", str(scale), "-f", "mov",
                        os.path.join(out, "scale%d.mov" % scale)], check=True)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                    os.path.join(out, "sound.wav")], check=True)


if __name__ == "__main__":
    main()
