#!/usr/bin/env python3
"""check_movies.py FIXTURE_DIR OUT_DIR: what the movie filters wrote, read
by ffprobe and ffmpeg: the turned movie keeps its length and creation time
and carries a display matrix of a quarter turn clockwise; the monochrome
movie's frames have R = G = B; the sepia movie's frames match the sepia
formula applied to the source's frames at 35 dB PSNR or better."""
import json
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(__file__))
from make_fixtures import tone_curve, luma_index, Q  # noqa: E402


def probe(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-print_format", "json", "-show_format", "-show_streams", path],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


def frames(path):
    info = probe(path)
    video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
    w, h = video["width"], video["height"]
    raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"],
                         check=True, capture_output=True).stdout
    return np.frombuffer(raw, dtype=np.uint8).reshape(-1, h, w, 3), info


def sepia(img):
    c = tone_curve()
    gray = c[luma_index(img)]
    red = np.array([int(255 * (v * Q) ** 0.8333333333333334) for v in range(256)], dtype=np.uint8)
    blue = np.array([int(255 * (v * Q) ** 1.25) for v in range(256)], dtype=np.uint8)
    return np.stack([red[gray], gray, blue[gray]], axis=-1)


def psnr(a, b):
    mse = np.mean((a.astype(np.float64) - b.astype(np.float64)) ** 2)
    return 99.0 if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def main(fixtures, out):
    source, _ = frames(fixtures + "/two.mov")
    mono, info = frames(out + "/mono.mov")
    assert abs(float(info["format"]["duration"]) - 2.0) < 0.05, info["format"]["duration"]
    assert len(mono) == len(source), (len(mono), len(source))
    spread = int(max(np.abs(mono[..., 0].astype(int) - mono[..., 1]).max(),
                     np.abs(mono[..., 1].astype(int) - mono[..., 2]).max()))
    assert spread == 0, "monochrome frames differ between channels by %d" % spread
    print("mono.mov: %d frames, R = G = B" % len(mono))
    toned, _ = frames(out + "/sepia.mov")
    assert len(toned) == len(source), (len(toned), len(source))
    worst = min(psnr(toned[i], sepia(source[i])) for i in range(len(source)))
    assert worst >= 35.0, "sepia frames at %.1f dB" % worst
    print("sepia.mov: %d frames, at least %.1f dB against the formula" % (len(toned), worst))

    info = probe(out + "/rotate90.mov")
    video = [s for s in info["streams"] if s["codec_type"] == "video"][0]
    duration = float(info["format"]["duration"])
    assert abs(duration - 2.0) < 0.05, "duration %s" % duration
    created = info["format"].get("tags", {}).get("creation_time", "")
    assert created.startswith("2020-05-06T07:08:09"), "creation time %r" % created
    rotation = [d.get("rotation") for d in video.get("side_data_list", []) if "rotation" in d]
    assert rotation and int(rotation[0]) in (-90, 270), "rotation %r" % rotation
    assert video["codec_name"] == "mjpeg", video["codec_name"]
    print("rotate90.mov: %.2f s, created %s, rotation %s" % (duration, created, rotation[0]))

    for name, seconds in (("cut_kept.mov", 3.0), ("cut_removed.mov", 7.0), ("cut_90k.mov", 30.0)):
        info = probe(out + "/" + name)
        duration = float(info["format"]["duration"])
        assert abs(duration - seconds) < 0.05, "%s: %s s" % (name, duration)
        print("%s: %.2f s" % (name, duration))
    # "Inside" removed seconds 2-5: the frame at 2 s is the source's at 5 s.
    source, _ = frames(fixtures + "/ten.mov")
    removed, _ = frames(out + "/cut_removed.mov")
    rate = len(source) / 10.0
    assert len(removed) == round(7 * rate), (len(removed), len(source))
    assert psnr(removed[int(2 * rate)], source[int(5 * rate)]) >= 35.0
    assert psnr(removed[int(2 * rate) - 1], source[int(2 * rate) - 1]) >= 35.0
    check_camera_cuts(fixtures, out)


def nearest(frame, source):
    """The index of the source frame a decoded frame is, by PSNR (source:
    the source's frames as rows of float64)."""
    mse = ((source - frame.reshape(1, -1).astype(np.float64)) ** 2).mean(axis=1)
    best = int(np.argmin(mse))
    return best, 99.0 if mse[best] == 0 else float(10 * np.log10(255.0 ** 2 / mse[best]))


def check_camera_cuts(fixtures, out):
    """Each cut keeps the frames shown in the time it keeps, each once and in
    order: [0, first) and [last, end) with "Inside", [first, last) with
    "Outside" (a frame the kept time starts or ends inside included). The
    table: frames ffmpeg decodes, frames expected, and which source frames
    (by PSNR against ffmpeg's decode of the source) the first and last are."""
    from fractions import Fraction
    rates = {"15": Fraction(15), "25": Fraction(25), "2997": Fraction(30000, 1001), "30": Fraction(30)}
    print("cut                                     frames  expected  first (source, dB)  last (source, dB)")
    wrong = []
    for name, rate in rates.items():
        for kind in ("avi", "mov"):
            source, _ = frames("%s/camera_%s.%s" % (fixtures, name, kind))
            assert len(source) == 150, len(source)
            source = source.reshape(len(source), -1).astype(np.float64)
            end = Fraction(150) / rate
            for a, b in ((2950, 5000), (1030, 2010)):
                t0, t1 = Fraction(a, 1000), min(Fraction(b, 1000), end)
                for inside in (True, False):
                    parts = [(Fraction(0), t0), (t1, end)] if inside else [(t0, t1)]
                    expected = []
                    for p0, p1 in parts:
                        expected += [i for i in range(150) if p0 < (i + 1) / rate and i / rate < p1]
                    path = "%s/cut_camera_%s_%s_%d_%d_%s.mov" % (out, name, kind, a, b, "in" if inside else "out")
                    got, _ = frames(path)
                    seen = [nearest(f, source) for f in got]
                    shown = [i for i, _ in seen]
                    print("%-40s %5d  %8d  %5d %6.1f       %5d %6.1f" % (
                        os.path.basename(path), len(got), len(expected), shown[0], seen[0][1], shown[-1],
                        seen[-1][1]))
                    # Every frame in order, none twice, each clearly the source's.
                    if shown != expected or min(d for _, d in seen) < 35.0:
                        wrong.append((os.path.basename(path), sorted(set(expected) - set(shown)),
                                      [i for k, i in enumerate(shown) if i in shown[:k] or i not in expected]))
    for w in wrong:
        print("%s: missing %s, repeated or foreign %s" % w)
    assert not wrong, "%d cuts keep other frames than they must" % len(wrong)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
