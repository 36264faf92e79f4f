#!/usr/bin/env python3
"""Shot sets whose true places are known, for stitch_compare and the outside
pipeline. Writes into the folder given:

grid/  four 640 x 480 cuts of one synthetic picture at offsets on the
       working-pixel grid (even full-size pixels)
off/   four cuts off that grid, each with its own gain, offset and noise
cyl/   four 640 x 480 rectilinear shots (50 degrees wide) rendered by nona
       from a cylindrical picture at yaws 35 degrees apart
markers/  a 640 x 480 picture of dots and where nona's cylindrical remap
       at the same field of view puts them
big/   (with --big) eight 4000 x 3000 shots of a cylinder, for the benchmark

Each folder holds shot_<k>.bmp (for the engine), shot_<k>.tif (for the
pipeline), truth.ppm and set.txt ("mode", "focal", "shot file cx cy" with
the shot's true centre in truth.ppm).
"""
import math
import os
import subprocess
import sys

import numpy as np


def texture(w, h, seed):
    """Smooth colour structure at several scales plus fine grain. Large
    pictures get their structure at a quarter of the size, enlarged."""
    if w * h > 16_000_000:
        small = texture((w + 3) // 4, (h + 3) // 4, seed).astype(np.int16)
        big = np.repeat(np.repeat(small, 4, axis=0), 4, axis=1)[:h, :w]
        grain = np.random.default_rng(seed + 1).integers(-6, 7, (h, w, 1), dtype=np.int16)
        return np.clip(big + grain, 0, 255).astype(np.uint8)
    rng = np.random.default_rng(seed)
    out = np.zeros((h, w, 3))
    fy = np.fft.fftfreq(h)[:, None]
    fx = np.fft.rfftfreq(w)[None, :]
    f = np.sqrt(fx * fx + fy * fy)
    f[0, 0] = 1
    for c in range(3):
        spectrum = np.fft.rfft2(rng.standard_normal((h, w))) / f ** 1.6
        spectrum[0, 0] = 0
        field = np.fft.irfft2(spectrum, s=(h, w))
        field = (field - field.mean()) / field.std()
        out[:, :, c] = 128 + 45 * field
    out += rng.normal(0, 6, (h, w, 1))
    return np.clip(out, 0, 255).astype(np.uint8)


def write_ppm(path, rgb):
    h, w = rgb.shape[:2]
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (w, h))
        f.write(np.ascontiguousarray(rgb).tobytes())


def convert(src, dst, *extra):
    subprocess.run(["convert", src, *extra, dst], check=True)


def save_shot(folder, k, rgb):
    ppm = os.path.join(folder, f".shot_{k}.ppm")
    write_ppm(ppm, rgb)
    convert(ppm, os.path.join(folder, f"shot_{k}.bmp"), "-type", "TrueColor", "-define", "bmp:format=bmp3")
    convert(ppm, os.path.join(folder, f"shot_{k}.tif"), "-compress", "none")
    os.remove(ppm)


def cut_set(folder, offsets, gains=None, noise=0, seed=1):
    os.makedirs(folder, exist_ok=True)
    truth = texture(1500, 520, seed)
    write_ppm(os.path.join(folder, "truth.ppm"), truth)
    rng = np.random.default_rng(seed + 10)
    lines = ["mode cut", "focal 35"]
    for k, (x, y) in enumerate(offsets):
        shot = truth[y:y + 480, x:x + 640].astype(np.float64)
        if gains:
            g, o = gains[k]
            shot = shot * g + o + rng.normal(0, noise, shot.shape)
        save_shot(folder, k, np.clip(np.round(shot), 0, 255).astype(np.uint8))
        lines.append(f"shot shot_{k}.bmp {x + 320} {y + 240}")
    with open(os.path.join(folder, "set.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def cylinder_set(folder, count, w, h, hfov, step, seed):
    """Shots of a cylindrical picture whose radius is the shots' focal length
    in pixels, so one truth pixel is one output pixel."""
    os.makedirs(folder, exist_ok=True)
    a = math.radians(hfov / 2)
    F = w / (2 * math.tan(a))
    span = math.radians(step * (count - 1) + hfov + 20)
    cw, ch = int(F * span), int(h * 1.3)
    truth = texture(cw, ch, seed)
    truth_ppm = os.path.join(folder, "truth.ppm")
    write_ppm(truth_ppm, truth)
    truth_tif = truth_ppm   # nona reads the portable pixmap itself
    first = -step * (count - 1) / 2
    # The 35 mm equivalent by its definition: the frame's 21.6 mm half
    # diagonal over the shot's half diagonal, times the focal length in
    # pixels.
    lines = ["mode cyl", f"focal {21.6 * F / (math.hypot(w, h) / 2)!r}"]
    for k in range(count):
        yaw = first + k * step
        pto = os.path.join(folder, f".shot_{k}.pto")
        with open(pto, "w") as f:
            f.write(f'p f0 w{w} h{h} v{hfov} n"TIFF"\n')
            f.write("m i0\n")
            f.write(f'i f1 w{cw} h{ch} v{math.degrees(cw / F)!r} y{-yaw} p0 r0 n"{truth_tif}"\n')
        out = os.path.join(folder, f".shot_{k}")
        subprocess.run(["nona", "-m", "TIFF", "-o", out, pto], check=True)
        rgb = os.path.join(folder, f".shot_{k}.ppm")
        convert(out + ".tif", rgb, "-alpha", "off")
        convert(rgb, os.path.join(folder, f"shot_{k}.bmp"), "-type", "TrueColor", "-define", "bmp:format=bmp3")
        convert(rgb, os.path.join(folder, f"shot_{k}.tif"), "-compress", "none")
        for p in (pto, out + ".tif", rgb):
            os.remove(p)
        lines.append(f"shot shot_{k}.bmp {cw / 2 + F * math.radians(yaw)!r} {ch / 2!r}")
    with open(os.path.join(folder, "set.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "lens.txt"), "w") as f:
        f.write(f"{hfov}\n")


def dot_centres(rgb):
    """Centres of the bright dots (8-connected), in pixels."""
    grey = rgb.mean(axis=2) > 128
    h, w = grey.shape
    seen = np.zeros_like(grey)
    found = []
    for r, c in zip(*np.nonzero(grey)):
        if seen[r, c]:
            continue
        stack, pts = [(r, c)], []
        seen[r, c] = True
        while stack:
            a, b = stack.pop()
            pts.append((a, b))
            for da in (-1, 0, 1):
                for db in (-1, 0, 1):
                    aa, bb = a + da, b + db
                    if 0 <= aa < h and 0 <= bb < w and grey[aa, bb] and not seen[aa, bb]:
                        seen[aa, bb] = True
                        stack.append((aa, bb))
        found.append((sum(p[1] for p in pts) / len(pts), sum(p[0] for p in pts) / len(pts)))
    return found


def marker_set(folder, w=640, h=480, hfov=50):
    """A rectilinear picture of dots and nona's cylindrical remap of it at
    the scale of the engine's projection (one pixel per focal-length pixel
    of arc); markers.txt holds the remapped dots' centres."""
    os.makedirs(folder, exist_ok=True)
    rgb = np.zeros((h, w, 3), dtype=np.uint8)
    for y in range(40, h - 30, 80):
        for x in range(30, w - 20, 80):
            rgb[y - 2:y + 3, x - 2:x + 3] = 255
    ppm = os.path.join(folder, "markers.ppm")
    write_ppm(ppm, rgb)
    convert(ppm, os.path.join(folder, "markers.bmp"), "-type", "TrueColor", "-define", "bmp:format=bmp3")
    a = math.radians(hfov / 2)
    F = w / (2 * math.tan(a))
    out_w = int(2 * F * a) + 1
    pto = os.path.join(folder, ".markers.pto")
    with open(pto, "w") as f:
        f.write(f'p f1 w{out_w} h{h} v{math.degrees(out_w / F)!r} n"TIFF"\n')
        f.write("m i0\n")
        f.write(f'i f0 w{w} h{h} v{hfov} y0 p0 r0 n"{ppm}"\n')
    out = os.path.join(folder, ".markers_cyl")
    subprocess.run(["nona", "-m", "TIFF", "-o", out, pto], check=True)
    cyl = os.path.join(folder, ".markers_cyl.ppm")
    convert(out + ".tif", cyl, "-alpha", "off")
    with open(cyl, "rb") as f:
        data = f.read().split(maxsplit=4)
    ow, oh = int(data[1]), int(data[2])
    img = np.frombuffer(data[4][: ow * oh * 3], dtype=np.uint8).reshape(oh, ow, 3)
    with open(os.path.join(folder, "markers.txt"), "w") as f:
        f.write(f"angle {a!r}\n")
        for x, y in dot_centres(img):
            f.write(f"dot {x!r} {y!r}\n")
    for p in (pto, out + ".tif", cyl):
        os.remove(p)


def main():
    out = sys.argv[1]
    cut_set(os.path.join(out, "grid"), [(0, 10), (250, 0), (500, 14), (760, 6)])
    cut_set(os.path.join(out, "off"), [(0, 9), (253, 0), (497, 13), (761, 5)],
            gains=[(1.0, 0), (0.85, 10), (1.15, -8), (0.95, 4)], noise=3, seed=2)
    cylinder_set(os.path.join(out, "cyl"), 4, 640, 480, 50, 35, 3)
    marker_set(os.path.join(out, "markers"))
    if "--big" in sys.argv:
        cylinder_set(os.path.join(out, "big"), 8, 4000, 3000, 50, 35, 4)


if __name__ == "__main__":
    main()
