// CKemDialog: the skinned dialog. One dispatch in OnWndMsg hands each
// message to a small handler; everything it does not take goes to the
// class library's dialog.
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemgloss.h>
#include <commctrl.h>
#include <kemuictl/ctrlwnd.h>
#include "ctl_util.h"
#include "gdi_util.h"
#include "msg_util.h"
#include "library_internal.h"

IMPLEMENT_DYNAMIC(CKemDialog, CDialog)

namespace {

const int kCaptionHeight = 25;   // the dialog caption of KemGetSystemMetrics(0x7FFFFFFB)

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

}  // namespace

CKemDialog::CKemDialog()
{
    Init();
}

CKemDialog::CKemDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent)
{
    Init();
}

CKemDialog::~CKemDialog()
{
    FreeIcon();
}

void CKemDialog::Init()
{
    m_frameInset = 1;
    // Distances from the window's edges to the client area, used by CalcClient, which adds the
    // caption height at the top. A 200 x 100 window at the origin gets a client area from (1, 26)
    // to (197, 97).
    m_left = 1;
    m_top = 1;
    m_right = 3;
    m_bottom = 3;
    // m_pressed and m_hot hold either 0 or HTCLOSE: the button the mouse went down on, and the one
    // under the pointer.
    m_pressed = 0;
    m_hot = 0;
    m_toolTipInstance = nullptr;
    m_toolTipTable = nullptr;
    m_icon = nullptr;
    // Set while the dialog holds the mouse for its close button. Client mouse messages go to
    // OnMouseWhileCaptured only while this is set.
    m_captured = FALSE;
    m_active = FALSE;
}

void CKemDialog::FreeIcon()
{
    KemFreeIconCopy(m_icon);
    // Cleared because this runs on WM_DESTROY and again in the destructor; the same copy must not
    // be released twice.
    m_icon = nullptr;
}

bool CKemDialog::IsChildDialog() const
{
    // The style is read afresh on each call. A child dialog has no skinned caption, frame or
    // region, and its non-client messages stay with the class library.
    return (GetStyle() & WS_CHILD) != 0;
}

BOOL CKemDialog::SetToolTipInstanceHandle(HINSTANCE instance)
{
    m_toolTipInstance = instance;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

BOOL CKemDialog::SetToolTipIDTable(tagKemToolTipID* table)
{
    // Only the pointer is kept, so the table must outlive its use by the dialog. It must end with
    // an entry whose nCtrlID is 0, where the search in KemToolTipText stops.
    m_toolTipTable = table;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

BOOL CKemDialog::SetAppIcon(const tagKemImageListIndex* icon)
{
    // The dialog holds its own copy, so the previous one is released first. Nothing is repainted
    // here; the new icon shows the next time the caption is drawn.
    FreeIcon();
    m_icon = KemCopyIcon(icon);
    return TRUE;
}

BOOL CKemDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_pressed = 0;
    m_hot = 0;
    // TRUE lets the dialog manager put the focus on the first control.
    return TRUE;
}

// --- geometry ------------------------------------------------------------------------------

RECT CKemDialog::GetCaptionRect() const
{
    RECT w;
    GetWindowRect(&w);
    int i = m_frameInset;
    // Counted from the window's corner, as in a window DC, not from the client area or the screen.
    // A window 200 wide gives (1, 1) to (199, 26).
    return {i, i, Width(w) - i, i + kCaptionHeight};
}

RECT CKemDialog::GetCloseButtonRect() const
{
    RECT w;
    GetWindowRect(&w);
    // Also from the window's corner: a window 200 wide has its button from x 171 to 193. Painting
    // and hit testing both use this rectangle, so they stay in step.
    return {Width(w) - 29, 2, Width(w) - 7, 22};
}

BOOL CKemDialog::HasCloseButton() const
{
    // CS_NOCLOSE is a style of the window class, so it counts for every window of that class.
    return !(::GetClassLongPtrA(m_hWnd, GCL_STYLE) & CS_NOCLOSE);
}

POINT CKemDialog::WindowPoint(POINT screen) const
{
    RECT w;
    GetWindowRect(&w);
    // A window at (100, 50) turns the screen point (130, 60) into (30, 10).
    return {screen.x - w.left, screen.y - w.top};
}

POINT CKemDialog::CursorInWindow() const
{
    POINT pt;
    ::GetCursorPos(&pt);
    return WindowPoint(pt);
}

// --- painting ------------------------------------------------------------------------------

void CKemDialog::DrawFrame(CDC* windowDC)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!windowDC || !e || IsChildDialog())
        return;
    RECT w;
    GetWindowRect(&w);
    RECT all = {0, 0, Width(w), Height(w)};
    e->DrawDialogFrame(windowDC, &all);
}

void CKemDialog::DrawCaptionBand()
{
    CKemSkinEngine* e = KemGetSkinEngine();
    // A hidden dialog shows nothing: a title set, an activation made before
    // it shows (as while it is set up) draw nothing, and the frame is painted
    // once when it shows.
    if (!e || IsChildDialog() || !::IsWindowVisible(m_hWnd))
        return;
    RECT caption = GetCaptionRect();
    // These are the caption's right and bottom edges, not its width and height. The band therefore
    // starts at the window's corner, and window coordinates can be used in it without shifting.
    int bw = caption.right, bh = caption.bottom;
    if (bw <= 0 || bh <= 0)
        return;
    HDC window = ::GetWindowDC(m_hWnd);
    if (!window)
        return;
    kem::Offscreen band(bw, bh, window);
    if (band.ok()) {
        // The band starts from what the window shows now, so pixels the skin leaves alone come
        // back unchanged in the final copy.
        BitBlt(band.dc(), 0, 0, bw, bh, window, 0, 0, SRCCOPY);
        CDC* dc = CDC::FromHandle(band.dc());
        e->DrawCaption(dc, &caption, m_active ? 0x2000 : 0x2003);
        POINT at = {7, 5};
        // An icon set through SetAppIcon goes before the window's own small icon. Without either,
        // the title still starts at the same place.
        if (m_icon) {
            KemDrawIconImage(dc, at, m_icon);
        } else if (HICON small = (HICON)::SendMessageA(m_hWnd, WM_GETICON, ICON_SMALL, 0)) {
            DrawIconEx(band.dc(), at.x, at.y, small, 16, 16, 0, nullptr, DI_NORMAL);
        }
        // A longer title is cut to 255 characters.
        char title[256] = {};
        ::GetWindowTextA(m_hWnd, title, sizeof title);
        CFont font;
        KemGetFont(&font, 16, 700, FALSE);
        HGDIOBJ old = SelectObject(band.dc(), font.GetSafeHandle() ? font.GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
        TEXTMETRICA tm = {};
        GetTextMetricsA(band.dc(), &tm);
        SetBkMode(band.dc(), TRANSPARENT);
        SetTextColor(band.dc(), RGB(0, 0, 0));
        RECT text = {caption.left + 26, caption.top + 4 - tm.tmInternalLeading, caption.right - 30, caption.bottom};
        DrawTextA(band.dc(), title, -1, &text, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        // The font object is local and deletes its GDI font at the end of this block, so it must
        // be out of the DC by then.
        SelectObject(band.dc(), old);
        // Drawn after the title, since DT_NOCLIP lets a long title run on into the button's place.
        if (HasCloseButton()) {
            RECT close = GetCloseButtonRect();
            UINT state = 0;
            if (!m_active)
                state = KEMSKIN_INACTIVE;
            else if (m_pressed == HTCLOSE)
                state = m_hot == HTCLOSE ? KEMSKIN_PUSHED : 0;
            else if (m_hot == HTCLOSE)
                state = KEMSKIN_HOT;
            KemDrawFrameCtrl(band.dc(), &close, 1, DFCS_CAPTIONCLOSE | state);
        }
        BitBlt(window, 0, 0, bw, bh, band.dc(), 0, 0, SRCCOPY);
        // The frame comes after the copy, because the band covers the window's edge pixels along
        // the caption.
        DrawFrame(CDC::FromHandle(window));
    }
    ::ReleaseDC(m_hWnd, window);
}

void CKemDialog::DrawCloseButtonNow()
{
    // The button is not painted alone: the whole band is composed again and copied in one step.
    DrawCaptionBand();
}

void CKemDialog::PaintNonClient()
{
    DrawCaptionBand();
}

void CKemDialog::PaintClient()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (dc) {
        // Sent as a message instead of called directly, so a derived dialog that handles
        // WM_KEM_DRAWBKGROUND paints its own background here too.
        tagKemBkGroundInfo info = {dc, ps.rcPaint, {0, 0}};
        ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    }
    ::EndPaint(m_hWnd, &ps);
    if (!IsChildDialog()) {
        HDC window = ::GetWindowDC(m_hWnd);
        DrawFrame(CDC::FromHandle(window));
        ::ReleaseDC(m_hWnd, window);
    }
}

void CKemDialog::PrintClient(HDC dc)
{
    // As WM_PAINT: the background of the whole client area, then the frame
    // where it reaches into the client's edges.
    tagKemBkGroundInfo info = {dc, {0, 0, 0, 0}, {0, 0}};
    ::GetClientRect(m_hWnd, &info.rect);
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    if (IsChildDialog())
        return;
    POINT origin = {0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    RECT w;
    GetWindowRect(&w);
    // The DC has its origin at the client area, while DrawFrame counts from the window's corner.
    // With the client area at (1, 26) in the window the origin moves by (-1, -26). Saving and
    // restoring keeps the shift from the caller.
    int saved = ::SaveDC(dc);
    ::OffsetViewportOrgEx(dc, w.left - origin.x, w.top - origin.y, nullptr);
    DrawFrame(CDC::FromHandle(dc));
    ::RestoreDC(dc, saved);
}

LRESULT CKemDialog::OnDrawBkGround(tagKemBkGroundInfo* info)
{
    // A child dialog asks its parent first; a top-level one paints itself.
    return KemForwardBkGround(m_hWnd, info, -1);
}

// --- region --------------------------------------------------------------------------------

BOOL CKemDialog::ResetWindowRgn(BOOL redraw)
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    RECT w;
    GetWindowRect(&w);
    HRGN all = KemRoundedWindowRegion(Width(w), Height(w), 2);
    // The window owns the region once set; the object keeps a copy.
    m_region.DeleteObject();
    // CombineRgn needs an existing region as its target, so an empty one is made first. The copy
    // has to be taken before SetWindowRgn hands the other region to the system.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    CombineRgn(copy, all, nullptr, RGN_COPY);
    m_region.Attach(copy);
    return ::SetWindowRgn(m_hWnd, all, redraw) != 0;
}

// --- mouse ---------------------------------------------------------------------------------

LRESULT CKemDialog::OnNcHitTestAt(POINT screen)
{
    if (IsChildDialog())
        return HTCLIENT;
    POINT pt = WindowPoint(screen);
    RECT close = GetCloseButtonRect();
    // Tested before the caption, because the button lies inside the caption's rectangle and would
    // otherwise be reported as HTCAPTION.
    if (HasCloseButton() && PtInRect(&close, pt))
        return HTCLOSE;
    RECT caption = GetCaptionRect();
    if (PtInRect(&caption, pt))
        return HTCAPTION;
    RECT w;
    GetWindowRect(&w);
    // In a 200 x 100 window this spans (1, 26) to (199, 99). Points on the outer one-pixel edge
    // belong to no part and give HTNOWHERE.
    RECT client = {1, 26, Width(w) - 1, Height(w) - 1};
    return PtInRect(&client, pt) ? HTCLIENT : HTNOWHERE;
}

void CKemDialog::OnNcMouseMoveAt(UINT hit)
{
    // Only the first move onto the button does anything; later ones find m_hot already set.
    if (hit != HTCLOSE || m_hot == HTCLOSE)
        return;
    // The mouse is captured on mere hovering so that the pointer's leaving is noticed. From then
    // on moves arrive as WM_MOUSEMOVE, and OnMouseWhileCaptured ends the capture.
    m_hot = HTCLOSE;
    ::SetCapture(m_hWnd);
    m_captured = TRUE;
    DrawCloseButtonNow();
}

BOOL CKemDialog::OnNcLButtonDownAt(UINT hit, LPARAM)
{
    if (hit != HTCLOSE)
        return FALSE;
    // The focus moves only when it is outside the dialog, so a child control that has it keeps it.
    if (::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
        ::SetFocus(m_hWnd);
    m_pressed = HTCLOSE;
    m_hot = HTCLOSE;
    ::SetCapture(m_hWnd);
    m_captured = TRUE;
    DrawCloseButtonNow();
    // TRUE keeps the press from the default handling, which would start the system's own tracking
    // of the close button.
    return TRUE;
}

void CKemDialog::OnActivateChange(UINT state, HWND other)
{
    BOOL active = state != WA_INACTIVE;
    if (!active && other) {
        // The window taking over is asked what it is, and an answer of 2 keeps the caption looking
        // active. The variable starts at 0, so a window that ignores the question counts as an
        // ordinary one.
        int answer = 0;
        ::SendMessageA(other, g_kemIsPopupCtrl, (WPARAM)m_hWnd, (LPARAM)&answer);
        active = answer == 2;
    }
    m_active = active;
    PaintNonClient();
}

LRESULT CKemDialog::OnWheel(WPARAM wParam, LPARAM lParam)
{
    // The casts keep the sign, as screen coordinates are negative on a monitor left of or above
    // the primary one.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    HWND under = ::WindowFromPoint(pt);
    // The wheel goes to the window under the pointer, whatever has the focus, and only if that
    // window answers the query with non-zero. The old message carries the delta in the low word;
    // WM_MOUSEWHEEL expects it in the high word.
    if (under && ::SendMessageA(under, g_kemIsCustomCtrl, 0, 0))
        ::SendMessageA(under, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)wParam), lParam);
    return 0;
}

LRESULT CKemDialog::OnFindForeground()
{
    if (!::IsWindowEnabled(m_hWnd) || !::IsWindowVisible(m_hWnd))
        return 0;
    WINDOWPLACEMENT wp = {sizeof wp};
    // showCmd is 1 for a normal window, 2 for a minimized and 3 for a maximized one. The mask
    // passes over 1, so both other states are restored.
    if (::GetWindowPlacement(m_hWnd, &wp) && (wp.showCmd & 0x6))
        ::ShowWindow(m_hWnd, SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
    return 0;
}

BOOL KemEnableTipsFrom(CWnd* wnd, HINSTANCE instance, const tagKemToolTipID* table)
{
    // Either source is enough. Clearing the last one turns the tips off again.
    wnd->EnableToolTips(instance || table);
    return TRUE;
}

BOOL KemToolTipText(NMHDR* hdr, HINSTANCE instance, const tagKemToolTipID* table)
{
    if (!hdr || hdr->code != TTN_NEEDTEXTA)
        return FALSE;
    auto* info = (NMTTDISPINFOA*)hdr;
    // Only with this flag is idFrom a window handle, which the next step needs to find the
    // control's id.
    if (!(info->uFlags & TTF_IDISHWND))
        return FALSE;
    int id = ::GetDlgCtrlID((HWND)hdr->idFrom);
    // A resource instance goes before the table. The control's id then serves as the string's
    // resource id, and the tooltip loads the text itself from hinst.
    if (instance) {
        if (id == 0)
            return FALSE;
        info->lpszText = MAKEINTRESOURCEA(id);
        info->hinst = instance;
        return TRUE;
    }
    if (!table)
        return FALSE;
    // The entry with id 0 ends the table. If an id appears twice, the first entry counts.
    for (const tagKemToolTipID* t = table; t->nCtrlID != 0; ++t) {
        if (t->nCtrlID != id)
            continue;
        CString text;
        KemGetString((UINT)t->nGlossaryID, text);
        // The string is local and gone on return, so the text is copied into the notification's
        // own buffer. lstrcpynA cuts it to fit and ends it with a zero.
        lstrcpynA(info->szText, text, sizeof info->szText);
        info->lpszText = info->szText;
        info->hinst = nullptr;
        return TRUE;
    }
    return FALSE;
}

// --- dispatch ------------------------------------------------------------------------------

LRESULT CKemDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The class's entry for derived dialogs; the dispatch is OnWndMsg's.
    return CDialog::WindowProc(message, wParam, lParam);
}

// Follows the close button while the dialog holds the mouse. Captured messages carry client
// coordinates even over the caption, so the point goes through the screen to window coordinates.
// FALSE passes the message on to the default handling.
BOOL CKemDialog::OnMouseWhileCaptured(UINT message, LPARAM lParam)
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ::ClientToScreen(m_hWnd, &pt);
    pt = WindowPoint(pt);
    RECT close = GetCloseButtonRect();
    bool over = HasCloseButton() && PtInRect(&close, pt);
    if (message == WM_MOUSEMOVE) {
        int hot = over ? HTCLOSE : 0;
        // Repaints only when the pointer enters or leaves the button, not on each move.
        if (hot != m_hot) {
            m_hot = hot;
            DrawCloseButtonNow();
        }
        // With the button held down the capture stays, so that the release is seen wherever it
        // happens.
        if (!over && !m_pressed) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; the handler
            // there would otherwise treat this as a capture lost to others and repaint again.
            m_captured = FALSE;
            ::ReleaseCapture();
        }
        return TRUE;
    }
    if (message == WM_LBUTTONDOWN) {
        if (!over)
            return FALSE;
        if (::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus()))
            ::SetFocus(m_hWnd);
        m_pressed = HTCLOSE;
        m_hot = HTCLOSE;
        DrawCloseButtonNow();
        return TRUE;
    }
    if (!m_pressed)
        return FALSE;
    // All state is reset before the capture is released, for the same reason as in the move branch
    // above.
    m_captured = FALSE;
    m_pressed = 0;
    m_hot = 0;
    ::ReleaseCapture();
    DrawCloseButtonNow();
    // Letting go outside the button cancels the click. The close is posted, so this handler is
    // finished before the dialog can go away.
    if (over)
        ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
    return TRUE;
}

void CKemDialog::CalcClient(RECT* r) const
{
    // The first rectangle of NCCALCSIZE_PARAMS too.
    if (!r || IsRectEmpty(r))
        return;
    r->left += m_left;
    r->top += m_top + kCaptionHeight;
    r->right -= m_right;
    r->bottom -= m_bottom;
    // A window smaller than its insets gets an empty client area, not an inverted one: from 0 to 3
    // the left becomes 1 and the right 0, which is then raised to 1.
    if (r->right < r->left)
        r->right = r->left;
    if (r->bottom < r->top)
        r->bottom = r->top;
}

BOOL CKemDialog::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    bool top = !IsChildDialog();
    // An id of zero would match WM_NULL, so it is ruled out first.
    if (WM_KEM_MOUSEWHEEL && message == WM_KEM_MOUSEWHEEL) {
        *pResult = OnWheel(wParam, lParam);
        return TRUE;
    }
    if (message == WM_KEM_FIND_FOREGROUND_WINDOW) {
        *pResult = OnFindForeground();
        return TRUE;
    }
    switch (message) {
    // Claimed as done, since WM_PAINT draws the background; erasing before it would flicker.
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_PAINT:
        PaintClient();
        *pResult = 0;
        return TRUE;
    case WM_PRINTCLIENT:
        PrintClient((HDC)wParam);
        *pResult = 0;
        return TRUE;
    case WM_NCPAINT:
        if (!top)
            break;
        PaintNonClient();
        *pResult = 0;
        return TRUE;
    case WM_NCACTIVATE:
        if (!top)
            break;
        // The system's caption is never drawn; -1 keeps it from painting.
        kem::BaseHandling<CDialog>(this, message, wParam, -1);
        // m_active is left alone here and changes on WM_ACTIVATE. The answer of 1 lets a
        // deactivation go ahead.
        PaintNonClient();
        *pResult = 1;
        return TRUE;
    case WM_SETTEXT:
        *pResult = kem::BaseHandling<CDialog>(this, message, wParam, lParam);
        // The title is drawn after the base has stored it, because DrawCaptionBand reads it back
        // from the window.
        if (top)
            PaintNonClient();
        return TRUE;
    case WM_NCCALCSIZE:
        if (!top)
            break;
        CalcClient((RECT*)lParam);
        *pResult = 0;
        return TRUE;
    case WM_NCHITTEST:
        *pResult = OnNcHitTestAt({(short)LOWORD(lParam), (short)HIWORD(lParam)});
        return TRUE;
    case WM_NCMOUSEMOVE:
        if (top)
            OnNcMouseMoveAt((UINT)wParam);
        // Moves still reach the class library, even when the close button has reacted to them.
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (top && OnNcLButtonDownAt((UINT)wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (m_captured && OnMouseWhileCaptured(message, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_CAPTURECHANGED:
        // Something else took the mouse, so no release will arrive here. Without the reset the
        // button would stay hot or pressed.
        if ((HWND)lParam != m_hWnd && m_captured) {
            m_captured = FALSE;
            m_pressed = 0;
            m_hot = 0;
            if (top)
                DrawCloseButtonNow();
        }
        break;
    case WM_ACTIVATE:
        *pResult = kem::BaseHandling<CDialog>(this, message, wParam, lParam);
        // The base handles the activation first; only then is the caption's look decided and
        // painted.
        if (top)
            OnActivateChange(LOWORD(wParam), (HWND)lParam);
        return TRUE;
    case WM_WINDOWPOSCHANGED: {
        *pResult = kem::BaseHandling<CDialog>(this, message, wParam, lParam);
        auto* pos = (WINDOWPOS*)lParam;
        // The region depends on the size alone, so a mere move skips it. A dialog sized while
        // hidden gets its region on WM_SHOWWINDOW.
        if (top && pos && !(pos->flags & SWP_NOSIZE) && ::IsWindowVisible(m_hWnd))
            ResetWindowRgn(FALSE);
        return TRUE;
    }
    case WM_SHOWWINDOW:
        *pResult = kem::BaseHandling<CDialog>(this, message, wParam, lParam);
        if (top && wParam)
            ResetWindowRgn(FALSE);
        return TRUE;
    case WM_DESTROY:
        FreeIcon();
        // The base still receives WM_DESTROY for its own cleanup.
        break;
    case WM_NOTIFY: {
        NMHDR* hdr = (NMHDR*)lParam;
        // The request ends here even when no text was found, so the class library does not look
        // for one of its own.
        if (hdr && hdr->code == TTN_NEEDTEXTA) {
            *pResult = KemToolTipText(hdr, m_toolTipInstance, m_toolTipTable);
            return TRUE;
        }
        break;
    }
    case WM_KEM_DRAWBKGROUND:
        *pResult = OnDrawBkGround((tagKemBkGroundInfo*)lParam);
        return TRUE;
    default:
        break;
    }
    return CDialog::OnWndMsg(message, wParam, lParam, pResult);
}
