// The full-screen show of the film strip's files: advances by itself every
// few seconds or by keys, clicks and the wheel, with a small floating bar
// of five buttons that comes up while the mouse moves.
#include "browser.h"
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <imm.h>

namespace {
// All automatic movement hangs on this one timer. Setting it again replaces the pending wait, so a
// delay of 0 means "go on as soon as messages allow" and m_nInterval starts a full wait afresh.
const UINT_PTR kAdvanceTimer = 0;
const DWORD kBarButton = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | BS_OWNERDRAW;

// Hands the mask to DrawMask, whose signature has no room for it. It is set just before
// KemSetWindowRgn and cleared right after, so the bitmap itself stays owned by m_mask.
HBITMAP s_mask;
int DrawMask(HDC hdc, int, int, int)
{
    if (s_mask)
        KemBitBlt(hdc, 0, 0, s_mask, SRCCOPY);
    return 1;
}
}  // namespace

// ---------------------------------------------------------------- bar

CFullScreenCtrlBar::CFullScreenCtrlBar() {}

CFullScreenCtrlBar::~CFullScreenCtrlBar()
{
    if (m_hWnd)
        DestroyWindow();
}

// Keeps Play and Pause mutually exclusive. Back and Next work only while the show is paused, and
// Stop works in both states.
void CFullScreenCtrlBar::UpdateButtons(BOOL autoAdvance)
{
    if (!m_hWnd)
        return;
    m_wndPause.EnableWindow(autoAdvance);
    m_wndPlay.EnableWindow(!autoAdvance);
    m_wndBack.EnableWindow(!autoAdvance);
    m_wndNext.EnableWindow(!autoAdvance);
    m_wndStop.EnableWindow(TRUE);
}

void CFullScreenCtrlBar::Refresh()
{
    CWnd* buttons[5] = {&m_wndPlay, &m_wndPause, &m_wndBack, &m_wndNext, &m_wndStop};
    for (CWnd* b : buttons)
        if (b->GetSafeHwnd()) {
            // Drawn at once instead of at the next WM_PAINT, because Step may sleep on this same
            // thread right after calling Refresh.
            b->Invalidate();
            b->UpdateWindow();
        }
}

BOOL CFullScreenCtrlBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_CREATE) {
        *pResult = DefWindowProc(message, wParam, lParam);
        if (*pResult == -1)
            return TRUE;
        // Each x is cell * 52, so the buttons stand edge to edge: the last starts at 208 and ends
        // at 260, the width given to the bar below. The ids are the ones OnCommand translates.
        struct {
            CKemBitmapButton* button;
            int cell, x;
            UINT id;
        } table[5] = {{&m_wndPlay, 0, 0, 102},
                      {&m_wndPause, 1, 52, 104},
                      {&m_wndBack, 2, 104, 100},
                      {&m_wndNext, 3, 156, 101},
                      {&m_wndStop, 4, 208, 103}};
        for (auto& b : table) {
            tagKemImageListIndex icon = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, b.cell};
            b.button->CreateKem(&icon, b.x, 0, this, b.id, kBarButton);
        }
        SetWindowPos(nullptr, 0, 0, 260, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        m_mask.Attach(::LoadImageA(BrowserInstance(), "IDB_SLIDECTRL_MASK", IMAGE_BITMAP, 0, 0, 0));
        UpdateButtons(TRUE);
        s_mask = (HBITMAP)m_mask.m_hObject;
        if (s_mask)
            KemSetWindowRgn(m_hWnd, DrawMask, 0);
        s_mask = nullptr;
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Turns a click into the key that does the same and sends it to the view, so buttons and keyboard
// share OnKey. Play and Pause both become Return, which toggles; UpdateButtons leaves only the
// fitting one enabled.
BOOL CFullScreenCtrlBar::OnCommand(WPARAM wParam, LPARAM)
{
    UINT key = 0;
    switch (LOWORD(wParam)) {
    case 102: case 104: key = VK_RETURN; break;
    case 100: key = VK_LEFT; break;
    case 101: key = VK_RIGHT; break;
    case 103: key = VK_ESCAPE; break;
    default: return FALSE;
    }
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    if (owner) {
        ::SendMessageA(owner, WM_KEYDOWN, key, 0);
        // The key was handled synchronously and could have ended the window. Focus goes back to
        // the view so that the keyboard keeps working after a click on the bar.
        if (::IsWindow(owner))
            ::SetFocus(owner);
    }
    return TRUE;
}

// ---------------------------------------------------------------- view

CFullScreenViewWnd::CFullScreenViewWnd()
    : m_nInterval(3000), m_nIndex(-1), m_hBitmap(nullptr), m_ptLast(0, 0), m_bAuto(FALSE), m_pBar(nullptr),
      m_nPaintCount(0), m_bEmpty(FALSE), m_nFailures(0)
{
}

CFullScreenViewWnd::~CFullScreenViewWnd()
{
    delete m_pBar;
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

CFullScreenViewWnd* CFullScreenViewWnd::Open(CWnd* owner)
{
    auto* view = new CFullScreenViewWnd;
    CString title;
    if (owner && owner->GetSafeHwnd())
        owner->GetWindowText(title);
    LPCSTR cls = AfxRegisterWndClass(0);
    if (!view->CreateEx(WS_EX_TOPMOST, cls, title, WS_POPUP | WS_VISIBLE,
                        CRect(0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)), owner, 0)) {
        delete view;
        return nullptr;
    }
    view->SetFocus();
    return view;
}

// The view owns itself: Open makes it with new and it is freed here with its window, so a pointer
// from Open must not be used after the window is gone.
void CFullScreenViewWnd::PostNcDestroy()
{
    delete this;
}

// Looked up afresh for each use instead of being kept, since the pane can go away during the show.
// Callers take null as a list of zero items.
CKemThumbnailCatalogCtrl* CFullScreenViewWnd::Catalog()
{
    CMainFrame* frame = CMainFrame::GetCurrent();
    if (!frame || !frame->GetFilmStripPane())
        return nullptr;
    CKemThumbnailCatalogCtrl* catalog = frame->GetFilmStripPane()->GetCatalog();
    return catalog && catalog->GetSafeHwnd() ? catalog : nullptr;
}

CRect CFullScreenViewWnd::PictureRect(int cx, int cy, int clientCx, int clientCy)
{
    if (cx <= 0 || cy <= 0)
        return CRect(0, 0, 0, 0);
    // Starting at 1.0 means a small picture is centred but never enlarged. A 4000x3000 picture on
    // 1920x1080 gets 0.48 from the width, then 0.36 from the height, giving 1440x1080 at x = 240,
    // y = 0.
    double s = 1.0;
    if ((double)clientCx / cx < s)
        s = (double)clientCx / cx;
    if ((double)clientCy / cy < s)
        s = (double)clientCy / cy;
    int w = (int)(cx * s), h = (int)(cy * s);
    int x = (clientCx - w) / 2, y = (clientCy - h) / 2;
    return CRect(x, y, x + w, y + h);
}

// Moves the index by delta and loads that file. On FALSE the previous picture stays in m_hBitmap,
// so the caller decides whether to go on or stop.
BOOL CFullScreenViewWnd::LoadStep(int delta)
{
    CKemThumbnailCatalogCtrl* catalog = Catalog();
    int count = catalog ? catalog->GetItemCount() : 0;
    if (count <= 0) {
        // Nothing to show: no item is looked at, not even item 0.
        m_nIndex = 0;
        return FALSE;
    }
    // Running off either end lands on the opposite end, however far the step went: with five
    // items, 4 + 1 gives 0 and 0 - 1 gives 4.
    int index = m_nIndex + delta;
    if (index < 0)
        index = count - 1;
    else if (index >= count)
        index = 0;
    // Stored before the file is read, so that after a failure the next step goes on from the bad
    // file instead of trying it again.
    m_nIndex = index;
    CString path;
    if (!CKemThumbnailCatalogCtrl::GetFilePath(path, catalog->GetItemIDList(index)) || path.IsEmpty())
        return FALSE;
    HBITMAP picture = nullptr;
    {
        CKemWaitCursor wait;
        try {
            picture = KemGetImage(path, FALSE, TRUE, nullptr, FALSE);
        } catch (...) {
            picture = nullptr;
        }
    }
    if (!picture)
        return FALSE;
    // The old picture is released only now that a new one is in hand; Paint would otherwise have
    // nothing to show after a failed load.
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = picture;
    return TRUE;
}

void CFullScreenViewWnd::Step(int delta)
{
    DWORD start = ::GetTickCount();
    KillTimer(kAdvanceTimer);
    if (LoadStep(delta)) {
        m_nFailures = 0;
        m_bEmpty = FALSE;
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        if (m_pBar)
            m_pBar->Refresh();
        if (m_bAuto)
            SetTimer(kAdvanceTimer, m_nInterval, nullptr);
        // At most two pictures a second.
        DWORD spent = ::GetTickCount() - start;
        // Loading and drawing count towards the half second: after 180 ms the sleep is 320 ms,
        // after 500 ms or more there is none. The window answers no messages meanwhile.
        if (spent < 500)
            ::Sleep(500 - spent);
    } else {
        ::SetCursor(nullptr);
        if (m_bAuto)
            OnTimerTick();
    }
    ::GetCursorPos(&m_ptLast);
}

void CFullScreenViewWnd::OnTimerTick()
{
    // Stopped during the load and set again afterwards, so the interval counts from when the
    // picture is ready and a slow decode doesn't eat into its time on screen.
    KillTimer(kAdvanceTimer);
    if (LoadStep(+1)) {
        m_nFailures = 0;
        m_bEmpty = FALSE;
        SetTimer(kAdvanceTimer, m_nInterval, nullptr);
        ::SetCursor(nullptr);
        if (m_pBar)
            m_pBar->ShowWindow(SW_HIDE);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        if (m_pBar)
            m_pBar->Refresh();
    } else {
        // A file without a picture is skipped at once, but once every item
        // has failed in a row the show stops and waits for the user.
        CKemThumbnailCatalogCtrl* catalog = Catalog();
        int count = catalog ? catalog->GetItemCount() : 0;
        ++m_nFailures;
        // With three unreadable items the first two failures set the timer again and the third
        // ends the show. A success or the Return key starts the count over.
        if (count <= 0 || m_nFailures >= count) {
            m_bEmpty = m_hBitmap == nullptr;
            m_bAuto = FALSE;
            if (m_pBar)
                m_pBar->UpdateButtons(FALSE);
            Invalidate();
        } else {
            // Skipping through the timer instead of a loop lets keys and clicks in between bad
            // files.
            SetTimer(kAdvanceTimer, 0, nullptr);
        }
    }
    ::GetCursorPos(&m_ptLast);
}

void CFullScreenViewWnd::ShowBar()
{
    if (!m_pBar || !m_pBar->GetSafeHwnd())
        return;
    if (!m_pBar->IsWindowVisible()) {
        // Shown without activation, so the keyboard focus stays with the view.
        m_pBar->ShowWindow(SW_SHOWNOACTIVATE);
        m_pBar->UpdateWindow();
    }
    m_pBar->UpdateButtons(m_bAuto);
    m_pBar->Refresh();
}

void CFullScreenViewWnd::OnKey(UINT key)
{
    CKemThumbnailCatalogCtrl* catalog = Catalog();
    int count = catalog ? catalog->GetItemCount() : 0;
    switch (key) {
    case VK_BACK: case VK_LEFT: case VK_UP: Step(-1); break;
    case VK_RIGHT: case VK_DOWN: Step(+1); break;
    // The delta cancels the current index and lands on item 0. End works likewise: with ten items
    // at index 3 the delta is 6, which lands on 9.
    case VK_HOME: Step(-m_nIndex); break;
    case VK_END: Step(count - m_nIndex - 1); break;
    case VK_RETURN:
        m_bAuto = !m_bAuto;
        m_nFailures = 0;
        if (m_bAuto)
            SetTimer(kAdvanceTimer, 0, nullptr);
        else
            KillTimer(kAdvanceTimer);
        ShowBar();
        break;
    // Posted, not closed directly: the key may have come from the bar's OnCommand, which must
    // return before the view and its bar are deleted.
    case VK_ESCAPE: PostMessage(WM_CLOSE); break;
    }
}

void CFullScreenViewWnd::OnMouseMove()
{
    // Movement is ignored until a picture has been painted, so the bar doesn't come up over the
    // black opening screen.
    if (!m_nPaintCount || m_nIndex < 0)
        return;
    CPoint pt;
    ::GetCursorPos(&pt);
    // Measured from m_ptLast, which is also reset after each step, so small jitters don't bring up
    // the bar: 8 pixels are ignored, 9 count. While the show runs, such a move also restarts the
    // wait.
    if (abs(pt.x - m_ptLast.x) > 8 || abs(pt.y - m_ptLast.y) > 8) {
        if (m_bAuto)
            SetTimer(kAdvanceTimer, m_nInterval, nullptr);
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        ShowBar();
        m_ptLast = pt;
    }
}

void CFullScreenViewWnd::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    void* bits = nullptr;
    // The whole frame is composed off screen and copied in one go, which together with the
    // WM_ERASEBKGND answer avoids flicker. Without the buffer the screen is just painted black.
    HBITMAP off = KemCreateDIBSection(client.Width(), client.Height(), 32, &bits);
    HDC mem = ::CreateCompatibleDC(hdc);
    if (off && mem) {
        HGDIOBJ old = ::SelectObject(mem, off);
        ::PatBlt(mem, 0, 0, client.Width(), client.Height(), BLACKNESS);
        if (m_hBitmap) {
            BITMAP bm = {};
            ::GetObject(m_hBitmap, sizeof bm, &bm);
            CRect at = PictureRect(bm.bmWidth, bm.bmHeight, client.Width(), client.Height());
            HDC pic = ::CreateCompatibleDC(hdc);
            HGDIOBJ oldPic = ::SelectObject(pic, m_hBitmap);
            ::SetStretchBltMode(mem, COLORONCOLOR);
            ::StretchBlt(mem, at.left, at.top, at.Width(), at.Height(), pic, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
            ::SelectObject(pic, oldPic);
            ::DeleteDC(pic);
            ++m_nPaintCount;
        }
        ::BitBlt(hdc, 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
        ::SelectObject(mem, old);
    } else {
        ::PatBlt(hdc, 0, 0, client.Width(), client.Height(), BLACKNESS);
    }
    if (mem)
        ::DeleteDC(mem);
    if (off)
        ::DeleteObject(off);
    ::EndPaint(m_hWnd, &ps);
}

int CFullScreenViewWnd::OnCreateView()
{
    ::ImmAssociateContext(m_hWnd, nullptr);
    CKemWaitCursor wait;
    CKemThumbnailCatalogCtrl* catalog = Catalog();
    int hot = catalog ? catalog->GetHotItem() : -1;
    // One before the hot item, because the first tick steps by +1: hot item 4 is stored as 3 and
    // shown as 4. With no hot item, -1 leads to item 0.
    m_nIndex = hot >= 0 ? hot - 1 : -1;
    m_bAuto = TRUE;
    m_pBar = new CFullScreenCtrlBar;
    CRect client;
    GetClientRect(&client);
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW));
    if (m_pBar->CreateEx(WS_EX_CONTROLPARENT | WS_EX_TOPMOST, cls, "", WS_POPUP | WS_CLIPCHILDREN,
                         CRect(client.right - 270, client.bottom - 50, client.right - 10, client.bottom - 30), this,
                         0))
        m_pBar->ShowWindow(SW_HIDE);
    SetTimer(kAdvanceTimer, 0, nullptr);
    return 0;
}

BOOL CFullScreenViewWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The test for zero keeps WM_NULL from matching an unset id. The shift moves the delta into
    // the high word, where the WM_MOUSEWHEEL case reads it.
    if (WM_KEM_MOUSEWHEEL && message == WM_KEM_MOUSEWHEEL) {
        *pResult = SendMessage(WM_MOUSEWHEEL, wParam << 16, lParam);
        return TRUE;
    }
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreateView(); });
        return TRUE;
    case WM_DESTROY:
        CWnd::OnWndMsg(message, wParam, lParam, pResult);
        delete m_pBar;
        m_pBar = nullptr;
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    case WM_KILLFOCUS: {
        *pResult = DefWindowProc(message, wParam, lParam);
        HWND to = (HWND)wParam;
        bool mine = false;
        // Climbs from the window gaining focus through parents and owners, so a button on the bar
        // leads back to this view and the show goes on. If the focus goes elsewhere, or wParam is
        // null, the view closes.
        for (HWND w = to; w && !mine; w = ::GetParent(w) ? ::GetParent(w) : ::GetWindow(w, GW_OWNER))
            mine = w == m_hWnd;
        if (!mine)
            PostMessage(WM_CLOSE);
        return TRUE;
    }
    case WM_PAINT:
        Paint();
        *pResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_TIMER:
        if (wParam == kAdvanceTimer)
            OnTimerTick();
        *pResult = 0;
        return TRUE;
    // Answering TRUE stops the default handling from putting a cursor back, so one hidden by a
    // step stays hidden until OnMouseMove shows the arrow.
    case WM_SETCURSOR:
        *pResult = TRUE;
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove();
        *pResult = 0;
        return TRUE;
    case WM_MOUSEWHEEL:
        // The cast restores the sign: a delta of -120 arrives as 65416 in the high word. Turning
        // the wheel towards the user goes to the next picture.
        Step((short)HIWORD(wParam) < 0 ? +1 : -1);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
        // A loaded picture stays for as long as the button is held; WM_LBUTTONUP starts the
        // interval again if the show is running.
        KillTimer(kAdvanceTimer);
        if (LoadStep(+1)) {
            m_bEmpty = FALSE;
            RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        } else if (m_bAuto) {
            SetTimer(kAdvanceTimer, 0, nullptr);
        }
        ::GetCursorPos(&m_ptLast);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONUP:
        if (m_bAuto)
            SetTimer(kAdvanceTimer, m_nInterval, nullptr);
        ::GetCursorPos(&m_ptLast);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        OnKey((UINT)wParam);
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
