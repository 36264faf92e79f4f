#!/usr/bin/env python3
"""Makes N camera-sized Exif JPEGs for the benchmark: one 4000 x 3000 noisy
picture from ImageMagick, each copy with its own Exif segment (date,
orientation, maker note, GPS, a 160 x 120 thumbnail in IFD1).

usage: make_corpus.py OUTDIR [N]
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


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 500)
