#!/usr/bin/env python3
"""Makes the pictures that the rotate commands are tried on, in folder argv[1],
and the table of cases (cases.tsv) that the browser test runs and
check_rotated.py checks.

Each picture shows an "F" over a gradient, so any turn or mirror shows in
its pixels. Columns of cases.tsv: file, command (100 clockwise, 110
counter-clockwise, 120 half turn), turns (how often the command is given),
expectation: "tag N" (the orientation becomes N, the pixels stay), "same"
(the file keeps its bytes), "pixels D" (the pixels turned D degrees
clockwise, no orientation written)."""
import os
import shutil
import subprocess
import sys

out = sys.argv[1]
shutil.rmtree(out, ignore_errors=True)     # no pictures of an older table stay
os.makedirs(out, exist_ok=True)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
DATE = "2026:04:01 09:30:00"


def run(*args):
    subprocess.run(args, check=True)


base = os.path.join(out, ".base.png")
run("convert", "-size", "320x240", "gradient:#6fa8dc-#6aa84f", "-font", FONT, "-gravity", "center",
    "-fill", "#b00000", "-pointsize", "150", "-annotate", "0", "F", "-fill", "black", "-pointsize", "20",
    "-gravity", "north", "-annotate", "+0+6", "TOP", "-depth", "8", base)


def jpeg(name, tags):
    path = os.path.join(out, name)
    run("convert", base, "-quality", "92", path)
    if tags:
        run("exiftool", "-q", "-overwrite_original", "-Make=Lumetra", "-Model=Test",
            "-DateTimeOriginal=" + DATE, "-ExifImageWidth=320", "-ExifImageHeight=240", *tags, path)
    return path


for o in range(1, 9):
    for turn in ("cw", "ccw"):
        jpeg("exif_o%d_%s.jpg" % (o, turn), ["-Orientation#=%d" % o])
jpeg("exif_o1.jpg", ["-Orientation#=1"])
jpeg("exif_o8.jpg", ["-Orientation#=8"])
jpeg("exif_o7.jpg", ["-Orientation#=7"])
jpeg("exif_cycle.jpg", ["-Orientation#=1"])
# An Exif picture without an orientation, with a thumbnail of its own.
thumb = os.path.join(out, ".thumb.jpg")
run("convert", base, "-resize", "160x120", thumb)
none = jpeg("exif_none.jpg", [])
run("exiftool", "-q", "-overwrite_original", "-Make=Lumetra", "-DateTimeOriginal=" + DATE,
    "-ExifImageWidth=320", "-ExifImageHeight=240", "-ThumbnailImage<=" + thumb, none)
jpeg("plain.jpg", [])
# Everything a camera or another program may have put in: JFIF density, a
# colour profile, XMP, a comment, a thumbnail, and a larger preview behind
# the end of the picture.
rich = os.path.join(out, "rich.jpg")
run("convert", base, "-density", "300", "-units", "PixelsPerInch", "-quality", "92", rich)
run("exiftool", "-q", "-overwrite_original", "-Make=Lumetra", "-Model=Test", "-DateTimeOriginal=" + DATE,
    "-ExifImageWidth=320", "-ExifImageHeight=240", "-ThumbnailImage<=" + thumb,
    "-ICC_Profile<=/usr/share/color/icc/ghostscript/a98.icc", "-XMP-dc:Title=Harbour",
    "-Comment=Kept as it was", rich)
with open(rich, "ab") as f:
    f.write(b"\xFF\xD8" + bytes((i * 13) & 0xFF for i in range(10240)) + b"\xFF\xD9")
plain_tif = os.path.join(out, "plain.tif")
run("convert", base, "-compress", "none", plain_tif)
run("exiftool", "-q", "-overwrite_original", "-Orientation=", plain_tif)
tif = os.path.join(out, "exif_o3.tif")
run("convert", base, "-compress", "none", tif)
run("exiftool", "-q", "-overwrite_original", "-Orientation#=3", "-DateTimeOriginal=" + DATE, tif)
run("convert", base, "-type", "TrueColor", "BMP3:" + os.path.join(out, "plain.bmp"))
run("convert", base, "-type", "TrueColor", "BMP3:" + os.path.join(out, "plain_ccw.bmp"))
for f in (base, thumb):
    os.remove(f)

# Every orientation turned both ways (the mirrored ones keep their mirror),
# three half turns.
CLOCKWISE = {1: 6, 2: 7, 3: 8, 4: 5, 5: 2, 6: 3, 7: 4, 8: 1}
COUNTERCLOCKWISE = {1: 8, 2: 5, 3: 6, 4: 7, 5: 4, 6: 1, 7: 2, 8: 3}
cases = [("exif_o%d_cw.jpg" % o, 100, 1, "tag %d" % CLOCKWISE[o]) for o in range(1, 9)]
cases += [("exif_o%d_ccw.jpg" % o, 110, 1, "tag %d" % COUNTERCLOCKWISE[o]) for o in range(1, 9)]
cases += [
    ("exif_o1.jpg", 120, 1, "tag 3"),
    ("exif_o8.jpg", 120, 1, "tag 6"),
    ("exif_o7.jpg", 120, 1, "tag 5"),
    ("exif_cycle.jpg", 100, 4, "tag 1"),
    ("exif_o3.tif", 110, 1, "tag 6"),
    ("exif_none.jpg", 100, 1, "pixels 90"),
    ("plain.jpg", 110, 1, "pixels 270"),
    ("rich.jpg", 100, 1, "pixels 90"),
    ("plain.tif", 120, 1, "pixels 180"),
    ("plain.bmp", 100, 1, "pixels 90"),
    ("plain_ccw.bmp", 110, 1, "pixels 270"),
]
with open(os.path.join(out, "cases.tsv"), "w") as f:
    for c in cases:
        f.write("%s\t%d\t%d\t%s\n" % c)
