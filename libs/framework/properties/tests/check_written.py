#!/usr/bin/env python3
"""Reads back with exiftool and ffprobe what the property tests wrote."""
import json, subprocess, sys
from fractions import Fraction

out = sys.argv[1]
failures = []

tags = json.loads(subprocess.run(["exiftool", "-j", "-n", "-UserComment", "-DateTimeOriginal", out + "/written.jpg"],
                                 capture_output=True, text=True, check=True).stdout)[0]
if str(tags.get("UserComment", "")).strip() != "Lake shore, evening":
    failures.append("UserComment %r" % tags.get("UserComment"))
if tags.get("DateTimeOriginal") != "1965:07:12 18:30:05":
    failures.append("DateTimeOriginal %r" % tags.get("DateTimeOriginal"))

# The movie header holds the wall-clock time; ffprobe shows it as written.
for name, expected in (("summer", "2003-07-12T12:00:00"), ("winter", "2003-01-12T12:00:00")):
    probe = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format_tags=creation_time", "-of", "csv=p=0",
                            "%s/%s.mov" % (out, name)], capture_output=True, text=True, check=True).stdout.strip()
    if not probe.startswith(expected):
        failures.append("%s creation_time %r" % (name, probe))

# The Detail page's report against exiftool -n.
def report_checks(tags):
    def fmt(key, f):
        return None if key not in tags else f(tags[key])
    return {
        "Image input equipment manufacturer": fmt("Make", str),
        "Image input equipment model": fmt("Model", str),
        "Orientation": fmt("Orientation", str),
        "Software used": fmt("Software", str),
        "F number": fmt("FNumber", lambda v: "F%.1f" % v),
        "ISO speed rating": fmt("ISO", str),
        "Lens focal length": fmt("FocalLength", lambda v: "%.2f mm" % v),
        "Exposure bias": fmt("ExposureCompensation", lambda v: "%.2f" % v),
        "Exposure time": fmt("ExposureTime",
                             lambda v: "%s/%s" % Fraction(str(v)).limit_denominator(100000).as_integer_ratio() + "sec"),
        "Maximum lens aperture": fmt("MaxApertureValue", lambda v: "F%.1f" % v),
        "Date and time of original data generation": fmt("DateTimeOriginal", str),
        "User comments": fmt("UserComment", lambda v: str(v).strip()),
        "Exif version": fmt("ExifVersion", lambda v: "%d.%d" % (int(str(v)[:2]), int(str(v)[2]) if str(v)[3] == "0" else int(str(v)[2:]))),
    }

fixtures = sys.argv[2] if len(sys.argv) > 2 else None
import os
for name in ("exif_ii", "exif_mm", "exiftool_mm", "exif_badnote", "exif_noifd1"):
    report = os.path.join(out, name + ".report")
    if not fixtures or not os.path.exists(report):
        failures.append("no report " + name)
        continue
    rows = dict(line.split("\t", 1) for line in open(report, encoding="latin-1").read().splitlines() if "\t" in line)
    tags = json.loads(subprocess.run(["exiftool", "-j", "-n", "-IFD0:all", "-ExifIFD:all", os.path.join(fixtures, name + ".jpg")],
                                     capture_output=True, text=True, check=True).stdout)[0]
    checked = 0
    for label, expected in report_checks(tags).items():
        if expected is None:
            if label in rows:
                failures.append("%s: %s shown but exiftool has none" % (name, label))
            continue
        checked += 1
        if rows.get(label) != expected:
            failures.append("%s: %s %r, exiftool %r" % (name, label, rows.get(label), expected))
    print(name, checked, "values agree" if not failures else "")

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
