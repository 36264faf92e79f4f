#!/usr/bin/env python3
"""check_exports.py FIXTURE_DIR OUT_DIR: the frames Export Frame saved as
JPEG: ImageMagick reads their size and quality (97, 91, 88); their pixels
match ffmpeg's frame of the movie at one second at 35 dB PSNR or better;
exiftool finds orientation 1 or none."""
import subprocess
import sys

import numpy as np


def rgb(args, w, h):
    raw = subprocess.run(args, check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(h, w, 3)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def main(fixtures, out):
    w, h = 64, 48
    frame = rgb(["ffmpeg", "-v", "error", "-ss", "1", "-i", fixtures + "/smooth.mov", "-frames:v", "1",
                 "-f", "rawvideo", "-pix_fmt", "rgb24", "-"], w, h)
    for q in (97, 91, 88):
        path = "%s/frame%d.jpg" % (out, q)
        facts = subprocess.run(["identify", "-format", "%w %h %Q", path], check=True, capture_output=True,
                               text=True).stdout.split()
        assert facts == [str(w), str(h), str(q)], (path, facts)
        saved = rgb(["convert", path, "-depth", "8", "rgb:-"], w, h)
        quality = psnr(saved, frame)
        assert quality >= 35.0, "%s at %.1f dB" % (path, quality)
        orientation = subprocess.run(["exiftool", "-s3", "-n", "-Orientation", path], check=True,
                                     capture_output=True, text=True).stdout.strip()
        assert orientation in ("", "1"), (path, orientation)
        print("%s: %dx%d, quality %d, %.1f dB against ffmpeg, orientation %s" %
              (path, w, h, q, quality, orientation or "none"))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
