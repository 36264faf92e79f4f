#!/usr/bin/env python3
"""The four tone curves of the raw development, as resource files.

usage: make_curves.py OUTDIR

Each curve is 65536 big-endian 16-bit values indexed by a 16-bit input and
is written to OUTDIR/curveNNNN.bin (NNNN = resource id 1000 to 1003). The
curves pass exactly through the values below (index: value) and are
monotone cubic (Fritsch-Carlson) between them, so none decreases and none
overshoots its neighbouring values. Curve 1002 is the straight line 3.25 i
(cut toward zero) up to index 4096; curve 1003 tops out at 57344.
"""
import os
import struct
import sys

KNOTS = [0, 1, 256, 4096, 16384, 32768, 65535]
CURVES = {
    1000: [0, 20, 2958, 20480, 40960, 53248, 65535],
    1001: [0, 1, 1127, 16384, 40959, 54271, 65534],
    1002: [0, 3, 832, 13312, 41216, 55039, 65534],
    1003: [0, 21, 2177, 12224, 31359, 47104, 57344],
}
LINEAR_1002_END = 4096


def _sign(v):
    return (v > 0) - (v < 0)


def slopes(xs, ys):
    """Fritsch-Carlson tangents of a monotone cubic through the points."""
    n = len(xs)
    h = [xs[k + 1] - xs[k] for k in range(n - 1)]
    d = [(ys[k + 1] - ys[k]) / h[k] for k in range(n - 1)]
    m = [0.0] * n
    for k in range(1, n - 1):
        if d[k - 1] * d[k] <= 0:
            m[k] = 0.0
        else:
            w1, w2 = 2 * h[k] + h[k - 1], h[k] + 2 * h[k - 1]
            m[k] = (w1 + w2) / (w1 / d[k - 1] + w2 / d[k])

    def end(h0, h1, d0, d1):
        t = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1)
        if _sign(t) != _sign(d0):
            return 0.0
        if _sign(d0) != _sign(d1) and abs(t) > 3 * abs(d0):
            return 3 * d0
        return t

    if n == 2:
        m[0] = m[1] = d[0]
    else:
        m[0] = end(h[0], h[1], d[0], d[1])
        m[-1] = end(h[-1], h[-2], d[-1], d[-2])
    return m


def monotone_cubic(xs, ys, m, x):
    k = 0
    while k + 2 < len(xs) and x > xs[k + 1]:
        k += 1
    h = xs[k + 1] - xs[k]
    t = (x - xs[k]) / h
    t2, t3 = t * t, t * t * t
    return ((2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h * m[k] +
            (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h * m[k + 1])


def curve(cid):
    ys = CURVES[cid]
    xs = KNOTS
    first = 0
    values = []
    if cid == 1002:
        values = [int(3.25 * i) for i in range(LINEAR_1002_END + 1)]
        first = KNOTS.index(LINEAR_1002_END)
        xs, ys = KNOTS[first:], ys[first:]
    m = slopes(xs, ys)
    for i in range(len(values), 65536):
        v = int(round(monotone_cubic(xs, ys, m, i)))
        values.append(min(65535, max(0, v)))
    return values


def check(cid, values):
    for x, y in zip(KNOTS, CURVES[cid]):
        assert values[x] == y, (cid, x, values[x], y)
    assert all(a <= b for a, b in zip(values, values[1:])), cid
    if cid == 1003:
        assert max(values) <= 57344


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for cid in CURVES:
        values = curve(cid)
        check(cid, values)
        tmp = os.path.join(out, "curve%d.bin.tmp" % cid)
        with open(tmp, "wb") as f:
            f.write(struct.pack(">65536H", *values))
        os.replace(tmp, os.path.join(out, "curve%d.bin" % cid))


if __name__ == "__main__":
    main()
