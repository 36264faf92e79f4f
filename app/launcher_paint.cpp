// CLauncherDlg's pictures: the background composed once from the skin
// background and the launcher picture, and the painting of items, labels,
// group captions and the banner through an off-screen buffer.
#include "launcher.h"
#include <kemgloss.h>
#include <string.h>

namespace {

// The group captions: glossary id and centre point (window coordinates).
struct Group {
    // Compared with the item ids in m_items: the row carrying this id heads the group, and the
    // rows after it are its members.
    int id;
    UINT text;
    POINT centre;
};
const Group kGroups[] = {
    {100, 20556, {161, 112}}, {101, 20055, {399, 183}}, {102, 20038, {583, 129}},
    {103, 20424, {201, 437}}, {104, 20119, {672, 409}},
};

// Cells of the browse and close picture (bitmap 133).
const RECT kBrowseImage[3] = {{0, 0, 162, 84}, {0, 84, 162, 168}, {0, 168, 162, 252}};
// Each mask lies 162 pixels to the right of its picture, so image and mask of one state share an
// index.
const RECT kBrowseMask[3] = {{162, 0, 324, 84}, {162, 84, 324, 168}, {162, 168, 324, 252}};
const RECT kCloseImage[3] = {{324, 0, 416, 42}, {416, 0, 508, 42}, {324, 42, 416, 84}};
// One mask serves the three states of the close button, and the cross pictures too, since their
// cells have the same 92 by 42 size.
const RECT kCloseMask = {416, 42, 508, 84};
const RECT kCloseCrossImage[3] = {{324, 84, 416, 126}, {416, 84, 508, 126}, {324, 126, 416, 168}};

// The values are used as numbers: they index the cell tables above and are added to image numbers
// in PaintItem, so their order must follow that of the pictures.
enum { kNormal, kHover, kPressed };

// A null bitmap, or one GetObject can't describe, yields 0 by 0; the callers test for that instead
// of testing the handle.
SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    if (bitmap)
        GetObject(bitmap, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

// A memory DC holding a bitmap for the life of the object.
class Selected {
public:
    explicit Selected(HBITMAP bitmap) : m_old(nullptr)
    {
        m_dc.Attach(::CreateCompatibleDC(nullptr));
        if (bitmap)
            m_old = ::SelectObject(m_dc.m_hDC, bitmap);
    }
    // The old bitmap goes back before m_dc is destroyed, because a bitmap still selected into a DC
    // can't be deleted or selected elsewhere. Callers therefore keep these objects in narrow
    // scopes.
    ~Selected()
    {
        if (m_old)
            ::SelectObject(m_dc.m_hDC, m_old);
    }
    CDC* dc() { return &m_dc; }

private:
    CDC m_dc;
    HGDIOBJ m_old;
};

// An uncompressed bitmap resource of the program read in place: its rows
// as stored (bottom-up), null bits when it is missing or not plain.
struct StoredDib {
    explicit StoredDib(UINT id) : bits(nullptr), width(0), height(0), bitCount(0), stride(0)
    {
        HINSTANCE module = AfxGetInstanceHandle();
        // A bitmap resource has no file header, so the data starts directly with the
        // BITMAPINFOHEADER.
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), (LPCSTR)RT_BITMAP);
        DWORD size = found ? SizeofResource(module, found) : 0;
        HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
        const BYTE* data = loaded ? (const BYTE*)LockResource(loaded) : nullptr;
        if (!data || size < sizeof(BITMAPINFOHEADER))
            return;
        const auto* info = (const BITMAPINFOHEADER*)data;
        // Negative heights, meaning top-down rows, are refused because ComposeBackground relies on
        // one row order. The 0x4000 limit on both sides also keeps the size arithmetic below
        // small.
        if (info->biSize < sizeof(BITMAPINFOHEADER) || info->biSize > size || info->biCompression != BI_RGB ||
            info->biPlanes != 1 || info->biWidth <= 0 || info->biHeight <= 0 || info->biWidth > 0x4000 ||
            info->biHeight > 0x4000 || (info->biBitCount != 8 && info->biBitCount != 24))
            return;
        // For 8 bits a colour count of 0 means the full 256 entries; for 24 bits it means no table
        // at all.
        DWORD colours = info->biBitCount == 8 ? (info->biClrUsed ? info->biClrUsed : 256) : info->biClrUsed;
        if (colours > 256)
            return;
        // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
        // = 4 units, so 16 bytes.
        size_t rowBytes = ((size_t)info->biWidth * info->biBitCount + 31) / 32 * 4;
        size_t offset = info->biSize + (size_t)colours * sizeof(RGBQUAD);
        // The offset is tested first so that size - offset can't wrap below zero; then the rows
        // must fit into what is left.
        if (offset > size || rowBytes * (size_t)info->biHeight > size - offset)
            return;
        // Set once every test has passed, so non-null bits mean the other fields are valid. The
        // pointer leads into the loaded module and is not to be freed.
        bits = data + offset;
        width = info->biWidth;
        height = info->biHeight;
        bitCount = info->biBitCount;
        stride = rowBytes;
    }
    const BYTE* bits;
    int width;
    int height;
    int bitCount;
    size_t stride;
};

// The close item shows a cross mark in place of the word in these
// languages (primary language ids).
bool CrossMarkLanguage()
{
    // The low ten bits of a language id are the primary language, so regional variants match as
    // well: 0x0C0C & 0x3FF = 12.
    int primary = KemGetStringLangID() & 0x3FF;
    return primary == 7 || primary == 10 || primary == 12 || primary == 16;
}

}  // namespace

// Rebuilds m_hBackground from nothing, so it can be called again whenever the skin background
// changes, as RunOptions does. If a picture is missing or has another bit depth, the member stays
// null and Paint draws nothing.
void CLauncherDlg::ComposeBackground()
{
    if (m_hBackground)
        DeleteObject(m_hBackground);
    m_hBackground = nullptr;
    // Both pictures are read where the program file holds them, without
    // copies.
    StoredDib pic(IDB_LAUNCHER_BACK), tr(IDB_LAUNCHER_ALPHA);
    if (pic.bits && tr.bits && pic.bitCount == 24 && tr.bitCount == 8) {
        int w = pic.width, h = pic.height;
        void* bits = nullptr;
        m_hBackground = KemCreateDIBSection(w, h, 32, &bits);
        if (m_hBackground && bits) {
            {
                // The skin background goes in first, over the whole bitmap, because the loop below
                // blends the launcher picture with what is already there. The inner scope releases
                // the bitmap before its bits are touched.
                Selected target(m_hBackground);
                POINT o = ClientOffset();
                POINT origin = {-o.x, -o.y};
                RECT all = {0, 0, w, h};
                KemDrawBkGround(target.dc(), -1, &all, &origin);
            }
            // GDI may still hold the drawing in its batch; without the flush the loop could read
            // pixels that are not yet written.
            GdiFlush();
            // Rows of all three pictures are walked in the same (stored) order.
            int rows = std::min(h, tr.height);
            int cols = std::min(w, tr.width);
            for (int y = 0; y < rows; ++y) {
                const BYTE* p = pic.bits + (size_t)y * pic.stride;
                const BYTE* t = tr.bits + (size_t)y * tr.stride;
                // A 32-bit row needs no padding, so its length is just w * 4, while the two stored
                // pictures are stepped by their own stride.
                BYTE* b = (BYTE*)bits + (size_t)y * w * 4;
                for (int x = 0; x < cols; ++x, p += 3, b += 4) {
                    // A picture pixel with a zero in at least one of its three colour bytes is
                    // left out, and the skin shows there unchanged.
                    if (!p[0] || !p[1] || !p[2])
                        continue;
                    // The value is the weight of the skin, not of the picture: 0 shows the picture
                    // alone, 255 the skin alone. With p = 200, b = 100 and a = 51 the result is
                    // (200 * 204 + 100 * 51) / 255 = 180.
                    unsigned a = t[x];
                    if (a == 0) {
                        b[0] = p[0], b[1] = p[1], b[2] = p[2];
                        continue;
                    }
                    for (int c = 0; c < 3; ++c)
                        b[c] = (BYTE)((p[c] * (255 - a) + b[c] * a) / 255);
                }
            }
        }
    }
}

void CLauncherDlg::Paint()
{
    PAINTSTRUCT ps;
    // A registered command comes before any drawing. When it reports TRUE, the empty BeginPaint
    // and EndPaint pair still validates the window; otherwise Windows would keep sending WM_PAINT.
    if (RunRegisteredCommand(TRUE)) {
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        CloseSplash();
        return;
    }
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (m_nStartCommand != 0) {
        // The start command's frame covers the launcher: it is never shown.
        ::EndPaint(m_hWnd, &ps);
        ShowWindow(SW_HIDE);
        m_nStartCommand = 0;
        CloseSplash();
        return;
    }
    RECT u = ps.rcPaint;
    // Without both bitmaps the picture is skipped, but EndPaint below still runs.
    if (m_hBuffer && m_hBackground && !IsRectEmpty(&u)) {
        // The buffer uses client coordinates and the background window coordinates, hence the
        // offset added when reading from it. Copying the background first wipes what the last
        // paint left in this rectangle.
        POINT o = ClientOffset();
        Selected buffer(m_hBuffer);
        CDC* dc = buffer.dc();
        {
            Selected back(m_hBackground);
            ::BitBlt(dc->m_hDC, u.left, u.top, u.right - u.left, u.bottom - u.top, back.dc()->m_hDC, u.left + o.x,
                     u.top + o.y, SRCCOPY);
        }
        ::SetBkMode(dc->m_hDC, TRANSPARENT);
        // The first font replaced is kept and put back at the end; the later SelectObject calls in
        // this method can drop their result.
        CFont* old = dc->SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
        CString version;
        KemGetVersionString(version);
        ::TextOutA(dc->m_hDC, 595, 33, version, version.GetLength());
        dc->SelectObject(KemGetFont(nullptr, 12, 700, FALSE));
        // The table ends with an entry whose id is -1. Disabled items are left out entirely, not
        // drawn greyed.
        for (int row = 0; m_items[row].nID != -1; ++row)
            if (m_items[row].bEnabled)
                PaintItem(dc, row, u);
        PaintGroups(dc, u);
        PaintBanner(dc);
        dc->SelectObject(old);
        ::BitBlt(hdc, u.left, u.top, u.right - u.left, u.bottom - u.top, dc->m_hDC, u.left, u.top, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
    CloseSplash();
    ReadyMediaPlugins();
}

void CLauncherDlg::PaintItem(CDC* dc, int row, const RECT& update)
{
    const LAUNCHER_ITEM& item = m_items[row];
    RECT r = ClientRectOf(row);
    // A label may be wider than its item and hangs below it, so the area tested is 64 pixels
    // larger at the left, right and bottom. PaintLabel uses the same 64 for the label's height.
    RECT labelArea = {r.left - 64, r.top, r.right + 64, r.bottom + 64};
    RECT hit;
    if (!IntersectRect(&hit, &labelArea, &update))
        return;
    // While the button is held, only the item where the press began can look pressed, and only
    // with the pointer on it; the others lose their hover look. Dragging off the item therefore
    // shows it normal again.
    int state = m_bPressed ? (row == m_nHoverRow && row == m_nPressedRow ? kPressed : kNormal)
                           : (row == m_nHoverRow ? kHover : kNormal);
    POINT at = {r.left, r.top};
    switch (item.nKind) {
    case 134: {
        Selected icons(m_hIcons);
        // The icons come in pairs per state, picture 2 * state and its partner 2 * state + 1:
        // normal takes 0 and 1, hover 2 and 3, pressed 4 and 5.
        KemDrawIconFromBitmap(dc, at, icons.dc(), 50, (UINT)item.nImage, 2 * state + 1, 2 * state, FALSE);
        PaintLabel(dc, item, r);
        break;
    }
    case 139: {
        // An item owns three consecutive images starting at nImage: with nImage = 6 these are 6, 7
        // and 8 for normal, hover and pressed.
        tagKemImageListIndex cell = {{AfxGetInstanceHandle(), MAKEINTRESOURCEA(IDB_LAUNCHER_LIST), 115, 55},
                                     item.nImage + state};
        KemDrawIconImage(dc, at, &cell);
        if (item.nID != 1200)
            PaintLabel(dc, item, r);
        break;
    }
    case 133: {
        Selected parts(m_hParts);
        if (item.nID == LAUNCHER_ID_BROWSE) {
            KemDrawPartsFromBitmap(dc, r.left, r.top, 162, 84, parts.dc(), kBrowseMask[state], kBrowseImage[state],
                                   FALSE);
            break;
        }
        bool cross = CrossMarkLanguage();
        KemDrawPartsFromBitmap(dc, r.left, r.top, 92, 42, parts.dc(), kCloseMask,
                               cross ? kCloseCrossImage[state] : kCloseImage[state], FALSE);
        if (cross || !item.pszLabel)
            break;
        CFont* old = dc->SelectObject(KemGetFont(nullptr, 18, 700, FALSE));
        RECT text = {r.left + 14, r.top + 4, r.right, r.bottom};
        // The word moves two pixels right and down along with the pressed picture.
        if (state == kPressed)
            OffsetRect(&text, 2, 2);
        ::DrawTextA(dc->m_hDC, item.pszLabel, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // Items painted after this one measure and draw their labels with the font Paint selected,
        // so it has to return here.
        dc->SelectObject(old);
        break;
    }
    }
}

// Measures the text with the font currently selected in dc, centres it under the item, shifts it
// into the window and then draws it.
void CLauncherDlg::PaintLabel(CDC* dc, const LAUNCHER_ITEM& item, const RECT& r)
{
    if (!item.pszLabel)
        return;
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_NOCLIP;
    RECT measured = {0, 0, 0, 0};
    // With a wrap width DrawText breaks lines at that width and reports the box it needed; without
    // one the text breaks only at its own line ends.
    if (item.nWrapWidth >= 1) {
        format |= DT_WORDBREAK;
        measured.right = item.nWrapWidth;
    }
    ::DrawTextA(dc->m_hDC, item.pszLabel, -1, &measured, format);
    int width = measured.right - measured.left;
    // The result may lie left of the item: a 151 pixel label under a 115 pixel item starts 18
    // pixels before it.
    int left = r.left + ((r.right - r.left) - width) / 2;
    // Held 4 pixels inside the window on both sides: a translated label
    // under an item near the right edge would otherwise be cut there.
    RECT client;
    GetClientRect(&client);
    if (left + width > client.right - 4)
        left = client.right - 4 - width;
    // Tested after the right edge, so a label too wide for the window keeps its beginning visible
    // and loses its end.
    if (left < 4)
        left = 4;
    RECT label = {left, r.bottom, left + width, r.bottom + 64};
    ::SetTextColor(dc->m_hDC, RGB(0, 0, 0));
    ::DrawTextA(dc->m_hDC, item.pszLabel, -1, &label, DT_CENTER | DT_WORDBREAK | DT_NOCLIP | DT_NOPREFIX);
}

void CLauncherDlg::PaintGroups(CDC* dc, const RECT& update)
{
    SIZE capsule = SizeOf(m_hCapsule);
    POINT o = ClientOffset();
    CFont* old = dc->SelectObject(KemGetFont(nullptr, 24, 1, FALSE));
    ::SetTextColor(dc->m_hDC, RGB(100, 100, 100));
    Selected source(m_hCapsule);
    for (const Group& g : kGroups) {
        int row = RowOf(g.id);
        bool shown = false;
        // Looks through the rows after the heading up to the next heading (ids 100 to 105) or the
        // end of the table; one enabled item is enough to show the caption. A row of -1 gives r =
        // 0 and ends the loop before the table is read.
        for (int r = row + 1; r >= 1 && m_items[r].nID != -1 && !(m_items[r].nID >= 100 && m_items[r].nID <= 105); ++r)
            shown = shown || m_items[r].bEnabled;
        if (!shown)
            continue;
        CString caption;
        KemGetString(g.text, caption);
        RECT text = {0, 0, 0, 0};
        ::DrawTextA(dc->m_hDC, caption, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        int w = text.right, h = text.bottom;
        // Moves the measured box onto the centre point, converted to client coordinates. With a
        // zero offset, a 101 by 25 caption centred at (161, 112) starts at (111, 100).
        OffsetRect(&text, g.centre.x - w / 2 - o.x, g.centre.y - h / 2 - o.y);
        int left = text.left - 16, right = text.right + 16;
        // The upper half of the capsule bitmap is the picture, the lower half its mask.
        int half = capsule.cy / 2;
        int top = (text.top + text.bottom) / 2 - capsule.cy / 4;
        RECT band = {left, top, right, top + half}, hit;
        // The width must exceed the two 16 pixel ends: with nothing between them the step of the
        // loop below would be 0 and it would not end. A missing capsule has width 0, so the
        // caption is drawn without a band.
        if (IntersectRect(&hit, &band, &update) && capsule.cx > 32) {
            auto piece = [&](int x, int sx, int cx) {
                RECT image = {sx, 0, sx + cx, half}, mask = {sx, half, sx + cx, 2 * half};
                KemDrawPartsFromBitmap(dc, x, top, cx, half, source.dc(), mask, image, FALSE);
            };
            piece(left, 0, 16);
            int middle = capsule.cx - 32;
            // Repeats the middle part and cuts the last piece to fit. A capsule 48 wide has a
            // middle of 16; a band of 100 leaves 68 between the ends, filled by four pieces of 16
            // and one of 4.
            for (int x = left + 16; x < right - 16; x += middle)
                piece(x, 16, std::min(middle, right - 16 - x));
            piece(right - 16, capsule.cx - 16, 16);
        }
        ::DrawTextA(dc->m_hDC, caption, -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
    }
    dc->SelectObject(old);
}

void CLauncherDlg::PaintBanner(CDC* dc)
{
    SIZE banner = SizeOf(m_hBanner);
    // Picture and mask are stacked as in the capsule, so a height of 1 would leave no row for
    // either.
    if (banner.cx <= 0 || banner.cy <= 1)
        return;
    RECT client;
    GetClientRect(&client);
    int half = banner.cy / 2;
    int x = (client.right - banner.cx) / 2;
    Selected source(m_hBanner);
    RECT image = {0, 0, banner.cx, half}, mask = {0, half, banner.cx, 2 * half};
    KemDrawPartsFromBitmap(dc, x, 17, banner.cx, half, source.dc(), mask, image, FALSE);
}
