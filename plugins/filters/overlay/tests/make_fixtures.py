#!/usr/bin/env python3
"""Pictures for the overlay tests and what ImageMagick composes of them:
a photo-like picture, a small template with a pure black window and its
expected compositions (the source part cropped, sampled to the template's
size when it differs, laid into the window), and a template folder with
files that are no templates.

Usage: make_fixtures.py OUT_DIR"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "tools"))
from make_overlay_templates import write_bmp24  # noqa: E402


def magick(*args):
    subprocess.run(["convert", *args], check=True)


def main(out):
    os.makedirs(out, exist_ok=True)
    picture = os.path.join(out, "picture.bmp")
    magick("-seed", "11", "-size", "97x71", "plasma:fractal", "-type", "TrueColor", "BMP3:" + picture)
    # A 40 x 30 template: a frame of near-black (1, 0, 0) and colours around
    # a window of pure black, so that only colour 0 counts as window.
    h, w = 30, 40
    y, x = np.mgrid[0:h, 0:w]
    rgb = np.zeros((h, w, 3), dtype=np.uint8)
    rgb[..., 0] = 60 + x * 4
    rgb[..., 1] = 200 - y * 5
    rgb[..., 2] = 90
    rgb[(x < 3)] = (1, 0, 0)
    window = (x >= 6) & (x < 34) & (y >= 5) & (y < 24)
    rgb[window] = 0
    tmpl = os.path.join(out, "template.bmp")
    write_bmp24(tmpl, rgb)
    mask = os.path.join(out, "mask.png")
    magick(tmpl, "-alpha", "off", "-fill", "white", "+opaque", "black", "-negate", mask)
    for name, crop, sample in (("unscaled", "40x30+13+9", None), ("scaled", "61x47+20+11", "40x30!")):
        part = os.path.join(out, "part_%s.bmp" % name)
        args = [picture, "-crop", crop, "+repage"]
        if sample:
            args += ["-sample", sample]
        magick(*args, "-type", "TrueColor", "BMP3:" + part)
        magick(tmpl, part, mask, "-composite", "-type", "TrueColor", "BMP3:" + os.path.join(out, "composed_%s.bmp" % name))
    # A template folder: one good template among files that are none.
    folder = os.path.join(out, "templates")
    os.makedirs(os.path.join(folder, "x.jpg"), exist_ok=True)
    write_bmp24(os.path.join(folder, "good.bmp"), rgb)
    open(os.path.join(folder, "empty.jpg"), "wb").close()
    with open(os.path.join(out, "template.bmp"), "rb") as f:
        data = f.read()
    with open(os.path.join(folder, "truncated.bmp"), "wb") as f:
        f.write(data[:40])
    with open(os.path.join(folder, "notes.txt"), "w") as f:
        f.write("not a picture\n")
    huge = os.path.join(folder, "huge.png")
    if not os.path.exists(huge):
        magick("-size", "10000x10000", "xc:black", "-depth", "8", "PNG24:" + huge)


if __name__ == "__main__":
    main(sys.argv[1])
