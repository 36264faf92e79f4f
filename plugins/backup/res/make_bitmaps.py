#!/usr/bin/env python3
"""Makes the selection pane's three kind pictures (32 x 32, 24 bits, black
outside the shape) and their one-bit masks (white where the shape is): a
picture, a film strip and a note."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from bmprows import write_bmp  # noqa: E402

N = 32


def picture(x, y):
    if not (2 <= x < 30 and 5 <= y < 27):
        return None
    if x < 4 or x >= 28 or y < 7 or y >= 25:
        return (90, 90, 110)
    if y > 24 - abs(x - 12) // 1 and y > 14:
        return (60, 150, 60)
    if (x - 22) ** 2 + (y - 11) ** 2 < 9:
        return (250, 210, 60)
    return (120, 180, 240)


def movie(x, y):
    if not (3 <= x < 29 and 2 <= y < 30):
        return None
    if x < 7 or x >= 25:
        return (250, 250, 250) if y % 4 in (1, 2) else (50, 50, 60)
    return (200, 120, 60) if 6 <= (y % 14) < 12 else (60, 60, 80)


def sound(x, y):
    stem = 18 <= x < 21 and 5 <= y < 24
    flag = 21 <= x < 26 and 5 <= y < 9 + (x - 21)
    head = (x - 14) ** 2 + (y - 24) ** 2 < 22
    if stem or flag or head:
        return (140, 60, 170)
    return None


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, shape in (("img", picture), ("mov", movie), ("snd", sound)):
        rows = [[shape(x, y) for x in range(N)] for y in range(N)]
        write_bmp(os.path.join(out, name + ".bmp"), N, N, [[c or (0, 0, 0) for c in r] for r in rows], 24)
        write_bmp(os.path.join(out, name + "_mask.bmp"), N, N, [[1 if c else 0 for c in r] for r in rows], 1)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
