#!/usr/bin/env python3
"""Pictures for the general filters' tests, and what each filter must make
of them: ImageMagick for the geometry (crop, mirrors, turns), NumPy
computations of the filters' own formulas for the tables and the resize.
Every file is a 24-bit BMP; the tests compare blue, green and red exactly.

Usage: make_fixtures.py OUT_DIR"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "tools"))
from bmprows import write_bmp  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "platform", "movie", "tests"))
from make_effect_pictures import modulate_hue  # noqa: E402

Q = 0.00392156862745098


def read_bmp(path):
    """A 24-bit bottom-up BMP as an array [row from the top][x][r, g, b]."""
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    stride = (width * 3 + 3) & ~3
    img = np.zeros((height, width, 3), dtype=np.uint8)
    for y in range(height):
        row = data[offset + (height - 1 - y) * stride:][:width * 3]
        px = np.frombuffer(row, dtype=np.uint8).reshape(width, 3)
        img[y] = px[:, ::-1]
    return img


def save(path, img):
    write_bmp(path, img.shape[1], img.shape[0], [[tuple(int(c) for c in p) for p in row] for row in img], 24)


def magick(src, out, *args):
    subprocess.run(["convert", src, *args, "+repage", "-type", "TrueColor", "BMP3:" + out], check=True)


# --- the filters' formulas ---------------------------------------------------

def brightness_table(b, c):
    bb = b * float(np.float32(1.28))
    k = 1 + c * float(np.float32(0.01)) if c >= 0 else 1 + c * float(np.float32(0.005))
    t = []
    for v in range(256):
        x = (v + bb - 128) * k + 128
        if x > 255:
            t.append(255)
        else:
            t.append(max(0, int(float(np.float32(x)))))
    return np.array(t, dtype=np.uint8)


def gamma_table(e):
    e = float(np.float32(e))
    return np.array([min(255, int(255 * (v * Q) ** e)) for v in range(256)], dtype=np.uint8)


def tone_curve():
    s = [0.0] * 256
    for k in range(128):
        s[k] = 128 * (k / 128) ** 1.3
        s[255 - k] = 255 - s[k]
    return np.array([int(255 - 255 * ((255 - s[i]) * Q) ** 1.1) for i in range(256)], dtype=np.uint8)


def luma_index(img):
    r, g, b = (img[..., i].astype(np.float64) for i in range(3))
    y = 0.114 * b + 0.299 * r + 0.587 * g
    return np.trunc(y).astype(np.int64) % 256


def coef(v):
    return 1.0 + (v - 100) * 0.04 if v >= 100 else 0.25 + v * 0.0075


def balance_table(c):
    out = []
    for x in range(256):
        if c >= 1.0:
            o = (1 - ((255 - x) * Q) ** c + 0.00390625) * 255
        else:
            o = ((x * Q) ** (1 / c) + 0.00390625) * 255
        out.append(min(255, int(o)))
    return np.array(out, dtype=np.uint8)


def resize(img, w, h):
    sh, sw = img.shape[:2]
    fx, fy = sw / w, sh / h
    out = np.zeros((h, w, 3), dtype=np.uint8)
    for y in range(h):
        sy = int(y * fy + (0.5 if fy > 1 else 0))
        if sy >= sh:
            continue
        for x in range(w):
            sx = int(x * fx + (0.5 if fx > 1 else 0))
            if sx < sw:
                out[y, x] = img[sy, sx]
    return out


# --- the cases -----------------------------------------------------------------

BRIGHTNESS = [(40, -30), (100, 0), (-100, 100), (0, 1), (-55, -100)]
# Blocks as the panes write them: the gamma shown, slider positions.
GAMMA = [0.4, 2.5, 1.7]
BALANCE = [(100, -100, 0), (-100, -100, -100), (50, -40, 30)]
SIZES = [(23, 31), (150, 101), (1, 1), (64, 5)]
# The toolbox effects by the ImageMagick command each equals: a level L of
# the filters is the kernel size k = 2L + 1, r = (k - 1) / 2.
LEVELS = [("blur", 1), ("blur", 7), ("shrp", 3), ("edge", 2)]
HSLB = [(30, 30, -10), (75, -40, -10), (-30, 30, -10), (-75, -40, -10), (-180, 0, 0)]


def effect_args(code, level):
    k = 2 * level + 1
    r, sigma = (k - 1) // 2, repr(k / 4)
    return {"blur": ["-blur", "%dx%s" % (r, sigma)], "shrp": ["-unsharp", "%dx%s+1+0" % (r, sigma)],
            "edge": ["-edge", str(r)]}[code]


def movie(path, seconds, rate, size, smooth=False):
    """A Motion-JPEG QuickTime movie with a creation time; smooth: the test
    pattern blurred, so that its colours survive chroma subsampling."""
    source = "testsrc=size=%s:rate=%d:duration=%d" % (size, rate, seconds)
    if smooth:
        source += ",gblur=sigma=4"
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", source, "-c:v", "mjpeg", "-q:v", "5",
                    "-metadata", "creation_time=2020-05-06T07:08:09Z", "-f", "mov", path], check=True)


CUT_RATES = (("15", "15"), ("25", "25"), ("2997", "30000/1001"), ("30", "30"))


# Each frame its own: a vertical bar moving a pixel a frame, a horizontal bar
# a step every 50 frames, over gradients.
FRAME_MARK = ("r='if(lt(abs(X-7-mod(N,50)),2)+lt(abs(Y-8-12*floor(N/50)),2),255,X*3)'"
              ":g='if(lt(abs(X-7-mod(N,50)),2),255,Y*4)':b=128").replace(",", "\\,")


def camera_movie(path, rate, fmt):
    """150 frames of Motion-JPEG with PCM sound as long as the pictures, as
    a camera writes them (AVI or QuickTime)."""
    seconds = 150 / eval(rate)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=black:size=64x48:rate=%s,format=rgb24,geq=%s" % (rate, FRAME_MARK),
                    "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050",
                    "-t", "%.6f" % seconds, "-c:v", "mjpeg", "-q:v", "3",
                    "-c:a", "pcm_s16le", "-metadata", "creation_time=2020-05-06T07:08:09Z", "-f", fmt, path],
                   check=True)


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, rate in CUT_RATES:
        camera_movie(os.path.join(out, "camera_%s.avi" % name), rate, "avi")
        camera_movie(os.path.join(out, "camera_%s.mov" % name), rate, "mov")
    movie(os.path.join(out, "two.mov"), 2, 10, "64x48")
    movie(os.path.join(out, "ten.mov"), 10, 5, "32x24")
    movie(os.path.join(out, "minute.mov"), 60, 1, "32x24")
    movie(os.path.join(out, "twominutes.mov"), 120, 1, "32x24")
    movie(os.path.join(out, "smooth.mov"), 2, 10, "64x48", smooth=True)
    # A photo-like picture and an odd-width gradient (rows with padding).
    photo = os.path.join(out, "photo.bmp")
    subprocess.run(["convert", "-seed", "37", "-size", "64x48", "plasma:fractal", "-blur", "0x0.6",
                    "-type", "TrueColor", "BMP3:" + photo], check=True)
    grad = os.path.join(out, "grad.bmp")
    rows = [[((x * 255) // 36, (y * 255) // 22, (x * 7 + y * 11) % 256) for x in range(37)] for y in range(23)]
    write_bmp(grad, 37, 23, rows, 24)
    for name in ("photo", "grad"):
        src = os.path.join(out, name + ".bmp")
        img = read_bmp(src)
        magick(src, os.path.join(out, name + "_crop.bmp"), "-crop", "20x11+5+7")
        magick(src, os.path.join(out, name + "_flop.bmp"), "-flop")
        magick(src, os.path.join(out, name + "_flip.bmp"), "-flip")
        for angle in (90, 180, 270):
            magick(src, os.path.join(out, "%s_rot%d.bmp" % (name, angle)), "-rotate", str(angle))
        for b, c in BRIGHTNESS:
            save(os.path.join(out, "%s_bc_%d_%d.bmp" % (name, b, c)), brightness_table(b, c)[img])
        for v in GAMMA:
            save(os.path.join(out, "%s_gamma_%s.bmp" % (name, v)), gamma_table(np.float32(1) / np.float32(v))[img])
        for r, g, b in BALANCE:
            t = [balance_table(coef(v + 100)) for v in (r, g, b)]
            res = np.stack([t[i][img[..., i]] for i in range(3)], axis=-1)
            save(os.path.join(out, "%s_cb_%d_%d_%d.bmp" % (name, r, g, b)), res)
        c = tone_curve()
        gray = c[luma_index(img)]
        save(os.path.join(out, name + "_mono.bmp"), np.stack([gray] * 3, axis=-1))
        red = np.array([int(255 * (v * Q) ** 0.8333333333333334) for v in range(256)], dtype=np.uint8)
        blue = np.array([int(255 * (v * Q) ** 1.25) for v in range(256)], dtype=np.uint8)
        save(os.path.join(out, name + "_sepia.bmp"), np.stack([red[gray], gray, blue[gray]], axis=-1))
        for code, level in LEVELS:
            magick(src, os.path.join(out, "%s_%s_%d.bmp" % (name, code, level)), *effect_args(code, level))
        for h, sat, light in HSLB:
            # the effect's values: a third of the hue rounded up, the others + 100
            magick(src, os.path.join(out, "%s_hslb_%d_%d_%d.bmp" % (name, h, sat, light)),
                   "-modulate", "%d,%d,%s" % (light + 100, sat + 100, repr(modulate_hue(-(-h // 3)))))
        for w, h in SIZES:
            save(os.path.join(out, "%s_size_%d_%d.bmp" % (name, w, h)), resize(img, w, h))


if __name__ == "__main__":
    main(sys.argv[1])
