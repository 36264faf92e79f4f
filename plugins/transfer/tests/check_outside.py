#!/usr/bin/env python3
"""Checks what the camera tests wrote with tools from outside.

usage: check_outside.py TRANSFER_DIR

The tests list their files in manifest-*.txt:
  thumb <file> <YYYY:MM:DD HH:MM:SS>   a thumbnail file and its shooting time
  download <file> <camera file>        a download and the camera's file
  placed calendar/<Y>/<M>/<D>/<file> <source> [asked]
                                       a transferred file in its day folder
                                       ("asked": dated outside 1970-2050,
                                       its day is the one the user chose)
exiftool reads each thumbnail's JFIF resolution (9) and its picture
information's DateTimeOriginal (the camera's time), ImageMagick decodes it,
and every download has the sha256 of its camera file. A placed picture's
day folder is its DateTimeOriginal, a placed movie's its creation date in
the local zone (TZ), and it has the sha256 of its source.
"""
import glob
import json
import os
import subprocess
import sys

base = sys.argv[1]
failures = []
thumbs, downloads, placed = [], [], []
for manifest in sorted(glob.glob(os.path.join(base, "manifest-*.txt"))):
    for line in open(manifest):
        parts = line.split()
        if parts and parts[0] == "thumb":
            thumbs.append((parts[1], " ".join(parts[2:])))
        elif parts and parts[0] == "download":
            downloads.append((parts[1], parts[2].replace("\\", "/")))
        elif parts and parts[0] == "placed":
            placed.append((parts[1], parts[2], parts[3:] == ["asked"]))

if not (thumbs and downloads) and not placed:
    sys.exit("the camera tests listed no thumbnails, downloads or placed files")

files = [os.path.join(base, f) for f, _ in thumbs]
tags = [] if not files else json.loads(subprocess.run(["exiftool", "-j", "-G1", "-JFIF:XResolution", "-JFIF:YResolution",
                                  "-PictureInfo:DateTimeOriginal"] + files,
                                 check=True, capture_output=True, text=True).stdout)
for (name, when), found in zip(thumbs, tags):
    for key, want in (("JFIF:XResolution", 9), ("JFIF:YResolution", 9), ("PictureInfo:DateTimeOriginal", when)):
        if found.get(key) != want:
            failures.append(f"{name}: {key} is {found.get(key)!r}, not {want!r}")
    decoded = subprocess.run(["convert", "-regard-warnings", os.path.join(base, name), "-format", "%wx%h", "info:"],
                             capture_output=True, text=True)
    if decoded.returncode != 0 or decoded.stdout.strip() != "160x120":
        failures.append(f"{name}: ImageMagick gives {decoded.stdout.strip()!r} {decoded.stderr.strip()!r}")


def sha256(path):
    return subprocess.run(["sha256sum", path], check=True, capture_output=True, text=True).stdout.split()[0]


for saved, camera in downloads:
    if sha256(os.path.join(base, saved)) != sha256(os.path.join(base, camera)):
        failures.append(f"{saved} differs from the camera's {camera}")

for saved, source, asked in placed:
    path = os.path.join(base, saved)
    day = os.path.relpath(os.path.dirname(path), os.path.join(base, saved.split("/")[0]))
    movie = saved.upper().endswith((".MOV", ".AVI"))
    if not saved.upper().endswith(".WAV"):
        tag = ["-api", "QuickTimeUTC=1", "-CreateDate"] if movie else ["-DateTimeOriginal"]
        shot = subprocess.run(["exiftool", "-d", "%Y/%m/%d", "-s3"] + tag + [path],
                              capture_output=True, text=True).stdout.strip()
        if asked:
            if not shot[:4].isdigit() or 1970 <= int(shot[:4]) <= 2050:
                failures.append(f"{saved}: exiftool dates it {shot!r}, inside the calendar, yet it was asked about")
        elif shot != day:
            failures.append(f"{saved}: exiftool dates it {shot!r}, it lies in {day!r}")
    if sha256(path) != sha256(os.path.join(base, source)):
        failures.append(f"{saved} differs from its source {source}")

for f in failures:
    print(f)
print(f"{len(thumbs)} thumbnails, {len(downloads)} downloads, {len(placed)} placed files checked")
sys.exit(1 if failures else 0)
