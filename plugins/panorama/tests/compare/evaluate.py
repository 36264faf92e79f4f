#!/usr/bin/env python3
"""Alignment and seam error of a stitched panorama against the true picture
of its set, measured the same way for any stitcher:

- the panorama is registered to the truth by the one translation that
  correlates best;
- alignment error: where the truth's patch around each shot's true centre
  lies in the panorama, against where the registration puts it (pixels,
  after removing the mean);
- seam error: mean absolute difference from the truth within 16 pixels of
  each seam (half-way between neighbouring shots), after one gain and offset
  per channel.

    evaluate.py <set folder> <panorama file> <label>
"""
import subprocess
import sys

import numpy as np


def read(path):
    """RGB and a mask of the pixels with picture data."""
    ppm = subprocess.run(["convert", path, "-alpha", "off", "ppm:-"], check=True, capture_output=True).stdout
    mask = subprocess.run(["convert", path, "-alpha", "extract", "pgm:-"], check=True, capture_output=True).stdout

    def parse(data, channels):
        parts = data.split(maxsplit=4)
        w, h = int(parts[1]), int(parts[2])
        return np.frombuffer(parts[4][: w * h * channels], dtype=np.uint8).reshape(h, w, channels)
    rgb = parse(ppm, 3).astype(np.float64)
    # The pipeline's files mark their data with alpha; a file without alpha
    # has data wherever it is not pure black.
    if path.endswith(".tif"):
        m = parse(mask, 1)[:, :, 0] > 127
    else:
        m = rgb.sum(axis=2) > 0
    return rgb, m


def read_set(folder):
    shots = []
    with open(f"{folder}/set.txt") as f:
        for line in f:
            p = line.split()
            if p and p[0] == "shot":
                shots.append((float(p[2]), float(p[3])))
    truth, _ = read(f"{folder}/truth.ppm")
    return truth, shots


def register(truth, pano, mask):
    """(ty, tx): truth pixel = panorama pixel + (ty, tx)."""
    g = lambda a: a.mean(axis=2)
    t = g(truth) - g(truth).mean()
    p = np.where(mask, g(pano) - g(pano)[mask].mean(), 0)
    H, W = t.shape[0] + p.shape[0], t.shape[1] + p.shape[1]
    c = np.fft.irfft2(np.fft.rfft2(t, (H, W)) * np.conj(np.fft.rfft2(p, (H, W))), (H, W))
    ty, tx = np.unravel_index(np.argmax(c), c.shape)
    if ty > H // 2:
        ty -= H
    if tx > W // 2:
        tx -= W
    return ty, tx


def locate(truth, pano, mask, cx, cy, ty, tx, half=40, reach=12):
    """Where the truth's patch at (cx, cy) lies in the panorama, as the
    shift from where the registration expects it."""
    x0, y0 = int(round(cx)) - half, int(round(cy)) - half
    patch = truth[y0:y0 + 2 * half, x0:x0 + 2 * half].mean(axis=2)
    patch = (patch - patch.mean()) / (patch.std() + 1e-9)
    best, where = -2, (0, 0)
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            py, px = y0 - ty + dy, x0 - tx + dx
            if py < 0 or px < 0 or py + 2 * half > pano.shape[0] or px + 2 * half > pano.shape[1]:
                continue
            if not mask[py:py + 2 * half, px:px + 2 * half].all():
                continue
            q = pano[py:py + 2 * half, px:px + 2 * half].mean(axis=2)
            q = (q - q.mean()) / (q.std() + 1e-9)
            score = (patch * q).mean()
            if score > best:
                best, where = score, (dx, dy)
    return where


def seam_error(truth, pano, mask, shots, ty, tx, shot_h):
    a, b = [], []
    for (x1, y1), (x2, y2) in zip(shots, shots[1:]):
        seam = int(round((x1 + x2) / 2))
        top = int(max(y1, y2) - shot_h / 2 + 20)
        bottom = int(min(y1, y2) + shot_h / 2 - 20)
        for y in range(top, bottom):
            for x in range(seam - 16, seam + 17):
                py, px = y - ty, x - tx
                if 0 <= py < pano.shape[0] and 0 <= px < pano.shape[1] and mask[py, px] and \
                        0 <= y < truth.shape[0] and 0 <= x < truth.shape[1]:
                    a.append(pano[py, px])
                    b.append(truth[y, x])
    a, b = np.array(a), np.array(b)
    total = 0.0
    for c in range(3):
        g, o = np.polyfit(a[:, c], b[:, c], 1)
        total += np.abs(g * a[:, c] + o - b[:, c]).mean()
    return total / 3


def main():
    folder, path, label = sys.argv[1:4]
    truth, shots = read_set(folder)
    pano, mask = read(path)
    ty, tx = register(truth, pano, mask)
    shifts = np.array([locate(truth, pano, mask, cx, cy, ty, tx) for cx, cy in shots], dtype=np.float64)
    shifts -= shifts.mean(axis=0)
    errors = np.hypot(shifts[:, 0], shifts[:, 1])
    shot_h = 480 if truth.shape[0] < 1500 else 3000
    seam = seam_error(truth, pano, mask, shots, ty, tx, shot_h)
    name = folder.rstrip("/").split("/")[-1]
    print(f"{name:<6} {label:<9} {errors.max():10.2f} {errors.mean():10.2f} {seam:8.2f}")


if __name__ == "__main__":
    main()
