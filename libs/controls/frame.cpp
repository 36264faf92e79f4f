// CKemFrameWnd: creation, the parts' geometry and hit test, the caption
// buttons, activation, size and layout, closing, and the one dispatch.
// The drawing is in frame_draw.cpp.
#include <kemuictl/frame.h>
#include <kemuictl/draw.h>
#include <kemuictl/ctrlwnd.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <algorithm>
#include <cstdlib>
#include "msg_util.h"
#include "library_internal.h"

IMPLEMENT_DYNCREATE(CKemFrameWnd, CFrameWnd)

namespace {

// The smallest outer size, in pixels, that dragging an edge can reach; OnSizing applies it.
const int kMinWidth = 356;
const int kMinHeight = 256;
const int kCorner = 8;           // the sizing squares at the corners

int Metric(int id)
{
    return KemGetSystemMetrics(id);
}

}  // namespace

CKemFrameWnd::CKemFrameWnd()
    : m_nSysCmdID(0), m_hSysBitmaps{}, m_pszSysText(nullptr), m_nSysImage(0), m_hCaptionModule(nullptr),
      m_pszCaptionName(nullptr), m_nCaptionImage(0), m_nBorderLeft(Metric(32)), m_nBorderTop(Metric(33)),
      m_nBorderRight(Metric(32)), m_nBorderBottom(Metric(33)), m_nPressed(0), m_nHot(0), m_bCaptured(FALSE),
      m_bActive(FALSE)
{
}

CKemFrameWnd::~CKemFrameWnd()
{
    FreeSystemButton();
    FreeCaptionName();
}

LPCSTR CKemFrameWnd::GetWndClassName() const
{
    return "KemFrameWnd";
}

// The class must be registered before Create can use its name. The window procedure is MFC's,
// which is what brings messages to OnWndMsg.
BOOL CKemFrameWnd::CreateKem(LPCSTR title)
{
    LPCSTR name = GetWndClassName();
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    return Create(name, title, WS_OVERLAPPEDWINDOW, rectDefault, nullptr, nullptr);
}

BOOL CKemFrameWnd::CreateKem(UINT glossaryId)
{
    CString title;
    KemGetString(glossaryId, title);
    return CreateKem((LPCSTR)title);
}

BOOL CKemFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CFrameWnd::PreCreateWindow(cs);
}

// Runs from WM_CREATE once the base class has succeeded. The bar is created with no size and gets
// its place from RecalcLayout; without a bar the frame still works, because Layout skips a null
// handle.
void CKemFrameWnd::OnCreated()
{
    if (!KemRegisterClass("KemToolBar", KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return;
    m_wndToolBar.CreateEx(0, "KemToolBar", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, m_hWnd,
                          (HMENU)(UINT_PTR)KEM_IDW_TOOLBAR);
    RecalcLayout();
}

// Releases the text copy and the bitmaps the frame owns and zeroes every field, so both the setter
// and the destructor can call it, repeatedly if need be.
void CKemFrameWnd::FreeSystemButton()
{
    free(m_pszSysText);
    m_pszSysText = nullptr;
    for (HBITMAP& b : m_hSysBitmaps) {
        if (b)
            ::DeleteObject(b);
        b = nullptr;
    }
    m_nSysCmdID = 0;
    m_nSysImage = 0;
}

void CKemFrameWnd::FreeCaptionName()
{
    // A resource id packed into the pointer was never allocated and must not reach free. Null
    // counts as such an id too.
    if (!IS_INTRESOURCE(m_pszCaptionName))
        free(m_pszCaptionName);
    m_pszCaptionName = nullptr;
}

BOOL CKemFrameWnd::SetToolCaptionImg(HINSTANCE module, LPSTR name, UINT index)
{
    FreeCaptionName();
    m_hCaptionModule = module;
    // A string name is duplicated so that the caller's buffer need not outlive the call; an
    // integer id is kept as it is.
    m_pszCaptionName = IS_INTRESOURCE(name) ? name : _strdup(name);
    m_nCaptionImage = index;
    if (m_hWnd && IsWindowVisible())
        DrawFrame();
    return TRUE;
}

BOOL CKemFrameWnd::SetSystemCommanBtn(LPCSTR text, UINT id, UINT image)
{
    // This drops the old state bitmaps as well, so the button is drawn from the image strip by
    // index afterwards.
    FreeSystemButton();
    m_pszSysText = text ? _strdup(text) : nullptr;
    m_nSysCmdID = id;
    m_nSysImage = image;
    if (m_hWnd && IsWindowVisible())
        DrawFrame();
    return TRUE;
}

// --- geometry ------------------------------------------------------------------------------

BOOL CKemFrameWnd::GetItemRect(int part, RECT* rect) const
{
    if (!rect || !m_hWnd)
        return FALSE;
    RECT w;
    GetWindowRect(&w);
    // The rectangles are relative to the window's top-left corner, not to the client area or the
    // screen. Callers must convert their points first, as OnWndMsg does.
    int W = w.right - w.left, H = w.bottom - w.top;
    int top = m_nBorderTop, captionH = Metric(0x7FFFFFFA);
    switch (part) {
    // The band starts right of the top-left block. A window 800 wide gives left 2 + 223 = 225,
    // right 798, top 2 and bottom 24.
    case HTCAPTION:
        *rect = {m_nBorderLeft + Metric(0x7FFFFFFE), top, W - m_nBorderRight, top + captionH};
        break;
    // The three buttons are 22 by 20 pixels with gaps of 4. At a width of 800 they span 719 to
    // 741, 745 to 767 and 771 to 793.
    case HTMINBUTTON:
        *rect = {W - 81, 3, W - 59, 23};
        break;
    case HTMAXBUTTON:
        *rect = {W - 55, 3, W - 33, 23};
        break;
    case HTCLOSE:
        *rect = {W - 29, 3, W - 7, 23};
        break;
    case KEM_HTSYSTEMBUTTON:
        *rect = {3, 3, 47, 63};
        break;
    case HTLEFT:
        *rect = {0, 0, kCorner, H};
        break;
    case HTRIGHT:
        *rect = {W - kCorner, 0, W, H};
        break;
    // Only as high as the border, 2 pixels, so that the caption just below it stays available for
    // dragging the window.
    case HTTOP:
        *rect = {0, 0, W, top};
        break;
    case HTBOTTOM:
        *rect = {0, H - kCorner, W, H};
        break;
    case HTTOPLEFT:
        *rect = {0, 0, kCorner, kCorner};
        break;
    case HTTOPRIGHT:
        *rect = {W - kCorner, 0, W, kCorner};
        break;
    case HTBOTTOMLEFT:
        *rect = {0, H - kCorner, kCorner, H};
        break;
    case HTBOTTOMRIGHT:
        *rect = {W - kCorner, H - kCorner, W, H};
        break;
    default:
        return FALSE;
    }
    return TRUE;
}

LRESULT CKemFrameWnd::HitTest(POINT pt) const
{
    // The first match wins, so the order settles overlaps: buttons before corners, corners before
    // edges, the caption last. In a window 800 wide, the point (792, 5) lies in both the close
    // button and the top-right corner and counts as the close button. The system-command button is
    // not listed, so away from the sizing edges it reports HTCLIENT and its mouse input arrives as
    // client messages.
    static const int order[] = {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT,
                                HTBOTTOMRIGHT, HTLEFT, HTRIGHT, HTTOP, HTBOTTOM, HTCAPTION};
    for (int part : order) {
        RECT r;
        if (GetItemRect(part, &r) && PtInRect(&r, pt))
            return part;
    }
    return HTCLIENT;
}

// Returns 0 when the point is on no button, which the callers use as "none" in m_nHot and
// m_nPressed.
int CKemFrameWnd::ButtonAt(POINT pt, bool withSystemButton) const
{
    static const int buttons[] = {HTCLOSE, HTMAXBUTTON, HTMINBUTTON, KEM_HTSYSTEMBUTTON};
    for (int part : buttons) {
        RECT r;
        if ((part != KEM_HTSYSTEMBUTTON || withSystemButton) && GetItemRect(part, &r) && PtInRect(&r, pt))
            return part;
    }
    return 0;
}

POINT CKemFrameWnd::CursorInWindow() const
{
    POINT pt;
    ::GetCursorPos(&pt);
    RECT w;
    GetWindowRect(&w);
    return {pt.x - w.left, pt.y - w.top};
}

// --- caption buttons and the system-command button -----------------------------------------

void CKemFrameWnd::RedrawPart(int part)
{
    // The system-command button is painted with the top-left block, the others with the caption
    // band. Part 0 is ignored, so callers can pass an old hot part without testing it.
    if (part == KEM_HTSYSTEMBUTTON)
        DrawFrame();
    else if (part)
        DrawCaption(m_bActive);
}

void CKemFrameWnd::OnNcMouseMove(UINT hit)
{
    if (m_nPressed || (hit != HTMINBUTTON && hit != HTMAXBUTTON && hit != HTCLOSE) || m_nHot == (int)hit)
        return;
    int old = m_nHot;
    // Taking the capture turns the following moves into WM_MOUSEMOVE wherever the pointer goes.
    // That is how OnMouse learns that the pointer has left the button.
    m_nHot = (int)hit;
    ::SetCapture(m_hWnd);
    m_bCaptured = TRUE;
    RedrawPart(old);
    RedrawPart(m_nHot);
}

void CKemFrameWnd::OnMouse(UINT message, POINT pt)
{
    int part = ButtonAt(pt, true);
    switch (message) {
    case WM_MOUSEMOVE:
        // While a button is held, only that button can be hot. Sliding off it shows it released,
        // sliding back shows it pushed again, and other buttons do not react.
        if (m_nPressed) {
            int hot = part == m_nPressed ? part : 0;
            if (hot != m_nHot) {
                m_nHot = hot;
                RedrawPart(m_nPressed);
            }
        } else if (part != m_nHot) {
            int old = m_nHot;
            m_nHot = part;
            if (part && ::GetCapture() != m_hWnd) {
                ::SetCapture(m_hWnd);
                m_bCaptured = TRUE;
            }
            RedrawPart(old);
            RedrawPart(part);
            // The pointer has left all buttons with nothing pressed, so the capture taken for
            // hover tracking is given back; otherwise other windows would get no mouse input.
            if (!part && m_bCaptured) {
                m_bCaptured = FALSE;
                ::ReleaseCapture();
            }
        }
        break;
    case WM_LBUTTONDOWN: {
        // A click brings the focus to the frame unless the frame or one of its descendants already
        // has it.
        HWND focus = ::GetFocus();
        if (focus != m_hWnd && !::IsChild(m_hWnd, focus))
            ::SetFocus(m_hWnd);
        if (!part)
            break;
        ::SetCapture(m_hWnd);
        m_bCaptured = TRUE;
        m_nPressed = m_nHot = part;
        RedrawPart(part);
        break;
    }
    case WM_LBUTTONUP: {
        if (!m_nPressed && !m_nHot)
            break;
        // The press is saved and the state cleared before ReleaseCapture, because that call sends
        // WM_CAPTURECHANGED at once. Its handler then finds nothing pressed or hot and does not
        // cancel the click.
        int pressed = m_nPressed;
        m_nPressed = m_nHot = 0;
        m_bCaptured = FALSE;
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        RedrawPart(pressed);
        if (part != pressed)
            RedrawPart(part);
        // A click counts only when the button is released over the part where it was pressed.
        // Pressing close and letting go over maximise redraws both and does nothing more.
        if (!pressed || part != pressed)
            break;
        // Minimise and maximise go through WM_SYSCOMMAND like the system's own buttons. Close is
        // posted, not sent, so this method has returned before the window can be destroyed. What
        // remains is the system-command button, which sends its id as WM_COMMAND.
        if (pressed == HTMINBUTTON)
            SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
        else if (pressed == HTMAXBUTTON)
            SendMessage(WM_SYSCOMMAND, IsZoomed() ? SC_RESTORE : SC_MAXIMIZE);
        else if (pressed == HTCLOSE)
            PostMessage(WM_CLOSE);
        else
            SendMessage(WM_COMMAND, MAKEWPARAM(m_nSysCmdID, 0));
        break;
    }
    default:
        break;
    }
}

// --- activation ----------------------------------------------------------------------------

void CKemFrameWnd::OnActivateChange(UINT state, HWND other)
{
    BOOL active = state != WA_INACTIVE;
    if (!active && other) {
        // A popup of this frame's own keeps the caption active.
        if (other == m_wndToolBar.GetDropDown()->m_hWnd) {
            active = TRUE;
        } else {
            // The window being activated is asked whether it is a popup of this frame and writes
            // its reply through the pointer. Only 2 keeps the caption active; a window that does
            // not know the message leaves 0.
            int answer = 0;
            ::SendMessageA(other, g_kemIsPopupCtrl, (WPARAM)m_hWnd, (LPARAM)&answer);
            active = answer == 2;
        }
    }
    m_bActive = active;
    DrawCaption(m_bActive);
    DrawFrame();
}

// --- size, layout, closing -----------------------------------------------------------------

void CKemFrameWnd::ResetRegion()
{
    RECT w;
    GetWindowRect(&w);
    HRGN rgn = KemRoundedWindowRegion(w.right - w.left, w.bottom - w.top, 3);
    m_rgn.DeleteObject();
    // SetWindowRgn takes ownership of the region it is given, so m_rgn keeps a separate copy.
    // CombineRgn needs an existing region as its destination, hence the empty one.
    HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(copy, rgn, nullptr, RGN_COPY);
    m_rgn.Attach(copy);
    // Ownership passes to the system only on success; after a failure the region still has to be
    // deleted here.
    if (!::SetWindowRgn(m_hWnd, rgn, TRUE))
        ::DeleteObject(rgn);
}

// Places the bar right of the top-left block and the view below both. The view is the first
// visible child, in z-order, that is not the bar. For a client area of 796 by 574 the bar gets
// (223, 0) with size 573 by 62, and the view (1, 62) with size 794 by 511. The pixel left free at
// the sides and bottom is filled by DrawFrameOn.
void CKemFrameWnd::Layout(int cx, int cy)
{
    int barLeft = Metric(0x7FFFFFFE), barH = Metric(0x7FFFFFFC);
    HWND bar = m_wndToolBar.m_hWnd;
    HWND view = nullptr;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c && !view; c = ::GetWindow(c, GW_HWNDNEXT))
        if (c != bar && ::IsWindowVisible(c))
            view = c;
    // Both windows move in one step. Each DeferWindowPos may return a different handle, or null on
    // failure, so the result is carried on and tested each time.
    HDWP pos = ::BeginDeferWindowPos(2);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (bar && pos)
        pos = ::DeferWindowPos(pos, bar, nullptr, barLeft, 0, std::max(0, cx - barLeft), barH, flags);
    if (view && pos)
        pos = ::DeferWindowPos(pos, view, nullptr, 1, barH, std::max(0, cx - 2), std::max(0, cy - barH - 1), flags);
    if (pos)
        ::EndDeferWindowPos(pos);
}

void CKemFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    RECT c;
    GetClientRect(&c);
    Layout(c.right, c.bottom);
}

void CKemFrameWnd::OnSizeChanged(int cx, int cy)
{
    // A minimised window reports a size of zero; its region and layout are left as they were.
    if (cx <= 0 || cy <= 0)
        return;
    ResetRegion();
    Layout(cx, cy);
}

void CKemFrameWnd::OnSizing(UINT edge, RECT* r)
{
    if (!r)
        return;
    // The dragged edge gives way and the opposite one stays put. With left 500 and right 700,
    // dragging the right edge yields right 856, while dragging the left edge yields left 344.
    if (r->right - r->left < kMinWidth) {
        if (edge == WMSZ_RIGHT || edge == WMSZ_TOPRIGHT || edge == WMSZ_BOTTOMRIGHT)
            r->right = r->left + kMinWidth;
        else
            r->left = r->right - kMinWidth;
    }
    if (r->bottom - r->top < kMinHeight) {
        if (edge == WMSZ_BOTTOM || edge == WMSZ_BOTTOMLEFT || edge == WMSZ_BOTTOMRIGHT)
            r->bottom = r->top + kMinHeight;
        else
            r->top = r->bottom - kMinHeight;
    }
}

namespace {

struct QueryClose {
    int refused;
};

// Returning FALSE stops EnumChildWindows, so the refusal just stored is not overwritten by a later
// child. A child that does not handle the message leaves 0, which counts as consent.
BOOL CALLBACK AskChild(HWND child, LPARAM data)
{
    auto* q = (QueryClose*)data;
    int refuse = 0;
    ::SendMessageA(child, WM_KEM_QUERYCLOSE, 0, (LPARAM)&refuse);
    q->refused = refuse;
    return refuse == 0;
}

}  // namespace

void CKemFrameWnd::OnClose()
{
    // Every descendant may refuse; the first refusal ends the asking.
    QueryClose q = {0};
    ::EnumChildWindows(m_hWnd, AskChild, (LPARAM)&q);
    if (!q.refused)
        kem::BaseHandling<CFrameWnd>(this, WM_CLOSE, 0, 0);
}

void CKemFrameWnd::PaintClientArea(HDC hdc, const RECT& area)
{
    // What neither a child nor the top-left block covers gets the skin
    // background; the block, which reaches into the client area, is drawn
    // over its part with the non-client area.
    ::ExcludeClipRect(hdc, 0, 0, Metric(0x7FFFFFFE), Metric(0x7FFFFFFC));
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        if (!::IsWindowVisible(c))
            continue;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&r, 2);
        ::ExcludeClipRect(hdc, r.left, r.top, r.right, r.bottom);
    }
    // The background is requested by message, not drawn directly, so whoever handles
    // WM_KEM_DRAWBKGROUND for this window decides how it looks.
    tagKemBkGroundInfo info = {hdc, area, {0, 0}};
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
}

// --- dispatch ------------------------------------------------------------------------------

BOOL CKemFrameWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The signed casts matter for screen points, which are negative on a monitor left of or above
    // the primary one. WM_SIZE reuses the same pair as width and height.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_CREATE: {
        LRESULT r = kem::BaseHandling<CFrameWnd>(this, message, wParam, lParam);
        if (r != -1)
            OnCreated();
        *pResult = r;
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        RECT* r = (RECT*)lParam;   // the first rectangle of NCCALCSIZE_PARAMS too
        if (r) {
            // A window of 800 by 600 gets a client area from (2, 24) to (798, 598), so 796 by 574.
            // The 86-pixel-high top-left block therefore reaches 62 pixels into it.
            r->left += m_nBorderLeft;
            r->top += m_nBorderTop + Metric(0x7FFFFFFA);
            r->right -= m_nBorderRight;
            r->bottom -= m_nBorderBottom;
            // A window smaller than its borders would otherwise end up with an inverted client
            // rectangle.
            if (r->right < r->left)
                r->right = r->left;
            if (r->bottom < r->top)
                r->bottom = r->top;
        }
        *pResult = 0;
        return TRUE;
    }
    case WM_NCPAINT:
        DrawFrame();
        DrawCaption(m_bActive);
        *pResult = 0;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        if (hdc)
            PaintClientArea(hdc, ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
        // The block overlaps the client area, so it has to be drawn again after the client
        // painting, and through a window DC that the paint clipping does not limit.
        DrawFrame();
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        // The client painting, then what the border drawing lays over the
        // client's edges and the top-left block, as the screen shows it.
        HDC dc = (HDC)wParam;
        RECT client, w;
        ::GetClientRect(m_hWnd, &client);
        // PaintClientArea narrows the clipping region; restoring the DC undoes this before the
        // frame is drawn.
        int saved = ::SaveDC(dc);
        PaintClientArea(dc, client);
        ::RestoreDC(dc, saved);
        POINT origin = {0, 0};
        ::ClientToScreen(m_hWnd, &origin);
        GetWindowRect(&w);
        // DrawFrameOn works in window coordinates, while this DC starts at the client origin. With
        // the window at (100, 100) and the client origin at (102, 124), the shift is (-2, -24).
        saved = ::SaveDC(dc);
        ::OffsetViewportOrgEx(dc, w.left - origin.x, w.top - origin.y, nullptr);
        DrawFrameOn(dc);
        ::RestoreDC(dc, saved);
        *pResult = 0;
        return TRUE;
    }
    // Claims the erasing as done, which avoids flicker; WM_PAINT fills the background.
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_NCACTIVATE:
        // -1 keeps the system from painting its own caption.
        kem::BaseHandling<CFrameWnd>(this, message, wParam, -1);
        *pResult = 1;
        return TRUE;
    case WM_SETTEXT: {
        // The base class must store the new text first, because DrawCaption reads it back from the
        // window.
        LRESULT r = kem::BaseHandling<CFrameWnd>(this, message, wParam, lParam);
        DrawCaption(m_bActive);
        *pResult = r;
        return TRUE;
    }
    case WM_ACTIVATE: {
        LRESULT r = kem::BaseHandling<CFrameWnd>(this, message, wParam, lParam);
        OnActivateChange(LOWORD(wParam), (HWND)lParam);
        *pResult = r;
        return TRUE;
    }
    case WM_NCHITTEST: {
        RECT w;
        GetWindowRect(&w);
        *pResult = HitTest({pt.x - w.left, pt.y - w.top});
        return TRUE;
    }
    case WM_NCMOUSEMOVE:
        OnNcMouseMove((UINT)wParam);
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // The caption buttons are the skin's: the system's tracking of its
        // own buttons must not run.
        if (wParam == HTMINBUTTON || wParam == HTMAXBUTTON || wParam == HTCLOSE) {
            // A double click is treated as another press, so that quick repeated clicks each work.
            RECT w;
            GetWindowRect(&w);
            OnMouse(WM_LBUTTONDOWN, {pt.x - w.left, pt.y - w.top});
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
        // These messages carry client coordinates, while the button rectangles are relative to the
        // window. The client point (0, 0) becomes (2, 24).
        POINT screen = pt;
        ::ClientToScreen(m_hWnd, &screen);
        RECT w;
        GetWindowRect(&w);
        OnMouse(message, {screen.x - w.left, screen.y - w.top});
        *pResult = 0;
        return TRUE;
    }
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the matching button release may never arrive
        // here. The press and the highlight are dropped without running a command.
        if ((HWND)lParam != m_hWnd && (m_nPressed || m_nHot)) {
            int old = m_nPressed ? m_nPressed : m_nHot;
            m_nPressed = m_nHot = 0;
            m_bCaptured = FALSE;
            RedrawPart(old);
        }
        break;
    case WM_RBUTTONUP:
        *pResult = 0;
        return TRUE;
    case WM_SIZE: {
        LRESULT r = Default();
        OnSizeChanged(pt.x, pt.y);
        *pResult = r;
        return TRUE;
    }
    case WM_SIZING:
        OnSizing((UINT)wParam, (RECT*)lParam);
        *pResult = TRUE;
        return TRUE;
    case WM_SYSCOMMAND:
        // The system uses the low four bits of wParam itself, so they are masked off before the
        // comparison.
        if ((wParam & 0xFFF0) == SC_KEYMENU && m_wndToolBar.m_hWnd) {
            // The Alt key works the menu bar.
            m_wndToolBar.SetFocus();
            m_wndToolBar.PostMessage(WM_SYSKEYUP, VK_MENU, 0);
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_CLOSE:
        OnClose();
        *pResult = 0;
        return TRUE;
    case WM_KEM_DRAWBKGROUND: {
        auto* info = (tagKemBkGroundInfo*)lParam;
        if (info) {
            POINT origin = {info->origin.x, info->origin.y + 2};
            KemDrawBkGround(CDC::FromHandle(info->hDC), -1, &info->rect, &origin);
        }
        *pResult = 1;
        return TRUE;
    }
    default:
        break;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}
