#!/usr/bin/env python3
"""Makes the slide show's pictures: the monitor of the preview pane (840 x
800, 8 bits, black outside the monitor, its screen the 704 x 528 area at
(71, 62)), its mask (4 bits, black inside the monitor, white outside) and
the full-screen control bar's shape (260 x 20, 1 bit, white inside)."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools", "skin"))
import skinlib  # noqa: E402

W, H = 840, 800
SCREEN = (71, 62, 704, 528)


def monitor():
    s, cr = skinlib.surface(W, H)
    cr.set_source_rgb(0, 0, 0)
    cr.paint()
    # Stand and foot.
    skinlib.rrect(cr, 370, 640, 100, 90, 6)
    cr.set_source(skinlib.vgrad(640, 730, (70, 72, 80), (40, 42, 48)))
    cr.fill()
    skinlib.rrect(cr, 250, 722, 340, 44, 18)
    cr.set_source(skinlib.vgrad(722, 766, (96, 98, 108), (44, 46, 52)))
    cr.fill()
    # Body with a lighter rim, then the screen.
    skinlib.rrect(cr, 30, 22, 780, 630, 24)
    cr.set_source(skinlib.vgrad(22, 652, (120, 124, 136), (52, 54, 62)))
    cr.fill()
    skinlib.rrect(cr, 40, 32, 760, 610, 18)
    cr.set_source(skinlib.vgrad(32, 642, (84, 86, 96), (36, 38, 44)))
    cr.fill()
    x, y, w, h = SCREEN
    cr.rectangle(x - 3, y - 3, w + 6, h + 6)
    cr.set_source_rgb(0.08, 0.08, 0.09)
    cr.fill()
    cr.rectangle(x, y, w, h)
    cr.set_source_rgb(0, 0, 0)
    cr.fill()
    # Power light.
    cr.arc(770, 620, 5, 0, 6.3)
    cr.set_source_rgb(0.3, 0.8, 0.4)
    cr.fill()
    return s


def grey_rows(s):
    data = s.get_data()
    stride = s.get_stride()
    rows, inside = [], []
    for y in range(H):
        row, mrow = [], []
        for x in range(W):
            b, g, r = data[y * stride + 4 * x], data[y * stride + 4 * x + 1], data[y * stride + 4 * x + 2]
            v = (r * 30 + g * 59 + b * 11) // 100
            row.append(v)
            mrow.append(0 if body(x, y) else 1)
        rows.append(row)
        inside.append(mrow)
    return rows, inside


def body(x, y):
    """Inside the monitor's outline: body, stand and foot."""
    def in_rr(x0, y0, w, h, r):
        if not (x0 <= x < x0 + w and y0 <= y < y0 + h):
            return False
        cx = min(max(x, x0 + r), x0 + w - r - 1)
        cy = min(max(y, y0 + r), y0 + h - r - 1)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    return in_rr(30, 22, 780, 630, 24) or in_rr(370, 640, 100, 90, 6) or in_rr(250, 722, 340, 44, 18)


def bar_shape(path):
    w, h = 260, 20
    stride = ((w + 31) // 32) * 4
    data = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(stride)
        for x in range(w):
            r = 6
            cx = min(max(x, r), w - r - 1)
            cy = min(max(y, r), h - r - 1)
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                bits[x // 8] |= 0x80 >> (x % 8)
        data += bits
    skinlib._bmp(path, w, h, 1, [(0, 0, 0), (255, 255, 255)], bytes(data), 0)


def main(out):
    os.makedirs(out, exist_ok=True)
    rows, inside = grey_rows(monitor())
    palette = [(v, v, v) for v in range(256)]
    # Black outside the outline in the picture, white there in the mask.
    rows = [[v if inside[y][x] == 0 else 0 for x, v in enumerate(row)] for y, row in enumerate(rows)]
    skinlib.write_bmp8_rle(os.path.join(out, "screen.bmp"), W, H, palette, rows)
    mask_palette = [(0, 0, 0), (255, 255, 255)] + [(0, 0, 0)] * 14
    skinlib.write_bmp4_rle(os.path.join(out, "screen_mask.bmp"), W, H, mask_palette, inside)
    bar_shape(os.path.join(out, "bar.bmp"))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
