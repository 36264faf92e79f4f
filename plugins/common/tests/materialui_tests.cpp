// The preview geometry, the catalogue keys, the style captions, the styled
// text edit and the preview's drawing.
#include <gtest/gtest.h>
#include <materialui.h>

namespace {

// A square box, so the limit is 180 for width and height alike in the expectations below.
const RECT kBox = {0, 0, 180, 180};

struct FitCase {
    RECT source;
    RECT box;
    BOOL inset;
    RECT expected;
};

// A window to hold the controls; low on the right, away from other tests.
class CHost {
public:
    CHost() { m_wnd.CreateEx(0, AfxRegisterWndClass(0), "materialui test", WS_POPUP | WS_VISIBLE, 700, 560, 500, 400, nullptr, 0); }
    // The window is destroyed explicitly, so a host must be declared before the controls it holds:
    // locals are destroyed in reverse order, children first.
    ~CHost() { m_wnd.DestroyWindow(); }
    CWnd* Wnd() { return &m_wnd; }

private:
    CWnd m_wnd;
};

// A solid 24-bit picture.
HBITMAP Solid(int width, int height, COLORREF color)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A positive height means the rows are stored bottom-up, which makes no difference to a
    // picture of one colour.
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap)
        return nullptr;
    BYTE* p = (BYTE*)bits;
    // Rows of a DIB are padded to a multiple of 4 bytes: 70 pixels take 210 bytes and a stride of
    // 212.
    int stride = (width * 3 + 3) & ~3;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A 24-bit DIB stores each pixel as blue, green, red.
            p[y * stride + x * 3] = GetBValue(color);
            p[y * stride + x * 3 + 1] = GetGValue(color);
            p[y * stride + x * 3 + 2] = GetRValue(color);
        }
    return bitmap;
}

// A preview that draws a held picture whole (layout 1) or tiled, on grey.
class CTestPreview : public CMaterialPreviewCtrl {
public:
    void Hold(HBITMAP picture, int width, int height, int layout)
    {
        // The preview takes over the bitmap: FreePictures deletes it on SetMaterial or
        // destruction, so the caller must not.
        m_hPicture = picture;
        m_rcPicture.SetRect(0, 0, width, height);
        m_nBackgroundType = layout;
    }
    BOOL Draw(CDC* pDC) override
    {
        HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
        // The background covers the whole box first, so any pixel the picture leaves free reads as
        // grey.
        FillRect(pDC->GetSafeHdc(), &m_rcBox, grey);
        DeleteObject(grey);
        if (!m_hPicture)
            return FALSE;
        return m_nBackgroundType == 1 ? DrawFitted(m_hPicture, m_rcPicture, FALSE) : DrawTiled(m_hPicture, m_rcPicture);
    }
    // Draws into a memory picture of the box's size, as the paint would.
    void Render(HDC hdc, const RECT& box)
    {
        CDC dc;
        dc.Attach(hdc);
        // Sets m_rcBox and m_pDC as OnPaint does. These previews never get a window, so GetBox
        // works from the rectangle given here.
        m_rcBox = box;
        m_pDC = &dc;
        Draw(&dc);
        // The context is local, so the pointer is cleared before it goes out of scope, and the HDC
        // is detached because it belongs to the caller.
        m_pDC = nullptr;
        dc.Detach();
    }
};

}  // namespace

TEST(MaterialPreview, FitKeepsSmallPicturesAndShrinksLargeOnes)
{
    // The 301 x 7 row works out as 180 * 7 / 301 = 4 lines, with the top at (180 - 4) / 2 = 88.
    // The row with offset rectangles checks that the box's origin is added and the source's is
    // not.
    const FitCase cases[] = {
        {{0, 0, 100, 50}, kBox, FALSE, {40, 65, 140, 115}},      // fits: own size, centred
        {{0, 0, 100, 50}, kBox, TRUE, {40, 65, 140, 115}},       // inset only for a full span
        {{0, 0, 180, 180}, kBox, FALSE, {0, 0, 180, 180}},
        {{0, 0, 180, 180}, kBox, TRUE, {2, 2, 178, 178}},
        {{0, 0, 360, 200}, kBox, FALSE, {0, 40, 180, 140}},      // landscape to the width
        {{0, 0, 360, 200}, kBox, TRUE, {2, 42, 178, 138}},
        {{0, 0, 200, 400}, kBox, FALSE, {45, 0, 135, 180}},      // portrait to the height
        {{0, 0, 400, 400}, kBox, FALSE, {0, 0, 180, 180}},       // square counts as landscape
        {{0, 0, 301, 7}, kBox, FALSE, {0, 88, 180, 92}},         // truncated, not rounded
        {{10, 20, 110, 70}, {5, 5, 185, 185}, FALSE, {45, 70, 145, 120}},
        {{0, 0, 0, 50}, kBox, FALSE, {0, 0, 0, 0}},              // empty source
    };
    for (const FitCase& c : cases) {
        RECT r = MaterialFitRect(c.source, c.box, c.inset);
        EXPECT_TRUE(EqualRect(&r, &c.expected))
            << c.source.right << "x" << c.source.bottom << " inset " << c.inset << ": " << r.left << "," << r.top
            << "," << r.right << "," << r.bottom;
    }
}

// Tiles of 50 x 100 give 3 columns and 1 row, a block of 150 x 100 with margins of 15 and 40. The
// last three rows are too wide, too high and empty.
TEST(MaterialPreview, TileBlockHoldsWholeTilesCentred)
{
    struct {
        int w, h;
        BOOL ok;
        int columns, rows;
        RECT block;
    } cases[] = {
        {60, 60, TRUE, 3, 3, {0, 0, 180, 180}},
        {70, 70, TRUE, 2, 2, {20, 20, 160, 160}},
        {180, 60, TRUE, 1, 3, {0, 0, 180, 180}},
        {50, 100, TRUE, 3, 1, {15, 40, 165, 140}},
        {181, 10, FALSE, 0, 0, {}},
        {10, 200, FALSE, 0, 0, {}},
        {0, 10, FALSE, 0, 0, {}},
    };
    for (const auto& c : cases) {
        MATERIAL_TILES tiles = {};
        ASSERT_EQ(MaterialTileBlock(c.w, c.h, kBox, &tiles), c.ok) << c.w << "x" << c.h;
        // A refused size has no block to compare.
        if (!c.ok)
            continue;
        EXPECT_EQ(tiles.nColumns, c.columns) << c.w;
        EXPECT_EQ(tiles.nRows, c.rows) << c.w;
        EXPECT_TRUE(EqualRect(&tiles.rcBlock, &c.block)) << c.w << "x" << c.h;
    }
}

TEST(MaterialPreview, DrawsPictureWholeOrTiled)
{
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    // The bitmap is made for the screen's context, because a new memory context holds a monochrome
    // bitmap and one made to match it would lose the colours.
    HBITMAP target = CreateCompatibleBitmap(screen, 180, 180);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(mem, target);
    const COLORREF red = RGB(200, 0, 0), grey = RGB(128, 128, 128);
    struct Pixel {
        int x, y;
        COLORREF color;
    };
    // Reads the pixels back from the shared target, so each list must be checked before the next
    // preview paints over it.
    auto expectPixels = [&](std::initializer_list<Pixel> pixels) {
        for (const Pixel& p : pixels)
            EXPECT_EQ(GetPixel(mem, p.x, p.y), p.color) << p.x << "," << p.y;
    };

    CTestPreview tiled;
    tiled.Hold(Solid(70, 70, red), 70, 70, 2);
    tiled.Render(mem, kBox);
    // 2 x 2 tiles with a margin of 20 all round.
    expectPixels({{19, 19, grey}, {20, 20, red}, {159, 159, red}, {160, 160, grey}, {90, 10, grey}});

    CTestPreview whole;
    whole.Hold(Solid(400, 200, red), 400, 200, 1);
    whole.Render(mem, kBox);
    // 400 x 200 shrinks to 180 x 90 and lies from row 45 up to, but not including, row 135. The
    // pixels probe both sides of each edge.
    expectPixels({{0, 44, grey}, {0, 45, red}, {179, 134, red}, {179, 135, grey}});

    // A new material drops the pictures held.
    whole.SetMaterial(nullptr, "x");
    EXPECT_EQ(whole.GetPicture(), nullptr);
    // The target must leave the context before it is deleted.
    SelectObject(mem, old);
    DeleteObject(target);
    DeleteDC(mem);
}

TEST(MaterialCatalog, KeysMoveByLineAndPage)
{
    // 10 items, 3 a line (lines 0-2, 3-5, 6-8, 9), 2 lines a page.
    struct {
        // Each row gives the key, the hot and focused item to start from and the item expected.
        // Page Down from 0 has three lines below but moves only the two of a page, to 6; Down from
        // 7 would reach 10, past the last item.
        UINT key;
        int hot, focused;
        int expected;
    } cases[] = {
        {VK_NEXT, -1, -1, 0},  {VK_NEXT, 0, 0, 6},   {VK_NEXT, 4, 4, 7},  {VK_NEXT, 7, 7, -1},
        {VK_NEXT, 9, 9, -1},   // the last line: nothing new
        {VK_PRIOR, -1, -1, 0}, {VK_PRIOR, 8, 8, 2},  {VK_PRIOR, 4, 4, 1}, {VK_PRIOR, 1, 1, -1},
        {VK_END, 3, 3, 9},     {VK_HOME, 7, 7, 0},   {VK_LEFT, 4, 4, 3},  {VK_LEFT, 3, 3, -1},
        {VK_LEFT, 0, 0, -1},   {VK_UP, 5, 5, 2},     {VK_UP, 2, 2, -1},   {VK_UP, -1, -1, -1},
        {VK_RIGHT, 4, 4, 5},   {VK_RIGHT, 5, 5, -1}, {VK_RIGHT, 9, 9, -1}, {VK_DOWN, -1, -1, 0},
        {VK_DOWN, 6, 6, 9},    {VK_DOWN, 7, 7, -1},  {VK_RETURN, 4, 4, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaterialCatalogKeyTarget(c.key, 10, 3, 2, c.hot, c.focused), c.expected)
            << "key " << c.key << " from " << c.hot;
    // An empty catalogue moves nowhere.
    for (UINT key : {VK_END, VK_HOME, VK_NEXT, VK_DOWN})
        EXPECT_EQ(MaterialCatalogKeyTarget(key, 0, 3, 2, -1, -1), -1) << key;
}

TEST(TextStyleEdit, StyleCaptions)
{
    struct {
        CString caption;
        int weight;
        BOOL italic;
    } cases[] = {
        {TextStyleCaption(0), FW_NORMAL, FALSE}, {TextStyleCaption(1), FW_BOLD, FALSE},
        {TextStyleCaption(2), FW_NORMAL, TRUE},  {TextStyleCaption(3), FW_BOLD, TRUE},
        {"Heavy", FW_NORMAL, FALSE},             {"", FW_NORMAL, FALSE},
    };
    for (const auto& c : cases) {
        // Both outputs start at -1, a value no case expects, so an output left unwritten fails.
        int weight = -1;
        BOOL italic = -1;
        TextStyleFromCaption(c.caption, &weight, &italic);
        EXPECT_EQ(weight, c.weight) << (const char*)c.caption;
        EXPECT_EQ(italic, c.italic) << (const char*)c.caption;
    }
    EXPECT_FALSE(TextStyleCaption(3).IsEmpty());
    // The captions are searched in order and the first match wins, so bold italic would be read as
    // bold if the two strings were equal.
    EXPECT_NE(TextStyleCaption(1), TextStyleCaption(3));
}

TEST(TextStyleEdit, FontColourAndText)
{
    // Declared before both edits, so their windows are gone by the time the host destroys its own.
    CHost host;
    CTextStyleEdit edit(0xFFFFFF);
    ASSERT_TRUE(edit.CreateKem(CRect(10, 10, 300, 200), host.Wnd(), 1221,
                               WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN));
    HDC hdc = GetDC(edit.GetSafeHwnd());
    // SetTextFont reads the resolution from the edit's window too, so the expected height holds at
    // any display scaling.
    int ppi = GetDeviceCaps(hdc, LOGPIXELSY);
    ReleaseDC(edit.GetSafeHwnd(), hdc);

    ASSERT_TRUE(edit.SetTextFont(20, "Arial", TextStyleCaption(3)));
    LOGFONTA lf = {};
    HFONT shown = (HFONT)edit.SendMessage(WM_GETFONT);
    // The font in use must be the very handle the edit owns, not merely one that looks alike.
    ASSERT_EQ(shown, edit.GetTextFont());
    ASSERT_TRUE(GetObjectA(shown, sizeof lf, &lf));
    EXPECT_EQ(lf.lfHeight, -MulDiv(20, ppi, 72));
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_STREQ(lf.lfFaceName, "Arial");

    edit.SetText("two\r\nlines");
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "two\r\nlines");

    // The parent's colour request reaches the edit: white shows light grey
    // on the white brush, the colour kept is white.
    HDC mem = CreateCompatibleDC(nullptr);
    HBRUSH brush = (HBRUSH)host.Wnd()->SendMessage(WM_CTLCOLOREDIT, (WPARAM)mem, (LPARAM)edit.GetSafeHwnd());
    // A bare memory context is enough, since only the text colour set in it is looked at, not any
    // drawing.
    EXPECT_EQ(GetTextColor(mem), RGB(225, 225, 225));
    EXPECT_EQ(edit.GetTextColor(), 0xFFFFFFu);
    LOGBRUSH lb = {};
    // Reading the brush back shows that the edit's own white brush is the one that came through
    // the parent.
    ASSERT_TRUE(GetObjectA(brush, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, 0xFFFFFFu);
    edit.SetTextColor(RGB(0, 0, 255));
    // The colour reaches a context only when the message is handled, so it has to be asked for
    // again after the change.
    host.Wnd()->SendMessage(WM_CTLCOLOREDIT, (WPARAM)mem, (LPARAM)edit.GetSafeHwnd());
    EXPECT_EQ(GetTextColor(mem), RGB(0, 0, 255));

    // An edit that keeps white white.
    CTextStyleEdit plain(0xFFFFFF, FALSE);
    ASSERT_TRUE(plain.CreateKem(CRect(10, 210, 300, 300), host.Wnd(), 1222, WS_CHILD | WS_VISIBLE | ES_MULTILINE));
    host.Wnd()->SendMessage(WM_CTLCOLOREDIT, (WPARAM)mem, (LPARAM)plain.GetSafeHwnd());
    // The context still held blue from the request before, so white here must have been set by
    // this second edit.
    EXPECT_EQ(GetTextColor(mem), 0xFFFFFFu);
    DeleteDC(mem);
}
