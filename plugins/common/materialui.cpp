// The material preview control, the styled text edit and their rules.
#include "materialui.h"
#include "fnpblit.h"
#include <classlib/resids.h>
#include <kemuictl/draw.h>
#include <string.h>

RECT MaterialFitRect(const RECT& source, const RECT& box, BOOL inset)
{
    int w = source.right - source.left;
    // Sizes are taken as differences, so neither rectangle has to start at the origin: a source of
    // (10,20)-(110,70) counts as 100 x 50.
    int h = source.bottom - source.top;
    int bw = box.right - box.left;
    int bh = box.bottom - box.top;
    RECT r = {box.left, box.top, box.left, box.top};
    // An empty or inverted source or box leaves here with the zero-size rectangle, which also
    // keeps the divisions below from dividing by zero.
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return r;
    if (w <= bw && h <= bh) {
        r.left = box.left + (bw - w) / 2;
        r.top = box.top + (bh - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    } else if (w < h) {
        // The product is formed in 64 bits because box height times picture width can exceed an
        // int; the division then truncates. A 200 x 400 picture in a 180 x 180 box gets 180 * 200
        // / 400 = 90 columns, starting at 45.
        int fw = (int)((long long)bh * w / h);
        r.left = box.left + (bw - fw) / 2;
        r.top = box.top;
        r.right = r.left + fw;
        r.bottom = box.bottom;
    } else {
        int fh = (int)((long long)bw * h / w);
        r.left = box.left;
        r.top = box.top + (bh - fh) / 2;
        r.right = box.right;
        r.bottom = r.top + fh;
    }
    // The test looks at the result, not at the branch taken, so a picture that exactly fills one
    // side at its own size is inset too. A 360 x 200 picture in a 180 x 180 box lies at
    // (0,40)-(180,140) and becomes (2,42)-(178,138).
    if (inset && (r.bottom - r.top == bh || r.right - r.left == bw))
        InflateRect(&r, -2, -2);
    return r;
}

BOOL MaterialTileBlock(int tileWidth, int tileHeight, const RECT& box, MATERIAL_TILES* tiles)
{
    int bw = box.right - box.left;
    int bh = box.bottom - box.top;
    // Past this check at least one column and one row fit, and the divisors are positive. On FALSE
    // the output structure is left untouched.
    if (!tiles || tileWidth <= 0 || tileHeight <= 0 || tileWidth > bw || tileHeight > bh)
        return FALSE;
    tiles->nColumns = bw / tileWidth;
    tiles->nRows = bh / tileHeight;
    RECT block = {0, 0, tileWidth * tiles->nColumns, tileHeight * tiles->nRows};
    // The block is never larger than the box, so MaterialFitRect only centres it and does not
    // scale. Tiles of 70 in a box of 180 give 2 x 2, a block of 140 and a margin of 20.
    tiles->rcBlock = MaterialFitRect(block, box, FALSE);
    return TRUE;
}

int MaterialCatalogKeyTarget(UINT key, int count, int perLine, int perPage, int hot, int focused)
{
    if (count <= 0)
        return -1;
    // A line or page size of zero or less counts as 1, which keeps the divisions and remainders
    // below defined.
    int L = perLine > 0 ? perLine : 1;
    int P = perPage > 0 ? perPage : 1;
    switch (key) {
    case VK_PRIOR: {
        if (hot < 0)
            return 0;
        // Moves up by whole lines, at most a page and no further than the first line, so the
        // column is kept. With 3 a line and 2 lines a page, item 8 goes to 2 and item 4 to 1.
        int k = hot / L < P ? hot / L : P;
        return k != 0 ? hot - k * L : -1;
    }
    case VK_NEXT: {
        if (hot < 0)
            return 0;
        // Counts the full lines that can be stepped down from the hot item without passing the
        // last one. Of 10 items at 3 a line, item 4 has (10 - 4 - 1) / 3 = 1 and goes to 7; item 7
        // has none and stays.
        int lines = (count - hot - 1) / L;
        int k = lines < P ? lines : P;
        return k != 0 ? hot + k * L : -1;
    }
    case VK_END:
        return count - 1;
    case VK_HOME:
        return 0;
    case VK_LEFT:
        // Left starts from the focused item, while the other arrows start from the hot one.
        // Neither Left nor Right wraps to a neighbouring line.
        return focused > 0 && focused % L != 0 ? focused - 1 : -1;
    case VK_UP:
        return hot >= 0 && hot - L >= 0 ? hot - L : -1;
    case VK_RIGHT:
        return hot + 1 < count && (hot + 1) % L != 0 ? hot + 1 : -1;
    case VK_DOWN:
        if (hot < 0)
            return 0;
        return hot + L < count ? hot + L : -1;
    default:
        return -1;
    }
}

CString TextStyleCaption(int style)
{
    // The index is the style number that TextStyleFromCaption relies on: 1 and 3 are bold, 2 and 3
    // italic.
    static const UINT kCaptions[4] = {AFX_IDS_REGULAR, AFX_IDS_BOLD, AFX_IDS_ITALIC, AFX_IDS_BOLDITALIC};
    CString caption;
    if (style >= 0 && style < 4)
        caption.LoadString(kCaptions[style]);
    return caption;
}

void TextStyleFromCaption(const char* caption, int* weight, BOOL* italic)
{
    int style = 0;
    // Starts at 1 because regular is already the default; a null caption skips the loop and stays
    // regular. Either output pointer may be null.
    for (int i = 1; i < 4 && caption; ++i)
        if (TextStyleCaption(i) == caption) {
            style = i;
            break;
        }
    if (weight)
        *weight = (style == 1 || style == 3) ? FW_BOLD : FW_NORMAL;
    if (italic)
        *italic = style >= 2;
}

// ---- CMaterialPreviewCtrl -------------------------------------------------------------------

CMaterialPreviewCtrl::CMaterialPreviewCtrl()
    : m_pMaterial(nullptr), m_hPicture(nullptr), m_hMask(nullptr), m_rcPicture(0, 0, 0, 0), m_rcBox(0, 0, 0, 0),
      m_pDC(nullptr), m_dwRop(SRCCOPY), m_nBackgroundType(0)
{
}

CMaterialPreviewCtrl::~CMaterialPreviewCtrl()
{
    FreePictures();
}

void CMaterialPreviewCtrl::FreePictures()
{
    if (m_hPicture)
        DeleteObject(m_hPicture);
    if (m_hMask)
        DeleteObject(m_hMask);
    // Clearing both handles lets this run again, from SetMaterial and then the destructor, without
    // deleting a picture twice.
    m_hPicture = m_hMask = nullptr;
}

BOOL CMaterialPreviewCtrl::SetMaterial(const MATERIAL_INFO* material, LPCSTR text)
{
    FreePictures();
    m_rcPicture.SetRect(0, 0, 0, 0);
    // Only the pointer is kept, so the record must outlive its use here; the text is stored in the
    // control's own string.
    m_pMaterial = material;
    m_strText = text ? text : "";
    return TRUE;
}

BOOL CMaterialPreviewCtrl::Draw(CDC*)
{
    return FALSE;
}

CRect CMaterialPreviewCtrl::GetBox() const
{
    // While a drawing is under way, or when there is no window, the stored rectangle is the box;
    // otherwise the client area is read afresh.
    if (m_pDC || !m_hWnd)
        return m_rcBox;
    CRect client;
    GetClientRect(&client);
    return client;
}

RECT CMaterialPreviewCtrl::FitRect(const RECT& source, BOOL inset) const
{
    return MaterialFitRect(source, GetBox(), inset);
}

BOOL CMaterialPreviewCtrl::DrawFitted(HBITMAP bitmap, const RECT& source, BOOL inset)
{
    // m_pDC is set only for the duration of a drawing, so a call from outside one returns FALSE
    // without drawing.
    if (!m_pDC || !bitmap)
        return FALSE;
    return FnpStretchBitmap(m_pDC->GetSafeHdc(), FitRect(source, inset), bitmap, source, m_dwRop);
}

BOOL CMaterialPreviewCtrl::DrawTiled(HBITMAP tile, const RECT& source)
{
    MATERIAL_TILES tiles;
    int tw = source.right - source.left;
    int th = source.bottom - source.top;
    if (!m_pDC || !tile || !MaterialTileBlock(tw, th, GetBox(), &tiles))
        return FALSE;
    HDC hdc = m_pDC->GetSafeHdc();
    HDC mem = CreateCompatibleDC(hdc);
    if (!mem)
        return FALSE;
    HGDIOBJ old = SelectObject(mem, tile);
    for (int row = 0; row < tiles.nRows; ++row)
        for (int column = 0; column < tiles.nColumns; ++column)
            BitBlt(hdc, tiles.rcBlock.left + column * tw, tiles.rcBlock.top + row * th, tw, th, mem, source.left,
                   source.top, m_dwRop);
    // The tile has to be out of the memory context before that is deleted, and it remains the
    // caller's bitmap.
    SelectObject(mem, old);
    DeleteDC(mem);
    return TRUE;
}

void CMaterialPreviewCtrl::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CDC dc;
    dc.Attach(hdc);
    // The box is stored before m_pDC is set, because GetBox returns m_rcBox as soon as a context
    // is present.
    GetClientRect(&m_rcBox);
    m_pDC = &dc;
    Draw(&dc);
    m_pDC = nullptr;
    // Detaching gives the context back to EndPaint, which must release what BeginPaint handed out.
    dc.Detach();
    ::EndPaint(m_hWnd, &ps);
}

BOOL CMaterialPreviewCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT:
        OnPaint();
        *pResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        // Draw fills the whole box.
        *pResult = TRUE;
        return TRUE;
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- CTextStyleEdit -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTextStyleEdit, CKemScrlEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CTextStyleEdit::CTextStyleEdit(COLORREF color, BOOL lightWhite)
    : m_crText(color), m_hWhiteBrush(CreateSolidBrush(0xFFFFFF)), m_bLightWhite(lightWhite)
{
}

CTextStyleEdit::~CTextStyleEdit()
{
    // The window goes first, while the brush and font it may still ask for exist.
    if (m_hWnd)
        DestroyWindow();
    if (m_hWhiteBrush)
        DeleteObject(m_hWhiteBrush);
}

BOOL CTextStyleEdit::SetTextFont(int pointSize, LPCSTR face, LPCSTR style)
{
    int weight = FW_NORMAL;
    BOOL italic = FALSE;
    TextStyleFromCaption(style, &weight, &italic);
    int ppi = 96;
    if (m_hWnd) {
        HDC hdc = ::GetDC(m_hWnd);
        if (hdc) {
            ppi = GetDeviceCaps(hdc, LOGPIXELSY);
            ::ReleaseDC(m_hWnd, hdc);
        }
    }
    LOGFONTA lf = {};
    // A negative height asks for character height rather than cell height. 20 points at 96 pixels
    // per inch give -27.
    lf.lfHeight = -MulDiv(pointSize, ppi, 72);
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)(italic ? 1 : 0);
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    lf.lfPitchAndFamily = FF_SWISS;
    if (face)
        strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);
    if (!font)
        return FALSE;
    // The edit gets the new font before the old one is deleted, so it never holds a dead handle.
    // From Attach on, m_font owns the new one.
    if (m_hWnd)
        ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)font, TRUE);
    m_font.DeleteObject();
    m_font.Attach(font);
    return TRUE;
}

void CTextStyleEdit::SetTextColor(COLORREF color)
{
    m_crText = color;
    if (m_hWnd)
        Invalidate(TRUE);
}

void CTextStyleEdit::SetText(LPCSTR text)
{
    m_strText = text ? text : "";
    if (!m_hWnd)
        return;
    HDC hdc = ::GetDC(m_hWnd);
    HGDIOBJ old = hdc && m_font.GetSafeHandle() ? SelectObject(hdc, m_font.GetSafeHandle()) : nullptr;
    SetWindowText(m_strText);
    if (old)
        SelectObject(hdc, old);
    if (hdc)
        ::ReleaseDC(m_hWnd, hdc);
}

COLORREF CTextStyleEdit::GetShownColor() const
{
    return m_bLightWhite && m_crText == 0xFFFFFF ? RGB(225, 225, 225) : m_crText;
}

HBRUSH CTextStyleEdit::CtlColor(CDC* pDC, UINT ctlColor)
{
    // The inherited handling runs first so that the colours set below win. The brush returned
    // stays owned by this object, and the receiver must not delete it.
    HBRUSH brush = CKemEdit::CtlColor(pDC, ctlColor);
    if (!pDC)
        return brush;
    ::SetTextColor(pDC->GetSafeHdc(), GetShownColor());
    ::SetBkColor(pDC->GetSafeHdc(), 0xFFFFFF);
    return m_hWhiteBrush;
}
