#!/usr/bin/env python3
"""Makes a camera's memory for the benchmark: COUNT camera JPEGs of about
1.5 MB in DCIM/100BENCH, each with an Exif thumbnail and its own
DateTimeOriginal.

usage: make_camera.py ROOT COUNT
"""
import os
import struct
import subprocess
import sys

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
root, count = sys.argv[1], int(sys.argv[2])
folder = os.path.join(root, "DCIM", "100BENCH")
os.makedirs(folder, exist_ok=True)
work = os.path.join(root, "..")
picture_path = os.path.join(work, "bench_picture.jpg")
thumb_path = os.path.join(work, "bench_thumb.jpg")
subprocess.run([CONVERT, "-size", "2048x1536", "plasma:", "-attenuate", "0.3", "+noise", "Gaussian",
                "-strip", "-quality", "92", picture_path], check=True)
subprocess.run([CONVERT, picture_path, "-resize", "160x120", "-strip", "-quality", "85", thumb_path], check=True)
picture = open(picture_path, "rb").read()
thumb = open(thumb_path, "rb").read()


def camera_jpeg(date):
    # IFD0 (Exif pointer) at 8, Exif IFD at 26, the date at 44, IFD1 at 64,
    # the thumbnail at 94; little-endian.
    tiff = b"II*\x00" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, 26) + struct.pack("<I", 64)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, 20, 44) + struct.pack("<I", 0)
    tiff += date.encode() + b"\x00"
    tiff += struct.pack("<H", 2) + struct.pack("<HHII", 0x0201, 4, 1, 94)
    tiff += struct.pack("<HHII", 0x0202, 4, 1, len(thumb)) + struct.pack("<I", 0)
    tiff += thumb
    app1 = b"\xff\xe1" + struct.pack(">H", 8 + len(tiff)) + b"Exif\x00\x00" + tiff
    return b"\xff\xd8" + app1 + picture[2:]


for n in range(1, count + 1):
    date = "2024:%02d:%02d %02d:%02d:00" % (1 + n % 12, 1 + n % 28, n % 24, n % 60)
    with open(os.path.join(folder, "IMG_%04d.JPG" % n), "wb") as f:
        f.write(camera_jpeg(date))
