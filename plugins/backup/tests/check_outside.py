#!/usr/bin/env python3
"""Checks what the backup's window tests wrote, with tools from outside.

usage: check_outside.py BACKUP_TEST_DIR

The tests list in manifest-*.txt, fields parted by tabs, with paths
relative to that folder:
  copy <copy> <source>   the copy has the sha256 of its source
  records <folder>       the "BackupFiles" section of the folder's
                         kemalbum.inf, read by configparser, names files of
                         the folder, each with its local last-write time
                         (TZ as the tests had it) to the second
  tree <source> <copy> [<name>]
                         diff -r, record files (and names given) left out,
                         finds no difference
"""
import configparser
import glob
import hashlib
import os
import re
import subprocess
import sys
import time

base = sys.argv[1]
failures = []
lines = []
for manifest in sorted(glob.glob(os.path.join(base, "manifest-*.txt"))):
    for line in open(manifest, encoding="cp1252"):
        fields = line.rstrip("\r\n").split("\t")
        if fields != [""]:
            lines.append(fields)

if not lines:
    sys.exit("the backup tests listed nothing to check")


def local(path):
    return os.path.join(base, path.replace("\\", "/"))


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def unescape(key):
    # Keys of names a profile line cannot hold start with "*"; "*" and two
    # hex digits stand for one character.
    if not key.startswith("*"):
        return key
    return re.sub(r"\*([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), key[1:])


copies = records = trees = 0
for kind, *paths in lines:
    if kind in ("copy", "tree") and len(paths) >= 2:
        a, b, *left_out = paths
        if kind == "copy":
            copies += 1
            if not (os.path.isfile(local(a)) and os.path.isfile(local(b))):
                failures.append(f"{a} or its source {b} is missing")
            elif sha256(local(a)) != sha256(local(b)):
                failures.append(f"{a} differs from its source {b}")
        else:
            trees += 1
            diff = subprocess.run(["diff", "-r", "-x", "kemalbum.inf"]
                                  + [arg for name in left_out for arg in ("-x", name)] + [local(a), local(b)],
                                  capture_output=True, text=True)
            if diff.returncode != 0:
                failures.append(f"{a} and {b} differ:\n{diff.stdout}{diff.stderr}")
    elif kind == "records" and len(paths) == 1:
        rest = paths[0]
        folder = local(rest)
        parser = configparser.ConfigParser(delimiters=("=",), interpolation=None, strict=True)
        parser.optionxform = str
        try:
            parser.read(os.path.join(folder, "kemalbum.inf"), encoding="cp1252")
        except configparser.Error as e:
            failures.append(f"{rest}: configparser cannot read the records: {e}")
            continue
        if not parser.has_section("BackupFiles") or not parser.items("BackupFiles"):
            failures.append(f"{rest}: no records")
            continue
        for key, value in parser.items("BackupFiles"):
            records += 1
            path = os.path.join(folder, unescape(key))
            if not os.path.isfile(path):
                failures.append(f"{rest}: a record of {key!r}, which is no file there")
                continue
            want = time.strftime("%Y:%m:%d %H:%M:%S", time.localtime(int(os.stat(path).st_mtime)))
            if value != want:
                failures.append(f"{rest}\\{key}: recorded {value!r}, its local time is {want!r}")
    else:
        failures.append(f"a line not understood: {[kind] + paths}")

for f in failures:
    print(f)
print(f"{copies} copies, {records} records, {trees} trees checked")
sys.exit(1 if failures else 0)
