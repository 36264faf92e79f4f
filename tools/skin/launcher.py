#!/usr/bin/python3
"""Draws the launcher's pictures into app/res, in the look of the skin,
and a contact sheet of them at twice their size.

    /usr/bin/python3 tools/skin/launcher.py [output folder]

  launcher_back.bmp     131  800 x 572, 24 bits: the picture; black keeps the skin background
  launcher_alpha.bmp    132  800 x 572, 8 bits: 0 the picture, 255 the skin background
  launcher_parts.bmp    133  508 x 252: browse item (162 x 84, three states, image and mask),
                             close item (92 x 42: plain and crossed images, one mask)
  launcher_icons.bmp    134  300 x 950: 50 x 50 icons, a row each; normal, hover, pressed
                             image and mask pairs
  launcher_capsule.bmp  135  192 x 60: group caption capsule, image over mask
  launcher_banner.bmp   136  253 x 54: banner, image over mask
  launcher_list.bmp     139  230 x 495: 115 x 55 items, three cells (normal, hover, pressed)
                             an item; image and mask columns

Needs pycairo (Debian: python3-cairo). The generated files are committed."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402
import icons  # noqa: E402
from generate import contact_sheet  # noqa: E402
from pictures import aperture  # noqa: E402
from skinlib import (Sheet, _bmp, surface, flatten, cut_masked, cut_union, rrect, vgrad, f, hexrgb,  # noqa: E402
                     BG, INK, INK2, ACCENT, ACCENT_HOT, ACCENT_DOWN, ACCENT_LIGHT, BORDER, BORDER_DARK,
                     FACE_TOP, FACE_BOT, WHITE, lighter, darker, mix)

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 800, 572

# The panels behind the item groups (window coordinates): transfer, browse,
# backup, print, create and share.
PANELS = [
    (96, 94, 206, 190),
    (306, 164, 190, 134),
    (510, 106, 148, 116),
    (56, 298, 366, 250),
    (464, 234, 324, 290),
]
STATES = ('normal', 'hover', 'pressed')


def nonzero(c):
    """A colour with no zero byte: zero bytes make the launcher keep the
    skin background there."""
    return tuple(max(1, v) for v in c)


# --- 131 and 132: the background picture and its transparency -------------------------

def back_and_alpha():
    s, cr = surface(W, H)
    # a light wash over the window, stronger at the top
    cr.rectangle(0, 0, W, H)
    cr.set_source(vgrad(0, H, hexrgb('FFFFFF'), hexrgb('EDF1F2')))
    cr.fill()
    # the teal band behind the banner
    cr.rectangle(0, 26, W, 52)
    cr.set_source(vgrad(26, 78, hexrgb('0B8E91'), hexrgb('006B6E')))
    cr.fill()
    for i in range(6):
        cr.arc(W / 2.0, 300, 120 + i * 70, 0, 2 * math.pi)
        cr.set_source_rgba(*f(ACCENT), 0.05)
        cr.set_line_width(1)
        cr.stroke()
    for (x, y, w, h) in PANELS:
        rrect(cr, x, y, w, h, 8)
    # the panels merge where they meet: one fill, no outline
    cr.set_source_rgba(1, 1, 1, 0.9)
    cr.fill()
    pic = flatten(s, WHITE)
    for y in range(H):
        for x in range(W):
            pic.set(x, y, nonzero(pic.get(x, y)))

    # transparency: the band and the panels are the picture; elsewhere the
    # skin background shows through more towards the bottom
    alpha = []
    for y in range(H):
        row = []
        for x in range(W):
            if 26 <= y < 78:
                a = 0
            else:
                a = 96 + int(100 * y / H)
                for (px, py, pw, ph) in PANELS:
                    if px <= x < px + pw and py <= y < py + ph:
                        a = 0
                        break
            row.append(a)
        alpha.append(row)
    return pic, alpha


def write_bmp8(path, w, h, rows):
    """Uncompressed 8 bits with a grey ramp, one byte a pixel."""
    stride = (w + 3) & ~3
    data = bytearray()
    for y in range(h - 1, -1, -1):
        data += bytes(rows[y]) + bytes(stride - w)
    _bmp(path, w, h, 8, [(i, i, i) for i in range(256)], bytes(data), 0)


# --- shared faces ------------------------------------------------------------------------

def state_faces(state):
    """Face top, face bottom, border and icon colours of a button state."""
    if state == 'hover':
        return lighter(FACE_TOP, 0.04), lighter(FACE_BOT, 0.04), ACCENT_HOT, ACCENT_HOT
    if state == 'pressed':
        return darker(FACE_TOP, 0.06), darker(FACE_BOT, 0.06), ACCENT_DOWN, ACCENT_DOWN
    return FACE_TOP, FACE_BOT, BORDER_DARK, INK


def button_face(cr, x, y, w, h, r, state):
    top, bottom, line, _ = state_faces(state)
    dy = 1 if state == 'pressed' else 0
    rrect(cr, x + 0.5, y + 0.5 + dy, w - 1, h - 1 - dy, r)
    cr.set_source(vgrad(y, y + h, top, bottom))
    cr.fill_preserve()
    cr.set_source_rgb(*f(line))
    cr.set_line_width(1)
    cr.stroke()
    return dy


def icon_in(cr, name, x, y, size, ink, accent):
    icons.draw(cr, name, size, icons.pen_for(size, ink, accent), x, y)


# --- 134: round icons --------------------------------------------------------------------

ICON_ROWS = {
    2: 'print_photo', 3: 'print_index', 4: 'contact_sheet', 5: 'print_calendar', 6: 'postcard',
    7: 'print_album', 8: 'slideshow', 9: 'wallpaper', 10: 'web', 11: 'mail', 12: 'panorama_auto',
    13: 'panorama_free', 14: 'help', 15: 'web_site', 16: 'options',
}


def round_icon(name, state):
    s, cr = surface(50, 50)
    top, bottom, line, ink = state_faces(state)
    dy = 1 if state == 'pressed' else 0
    cr.arc(25, 25 + dy, 23.5, 0, 2 * math.pi)
    cr.set_source(vgrad(0, 50, top, bottom))
    cr.fill_preserve()
    cr.set_source_rgb(*f(line))
    cr.set_line_width(1)
    cr.stroke()
    accent = ACCENT if state == 'normal' else ink
    icon_in(cr, name, 11, 11 + dy, 28, ink, accent)
    return s


def icon_sheet():
    sh = Sheet(300, 950)
    for row in range(19):
        name = ICON_ROWS.get(row)
        if not name:
            continue
        imgs, mask = cut_union([round_icon(name, st) for st in STATES], BG)
        for i, img in enumerate(imgs):
            sh.paste(2 * i * 50, row * 50, img)
            sh.paste((2 * i + 1) * 50, row * 50, mask)
    return sh


# --- 139: the transfer and backup items ---------------------------------------------------

LIST_ITEMS = ['camera', 'card', 'backup']


def list_item(name, state):
    s, cr = surface(115, 55)
    _, _, _, ink = state_faces(state)
    dy = button_face(cr, 2, 2, 111, 51, 8, state)
    accent = ACCENT if state == 'normal' else ink
    icon_in(cr, name, 39, 6 + dy, 40, ink, accent)
    return s


def list_sheet():
    sh = Sheet(230, 495)
    for item, name in enumerate(LIST_ITEMS):
        for i, st in enumerate(STATES):
            img, mask = cut_masked(list_item(name, st), BG)
            y = (3 * item + i) * 55
            sh.paste(0, y, img)
            sh.paste(115, y, mask)
    return sh


# --- 133: the browse and close items --------------------------------------------------------

def browse_item(state):
    s, cr = surface(162, 84)
    _, _, _, ink = state_faces(state)
    dy = button_face(cr, 2, 2, 158, 80, 10, state)
    accent = ACCENT if state == 'normal' else ink
    # stacked pictures with a magnifier
    for i, (x, y) in enumerate([(38, 18), (46, 14), (54, 10)]):
        rrect(cr, x + 0.5, y + 0.5 + dy, 54, 40, 3)
        cr.set_source_rgb(1, 1, 1)
        cr.fill_preserve()
        cr.set_source_rgb(*f(INK2 if i < 2 else ink))
        cr.set_line_width(1.5)
        cr.stroke()
    icon_in(cr, 'picture', 57, 8 + dy, 52, ink, accent)
    icon_in(cr, 'find', 92, 38 + dy, 36, ink, accent)
    return s


def close_item(state, crossed):
    s, cr = surface(92, 42)
    _, _, _, ink = state_faces(state)
    dy = button_face(cr, 1, 1, 90, 40, 8, state)
    if crossed:
        cr.set_source_rgb(*f(ink))
        cr.set_line_width(3)
        cr.set_line_cap(cairo.LINE_CAP_ROUND)
        for (x0, y0, x1, y1) in [(38, 13, 54, 29), (54, 13, 38, 29)]:
            cr.move_to(x0 + 7, y0 + dy)
            cr.line_to(x1 + 7, y1 + dy)
        cr.stroke()
    else:
        icon_in(cr, 'back', 10, 11 + dy, 20, ink, ink)
    return s


def parts_sheet():
    sh = Sheet(508, 252)
    imgs, mask = cut_union([browse_item(st) for st in STATES], BG)
    for i, img in enumerate(imgs):
        sh.paste(0, 84 * i, img)
        sh.paste(162, 84 * i, mask)
    plain = [close_item(st, False) for st in STATES]
    crossed = [close_item(st, True) for st in STATES]
    imgs, mask = cut_union(plain + crossed, BG)
    at = [(324, 0), (416, 0), (324, 42), (324, 84), (416, 84), (324, 126)]
    for img, (x, y) in zip(imgs, at):
        sh.paste(x, y, img)
    sh.paste(416, 42, mask)
    return sh


# --- 135 and 136: capsule and banner -----------------------------------------------------

def over_mask(s):
    img, mask = cut_masked(s, BG)
    sh = Sheet(img.w, 2 * img.h)
    sh.paste(0, 0, img)
    sh.paste(0, img.h, mask)
    return sh


def capsule():
    s, cr = surface(192, 30)
    rrect(cr, 0.5, 0.5, 191, 29, 14.5)
    cr.set_source(vgrad(0, 30, hexrgb('FFFFFF'), hexrgb('EEF3F3')))
    cr.fill_preserve()
    cr.set_source_rgb(*f(ACCENT_LIGHT))
    cr.set_line_width(1)
    cr.stroke()
    return over_mask(s)


def banner():
    s, cr = surface(253, 27)
    aperture(cr, 14, 13.5, 11.5, ACCENT_LIGHT, (0xF7, 0xF8, 0xF9), hexrgb('D6DBDE'))
    cr.select_font_face('DejaVu Sans', 0, 1)
    cr.set_font_size(19)
    name = 'Lumetra Duvuzo'
    ext = cr.text_extents(name)
    cr.move_to(34 + (219 - ext.width) / 2 - ext.x_bearing, 20)
    cr.set_source_rgb(1, 1, 1)
    cr.show_text(name)
    img, mask = cut_masked(s, hexrgb('0A7C7F'))
    sh = Sheet(253, 54)
    sh.paste(0, 0, img)
    sh.paste(0, 27, mask)
    return sh


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'app', 'res')
    os.makedirs(out, exist_ok=True)
    pic, alpha = back_and_alpha()
    named = {
        'launcher_back': pic,
        'launcher_parts': parts_sheet(),
        'launcher_icons': icon_sheet(),
        'launcher_capsule': capsule(),
        'launcher_banner': banner(),
        'launcher_list': list_sheet(),
    }
    for name, sh in named.items():
        sh.save_bmp24(os.path.join(out, name + '.bmp'))
    write_bmp8(os.path.join(out, 'launcher_alpha.bmp'), W, H, alpha)
    grey = Sheet(W, H)
    for y in range(H):
        for x in range(W):
            grey.set(x, y, (alpha[y][x],) * 3)
    named['launcher_alpha'] = grey
    contact_sheet(named, os.path.join(out, 'contact-sheet.png'))
    print('wrote %d launcher pictures to %s' % (len(named), out))


if __name__ == '__main__':
    main()
