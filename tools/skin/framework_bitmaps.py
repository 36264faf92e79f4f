#!/usr/bin/python3
"""Draws the UI framework library's own bitmaps into the res folders of
their families (libs/framework/<family>/res):

sound:
    IDB_VOLCTLWND_FRAME    43 x 122  the volume popup's rounded frame, black outside it
    IDB_VOLCTLWND_FRAME_M  43 x 122  its mask, black where the frame is drawn
    IDB_VOLCTLWND_BLEND    45 x 124  the shading, white where nothing is shaded
rename:
    IDB_RIGHT_ARROW_I      18 x 16   the arrow from the old name to the new one
    IDB_RIGHT_ARROW_MASK   18 x 16   its mask

    /usr/bin/python3 tools/skin/framework_bitmaps.py [output root]

The popup paints the skin background inside the frame's rounded rectangle
(corner 14 x 14), draws the frame through its mask over it and then
multiplies each pixel by the shading's first byte / 255: a short soft
shadow below and to the right, on the screen behind the popup."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from skinlib import Sheet, surface, cut_masked, rrect, read_rgba, f, BORDER_DARK, WHITE, ACCENT  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
W, H = 43, 122


def frame():
    s, cr = surface(W, H)
    # outer line, and a hairline of the accent under the speaker icon
    rrect(cr, 0.5, 0.5, W - 1, H - 1, 7)
    cr.set_source_rgb(*f(BORDER_DARK))
    cr.set_line_width(1)
    cr.stroke()
    rrect(cr, 1.5, 1.5, W - 3, H - 3, 6)
    cr.set_source_rgb(*f(WHITE))
    cr.stroke()
    cr.move_to(8, 30.5)
    cr.line_to(W - 8, 30.5)
    cr.set_source_rgb(*f(ACCENT))
    cr.stroke()
    return cut_masked(s, (0, 0, 0), threshold=0.5)


def blend():
    """Coverage of the frame shape moved by (2, 2), outside the frame
    itself, darkens by up to 40%."""
    s, cr = surface(W + 2, H + 2)
    rrect(cr, 2, 2, W - 1, H - 1, 7)
    cr.set_source_rgba(0, 0, 0, 1)
    cr.fill()
    shadow = read_rgba(s)
    s2, cr2 = surface(W + 2, H + 2)
    rrect(cr2, 0, 0, W + 1, H + 1, 7)
    cr2.set_source_rgba(0, 0, 0, 1)
    cr2.fill()
    inside = read_rgba(s2)
    out = Sheet(W + 2, H + 2, WHITE)
    for y in range(H + 2):
        for x in range(W + 2):
            a = shadow[y][x][3] * (255 - inside[y][x][3]) / 255.0
            if a > 8:
                v = int(round(255 - 0.4 * a))
                out.set(x, y, (v, v, v))
    return out


def right_arrow():
    """A short teal arrow pointing right, 2 px shaft, round caps."""
    s, cr = surface(18, 16)
    cr.set_source_rgb(*f(ACCENT))
    cr.set_line_width(2)
    cr.set_line_cap(1)   # round
    cr.set_line_join(1)
    cr.move_to(2, 8)
    cr.line_to(15, 8)
    cr.stroke()
    cr.move_to(10, 3)
    cr.line_to(15, 8)
    cr.line_to(10, 13)
    cr.stroke()
    return cut_masked(s, (0, 0, 0), threshold=0.4)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, 'libs', 'framework')
    sound = os.path.join(root, 'sound', 'res')
    rename = os.path.join(root, 'rename', 'res')
    for d in (sound, rename):
        os.makedirs(d, exist_ok=True)
    img, mask = frame()
    img.save_bmp24(os.path.join(sound, 'IDB_VOLCTLWND_FRAME.bmp'))
    mask.save_bmp24(os.path.join(sound, 'IDB_VOLCTLWND_FRAME_M.bmp'))
    blend().save_bmp24(os.path.join(sound, 'IDB_VOLCTLWND_BLEND.bmp'))
    img, mask = right_arrow()
    img.save_bmp24(os.path.join(rename, 'IDB_RIGHT_ARROW_I.bmp'))
    mask.save_bmp24(os.path.join(rename, 'IDB_RIGHT_ARROW_MASK.bmp'))
    print('wrote the framework bitmaps below %s' % root)


if __name__ == '__main__':
    main()
