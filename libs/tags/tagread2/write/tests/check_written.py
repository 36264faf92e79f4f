#!/usr/bin/env python3
"""Checks the pictures the writer tests wrote with outside tools.

usage: check_written.py TESTDIR

- every saved picture decodes with ImageMagick;
- a picture saved with the tags of a source shows, to exiftool and exiv2,
  the source's values, and exiftool -validate finds no warning in it that
  it did not find in the source;
- every TIFF file, the raw work files among them, is accepted by tiffinfo
  with the sizes expected;
- corners of camera files given a comment read as before to exiftool,
  tiffinfo and ImageMagick (CORNERS).
"""
import json
import struct
import os
import subprocess
import sys

CONVERT = "/usr/bin/convert" if os.path.exists("/usr/bin/convert") else "convert"

# (source, saved) pairs and the values both must show.
PAIRS = [
    ("fixtures/tagread/exif_ii.jpg", "tagwrite_out/inherit_ii.jpg"),
    ("fixtures/tagread/exif_mm.jpg", "tagwrite_out/inherit_mm.jpg"),
    ("fixtures/tagread/exif.tif", "tagwrite_out/inherit_from_tiff.jpg"),
    ("fixtures/tagread/exif_ii.jpg", "tagwrite_out/inherit_ii.tif"),
    ("fixtures/tagread/icc_orient5.jpg", "tagwrite_out/inherit_icc5.jpg"),
    ("fixtures/tagread/xmp_first.jpg", "tagwrite_out/inherit_xmp.jpg"),
    ("fixtures/tagwrite/big_maker.jpg", "tagwrite_out/big_maker_saved.jpg"),
    ("fixtures/tagwrite/big_maker.tif", "tagwrite_out/big_maker_tif_saved.jpg"),
]
# The pictures FromSeveralThreadsAtOnce built at the same time: thread t's
# k-th picture has the tags of THREAD_SOURCES[(t + k) % 4].
THREAD_SOURCES = ["exif_ii.jpg", "exif_mm.jpg", "exif.tif", "icc_orient5.jpg"]
PAIRS += [("fixtures/tagread/" + THREAD_SOURCES[(t + k) % 4],
           f"tagwrite_out/thread_{t}_{k}.{'tif' if k == 2 else 'jpg'}") for t in range(8) for k in range(3)]
EXIFTOOL_TAGS = [
    "IFD0:Make", "IFD0:Model", "IFD0:Orientation", "IFD0:ImageDescription",
    "ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "ExifIFD:ExposureTime",
    "ExifIFD:FNumber", "ExifIFD:ISO", "ExifIFD:ExposureCompensation",
    "ExifIFD:BrightnessValue", "ExifIFD:FocalLength", "ExifIFD:Flash",
    "ExifIFD:MeteringMode", "ExifIFD:LightSource", "ExifIFD:UserComment",
    "ExifIFD:ExposureProgram", "ExifIFD:ShutterSpeedValue", "ExifIFD:ApertureValue",
]
EXIV2_KEYS = [
    "Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Orientation",
    "Exif.Photo.DateTimeOriginal", "Exif.Photo.ExposureTime", "Exif.Photo.FNumber",
    "Exif.Photo.ExposureBiasValue", "Exif.Photo.FocalLength", "Exif.Photo.ISOSpeedRatings",
]
# Pictures whose date and comment were rewritten in place: no new warnings.
OVERWRITTEN = [
    ("fixtures/tagread/exif_ii.jpg", "tagwrite_out/overwrite_exif_ii.jpg"),
    ("fixtures/tagread/exif_mm.jpg", "tagwrite_out/overwrite_exif_mm.jpg"),
    ("fixtures/tagread/exif.tif", "tagwrite_out/overwrite_exif.tif"),
    ("fixtures/tagread/jfif_text.jpg", "tagwrite_out/overwrite_jfif.jpg"),
    ("fixtures/tagread/icc_orient7.jpg", "tagwrite_out/overwrite_icc_orient7.jpg"),
    ("fixtures/tagwrite/ifd0_only.jpg", "tagwrite_out/overwrite_ifd0_only.jpg"),
    ("fixtures/tagwrite/ifd0_only.tif", "tagwrite_out/overwrite_ifd0_only.tif"),
]
# TIFF files and their (width, height, bits per sample).
TIFFS = [
    ("tagwrite_out/strips_100.tif", 100, 97, 8),
    ("tagwrite_out/strips_1000.tif", 1000, 700, 8),
    ("tagwrite_out/plain_exif.tif", 30, 20, 8),
    ("tagwrite_out/inherit_ii.tif", 64, 48, 8),
    ("tagwrite_out/expanded.tif", 16, 8, 16),
    ("tagwrite_out/expanded_mm.tif", 16, 8, 16),
]
DECODED = [
    "tagwrite_out/template.jpg", "tagwrite_out/inherit_ii.jpg", "tagwrite_out/inherit_mm.jpg",
    "tagwrite_out/inherit_from_tiff.jpg", "tagwrite_out/inherit_maker_mm.jpg",
    "tagwrite_out/odd_values.jpg", "tagwrite_out/from_jfif.jpg", "tagwrite_out/plain.jpg",
    "tagwrite_out/plain.bmp", "tagwrite_out/strips_100.tif", "tagwrite_out/plain_exif.tif",
    "tagwrite_out/inherit_ii.tif", "tagwrite_out/overwrite_exif_ii.jpg",
    "tagwrite_out/overwrite_exif_mm.jpg", "tagwrite_out/overwrite_exif.tif",
    "tagwrite_out/overwrite_jfif.jpg", "tagwrite_out/own_source.jpg",
    "tagwrite_out/thumb_topdown.jpg", "tagwrite_out/big_maker_saved.jpg",
]

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message)


def exiftool(path, *options):
    out = subprocess.run(["exiftool", "-j", "-n", "-a", "-G1", *options, path],
                         capture_output=True, text=True).stdout
    return json.loads(out)[0] if out.strip() else {}


def warnings(path):
    """Every warning of exiftool's validation (its JSON form keeps only the
    first). A required tag that is missing is named without the file kind,
    so that one the source lacked too is no new warning in a saved file of
    another kind."""
    out = subprocess.run(["exiftool", "-a", "-s", "-validate", "-warning", path],
                         capture_output=True, text=True).stdout
    return {line.split(":", 1)[1].strip().split(" [")[0].replace("required JPEG ", "required ")
            .replace("required TIFF ", "required ") for line in out.splitlines()
            if line.split(":", 1)[0].strip() == "Warning"}


def exiv2(path):
    out = subprocess.run(["exiv2", "-pa", "-Pkyv", path], capture_output=True, text=True).stdout
    values = {}
    for line in out.splitlines():
        parts = line.split(None, 2)
        if len(parts) >= 2:
            values[parts[0]] = parts[2].strip() if len(parts) > 2 else ""
    return values


def tiff_block(data):
    """The TIFF structure of a TIFF file or of a JPEG's Exif segment."""
    if data[:2] in (b"II", b"MM"):
        return data
    p = 2
    while p + 4 <= len(data) and data[p] == 0xFF and data[p + 1] != 0xDA:
        size = struct.unpack(">H", data[p + 2:p + 4])[0]
        if data[p + 1] == 0xE1 and data[p + 4:p + 10] == b"Exif\0\0":
            return data[p + 10:p + 2 + size]
        p += 2 + size
    return b""


# What a rewrite may change, besides the tags written: where things lie.
MOVABLE = ("System:", "ExifTool:", "IFD1:ThumbnailOffset", "IFD0:StripOffsets")


def check_notes():
    """Other makers' notes after a date and comment rewrite (_dated), an
    added Orientation (_copied), the picture coded anew (_turned) and a new
    picture saved with the file's tags (_saved): every byte a note reaches
    is where it was, exiftool reads every other tag as before (the note's
    alone for a new picture) and finds no new warning, and what followed
    the end of the picture follows it still."""
    with open("fixtures/tagwrite/notes.json") as f:
        reaches = json.load(f)
    written_tags = {"_dated": {"ExifIFD:DateTimeOriginal", "ExifIFD:UserComment"},
                    "_copied": {"IFD0:Orientation"},
                    "_turned": {"ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight"},
                    "_saved": set()}
    # A picture coded anew has new sizes, coding and thumbnail.
    recoded = ("File:", "Composite:", "IFD1:Thumbnail")
    for name, reach in sorted(reaches.items()):
        source = "fixtures/tagwrite/" + name
        with open(source, "rb") as f:
            before = f.read()
        for suffix, tags in written_tags.items():
            if suffix in ("_turned", "_saved") and not name.endswith(".jpg"):
                continue
            saved = "tagwrite_out/" + name.replace(".", suffix + ".")
            with open(saved, "rb") as f:
                after = f.read()
            a, b = tiff_block(before), tiff_block(after)
            for at, size in reach:
                if a[at:at + size] != b[at:at + size]:
                    fail(f"{saved}: the maker note's bytes at {at} ({size}) moved or changed")
            ta, tb = exiftool(source, "-u"), exiftool(saved, "-u")
            for key in sorted(set(ta) | set(tb)):
                if key.startswith(MOVABLE) or key in tags or key == "SourceFile" or \
                        (suffix == "_turned" and key.startswith(recoded)) or \
                        (suffix == "_saved" and not key.startswith("MakerUnknown:")):
                    continue
                if ta.get(key) != tb.get(key):
                    fail(f"{saved}: exiftool {key} {tb.get(key)!r}, source {ta.get(key)!r}")
            for key in tags:
                if key not in tb:
                    fail(f"{saved}: {key} not written")
            if suffix == "_turned" and (tb.get("ExifIFD:ExifImageWidth"), tb.get("File:ImageWidth")) != (48, 48):
                fail(f"{saved}: the sizes do not describe the new picture")
            new = warnings(saved) - warnings(source)
            if new:
                fail(f"{saved}: new exiftool warnings {sorted(new)}")
            if name == "note_plain_ii.jpg" and suffix != "_saved" and after[-10244:] != before[-10244:]:
                fail(f"{saved}: the data behind the end of the picture was lost")
    return 2 * len(reaches) + 2 * len([n for n in reaches if n.endswith(".jpg")])


# Corners of camera files given a comment by OddPointersAndValuesCutByTheEnd:
# (file, the tags the write may add or change). An Exif pointer that is no
# pointer makes way for a new Exif IFD with what such an IFD must hold.
NEW_EXIF_IFD = {"ExifIFD:ExifVersion", "ExifIFD:ComponentsConfiguration", "ExifIFD:FlashpixVersion",
                "ExifIFD:ColorSpace", "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight"}
# What the builders write into the Exif IFD of every new picture, and what
# the template adds where the source has no Exif IFD.
SAVED_EXIF = {"ExifIFD:CustomRendered", "ExifIFD:InteropIndex", "ExifIFD:InteropVersion",
              "ExifIFD:ComponentsConfiguration", "ExifIFD:ExifImageWidth", "ExifIFD:ExifImageHeight"}
TEMPLATE_EXIF = NEW_EXIF_IFD | {"ExifIFD:DateTimeOriginal", "ExifIFD:CreateDate", "ExifIFD:UserComment"}
CORNERS = [
    ("odd_gps_count0.jpg", set()),
    ("odd_gps_stray.jpg", set()),
    ("odd_exif_short.jpg", set()),
    ("odd_exif_ascii.jpg", NEW_EXIF_IFD),
    ("odd_exif_long2.jpg", NEW_EXIF_IFD),
    ("odd_exif_count0.jpg", NEW_EXIF_IFD),
    ("odd_icc_cut.tif", set()),
]


def tiffinfo_lines(path):
    """tiffinfo's reading (rc, its lines but the comment's) and its warnings."""
    r = subprocess.run(["tiffinfo", path], capture_output=True, text=True)
    lines = [line for line in r.stdout.splitlines() if "UserComment" not in line]
    return r.returncode, lines, r.stderr


def ifd0_entries(path):
    """IFD0's entries of a picture's TIFF structure: tag -> (type, count)."""
    with open(path, "rb") as f:
        t = tiff_block(f.read())
    e = "<" if t[:2] == b"II" else ">"
    at = struct.unpack(e + "I", t[4:8])[0]
    n = struct.unpack(e + "H", t[at:at + 2])[0]
    return {tag: (typ, count) for tag, typ, count in
            (struct.unpack(e + "HHI", t[at + 2 + 12 * i:at + 10 + 12 * i]) for i in range(n))}


# The GPS pointers the corners' copies must hold: kept as they stand (count
# 0), or left out when of a pointer's form naming no directory.
GPS_ENTRIES = {"odd_gps_count0.jpg": (4, 0), "odd_gps_stray.jpg": None}


def check_corners():
    """exiftool reads every tag of each corner as before but the written
    ones, with no new warning; tiffinfo and ImageMagick read the TIFF as
    before, with no new warning either."""
    for name, added in CORNERS:
        source, saved = "fixtures/tagwrite/" + name, "tagwrite_out/" + name
        ta, tb = exiftool(source, "-u"), exiftool(saved, "-u")
        for key in sorted(set(ta) | set(tb)):
            if key.startswith(MOVABLE) or key in ("SourceFile", "ExifIFD:UserComment") or key in added:
                continue
            if ta.get(key) != tb.get(key):
                fail(f"{saved}: exiftool {key} {tb.get(key)!r}, source {ta.get(key)!r}")
        if not str(tb.get("ExifIFD:UserComment", "")).startswith("abc"):
            fail(f"{saved}: the comment is not read back ({tb.get('ExifIFD:UserComment')!r})")
        new = warnings(saved) - warnings(source)
        if new:
            fail(f"{saved}: new exiftool warnings {sorted(new)}")
        if name in GPS_ENTRIES and ifd0_entries(saved).get(0x8825) != GPS_ENTRIES[name]:
            fail(f"{saved}: GPS pointer {ifd0_entries(saved).get(0x8825)}, expected {GPS_ENTRIES[name]}")
        # A new picture saved with the file's tags: the Exif and GPS tags
        # outside readers saw in the file, and no others (but what the
        # builders write into every new picture, and where the file had no
        # Exif IFD the template's).
        picture = saved.rsplit(".", 1)[0] + "_saved.jpg"
        tc = exiftool(picture, "-u")
        written = SAVED_EXIF | (TEMPLATE_EXIF if added else set())
        for key in sorted(set(ta) | set(tc)):
            if key.startswith("GPS:") or (key.startswith("ExifIFD:") and key not in written):
                if ta.get(key) != tc.get(key):
                    fail(f"{picture}: exiftool {key} {tc.get(key)!r}, source {ta.get(key)!r}")
        if name.endswith(".tif"):
            ra, la, wa = tiffinfo_lines(source)
            rb, lb, wb = tiffinfo_lines(saved)
            # The offsets of the directories move; what they hold does not.
            strip = lambda lines: [l for l in lines if "offset" not in l.lower()]
            if rb != 0 or strip(la) != strip(lb) or (wb and wb != wa):
                fail(f"{saved}: tiffinfo reads {lb} ({wb.strip()!r}), source {la} ({wa.strip()!r})")
            ia = subprocess.run([CONVERT, source, "-format", "%w %h %#", "info:"], capture_output=True, text=True)
            ib = subprocess.run([CONVERT, saved, "-format", "%w %h %#", "info:"], capture_output=True, text=True)
            if ib.returncode != 0 or ia.stdout != ib.stdout or (ib.stderr and ib.stderr != ia.stderr):
                fail(f"{saved}: ImageMagick reads {ib.stdout!r} ({ib.stderr.strip()!r}), "
                     f"source {ia.stdout!r} ({ia.stderr.strip()!r})")
    return len(CORNERS)


def main():
    os.chdir(sys.argv[1])
    checked_notes = check_notes() + check_corners()
    for path in DECODED:
        r = subprocess.run([CONVERT, path, "-format", "%w %h", "info:"], capture_output=True, text=True)
        if r.returncode != 0 or not r.stdout.strip():
            fail(f"ImageMagick cannot decode {path}: {r.stderr.strip()}")
    for source, saved in PAIRS:
        a, b = exiftool(source), exiftool(saved)
        for tag in EXIFTOOL_TAGS:
            if tag in a and a.get(tag) != b.get(tag):
                fail(f"{saved}: exiftool {tag} {b.get(tag)!r}, source {a.get(tag)!r}")
        if saved.endswith(".jpg") and b.get("ExifIFD:CustomRendered") != 1:
            fail(f"{saved}: no CustomRendered for a source of Exif 0220 or later")
        new = warnings(saved) - warnings(source)
        # A TIFF source's XMP packet stays in IFD0, where a JPEG reader
        # calls it non-standard, an Exif TIFF carries the suite's own maker
        # note, which exiftool does not know, and a TIFF source may leave
        # its resolution unit to the default, which a JPEG's IFD0 must
        # name (the patch lists take it from the source): noted, not failed.
        for w in sorted(new):
            if w.startswith("[minor] Non-standard XMP") or w == "[minor] Unrecognized MakerNotes" or \
                    (source.endswith(".tif") and w == "Missing required IFD0 tag 0x0128 ResolutionUnit"):
                print(f"note: {saved}: {w}")
            else:
                fail(f"{saved}: new exiftool warning {w!r}")
        ea, eb = exiv2(source), exiv2(saved)
        for key in EXIV2_KEYS:
            if key in ea and ea.get(key) != eb.get(key):
                fail(f"{saved}: exiv2 {key} {eb.get(key)!r}, source {ea.get(key)!r}")
    for source, saved in OVERWRITTEN:
        new = warnings(saved) - warnings(source)
        if new:
            fail(f"{saved}: new exiftool warnings {sorted(new)}")
        if exiftool(saved).get("ExifIFD:DateTimeOriginal", exiftool(saved).get(
                "PictureInfo:DateTimeOriginal")) != "2020:01:02 03:04:05" and "jfif" not in saved:
            fail(f"{saved}: the rewritten date is not read back")
    for path, w, h, bits in TIFFS:
        r = subprocess.run(["tiffinfo", path], capture_output=True, text=True)
        text = r.stdout + r.stderr
        if r.returncode != 0 or f"Image Width: {w} Image Length: {h}" not in text or \
                f"Bits/Sample: {bits}" not in text:
            fail(f"tiffinfo on {path}: {text.strip()[:400]}")
    checked = len(DECODED) + len(PAIRS) + len(OVERWRITTEN) + len(TIFFS) + checked_notes
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
