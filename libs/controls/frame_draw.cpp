// CKemFrameWnd: the top-left block with the caption image and the
// system-command button, the border, and the caption band with the title
// and the caption buttons. Everything composite is drawn off-screen and
// copied in one transfer.
#include <kemuictl/frame.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "button_util.h"
#include "gdi_util.h"
#include <initializer_list>

namespace {

const int kBlockWidth = 225;     // border + the top-left block's 223
const int kBlockHeight = 86;     // border + its 84
const tagKemImageList kToolMenu = {nullptr, "KEMUIB_TOOLMENU", 42, 42};

// A polyline of end-exclusive segments.
void Lines(HDC dc, std::initializer_list<POINT> points)
{
    // The first point only sets the start, so the list must not be empty. LineTo leaves out its
    // end pixel: {1, 2} to {1, 4} colours rows 2 and 3.
    auto p = points.begin();
    ::MoveToEx(dc, p->x, p->y, nullptr);
    for (++p; p != points.end(); ++p)
        ::LineTo(dc, p->x, p->y);
}

}  // namespace

// An inactive frame overrides everything else. A pressed button looks pushed only while the
// pointer is on it; with the pointer away it gets 0, the plain state.
UINT CKemFrameWnd::StateOf(int part) const
{
    if (!m_bActive)
        return KEMSKIN_INACTIVE;
    if (m_nPressed == part)
        return m_nHot == part ? KEMSKIN_PUSHED : 0;
    return m_nHot == part ? KEMSKIN_HOT : 0;
}

void CKemFrameWnd::DrawCloseButton(CDC* pDC, BOOL active, CPoint offset)
{
    RECT r;
    if (!pDC || !GetItemRect(HTCLOSE, &r))
        return;
    // The rectangle is in window coordinates; the offset moves it into those of the target DC.
    // DrawCaption passes the negated corner of the band, as its bitmap starts there.
    OffsetRect(&r, offset.x, offset.y);
    KemDrawFrameCtrl(pDC->GetSafeHdc(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE | (active ? StateOf(HTCLOSE) : KEMSKIN_INACTIVE));
}

void CKemFrameWnd::DrawMaxButton(CDC* pDC, BOOL active, CPoint offset)
{
    RECT r;
    if (!pDC || !GetItemRect(HTMAXBUTTON, &r))
        return;
    OffsetRect(&r, offset.x, offset.y);
    // The same button restores a maximised window, so its picture follows the window state, as its
    // command does in OnMouse.
    UINT kind = IsZoomed() ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX;
    KemDrawFrameCtrl(pDC->GetSafeHdc(), &r, DFC_CAPTION, kind | (active ? StateOf(HTMAXBUTTON) : KEMSKIN_INACTIVE));
}

void CKemFrameWnd::DrawMinButton(CDC* pDC, BOOL active, CPoint offset)
{
    RECT r;
    if (!pDC || !GetItemRect(HTMINBUTTON, &r))
        return;
    OffsetRect(&r, offset.x, offset.y);
    KemDrawFrameCtrl(pDC->GetSafeHdc(), &r, DFC_CAPTION, DFCS_CAPTIONMIN | (active ? StateOf(HTMINBUTTON) : KEMSKIN_INACTIVE));
}

// Needs a DC whose origin is the window's corner. The off-screen block in DrawFrameOn starts
// there, so no offset is taken.
void CKemFrameWnd::DrawSystemButton(CDC* pDC)
{
    RECT r;
    if (!pDC || !GetItemRect(KEM_HTSYSTEMBUTTON, &r))
        return;
    HDC dc = pDC->GetSafeHdc();
    bool pushed = m_nPressed == KEM_HTSYSTEMBUTTON && m_nHot == KEM_HTSYSTEMBUTTON;
    bool hot = !pushed && m_nHot == KEM_HTSYSTEMBUTTON;
    bool bitmaps = false;
    for (HBITMAP b : m_hSysBitmaps)
        bitmaps = bitmaps || b;
    if (bitmaps) {
        // With own bitmaps the inactive picture is number 3, while the image strip below has no
        // separate one and uses column 0. A missing bitmap for the current state draws nothing.
        int state = !m_bActive ? 3 : pushed ? 2 : hot ? 1 : 0;
        if (HBITMAP b = m_hSysBitmaps[state])
            KemBitBlt(dc, r.left, r.top, b, SRCCOPY);
    } else {
        int column = !m_bActive ? 0 : pushed ? 2 : hot ? 1 : 0;
        KemDrawStatusImage(pDC, r.left, r.top, &kToolMenu, (int)m_nSysImage, column);
    }
    if (m_pszSysText) {
        // A text wider than the button (a translation) is drawn smaller, or
        // ends with an ellipsis, rather than cut at both sides; it keeps 2
        // pixels off each side, as a maximised frame's left edge lies
        // outside the screen.
        kem::FittedFont font(dc, m_pszSysText, 12, 0, r.right - r.left - 4);
        int oldMode = ::SetBkMode(dc, TRANSPARENT);
        COLORREF oldInk = ::SetTextColor(dc, RGB(255, 255, 255));
        RECT text = r;
        // Moves the text below the 42-pixel image: the rectangle's top goes from 3 to 45.
        OffsetRect(&text, 0, 42);
        ::DrawTextA(dc, m_pszSysText, -1, &text, DT_CENTER | DT_SINGLELINE | (font.fits() ? 0 : DT_END_ELLIPSIS));
        ::SetTextColor(dc, oldInk);
        ::SetBkMode(dc, oldMode);
    }
}

// Passing TRUE leaves the choice of state to StateOf, which still checks whether the frame is
// active. The zero offset means the DC must use window coordinates.
void CKemFrameWnd::DrawItemButton(CDC* pDC, UINT part)
{
    switch (part) {
    case HTMINBUTTON:
        DrawMinButton(pDC, TRUE, CPoint(0, 0));
        break;
    case HTMAXBUTTON:
        DrawMaxButton(pDC, TRUE, CPoint(0, 0));
        break;
    case HTCLOSE:
        DrawCloseButton(pDC, TRUE, CPoint(0, 0));
        break;
    case KEM_HTSYSTEMBUTTON:
        DrawSystemButton(pDC);
        break;
    default:
        break;
    }
}

// Called while the block is still off-screen, so anything an override draws on the DC is copied to
// the window with it.
void CKemFrameWnd::DrawFrameAfter(CDC*)
{
}

// Called after the block has been copied, so an override draws on top of the finished block.
void CKemFrameWnd::DrawFrameAfter2()
{
}

void CKemFrameWnd::DrawFrame()
{
    if (!m_hWnd)
        return;
    HDC window = ::GetWindowDC(m_hWnd);
    if (!window)
        return;
    DrawFrameOn(window);
    ::ReleaseDC(m_hWnd, window);
}

// Takes the DC from the caller so that WM_PRINTCLIENT can draw the same frame into another target.
void CKemFrameWnd::DrawFrameOn(HDC window)
{
    RECT w;
    GetWindowRect(&w);
    int W = w.right - w.left, H = w.bottom - w.top;
    CKemSkinEngine* skin = KemGetSkinEngine();
    kem::Offscreen block(kBlockWidth, kBlockHeight, window);
    // Without the bitmap or the skin only the block is left out; the strips and border lines below
    // are still drawn.
    if (block.ok() && skin) {
        CDC* dc = CDC::FromHandle(block.dc());
        RECT all = {0, 0, kBlockWidth, kBlockHeight};
        skin->DrawCaptionButton(dc, &all, 0, 0, 7, 0);
        skin->DrawCaptionImage(dc, 69, 14, m_hCaptionModule, m_pszCaptionName, (int)m_nCaptionImage);
        DrawSystemButton(dc);
        DrawFrameAfter(dc);
        ::BitBlt(window, 0, 0, kBlockWidth, kBlockHeight, block.dc(), 0, 0, SRCCOPY);
        DrawFrameAfter2();
    }
    // One-pixel strips of the background between the border and the view.
    const RECT strips[3] = {{2, 86, 3, H - 2}, {2, H - 3, W - 2, H - 2}, {W - 3, 86, W - 2, H - 2}};
    for (const RECT& s : strips) {
        tagKemBkGroundInfo info = {window, s, {0, 0}};
        SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    }
    // These values stand in if KemGetSysColor does not know the id.
    COLORREF black = 0, grey = RGB(150, 150, 150);
    KemGetSysColor(102, &black);
    KemGetSysColor(103, &grey);
    HPEN pen = ::CreatePen(PS_SOLID, 1, black);
    HGDIOBJ old = ::SelectObject(window, pen);
    Lines(window, {{4, 0}, {W - 4, 0}});
    Lines(window, {{W - 1, 4}, {W - 1, H - 4}});
    Lines(window, {{W - 2, 2}, {W - 2, H - 2}});
    Lines(window, {{0, 4}, {0, H - 4}});
    Lines(window, {{4, H - 1}, {W - 4, H - 1}});
    Lines(window, {{2, H - 2}, {W - 2, H - 2}});
    Lines(window, {{1, 2}, {1, 4}});
    Lines(window, {{2, 2}, {2, 4}});
    Lines(window, {{W - 4, 1}, {W - 3, 1}, {W - 3, 5}});
    Lines(window, {{1, H - 4}, {1, H - 2}});
    Lines(window, {{W - 5, H - 3}, {W - 3, H - 3}, {W - 3, H - 6}});
    // The new pen is selected before the black one is deleted, since a pen still selected into a
    // DC must not be deleted.
    HPEN light = ::CreatePen(PS_SOLID, 1, grey);
    ::SelectObject(window, light);
    ::DeleteObject(pen);
    Lines(window, {{4, 1}, {W - 4, 1}});
    Lines(window, {{1, 4}, {1, H - 4}});
    Lines(window, {{2, 4}, {2, 2}, {4, 2}});
    Lines(window, {{W - 5, 3}, {W - 3, 3}});
    Lines(window, {{2, H - 4}, {2, H - 3}, {3, H - 3}});
    ::SelectObject(window, old);
    ::DeleteObject(light);
}

// Draws the band, title and buttons into one bitmap and copies it in a single step, so a hover
// change does not flicker.
void CKemFrameWnd::DrawCaption(BOOL active)
{
    RECT band, minButton;
    if (!m_hWnd || !GetItemRect(HTCAPTION, &band) || !GetItemRect(HTMINBUTTON, &minButton))
        return;
    int bw = band.right - band.left, bh = band.bottom - band.top;
    // At a width of 227 or less nothing is left between the block and the right border.
    if (bw <= 0 || bh <= 0)
        return;
    HDC window = ::GetWindowDC(m_hWnd);
    if (!window)
        return;
    kem::Offscreen face(bw, bh, window);
    CKemSkinEngine* skin = KemGetSkinEngine();
    if (face.ok() && skin) {
        CDC* dc = CDC::FromHandle(face.dc());
        RECT all = {0, 0, bw, bh};
        skin->DrawCaption(dc, &all, active ? 0x1000 : 0x1003);
        char title[256] = {};
        ::GetWindowTextA(m_hWnd, title, sizeof title);
        CFont font;
        KemGetFont(&font, 16, 700, FALSE);
        // Falls back to the stock font if creation failed. The old font is selected again below,
        // before the local CFont is destroyed.
        HGDIOBJ oldFont = ::SelectObject(face.dc(), font.GetSafeHandle() ? font.GetSafeHandle()
                                                                          : ::GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA tm = {};
        ::GetTextMetricsA(face.dc(), &tm);
        ::SetBkMode(face.dc(), TRANSPARENT);
        ::SetTextColor(face.dc(), active ? RGB(255, 255, 255) : RGB(0x40, 0x40, 0x40));
        // Relative to the band, the title runs from 48 to the minimise button; at a window width
        // of 800 that is 719 - 225 = 494. Subtracting the internal leading places the letters
        // themselves: with a band height of 22 and a leading of 3, the top is 1 + 2 - 3 = 0.
        RECT text = {48, (bh - 20) / 2 + 2 - tm.tmInternalLeading, minButton.left - band.left, 24};
        ::DrawTextA(face.dc(), title, -1, &text, DT_NOPREFIX | DT_END_ELLIPSIS | DT_NOCLIP);
        ::SelectObject(face.dc(), oldFont);
        // At a window width of 800 the close button moves from (771, 3) to (546, 1) inside the
        // bitmap.
        CPoint offset(-band.left, -band.top);
        DrawCloseButton(dc, active, offset);
        DrawMaxButton(dc, active, offset);
        DrawMinButton(dc, active, offset);
        ::BitBlt(window, band.left, band.top, bw, bh, face.dc(), 0, 0, SRCCOPY);
    }
    ::ReleaseDC(m_hWnd, window);
}
