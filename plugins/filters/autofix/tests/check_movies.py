#!/usr/bin/env python3
"""check_movies.py FIXTURE_DIR OUT_DIR: the movies Instant Fix wrote, read
by ffprobe and ffmpeg: one "jpeg" video track at time scale 600 with the
source's duration and frame count, and each frame within 35 dB PSNR of the
reference frame correction applied to ffmpeg's decode of the source."""
import json
import math
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
from autofix_reference import Picture, correct  # noqa: E402


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-print_format", "json", "-show_format",
                          "-show_streams", path], check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def video(info):
    return [s for s in info["streams"] if s["codec_type"] == "video"]


def frames(path, w, h):
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "bgra", "-"],
                         check=True, capture_output=True).stdout
    size = w * h * 4
    return [raw[i:i + size] for i in range(0, len(raw), size)]


def bottom_up(frame, w, h):
    stride = w * 4
    return b"".join(frame[(h - 1 - y) * stride:(h - y) * stride] for y in range(h))


def psnr(a, b, w, h):
    err = 0
    n = 0
    for i in range(0, w * h * 4, 4):
        for c in range(3):
            err += (a[i + c] - b[i + c]) ** 2
            n += 1
    return 99.0 if err == 0 else 10 * math.log10(255 * 255 / (err / n))


def main():
    fixtures, out = sys.argv[1], sys.argv[2]
    failures = 0
    for name in ("scale600", "scale1000"):
        src_info, out_info = probe(os.path.join(fixtures, name + ".mov")), probe(os.path.join(out, name + ".mov"))
        src, dst = video(src_info)[0], video(out_info)
        facts = {"video tracks": (1, len(dst))}
        if dst:
            dst = dst[0]
            facts["codec"] = ("jpeg", dst["codec_tag_string"])
            facts["time base"] = ("1/600", dst["time_base"])
            facts["frames"] = (src["nb_read_frames"], dst["nb_read_frames"])
            facts["duration"] = (round(float(src["duration"]), 2), round(float(dst["duration"]), 2))
        for what, (want, got) in facts.items():
            ok = want == got
            failures += not ok
            print("%-10s %-11s want %-8s got %-8s %s" % (name, what, want, got, "" if ok else "FAILED"))
        if not dst:
            continue
        w, h = src["width"], src["height"]
        worst = 99.0
        for a, b in zip(frames(os.path.join(fixtures, name + ".mov"), w, h),
                        frames(os.path.join(out, name + ".mov"), w, h)):
            pic = Picture(w, h, 32, bottom_up(a, w, h))
            correct(pic, False)
            worst = min(worst, psnr(bytes(pic.data), bottom_up(b, w, h), w, h))
        print("%-10s worst frame PSNR %.1f dB (35 needed)" % (name, worst))
        failures += worst < 35
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
