#!/usr/bin/env python3
"""Makes the two plain JPEG streams the camera tests build camera files from.

usage: make_fixtures.py OUTDIR

picture.jpg (320 x 240) and thumb.jpg (160 x 120), baseline, without any
metadata; the tests wrap them into Exif files with their own dates.
"""
import os
import subprocess
import sys

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
for name, size in (("picture.jpg", "320x240"), ("thumb.jpg", "160x120")):
    subprocess.run([CONVERT, "-size", size, "gradient:navy-orange", "-strip", "-quality", "85",
                    os.path.join(out, name)], check=True)
