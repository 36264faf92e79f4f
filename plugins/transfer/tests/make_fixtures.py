#!/usr/bin/env python3
"""Makes the two plain JPEG streams the camera tests build camera files from.

usage: make_fixtures.py OUTDIR

picture.jpg (320 x 240) and thumb.jpg (160 x 120), baseline, without any
metadata; the tests wrap them into Exif files with their own dates.
movie.mov: half a second of Motion-JPEG, created 2020-07-14 22:30:00 UTC
(00:30 the next day in a zone with summer time at UTC+2); undated.mov
the same without a creation time.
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
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5",
                "-c:v", "mjpeg", "-metadata", "creation_time=2020-07-14T22:30:00Z", "-f", "mov",
                os.path.join(out, "movie.mov")], check=True)
subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=0.5",
                "-c:v", "mjpeg", "-f", "mov", os.path.join(out, "undated.mov")], check=True)
