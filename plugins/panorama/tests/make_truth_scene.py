#!/usr/bin/env python3
"""A landscape whose panorama is known, for the ground-truth stitch test.

The scene is drawn on a cylinder (600 pixels a radian): a sky that darkens
smoothly upward with soft clouds, two ranges of hills with textured slopes,
a meadow with grass grain, a few trees and a lake. Three rectilinear shots
of 800 x 600 (F = 600 pixels, 67.4 degrees across) are taken from it at
yaws 460 / 600 radians (43.9 degrees) apart, so that their true places lie
on whole pixels, each with a little sensor noise; the middle one is
exposed 10 % brighter. No library of the engine is used: the shots are
rendered here by the camera's own geometry.

Writes into the folder given: shot_<k>.bmp, truth.ppm (the cylinder
picture) and set.txt for stitch_compare ("mode cyl", the 35 mm equivalent
focal length of the shots, "shot file cx cy" with each shot's true centre
in truth.ppm).

usage: make_truth_scene.py FOLDER
"""
import math
import os
import subprocess
import sys

import numpy as np

F = 600.0               # focal length of the shots, pixels; the cylinder's radius
SHOT_W, SHOT_H = 800, 600
YAWS = (-460 / F, 0.0, 460 / F)   # radians
GAINS = (1.0, 1.1, 1.0)
TRUTH_W, TRUTH_H = 1760, 700


def noise(h, w, seed, slope):
    """Gaussian noise shaped to a 1/f^slope spectrum, unit deviation."""
    rng = np.random.default_rng(seed)
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.rfftfreq(w)[None, :]
    f = np.sqrt(fx * fx + fy * fy)
    f[0, 0] = 1
    s = np.fft.rfft2(rng.standard_normal((h, w))) / f ** slope
    s[0, 0] = 0
    field = np.fft.irfft2(s, s=(h, w))
    return (field - field.mean()) / field.std()


def ridge(w, seed, base, amplitude):
    """A skyline: heights in rows, one per column."""
    rng = np.random.default_rng(seed)
    x = np.arange(w)
    line = np.zeros(w)
    for octave in range(7):
        k = 2 ** octave
        phase = rng.uniform(0, 2 * math.pi, 3)
        for j in range(3):
            line += amplitude / k * np.sin(2 * math.pi * (j + 1) * k * x / w / 3 + phase[j])
    return base + line


def scene():
    h, w = TRUTH_H, TRUTH_W
    y = np.arange(h)[:, None].astype(float)
    x = np.arange(w)[None, :].astype(float)
    img = np.zeros((h, w, 3))
    # Sky: deep blue at the top to a pale haze at the horizon, soft clouds.
    t = np.clip(y / (h * 0.55), 0, 1)
    top, horizon = np.array([70, 115, 190.0]), np.array([200, 215, 230.0])
    sky = top * (1 - t[..., None]) + horizon * t[..., None] + 0 * x[..., None]
    clouds = np.clip(noise(h, w, 3, 2.2) * 0.9 - 0.3, 0, None)[..., None]
    sky = sky + clouds * (np.array([245, 245, 248.0]) - sky) * 0.6
    img[:] = sky
    # Far hills, bluish and hazy; near hills, green and brown with texture.
    grain = noise(h, w, 5, 1.1)
    fine = noise(h, w, 6, 0.6)
    far = ridge(w, 7, h * 0.50, 40)
    near = ridge(w, 8, h * 0.62, 55)
    far_mask = y >= far[None, :]
    near_mask = y >= near[None, :]
    far_col = np.array([105, 125, 150.0]) + 10 * grain[..., None]
    img = np.where(far_mask[..., None], far_col, img)
    slope = np.array([70, 100, 55.0]) + np.array([30, 20, 10.0]) * grain[..., None] + 12 * fine[..., None]
    img = np.where(near_mask[..., None], slope, img)
    # Meadow with grass grain, lighter toward the front; a lake.
    meadow_top = h * 0.78
    m = y >= meadow_top
    depth = np.clip((y - meadow_top) / (h - meadow_top), 0, 1)
    meadow = (np.array([95, 140, 60.0]) + np.array([40, 35, 10.0]) * depth[..., None] +
              18 * fine[..., None] + 10 * grain[..., None])
    img = np.where(m[..., None], meadow, img)
    lake = ((x - w * 0.58) / (w * 0.12)) ** 2 + ((y - h * 0.86) / (h * 0.05)) ** 2 < 1
    water = np.array([90, 120, 150.0]) + 8 * noise(h, w, 9, 1.5)[..., None]
    img = np.where(lake[..., None], water, img)
    # Trees: dark trunks and crowns along the meadow's edge.
    rng = np.random.default_rng(11)
    for tx in rng.uniform(40, w - 40, 18):
        base = meadow_top + rng.uniform(-5, 20)
        height = rng.uniform(50, 90)
        trunk = (abs(x - tx) < 3) & (y > base - height * 0.4) & (y < base)
        img = np.where(trunk[..., None], np.array([60, 45, 30.0]), img)
        crown = ((x - tx) / (height * 0.22)) ** 2 + ((y - (base - height * 0.6)) / (height * 0.4)) ** 2 < 1
        leaves = np.array([35, 75, 35.0]) + 15 * fine[..., None]
        img = np.where(crown[..., None], leaves, img)
    return np.clip(img, 0, 255)


def bilinear(img, sx, sy):
    h, w = img.shape[:2]
    x0 = np.clip(np.floor(sx).astype(int), 0, w - 2)
    y0 = np.clip(np.floor(sy).astype(int), 0, h - 2)
    fx = (sx - x0)[..., None]
    fy = (sy - y0)[..., None]
    a = img[y0, x0] * (1 - fx) + img[y0, x0 + 1] * fx
    b = img[y0 + 1, x0] * (1 - fx) + img[y0 + 1, x0 + 1] * fx
    return a * (1 - fy) + b * fy


def write_ppm(path, rgb):
    h, w = rgb.shape[:2]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(np.ascontiguousarray(rgb).tobytes())


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    truth = scene()
    cx0 = TRUTH_W / 2.0   # yaw 0 at the truth's middle column
    cy0 = TRUTH_H / 2.0
    write_ppm(os.path.join(folder, "truth.ppm"), np.round(truth).astype(np.uint8))
    u = np.arange(SHOT_W)[None, :] + 0.5 - SHOT_W / 2.0
    v = np.arange(SHOT_H)[:, None] + 0.5 - SHOT_H / 2.0
    lines = ["mode cyl"]
    # The 35 mm equivalent: the shot's half diagonal over 21.6 mm.
    lines.append("focal %r" % (21.6 * F / (math.hypot(SHOT_W, SHOT_H) / 2)))
    for k, (yaw, gain) in enumerate(zip(YAWS, GAINS)):
        phi = yaw + np.arctan(u / F)
        sx = cx0 + F * phi - 0.5 + 0 * v
        sy = cy0 + F * v / np.sqrt(u * u + F * F) - 0.5
        shot = bilinear(truth, sx, sy) * gain
        shot += np.random.default_rng(100 + k).normal(0, 1.0, shot.shape)
        rgb = np.clip(np.round(shot), 0, 255).astype(np.uint8)
        ppm = os.path.join(folder, "shot_%d.ppm" % k)
        write_ppm(ppm, rgb)
        subprocess.run(["convert", ppm, "-type", "TrueColor", "-define", "bmp:format=bmp3",
                        os.path.join(folder, "shot_%d.bmp" % k)], check=True)
        os.remove(ppm)
        lines.append("shot shot_%d.bmp %r %r" % (k, cx0 + F * yaw, cy0))
    with open(os.path.join(folder, "set.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
