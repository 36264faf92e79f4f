"""The image lists of the skin: which icon sits in which row of each list,
and how each list's columns (states, masks) are drawn."""
import icons
from icons import pen_for
from skinlib import (Sheet, surface, cut_masked, cut_union, flatten, read_rgba, BG, INK, INK2, ACCENT, ACCENT_HOT,
                     ACCENT_DOWN, WHITE, CHROME, CHROME_HI, ON_CHROME, ACCENT_ON_CHROME, faded, mix,
                     lighter, f, rrect, hexrgb, CHROME_LINE)

# Rows of each list. Rows that no window of the suite names stay empty
# (transparent), except where a neighbouring meaning is obvious.
ICON12 = ['add', 'remove', 'account', 'stop', 'play', 'record', 'pause', 'add', 'close', 'account_add',
          'range', 'check', 'radio', 'arrow_right']
ICON12_ON_CHROME = {11, 12, 13}          # drawn in the dark context menus

ICON16 = ['edit', 'step_less', 'step_more', 'warp_pinch', 'warp_barrel', 'apply', 'transfer', 'arrow_left',
          'arrow_right', 'flash', 'sound', 'picture', 'movie', 'camera', 'info', 'options', 'open', 'save',
          'delete', 'warning', 'error', 'rename', 'about', 'help', 'text', 'frame', 'stamp', 'background',
          'printer_settings', 'date_modify', 'folder', 'header', 'footer', 'address_book', 'sound', 'backup',
          'print', 'convert', 'connection', 'create_movie', 'mail_send', 'mail', 'movie_setting',
          'calendar_setting', 'properties', 'overwrite', 'find', 'menu', 'apply', 'fullscreen',
          'panorama_auto', 'panorama_free', 'send', 'album', 'album_open', 'group', 'group_open', 'calendar',
          'calendar_open', 'screensaver', 'slideshow', 'album_folder', 'help', 'card', 'mode_p', 'mode_a',
          'mode_s', 'mode_m', 'blank']

ICON24 = ['numbered', 'picture', 'movie', 'sound', 'mode_browse', 'mode_view', 'zoom_out', 'zoom_in',
          'thumb_large', 'thumb_small', 'linked_sound', 'movie', 'volume', 'landscape', 'portrait', 'blank']
ICON24_BADGES = {0, 10, 11}               # overlays drawn on thumbnails

ICON28 = ['rotate_cw', 'rotate_ccw', 'rotate_180', 'flip_v', 'flip_h', 'text', 'frame', 'stamp', 'background',
          'calendar', 'my_albums', 'media', 'folder', 'find']

ICON48 = ['album', 'album_open', 'group', 'group_open', 'calendar_open', 'calendar', 'folder']

TOOLBTN = ['cut', 'copy', 'paste', 'undo', 'redo', 'zoom_out', 'zoom_in', 'fit', 'actual', 'hand',
           'select_rect', 'select_circle', 'select_polygon', 'lasso', 'rotate_cw', 'previous', 'rotate_180',
           'delete', 'add', 'remove', 'movie_cut', 'export_frame', 'play', 'stop', 'properties', 'refresh',
           'sort_date', 'sort_name', 'icon_view', 'tree_view', 'volume']

POPUPMENUEX = ['select_all', 'copy', 'copy_image', 'paste', 'delete', 'rename', 'rename_all', 'copy_here',
               'move_here', 'cancel', 'rotate', 'rotate_cw', 'rotate_ccw', 'rotate_180', 'play_sound',
               'linked_sound', 'delete_sound', 'new_album', 'new_folder', 'open', 'edit', 'refresh',
               'properties', 'thumb_size', 'slideshow', 'view', 'sort_date', 'sort_name', 'view', 'icon_view',
               'tree_view']

TOOLBAR = ['properties', 'rotate', 'edit', 'folder', 'print', 'create', 'help', 'save', 'picture', 'filter',
           'mail', 'printer_settings', 'slideshow', 'options']

TOOLMENU = ['blur', 'brightness', 'color_balance', 'contrast', 'gamma', 'saturation', 'sharpness', 'monochrome',
            'sepia', 'sepia_movie', 'autofix', 'auto_contrast', 'mail', 'web', 'slideshow', 'panorama_free',
            'panorama_auto', 'wallpaper', 'copy', 'copy_image', 'paste', 'rename', 'rename_all', 'copy_card',
            'find', 'delete', 'help', 'web_site', 'properties', 'about', 'warp', 'crop', 'flip_h', 'resize',
            'rotate', 'text', 'overlay', 'movie_cut', 'export_frame', 'print_photo', 'print_index',
            'print_calendar', 'postcard', 'print_album', 'contact_sheet', 'rotate_cw', 'rotate_ccw', 'rotate_180',
            'save', 'save_as', 'menu', 'back', 'transfer']

CAPTION = ['blank', 'backup', 'mail', 'print_photo', 'web', 'print_album', 'print_calendar', 'print_index',
           'contact_sheet', 'postcard', 'wallpaper', 'slideshow', 'panorama_free', 'transfer', 'copy_card',
           'photo_edit', 'movie', 'find', 'panorama_auto']

MOVBTN = ['play', 'pause', 'frame_back', 'frame_forward', 'stop', 'play_pause']

# a few icons only these lists need
from icons import icon, line, circle, dot, box, poly_fill, arc, text as icon_text, picture, film, magnifier, ICONS  # noqa: E402
import math  # noqa: E402


@icon('step_less')
def _(cr, p):
    circle(cr, p, 12, 12, 8)
    line(cr, p, [(8, 12), (16, 12)], p.accent, 1.3)


@icon('step_more')
def _(cr, p):
    circle(cr, p, 12, 12, 8)
    line(cr, p, [(8, 12), (16, 12)], p.accent, 1.3)
    line(cr, p, [(12, 8), (12, 16)], p.accent, 1.3)


def curved_outline(cr, p, start, curves):
    """A closed outline of Bezier curves (each its two control points and
    its end) from a start point, stroked in the accent colour."""
    cr.move_to(*start)
    for c in curves:
        cr.curve_to(*c)
    cr.close_path()
    icons._stroke(cr, p, p.accent)


@icon('warp_pinch')
def _(cr, p):
    curved_outline(cr, p, (4, 4), [(9, 9, 15, 9, 20, 4), (15, 9, 15, 15, 20, 20), (15, 15, 9, 15, 4, 20),
                                   (9, 15, 9, 9, 4, 4)])


@icon('warp_barrel')
def _(cr, p):
    curved_outline(cr, p, (5, 5), [(9, 2, 15, 2, 19, 5), (22, 9, 22, 15, 19, 19), (15, 22, 9, 22, 5, 19),
                                   (2, 15, 2, 9, 5, 5)])


@icon('create')
def _(cr, p):
    picture(cr, p, 3, 7, 14, 12, acc=False)
    icons.spark(cr, p, 18, 6, 4, p.accent)
    icons.spark(cr, p, 21, 12, 1.8, p.accent)


@icon('filter')
def _(cr, p):
    line(cr, p, [(3, 4), (21, 4), (14, 12), (14, 19), (10, 21), (10, 12)], close=True)
    circle(cr, p, 12, 8, 1.5, p.accent)


@icon('photo_edit')
def _(cr, p):
    picture(cr, p, 2, 4, 16, 13, acc=False)
    icons.pencil(cr, p, 11, 21, 22, 10)


def render_icon(name, size, ink, accent, paper=WHITE, shift=0):
    s, cr = surface(size, size)
    icons.draw(cr, name, size, pen_for(size, ink, accent, paper), 0, shift)
    return s


def state_colours(state, ink=INK, accent=ACCENT, matte=BG):
    """Ink and accent of an icon in a state: hover shows the whole icon in
    the accent, pressed in the dark accent, inactive at 40% contrast."""
    return {
        'n': (ink, accent),
        'h': (ACCENT_HOT, ACCENT_HOT),
        'p': (ACCENT_DOWN, ACCENT_DOWN),
        'i': (faded(ink, matte), faded(mix(accent, ink, 0.5), matte)),
    }[state]


def badge(name, size):
    """An overlay mark for thumbnails: the icon on a small white plate."""
    s, cr = surface(size, size)
    rrect(cr, 1.5, 1.5, size - 3, size - 3, 4)
    cr.set_source_rgb(1, 1, 1)
    cr.fill_preserve()
    cr.set_source_rgb(*f(hexrgb('8A9095')))
    cr.set_line_width(1)
    cr.stroke()
    inner = size - 6
    icons.draw(cr, name, inner, pen_for(inner, INK, ACCENT), 3, 3)
    return s


def icon_list(rows, size, badges=()):
    """Two columns: image and mask (white transparent)."""
    sh = Sheet(2 * size, size * len(rows))
    for r, name in enumerate(rows):
        s = badge(name, size) if r in badges else render_icon(name, size, INK, ACCENT)
        img, mask = cut_masked(s, BG)
        sh.paste(0, r * size, img)
        sh.paste(size, r * size, mask)
    return sh


def tool_list(rows, size, chrome_rows=()):
    """Five columns: normal, hot, pushed and inactive images, then the mask."""
    sh = Sheet(5 * size, size * len(rows))
    for r, name in enumerate(rows):
        on_chrome = r in chrome_rows
        matte = CHROME if on_chrome else BG
        ink, acc = (ON_CHROME, ACCENT_ON_CHROME) if on_chrome else (INK, ACCENT)
        renders = []
        for st in 'nhpi':
            if on_chrome:
                i, a = {'n': (ink, acc), 'h': (WHITE, WHITE), 'p': (WHITE, WHITE),
                        'i': (faded(ink, matte), faded(ink, matte))}[st]
            else:
                i, a = state_colours(st, ink, acc, matte)
            renders.append(render_icon(name, size, i, a))
        imgs, mask = cut_union(renders, matte)
        for c, img in enumerate(imgs):
            sh.paste(c * size, r * size, img)
        sh.paste(4 * size, r * size, mask)
    return sh


def popup_list(rows, size=16):
    """Three columns for the dark context menus: image, inactive image, mask."""
    sh = Sheet(3 * size, size * len(rows))
    for r, name in enumerate(rows):
        renders = [render_icon(name, size, ON_CHROME, ACCENT_ON_CHROME, CHROME),
                   render_icon(name, size, faded(ON_CHROME, CHROME), faded(ON_CHROME, CHROME), CHROME)]
        imgs, mask = cut_union(renders, CHROME)
        sh.paste(0, r * size, imgs[0])
        sh.paste(size, r * size, imgs[1])
        sh.paste(2 * size, r * size, mask)
    return sh


def status_cell(name, size, col, bgs, icon_size=None):
    """A plain cell of the menu bar or of a drop-down list, whose background
    matches what lies behind it. Column 0 normal, 1 hot, 2 pressed or open,
    3 inactive."""
    icon_size = icon_size or size
    s, cr = surface(size, size)
    base = bgs[col]
    cr.rectangle(0, 0, size, size)
    cr.set_source_rgb(*f(base))
    cr.fill()
    ink, acc = {0: (ON_CHROME, ACCENT_ON_CHROME), 1: (WHITE, WHITE), 2: (WHITE, WHITE),
                3: (faded(ON_CHROME, CHROME, 0.35), faded(ON_CHROME, CHROME, 0.35))}[col]
    off = (size - icon_size) / 2.0
    icons.draw(cr, name, icon_size, pen_for(icon_size, ink, acc, base), off, off)
    return flatten(s, base)


def toolbar_list(rows):
    """The menu bar's 50-pixel images on the bar's own colour; hot and open
    items stand on a rounded plate."""
    size = 50
    sh = Sheet(4 * size, size * len(rows))
    for r, name in enumerate(rows):
        for col in range(4):
            s, cr = surface(size, size)
            cr.rectangle(0, 0, size, size)
            cr.set_source_rgb(*f(CHROME))
            cr.fill()
            if col in (1, 2):
                rrect(cr, 3.5, 3.5, size - 7, size - 7, 8)
                cr.set_source_rgb(*f(CHROME_HI if col == 1 else ACCENT))
                cr.fill()
            ink, acc = {0: (ON_CHROME, ACCENT_ON_CHROME), 1: (WHITE, ACCENT_ON_CHROME), 2: (WHITE, WHITE),
                        3: (faded(ON_CHROME, CHROME, 0.35), faded(ON_CHROME, CHROME, 0.35))}[col]
            icons.draw(cr, name, 32, pen_for(32, ink, acc, CHROME), 9, 9)
            sh.paste(col * size, r * size, flatten(s, CHROME))
    return sh


def toolmenu_list(rows):
    """42-pixel command icons: column 0 on the menu colour, 1 on the
    selected row, 2 on the pressed row, 3 inactive."""
    size = 42
    bgs = {0: CHROME, 1: ACCENT, 2: ACCENT_DOWN, 3: CHROME}
    sh = Sheet(4 * size, size * len(rows))
    for r, name in enumerate(rows):
        for col in range(4):
            sh.paste(col * size, r * size, status_cell(name, size, col, bgs, 28))
    return sh


def caption_list(rows):
    """144 x 72 emblems of the function frames, on the menu bar's colour.
    A frame draws them down to the bottom edge of the menu bar head, so
    each cell ends with the head's two edge lines."""
    w, h = 144, 72
    sh = Sheet(w, h * len(rows))
    for r, name in enumerate(rows):
        s, cr = surface(w, h)
        cr.rectangle(0, 0, w, h)
        cr.set_source_rgb(*f(CHROME))
        cr.fill()
        cr.rectangle(0, h - 2, w, 1)
        cr.set_source_rgb(*f(CHROME_LINE))
        cr.fill()
        cr.rectangle(0, h - 1, w, 1)
        cr.set_source_rgb(*f(ACCENT))
        cr.fill()
        if name != 'blank':
            cx, cy = w / 2.0, h / 2.0
            cr.arc(cx, cy, 31, 0, 2 * math.pi)
            cr.set_source_rgb(*f(CHROME_HI))
            cr.fill()
            cr.arc(cx, cy, 31, 0, 2 * math.pi)
            cr.set_source_rgb(*f(ACCENT))
            cr.set_line_width(2)
            cr.stroke()
            icons.draw(cr, name, 40, pen_for(40, ON_CHROME, ACCENT_ON_CHROME, CHROME_HI), cx - 20, cy - 20)
        sh.paste(0, r * h, flatten(s, CHROME))
    return sh


def movbtn_list(rows):
    """Player buttons, 52 x 20: a face per state with the glyph, one mask."""
    w, h = 52, 20
    sh = Sheet(5 * w, h * len(rows))
    from parts import face_colours
    from skinlib import face
    for r, name in enumerate(rows):
        renders = []
        for st in 'nhpi':
            s, cr = surface(w, h)
            top, bot, line = face_colours(st)
            face(cr, (1.5, 0.5, w - 3, h - 1), 4, top, bot, line, 0, h)
            ink, acc = state_colours(st)
            if st == 'n':
                ink, acc = INK, ACCENT
            icons.draw(cr, name, 16, pen_for(16, ink, acc), (w - 16) / 2.0, 2 + (1 if st == 'p' else 0))
            renders.append(s)
        images, mask = cut_union(renders, BG)
        for c, img in enumerate(images):
            sh.paste(c * w, r * h, img)
        sh.paste(4 * w, r * h, mask)
    return sh
