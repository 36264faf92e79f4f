#!/usr/bin/env python3
"""Makes the benchmark's pictures: ALBUMS folders of camera JPEGs (about
400 KB each, an Exif block with its own DateTimeOriginal, every file
different), and a tree of 10,000 small files for counting (100 folders of
100 links to one small camera JPEG, so it takes little room).

usage: make_albums.py ROOT ALBUMS PER_ALBUM
  ROOT/albums/Album01/IMG_0001.JPG ...; ROOT/many/F001/IMG_0001.JPG ...
"""
import os
import struct
import subprocess
import sys

root, albums, per_album = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
os.makedirs(root, exist_ok=True)


def picture(size, quality):
    path = os.path.join(root, f"base_{size}.jpg")
    subprocess.run(["convert", "-size", size, "plasma:", "-attenuate", "0.3", "+noise", "Gaussian",
                    "-strip", "-quality", str(quality), path], check=True)
    return open(path, "rb").read()


def camera_jpeg(body, date):
    # Exif: IFD0 with the Exif pointer, the Exif IFD with DateTimeOriginal.
    tiff = b"II*\x00" + struct.pack("<I", 8)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x8769, 4, 1, 26) + struct.pack("<I", 0)
    tiff += struct.pack("<H", 1) + struct.pack("<HHII", 0x9003, 2, 20, 44) + struct.pack("<I", 0)
    tiff += date.encode() + b"\x00"
    app1 = b"\xff\xe1" + struct.pack(">H", 8 + len(tiff)) + b"Exif\x00\x00" + tiff
    return b"\xff\xd8" + app1 + body[2:]


big = picture("1280x960", 92)
n = 0
for a in range(1, albums + 1):
    folder = os.path.join(root, "albums", f"Album{a:02d}")
    os.makedirs(folder, exist_ok=True)
    for i in range(1, per_album + 1):
        n += 1
        date = f"2024:{1 + n % 12:02d}:{1 + n % 28:02d} 10:{n // 60 % 60:02d}:{n % 60:02d}"
        with open(os.path.join(folder, f"IMG_{n:04d}.JPG"), "wb") as f:
            f.write(camera_jpeg(big, date))

small = camera_jpeg(picture("320x240", 80), "2024:06:01 12:00:00")
first = os.path.join(root, "many_source.jpg")
open(first, "wb").write(small)
for d in range(1, 101):
    folder = os.path.join(root, "many", f"F{d:03d}")
    os.makedirs(folder, exist_ok=True)
    for i in range(1, 101):
        target = os.path.join(folder, f"IMG_{i:04d}.JPG")
        if not os.path.exists(target):
            os.link(first, target)
print(f"{n} pictures in {albums} albums, 10000 files to count")
