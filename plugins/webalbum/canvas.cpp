// The layout canvas: the album's pages drawn on browser sheets, one, two or
// four at a time, rendered into one picture whenever the model changes;
// painting copies it and draws the selection frames. The mouse selects and
// drags cells, double clicks edit the title and description, the scroll bar
// steps a page at a time.
#include "webalbumui.h"
#include "albumbitmap.h"
#include "albumwriter.h"

#include <fnputil.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shellapi.h>

#include <string.h>

namespace {

// Fills a DIB section's rows with one colour.
void FillDib(HDC dc, int width, int height, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    RECT r = {0, 0, width, height};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A font of a text style whose height is in tenths of a point.
HFONT CreatePointFont(const LOGFONTA& style)
{
    LOGFONTA lf = style;
    HDC screen = GetDC(NULL);
    // Tenths of a point become pixels: 120 (12 points) at 96 dpi gives 120 * 96 / 720 = 16. The
    // minus sign asks for the character height without internal leading. The caller deletes the
    // font.
    lf.lfHeight = -MulDiv(style.lfHeight, GetDeviceCaps(screen, LOGPIXELSY), 720);
    ReleaseDC(NULL, screen);
    lf.lfWidth = 0;
    return CreateFontIndirectA(&lf);
}

// A DC with a bitmap selected for the scope.
class BitmapDC {
public:
    explicit BitmapDC(HBITMAP bitmap) : m_dc(CreateCompatibleDC(NULL)), m_old(NULL)
    {
        if (m_dc && bitmap)
            m_old = SelectObject(m_dc, bitmap);
    }
    // The old bitmap goes back before the DC is deleted. Until this has run the bitmap cannot be
    // selected into another DC, so users close a block around a BitmapDC before they hand its
    // bitmap on.
    ~BitmapDC()
    {
        if (m_old)
            SelectObject(m_dc, m_old);
        if (m_dc)
            DeleteDC(m_dc);
    }
    // A copy would end in two destructors deleting the same DC.
    BitmapDC(const BitmapDC&) = delete;
    BitmapDC& operator=(const BitmapDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// Registering the same name gives the same number, so the drag source and the drop target agree on
// the format. The static keeps it to one call.
CLIPFORMAT CellFormat()
{
    static CLIPFORMAT format = (CLIPFORMAT)RegisterClipboardFormatA(WEBALBUM_CELL_FORMAT);
    return format;
}

}  // namespace

// Just empty values here: the drop target and the data source are made in OnCreate, because
// registering for drops needs the window.
CWebAlbumCanvas::CWebAlbumCanvas()
    : m_hView(NULL), m_sizeSheet{0, 0}, m_rcTitle{0, 0, 0, 0}, m_rcDescription{0, 0, 0, 0},
      m_crFrame(RGB(255, 0, 0)), m_pDropTarget(NULL), m_pDataSource(NULL), m_bDragging(FALSE), m_nDragIndex(-1)
{
    memset(m_rcSlots, 0, sizeof m_rcSlots);
    memset(&m_layout, 0, sizeof m_layout);
}

// The drop target is revoked before it is deleted, so that OLE does not call into a destroyed
// object. A canvas whose window was never created has no target and skips this.
CWebAlbumCanvas::~CWebAlbumCanvas()
{
    if (m_hView)
        DeleteObject(m_hView);
    if (m_pDropTarget) {
        m_pDropTarget->Revoke();
        delete m_pDropTarget;
    }
    delete m_pDataSource;
}

BOOL CWebAlbumCanvas::CreateCanvas(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    return CreateKem(rect, parent, id, style);
}

// Climbs the parent chain to the main frame. The result is NULL when the canvas sits in some other
// window, as in the benchmark, so callers test it.
CMainFrame* CWebAlbumCanvas::Frame() const
{
    for (CWnd* w = GetParent(); w; w = w->GetParent())
        if (w->IsKindOf(RUNTIME_CLASS(CMainFrame)))
            return (CMainFrame*)w;
    return NULL;
}

int CWebAlbumCanvas::Ask(UINT textId, UINT style)
{
    return WebAlbumMessage(GetParentOwner(), textId, style);
}

// Brings the comments button and the image commands in line with the selection. It reads the
// current state, so it has to be called after the selection has changed.
void CWebAlbumCanvas::NotifySelection()
{
    BOOL selected = HasSelectedImage();
    if (CMainFrame* frame = Frame()) {
        frame->GetSettingsView()->EnableCommentsButton(selected);
        frame->EnableImageCommands(selected);
    }
}

// Runs on WM_CREATE once the base class has succeeded. The drop target and data source made here
// live until the destructor; returning 0 lets the creation of the window go on.
int CWebAlbumCanvas::OnCreate()
{
    SetManagers(WebAlbumImportMgr(), WebAlbumExportMgr());
    SetResourceModule(WebAlbumInstance());
    SetProgressOwner(GetParentOwner());
    m_pDropTarget = new CWebAlbumDropTarget(this);
    m_pDropTarget->Register(this);
    m_pDataSource = new COleDataSource;
    LOGFONTA font = {};
    CKemFontComboBox::GetDefTextFont(&font);
    Init(WebAlbumText(20159), WebAlbumText(10212), font);
    return 0;
}

// ---- page template -----------------------------------------------------------

SIZE CWebAlbumCanvas::MeasureText(const char* text, const LOGFONTA& style)
{
    // An empty or missing text takes no room in the layout: 0 by 0, without even a line gap.
    SIZE size = {0, 0};
    if (!text || !*text)
        return size;
    HDC dc = CreateCompatibleDC(NULL);
    HFONT font = CreatePointFont(style);
    HGDIOBJ old = SelectObject(dc, font);
    RECT whole = {0, 0, 0, 0};
    ::DrawTextA(dc, text, -1, &whole, DT_CALCRECT | DT_NOPREFIX);
    // The overhang of italic and other slanted faces beyond the advance
    // widths: the smallest A width of the lines' first characters and the
    // C width of the widest line's last character.
    int lowestA = 0x7FFFFFFF, widestC = 0, widest = -0x7FFFFFFF;
    // Stays FALSE for a text of nothing but line breaks, which then measures 0 by 0 like an empty
    // one.
    BOOL anyLine = FALSE;
    const char* p = text;
    while (*p) {
        while (*p == '\r' || *p == '\n')
            ++p;
        const char* end = p;
        while (*end && *end != '\r' && *end != '\n')
            ++end;
        if (end > p) {
            anyLine = TRUE;
            RECT line = {0, 0, 0, 0};
            ::DrawTextA(dc, p, (int)(end - p), &line, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
            ABC first = {}, last = {};
            const char* lastChar = end - 1;
            // When the byte before the last one is a lead byte, the two form one character, so the
            // pointer steps back to its start.
            if (lastChar > p && IsDBCSLeadByte((BYTE)lastChar[-1]))
                --lastChar;
            // A double-byte character is passed as one code with the lead byte high: bytes 0x82
            // 0xA0 become 0x82A0. Without this the widths of half a character would be measured.
            UINT firstCode = IsDBCSLeadByte((BYTE)p[0]) && p + 1 < end ? ((BYTE)p[0] << 8) | (BYTE)p[1] : (BYTE)p[0];
            UINT lastCode = IsDBCSLeadByte((BYTE)lastChar[0]) && lastChar + 1 < end
                                ? ((BYTE)lastChar[0] << 8) | (BYTE)lastChar[1]
                                : (BYTE)lastChar[0];
            // The call fails for fonts that are not TrueType. lowestA then keeps its huge start
            // value, which adds nothing to the width below.
            if (GetCharABCWidthsA(dc, firstCode, firstCode, &first) && first.abcA < lowestA)
                lowestA = first.abcA;
            if (GetCharABCWidthsA(dc, lastCode, lastCode, &last)) {
                int reach = (line.right - line.left) - last.abcC - whole.left;
                if (reach > widest) {
                    widest = reach;
                    widestC = last.abcC;
                }
            }
        }
        p = end;
    }
    if (anyLine) {
        int gap = 0;
        OUTLINETEXTMETRICA metrics;
        if (GetOutlineTextMetricsA(dc, sizeof metrics, &metrics))
            gap = (int)metrics.otmLineGap;
        // Only negative bearings widen the box, as positive ones are already part of the advance
        // widths. A = -2 and C = -3 add 5 pixels.
        int extra = (lowestA < 0 ? -lowestA : 0) + (widestC < 0 ? -widestC : 0);
        size.cx = whole.right - whole.left + extra;
        size.cy = whole.bottom - whole.top + gap;
    }
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

// The rectangle comes in with the height the layout allows and leaves as the box of the text,
// which HitTest later uses for double clicks. A text 300 wide on a page of 800 gets 250 to 550;
// one too wide gets the full page width. The height is the smaller of the allowed and the measured
// one. An empty text leaves a box of no width, which no click can hit.
void CWebAlbumCanvas::DrawText(HDC dc, const char* text, const LOGFONTA& style, COLORREF color, RECT* rect, int top)
{
    int width = m_layout.nPageWidth;
    SIZE measured = MeasureText(text, style);
    int storedHeight = rect->bottom - rect->top;
    if (measured.cx < width) {
        rect->left = (width - measured.cx) / 2;
        rect->right = rect->left + measured.cx;
    } else {
        rect->left = 0;
        rect->right = width;
    }
    rect->top = top;
    rect->bottom = top + (storedHeight < measured.cy ? storedHeight : measured.cy);
    if (!text || !*text)
        return;
    HFONT font = CreatePointFont(style);
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    // As the page will show it: no character is taken for a mnemonic.
    RECT box = {0, top, width, rect->bottom};
    ::DrawTextA(dc, text, -1, &box, DT_CENTER | DT_WORD_ELLIPSIS | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

// Draws what all pages share: background, cell frames, title and description. On the way it renews
// m_layout, the cells' rcCell and the two text boxes, which hit testing and painting read
// afterwards, so it must run after any change of the settings and before a page is drawn. The
// caller deletes the bitmap.
HBITMAP CWebAlbumCanvas::RenderPageTemplate()
{
    WEBALBUM_SETTINGS& s = *GetSettings();
    // s is a reference, so this changes the stored settings. It comes before the measuring so that
    // the texts are measured and drawn with the same character set.
    s.lfTitle.lfCharSet = DEFAULT_CHARSET;
    s.lfDescription.lfCharSet = DEFAULT_CHARSET;
    SIZE title = MeasureText(s.lpszTitle, s.lfTitle);
    SIZE description = MeasureText(s.lpszDescription, s.lfDescription);
    ComputePageLayout(s, title, description, &m_layout);
    const WEBALBUM_PAGE_LAYOUT& l = m_layout;
    // Every page's cells take the frames of their positions.
    int perPage = GetCellsPerPage();
    // Cells are numbered through the whole album; the remainder is the position on the page. With
    // 25 cells a page, cell 27 takes the frame of position 2.
    for (int k = 0; k < GetCellCount(); ++k)
        GetCell(k)->rcCell = GetCellFrame(l, s.nColumns, k % perPage);

    void* bits = NULL;
    HBITMAP page = CreateDib32(l.nPageWidth, l.nPageHeight, &bits);
    if (!page)
        return NULL;
    BitmapDC dc(page);
    if (s.hbmBackground) {
        // Tiles unscaled from the top left; one pattern fill however small
        // the tile is.
        HBRUSH tiles = CreatePatternBrush(s.hbmBackground);
        RECT all = {0, 0, l.nPageWidth, l.nPageHeight};
        SetBrushOrgEx(dc.Get(), 0, 0, NULL);
        // If no pattern brush can be made the page falls back to the plain background colour, so
        // the bitmap never stays unpainted.
        if (tiles) {
            FillRect(dc.Get(), &all, tiles);
            DeleteObject(tiles);
        } else {
            FillDib(dc.Get(), l.nPageWidth, l.nPageHeight, s.crBackground);
        }
    } else {
        FillDib(dc.Get(), l.nPageWidth, l.nPageHeight, s.crBackground);
    }
    // The cell frame: grey, white one pixel in.
    HBRUSH grey = CreateSolidBrush(RGB(130, 130, 130));
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    // All positions get a frame, filled or not. The frame is painted as a full grey rectangle and
    // then a white one a pixel smaller on each side, which leaves a grey line and the white ground
    // for the thumbnail.
    for (int position = 0; position < perPage; ++position) {
        RECT frame = GetCellFrame(l, s.nColumns, position);
        FillRect(dc.Get(), &frame, grey);
        InflateRect(&frame, -1, -1);
        FillRect(dc.Get(), &frame, white);
    }
    DeleteObject(grey);
    // The layout's heights go in as upper limits; DrawText then narrows both boxes to the texts
    // themselves.
    m_rcTitle = RECT{0, 0, l.nTextWidth, l.nTitleHeight};
    m_rcDescription = RECT{0, l.nTitleHeight, l.nTextWidth, l.nTitleHeight + l.nDescriptionHeight};
    DrawText(dc.Get(), s.lpszTitle, s.lfTitle, s.crTitle, &m_rcTitle, 0);
    DrawText(dc.Get(), s.lpszDescription, s.lfDescription, s.crDescription, &m_rcDescription, l.nTitleHeight);
    return page;
}

// Copies the template and adds the thumbnails, numbers and dates of one page. The template is only
// read, so one serves several pages. Returns a bitmap for the caller to delete, or NULL if one
// thumbnail of the page cannot be used.
HBITMAP CWebAlbumCanvas::RenderPageBitmap(HBITMAP pageTemplate, int page)
{
    const WEBALBUM_SETTINGS& s = *GetSettings();
    const WEBALBUM_PAGE_LAYOUT& l = m_layout;
    void* bits = NULL;
    HBITMAP picture = CreateDib32(l.nPageWidth, l.nPageHeight, &bits);
    if (!picture)
        return NULL;
    BitmapDC dc(picture);
    {
        BitmapDC source(pageTemplate);
        BitBlt(dc.Get(), 0, 0, l.nPageWidth, l.nPageHeight, source.Get(), 0, 0, SRCCOPY);
    }
    int perPage = GetCellsPerPage();
    // Numbers run through the album and count filled cells only. If page 0 has 20 pictures in its
    // 25 cells, the first picture of page 1 is [21].
    int number = 1;
    for (int k = 0; k < page * perPage && k < GetCellCount(); ++k)
        if (GetCell(k)->pThumbHeader)
            ++number;
    LOGFONTA gui = {};
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    // GetObject gave a height in pixels, but CreatePointFont expects tenths of a point: 120 is 12
    // points.
    gui.lfHeight = 120;
    HFONT font = CreatePointFont(gui);
    HGDIOBJ oldFont = SelectObject(dc.Get(), font);
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    SetStretchBltMode(dc.Get(), COLORONCOLOR);
    BOOL ok = TRUE;
    for (int k = page * perPage; k < (page + 1) * perPage && k < GetCellCount() && ok; ++k) {
        const WEBALBUM_CELL* cell = GetCell(k);
        if (!cell->pThumbHeader)
            continue;
        const BITMAPINFOHEADER& h = *cell->pThumbHeader;
        // A negative height marks a bitmap stored from the top down. The size is its magnitude,
        // while the header handed to StretchDIBits keeps the sign and with it the right
        // orientation.
        int w = h.biWidth, ht = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        if (w <= 0 || ht <= 0 || h.biBitCount != 32 || !cell->pThumbBits) {
            ok = FALSE;
            break;
        }
        int dw, dh;
        // Pictures wider than 4:3 are limited by width, the others by height, and none is
        // enlarged. With thumbnails of 160 x 120, a 1600 x 900 picture (3600 < 4800) becomes 160 x
        // 90 and a 600 x 800 one (3200 against 1800) becomes 90 x 120. The products are 64-bit so
        // that large sizes do not overflow.
        if ((long long)ht * 4 < (long long)w * 3) {
            dw = w < s.nThumbWidth ? w : s.nThumbWidth;
            dh = (int)((long long)ht * dw / w);
        } else {
            dh = ht < s.nThumbHeight ? ht : s.nThumbHeight;
            dw = (int)((long long)w * dh / ht);
        }
        const RECT& r = cell->rcCell;
        int x = r.left + (r.right - r.left) / 2 - dw / 2, y = r.top + (r.bottom - r.top) / 2 - dh / 2;
        // A copy of the header, so the cell's own stays as it is. For uncompressed BI_RGB rows an
        // image size of 0 is allowed.
        BITMAPINFO info = {};
        info.bmiHeader = h;
        info.bmiHeader.biCompression = BI_RGB;
        info.bmiHeader.biSizeImage = 0;
        StretchDIBits(dc.Get(), x, y, dw, dh, 0, 0, w, ht, cell->pThumbBits, &info, DIB_RGB_COLORS, SRCCOPY);
        char label[32];
        wsprintfA(label, "[%d]", number++);
        // The first DrawText only measures: it sets the bottom of the box but also shrinks it to
        // the text. The cell's left and right are put back before the second call so that the
        // label is centred under the cell.
        RECT box = {r.left, r.bottom, r.right, r.bottom};
        ::DrawTextA(dc.Get(), label, -1, &box, DT_CALCRECT | DT_CENTER);
        box.left = r.left;
        box.right = r.right;
        ::DrawTextA(dc.Get(), label, -1, &box, DT_CENTER);
        if ((s.byCaptionFlags & WEBALBUM_CAPTION_DATE) && cell->lpszShotDate) {
            COleDateTime date = ParseExifDateTime(cell->lpszShotDate);
            CString text = FormatDateTime(&date, TRUE);
            // Starts at the bottom of the measured number box, so the date stands right below the
            // number.
            RECT dateBox = {r.left, box.bottom, r.right, box.bottom};
            ::DrawTextA(dc.Get(), text, -1, &dateBox, DT_CALCRECT | DT_CENTER | DT_NOPREFIX);
            dateBox.left = r.left;
            dateBox.right = r.right;
            ::DrawTextA(dc.Get(), text, -1, &dateBox, DT_CENTER | DT_NOPREFIX);
        }
    }
    SelectObject(dc.Get(), oldFont);
    DeleteObject(font);
    if (!ok) {
        DeleteObject(picture);
        return NULL;
    }
    return picture;
}

// One page at full size without the browser sheet. It builds a template of its own, so the layout
// and the cell frames are renewed as well. The caller deletes the bitmap.
HBITMAP CWebAlbumCanvas::RenderPage(int page)
{
    HBITMAP pageTemplate = RenderPageTemplate();
    if (!pageTemplate)
        return NULL;
    HBITMAP picture = RenderPageBitmap(pageTemplate, page);
    DeleteObject(pageTemplate);
    return picture;
}

// Takes the size of the page and returns a larger bitmap: a white sheet with a strip 34 pixels
// high on top and lines around it, ready for the page to be copied in.
HBITMAP CWebAlbumCanvas::CreateSheetBitmap(int w, int h)
{
    SIZE size = GetSheetSize(w, h);
    void* bits = NULL;
    HBITMAP sheet = CreateDib32(size.cx, size.cy, &bits);
    if (!sheet)
        return NULL;
    BitmapDC dc(sheet);
    FillDib(dc.Get(), size.cx, size.cy, RGB(255, 255, 255));
    HINSTANCE module = WebAlbumInstance();
    HBITMAP middle = (HBITMAP)LoadImageA(module, MAKEINTRESOURCEA(IDB_WEBALBUM_SHEET_MIDDLE), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP right = (HBITMAP)LoadImageA(module, MAKEINTRESOURCEA(IDB_WEBALBUM_SHEET_RIGHT), IMAGE_BITMAP, 0, 0, 0);
    HBITMAP left = (HBITMAP)LoadImageA(module, MAKEINTRESOURCEA(IDB_WEBALBUM_SHEET_LEFT), IMAGE_BITMAP, 0, 0, 0);
    // The pieces are laid in the order middle, right, left, and each covers what lies under it.
    // The last 79-pixel tile may run past w; the right piece, which ends at w + 5, then covers the
    // join. On pages narrower than 154 the left piece also overlaps the right one. A piece that
    // cannot be loaded just leaves its part white.
    if (middle) {
        BitmapDC part(middle);
        for (int x = 0; x < w; x += 79)
            BitBlt(dc.Get(), x, 0, 79, 34, part.Get(), 0, 0, SRCCOPY);
    }
    if (right) {
        BitmapDC part(right);
        BitBlt(dc.Get(), w + 5 - 43, 0, 43, 34, part.Get(), 0, 0, SRCCOPY);
    }
    if (left) {
        BitmapDC part(left);
        BitBlt(dc.Get(), 0, 0, 116, 34, part.Get(), 0, 0, SRCCOPY);
    }
    for (HBITMAP b : {middle, right, left})
        if (b)
            DeleteObject(b);
    // Draws connected lines through the points. The first is read without a check, so the list
    // must not be empty. LineTo leaves out its end pixel, so an open end stops one pixel short.
    auto line = [&](COLORREF color, std::initializer_list<POINT> points) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = SelectObject(dc.Get(), pen);
        const POINT* p = points.begin();
        MoveToEx(dc.Get(), p->x, p->y, NULL);
        for (++p; p != points.end(); ++p)
            LineTo(dc.Get(), p->x, p->y);
        SelectObject(dc.Get(), old);
        DeleteObject(pen);
    };
    line(RGB(192, 192, 192), {{1, 0}, {1, h + 34}, {w + 3, h + 34}, {w + 3, 0}});
    line(RGB(134, 134, 124), {{3, 33}, {3, h + 34}});
    line(RGB(255, 255, 255), {{0, 0}, {0, h + 36}});
    return sheet;
}

// Puts one page on its sheet, shrinks it into the area and adds shadow and page number. The
// rectangle in drawn is set only on success; a page that fails keeps the empty slot RenderView
// prepared, and PaintFrames skips it.
BOOL CWebAlbumCanvas::DrawPage(HDC dc, HBITMAP pageTemplate, int page, const RECT& area, RECT* drawn)
{
    HBITMAP picture = RenderPageBitmap(pageTemplate, page);
    if (!picture)
        return FALSE;
    HBITMAP sheet = CreateSheetBitmap(m_layout.nPageWidth, m_layout.nPageHeight);
    if (!sheet) {
        DeleteObject(picture);
        return FALSE;
    }
    // Kept for later: HitTest and PaintFrames compare it with a slot to convert between the scaled
    // sheet and full-size page pixels.
    m_sizeSheet = GetSheetSize(m_layout.nPageWidth, m_layout.nPageHeight);
    {
        BitmapDC sheetDC(sheet), pageDC(picture);
        BitBlt(sheetDC.Get(), WEBALBUM_SHEET_LEFT, WEBALBUM_SHEET_TOP, m_layout.nPageWidth, m_layout.nPageHeight,
               pageDC.Get(), 0, 0, SRCCOPY);
    }
    DeleteObject(picture);
    RECT fit = FitSheet(area, m_sizeSheet.cx, m_sizeSheet.cy);
    int x = fit.left, y = fit.top, w = fit.right - fit.left, h = fit.bottom - fit.top;
    if (w <= 0 || h <= 0) {
        DeleteObject(sheet);
        return FALSE;
    }
    int right = x + w, bottom = y + h;
    // Three shadow lines below and to the right, each one pixel further out with a factor closer
    // to 1, so the shadow fades. With right = 110 and bottom = 90 the first row is 90 up to column
    // 110, the second 91 up to column 111. Each column stops one pixel above its row, so the
    // corner is not scaled twice. All of it lies outside the w by h pixels the sheet covers later.
    struct Shade {
        double factor;
        int row, rowFrom, rowTo, column, columnFrom, columnTo;
    } shades[] = {
        {0.66, bottom, x + 2, right, right, y + 1, bottom - 1},
        {0.83, bottom + 1, x + 3, right + 1, right + 1, y + 2, bottom},
        {0.94, bottom + 2, x + 4, right + 2, right + 2, y + 3, bottom + 1},
    };
    // On the view's own pixels when the DC holds a DIB section (thousands of
    // pixels a page), else through the DC.
    DIBSECTION view;
    HGDIOBJ held = GetCurrentObject(dc, OBJ_BITMAP);
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size, and the pixels are changed through the DC instead.
    BOOL direct = held && GetObjectA(held, sizeof view, &view) == sizeof view && view.dsBm.bmBits &&
                  view.dsBm.bmBitsPixel == 32;
    // GDI may still hold drawing calls back in its batch. They have to reach the bitmap before its
    // memory is read and written directly.
    if (direct)
        GdiFlush();
    for (const Shade& s : shades) {
        for (int i = s.rowFrom; i <= s.rowTo; ++i)
            direct ? ScaleDibPixel(view, i, s.row, s.factor) : ScalePixel(dc, i, s.row, s.factor);
        for (int j = s.columnFrom; j <= s.columnTo; ++j)
            direct ? ScaleDibPixel(view, s.column, j, s.factor) : ScalePixel(dc, s.column, j, s.factor);
    }
    char number[32];
    // Pages count from 0 inside and from 1 on screen: page 0 of 4 shows as "1 / 4".
    wsprintfA(number, "%d / %d", page + 1, GetPageCount());
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    HGDIOBJ oldFont = font ? SelectObject(dc, font->GetSafeHandle()) : NULL;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOutA(dc, area.left + (area.right - area.left) / 2 - 3, bottom + 3, number, lstrlenA(number));
    if (oldFont)
        SelectObject(dc, oldFont);
    // The smooth reduction keeps small text and thin lines readable. If it fails, StretchBlt draws
    // the sheet in the same place, more coarsely.
    HBITMAP small = SmoothResizeBitmap(sheet, w, h);
    if (small) {
        BitmapDC source(small);
        BitBlt(dc, x, y, w, h, source.Get(), 0, 0, SRCCOPY);
        DeleteObject(small);
    } else {
        BitmapDC source(sheet);
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, w, h, source.Get(), 0, 0, m_sizeSheet.cx, m_sizeSheet.cy, SRCCOPY);
    }
    DeleteObject(sheet);
    *drawn = fit;
    return TRUE;
}

// Builds a new m_hView and the rectangles of the pages on it. The old bitmap and slots are cleared
// first, so a return on the way leaves no view at all, and painting then draws nothing instead of
// frames that belong to an older picture.
void CWebAlbumCanvas::RenderView()
{
    if (m_hView) {
        DeleteObject(m_hView);
        m_hView = NULL;
    }
    memset(m_rcSlots, 0, sizeof m_rcSlots);
    CRect client;
    GetClientRect(&client);
    if (client.Width() <= 0 || client.Height() <= 0)
        return;
    // One template serves up to four pages, as they differ only in their cells. It also has to
    // come before the loop because it sets the layout DrawPage works with.
    HBITMAP pageTemplate = RenderPageTemplate();
    if (!pageTemplate)
        return;
    void* bits = NULL;
    HBITMAP view = CreateDib32(client.Width(), client.Height(), &bits);
    if (!view) {
        DeleteObject(pageTemplate);
        return;
    }
    {
        BitmapDC dc(view);
        CDC* cdc = CDC::FromHandle(dc.Get());
        POINT origin = {0, 0};
        KemDrawBkGround(cdc, -1, &client, &origin);
        int mode = GetViewMode();
        // The first page is corrected before the areas are worked out, so that the stored value
        // and the pages drawn agree.
        SetFirstPage(GetRenderFirstPage(mode, GetFirstPage(), GetPageCount()));
        RECT areas[4];
        int pages[4];
        GetViewAreas(mode, GetFirstPage(), GetPageCount(), client, areas, pages);
        // A negative page marks an area with nothing to show; its slot stays empty.
        for (int i = 0; i < 4; ++i)
            if (pages[i] >= 0)
                DrawPage(dc.Get(), pageTemplate, pages[i], areas[i], &m_rcSlots[i]);
    }
    DeleteObject(pageTemplate);
    // Assigned after the block has released the bitmap from its DC, because WM_ERASEBKGND selects
    // it into another one and a bitmap can be in only one DC at a time.
    m_hView = view;
}

void CWebAlbumCanvas::Refresh()
{
    // Settings may change before the window exists; there is nothing to draw then.
    if (!m_hWnd)
        return;
    RenderView();
    if (m_hView) {
        // TRUE asks for the erase step, which is where the view gets copied to the window.
        // UpdateWindow paints at once, so callers come back to a finished picture.
        Invalidate(TRUE);
        UpdateWindow();
        Sleep(10);
    }
}

// ---- painting ----------------------------------------------------------------

void CWebAlbumCanvas::DrawSelectionFrame(HDC dc, const RECT& f)
{
    HPEN pen = CreatePen(PS_SOLID, 2, m_crFrame);
    HGDIOBJ old = SelectObject(dc, pen);
    // Polyline does not close a figure, so the first corner is repeated. For a rectangle 10, 10,
    // 110, 90 the line runs from 8, 8 to 110, 90.
    POINT points[5] = {{f.left - 2, f.top - 2}, {f.left - 2, f.bottom}, {f.right, f.bottom}, {f.right, f.top - 2},
                       {f.left - 2, f.top - 2}};
    Polyline(dc, points, 5);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Frames are drawn while painting and are not part of m_hView. A change of selection therefore
// needs only Invalidate, while a change of the model needs Refresh.
void CWebAlbumCanvas::PaintFrames(HDC dc)
{
    if (!m_hView)
        return;
    const std::vector<WEBALBUM_SELITEM>& selection = GetSelection();
    int f = GetFirstPage(), shown = GetShownPageCount();
    if (IsPageSelection()) {
        if (selection.empty())
            return;
        // A page selection is held in its first item. The slot counts from the first page shown:
        // with first page 4, page 6 is in slot 2. A page scrolled out of view gets no frame.
        int slot = selection[0].nPage - f;
        if (slot >= 0 && slot < shown && !IsRectEmpty(&m_rcSlots[slot])) {
            const RECT& r = m_rcSlots[slot];
            DrawSelectionFrame(dc, RECT{r.left, r.top, r.right, r.bottom});
        }
        return;
    }
    int perPage = GetCellsPerPage();
    for (const WEBALBUM_SELITEM& item : selection) {
        const WEBALBUM_CELL* cell = GetCell(item.nCell);
        if (!cell)
            return;
        // With 25 cells a page and first page 1, cell 60 is on page 2 and so in slot 1.
        int slot = item.nCell / perPage - f;
        if (slot < 0 || slot >= shown || IsRectEmpty(&m_rcSlots[slot]))
            continue;
        // rcCell is in full-size page pixels; the slot and the width of the full sheet give the
        // scale to bring it to the window.
        DrawSelectionFrame(dc, GetSelectionFrame(m_rcSlots[slot], cell->rcCell, m_sizeSheet.cx));
    }
}

// ---- hit testing and input ---------------------------------------------------

int CWebAlbumCanvas::HitTest(int x, int y, int* page, int* cell, int* onTitle, int* onDescription)
{
    // Returns -1 beside the pages, 0 on a page but on no cell, and 1 on a cell. The cell reported
    // is the position on its page, so callers build the album index as page * cells per page +
    // cell. The outputs are set before any return, so they can be read whatever the result.
    if (onTitle)
        *onTitle = 0;
    if (onDescription)
        *onDescription = 0;
    *page = *cell = -1;
    int slot;
    POINT at;
    int result = MapToPage(m_rcSlots, m_sizeSheet.cx, m_sizeSheet.cy, m_layout.nPageWidth, m_layout.nPageHeight, x, y,
                           &slot, &at);
    if (result < 0)
        return -1;
    *page = GetFirstPage() + slot;
    if (result == 0)
        return 0;
    // The point is already in full-size page pixels, the same measure as the text boxes and
    // rcCell, so no further scaling is needed.
    if (onTitle && PtInRect(&m_rcTitle, at))
        *onTitle = 1;
    if (onDescription && PtInRect(&m_rcDescription, at))
        *onDescription = 1;
    int perPage = GetCellsPerPage();
    // The last page may hold fewer cells than a full one, hence the second limit.
    for (int k = *page * perPage; k < (*page + 1) * perPage && k < GetCellCount(); ++k) {
        if (PtInRect(&GetCell(k)->rcCell, at)) {
            *cell = k - *page * perPage;
            return 1;
        }
    }
    return 0;
}

// A plain click on a cell selects it and may start a drag, with Ctrl it toggles the cell, and a
// click elsewhere on a page selects the page. A click beside the pages leaves the selection alone.
void CWebAlbumCanvas::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    int page, cell;
    int hit = HitTest(point.x, point.y, &page, &cell, NULL, NULL);
    if (hit == 1) {
        int index = page * GetCellsPerPage() + cell;
        if (flags & MK_CONTROL) {
            // Has to be found out before ToggleCell changes the list. In a page selection the
            // items stand for pages, so their cell numbers are not compared.
            BOOL wasSelected = FALSE;
            if (!IsPageSelection())
                for (const WEBALBUM_SELITEM& item : GetSelection())
                    wasSelected = wasSelected || item.nCell == index;
            ToggleCell(index);
            Invalidate(TRUE);
            if (wasSelected) {
                NotifySelection();
                return;
            }
        } else {
            SelectCell(index);
            Invalidate(TRUE);
            // The new frame and the buttons are brought up to date first, because a drag does not
            // return until the mouse button is released or the drag is cancelled.
            UpdateWindow();
            NotifySelection();
            // Only a cell with a picture can be dragged; an empty one is just selected.
            if (GetCell(index) && GetCell(index)->pThumbHeader)
                BeginDragCell(index);
            return;
        }
    } else if (hit == 0) {
        SelectPage(page);
        Invalidate(TRUE);
    }
    NotifySelection();
}

// The dialog starts from the current text, font and colour. On OK the font and colour are written
// straight into the settings and the text goes through SetTitle or SetDescription; on Cancel
// nothing changes. Refresh is needed because the size of the text moves the whole layout.
void CWebAlbumCanvas::EditText(BOOL title, CWnd* owner)
{
    WEBALBUM_SETTINGS& s = *GetSettings();
    CTextStyleDlg dialog(owner);
    dialog.SetTextStyle(title ? s.lpszTitle : s.lpszDescription, title ? &s.lfTitle : &s.lfDescription,
                        title ? s.crTitle : s.crDescription);
    if (dialog.DoModal() != IDOK)
        return;
    CString text;
    dialog.GetTextStyle(text, title ? &s.lfTitle : &s.lfDescription, title ? &s.crTitle : &s.crDescription);
    if (title)
        SetTitle(text);
    else
        SetDescription(text);
    Refresh();
}

void CWebAlbumCanvas::OnLButtonDblClk(CPoint point)
{
    int page, cell, onTitle, onDescription;
    // The result can be ignored: HitTest sets both flags to 0 first, so they stay 0 beside the
    // pages.
    HitTest(point.x, point.y, &page, &cell, &onTitle, &onDescription);
    if (onTitle)
        EditText(TRUE, this);
    else if (onDescription)
        EditText(FALSE, this);
}

void CWebAlbumCanvas::OnKeyDown(UINT key)
{
    if (key == VK_DELETE) {
        CKemWaitCursor wait;
        RemoveSelection();
    } else if (key == 'A' && (GetKeyState(VK_CONTROL) & 0x8000)) {
        // Ctrl+A takes every index, empty cells included. Only the frames change, so Invalidate is
        // enough and the pages are not rendered again.
        std::vector<int> all;
        for (int k = 0; k < GetCellCount(); ++k)
            all.push_back(k);
        SelectCells(all);
        Invalidate(FALSE);
        NotifySelection();
    }
}

void CWebAlbumCanvas::UpdateScrollRange()
{
    int shown = GetShownPageCount();
    if (!shown || !m_hWnd)
        return;
    int maximum = GetScrollMaximum(GetPageCount(), GetViewMode());
    // One page is 100 scroll units, so first page 3 stands at 300. The range is set before the
    // position, which is meant for the new range. With a maximum of 0 the bar is disabled.
    KemScrollBarSetRange(SB_VERT, 0, maximum, TRUE);
    KemScrollBarSetPos(SB_VERT, GetFirstPage() * 100, TRUE);
    KemScrollBarEnable(SB_VERT, maximum > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
}

void CWebAlbumCanvas::OnVScroll(UINT code)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    // SIF_ALL also fetches nTrackPos, the place of the thumb while it is being dragged, which the
    // stored position does not follow until it is set below.
    info.fMask = SIF_ALL;
    KemScrollBarGetInfo(SB_VERT, &info);
    int minimum = 0, maximum = 0;
    KemScrollBarGetRange(SB_VERT, &minimum, &maximum);
    int position = GetScrollPosition((int)code, KemScrollBarGetPos(SB_VERT), info.nTrackPos, maximum, GetViewMode());
    KemScrollBarSetPos(SB_VERT, position, TRUE);
    int first = GetPageOfScrollPosition(position);
    // Rendering the pages is the slow part, so it happens only when another page comes first.
    // Smaller moves of the thumb change just the bar.
    if (first != GetFirstPage()) {
        SetCursor(LoadCursor(NULL, IDC_WAIT));
        SetFirstPage(first);
        Refresh();
    }
}

int CWebAlbumCanvas::FocusPage() const
{
    const std::vector<WEBALBUM_SELITEM>& selection = GetSelection();
    // Without a selection the view stays where it is.
    if (selection.empty())
        return -1;
    if (IsPageSelection())
        return selection[0].nPage;
    // The cell last in the list counts: with 25 cells a page, cell 60 gives page 2.
    return selection.back().nCell / GetCellsPerPage();
}

void CWebAlbumCanvas::SetViewMode(int mode)
{
    // A mode that shows no pages is not a mode at all, and the current one needs no work.
    if (mode == GetViewMode() || ::GetShownPageCount(mode) == 0)
        return;
    // The mode is stored first because the scroll range is read from it. Then the first page
    // follows the selection and is held within the album, and only after that are the scroll bar
    // and the view updated, since both depend on it.
    SetViewModeValue(mode);
    int focus = FocusPage();
    if (focus >= 0)
        SetFirstPage(GetFirstPageForMode(mode, focus));
    if (GetFirstPage() > GetPageCount() - 1)
        SetFirstPage(GetPageCount() - 1);
    CKemWaitCursor wait;
    UpdateScrollRange();
    Refresh();
}

// ---- dragging cells and dropping files ----------------------------------------

void CWebAlbumCanvas::BeginDragCell(int index)
{
    // The dragged data is just the cell's index as a 4-byte LONG; the picture itself does not
    // travel.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_DDESHARE, 4);
    if (!block)
        return;
    if (LONG* p = (LONG*)GlobalLock(block)) {
        *p = index;
        GlobalUnlock(block);
    }
    m_pDataSource->Empty();
    m_pDataSource->CacheGlobalData(CellFormat(), block);
    // A plain click starts no drag: the mouse must leave the point first.
    CPoint at;
    GetCursorPos(&at);
    // A box of 5 x 5 pixels around the pointer: at x = 100 it runs from 98 up to, but not
    // including, 103.
    CRect start(at.x - 2, at.y - 2, at.x + 3, at.y + 3);
    // DoDragDrop returns only when the drag is over, and during it the drop target asks for this
    // state. It must therefore be set before the call and cleared after it.
    m_bDragging = TRUE;
    m_nDragIndex = index;
    m_pDataSource->DoDragDrop(DROPEFFECT_MOVE, &start);
    m_bDragging = FALSE;
    m_nDragIndex = -1;
    m_pDataSource->Empty();
}

// Gives the index of the cell being dragged, or -1. Data of the same format is accepted only
// during a drag begun in this canvas and only if it names the cell that drag started with, so an
// index from another album is not applied here.
int CWebAlbumCanvas::ReadDraggedCell(COleDataObject* data)
{
    if (!m_bDragging || !data || !data->IsDataAvailable(CellFormat()))
        return -1;
    HGLOBAL block = data->GetGlobalData(CellFormat());
    if (!block)
        return -1;
    int index = -1;
    if (GlobalSize(block) >= 4) {
        if (const BYTE* p = (const BYTE*)GlobalLock(block)) {
            // Puts the number together from single bytes, lowest first: 3C 00 00 00 gives 60. The
            // size was checked above, so all four bytes exist.
            LONG value = (LONG)(p[0] | (p[1] << 8) | (p[2] << 16) | ((DWORD)p[3] << 24));
            GlobalUnlock(block);
            if (value >= 0 && value < GetCellCount() && value == m_nDragIndex)
                index = (int)value;
        }
    }
    GlobalFree(block);
    return index;
}

// Works in stages: sort the files into kinds, plan which cell each one takes, ask before
// replacing, then add. The kinds keep the order of the files, since the plan refers to files by
// index.
void CWebAlbumCanvas::AddFiles(const CStringArray& files, int target, BOOL onCell, CWnd* owner)
{
    std::vector<int> kinds;
    CMediaImportPlgMgr* importer = WebAlbumImportMgr();
    for (int i = 0; i < files.GetSize(); ++i) {
        const CString& path = files[i];
        int kind = WEBALBUM_FILE_OTHER;
        if (path.GetLength() < MAX_PATH && importer && importer->IsSupported(7, path, NULL, 0) == 1)
            kind = WEBALBUM_FILE_PICTURE;
        else if (path.GetLength() < MAX_PATH && KemIsLinkSound(path))
            kind = WEBALBUM_FILE_LINKED_SOUND;
        kinds.push_back(kind);
    }
    WEBALBUM_DROPPLAN plan;
    if (onCell)
        PlanDropOnCell(kinds, target, &plan);
    else
        PlanFillFrom(kinds, target, &plan);
    // Asked before the first file is added, so Cancel leaves the album exactly as it was.
    if (PlanReplacesPicture(plan, *this) &&
        WebAlbumMessage(this, 10001, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    CMainFrame* frame = Frame();
    BOOL told = FALSE;
    size_t next = 0;
    {
        CKemWaitCursor wait;
        for (int i = 0; i < (int)kinds.size(); ++i) {
            if (frame)
                frame->UpdateWindow();
            // Told once, however many files of other kinds are in the list.
            if (kinds[i] == WEBALBUM_FILE_OTHER && !told) {
                told = TRUE;
                WebAlbumMessage(owner, 10032, MB_ICONINFORMATION);
            }
            // Walks files and placements together, which relies on the plan being in file order.
            // With placements for files 0 and 2, file 1 is passed over and next waits at the
            // second placement.
            if (next >= plan.placements.size() || plan.placements[next].nFile != i)
                continue;
            const WEBALBUM_PLACEMENT& place = plan.placements[next++];
            // A failure ends the loop but keeps the pictures already added. If the user cancelled,
            // no message follows.
            if (AddImageFile(files[i], place.nCell, place.bReplace) < 0) {
                if (GetLastError() != ERROR_CANCELLED)
                    WebAlbumMessage(owner, 10083, MB_ICONEXCLAMATION);
                break;
            }
        }
    }
    // Also reached after a break, so the pictures added before a failure are shown.
    Refresh();
}

DROPEFFECT CWebAlbumDropTarget::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    return OnDragOver(wnd, data, keyState, point);
}

DROPEFFECT CWebAlbumDropTarget::OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint point)
{
    // Files may be dropped anywhere on the canvas. A dragged cell is accepted only over another
    // cell position, and only while this canvas runs the drag.
    int page, cell;
    int hit = m_pCanvas->HitTest(point.x, point.y, &page, &cell, NULL, NULL);
    if (data->IsDataAvailable(CF_HDROP))
        return DROPEFFECT_COPY;
    if (hit == 1 && m_pCanvas->IsDraggingCell() && data->IsDataAvailable(CellFormat()))
        return DROPEFFECT_MOVE;
    return DROPEFFECT_NONE;
}

BOOL CWebAlbumDropTarget::OnDrop(CWnd*, COleDataObject* data, DROPEFFECT, CPoint point)
{
    CWebAlbumCanvas* canvas = m_pCanvas;
    int page, cell;
    int hit = canvas->HitTest(point.x, point.y, &page, &cell, NULL, NULL);
    int perPage = canvas->GetCellsPerPage();
    CWnd* owner = canvas->GetParentOwner();
    if (data->IsDataAvailable(CF_HDROP)) {
        HGLOBAL block = data->GetGlobalData(CF_HDROP);
        HDROP drop = (HDROP)block;
        CStringArray files;
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = drop ? DragQueryFileA(drop, 0xFFFFFFFF, NULL, 0) : 0;
        for (UINT i = 0; i < count; ++i) {
            UINT length = DragQueryFileA(drop, i, NULL, 0);
            CString name;
            // The length leaves out the closing zero, so a name shorter than MAX_PATH fits the
            // buffer with it.
            if (length < MAX_PATH) {
                char path[MAX_PATH] = "";
                DragQueryFileA(drop, i, path, MAX_PATH);
                name = path;
            } else {
                // A name too long for the album is no picture of it.
                name = CString('?', (int)length);
            }
            files.Add(name);
        }
        if (block)
            GlobalFree(block);
        // On a cell the drop aims at that cell: page 1, position 3 with 25 cells a page is 28. On
        // a page outside the cells it fills from the page's first cell, and beside the pages from
        // cell 0.
        if (hit == 1)
            canvas->AddFiles(files, page * perPage + cell, TRUE, owner);
        else
            canvas->AddFiles(files, hit == 0 ? page * perPage : 0, FALSE, owner);
        return FALSE;
    }
    if (hit == 1) {
        int source = canvas->ReadDraggedCell(data);
        // A negative index means that the data is not a drag of this canvas, and nothing is
        // swapped.
        if (source >= 0) {
            CKemWaitCursor wait;
            canvas->SwapCells(source, page * perPage + cell);
            canvas->Refresh();
        }
    }
    return FALSE;
}

// ---- dispatch ----------------------------------------------------------------

LRESULT CWebAlbumCanvas::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, and its -1 is passed on, which makes the creation of the
        // window fail before OnCreate has made anything.
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreate();
    }
    case WM_SIZE: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        // A minimised window reports 0 by 0; the view is then left as it is.
        if (LOWORD(lParam) && HIWORD(lParam))
            Refresh();
        return r;
    }
    case WM_ERASEBKGND: {
        HDC dc = (HDC)wParam;
        // The whole picture is copied here and the frames are added in WM_PAINT. BeginPaint sends
        // this message when an erase is due, so the frames always land on top. Returning 1 says
        // that the background is done, and no brush flashes through.
        if (m_hView) {
            BITMAP bm;
            GetObjectA(m_hView, sizeof bm, &bm);
            BitmapDC source(m_hView);
            BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, source.Get(), 0, 0, SRCCOPY);
        }
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        PaintFrames(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN:
        // The casts to short keep negative coordinates negative. After the handler the message
        // still goes on to the base class, as with the other cases that break.
        OnLButtonDown((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        break;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam);
        break;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        break;
    case WM_GETDLGCODE:
        // Inside a dialog the arrow keys and characters would otherwise be taken for moving
        // between controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    }
    return CKemCtrlWnd::WindowProc(message, wParam, lParam);
}
