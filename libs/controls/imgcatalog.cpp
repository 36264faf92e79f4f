// The image catalogue: each cell is a framed thumbnail with a caption,
// composed off-screen and copied in one transfer so the grid never flickers.
#include <kemuictl/catalog.h>
#include <kemuictl/draw.h>
#include <algorithm>
#include "gdi_util.h"

// Draws a catalogue cell in layers on an off-screen picture and copies the finished cell to the
// target. DrawItem prepares the picture and the background origin, then DrawItem2 paints
// background, selection, thumbnail, caption and focus frame in that order, each over the one
// before. The picture and text come from GetItemInfo, whose version here supplies nothing.
// SetImageDispSize derives the cell size from the thumbnail size, the frame and the padding.
IMPLEMENT_DYNAMIC(CKemImgCatalogCtrl, CKemItemCatalogCtrl)

CKemImgCatalogCtrl::CKemImgCatalogCtrl()
    : m_nImageFrameX(4), m_nImageFrameY(4), m_nCaptionIndent(1), m_nImageInsetLeft(3), m_nImageInsetTop(4),
      m_nImageInsetRight(1), m_nImageInsetBottom(2), m_nCaptionHeight(26), m_nPadLeft(5), m_nPadRight(5),
      m_nPadTop(5), m_nPadBottom(32)
{
    m_nSpaceX = 4;
    m_nSpaceY = 3;
    m_nMarginX = 4;
    m_nMarginY = 4;
    m_bFixedBkGround = TRUE;
    m_sizeImage.cx = 80;
    m_sizeImage.cy = 60;
    // The cell size depends on the frame and padding members, which the initializer list has set
    // by now.
    SetImageDispSize(80, 60);
}

LPCSTR CKemImgCatalogCtrl::GetWndClassName() const
{
    return "KemImgCatalogCtrl";
}

BOOL CKemImgCatalogCtrl::SetImageDispSize(int cx, int cy)
{
    m_sizeImage.cx = cx;
    m_sizeImage.cy = cy;
    // An 80 x 60 thumbnail with the constructor's values gives a cell of 80 + 8 + 5 + 5 = 98 by 60
    // + 8 + 5 + 32 = 105.
    m_nItemWidth = cx + 2 * m_nImageFrameX + m_nPadLeft + m_nPadRight;
    m_nItemHeight = cy + 2 * m_nImageFrameY + m_nPadTop + m_nPadBottom;
    return TRUE;
}

BOOL CKemImgCatalogCtrl::GetThumbnailSize(SIZE& size) const
{
    size = m_sizeImage;
    return TRUE;
}

int CKemImgCatalogCtrl::GetItemInfo(int, tagKemICItem*, tagKemICCItemInfo*)
{
    return 0;
}

void CKemImgCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin)
{
    CWnd* owner = GetParentOwner();
    if (!owner || !owner->GetSafeHwnd())
        return;
    POINT at = {0, 0};
    ::MapWindowPoints(m_hWnd, owner->GetSafeHwnd(), &at, 1);
    tagKemBkGroundInfo info;
    info.hDC = pDC->GetSafeHdc();
    info.rect = rcClient;
    // The origin is moved into the owner's client coordinates, so a pattern runs on from the owner
    // into the cells without a seam.
    info.origin.x = ptOrigin.x + at.x;
    info.origin.y = ptOrigin.y + at.y;
    // The owner may paint the background itself; a zero reply means it did not, and the default
    // drawing steps in.
    if (!::SendMessageA(owner->GetSafeHwnd(), WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info))
        KemDrawBkGround(pDC, -1, &info.rect, &info.origin);
}

void CKemImgCatalogCtrl::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll)
{
    CRect cell(pDraw->rcItem);
    if (cell.IsRectEmpty())
        return;
    HDC target = pDC->GetSafeHdc();
    // One picture kept for every cell: making a DIB section per cell cost
    // more than drawing it.
    kem::Offscreen* face = kem::Scratch(5, cell.Width(), cell.Height());
    if (!face)
        return;
    HDC mem = face->dc();
    // The cell is drawn at (0, 0) of the picture, so the rectangle is changed in a copy and the
    // caller's stays as it is. The picture can be larger than the cell, hence the cell's own size
    // in the final copy.
    tagKemICDrawItem local = *pDraw;
    local.rcItem = CRect(0, 0, cell.Width(), cell.Height());
    CPoint origin = cell.TopLeft();
    // A fixed background stays with the window while items move over it. Otherwise it scrolls
    // along: a cell at y = 100 with a scroll of 40 takes the background from 140.
    if (!m_bFixedBkGround)
        origin.y += ptScroll.y;
    DrawItem2(CDC::FromHandle(mem), &local, origin);
    ::BitBlt(target, cell.left, cell.top, cell.Width(), cell.Height(), mem, 0, 0, SRCCOPY);
}

static COLORREF Complement(COLORREF c)
{
    return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c));
}

void CKemImgCatalogCtrl::DrawItem2(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptBkOrigin)
{
    CRect r(pDraw->rcItem);
    HDC hdc = pDC->GetSafeHdc();
    DrawBkGround(pDC, r, ptBkOrigin);
    bool selected = (pDraw->pItem->dwState & KEMIC_SELECTED) != 0;
    bool active = IsActive() != FALSE;
    if (selected) {
        // An opaque ExtTextOut without text fills the rectangle with the background colour and
        // needs no brush.
        COLORREF old = ::SetBkColor(hdc, active ? 0x7F7C00 : 0xC0C0C0);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        ::SetBkColor(hdc, old);
    }
    if (!::GetParent(m_hWnd))
        return;
    tagKemICCItemInfo info;
    memset(&info, 0, sizeof(info));
    GetItemInfo(pDraw->nItem, pDraw->pItem, &info);
    // Whoever fills the text may leave it unterminated, so the last byte is forced to zero before
    // it is drawn.
    info.szText[sizeof(info.szText) - 1] = 0;
    // In a 98 x 105 cell the picture area is (3, 4) to (97, 77), as the caption height 26 and
    // bottom inset 2 are kept free below.
    RECT pic = {r.left + m_nImageInsetLeft, r.top + m_nImageInsetTop, r.right - m_nImageInsetRight,
                r.bottom - m_nCaptionHeight - m_nImageInsetBottom};
    if (info.hBitmap)
        KemDrawThumbnailImage(hdc, &pic, info.hBitmap, pDraw->pItem->dwType, 0);
    else
        KemDrawThumbnailImage(hdc, &pic, (HBITMAP)info.hDib, pDraw->pItem->dwType, 1);
    RECT cap = {r.left + m_nImageInsetLeft + m_nCaptionIndent + 1, r.bottom - m_nCaptionHeight - m_nImageInsetTop + 1,
                r.right - m_nImageInsetRight - m_nCaptionIndent - 1, r.bottom - m_nImageInsetBottom - 1};
    if (info.szText[0]) {
        CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
        HGDIOBJ oldFont = font ? ::SelectObject(hdc, font->GetSafeHandle()) : nullptr;
        int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        COLORREF oldText = ::SetTextColor(hdc, selected ? Complement(info.crText) : info.crText);
        // Measuring can widen the rectangle beyond the cell for a long caption. The right edge is
        // then held at the inset, 96 in a 98-pixel cell, and the second call ends the text with an
        // ellipsis there.
        RECT calc = cap;
        ::DrawTextA(hdc, info.szText, -1, &calc, DT_CALCRECT | DT_NOPREFIX | DT_WORD_ELLIPSIS);
        calc.right = std::min<LONG>(calc.right, r.right - m_nImageInsetRight - m_nCaptionIndent);
        ::DrawTextA(hdc, info.szText, -1, &calc, DT_NOPREFIX | DT_WORD_ELLIPSIS);
        ::SetTextColor(hdc, oldText);
        ::SetBkMode(hdc, oldMode);
        if (oldFont)
            ::SelectObject(hdc, oldFont);
    }
    // The frame lies one pixel outside the caption area and is shown only while the control is
    // active.
    if ((pDraw->pItem->dwState & KEMIC_FOCUSED) && active) {
        RECT f = {cap.left - 1, cap.top - 1, cap.right + 1, cap.bottom + 1};
        COLORREF oldBk = ::SetBkColor(hdc, selected ? RGB(0, 0, 0) : RGB(255, 255, 255));
        COLORREF oldText = ::SetTextColor(hdc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
        ::DrawFocusRect(hdc, &f);
        ::SetTextColor(hdc, oldText);
        ::SetBkColor(hdc, oldBk);
    }
}
