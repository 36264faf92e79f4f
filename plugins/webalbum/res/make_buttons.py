#!/usr/bin/env python3
"""The navigation buttons that every HTML album publishes, as 24-bit BMP
files: browse (41 x 37), home, prev and next (37 x 37), each in four
states: 0 normal, 1 pressed, 2 under the mouse, 3 without a target.

make_buttons.py OUT_FOLDER  ->  OUT_FOLDER/<name><state>.bmp
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', '..', 'tools', 'skin'))
import skinlib as S  # noqa: E402

PAGE = S.WHITE


def glyph(cr, name, w, h):
    cx, cy = w / 2.0, h / 2.0
    if name == 'home':
        cr.move_to(cx - 9, cy - 1)
        cr.line_to(cx, cy - 9)
        cr.line_to(cx + 9, cy - 1)
        cr.line_to(cx + 6, cy - 1)
        cr.line_to(cx + 6, cy + 8)
        cr.line_to(cx + 2, cy + 8)
        cr.line_to(cx + 2, cy + 3)
        cr.line_to(cx - 2, cy + 3)
        cr.line_to(cx - 2, cy + 8)
        cr.line_to(cx - 6, cy + 8)
        cr.line_to(cx - 6, cy - 1)
        cr.close_path()
    elif name == 'browse':
        for dx in (-8, 1):
            for dy in (-8, 1):
                S.rrect(cr, cx + dx, cy + dy, 7, 7, 1.5)
    else:
        d = -1 if name == 'prev' else 1
        cr.move_to(cx - 7 * d, cy - 3)
        cr.line_to(cx, cy - 3)
        cr.line_to(cx, cy - 9)
        cr.line_to(cx + 9 * d, cy)
        cr.line_to(cx, cy + 9)
        cr.line_to(cx, cy + 3)
        cr.line_to(cx - 7 * d, cy + 3)
        cr.close_path()


def button(name, w, h, state):
    s, cr = S.surface(w, h)
    cr.set_source_rgb(*S.f(PAGE))
    cr.paint()
    shape = (1.5, 1.5, w - 3, h - 3)
    if state == 1:
        S.face(cr, shape, 4, S.ACCENT_DOWN, S.ACCENT, S.ACCENT_DOWN)
        ink = S.WHITE
    elif state == 2:
        S.face(cr, shape, 4, S.FACE_TOP, S.ACCENT_LIGHT, S.ACCENT_HOT)
        ink = S.ACCENT_HOT
    elif state == 3:
        S.face(cr, shape, 4, S.FACE_TOP, S.FACE_BOT, S.faded(S.BORDER, PAGE))
        ink = S.faded(S.INK2, S.FACE_BOT)
    else:
        S.face(cr, shape, 4, S.FACE_TOP, S.FACE_BOT, S.BORDER_DARK)
        ink = S.INK
    glyph(cr, name, w, h)
    S.fill_rgb(cr, ink)
    return S.flatten(s, PAGE)


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, w in (('browse', 41), ('home', 37), ('next', 37), ('prev', 37)):
        for state in range(4):
            button(name, w, 37, state).save_bmp24(os.path.join(out, '%s%d.bmp' % (name, state)))


if __name__ == '__main__':
    main(sys.argv[1])
