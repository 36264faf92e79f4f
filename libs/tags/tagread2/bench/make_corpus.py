#!/usr/bin/env python3
"""Makes N camera-sized Exif JPEGs for the benchmark: one 4000 x 3000 noisy
picture from ImageMagick, each copy with its own Exif segment (date,
orientation, maker note, GPS, a 160 x 120 thumbnail in IFD1).

With --tiff: real-size TIFFs of the layouts the TIFF decoder reads (RGB
uncompressed, PackBits and planar, 16-bit RGB, grey, palette), two of each,
made by ImageMagick from the same kind of picture.

usage: make_corpus.py OUTDIR [N]
       make_corpus.py --tiff OUTDIR
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
import make_fixtures as fx  # noqa: E402


def main(out, n=500):
    os.makedirs(out, exist_ok=True)
    base = os.path.join(out, "base.jpg")
    subprocess.run([fx.CONVERT, "-size", "4000x3000", "gradient:#2050a0-#e0c080", "-attenuate", "0.6",
                    "+noise", "Gaussian", "-quality", "90", base], check=True)
    with open(base, "rb") as f:
        main_jpeg = f.read()
    thumb = fx.jpeg(os.path.join(out, "thumb.jpg"), 160, 120, "-strip")
    for i in range(n):
        fx.DATE = "2024:%02d:%02d %02d:%02d:%02d" % (1 + i % 12, 1 + i % 28, i % 24, i % 60, (i * 7) % 60)
        tiff = fx.exif_tiff("II" if i % 2 else "MM", thumb, 4000, 3000, orientation=(1, 6, 8, 3)[i % 4],
                            mn_thumb=None)
        fx.exif_jpeg(os.path.join(out, "IMG_%04d.JPG" % i), main_jpeg, tiff)
    os.remove(base)
    os.remove(os.path.join(out, "thumb.jpg"))


TIFF_LAYOUTS = {
    "rgb8": ["-depth", "8", "-compress", "none"],
    "rgb8_packbits": ["-depth", "8", "-compress", "RLE"],
    "rgb8_planar": ["-depth", "8", "-compress", "none", "-interlace", "plane"],
    "rgb16": ["-depth", "16", "-compress", "none"],
    "grey8": ["-depth", "8", "-compress", "none", "-colorspace", "Gray"],
    "palette8": ["-depth", "8", "-compress", "none", "-colors", "256", "-type", "Palette"],
}


def tiffs(out):
    os.makedirs(out, exist_ok=True)
    for copy in range(2):
        base = ["-size", "4000x3000", "gradient:#2050a0-#e0c080", "-seed", str(copy + 1), "-attenuate", "0.6",
                "+noise", "Gaussian"]
        for name, options in TIFF_LAYOUTS.items():
            subprocess.run([fx.CONVERT] + base + options + [os.path.join(out, "%s_%d.tif" % (name, copy))],
                           check=True)


if __name__ == "__main__":
    if sys.argv[1] == "--tiff":
        tiffs(sys.argv[2])
    else:
        main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 500)
