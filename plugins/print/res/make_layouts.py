#!/usr/bin/env python3
"""Makes the pictures of Photo print's layout catalogue (24 bits) into the
given folder as layout_<id>.bmp: a sheet of paper in its orientation with
the layout's picture boxes in blue. Standard grids show 4:3 boxes in
cells one twentieth apart; pre-cut sheets show their cells where they lie
on the sheet."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
from bmprows import write_bmp  # noqa: E402

LONG, SHORT = 84, 60
PAPER, EDGE, BOX = (255, 255, 255), (90, 90, 90), (70, 130, 200)

# id: (landscape, columns, rows)
STANDARD = {24052: (True, 1, 1), 24047: (False, 1, 2), 24048: (False, 1, 3), 24049: (True, 2, 2),
            24050: (False, 2, 3), 24051: (False, 2, 4), 24046: (True, 3, 3)}
# id: (sheet w, h in mm, cell w, h, xs, ys)
PRECUT = {
    24103: (210, 297, 155.52, 107.56, [27.24], [32.22, 157.22]),
    24106: (297, 210, 126.52, 96.4, [27, 157], [8.6, 105]),
    24104: (140.8, 99.6, 54.9, 40.5, [15.5, 70.4], [9.3, 49.8]),
    24105: (140.8, 99.6, 27, 20, [16, 43.4, 70.4, 97.8], [9.8, 29.8, 49.8, 69.8]),
}


def picture(width, height, boxes):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if x in (0, width - 1) or y in (0, height - 1):
                row.append(EDGE)
            elif any(l <= x < r and t <= y < b for l, t, r, b in boxes):
                row.append(BOX)
            else:
                row.append(PAPER)
        rows.append(row)
    return rows


def standard(landscape, columns, rows):
    w, h = (LONG, SHORT) if landscape else (SHORT, LONG)
    margin = 4
    aw, ah = w - 2 * margin, h - 2 * margin
    ux, uy = aw / (21 * columns - 1), ah / (21 * rows - 1)
    cw, ch = 20 * ux, 20 * uy
    bw, bh = (ch * 4 / 3, ch) if cw / 4 > ch / 3 else (cw, cw * 3 / 4)
    boxes = []
    for r in range(rows):
        for c in range(columns):
            left = margin + c * (cw + ux) + (cw - bw) / 2
            top = margin + r * (ch + uy) + (ch - bh) / 2
            boxes.append((int(left), int(top), int(left + bw), int(top + bh)))
    return w, h, boxes


def precut(sheet_w, sheet_h, cell_w, cell_h, xs, ys):
    w, h = (LONG, SHORT) if sheet_w > sheet_h else (SHORT, LONG)
    sx, sy = w / sheet_w, h / sheet_h
    boxes = [(int(x * sx), int(y * sy), int((x + cell_w) * sx), int((y + cell_h) * sy)) for y in ys for x in xs]
    return w, h, boxes


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    made = {i: standard(*v) for i, v in STANDARD.items()}
    made.update({i: precut(*v) for i, v in PRECUT.items()})
    for ident, (w, h, boxes) in made.items():
        write_bmp(os.path.join(out, "layout_%d.bmp" % ident), w, h, picture(w, h, boxes), 24)


if __name__ == "__main__":
    main()
