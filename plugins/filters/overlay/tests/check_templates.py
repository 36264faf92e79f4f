#!/usr/bin/env python3
"""check_templates.py FOLDER: every template ImageMagick reads there is
5-80 % pure black (its window), and there is at least one."""
import glob
import os
import subprocess
import sys

paths = sorted(glob.glob(os.path.join(sys.argv[1], "*.bmp")))
failures = 0 if paths else 1
for path in paths:
    mean = float(subprocess.run(["convert", path, "-alpha", "off", "-fill", "white", "+opaque", "black", "-negate",
                                 "-format", "%[fx:mean]", "info:"], check=True, capture_output=True,
                                text=True).stdout)
    ok = 0.05 <= mean <= 0.8
    failures += not ok
    print("%-14s %4.1f %% black %s" % (os.path.basename(path), mean * 100, "" if ok else "FAILED"))
sys.exit(1 if failures else 0)
