#!/usr/bin/env python3
"""Checks the files the export plug-in wrote: ImageMagick reads each, and
exiftool finds the source's Exif in those saved with it.

usage: check_export.py TESTDIR
"""
import json
import os
import subprocess
import sys

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"
READ = ["exif_kept.jpg", "exif_from_memory.jpg", "f0.jpg", "f1.jpg", "f2.tif", "f3.tif",
        "f4.bmp", "rewrite.jpg"]
KEPT = [("fixtures/tagread/exif_mm.jpg", "ixp_out/exif_kept.jpg"),
        ("fixtures/tagread/exif_ii.jpg", "ixp_out/exif_from_memory.jpg")]
TAGS = ["IFD0:Make", "IFD0:Model", "ExifIFD:DateTimeOriginal", "ExifIFD:ExposureTime",
        "ExifIFD:FNumber", "ExifIFD:ISO", "ExifIFD:ExposureCompensation", "ExifIFD:UserComment"]


def tags(path):
    out = subprocess.run(["exiftool", "-j", "-n", "-a", "-G1", path], capture_output=True,
                         text=True).stdout
    return json.loads(out)[0]


def main():
    os.chdir(sys.argv[1])
    failed = 0
    for name in READ:
        r = subprocess.run([CONVERT, "ixp_out/" + name, "-format", "%w %h", "info:"],
                           capture_output=True, text=True)
        if r.returncode != 0:
            print(f"FAIL: ImageMagick cannot read {name}: {r.stderr.strip()}")
            failed += 1
    for source, saved in KEPT:
        a, b = tags(source), tags(saved)
        for t in TAGS:
            if a.get(t) != b.get(t):
                print(f"FAIL: {saved} {t} {b.get(t)!r}, source {a.get(t)!r}")
                failed += 1
    r = tags("ixp_out/rewrite.jpg")
    if r.get("IFD0:Orientation") != 1 or r.get("ExifIFD:DateTimeOriginal") != "2022:02:03 04:05:06" \
            or r.get("ExifIFD:UserComment") != "Harbour lights":
        print("FAIL: rewrite.jpg", {k: r.get(k) for k in ("IFD0:Orientation",
              "ExifIFD:DateTimeOriginal", "ExifIFD:UserComment")})
        failed += 1
    total = len(READ) + len(KEPT) * len(TAGS) + 1
    print(f"{total - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
