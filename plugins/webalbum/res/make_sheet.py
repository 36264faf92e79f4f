#!/usr/bin/env python3
"""The browser window that the layout canvas draws around each page, as
24-bit BMP files of 34 pixels height: the middle of the title and tool band
(79 wide, repeated across), its right end (43) and its left end (116) with
a window symbol and the back, forward, home and help symbols.

make_sheet.py OUT_FOLDER  ->  OUT_FOLDER/sheet_middle.bmp, sheet_right.bmp, sheet_left.bmp
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'skin'))
import skinlib as S  # noqa: E402

H = 34


def band(w):
    """The band: a light face from top to bottom, a line under it."""
    s, cr = S.surface(w, H)
    cr.set_source(S.vgrad(0, H, S.FACE_TOP, S.FACE_BOT))
    cr.paint()
    cr.rectangle(0, H - 1, w, 1)
    S.fill_rgb(cr, S.BORDER)
    cr.rectangle(0, 0, w, 1)
    S.fill_rgb(cr, S.WHITE)
    return s, cr


def arrow(cr, cx, cy, d):
    cr.move_to(cx + 5 * d, cy - 5)
    cr.line_to(cx - 1 * d, cy)
    cr.line_to(cx + 5 * d, cy + 5)
    cr.move_to(cx - 1 * d, cy)
    cr.line_to(cx + 8 * d, cy)


def left():
    s, cr = band(116)
    # The window symbol: a small frame with its title strip in the accent.
    S.rrect(cr, 6.5, 9.5, 16, 14, 2)
    S.stroke_rgb(cr, S.INK)
    cr.rectangle(7, 10, 15, 4)
    S.fill_rgb(cr, S.ACCENT)
    cr.rectangle(29, 7, 1, 20)
    S.fill_rgb(cr, S.BORDER)
    # Back and forward.
    arrow(cr, 39.5, 17, 1)
    S.stroke_rgb(cr, S.INK, 1.5)
    arrow(cr, 62.5, 17, -1)
    S.stroke_rgb(cr, S.faded(S.INK, S.FACE_BOT), 1.5)
    # Home.
    cx, cy = 80.5, 17.5
    cr.move_to(cx - 7, cy)
    cr.line_to(cx, cy - 7)
    cr.line_to(cx + 7, cy)
    cr.move_to(cx - 5, cy - 2)
    cr.line_to(cx - 5, cy + 6)
    cr.line_to(cx + 5, cy + 6)
    cr.line_to(cx + 5, cy - 2)
    S.stroke_rgb(cr, S.INK, 1.2)
    # Help: a question mark in a circle.
    cx = 102.5
    cr.arc(cx, 17, 7, 0, 2 * math.pi)
    S.stroke_rgb(cr, S.INK, 1.2)
    cr.arc(cx, 15, 2.5, math.pi, 2 * math.pi + 0.6)
    cr.line_to(cx, 18.5)
    S.stroke_rgb(cr, S.ACCENT, 1.4)
    cr.rectangle(cx - 0.7, 20, 1.4, 1.6)
    S.fill_rgb(cr, S.ACCENT)
    return s


def middle():
    s, cr = band(79)
    # The address field runs along the band.
    cr.rectangle(0, 9, 79, 16)
    S.fill_rgb(cr, S.WHITE)
    cr.rectangle(0, 9, 79, 1)
    S.fill_rgb(cr, S.BORDER)
    cr.rectangle(0, 24, 79, 1)
    S.fill_rgb(cr, S.BORDER)
    return s


def right():
    s, cr = band(43)
    cr.rectangle(0, 9, 10, 16)
    S.fill_rgb(cr, S.WHITE)
    cr.rectangle(0, 9, 10, 1)
    S.fill_rgb(cr, S.BORDER)
    cr.rectangle(0, 24, 10, 1)
    S.fill_rgb(cr, S.BORDER)
    S.rrect(cr, 9.5, 9.5, 1, 15, 0)
    S.stroke_rgb(cr, S.BORDER)
    # The close symbol.
    cr.move_to(24, 12)
    cr.line_to(34, 22)
    cr.move_to(34, 12)
    cr.line_to(24, 22)
    S.stroke_rgb(cr, S.INK, 1.5)
    return s


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, make in (('sheet_left', left), ('sheet_middle', middle), ('sheet_right', right)):
        S.flatten(make(), S.BG).save_bmp24(os.path.join(out, name + '.bmp'))


if __name__ == '__main__':
    main(sys.argv[1])
