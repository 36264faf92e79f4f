#!/usr/bin/env python3
"""Benchmark of the address book (not a test), in one run: a book of
10,000 entries opened (read, listed, painted) and a 10,000-row CSV file
(written by Python's csv) parsed by book_bench.exe under Wine, beside
Python's csv module reading the same file. Best of three each.
usage: run_book_bench.py [BUILD_DIR]   (after a build)"""
import csv
import io
import os
import re
import subprocess
import sys
import time

SRC = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SRC, "build"))
WINE_EXEC = os.path.join(SRC, "tools", "wine-exec")
BENCH = os.path.join(BUILD, "tests", "mail", "book_bench.exe")
DATA = os.path.join(BUILD, "bench", "mailbook")


def win(path):
    return "Y:\\" + os.path.relpath(path, BUILD).replace("/", "\\")


def display():
    """A private Xvfb when no display is set (the book is a window)."""
    if os.environ.get("DISPLAY"):
        return None
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return xvfb


def main():
    xvfb = display()
    try:
        run()
    finally:
        if xvfb:
            xvfb.terminate()


def run():
    if not os.path.exists(BENCH):
        sys.exit("build first: %s is missing" % BENCH)
    os.makedirs(DATA, exist_ok=True)
    sheet = os.path.join(DATA, "contacts.csv")
    with open(sheet, "w", newline="", encoding="latin-1") as f:
        w = csv.writer(f)
        w.writerow(["Name", "E-mail", "Phone", "Note"])
        for i in range(10000):
            w.writerow(["Person %05d, Jr." % i, "person%05d@example.org" % i, "+49 30 %07d" % i,
                        'said "hello" on day %d' % (i % 365)])
    out = subprocess.run([WINE_EXEC, BUILD, BENCH, win(DATA), win(sheet), "10000"], capture_output=True,
                         text=True, check=True).stdout
    ours = {k: int(v) for k, v in re.findall(r"^(\w+): (\d+) ms", out, re.M)}
    best = None
    for _ in range(3):
        start = time.perf_counter()
        with open(sheet, newline="", encoding="latin-1") as f:
            rows = list(csv.reader(f))
        ms = (time.perf_counter() - start) * 1000
        best = ms if best is None else min(best, ms)
    print("| work | ours | outside anchor |")
    print("|---|---|---|")
    print("| address book of 10,000 entries opened and shown | %d ms | goal 500 ms |" % ours["book"])
    print("| 10,001-row CSV read and parsed | %d ms | Python's csv %d ms (%d rows) |" % (ours["csv"], round(best), len(rows)))


if __name__ == "__main__":
    main()
