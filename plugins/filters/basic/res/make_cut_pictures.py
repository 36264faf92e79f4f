#!/usr/bin/env python3
"""make_cut_pictures.py OUT_DIR: the cut pane's two pictures and their
masks. Each shows a strip of six frames under the editor's two marks:
"outside" keeps the frames between the marks (the others are dropped,
drawn as empty outlines), "inside" joins the frames before and after the
marks (the marked ones are dropped). A mask is black where its picture
shows and white where the pane's background stays; the picture is black
wherever its mask is white."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "..", "tools"))
from bmprows import write_bmp  # noqa: E402

W, H = 132, 40
FRAME_W, FRAME_H, GAP, TOP = 18, 20, 4, 12
KEPT = (0, 168, 162)      # the skin's teal
DROPPED = (150, 150, 150)
MARK = (200, 40, 40)


def draw(kept):
    pic = [[(0, 0, 0)] * W for _ in range(H)]
    mask = [[1] * W for _ in range(H)]

    def put(x, y, colour):
        if 0 <= x < W and 0 <= y < H:
            pic[y][x] = colour
            mask[y][x] = 0

    for i in range(6):
        x0 = 3 + i * (FRAME_W + GAP)
        for y in range(TOP, TOP + FRAME_H):
            for x in range(x0, x0 + FRAME_W):
                edge = y in (TOP, TOP + FRAME_H - 1) or x in (x0, x0 + FRAME_W - 1)
                if i in kept:
                    put(x, y, KEPT if not edge else (0, 110, 106))
                elif edge:
                    put(x, y, DROPPED)
    # The two marks, between frames 1 and 2 and between 3 and 4.
    for i in (2, 4):
        x = 3 + i * (FRAME_W + GAP) - GAP // 2 - 1
        for y in range(2, H - 2):
            put(x, y, MARK)
            put(x + 1, y, MARK)
        for d in range(4):
            for x2 in range(x - (3 - d), x + 2 + (3 - d)):
                put(x2, 2 + d, MARK)
    return pic, mask


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, kept in (("outside", {2, 3}), ("inside", {0, 1, 4, 5})):
        pic, mask = draw(kept)
        write_bmp(os.path.join(out, name + ".bmp"), W, H, pic, 24)
        write_bmp(os.path.join(out, name + "_m.bmp"), W, H, mask, 1)


if __name__ == "__main__":
    main(sys.argv[1])
