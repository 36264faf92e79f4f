// The edit view's display: painting, scroll bars, scrolling, zoom commands
// and tools, mouse dispatch, the ants timer, keys and the messages to an
// open filter pane. Selections: selection.cpp; text: text.cpp.
#include "editview.h"
#include "peframe.h"
#include <errorbox.h>
#include <kemuictl/draw.h>
#include <algorithm>

namespace {

// Runs the base class's handler and, if that declines, DefWindowProc, and hands back the result,
// so that OnWndMsg can put its own work before or after the standard one. The qualified call skips
// virtual dispatch; a plain one would land in the view's own OnWndMsg again.
template <class Base, class Self>
LRESULT BaseHandling(Self* self, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!self->Base::OnWndMsg(message, wParam, lParam, &result))
        result = self->DefWindowProc(message, wParam, lParam);
    return result;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

HCURSOR ViewCursor(HINSTANCE module, const char* name)
{
    HCURSOR c = module ? ::LoadCursorA(module, name) : nullptr;
    return c ? c : ::LoadCursor(nullptr, IDC_CROSS);
}

}  // namespace

BYTE CPEEditView::AntsRow(int row)
{
    // Four black, four white, each row the one above turned left by one.
    BYTE top = 0xF0;
    // Row 1 shifts 0xF0 to 0x1E0, adds the bit that fell out, 0xF0 >> 7 = 1, and keeps the low
    // byte 0xE1. For n = 0 the right shift by 8 gives 0, so row 0 stays 0xF0. The mask makes the
    // pattern repeat every eight rows.
    int n = row & 7;
    return (BYTE)((top << n) | (top >> (8 - n)));
}

CPEEditView::CPEEditView()
    : m_hResource(nullptr), m_nTimer(0), m_dwAnimate(0), m_nInterval(150), m_dwLastTick(0), m_hImage(nullptr),
      m_bSharedImage(FALSE),
      m_hZoomCache(nullptr), m_hFloatCache(nullptr), m_hPaneSel(nullptr), m_dwPaint(0xFFFF), m_bSuppress(FALSE),
      m_bTextMode(FALSE), m_pFloating(nullptr), m_node(nullptr), m_bDragging(FALSE), m_nPressKeys(0),
      m_bMoved(FALSE), m_bMoveStarted(FALSE), m_dwToolMode(PE_TOOL_NONE), m_pfnHook(nullptr), m_lHookData(0),
      m_pHistory(nullptr), m_pFrame(nullptr), m_nPoints(0), m_nAntsPhase(0), m_nHandle(-2), m_nTextDrag(0),
      m_fAspect(1.0f), m_bPolygonOpen(FALSE)
{
    SetRectEmpty(&m_rcFloat);
    SetRectEmpty(&m_rcBand);
    SetRectEmpty(&m_rcLastFocus);
    m_ptPress = m_ptLast = POINT{0, 0};
    // Lies outside the 16-bit range of mouse coordinates, so that OnMouseMove does not drop the
    // first move as a repeat.
    m_ptLastMove = POINT{-100000, -100000};
}

CPEEditView::~CPEEditView()
{
    ReleaseBitmaps();
    DeleteFloatingObject(FALSE);
    if (m_hPaneSel)
        ::DeleteObject(m_hPaneSel);
}

void CPEEditView::Initialize(HINSTANCE hResource, CPEFrameWnd* pFrame, CEditHistory* pHistory)
{
    m_hResource = hResource;
    m_pFrame = pFrame;
    m_pHistory = pHistory;
    if (m_hWnd)
        SetFocus();
}

RECT CPEEditView::InnerBox() const
{
    RECT r = {0, 0, 0, 0};
    if (m_rgnInside.GetSafeHandle())
        m_rgnInside.GetRgnBox(&r);
    return r;
}

void CPEEditView::ReleaseBitmaps()
{
    DropImage();
    for (HBITMAP* b : {&m_hZoomCache, &m_hFloatCache})
        if (*b) {
            ::DeleteObject(*b);
            *b = nullptr;
        }
}

void CPEEditView::DropImage()
{
    // A shared bitmap belongs to the history and is only forgotten; one taken through SetImage is
    // owned and deleted.
    if (m_hImage && !m_bSharedImage)
        ::DeleteObject(m_hImage);
    m_hImage = nullptr;
    m_bSharedImage = FALSE;
}

// The history could not give a picture: the error, then the editor closes.
void CPEEditView::Fail()
{
    // Read before any other call can overwrite it.
    DWORD error = GetLastError();
    CWnd* owner = m_pFrame && m_pFrame->GetSafeHwnd() ? (CWnd*)m_pFrame : (CWnd*)this;
    ShowErrorMessage(owner, nullptr, error, (UINT)-1);
    if (m_pFrame && m_pFrame->GetSafeHwnd())
        m_pFrame->CloseEditor();
}

void CPEEditView::InvalidateInner(BOOL bErase, DWORD flags)
{
    // Selects the layers of the next OnPaint: 1 floating object, 2 selection, 4 tracking, 8 text
    // frame. The value replaces an earlier one rather than adding to it, and OnPaint sets it back
    // to all layers.
    m_dwPaint = flags;
    if (m_hWnd && m_rgnInside.GetSafeHandle())
        ::InvalidateRgn(m_hWnd, (HRGN)m_rgnInside.GetSafeHandle(), bErase);
}

void CPEEditView::RepaintView()
{
    InvalidateInner(TRUE, 0xFFFF);
    if (m_hWnd)
        UpdateWindow();
}

void CPEEditView::EnableUndo(BOOL bEnable)
{
    if (m_pFrame && m_pFrame->GetToolWnd())
        m_pFrame->GetToolWnd()->EnableUndo(bEnable);
}

void CPEEditView::EnableRedo(BOOL bEnable)
{
    if (m_pFrame && m_pFrame->GetToolWnd())
        m_pFrame->GetToolWnd()->EnableRedo(bEnable);
}

int CPEEditView::SetImage(HBITMAP hImage, BOOL bRedraw)
{
    return ShowPicture(hImage, bRedraw, FALSE);
}

int CPEEditView::ShowImage(HBITMAP hImage, BOOL bRedraw)
{
    return ShowPicture(hImage, bRedraw, TRUE);
}

int CPEEditView::ShowPicture(HBITMAP hImage, BOOL bRedraw, BOOL bShared)
{
    if (!hImage) {
        Fail();
        return 0;
    }
    // The history's picture shown already: its pixels are on screen, only
    // what lay over them goes.
    const BOOL again = bShared && hImage == m_hImage && m_bSharedImage;
    // Both sizes are taken now because ReleaseBitmaps deletes an owned old picture.
    BITMAP before = {}, after = {};
    if (m_hImage)
        ::GetObject(m_hImage, sizeof before, &before);
    ::GetObject(hImage, sizeof after, &after);
    ReleaseBitmaps();
    ClearSelection();
    DeleteFloatingObject(FALSE);
    m_hImage = hImage;
    m_bSharedImage = bShared;
    if (!again) {
        // A picture of unchanged size keeps zoom and scroll position, as after the undo of a
        // colour change; a new size, or no zoom yet, leads to a fit with margins.
        if (m_geometry.GetZoom() == 0.0f || before.bmWidth != after.bmWidth || before.bmHeight != after.bmHeight) {
            RECT box = InnerBox();
            m_geometry.SetImageAndView(hImage, &box, 11);
        }
        if (m_pFrame && m_pFrame->GetSafeHwnd())
            m_pFrame->UpdateCaption(m_geometry.GetZoom());
        UpdateScrollBars();
        UpdateScrollBars();
    }
    if (bRedraw) {
        InvalidateInner(TRUE, 0xFFFF);
        if (m_hWnd)
            UpdateWindow();
        NotifyUpdate();
    }
    // The low word holds the tool and stays; the state bits of an action on the old picture go.
    m_dwToolMode &= 0xFFFF;
    return 1;
}

// Ends the loan of a history picture: if the view is showing exactly this bitmap, it changes to a
// copy of its own or to none. Other handles and owned pictures are left alone. The cleared flag
// makes DropImage delete the copy later.
void CPEEditView::LoseImage(HBITMAP hImage, BOOL bKeepShown)
{
    if (!hImage || hImage != m_hImage || !m_bSharedImage)
        return;
    m_hImage = bKeepShown ? DibDuplicate(hImage) : nullptr;
    m_bSharedImage = FALSE;
}

DWORD CPEEditView::SetToolMode(DWORD mode)
{
    DWORD old = m_dwToolMode;
    m_dwToolMode = mode;
    // NotifyMode may call back into SetToolMode with the pane's own choice, so the tool window is
    // given the member and not the argument.
    if (mode != old)
        NotifyMode();
    if (m_pFrame && m_pFrame->GetToolWnd())
        m_pFrame->GetToolWnd()->CheckToolMode(m_dwToolMode);
    return old;
}

void CPEEditView::SetFilterPane(CWnd* pPane, DWORD dwFlags)
{
    CRoundCtrlWnd::SetFilterPane(pPane, dwFlags & 0xFFFF0000);
}

void CPEEditView::SetPaintHook(FLTPAINTHOOKPROC pfnHook, LONG_PTR lData, BOOL bSuppress)
{
    m_pfnHook = pfnHook;
    m_lHookData = lData;
    m_bSuppress = bSuppress;
}

// --- painting --------------------------------------------------------------------------

void CPEEditView::OnEraseBkgnd(HDC hdc)
{
    RECT frame, visible;
    m_geometry.GetFrameRect(&frame);
    m_geometry.GetVisibleImageRect(&visible);
    // While a floating object has its cached bitmap, the selected area is clipped out and the
    // picture is painted only around it; the object itself comes with layer 1 in OnPaint.
    if (m_rgnViewSel.GetSafeHandle() && m_pFloating && m_hFloatCache) {
        HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(clip, (HRGN)m_rgnInside.GetSafeHandle(), (HRGN)m_rgnViewSel.GetSafeHandle(), RGN_DIFF);
        ::SelectClipRgn(hdc, clip);
        ::DeleteObject(clip);
    } else {
        ::SelectClipRgn(hdc, nullptr);
    }
    DIBSECTION ds;
    if (m_hZoomCache) {
        HDC mem = ::CreateCompatibleDC(hdc);
        HGDIOBJ old = ::SelectObject(mem, m_hZoomCache);
        BITMAP bm;
        ::GetObject(m_hZoomCache, sizeof bm, &bm);
        ::BitBlt(hdc, frame.left, frame.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
    } else if (DibGetSection(m_hImage, &ds)) {
        ::SetStretchBltMode(hdc, COLORONCOLOR);
        // The source row is counted from the bottom, as in a bottom-up bitmap: with a height of
        // 1000 and a visible part ending at row 300 it starts at 700.
        StretchDIBitsBanded(hdc, frame.left, frame.top, Width(frame), Height(frame), visible.left,
                            ds.dsBm.bmHeight - visible.bottom, Width(visible), Height(visible), ds.dsBm.bmBits,
                            (BITMAPINFO*)&ds.dsBmih, DIB_RGB_COLORS, SRCCOPY);
    }
    RECT box = InnerBox();
    // Only the area around the frame is filled black. Filling the whole inner area would paint
    // over the picture just drawn.
    if (!EqualRect(&frame, &box) && m_rgnInside.GetSafeHandle()) {
        HRGN rest = ::CreateRectRgnIndirect(&frame);
        ::CombineRgn(rest, (HRGN)m_rgnInside.GetSafeHandle(), rest, RGN_DIFF);
        ::FillRgn(hdc, rest, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        ::DeleteObject(rest);
    }
    // The erase has wiped the last XOR outline off the screen. Its record must go too, since a
    // second XOR would draw the outline instead of removing it.
    m_rgnLastXor.DeleteObject();
    m_lastPath.clear();
    // BeginPaint sends the erase message from within OnPaint, before the layer bits are tested, so
    // the floating object is drawn again over the fresh background in the same pass.
    m_dwPaint |= 1;
    if (m_pfnHook) {
        ::SelectClipRgn(hdc, m_rgnViewSel.GetSafeHandle() ? (HRGN)m_rgnViewSel.GetSafeHandle() : nullptr);
        m_pfnHook(CDC::FromHandle(hdc), 0x1000000, frame, visible, m_lHookData);
    }
    ::SelectClipRgn(hdc, nullptr);
    EraseBorder(hdc);
}

void CPEEditView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    if (m_rgnInside.GetSafeHandle())
        ::SelectClipRgn(hdc, (HRGN)m_rgnInside.GetSafeHandle());
    // Suppression drops the selection, tracking and text frame layers but leaves the floating
    // object.
    if (m_bSuppress)
        m_dwPaint &= ~0xEu;
    if (m_dwPaint & 1)
        DrawFloatingCache(hdc);
    // The layers go from bottom to top: floating object, selection, text frame, tracking. Bit
    // 0x20000 asks for the XOR outline in place of the ants.
    if (m_dwPaint & 2) {
        if (m_dwPaint & 0x20000)
            DrawSelectionXor(hdc);
        else
            DrawAnts(hdc);
    }
    if (m_dwPaint & 8)
        DrawTextFrame(hdc);
    if (m_dwPaint & 4)
        DrawTracking(hdc);
    ::GdiFlush();
    if (m_pfnHook) {
        RECT frame, visible;
        m_geometry.GetFrameRect(&frame);
        m_geometry.GetVisibleImageRect(&visible);
        if (m_rgnInside.GetSafeHandle())
            ::SelectClipRgn(hdc, (HRGN)m_rgnInside.GetSafeHandle());
        m_pfnHook(CDC::FromHandle(hdc), (int)m_dwPaint, frame, visible, m_lHookData);
    }
    // Back to all layers, so that a paint the system asks for, say after another window moved
    // away, draws everything.
    m_dwPaint = 0xFFFF;
    ::EndPaint(m_hWnd, &ps);
}

// --- scroll bars and scrolling ---------------------------------------------------------

void CPEEditView::UpdateScrollBars()
{
    if (!m_hWnd)
        return;
    RECT s, v;
    m_geometry.GetScaledImageRect(&s);
    m_geometry.GetVisibleScaledRect(&v);
    for (int bar = SB_HORZ; bar <= SB_VERT; ++bar) {
        int sl = bar == SB_HORZ ? Width(s) : Height(s);
        int vl = bar == SB_HORZ ? Width(v) : Height(v);
        SCROLLINFO info = {sizeof info};
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
        if (sl > vl) {
            info.nMin = 0;
            // The range is the hidden length and not the picture's: 4000 scaled pixels with 1000
            // visible scroll from 0 to 3000, and a page of 750 keeps a quarter of the old view on
            // screen.
            info.nMax = sl - vl;
            info.nPage = (UINT)(vl * 0.75);
            info.nPos = std::min<int>(bar == SB_HORZ ? v.left : v.top, info.nMax);
            KemScrollBarSetInfo(bar, &info, TRUE);
            KemScrollBarEnable(bar, ESB_ENABLE_BOTH);
            KemScrollBarShow(bar, TRUE);
        } else {
            KemScrollBarSetInfo(bar, &info, FALSE);
            KemScrollBarShow(bar, FALSE);
        }
    }
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE);
}

int CPEEditView::ScrollPos(int bar, int code, int track)
{
    SCROLLINFO info = {sizeof info, SIF_ALL};
    KemScrollBarGetInfo(bar, &info);
    // One line is one picture pixel on screen, roughly rounded up: 1 at zoom 0.125, 2 at 1.41, 3
    // at 3.
    int line = (int)(m_geometry.GetZoom() + 0.9f);
    int pos = info.nPos;
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= (int)info.nPage; break;
    case SB_PAGEDOWN: pos += (int)info.nPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = track; break;
    case SB_TOP: pos = info.nMin; break;
    case SB_BOTTOM: pos = info.nMax; break;
    default: break;
    }
    return std::max(info.nMin, std::min(info.nMax, pos));
}

void CPEEditView::OnScroll(int bar, int code, int track)
{
    SCROLLINFO info = {sizeof info, SIF_ALL};
    KemScrollBarGetInfo(bar, &info);
    int pos = ScrollPos(bar, code, track);
    POINT delta = {bar == SB_HORZ ? pos - info.nPos : 0, bar == SB_VERT ? pos - info.nPos : 0};
    ScrollBy(delta);
    KemScrollBarSetPos(bar, pos, TRUE);
    // ScrollBy repaints only what the movement uncovers; the end of the scroll brings one full
    // repaint.
    if (code == SB_ENDSCROLL)
        RepaintView();
}

// Moves the pixels already on screen and repaints just the uncovered strips. Geometry, selection,
// floating rectangle and window contents must all move by the same amount, so the order matters:
// pending painting first, then the limiting in Scroll, then everything else by the delta it
// returns.
void CPEEditView::ScrollBy(POINT delta)
{
    DWORD animate = m_dwAnimate;
    // Keeps OnTimer from drawing ants until the movement is complete; the old state comes back at
    // the end.
    m_dwAnimate = 0;
    UpdateWindow();
    // Scroll shortens delta at the picture's edges. The rest uses the shortened value, with the
    // sign reversed because the content moves left when the view moves right.
    m_geometry.Scroll(&delta);
    if (m_rgnViewSel.GetSafeHandle())
        m_rgnViewSel.OffsetRgn(-delta.x, -delta.y);
    OffsetRect(&m_rcFloat, -delta.x, -delta.y);
    NotifyFrameChange();
    RECT r = InnerBox();
    InflateRect(&r, -4, -4);
    m_dwPaint = 0x4FFFF;
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INTERNALPAINT);
    HRGN uncovered = ::CreateRectRgn(0, 0, 0, 0);
    ::ScrollWindowEx(m_hWnd, -delta.x, -delta.y, &r, &r, uncovered, nullptr, 0);
    ::InvalidateRgn(m_hWnd, uncovered, TRUE);
    // The inner area outside the scrolled rectangle, a border of about 4 pixels, did not move and
    // is painted anew.
    HRGN rest = ::CreateRectRgnIndirect(&r);
    if (m_rgnInside.GetSafeHandle())
        ::CombineRgn(rest, (HRGN)m_rgnInside.GetSafeHandle(), rest, RGN_DIFF);
    ::InvalidateRgn(m_hWnd, rest, TRUE);
    ::DeleteObject(rest);
    ::DeleteObject(uncovered);
    UpdateWindow();
    m_dwAnimate = animate;
}

void CPEEditView::ScrollTo(int code, int x, int y)
{
    SCROLLINFO h = {sizeof h, SIF_ALL}, v = {sizeof v, SIF_ALL};
    KemScrollBarGetInfo(SB_HORZ, &h);
    KemScrollBarGetInfo(SB_VERT, &v);
    int nx = ScrollPos(SB_HORZ, code, x), ny = ScrollPos(SB_VERT, code, y);
    ScrollBy(POINT{nx - h.nPos, ny - v.nPos});
    KemScrollBarSetPos(SB_HORZ, nx, TRUE);
    KemScrollBarSetPos(SB_VERT, ny, TRUE);
}

// --- zoom ------------------------------------------------------------------------------

RECT CPEEditView::ComputeViewRect()
{
    // Predicts the inner box as it will be once UpdateScrollBars has shown or hidden the bars for
    // the current zoom. A bar about to go gives its strip back to the box, one about to come takes
    // it away.
    RECT box = InnerBox(), s, v;
    m_geometry.GetScaledImageRect(&s);
    m_geometry.GetVisibleScaledRect(&v);
    CKemScrollBar* hbar = GetBar(SB_HORZ);
    CKemScrollBar* vbar = GetBar(SB_VERT);
    bool hShown = hbar && hbar->IsShown(), vShown = vbar && vbar->IsShown();
    bool wholeWidth = Width(v) >= Width(s), wholeHeight = Height(v) >= Height(s);
    if (wholeWidth && hShown)
        box.bottom += KemGetSystemMetrics(3);
    else if (!wholeWidth && !hShown)
        box.bottom -= KemGetSystemMetrics(3);
    if (wholeHeight && vShown)
        box.right += KemGetSystemMetrics(2);
    else if (!wholeHeight && !vShown)
        box.right -= KemGetSystemMetrics(2);
    return box;
}

// To be called after a change of the zoom factor. Old painting is finished, the selection and text
// region are brought to the new scale, and the two caches, which hold pixels of the old scale, are
// dropped before the floating one is rebuilt and the pane and the screen follow.
void CPEEditView::AfterZoom()
{
    m_dwAnimate = 0;
    UpdateWindow();
    UpdateViewSelection();
    SyncTextRegion();
    UpdateScrollBars();
    if (m_hZoomCache) {
        ::DeleteObject(m_hZoomCache);
        m_hZoomCache = nullptr;
    }
    if (m_hFloatCache) {
        ::DeleteObject(m_hFloatCache);
        m_hFloatCache = nullptr;
    }
    RebuildFloatingCache();
    NotifyPane();
    RepaintView();
    m_dwAnimate = 1;
    if (m_pFrame)
        m_pFrame->UpdateCaption(m_geometry.GetZoom());
}

void CPEEditView::OnZoomCommand(UINT id)
{
    if (!m_hImage)
        return;
    // The first fit shows whether bars will vanish, the second uses the box that results. At
    // actual size the factor does not depend on the view, so setting the rectangle with bReapply
    // is enough.
    if (id == ID_PE_FIT) {
        m_geometry.ApplyZoomType(11);
        RECT r = ComputeViewRect();
        m_geometry.SetViewRect(&r, FALSE);
        m_geometry.ApplyZoomType(11);
    } else {
        m_geometry.ApplyZoomType(10);
        RECT r = ComputeViewRect();
        m_geometry.SetViewRect(&r, TRUE);
    }
    AfterZoom();
}

// Scrolls the geometry so that a picture point lies at the centre of the
// visible part, as far as the edges allow.
void CPEEditView::CenterOn(POINT imagePt)
{
    RECT v;
    m_geometry.GetVisibleScaledRect(&v);
    POINT scaled = imagePt;
    m_geometry.ImageToScaled(&scaled);
    POINT delta = {scaled.x - (v.left + v.right) / 2, scaled.y - (v.top + v.bottom) / 2};
    m_geometry.Scroll(&delta);
}

void CPEEditView::ZoomInDown(POINT)
{
    // An empty band at the release is what ZoomInUp takes for a plain click.
    SetRectEmpty(&m_rcBand);
}

void CPEEditView::ZoomInMove(POINT pt)
{
    RECT frame;
    m_geometry.GetFrameRect(&frame);
    // Sorting the coordinates lets the drag go in any direction. The band is cut to the frame, and
    // only the tracking layer is painted, without erasing.
    RECT band = {std::min(m_ptPress.x, pt.x), std::min(m_ptPress.y, pt.y), std::max(m_ptPress.x, pt.x),
                 std::max(m_ptPress.y, pt.y)};
    IntersectRect(&m_rcBand, &band, &frame);
    InvalidateInner(FALSE, 4);
    UpdateWindow();
}

void CPEEditView::ZoomInUp(POINT pt)
{
    ReleaseCapture();
    RECT s, v;
    if (IsRectEmpty(&m_rcBand)) {
        // Converted before ZoomIn, because the conversion uses the zoom at which the user clicked.
        POINT p = pt;
        m_geometry.ViewToImage(&p);
        m_geometry.ZoomIn();
        m_geometry.GetScaledImageRect(&s);
        m_geometry.GetVisibleScaledRect(&v);
        if (!EqualRect(&s, &v))
            CenterOn(p);
    } else {
        RECT box = InnerBox();
        float z = m_geometry.GetZoom();
        // The smaller ratio keeps the whole band in view: a 200 x 100 band in an 800 x 600 box at
        // zoom 1 gives 4 and 6, so 4 is used, unless the top step is lower.
        float zoom = std::min(m_geometry.GetMaxZoom(),
                              std::min(z * ((float)Width(box) / Width(m_rcBand)),
                                       z * ((float)Height(box) / Height(m_rcBand))));
        POINT c = {(m_rcBand.left + m_rcBand.right) / 2, (m_rcBand.top + m_rcBand.bottom) / 2};
        m_geometry.ViewToImage(&c);
        m_geometry.SetZoom(zoom);
        CenterOn(c);
    }
    SetRectEmpty(&m_rcBand);
    SetRectEmpty(&m_rcLastFocus);
    AfterZoom();
    if (m_geometry.GetZoom() >= m_geometry.GetMaxZoom())
        ::SetCursor(ViewCursor(m_hResource, "IDC_CURSOR_ZOOM"));
}

void CPEEditView::ZoomOutDown(POINT pt)
{
    if (m_geometry.GetZoom() > m_geometry.GetMinZoom()) {
        RECT frame;
        m_geometry.GetFrameRect(&frame);
        // The clicked point is brought to the middle first; ZoomOut then keeps that middle as far
        // as the picture's edges allow.
        POINT delta = {pt.x - (frame.left + frame.right) / 2, pt.y - (frame.top + frame.bottom) / 2};
        m_geometry.Scroll(&delta);
        m_geometry.ZoomOut();
        AfterZoom();
    }
    if (m_geometry.GetZoom() <= m_geometry.GetMinZoom())
        ::SetCursor(ViewCursor(m_hResource, "IDC_CURSOR_ZOOM"));
}

void CPEEditView::ScrollMove(POINT pt)
{
    // With a further move waiting and no button message, this one is skipped. m_ptLast stays as it
    // was, so the later move covers the whole distance.
    DWORD queued = HIWORD(::GetQueueStatus(QS_MOUSEMOVE | QS_MOUSEBUTTON));
    if ((queued & QS_MOUSEMOVE) && !(queued & QS_MOUSEBUTTON))
        return;
    SCROLLINFO h = {sizeof h, SIF_ALL}, v = {sizeof v, SIF_ALL};
    KemScrollBarGetInfo(SB_HORZ, &h);
    KemScrollBarGetInfo(SB_VERT, &v);
    if (h.nMax > h.nMin || v.nMax > v.nMin)
        ScrollTo(SB_THUMBTRACK, h.nPos + (m_ptLast.x - pt.x), v.nPos + (m_ptLast.y - pt.y));
    m_ptLast = pt;
}

// --- mouse -----------------------------------------------------------------------------

LPARAM CPEEditView::ImagePointParam(POINT pt) const
{
    // Packs the picture point into two 16-bit halves, the form of a mouse message's lParam. A
    // point left of or above the picture can be negative, so the receiver has to read signed
    // halves.
    POINT p = pt;
    m_geometry.ViewToImage(&p);
    return MAKELPARAM((WORD)p.x, (WORD)p.y);
}

void CPEEditView::SendToPane(UINT message, WPARAM wParam, LPARAM lParam, DWORD flag)
{
    if (m_pFilterPane && m_pFilterPane->GetSafeHwnd() && (flag == 0 || (m_dwPaneFlags & flag)))
        m_pFilterPane->SendMessage(message, wParam, lParam);
}

void CPEEditView::SetCursorFor(POINT pt)
{
    RECT frame, s, v;
    m_geometry.GetFrameRect(&frame);
    bool over = PtInRect(&frame, pt) != 0;
    DWORD tool = m_dwToolMode & 0xFFFF;
    const char* name = nullptr;
    switch (tool) {
    case PE_TOOL_ZOOMIN:
        if (over)
            name = m_geometry.GetZoom() < m_geometry.GetMaxZoom() ? "IDC_CURSOR_ZOOMIN" : "IDC_CURSOR_ZOOM";
        break;
    case PE_TOOL_ZOOMOUT:
        if (over)
            name = m_geometry.GetZoom() > m_geometry.GetMinZoom() ? "IDC_CURSOR_ZOOMOUT" : "IDC_CURSOR_ZOOM";
        break;
    case PE_TOOL_SCROLL:
        m_geometry.GetScaledImageRect(&s);
        m_geometry.GetVisibleScaledRect(&v);
        if (over && !EqualRect(&s, &v))
            name = "IDC_CURSOR_SCROLL";
        break;
    case PE_TOOL_RECT:
    case PE_TOOL_ELLIPSE:
    case PE_TOOL_POLYGON:
    case PE_TOOL_LASSO:
        if (m_rgnInside.GetSafeHandle() && m_rgnInside.PtInRegion(pt))
            name = "IDC_CURSOR_CROSS";
        break;
    }
    ::SetCursor(name ? ViewCursor(m_hResource, name) : ::LoadCursor(nullptr, IDC_ARROW));
}

void CPEEditView::OnLButtonDown(UINT keys, POINT pt)
{
    SetFocus();
    m_dwAnimate = 0;
    SendToPane(WM_FLT_VIEWLBUTTONDOWN, keys, ImagePointParam(pt), PLGFLT_FLAG_WANTMOUSE);
    // With the mouse given to the pane, a drag may also start outside the picture. Otherwise a
    // press counts only inside both the inner area and the frame.
    if (!(m_dwToolMode & PE_STATE_PANEMOUSE)) {
        RECT frame;
        m_geometry.GetFrameRect(&frame);
        if (!m_hImage || !m_rgnInside.GetSafeHandle() || !m_rgnInside.PtInRegion(pt) || !PtInRect(&frame, pt)) {
            m_dwAnimate = 1;
            return;
        }
    }
    m_ptPress = m_ptLast = pt;
    m_bDragging = TRUE;
    m_bMoved = FALSE;
    SetCapture();
    DWORD tool = m_dwToolMode & 0xFFFF;
    bool selecting = tool >= PE_TOOL_RECT && tool <= PE_TOOL_LASSO;
    // Text takes the press before the selection does. While a polygon is open, a press inside the
    // selection is not taken as the start of a move.
    if (tool == PE_TOOL_NONE || selecting) {
        if (HitTestText(pt))
            m_dwToolMode |= PE_STATE_TEXT;
        else if (selecting && !m_bPolygonOpen && PtInSelection(pt))
            m_dwToolMode |= PE_STATE_SELECTION;
    }
    if (m_dwToolMode & PE_STATE_PANEMOUSE)
        return;
    if (m_dwToolMode & PE_STATE_TEXT) {
        TextHandleDown(pt);
        return;
    }
    if (selecting) {
        if (m_dwToolMode & PE_STATE_SELECTION)
            MoveDown(pt);
        else
            SelectDown(pt);
        return;
    }
    // A return from this switch leaves the capture and m_bDragging in place for a drag; a break
    // falls to the end, where both are cleared since the press is finished.
    switch (tool) {
    case PE_TOOL_ZOOMIN:
        if (m_geometry.GetZoom() < m_geometry.GetMaxZoom()) {
            ZoomInDown(pt);
            return;
        }
        break;
    case PE_TOOL_SCROLL: {
        RECT s, v;
        m_geometry.GetScaledImageRect(&s);
        m_geometry.GetVisibleScaledRect(&v);
        if (!EqualRect(&s, &v))
            return;
        break;
    }
    case PE_TOOL_ZOOMOUT:
        ZoomOutDown(pt);
        break;
    case PE_TOOL_NONE:
        // A press beside a floating text merges it into the picture.
        if (m_bTextMode && m_pHistory) {
            ClearSelection();
            ReleaseBitmaps();
            if (!m_pHistory->AddEmpty())
                ReloadImage();
            m_node = nullptr;
        }
        break;
    }
    m_bDragging = FALSE;
    ReleaseCapture();
}

void CPEEditView::OnMouseMove(UINT keys, POINT pt)
{
    if (pt.x == m_ptLastMove.x && pt.y == m_ptLastMove.y)
        return;
    m_ptLastMove = pt;
    SendToPane(WM_FLT_VIEWMOUSEMOVE, keys, ImagePointParam(pt), PLGFLT_FLAG_WANTMOUSE);
    DWORD tool = m_dwToolMode & 0xFFFF;
    bool selecting = tool >= PE_TOOL_RECT && tool <= PE_TOOL_LASSO;
    // Hovering decides the state bits anew. During a drag they stay frozen, so an action begun on
    // the text or the selection keeps going when the pointer leaves it.
    if (!m_bDragging && (tool == PE_TOOL_NONE || selecting)) {
        m_dwToolMode &= ~(DWORD)(PE_STATE_TEXT | PE_STATE_SELECTION);
        if (HitTestText(pt))
            m_dwToolMode |= PE_STATE_TEXT;
        else if (selecting && !m_bPolygonOpen && PtInSelection(pt))
            m_dwToolMode |= PE_STATE_SELECTION;
    }
    if (m_dwToolMode & PE_STATE_PANEMOUSE) {
    } else if (m_dwToolMode & PE_STATE_TEXT) {
        TextHandleMove(pt);
    } else if (selecting && (m_dwToolMode & PE_STATE_SELECTION)) {
        if (m_bDragging)
            MoveDrag(pt);
        else
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
    } else if (selecting) {
        SetCursorFor(pt);
        SelectMove(pt);
    } else {
        SetCursorFor(pt);
        if (m_bDragging && tool == PE_TOOL_ZOOMIN)
            ZoomInMove(pt);
        else if (m_bDragging && tool == PE_TOOL_SCROLL)
            ScrollMove(pt);
    }
    if (m_bDragging)
        m_bMoved = TRUE;
}

void CPEEditView::OnLButtonUp(UINT keys, POINT pt)
{
    SendToPane(WM_FLT_VIEWLBUTTONUP, keys, ImagePointParam(pt), PLGFLT_FLAG_WANTMOUSE);
    DWORD tool = m_dwToolMode & 0xFFFF;
    bool selecting = tool >= PE_TOOL_RECT && tool <= PE_TOOL_LASSO;
    // An open polygon lives on between clicks, so its release is handled even without a drag. In
    // other cases without a drag, the capture is let go only if this window holds it and the pane
    // has not been given the mouse.
    if (!m_bDragging && !(selecting && m_bPolygonOpen)) {
        if (::GetCapture() == m_hWnd && !(m_dwToolMode & PE_STATE_PANEMOUSE))
            ReleaseCapture();
    } else if (m_dwToolMode & PE_STATE_PANEMOUSE) {
        ReleaseCapture();
    } else if (m_dwToolMode & PE_STATE_TEXT) {
        TextHandleUp(pt);
    } else if (selecting && (m_dwToolMode & PE_STATE_SELECTION)) {
        MoveUp(pt);
    } else if (selecting) {
        SelectUp(pt);
    } else if (tool == PE_TOOL_ZOOMIN && m_bDragging) {
        ZoomInUp(pt);
    } else {
        ReleaseCapture();
    }
    m_dwAnimate = 1;
    m_bDragging = FALSE;
    m_bMoved = FALSE;
}

void CPEEditView::OnLButtonDblClk(UINT keys, POINT pt)
{
    SendToPane(WM_FLT_VIEWLBUTTONDBLCLK, keys, ImagePointParam(pt), PLGFLT_FLAG_WANTMOUSE);
    if (m_bPolygonOpen)
        ClosePolygon(pt);
}

// --- timer, size, keys -----------------------------------------------------------------

void CPEEditView::StopAnts()
{
    if (m_nTimer)
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

void CPEEditView::StartAnts()
{
    m_nTimer = SetTimer(PE_ANTS_TIMER, m_nInterval, nullptr);
    m_dwLastTick = ::GetTickCount();
}

void CPEEditView::OnTimer()
{
    DWORD now = ::GetTickCount();
    if (m_pFrame && m_pFrame->GetToolWnd()) {
        CPEToolWnd* tools = m_pFrame->GetToolWnd();
        if (::OpenClipboard(m_hWnd)) {
            tools->EnablePaste(::IsClipboardFormatAvailable(CF_BITMAP));
            ::CloseClipboard();
        }
        BOOL selected = m_rgnImageSel.GetSafeHandle() && !(m_pFloating && m_pFloating->nKind == 2);
        tools->EnableCut(selected);
        tools->EnableCopy(selected);
    }
    if ((m_dwAnimate & 1) && !m_pfnHook) {
        // A late tick can mean that drawing does not keep up, and the interval grows: 400 ms since
        // the last tick gives 320 with a selection, while without one 40 is raised to the floor of
        // 150. A tick in time returns to 150.
        DWORD since = now - m_dwLastTick;
        if (since > m_nInterval)
            m_nInterval = std::max<UINT>(150, (UINT)(since * (m_rgnImageSel.GetSafeHandle() ? 0.8 : 0.1)));
        else
            m_nInterval = 150;
        m_nTimer = SetTimer(PE_ANTS_TIMER, m_nInterval, nullptr);
        // A paint already waiting just gains the selection layer. Otherwise the ants are painted
        // alone and without an erase, so the picture below is not drawn again.
        if (HIWORD(::GetQueueStatus(QS_PAINT)) & QS_PAINT) {
            m_dwPaint |= 2;
        } else if (m_rgnViewSel.GetSafeHandle()) {
            RECT box = InnerBox();
            m_dwPaint = 2;
            ::InvalidateRect(m_hWnd, &box, FALSE);
            UpdateWindow();
        }
        m_nAntsPhase = (m_nAntsPhase + 1) % 8;
    }
    m_dwLastTick = now;
}

void CPEEditView::OnSize()
{
    RECT box = InnerBox();
    m_geometry.SetViewRect(&box, m_hImage != nullptr);
    UpdateViewSelection();
    SyncTextRegion();
    // Showing or hiding a bar can change the client size and lead back here; the counter stops
    // this at two nested levels.
    static int depth = 0;
    if (depth < 2) {
        ++depth;
        UpdateScrollBars();
        --depth;
    }
    RebuildFloatingCache();
    RepaintView();
    NotifyFrameChange();
}

void CPEEditView::OnCreate()
{
    StartAnts();
    HBITMAP dots = m_hResource ? ::LoadBitmapA(m_hResource, "IDB_DOTBRUSH") : nullptr;
    if (!dots) {
        // CreateBitmap expects each row of a monochrome bitmap padded to 16 bits; the low byte,
        // which comes first in memory, holds the eight pixels.
        WORD rows[8];
        for (int i = 0; i < 8; ++i)
            rows[i] = AntsRow(i);
        dots = ::CreateBitmap(8, 8, 1, 1, rows);
    }
    m_brAnts.DeleteObject();
    m_brAnts.Attach(::CreatePatternBrush(dots));
    ::DeleteObject(dots);
}

void CPEEditView::OnDestroy()
{
    // Timer and bitmaps go while the window still exists. Released handles are set to null, so the
    // destructor's second pass finds nothing to delete.
    StopAnts();
    m_brAnts.DeleteObject();
    ReleaseBitmaps();
    m_rgnImageSel.DeleteObject();
    m_rgnViewSel.DeleteObject();
    DeleteFloatingObject(FALSE);
    if (m_hPaneSel) {
        ::DeleteObject(m_hPaneSel);
        m_hPaneSel = nullptr;
    }
}

void CPEEditView::OnKeyDown(UINT key)
{
    // Shortcuts are held back during a drag, when undo or paste would replace the picture under
    // the running tool.
    if (m_bDragging || !(::GetKeyState(VK_CONTROL) & 0x8000))
        return;
    UINT id = 0;
    switch (key) {
    case 'Z': id = ID_PE_UNDO; break;
    case 'Y': id = ID_PE_REDO; break;
    case 'X': id = ID_PE_CUT; break;
    case 'C': id = ID_PE_COPY; break;
    case 'V': id = ID_PE_PASTE; break;
    case 'A': id = ID_PE_SELECTALL; break;
    case 'D': id = ID_PE_DESELECT; break;
    }
    // Posted rather than run here, so that the key message is finished before the command changes
    // the picture.
    if (id)
        PostMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
}

// --- pane notices ----------------------------------------------------------------------

void CPEEditView::NotifyPane()
{
    NotifySelection();
    NotifyMode();
    NotifyZoom();
    NotifyFrameChange();
}

void CPEEditView::NotifySelection()
{
    if (!m_pFilterPane || !(m_dwPaneFlags & PLGFLT_FLAG_WANTREGION))
        return;
    _tagFltImageInfo info = {m_hImage, nullptr, (HRGN)m_rgnImageSel.GetSafeHandle()};
    // A floating object of kind 1 brings its own bitmap. Otherwise the selected part is copied
    // into m_hPaneSel, which the view owns and replaces at a later notice, so a pane cannot rely
    // on the handle beyond that.
    if (m_pFloating && m_pFloating->nKind == 1) {
        info.hSelImage = m_pFloating->hImage;
    } else if (m_rgnImageSel.GetSafeHandle()) {
        if (m_hPaneSel)
            ::DeleteObject(m_hPaneSel);
        m_hPaneSel = DibCopyRegionBox(m_hImage, &m_rgnImageSel);
        info.hSelImage = m_hPaneSel;
    }
    SendToPane(WM_FLT_VIEWSELECTREGION, 0, (LPARAM)&info, PLGFLT_FLAG_WANTREGION);
}

void CPEEditView::NotifyMode()
{
    // A positive answer from the pane is a mode to switch to. SetToolMode then comes back here,
    // and the counter ends the exchange after one round.
    static int depth = 0;
    if (!m_pFilterPane || !(m_dwPaneFlags & PLGFLT_FLAG_WANTMODE) || depth > 0)
        return;
    ++depth;
    LRESULT r = m_pFilterPane->GetSafeHwnd() ? m_pFilterPane->SendMessage(WM_FLT_VIEWCHANGEMODE, m_dwToolMode, 0) : 0;
    if (r > 0)
        SetToolMode((DWORD)r);
    --depth;
}

void CPEEditView::NotifyZoom()
{
    float zoom = m_geometry.GetZoom();
    // The pane gets the address of a local variable; this holds because SendMessage returns only
    // after the pane has handled the message.
    SendToPane(WM_FLT_VIEWCHANGEZOOM, (WPARAM)&zoom, 0, PLGFLT_FLAG_WANTZOOM);
}

void CPEEditView::NotifyFrameChange()
{
    RECT rects[2];
    m_geometry.GetFrameRect(&rects[0]);
    m_geometry.GetVisibleImageRect(&rects[1]);
    SendToPane(WM_FLT_VIEWFRAMECHANGE, 0, (LPARAM)rects, PLGFLT_FLAG_WANTFRAME);
}

void CPEEditView::NotifyUpdate()
{
    _tagFltImageInfo info = {m_hImage, nullptr, (HRGN)m_rgnImageSel.GetSafeHandle()};
    if (m_pFloating && m_pFloating->nKind == 1)
        info.hSelImage = m_pFloating->hImage;
    SendToPane(WM_FLT_VIEWUPDATE, 0, (LPARAM)&info, 0);
}

// --- dispatch --------------------------------------------------------------------------

BOOL CPEEditView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nCode != CN_COMMAND || !m_hWnd)
        return CRoundCtrlWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (pHandlerInfo) {
        // Asked only whether a handler exists.
        switch (nID) {
        // This list has to match the switch below: MFC asks with pHandlerInfo set to decide
        // whether a command is enabled.
        case ID_PE_UNDO: case ID_PE_REDO: case ID_PE_CUT: case ID_PE_COPY: case ID_PE_PASTE:
        case ID_PE_ZOOMIN: case ID_PE_ZOOMOUT: case ID_PE_FIT: case ID_PE_ACTUALSIZE: case ID_PE_SCROLL:
        case ID_PE_SELRECT: case ID_PE_SELELLIPSE: case ID_PE_SELPOLYGON: case ID_PE_SELLASSO:
        case ID_PE_SELECTALL: case ID_PE_DESELECT:
            return TRUE;
        }
        return CRoundCtrlWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    }
    switch (nID) {
    case ID_PE_UNDO: OnUndo(); return TRUE;
    case ID_PE_REDO: OnRedo(); return TRUE;
    case ID_PE_CUT: OnCut(); return TRUE;
    case ID_PE_COPY: OnCopy(); return TRUE;
    case ID_PE_PASTE: OnPaste(); return TRUE;
    case ID_PE_FIT:
    case ID_PE_ACTUALSIZE: OnZoomCommand(nID); return TRUE;
    case ID_PE_ZOOMIN: SetToolMode(PE_TOOL_ZOOMIN); return TRUE;
    case ID_PE_ZOOMOUT: SetToolMode(PE_TOOL_ZOOMOUT); return TRUE;
    case ID_PE_SCROLL: SetToolMode(PE_TOOL_SCROLL); return TRUE;
    case ID_PE_SELRECT: SetToolMode(PE_TOOL_RECT); return TRUE;
    case ID_PE_SELELLIPSE: SetToolMode(PE_TOOL_ELLIPSE); return TRUE;
    case ID_PE_SELPOLYGON: SetToolMode(PE_TOOL_POLYGON); return TRUE;
    case ID_PE_SELLASSO: SetToolMode(PE_TOOL_LASSO); return TRUE;
    case ID_PE_SELECTALL:
    case ID_PE_DESELECT: return TRUE;
    }
    return CRoundCtrlWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CPEEditView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    // The base class goes first on create and size and last on destroy, so that the view's part
    // runs while the base is set up.
    case WM_CREATE:
        *pResult = BaseHandling<CRoundCtrlWnd>(this, message, wParam, lParam);
        OnCreate();
        return TRUE;
    case WM_SIZE:
        *pResult = BaseHandling<CRoundCtrlWnd>(this, message, wParam, lParam);
        OnSize();
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        *pResult = BaseHandling<CRoundCtrlWnd>(this, message, wParam, lParam);
        return TRUE;
    case WM_ERASEBKGND:
        OnEraseBkgnd((HDC)wParam);
        *pResult = TRUE;
        return TRUE;
    case WM_PAINT:
        OnPaint();
        *pResult = 0;
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), (short)HIWORD(wParam));
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN: OnLButtonDown((UINT)wParam, pt); *pResult = 0; return TRUE;
    case WM_MOUSEMOVE: OnMouseMove((UINT)wParam, pt); *pResult = 0; return TRUE;
    case WM_LBUTTONUP: OnLButtonUp((UINT)wParam, pt); *pResult = 0; return TRUE;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk((UINT)wParam, pt); *pResult = 0; return TRUE;
    // Answered as handled, so that default processing does not put the class cursor over the one
    // set by the mouse handlers.
    case WM_SETCURSOR:
        *pResult = 1;
        return TRUE;
    case WM_MOUSEWHEEL:
        *pResult = (LOWORD(wParam) & (MK_SHIFT | MK_CONTROL)) ? 0 : 1;
        return TRUE;
    case WM_TIMER:
        if (wParam == PE_ANTS_TIMER) {
            OnTimer();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam);
        *pResult = BaseHandling<CRoundCtrlWnd>(this, message, wParam, lParam);
        return TRUE;
    case WM_KILLFOCUS:
        // Losing the focus ends an open polygon at its last point; the message then goes on to the
        // base class.
        if (m_bPolygonOpen && m_nPoints > 0)
            ClosePolygon(m_points[m_nPoints - 1]);
        break;
    case WM_GETDLGCODE:
        *pResult = DLGC_WANTALLKEYS;
        return TRUE;
    }
    return CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
