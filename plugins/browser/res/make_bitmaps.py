#!/usr/bin/env python3
"""Makes the browser's two bitmaps: the mask of the full-screen control bar
(260 x 20, one bit: a rectangle with rounded corners) and the base of the
mode switch (white where the skin background shows through)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from bmprows import write_bmp  # noqa: E402


def rounded(width, height, insets):
    rows = []
    for y in range(height):
        k = insets[y] if y < len(insets) else insets[height - 1 - y] if height - 1 - y < len(insets) else 0
        rows.append([1 if k <= x < width - k else 0 for x in range(width)])
    return rows


def main(out):
    os.makedirs(out, exist_ok=True)
    write_bmp(os.path.join(out, "slidectrl_mask.bmp"), 260, 20, rounded(260, 20, [6, 4, 3, 2, 1, 1]), 1)
    # The base lies at the bottom of the frame's top-left corner; it stays
    # below the caption of the menu button above it (text rows 45 to 59 of
    # the 86-row corner), so it is 26 rows high.
    shape = rounded(100, 26, [5, 3, 2, 1, 1])
    rows = [[(255, 255, 255) if v else (0, 0, 0) for v in row] for row in shape]
    write_bmp(os.path.join(out, "switch_base.bmp"), 100, 26, rows, 24)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
