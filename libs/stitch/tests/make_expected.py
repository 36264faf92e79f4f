#!/usr/bin/env python3
"""Expected results for the stitch engine tests, computed with NumPy from
the engine's own formulas (not from its code):

samplers.txt  one line per sample: mode x y valid b0 b1 b2 b3, for a 7 x 6
              picture of pseudo-random pixels
markers.txt   per projection: "size name W H" and then "dot name cx cy" for
              the centre of each marker dot of the projected marker picture
              (top-down pixel coordinates), and "matrix m0 .. m8" for the
              perspective
"""
import math
import sys

import numpy as np


def lcg_pixels(w, h, seed):
    s = seed
    px = np.zeros((h, w, 4), dtype=np.uint8)   # memory rows
    for y in range(h):          # top-down rows, as the tests fill them
        for x in range(w):
            s = (s * 1664525 + 1013904223) & 0xFFFFFFFF
            px[h - 1 - y, x] = [(s >> (8 * c)) & 0xFF for c in range(4)]
    return px


def kernel(t):
    t = abs(t)
    if t < 1:
        return t * t * t - 2 * t * t + 1
    if t < 2:
        return -t * t * t + 5 * t * t - 8 * t + 4
    return 0.0


def sample(px, mode, x, y):
    h, w = px.shape[:2]
    f = np.float64
    if mode == 0:
        fx, fy = x + 0.5, y + 0.5
        if not (fx > -1 and fy > -1 and fx < w and fy < h):
            return None
        return px[int(fy), int(fx)].tolist()
    if mode == 1:
        if not (0 <= x <= w - 1 and 0 <= y <= h - 1):
            return None
        i, j = int(x), int(y)
        ax, ay = f(x) - i, f(y) - j
        i1, j1 = min(i + 1, w - 1), min(j + 1, h - 1)
        p = px.astype(np.float64)
        v = p[j, i] * ((1 - ax) * (1 - ay)) + p[j, i1] * (ax * (1 - ay)) + \
            p[j1, i] * ((1 - ax) * ay) + p[j1, i1] * (ax * ay)
        return [int(c) for c in v]
    if not (1 <= x < w - 2 and 1 <= y < h - 2):
        return None
    i, j = int(x), int(y)
    ax, ay = f(x) - i, f(y) - j
    kx = np.array([kernel(a - 1 - ax) for a in range(4)])
    ky = np.array([kernel(b - 1 - ay) for b in range(4)])
    acc = np.zeros(4)
    p = px.astype(np.float64)
    for b in range(4):
        for a in range(4):
            acc = acc + p[j - 1 + b, i - 1 + a] * kx[a] * ky[b]
    return [0 if c <= 0 else 255 if c >= 255 else int(c) for c in acc]


W, H = 160, 120
DOTS = [(20, 20), (80, 60), (140, 100), (30, 100), (130, 15), (80, 10)]


def marker_picture():
    px = np.zeros((H, W, 4), dtype=np.uint8)
    for (x, y) in DOTS:
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                px[H - 1 - (y + dy), x + dx, :3] = 255
    return px


def remap(px, out_w, out_h, mapper):
    """Nearest samples of px at mapper(column, memory row) for every output
    pixel, evaluated on whole grids."""
    h, w = px.shape[:2]
    k, n = np.meshgrid(np.arange(out_w, dtype=np.float64), np.arange(out_h, dtype=np.float64))
    sx, sy = mapper(k, n)
    fx, fy = sx + 0.5, sy + 0.5
    ok = (fx > -1) & (fy > -1) & (fx < w) & (fy < h)
    i = np.where(ok, np.trunc(np.where(ok, fx, 0)), 0).astype(int)
    j = np.where(ok, np.trunc(np.where(ok, fy, 0)), 0).astype(int)
    out = np.zeros((out_h, out_w), dtype=np.uint8)
    out[ok] = px[j[ok], i[ok], 0]
    return out   # memory rows


def centroids(out):
    """Centres of the bright dots, top-down coordinates."""
    h, w = out.shape
    seen = np.zeros_like(out, dtype=bool)
    found = []
    for r in range(h):
        for c in range(w):
            if out[r, c] > 128 and not seen[r, c]:
                stack, pts = [(r, c)], []
                seen[r, c] = True
                while stack:
                    a, b = stack.pop()
                    pts.append((a, b))
                    for da, db in ((1, 0), (-1, 0), (0, 1), (0, -1), (1, 1), (1, -1), (-1, 1), (-1, -1)):
                        aa, bb = a + da, b + db
                        if 0 <= aa < h and 0 <= bb < w and out[aa, bb] > 128 and not seen[aa, bb]:
                            seen[aa, bb] = True
                            stack.append((aa, bb))
                ys = [h - 1 - a for a, _ in pts]
                xs = [b for _, b in pts]
                found.append((sum(xs) / len(xs), sum(ys) / len(ys)))
    return found


def cylindrical(px, a):
    h, w = px.shape[:2]
    F = w / (2 * math.tan(a))
    out_w, x0, y0 = int(2 * F * a) + 1, int(-F * a), -(h // 2)
    return remap(px, out_w, h, lambda k, n: (F * np.tan((x0 + k) / F) + w // 2,
                                             (y0 + n) / np.cos((x0 + k) / F) + h // 2))


def spherical(px, a):
    h, w = px.shape[:2]
    F = w / (2 * math.tan(a))
    b = math.atan(h / (2 * F))
    out_w, x0 = int(2 * F * a) + 1, int(-F * a)
    out_h, y0 = int(2 * F * b) + 1, int(-F * b)

    def m(k, n):
        x, y = x0 + k, y0 + n
        return (F * np.tan(x / F) / np.cos(y / F) + w // 2, F * np.tan(y / F) / np.cos(x / F) + h // 2)
    return remap(px, out_w, out_h, m)


def perspective_matrix(w, h, a, cx, cy, p2x, p2y, p1x, p1y, scale):
    F = max(w, h) / (2 * math.tan(a))
    t1 = 2 * math.atan((cx - p1x) / (2 * F))
    t2 = -2 * math.atan((cy - p1y) / (2 * F))
    t3 = -2 * math.atan((cy - p2y) / (2 * F))
    t4 = 2 * math.atan((p1y - p2y) / (2 * F))
    E = math.sqrt(1 - math.sin(t1) ** 2 * math.sin(t2) ** 2)
    L = F * math.sin(t1) * math.cos(t2) / E
    K = F * math.sin(t2) * math.cos(t1) / E
    J = F * (1 - math.cos(t1) * math.cos(t2) / E)

    def rx(t):
        return np.array([[1, 0, 0, 0], [0, math.cos(t), -math.sin(t), 0], [0, math.sin(t), math.cos(t), 0], [0, 0, 0, 1]])

    def ry(t):
        return np.array([[math.cos(t), 0, -math.sin(t), 0], [0, 1, 0, 0], [math.sin(t), 0, math.cos(t), 0], [0, 0, 0, 1]])
    T = np.eye(4)
    T[0, 3], T[1, 3], T[2, 3] = L, K, J
    P = np.diag([2 / w, 2 / h, 1, 1]) @ np.diag([scale, scale, 1, 1]) @ T @ rx(t4) @ ry(t1) @ rx(t3) @ \
        np.diag([w / 2, h / 2, 1, 1])
    return [F * P[0, 0], F * P[0, 1], F * P[0, 3], F * P[1, 0], F * P[1, 1], F * P[1, 3],
            -P[2, 0], -P[2, 1], F - P[2, 3]]


def perspective(px, m):
    h, w = px.shape[:2]
    hw, hh = w / 2, h / 2

    def xy(u, v):
        d = m[6] * u + m[7] * v + m[8]
        return (m[0] * u + m[1] * v + m[2]) / d, (m[3] * u + m[4] * v + m[5]) / d
    corners = [xy(u, v) for u in (-1, 1) for v in (-1, 1)]
    l = min(c[0] for c in corners) * hw
    t = min(c[1] for c in corners) * hh
    r = max(c[0] for c in corners) * hw
    b = max(c[1] for c in corners) * hh
    a, c = int(l), int(t)
    out_w, out_h = int(r) - a + 1, int(b) - c + 1

    def mp(k, n):
        X, Y = (k + l) / hw, (n + t) / hh
        D, E, G = m[0] - X * m[6], m[1] - X * m[7], m[2] - X * m[8]
        N, K, M = m[3] - Y * m[6], m[4] - Y * m[7], m[5] - Y * m[8]
        det = N * E - K * D
        u, v = (G * K - E * M) / det, (D * M - G * N) / det
        return (u + 1) * hw, (v + 1) * hh
    return remap(px, out_w, out_h, mp)


def main(out_dir):
    px = lcg_pixels(7, 6, 99)
    points = [(0, 0), (0.5, 0.5), (1.25, 2.75), (2.5, 1.5), (3.999, 2.001), (4.4, 2.6), (5.99, 4.99),
              (6, 5), (6.0001, 2), (-0.4, 1), (-0.6, 1), (1, -0.6), (3.2, 3.7), (0.999, 1), (3.99, 2.99),
              (4, 3), (2.1, 0.9), (5.3, 4.4)]
    with open(f"{out_dir}/samplers.txt", "w") as f:
        for mode in (0, 1, 2):
            for (x, y) in points:
                v = sample(px, mode, x, y)
                f.write(f"{mode} {x!r} {y!r} {0 if v is None else 1} " + " ".join(str(c) for c in (v or [0, 0, 0, 0])) + "\n")
    mk = marker_picture()
    with open(f"{out_dir}/markers.txt", "w") as f:
        m = perspective_matrix(W, H, 0.5, 300, 200, 180, 230, 220, 170, 1.0)
        f.write("matrix " + " ".join(repr(v) for v in m) + "\n")
        for name, out in (("cylindrical", cylindrical(mk, 0.6)), ("spherical", spherical(mk, 0.6)),
                          ("perspective", perspective(mk, m))):
            f.write(f"size {name} {out.shape[1]} {out.shape[0]}\n")
            for (x, y) in centroids(out):
                f.write(f"dot {name} {x!r} {y!r}\n")


if __name__ == "__main__":
    main(sys.argv[1])
