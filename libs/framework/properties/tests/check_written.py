#!/usr/bin/env python3
"""Reads back with exiftool and ffprobe what the property tests wrote."""
import json, subprocess, sys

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

for f in failures:
    print("FAIL", f)
sys.exit(1 if failures else 0)
