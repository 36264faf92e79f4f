#!/usr/bin/env python3
"""Reads back, with exiftool and ImageMagick, the pictures that the browser's
rotate commands wrote (argv[2]) against their sources and the table of
cases (argv[1]/cases.tsv, see make_rotate_pictures.py)."""
import json
import os
import subprocess
import sys
import tempfile

src_dir, out_dir = sys.argv[1], sys.argv[2]
failures = []


def tags(path):
    out = subprocess.run(["exiftool", "-j", "-n", "-Orientation", "-DateTimeOriginal", "-ExifImageWidth",
                          "-ExifImageHeight", "-ImageWidth", "-ImageHeight", path],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)[0]


def rmse(a, b):
    """Normalised root mean square difference of two pictures' pixels; 1.0
    when their sizes differ."""
    r = subprocess.run(["compare", "-metric", "RMSE", a, b, "null:"], capture_output=True, text=True)
    text = r.stderr.strip()
    if "(" not in text:
        return 1.0
    return float(text[text.index("(") + 1:text.index(")")])


def thumbnail(path, save_as):
    """The embedded thumbnail saved as a file; False when there is none."""
    data = subprocess.run(["exiftool", "-b", "-ThumbnailImage", path], check=True, capture_output=True).stdout
    if not data:
        return False
    with open(save_as, "wb") as t:
        t.write(data)
    return True


def framed(picture, save_as):
    """The picture as the 160 x 120 thumbnail holds it: fitted and centred
    on white."""
    subprocess.run(["convert", picture, "-resize", "160x120", "-background", "white", "-gravity", "center",
                    "-extent", "160x120", save_as], check=True)


def check(name, cond, what):
    if not cond:
        failures.append("%s: %s" % (name, what))


# What a turn coded anew may change: where things lie, the sizes, the
# thumbnail (checked above) and the coding.
CHANGED = ("System:", "ExifTool:", "IFD1:ThumbnailOffset", "IFD1:ThumbnailLength", "IFD1:ThumbnailImage",
           "File:ImageWidth",
           "File:ImageHeight", "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight", "Composite:ImageSize",
           "File:YCbCrSubSampling", "Composite:YCbCrSubSampling", "File:EncodingProcess", "SourceFile")


def everything(path, *options):
    out = subprocess.run(["exiftool", "-j", "-a", "-G1", "-n", *options, path],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)[0]


def kept(name, src, out, quarter):
    """A JPEG turned by coding it anew keeps every tag, its colour profile
    byte for byte and what followed its end of picture; exiftool finds no
    new warning."""
    a, b = everything(src), everything(out)
    for key in sorted(set(a) | set(b)):
        if not key.startswith(CHANGED) and a.get(key) != b.get(key):
            failures.append("%s: exiftool %s %r, was %r" % (name, key, b.get(key), a.get(key)))
    size = lambda t, k: (t.get(k + "Width"), t.get(k + "Height"))
    want = size(a, "File:Image")[::-1] if quarter else size(a, "File:Image")
    check(name, size(b, "File:Image") == want, "frame %r, expected %r" % (size(b, "File:Image"), want))
    profile = lambda p: subprocess.run(["exiftool", "-b", "-ICC_Profile", p], capture_output=True).stdout
    check(name, profile(src) == profile(out), "colour profile changed")
    tail_src, tail_out = open(src, "rb").read(), open(out, "rb").read()
    check(name, tail_src[-10244:] == tail_out[-10244:] or b"\xFF\xD9\xFF\xD8" not in tail_src,
          "data behind the end of the picture lost")
    warn = lambda t: {v for k, v in t.items() if k.endswith("Warning")}
    new = warn(everything(out, "-validate", "-warning")) - warn(everything(src, "-validate", "-warning"))
    check(name, not new, "new exiftool warnings %r" % sorted(new))


with open(os.path.join(src_dir, "cases.tsv")) as f:
    cases = [line.rstrip("\n").split("\t") for line in f if line.strip()]

tmp = tempfile.mkdtemp()
for name, command, turns, expect in cases:
    src, out = os.path.join(src_dir, name), os.path.join(out_dir, name)
    before, after = tags(src), tags(out)
    check(name, before.get("DateTimeOriginal") == after.get("DateTimeOriginal"),
          "DateTimeOriginal %r became %r" % (before.get("DateTimeOriginal"), after.get("DateTimeOriginal")))
    kind, _, value = expect.partition(" ")
    if kind == "same":
        check(name, open(src, "rb").read() == open(out, "rb").read(), "bytes changed")
    elif kind == "tag":
        check(name, after.get("Orientation") == int(value),
              "orientation %r, expected %s" % (after.get("Orientation"), value))
        check(name, rmse(src, out) == 0.0, "pixels changed")
        # Shown as ImageMagick shows it, the result is the source turned.
        degrees = {"100": 90, "110": 270, "120": 180}[command] * int(turns) % 360
        shown, want = os.path.join(tmp, "shown_" + name + ".png"), os.path.join(tmp, "want_" + name + ".png")
        subprocess.run(["convert", out, "-auto-orient", shown], check=True)
        subprocess.run(["convert", src, "-auto-orient", "-rotate", str(degrees), want], check=True)
        check(name, rmse(shown, want) == 0.0, "not shown turned by %d degrees" % degrees)
    elif kind == "pixels":
        degrees = int(value)
        turned = os.path.join(tmp, "turned_" + os.path.splitext(name)[0] + ".png")
        wrong = os.path.join(tmp, "wrong_" + os.path.splitext(name)[0] + ".png")
        subprocess.run(["convert", src, "-rotate", str(degrees), turned], check=True)
        subprocess.run(["convert", src, "-rotate", str(degrees + 180), wrong], check=True)
        difference = rmse(turned, out)
        lossless = not name.lower().endswith(".jpg")
        check(name, difference == 0.0 if lossless else difference < 0.02,
              "differs from convert -rotate %d by %.4f" % (degrees, difference))
        check(name, rmse(wrong, out) > 0.05, "also matches the opposite turn")
        check(name, after.get("Orientation") in (None, 1), "orientation %r written" % after.get("Orientation"))
        if before.get("ExifImageWidth"):
            quarter = degrees % 180 == 90
            want = (before["ExifImageHeight"], before["ExifImageWidth"]) if quarter else \
                (before["ExifImageWidth"], before["ExifImageHeight"])
            got = (after.get("ExifImageWidth"), after.get("ExifImageHeight"))
            check(name, got == want, "Exif pixel size %r, expected %r" % (got, want))
            # The thumbnail shows the turned picture, not the old one.
            base = os.path.join(tmp, os.path.splitext(name)[0])
            if thumbnail(src, base + "_src_thumb.jpg"):
                check(name, thumbnail(out, base + "_thumb.jpg"), "thumbnail lost")
                framed(turned, base + "_want.png")
                framed(wrong, base + "_wrong.png")
                if os.path.exists(base + "_thumb.jpg"):
                    near, far = rmse(base + "_want.png", base + "_thumb.jpg"), rmse(base + "_wrong.png", base + "_thumb.jpg")
                    check(name, near < 0.05 and far > near * 2,
                          "thumbnail not turned with the picture (%.3f against %.3f)" % (near, far))
        if name.lower().endswith(".jpg"):
            kept(name, src, out, degrees % 180 == 90)
    else:
        failures.append("%s: unknown expectation %r" % (name, expect))
    print("%-16s %s x%s: %s" % (name, command, turns, expect))

if failures:
    print("\n".join(failures))
    sys.exit(1)
print("all %d cases as expected" % len(cases))
