"""Draws the pictures of the template modes: the monitor that the wallpaper
page is shown on (840 x 800, 8 bits, with a 4-bit mask; its screen is the
area (70, 61) to (770, 586)) and the patterned ground of the stamp preview
(180 x 180, 24 bits, pure black outside its perforated shape).

usage: make_mode_pictures.py OUTPUT_FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bmprows import write_bmp, write_indexed_bmp  # noqa: E402

MONITOR_W, MONITOR_H = 840, 800
SCREEN = (70, 61, 770, 586)

# Palette of the monitor picture.
BLACK, BEZEL, EDGE, SCREEN_FACE, LIGHT, STAND, LED = range(7)
PALETTE = [(0, 0, 0), (206, 208, 214), (128, 130, 140), (36, 38, 46), (240, 241, 245), (176, 178, 186),
           (40, 190, 90)]


def inside_round_rect(x, y, l, t, r, b, radius):
    if x < l or x >= r or y < t or y >= b:
        return False
    cx = min(max(x, l + radius), r - 1 - radius)
    cy = min(max(y, t + radius), b - 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def monitor():
    picture, mask = [], []
    for y in range(MONITOR_H):
        prow, mrow = [], []
        for x in range(MONITOR_W):
            colour = None
            if inside_round_rect(x, y, 40, 25, 800, 640, 26):
                colour = BEZEL
                if not inside_round_rect(x, y, 44, 29, 796, 636, 23):
                    colour = EDGE
                elif y < 40:
                    colour = LIGHT
                if SCREEN[0] - 3 <= x < SCREEN[2] + 3 and SCREEN[1] - 3 <= y < SCREEN[3] + 3:
                    colour = EDGE
                if SCREEN[0] <= x < SCREEN[2] and SCREEN[1] <= y < SCREEN[3]:
                    colour = SCREEN_FACE
                if (x - 770) ** 2 + (y - 613) ** 2 <= 25:
                    colour = LED
            elif 360 <= x < 480 and 640 <= y < 720:
                colour = STAND if 364 <= x < 476 else EDGE
            elif ((x - 420) / 230.0) ** 2 + ((y - 745) / 40.0) ** 2 <= 1.0:
                colour = STAND if ((x - 420) / 226.0) ** 2 + ((y - 745) / 36.0) ** 2 <= 1.0 else EDGE
            # Black where the window shows through, in the picture; white in
            # the mask there, black where the monitor is drawn.
            prow.append(BLACK if colour is None else colour)
            mrow.append(1 if colour is None else 0)
        picture.append(prow)
        mask.append(mrow)
    return picture, mask


def stamp_ground():
    size, edge, step, bite = 180, 12, 16, 6
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            inside = edge <= x < size - edge and edge <= y < size - edge
            if inside:
                # Perforation: round bites out of every side.
                for c in range(edge + step // 2, size - edge, step):
                    for px, py in ((c, edge), (c, size - edge - 1), (edge, c), (size - edge - 1, c)):
                        if (x - px) ** 2 + (y - py) ** 2 < bite * bite:
                            inside = False
            if not inside:
                row.append((0, 0, 0))
                continue
            checker = ((x // 10) + (y // 10)) % 2
            if x < edge + 8 or x >= size - edge - 8 or y < edge + 8 or y >= size - edge - 8:
                row.append((250, 246, 236))
            else:
                row.append((232, 238, 250) if checker else (246, 249, 255))
        rows.append(row)
    return rows


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    picture, mask = monitor()
    write_indexed_bmp(os.path.join(out, "monitor_c.bmp"), MONITOR_W, MONITOR_H, picture, 8, PALETTE)
    write_indexed_bmp(os.path.join(out, "monitor_m.bmp"), MONITOR_W, MONITOR_H, mask, 4,
                      [(0, 0, 0), (255, 255, 255)])
    write_bmp(os.path.join(out, "stamp_bg.bmp"), 180, 180, stamp_ground(), 24)


if __name__ == "__main__":
    main()
