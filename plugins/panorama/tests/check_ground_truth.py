#!/usr/bin/env python3
"""Measures the engine's panorama of a shot set (stitch_compare's ours.bmp
and ours.txt) against the true picture it was shot from.

The common region is the largest rectangle inside the panorama's picture
that holds no empty (black) pixel, within the true picture; the true
picture is brought to the panorama's exposure by one gain and offset per
channel (the exposure match moves the whole panorama toward the middle of
its shots, which is not a fault). Over the region:
- PSNR must be at least 35 dB;
- in flat parts (the true picture's local spread below 1.5 levels), the
  difference from the truth, averaged down each column, may not step by
  more than 1.5 grey levels from the 8 columns left of any column to the 8
  right of it (a seam, or a blend band's end);
- no black pixel may be left inside the region.
ours_crop.png and truth_crop.png (the truth at the panorama's exposure)
are written beside, so that `compare -metric PSNR` can be run on them.

Given a picture (another stitcher's panorama of the same shots, for the
benchmark), it is measured instead; its place in the truth is found by
correlation, and its crops are named after it.

usage: check_ground_truth.py SET_FOLDER [PICTURE]
"""
import os
import subprocess
import sys

import numpy as np


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4], np.uint8, w * h * 3).reshape(h, w, 3)


def read_picture(path):
    raw = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True, check=True).stdout
    parts = raw.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    return np.frombuffer(parts[4], np.uint8, w * h * 3).reshape(h, w, 3)


def write_png(path, rgb):
    h, w = rgb.shape[:2]
    header = b"P6\n%d %d\n255\n" % (w, h)
    subprocess.run(["convert", "ppm:-", path], input=header + np.ascontiguousarray(rgb).tobytes(), check=True)


def inner_rectangle(mask):
    """Shrinks the bounding box of the mask, one side at a time, the side
    with the most empty pixels first, until it holds no empty pixel."""
    ys, xs = np.nonzero(mask)
    top, bottom, left, right = ys.min(), ys.max() + 1, xs.min(), xs.max() + 1
    while top < bottom and left < right:
        box = mask[top:bottom, left:right]
        if box.all():
            break
        empty = {"top": (~box[0]).sum(), "bottom": (~box[-1]).sum(),
                 "left": (~box[:, 0]).sum(), "right": (~box[:, -1]).sum()}
        side = max(empty, key=empty.get)
        if side == "top":
            top += 1
        elif side == "bottom":
            bottom -= 1
        elif side == "left":
            left += 1
        else:
            right -= 1
    return top, bottom, left, right


def place_of(picture, truth):
    """Where the picture lies in the truth: the peak of their grey levels'
    cross-correlation (both zero-padded to one size)."""
    a, b = picture.mean(axis=2), truth.mean(axis=2)
    h, w = max(a.shape[0], b.shape[0]) * 2, max(a.shape[1], b.shape[1]) * 2
    fa = np.fft.rfft2(a - a[a > 0].mean() * (a > 0), (h, w))
    fb = np.fft.rfft2(b - b.mean(), (h, w))
    c = np.fft.irfft2(np.conj(fa) * fb, (h, w))
    y, x = np.unravel_index(np.argmax(c), c.shape)
    return (x if x < w // 2 else x - w), (y if y < h // 2 else y - h)


def main():
    folder = sys.argv[1]
    picture = sys.argv[2] if len(sys.argv) > 2 else os.path.join(folder, "ours.bmp")
    name = os.path.splitext(os.path.basename(picture))[0]
    truth = read_ppm(os.path.join(folder, "truth.ppm")).astype(float)
    ours = read_picture(picture).astype(float)
    if len(sys.argv) > 2:
        tx, ty = place_of(ours, truth)
    else:
        tx, ty = [float(v) for v in open(os.path.join(folder, "ours.txt")).read().split()[1:3]]
    top, bottom, left, right = inner_rectangle(ours.max(axis=2) > 0)

    best = None
    for dy in range(-2, 3):
        for dx in range(-2, 3):
            ox, oy = int(round(tx)) + dx, int(round(ty)) + dy
            # The region in ours, cut to where the truth has pixels.
            l, t = max(left, -ox), max(top, -oy)
            r, b = min(right, truth.shape[1] - ox), min(bottom, truth.shape[0] - oy)
            if r - l < 100 or b - t < 100:
                continue
            a = ours[t:b, l:r]
            z = truth[t + oy:b + oy, l + ox:r + ox]
            matched = np.empty_like(z)
            for c in range(3):
                g, o = np.polyfit(z[..., c].ravel(), a[..., c].ravel(), 1)
                matched[..., c] = g * z[..., c] + o
            mse = ((a - matched) ** 2).mean()
            if best is None or mse < best[0]:
                best = (mse, a, z, matched, (l, t, r, b), (ox, oy))
    if best is None:
        print("no common region")
        return 1
    mse, a, z, matched, region, offset = best
    psnr = 10 * np.log10(255 ** 2 / mse)

    # Flat parts of the truth: 5 x 5 spread of its grey below 1.5 levels.
    grey = z.mean(axis=2)
    k = 2
    pad = np.pad(grey, k, mode="edge")
    windows = np.lib.stride_tricks.sliding_window_view(pad, (2 * k + 1, 2 * k + 1))
    flat = windows.std(axis=(2, 3)) < 1.5
    diff = a.mean(axis=2) - matched.mean(axis=2)
    count = flat.sum(axis=0)
    column = np.where(count > 0, (diff * flat).sum(axis=0) / np.maximum(count, 1), np.nan)
    steps = []
    n = 8
    for x in range(n, len(column) - n):
        lo, hi = column[x - n:x], column[x + 1:x + 1 + n]
        if np.isnan(lo).any() or np.isnan(hi).any() or count[x - n:x + n + 1].min() < 40:
            continue
        steps.append((abs(hi.mean() - lo.mean()), x))
    worst = max(steps) if steps else (float("nan"), -1)
    black = int((a.max(axis=2) == 0).sum())

    out = os.path.dirname(os.path.abspath(picture))
    write_png(os.path.join(out, name + "_crop.png"), np.clip(np.round(a), 0, 255).astype(np.uint8))
    write_png(os.path.join(out, "truth_crop.png" if name == "ours" else name + "_truth_crop.png"),
              np.clip(np.round(matched), 0, 255).astype(np.uint8))
    l, t, r, b = region
    print("region %d x %d at (%d, %d) of ours, truth offset (%d, %d)" % (r - l, b - t, l, t, *offset))
    print("PSNR %.2f dB; largest step in flat parts %.2f levels at column %d (%d columns measured); "
          "black pixels %d" % (psnr, worst[0], worst[1] + l, len(steps), black))
    fails = []
    if psnr < 35:
        fails.append("PSNR %.2f dB is below 35" % psnr)
    if not worst[0] <= 1.5:
        fails.append("a step of %.2f levels in a flat part" % worst[0])
    if black:
        fails.append("%d black pixels inside the region" % black)
    if len(steps) < 200:
        fails.append("only %d columns with flat parts measured" % len(steps))
    for f in fails:
        print("FAIL:", f)
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
