// The screenshot sheet: every skin part, the backgrounds and framed
// thumbnails drawn in a real window, read back from the screen and saved
// as screens/skin-sheet.png for review.
#include <gtest/gtest.h>
#include <kemuictl.h>
#include "pixels.h"
#include "kemuidrw.h"
#include <cmath>
#include <direct.h>

namespace {

// The positions in DrawSheet are fixed pixel numbers laid out for this size, so a smaller sheet
// cuts parts off: the large dialog alone reaches x = 1070 and the small one y = 880.
const int kW = 1100, kH = 900;
const int kPicturesW = 900, kPicturesH = 360;

CKemSkinEngine* E()
{
    return KemGetSkinEngine();
}

// The font is taken back out of the DC before the local CFont goes out of scope. The text colour
// and the transparent background mode stay set in the DC, so callers that need the old ones save
// them first.
void Text(HDC dc, int x, int y, const char* s, COLORREF c, int height = 12, int weight = 0)
{
    CFont font;
    KemGetFont(&font, height, weight, FALSE);
    HGDIOBJ old = SelectObject(dc, font.GetSafeHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c);
    TextOutA(dc, x, y, s, (int)strlen(s));
    SelectObject(dc, old);
}

void Label(HDC dc, int x, int y, const char* s)
{
    Text(dc, x, y, s, RGB(0x6B, 0x71, 0x76), 11);
}

tagKemImageList List(const char* name)
{
    tagKemImageList l = {nullptr, name, 0, 0};
    return l;
}

// A picture for the thumbnails: a sky, a hill and a sun.
HGLOBAL Photo(int w, int h)
{
    // Each pixel is packed as 0x00RRGGBB. Over the whole picture the sky and hill formulas stay
    // between 60 and 220, so no channel can spill into its neighbour. The caller owns the returned
    // block and frees it with GlobalFree.
    return MakePackedDib(w, h, [w, h](int x, int y) -> DWORD {
        double t = (double)y / h;
        int r = (int)(90 + 100 * t), g = (int)(150 + 60 * t), b = (int)(220 - 30 * t);
        // The edge of the hill swings between 0.50 and 0.74 of the height; at h = 110 that is y =
        // 55 to 81. The sun ends at 0.38 of the height, so the two never meet.
        double hill = h * (0.62 + 0.12 * std::sin(x * 6.28 / w));
        if (y > hill) {
            r = 60 + (y * 40) / h;
            g = 130 + (x * 40) / w;
            b = 70;
        }
        double dx = x - w * 0.72, dy = y - h * 0.28;
        if (dx * dx + dy * dy < (h * 0.1) * (h * 0.1)) {
            r = 255;
            g = 220;
            b = 120;
        }
        return (DWORD)((r << 16) | (g << 8) | b);
    });
}

// The order matters: the background goes first, the caption band covers its top row (y0 + 26), the
// icon, title and close button go on the band, and the frame is drawn last over the edges. The
// active flag changes only the caption and the close button.
void DrawDialog(CDC* pDC, int x0, int y0, int w, int h, bool active)
{
    HDC dc = pDC->GetSafeHdc();
    RECT client = {x0 + 1, y0 + 26, x0 + w - 3, y0 + h - 3};
    // The origin is the negated corner of the client area. For the dialog at 650, 10 the client
    // starts at 651, 36 and the origin is -651, -36.
    POINT origin = {-client.left, -client.top};
    KemDrawBkGround(pDC, -1, &client, &origin);
    RECT band = {x0 + 1, y0 + 1, x0 + w - 1, y0 + 27};
    E()->DrawCaption(pDC, &band, active ? 0x2000 : 0x2003);
    tagKemImageListIndex icon = {List("KEMUIB_ICON16"), 15};
    KemDrawIconImage(pDC, POINT{x0 + 7, y0 + 5}, &icon);
    Text(dc, x0 + 27, y0 + 5, "Options", RGB(0, 0, 0), 16, 700);
    RECT close = {x0 + w - 27, y0 + 3, x0 + w - 5, y0 + 23};
    KemDrawFrameCtrl(dc, &close, 1, active ? 0 : 0x100);
    RECT frame = {x0, y0, x0 + w, y0 + h};
    E()->DrawDialogFrame(pDC, &frame);
}

// No dialog background is painted here, so DrawDialog has to run first for the same area. All
// positions are relative to x0, y0 and must stay inside that dialog; the edit faces reach furthest
// right, to x0 + 370.
void DrawControls(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    // push buttons, four states of face 2, the default face 3, face 4
    const DWORD states[4] = {0, 0x1000, 0x200, 0x100};
    const char* names[4] = {"Normal", "Hot", "Pushed", "Off"};
    // The state bits are combined with the face number in the low bits, so a pushed button of face
    // 2 is 0x202. The order of names follows the order of states. Buttons are 78 wide at a step of
    // 84, which leaves a gap of 6.
    for (int i = 0; i < 4; ++i) {
        RECT r = {x0 + i * 84, y0, x0 + i * 84 + 78, y0 + 20};
        KemDrawButton(dc, &r, names[i], 2 | states[i], nullptr, 0);
        RECT d = {x0 + i * 84, y0 + 28, x0 + i * 84 + 78, y0 + 50};
        KemDrawButton(dc, &d, "OK", 3 | states[i], nullptr, 0);
    }
    tagKemImageListIndex print = {List("KEMUIB_ICON16"), 36};
    RECT big = {x0, y0 + 58, x0 + 160, y0 + 94};
    KemDrawButton(dc, &big, "Print", 4, &print, 0);
    tagKemImageListIndex remove = {List("KEMUIB_ICON12"), 1};
    RECT small = {x0 + 170, y0 + 66, x0 + 260, y0 + 86};
    KemDrawButton(dc, &small, "Remove", 2 | 0x8000, &remove, 0);
    tagKemImageListIndex help = {List("KEMUIB_ICON16"), 62};
    RECT hb = {x0 + 268, y0 + 66, x0 + 288, y0 + 86};
    KemDrawButton(dc, &hb, "", 2, &help, 0);

    // check boxes and radio buttons
    const DWORD marks[5] = {0, 0x400, 0x800, 1, 0x401};
    // Rows are the marks and columns the four button states, 20 combinations in all; the last one
    // is 0x401 | 0x100 = 0x501. The first three rows have the low bit clear, like the check box
    // drawn beside them, and the last two have it set, like the radio buttons.
    for (int m = 0; m < 5; ++m)
        for (int s = 0; s < 4; ++s) {
            RECT r = {x0 + s * 22, y0 + 104 + m * 20, x0 + s * 22 + 16, y0 + 120 + m * 20};
            E()->DrawCheckMark(pDC, &r, marks[m] | states[s]);
        }
    RECT cb = {x0 + 100, y0 + 104, x0 + 240, y0 + 122};
    KemDrawRadioButton(dc, &cb, "Show file names", 0 | 0x400);
    RECT rb = {x0 + 100, y0 + 128, x0 + 240, y0 + 146};
    KemDrawRadioButton(dc, &rb, "Sort by date", 1 | 0x400);
    RECT rb2 = {x0 + 100, y0 + 152, x0 + 240, y0 + 170};
    KemDrawRadioButton(dc, &rb2, "Sort by name", 1 | 0x100);

    // edit faces: plain, drop-down, spin; normal and focused
    for (int i = 0; i < 3; ++i) {
        // These bits choose the end of the field and do not mean what the same bits mean for
        // buttons: 0x100 is the drop-down here but "Off" above. Only the middle field also gets
        // the 2, so it passes 0x102.
        DWORD end[3] = {0, 0x100, 0x400};
        RECT r = {x0 + 250, y0 + 104 + i * 28, x0 + 370, y0 + 126 + i * 28};
        E()->DrawDropButton(pDC, &r, end[i] | (i == 1 ? 2 : 0), RGB(255, 255, 255));
        Text(dc, r.left + 8, r.top + 4, i == 0 ? "Holiday 2003" : i == 1 ? "Standard" : "12", RGB(0x2B, 0x2F, 0x33));
    }

    // tab buttons
    RECT t1 = {x0, y0 + 214, x0 + 90, y0 + 236}, t2 = {x0 + 92, y0 + 214, x0 + 182, y0 + 236};
    E()->DrawTabButton(pDC, &t1, 0x400);
    E()->DrawTabButton(pDC, &t2, 0);
    Text(dc, t1.left + 12, t1.top + 5, "Background", RGB(0, 0, 0));
    Text(dc, t2.left + 14, t2.top + 5, "My Albums", RGB(0, 0, 0));

    // progress bar
    int px = x0 + 200, py = y0 + 214;
    // Two bars are laid over each other. Parts 2, 3 and 4 draw the full length with a middle of
    // 140, then parts 6, 7 and 8 cover its start with a middle of 90, about 64 percent. Each end
    // part sits at 12 plus the middle length, so the offsets 152 and 102 must change with the
    // lengths.
    E()->DrawProgressPart(pDC, px, py, 2);
    E()->DrawProgressBar(pDC, px + 12, py, 140, 3);
    E()->DrawProgressPart(pDC, px + 152, py, 4);
    E()->DrawProgressPart(pDC, px, py, 6);
    E()->DrawProgressBar(pDC, px + 12, py, 90, 7);
    E()->DrawProgressPart(pDC, px + 102, py, 8);

    // slider thumbs, every row and state
    for (int row = 0; row < 5; ++row)
        for (int s = 0; s < 4; ++s)
            E()->DrawSliderThumb(pDC, x0 + 200 + s * 22, y0 + 250 + row * 20, row, s);
    // a slider channel with a thumb
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0x96, 0x96, 0x96));
    HGDIOBJ op = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0 + 262, nullptr);
    LineTo(dc, x0 + 180, y0 + 262);
    // The pen has to leave the DC before it is deleted, because GDI objects must not be deleted
    // while selected. The thumb comes afterwards so that it covers the line.
    SelectObject(dc, op);
    DeleteObject(pen);
    E()->DrawSliderThumb(pDC, x0 + 110, y0 + 254, 0, 1);
}

void DrawFrameTop(CDC* pDC, int x0, int y0, int w)
{
    HDC dc = pDC->GetSafeHdc();
    // the top-left block and the menu bar
    RECT head = {x0, y0, x0 + std::min(w, 390), y0 + 86};
    E()->DrawCaptionButton(pDC, &head, 0, 0, 7, 0);
    // Tiles of 80 fill what is left to the right of the 390 wide head, and the last one is cut at
    // the edge. With x0 = 10 and w = 620 they run 400-480, 480-560 and 560-630. A width of 390 or
    // less draws no tile.
    for (int x = x0 + 390; x < x0 + w; x += 80) {
        RECT tile = {x, y0, std::min(x + 80, x0 + w), y0 + 86};
        E()->DrawCaptionButton(pDC, &tile, 0, 0, 8, 0);
    }
    E()->DrawCaptionImage(pDC, x0 + 69, y0 + 14, nullptr, nullptr, 15);
    tagKemImageList menu = List("KEMUIB_TOOLMENU");
    KemDrawStatusImage(pDC, x0 + 3, y0 + 3, &menu, 51, 0);
    Text(dc, x0 + 10, y0 + 46, "Back", RGB(255, 255, 255));
    // the caption band
    RECT band = {x0 + 225, y0 + 2, x0 + w - 2, y0 + 24};
    // The band lies over both the head and the tiles, so it can only be drawn after them; the
    // title and the window buttons then go on top of it.
    E()->DrawCaption(pDC, &band, 0x1000);
    Text(dc, band.left + 48, band.top + 2, "Image Edit - beach.jpg", RGB(255, 255, 255), 16, 700);
    const int types[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        RECT b = {x0 + w - 81 + i * 26, y0 + 3, x0 + w - 59 + i * 26, y0 + 23};
        E()->DrawCaptionButton(pDC, &b, 0, 0, types[i], i == 2 ? 1 : 0);
    }
    // menu bar items
    tagKemImageList bar = List("KEMUIB_TOOLBAR");
    const char* items[] = {"Properties", "Save", "Image", "Filter", "Help"};
    const int images[] = {0, 7, 8, 9, 6};
    const int columns[] = {3, 0, 2, 1, 0};
    for (int i = 0; i < 5; ++i) {
        int x = x0 + 228 + i * 62;
        KemDrawStatusImage(pDC, x, y0 + 24, &bar, images[i], columns[i]);
        SIZE s;
        CFont font;
        // The item is measured with the same height and weight that Text uses by default. With
        // other values the name would no longer be centred on x + 25.
        KemGetFont(&font, 12, 0, FALSE);
        HGDIOBJ old = SelectObject(dc, font.GetSafeHandle());
        GetTextExtentPoint32A(dc, items[i], (int)strlen(items[i]), &s);
        SelectObject(dc, old);
        // Column 3 of the image strip goes with grey text, so "Properties" is the one item shown
        // as unavailable.
        Text(dc, x + 25 - s.cx / 2, y0 + 24 + 48, items[i], columns[i] == 3 ? RGB(0x80, 0x86, 0x8A) : RGB(255, 255, 255));
    }
}

void DrawDropDown(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    const char* rows[] = {"Brightness & Contrast", "Gamma", "Color Balance", "Sepia"};
    const int icons[] = {1, 4, 2, 8};
    // Four rows of 42 and a margin of 6 at the top and bottom give a height of 180. The row
    // rectangles below use the same 6 and 42.
    int w = 220, h = 4 * 42 + 12;
    RECT f = {0, 0, w, h};
    int saved = SaveDC(dc);
    // The popup is drawn in its own coordinates from 0, 0. SetViewportOrgEx replaces the origin
    // rather than adding to it, so x0 and y0 are positions in the whole canvas. RestoreDC brings
    // the old origin back, along with the text settings that Text changed.
    SetViewportOrgEx(dc, x0, y0, nullptr);
    E()->DrawPopupFrame(pDC, &f);
    tagKemImageList menu = List("KEMUIB_TOOLMENU");
    for (int i = 0; i < 4; ++i) {
        RECT r = {6, 6 + i * 42, w - 6, 6 + i * 42 + 42};
        int state = i == 1 ? 1 : i == 2 ? 0 : 2;
        // The low byte is the state and the next byte the place of the row: 0 for the first, 1 for
        // the middle ones, 2 for the last. The last row passes 2 | 0x200 = 0x202, the second 1 |
        // 0x100 = 0x101.
        E()->DrawPopupMenuItem(pDC, &r, state | ((i == 0 ? 0 : i == 3 ? 2 : 1) << 8));
        KemDrawStatusImage(pDC, r.left + 3, r.top, &menu, icons[i], i == 1 ? 1 : i == 2 ? 2 : i == 3 ? 3 : 0);
        Text(dc, r.left + 51, r.top + 14, rows[i], i == 3 ? RGB(0xC0, 0xC0, 0xC0) : RGB(255, 255, 255));
    }
    RestoreDC(dc, saved);
}

void DrawContextMenu(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    const char* rows[] = {"Open", "Copy", "Paste", "Rotate", "Delete", "Properties"};
    const int icons[] = {19, 1, 3, 10, 4, 22};
    int w = 190, h = 6 * 30 + 12;
    RECT f = {0, 0, w, h};
    int saved = SaveDC(dc);
    SetViewportOrgEx(dc, x0, y0, nullptr);
    E()->DrawPopupFrame(pDC, &f);
    // This strip is given its cell size of 16 by 16 here, while List leaves both sizes at 0.
    tagKemImageList ex = {nullptr, "KEMUIB_POPUPMENUEX", 16, 16};
    tagKemImageList small = List("KEMUIB_ICON12");
    for (int i = 0; i < 6; ++i) {
        RECT r = {6, 6 + i * 30, w - 6, 6 + i * 30 + 30};
        // The place is coded as in DrawDropDown, with row 5 as the last. Only row 1 gets state 1.
        // The greyed row 2 keeps the ordinary item state and differs just in its icon state and
        // text colour.
        E()->DrawPopupMenuExItem(pDC, &r, (i == 1 ? 1 : 2) | ((i == 0 ? 0 : i == 5 ? 2 : 1) << 8));
        E()->DrawImageListIconEx(pDC, r.left + 22, r.top + 7, &ex, icons[i], i == 2 ? 3 : 0);
        Text(dc, r.left + 46, r.top + 8, rows[i], i == 2 ? RGB(0xC0, 0xC0, 0xC0) : RGB(255, 255, 255));
        if (i == 0)
            KemDrawToolButtonImage(pDC, r.left + 5, r.top + 9, &small, 11, 0);
        if (i == 3)
            KemDrawToolButtonImage(pDC, r.right - 18, r.top + 9, &small, 13, 0);
    }
    RestoreDC(dc, saved);
}

void DrawScrollAndPanels(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    // a framed list: the border round the content, the bars 2 pixels
    // outside it on the right and at the bottom
    const int W = 260, H = 170, bar = 20;
    // With x0 = 10 and y0 = 118 the border runs to 248, 266, and the bars start at x = 250 and y =
    // 268, which gives the gap of 2. The square where the two bars would meet stays unpainted.
    RECT border = {x0, y0, x0 + W - bar - 2, y0 + H - bar - 2};
    RECT inner = border;
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    FillRect(dc, &inner, white);
    for (int i = 0; i < 6; ++i)
        Text(dc, x0 + 12, y0 + 10 + i * 22, i == 1 ? "Summer holiday" : "Album", RGB(0x2B, 0x2F, 0x33));
    // The bar covers the second row, whose text the loop has already drawn at y0 + 32, so that
    // text is written again in white on top.
    RECT sel = {x0 + 8, y0 + 30, border.right - 8, y0 + 48};
    HBRUSH accent = CreateSolidBrush(RGB(0, 124, 127));
    FillRect(dc, &sel, accent);
    DeleteObject(accent);
    Text(dc, x0 + 12, y0 + 32, "Summer holiday", RGB(255, 255, 255));
    E()->DrawBorder(pDC, &border, 0, RGB(255, 255, 255));
    int vx = x0 + W - bar, top = y0, bottom = border.bottom;
    RECT up = {vx, top, vx + bar, top + 20};
    E()->DrawScrollBarPart(pDC, &up, 0);
    // The first arrow is 20 high and the last 19, and the track fills exactly what lies between
    // them: 138 to 247 in a bar from 118 to 266. The thumb lies inside the track and must be drawn
    // after it.
    RECT track = {vx, top + 20, vx + bar, bottom - 19};
    E()->DrawScrollBarPart(pDC, &track, 4);
    RECT thumb = {vx, top + 40, vx + bar, top + 90};
    // The low bits name the part and the high bits the state, with the same values as the push
    // buttons: this thumb is hot, the down arrow pushed and the right arrow off.
    E()->DrawScrollBarPart(pDC, &thumb, 6 | 0x1000);
    RECT down = {vx, bottom - 19, vx + bar, bottom};
    E()->DrawScrollBarPart(pDC, &down, 1 | 0x200);
    int hy = y0 + H - bar, right = border.right;
    RECT left = {x0, hy, x0 + 20, hy + bar};
    E()->DrawScrollBarPart(pDC, &left, 2);
    RECT htrack = {x0 + 20, hy, right - 19, hy + bar};
    E()->DrawScrollBarPart(pDC, &htrack, 5);
    RECT hthumb = {x0 + 60, hy, x0 + 150, hy + bar};
    E()->DrawScrollBarPart(pDC, &hthumb, 7);
    RECT rightArrow = {right - 19, hy, right, hy + bar};
    E()->DrawScrollBarPart(pDC, &rightArrow, 3 | 0x100);

    // a panel with bumpy buttons and tool buttons
    int py = y0 + 186;
    RECT panel = {0, 0, 300, 26}, clip = {0, 0, 300, 26};
    int saved = SaveDC(dc);
    // The panel and its clip are given from 0, 0, so the origin is moved just for this call. The
    // buttons that follow use canvas positions again and need it restored first.
    SetViewportOrgEx(dc, x0, py, nullptr);
    E()->DrawPanel(pDC, &panel, &clip, 70);
    RestoreDC(dc, saved);
    tagKemImageList btn = List("KEMUIB_TOOLBTN");
    const int cells[] = {26, 27};
    for (int i = 0; i < 2; ++i) {
        E()->DrawBumpyButton(pDC, x0 + 10 + i * 32, py + 3, i == 0 ? 0x400 : 0x1000);
        KemDrawToolButtonImage(pDC, x0 + 12 + i * 32, py + 1, &btn, cells[i], 0);
    }
    for (int i = 0; i < 4; ++i)
        KemDrawToolButtonImage(pDC, x0 + 90 + i * 30, py + 1, &btn, 5 + i, i);
    // album tab strip
    int ay = y0 + 226;
    RECT strip = {x0, ay, x0 + 300, ay + 28};
    RECT paper = strip;
    HBRUSH bk = CreateSolidBrush(RGB(0xF3, 0xF4, 0xF5));
    FillRect(dc, &paper, bk);
    DeleteObject(bk);
    E()->DrawAlbumTab(pDC, &strip, TRUE);
    tagKemImageList i28 = List("KEMUIB_ICON28");
    KemDrawIconImage(pDC, POINT{x0 + 22 - 12, ay}, &i28, 10);
    Text(dc, x0 + 44, ay + 6, "My Albums", RGB(0x50, 0x50, 0x50), 16, 700);
    KemDrawIconImage(pDC, POINT{x0 + 300 - 51 + 11, ay}, &i28, 11);
}

void DrawBackgroundsAndThumbnails(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    // The skin tells how many types there are, and type t is asked for as -10 - t, so type 7 is
    // -17. The label below is fixed text and does not follow a changed count.
    for (int t = 0; t < KemGetBkgMetrics(1); ++t) {
        RECT r = {x0 + t * 58, y0, x0 + t * 58 + 52, y0 + 52};
        POINT o = {0, 0};
        KemDrawBkGround(pDC, -10 - t, &r, &o);
        HBRUSH b = CreateSolidBrush(RGB(0xC8, 0xC8, 0xC8));
        FrameRect(dc, &r, b);
        DeleteObject(b);
    }
    Label(dc, x0, y0 + 54, "background types 0-7");
    int ty = y0 + 76;
    // The low byte is the kind of thumbnail. In the third entry the top byte holds 3, the number
    // KemDrawThumbnailImage takes from there for numbered cells.
    const DWORD types[] = {0, 1, 4 | (3u << 24), 2, 5, 0};
    for (int i = 0; i < 6; ++i) {
        RECT cell = {x0 + i * 106, ty, x0 + i * 106 + 100, ty + 90};
        // Cells 3 and 4 have no picture and show the card with just its mark. The last cell gets
        // an upright 60 by 80 picture, so both ways of fitting, by width and by height, are seen.
        HGLOBAL photo = i == 3 || i == 4 ? nullptr : Photo(i == 5 ? 60 : 160, i == 5 ? 80 : 110);
        // The cast only carries the memory handle through the HBITMAP parameter; the last argument
        // says it is a packed DIB. The call locks and unlocks the block without freeing it, so it
        // is freed here.
        KemDrawThumbnailImage(dc, &cell, (HBITMAP)photo, types[i], photo ? 1 : 0);
        if (photo)
            GlobalFree(photo);
    }
}

void DrawIconStrips(CDC* pDC, int x0, int y0)
{
    struct Strip {
        const char* name;
        int count, size, perRow;
    } strips[] = {{"KEMUIB_ICON16", 69, 16, 18}, {"KEMUIB_ICON24", 16, 24, 13}, {"KEMUIB_ICON28", 14, 28, 12},
                  {"KEMUIB_ICON48", 7, 48, 7}};
    int y = y0;
    for (const Strip& s : strips) {
        tagKemImageList l = List(s.name);
        for (int i = 0; i < s.count; ++i)
            KemDrawIconImage(pDC, POINT{x0 + (i % s.perRow) * (s.size + 8), y + (i / s.perRow) * (s.size + 6)}, &l,
                             i);
        // The row count is rounded up: 69 icons at 18 per row give (69 + 17) / 18 = 4 rows, so the
        // next strip starts 4 * 22 + 6 = 94 lower. All four strips take 294 pixels and end at y =
        // 724, above the small dialog at 770.
        y += ((s.count + s.perRow - 1) / s.perRow) * (s.size + 6) + 6;
    }
}

// Single pictures: the about picture cut to its shape, the player
// buttons, the search animation and some caption images.
void DrawPictures(CDC* pDC, int x0, int y0)
{
    HDC dc = pDC->GetSafeHdc();
    HBITMAP about = KemLoadBitmap("KEMUIB_ABOUT_XP", 0);
    HBITMAP shape = KemLoadBitmap("KEMUIB_ABOUT_A16C", LR_CREATEDIBSECTION);
    Image shapePx = ReadBitmap(shape);
    HRGN rgn = KemRegionFromShape(shapePx.px.data(), shapePx.w, shapePx.h);
    if (rgn) {
        // The region is built from the shape's own pixels, starting at 0, 0, and clip regions are
        // in device units, so it is moved to where the picture goes. SelectClipRgn uses a copy;
        // the clip must be reset to null or everything drawn later would be cut to this shape.
        OffsetRgn(rgn, x0, y0);
        SelectClipRgn(dc, rgn);
        KemBitBlt(dc, x0, y0, about, SRCCOPY);
        SelectClipRgn(dc, nullptr);
        DeleteObject(rgn);
    }
    DeleteObject(about);
    DeleteObject(shape);
    RECT ok = {x0 + 317, y0 + 313, x0 + 391, y0 + 335};
    KemDrawButton(dc, &ok, "OK", 3, nullptr, 0);
    Text(dc, x0 + 236, y0 + 299, "Version 4.0", RGB(0, 0, 0));

    int mx = x0 + 430;
    tagKemImageList player = {nullptr, "KEMUIB_MOVBTN", 52, 20};
    for (int row = 0; row < 6; ++row)
        for (int col = 0; col < 4; ++col)
            KemDrawToolButtonImage(pDC, mx + col * 56, y0 + row * 24, &player, row, col);
    Label(dc, mx, y0 + 146, "player buttons: normal, hot, pushed, off");
    HBITMAP find = KemLoadBitmap("IDB_FINDPROG", 0);
    {
        CDC src;
        src.Attach(CreateCompatibleDC(nullptr));
        HGDIOBJ old = SelectObject(src.GetSafeHdc(), find);
        for (int f = 0; f < 3; ++f) {
            // The strip holds the pictures in its left 204 columns and their masks in the right
            // 204, one frame every 22 rows. Frame 2 takes rows 44 to 66 of both halves.
            RECT mask = {204, f * 22, 408, f * 22 + 22}, image = {0, f * 22, 204, f * 22 + 22};
            KemDrawPartsFromBitmap(pDC, mx, y0 + 170 + f * 26, 204, 22, &src, mask, image, FALSE);
        }
        // The bitmap is taken out of the memory DC before the DC goes, so that DeleteObject below
        // can free it.
        SelectObject(src.GetSafeHdc(), old);
        src.DeleteDC();
    }
    DeleteObject(find);
    Label(dc, mx, y0 + 248, "search animation");
    for (int i = 0; i < 3; ++i)
        E()->DrawCaptionImage(pDC, mx + i * 150, y0 + 270, nullptr, nullptr, 11 + i * 3);
}

// Later parts cover earlier ones. The background fills the sheet, the drop-down hangs from y = 96,
// where the 86 high frame top ends, and the controls go onto the dialog drawn just before them.
void DrawSheet(CDC* pDC)
{
    RECT all = {0, 0, kW, kH};
    POINT o = {0, 0};
    KemDrawBkGround(pDC, -1, &all, &o);
    HDC dc = pDC->GetSafeHdc();
    DrawFrameTop(pDC, 10, 10, 620);
    DrawDropDown(pDC, 352, 96);
    DrawContextMenu(pDC, 420, 320);
    DrawDialog(pDC, 650, 10, 420, 400, true);
    DrawControls(pDC, 670, 50);
    Label(dc, 10, 100, "framed list, scroll bars, panel, album tab");
    DrawScrollAndPanels(pDC, 10, 118);
    DrawBackgroundsAndThumbnails(pDC, 10, 560);
    DrawIconStrips(pDC, 650, 430);
    DrawDialog(pDC, 650, 770, 300, 110, false);
    Label(dc, 660, 810, "an inactive dialog");
}

// The drawing a sheet window shows.
struct Sheet {
    int w, h;
    // Called once for each paint and once more by ShowAndSave for the comparison, so it has to
    // give the same picture every time.
    void (*draw)(CDC*);
};

void DrawPictureSheet(CDC* pDC)
{
    RECT all = {0, 0, kPicturesW, kPicturesH};
    POINT o = {0, 0};
    KemDrawBkGround(pDC, -1, &all, &o);
    DrawPictures(pDC, 8, 8);
}

LRESULT CALLBACK SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT) {
        const Sheet* sheet = (const Sheet*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // The pointer is null until ShowAndSave has set it. BeginPaint and EndPaint run even then,
        // because without them the window stays invalid and WM_PAINT keeps coming.
        if (sheet) {
            Canvas canvas(sheet->w, sheet->h);
            sheet->draw(canvas.dc());
            BitBlt(dc, 0, 0, sheet->w, sheet->h, canvas.hdc(), 0, 0, SRCCOPY);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Claims the erase as done, since the paint covers the whole window from the canvas.
    if (msg == WM_ERASEBKGND)
        return 1;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Shows the sheet in a window, reads the screen back, compares it with the
// drawing and saves it.
void ShowAndSave(const Sheet& sheet, const char* path)
{
    ASSERT_NE(E(), nullptr);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = SheetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KemSkinSheet";
    // The result is not checked: when both tests run in one process the second registration fails,
    // and the window is created from the class that already exists.
    RegisterClassA(&wc);
    // A popup without border or caption has a client area as large as the window, so the sheet
    // size can be used unchanged.
    HWND w = CreateWindowExA(0, "KemSkinSheet", "", WS_POPUP, 0, 0, sheet.w, sheet.h, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    // Must come before the window is shown, because the first paint reads it. Only the address is
    // stored, so the sheet has to outlive the window, which is destroyed before this function
    // returns.
    SetWindowLongPtrA(w, GWLP_USERDATA, (LONG_PTR)&sheet);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    // Sends the pending WM_PAINT straight to SheetProc, so the sheet is drawn before the
    // read-back.
    UpdateWindow(w);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&m);

    Canvas shown(sheet.w, sheet.h, 0);
    HDC wdc = GetDC(w);
    BitBlt(shown.hdc(), 0, 0, sheet.w, sheet.h, wdc, 0, 0, SRCCOPY);
    ReleaseDC(w, wdc);
    DestroyWindow(w);

    Canvas drawn(sheet.w, sheet.h);
    sheet.draw(drawn.dc());
    int differ = shown.Mismatches(0, 0, sheet.w, sheet.h, [&](int x, int y) { return drawn.at(x, y); });
    // Fewer than one pixel in a hundred may differ: under 9900 for the large sheet and under 3240
    // for the pictures. A failure here does not stop the function, so the image is still saved and
    // can be looked at.
    EXPECT_LT(differ, sheet.w * sheet.h / 100) << "the window does not show what was drawn";
    _mkdir("screens");
    EXPECT_TRUE(shown.SavePng(path));
}

}  // namespace

TEST(SkinSheet, WindowShowsEveryPartAndIsSaved)
{
    ShowAndSave(Sheet{kW, kH, DrawSheet}, "screens\\skin-sheet.png");
}

TEST(SkinSheet, PicturesAreShownAndSaved)
{
    ShowAndSave(Sheet{kPicturesW, kPicturesH, DrawPictureSheet}, "screens\\skin-pictures.png");
}
