#!/usr/bin/env python3
"""Benchmark of the mail engine (not a test), with the test sender under
Wine beside outside tools, in one run:
  1. a 20 MB message (a 15 MB attachment, base64) sent to aiosmtpd on
     127.0.0.1, beside Python's smtplib sending the very bytes that arrived;
  2. 20 camera JPEGs (4000x3000, Exif orientation 6) prepared for mail
     (turned, fitted into 800x800, quality 91), beside ImageMagick
     `convert -auto-orient -resize 800x800 -quality 91` on each.
Our figures are the program's own (without Wine's start). Three rounds,
the best of each is compared (the machine is shared).
usage: run_bench.py [BUILD_DIR]   (after a build)"""
import asyncio
import os
import re
import shutil
import smtplib
import socket
import subprocess
import sys
import time

from aiosmtpd.controller import Controller

SRC = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SRC, "build"))
WINE_EXEC = os.path.join(SRC, "tools", "wine-exec")
SENDER = os.path.join(BUILD, "tests", "mail", "mailsend.exe")
DATA = os.path.join(BUILD, "bench", "mail")


class Store:
    def __init__(self):
        self.messages = []

    async def handle_DATA(self, server, session, envelope):
        self.messages.append(envelope.original_content or envelope.content)
        return "250 OK"


def win(path):
    return "Y:\\" + os.path.relpath(path, BUILD).replace("/", "\\")


def ours(*args):
    out = subprocess.run([WINE_EXEC, BUILD, SENDER] + list(args), capture_output=True, text=True, check=True).stdout
    return {k: int(v) for k, v in re.findall(r"^(\w+): (\d+) ms", out, re.M)}


def main():
    if not os.path.exists(SENDER):
        sys.exit("build first: %s is missing" % SENDER)
    os.makedirs(DATA, exist_ok=True)
    big = os.path.join(DATA, "big.bin")
    if not os.path.exists(big):
        with open(big, "wb") as f:
            f.write(os.urandom(15 * 1024 * 1024))
    cams = [os.path.join(DATA, "cam%02d.jpg" % i) for i in range(20)]
    if not os.path.exists(cams[-1]):
        print("making 20 camera pictures in", DATA)
        subprocess.run(["convert", "-size", "4000x3000", "plasma:", "-quality", "92", cams[0]], check=True)
        subprocess.run(["exiftool", "-q", "-overwrite_original", "-Orientation#=6",
                        "-DateTimeOriginal=2005:01:02 03:04:05", cams[0]], check=True)
        for c in cams[1:]:
            shutil.copy(cams[0], c)
    store = Store()
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    ctl = Controller(store, hostname="127.0.0.1", port=port, data_size_limit=64 * 1024 * 1024)
    ctl.start()
    print("load before:", os.getloadavg())
    best = {"send": [], "smtplib": [], "prepare": [], "magick": []}
    try:
        for _ in range(3):
            store.messages.clear()
            r = ours("--server", "127.0.0.1", "--port", str(port), "--from", "me@example.org",
                     "--to", "a@example.org", "--subject", "bench", "--attach", win(big), "--time")
            best["send"].append(r["send"])
            raw = store.messages[0]
            t = time.perf_counter()
            with smtplib.SMTP("127.0.0.1", port) as smtp:
                smtp.sendmail("me@example.org", ["a@example.org"], raw)
            best["smtplib"].append((time.perf_counter() - t) * 1000)

            present = os.path.join(DATA, "present")
            shutil.rmtree(present, ignore_errors=True)
            args = []
            for c in cams:
                args += ["--attach", win(c)]
            r = ours("--server", "127.0.0.1", "--port", str(port), "--from", "me@example.org",
                     "--to", "a@example.org", "--resize", "800x800", "--quality", "1", "--present", win(present),
                     "--time", *args)
            best["prepare"].append(r["prepare"])
            out = os.path.join(DATA, "magick")
            os.makedirs(out, exist_ok=True)
            t = time.perf_counter()
            for c in cams:
                subprocess.run(["convert", c, "-auto-orient", "-resize", "800x800", "-quality", "91",
                                os.path.join(out, os.path.basename(c))], check=True)
            best["magick"].append((time.perf_counter() - t) * 1000)
    finally:
        ctl.stop()
    size = len(store.messages[0]) if store.messages else 0
    print("message of %.1f MB: ours %d ms, smtplib %d ms, ratio %.2f"
          % (size / 1e6, min(best["send"]), min(best["smtplib"]), min(best["send"]) / max(1, min(best["smtplib"]))))
    print("20 camera JPEGs: ours %d ms, ImageMagick %d ms, ratio %.2f"
          % (min(best["prepare"]), min(best["magick"]), min(best["prepare"]) / max(1, min(best["magick"]))))
    print("load after:", os.getloadavg())


if __name__ == "__main__":
    main()
