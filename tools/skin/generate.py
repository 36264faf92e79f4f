#!/usr/bin/python3
"""Draws every bitmap of the skin bitmap library into libs/skin_bitmaps/res,
the framework library's own pictures into libs/framework/core/res, and a
contact sheet of them all at twice their size.

    /usr/bin/python3 tools/skin/generate.py [output folder]

Needs pycairo (Debian: python3-cairo). The generated files are committed,
so building the program needs neither Python nor cairo."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import cairo  # noqa: E402
import lists  # noqa: E402
import parts  # noqa: E402
import pictures  # noqa: E402
from skinlib import Sheet, write_bmp8_rle, write_bmp4_rle, BG, INK, f  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def build_all():
    """name -> (Sheet, how it is written)."""
    out = {
        'KEMUIB_PARTS': parts.build(),
        'KEMUIB_BKG': pictures.bkg(),
        'KEMUIB_CAPTION': lists.caption_list(lists.CAPTION),
        'KEMUIB_TOOLBAR': lists.toolbar_list(lists.TOOLBAR),
        'KEMUIB_TOOLMENU': lists.toolmenu_list(lists.TOOLMENU),
        'KEMUIB_TOOLBTN': lists.tool_list(lists.TOOLBTN, 24),
        'KEMUIB_POPUPMENUEX': lists.popup_list(lists.POPUPMENUEX),
        'KEMUIB_ICON12': lists.tool_list(lists.ICON12, 12, lists.ICON12_ON_CHROME),
        'KEMUIB_ICON16': lists.icon_list(lists.ICON16, 16),
        'KEMUIB_ICON24': lists.icon_list(lists.ICON24, 24, lists.ICON24_BADGES),
        'KEMUIB_ICON28': lists.icon_list(lists.ICON28, 28),
        'KEMUIB_ICON48': lists.icon_list(lists.ICON48, 48),
        'KEMUIB_INVALID_MEDIA': pictures.invalid_media(),
        'KEMUIB_MOVBTN': lists.movbtn_list(lists.MOVBTN),
        'KEMUIB_ABOUT_XP': pictures.about(),
        'KEMUIB_PROPTAB': pictures.proptab(),
        'IDB_FINDPROG': pictures.findprog(),
    }
    return out


def palette_sheet(pal, rows):
    sh = Sheet(len(rows[0]), len(rows))
    for y, row in enumerate(rows):
        for x, i in enumerate(row):
            sh.set(x, y, pal[i])
    return sh


def contact_sheet(named, path):
    """Every bitmap at twice its size, in columns, with its name."""
    pad, label = 16, 16
    items = list(named.items())
    # lay out in columns of at most 2300 pixels
    cols, col, colh = [], [], 0
    for name, sh in items:
        hh = sh.h * 2 + label + pad
        if col and colh + hh > 2400:
            cols.append(col)
            col, colh = [], 0
        col.append((name, sh))
        colh += hh
    cols.append(col)
    widths = [max(sh.w * 2 for _, sh in c) + pad for c in cols]
    height = max(sum(sh.h * 2 + label + pad for _, sh in c) for c in cols) + pad
    surf = cairo.ImageSurface(cairo.FORMAT_RGB24, sum(widths) + pad, height)
    cr = cairo.Context(surf)
    cr.set_source_rgb(0.85, 0.86, 0.87)
    cr.paint()
    x = pad
    for c, wcol in zip(cols, widths):
        y = pad
        for name, sh in c:
            cr.set_source_rgb(*f(INK))
            cr.select_font_face('DejaVu Sans', 0, 1)
            cr.set_font_size(11)
            cr.move_to(x, y + 11)
            cr.show_text('%s  %d x %d' % (name, sh.w, sh.h))
            y += label
            img = cairo.ImageSurface(cairo.FORMAT_RGB24, sh.w, sh.h)
            stride = img.get_stride()
            data = img.get_data()
            for yy in range(sh.h):
                for xx in range(sh.w):
                    r, g, b = sh.get(xx, yy)
                    o = yy * stride + 4 * xx
                    data[o:o + 4] = bytes((b, g, r, 255))
            img.mark_dirty()
            cr.save()
            cr.translate(x, y)
            cr.scale(2, 2)
            cr.set_source_surface(img, 0, 0)
            cr.get_source().set_filter(cairo.FILTER_NEAREST)
            cr.paint()
            cr.restore()
            y += sh.h * 2 + pad
        x += wcol
    surf.write_to_png(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'libs', 'skin_bitmaps', 'res')
    os.makedirs(out, exist_ok=True)
    named = build_all()
    for name, sh in named.items():
        sh.save_bmp24(os.path.join(out, name + '.bmp'))
    pal, rows = pictures.clef_rows()
    write_bmp8_rle(os.path.join(out, 'KEMUIB_CLEF.bmp'), 32, 57, pal, rows)
    named['KEMUIB_CLEF'] = palette_sheet(pal, rows)
    pal, rows = pictures.about_shape()
    write_bmp4_rle(os.path.join(out, 'KEMUIB_ABOUT_A16C.bmp'), pictures.ABOUT_W, pictures.ABOUT_H, pal, rows)
    named['KEMUIB_ABOUT_A16C'] = palette_sheet(pal, rows)
    pictures.write_app_icon(os.path.join(out, 'KEMUII_APP.ico'))
    # The framework library's own pictures go beside its resource script,
    # unless an output folder was named.
    frw = out if len(sys.argv) > 1 else os.path.join(ROOT, 'libs', 'framework', 'core', 'res')
    os.makedirs(frw, exist_ok=True)
    arrow, arrow_mask = pictures.right_arrow()
    arrow.save_bmp24(os.path.join(frw, 'IDB_RIGHT_ARROW_I.bmp'))
    arrow_mask.save_bmp24(os.path.join(frw, 'IDB_RIGHT_ARROW_MASK.bmp'))
    named['IDB_RIGHT_ARROW_I'] = arrow
    named['IDB_RIGHT_ARROW_MASK'] = arrow_mask
    contact_sheet(named, os.path.join(out, 'contact-sheet.png'))
    print('wrote %d bitmaps and the icon to %s' % (len(named), out))


if __name__ == '__main__':
    main()
