// The large picture of the viewer: zoom from a fixed table or fitted to the
// window, skinned scroll bars, wheel zoom and scroll, and a reload only
// when the file really changed, after a short quiet interval. The picture
// decodes on a thread of its own, so the view answers while it works.
#include "browser.h"
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include <mbstring.h>

const double IMAGEVIEW_ZOOMTABLE[IMAGEVIEW_ZOOMSTEPS] = {13, 25, 33, 50, 70, 100, 140, 200, 300, 400};

namespace {
const UINT_PTR kLoadTimer = 1;
const UINT WM_IMAGEVIEW_LOADED = WM_APP + 0x121;
const UINT WM_IMAGEVIEW_REQUEST = WM_APP + 0x122;
// A camera raw development went a step further: wParam the steps done,
// lParam the job (which comes back with WM_IMAGEVIEW_LOADED after this).
const UINT WM_IMAGEVIEW_DEVELOP = WM_APP + 0x123;
}  // namespace

// One decode. The loading thread owns it until it posts it back with
// WM_IMAGEVIEW_LOADED; the window's thread then frees it. The loading
// thread touches no window: it posts, and reads `cancel`.
struct CImageViewCtrl::LoadJob {
    HWND hwnd;
    CString path;
    LONG generation;
    HBITMAP bitmap;
    // The zoom it is decoded for (0: fitted into `fit`); the picture's
    // whole size and the reduction it came at.
    double zoom;
    CSize fit;
    CSize full;
    int reduction;
    // A raw development's steps (written before each post) and the last
    // percentage posted; set by the window's thread to stop it.
    int total = 0;
    int posted = -1;
    volatile LONG cancel = 0;
};

// The progress window of a camera raw development, owned by the frame.
// The development runs on the loading thread, so the window only shows the
// steps the view hands it; it pumps no messages of its own, and Cancel
// asks the view to stop the development.
class CImageViewCtrl::DevelopDlg : public CKemProgressDlg {
public:
    explicit DevelopDlg(CImageViewCtrl* view) : m_pView(view) {}
    void Show(int done, int total)
    {
        if (total != m_nUpper)
            SetRange(0, total);
        m_wndProgress.SetPos(done);
        UpdatePercent(done);
    }
    void OnCancel() override
    {
        CKemProgressDlg::OnCancel();
        m_wndCancel.EnableWindow(FALSE);
        m_pView->CancelDevelopment();
    }

private:
    CImageViewCtrl* m_pView;
};

CImageViewCtrl::CImageViewCtrl()
    : m_pCatalog(nullptr), m_ftWrite(), m_hBitmap(nullptr), m_nPending(0), m_dZoom(100.0), m_bFit(TRUE),
      m_bTimer(FALSE), m_nRunning(0), m_nGeneration(0), m_nReduction(1), m_nAsked(0), m_nSinceLoad(0),
      m_bSettling(FALSE), m_pDevelopJob(nullptr), m_pDevelopDlg(nullptr), m_bDevelopCancelled(FALSE)
{
}

CImageViewCtrl::~CImageViewCtrl()
{
    // A decode still running hands its picture to a window that is gone:
    // it frees it itself (see LoaderProc).
    ::InterlockedIncrement(&m_nGeneration);
    CloseDevelopment();
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
}

void CImageViewCtrl::UpdateFile(BOOL force)
{
    if (!m_pCatalog || !m_pCatalog->GetSafeHwnd())
        return;
    int hot = m_pCatalog->GetHotItem();
    if (hot < 0 || hot >= m_pCatalog->GetItemCount())
        return;
    CString path;
    if (!CKemThumbnailCatalogCtrl::GetFilePath(path, m_pCatalog->GetItemIDList(hot)) || path.IsEmpty())
        return;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    FILETIME written = {};
    ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    if (!force && _mbsicmp((const unsigned char*)(LPCSTR)path, (const unsigned char*)(LPCSTR)m_strPath) == 0 &&
        ::CompareFileTime(&written, &m_ftWrite) == 0)
        return;
    m_ftWrite = written;
    m_strPath = path;
    m_nAsked = 0;
    Schedule();
}

// A request when all is quiet is taken up as soon as the messages posted
// before it have run (a timer would come only after every paint); one
// during a burst waits for the burst to end.
void CImageViewCtrl::Schedule()
{
    ++m_nPending;
    ++m_nSinceLoad;
    m_bTimer = TRUE;
    if (m_bSettling || !PostMessage(WM_IMAGEVIEW_REQUEST))
        SetTimer(kLoadTimer, 0, nullptr);
}

// A picture held reduced is decoded again, sharper, once the zoom shows it
// larger than it is held.
void CImageViewCtrl::Sharpen(double zoom)
{
    if (!m_hBitmap || m_nReduction <= 1 || m_strPath.IsEmpty())
        return;
    int needed = 1;
    if (zoom < 100.0)
        needed = KemReductionToCover(m_sizePicture, KemShownSize(m_sizePicture, zoom, CSize(), nullptr));
    if (needed >= m_nReduction || (m_nAsked && needed >= m_nAsked))
        return;
    m_nAsked = needed;
    Schedule();
}

void CImageViewCtrl::Clear()
{
    ::InterlockedIncrement(&m_nGeneration);
    CloseDevelopment();
    m_bDevelopCancelled = FALSE;
    if (m_bTimer && m_hWnd)
        KillTimer(kLoadTimer);
    m_bTimer = FALSE;
    m_bSettling = FALSE;
    m_nPending = 0;
    m_nSinceLoad = 0;
    if (m_hBitmap)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    m_sizePicture = CSize();
    m_nReduction = 1;
    m_nAsked = 0;
    m_strPath.Empty();
    m_ftWrite = FILETIME();
}

unsigned __stdcall CImageViewCtrl::LoaderProc(void* param)
{
    auto* job = (LoadJob*)param;
    job->bitmap = nullptr;
    try {
        job->bitmap = KemGetImageToShowReporting(job->path, TRUE, DevelopStep, (LONG_PTR)job, job->zoom, job->fit,
                                                 &job->full, &job->reduction);
    } catch (...) {
        job->bitmap = nullptr;
    }
    if (!::IsWindow(job->hwnd) || !::PostMessageA(job->hwnd, WM_IMAGEVIEW_LOADED, 0, (LPARAM)job)) {
        if (job->bitmap)
            ::DeleteObject(job->bitmap);
        delete job;
    }
    return 0;
}

// On the loading thread, between the bands of a raw development: the step
// goes to the window (once per percent), the answer is the cancel request.
int CALLBACK CImageViewCtrl::DevelopStep(int done, int total, LONG_PTR user)
{
    auto* job = (LoadJob*)user;
    int percent = total > 0 ? (int)((long long)done * 100 / total) : 100;
    if (percent != job->posted && !job->cancel) {
        job->posted = percent;
        job->total = total;
        ::PostMessageA(job->hwnd, WM_IMAGEVIEW_DEVELOP, (WPARAM)done, (LPARAM)job);
    }
    return job->cancel != 0;
}

// On the window's thread: the first step of the development now shown
// opens the progress window; a development nobody shows any longer stops.
void CImageViewCtrl::OnDevelopStep(LoadJob* job, int done)
{
    if (job->generation != m_nGeneration) {
        ::InterlockedExchange(&job->cancel, 1);
        return;
    }
    if (job->cancel)
        return;
    if (!m_pDevelopDlg) {
        m_pDevelopDlg = new DevelopDlg(this);
        if (!m_pDevelopDlg->Create(this)) {
            delete m_pDevelopDlg;
            m_pDevelopDlg = nullptr;
            return;
        }
        CString status;
        KemGetString(10138, status);
        m_pDevelopDlg->SetStatus(status);
    }
    m_pDevelopJob = job;
    m_pDevelopDlg->Show(done, job->total);
}

void CImageViewCtrl::CancelDevelopment()
{
    if (m_pDevelopJob) {
        ::InterlockedExchange(&m_pDevelopJob->cancel, 1);
        m_bDevelopCancelled = TRUE;
    }
}

// The development's window goes (the frame is enabled again); a
// development still running is asked to stop.
void CImageViewCtrl::CloseDevelopment()
{
    if (m_pDevelopJob)
        ::InterlockedExchange(&m_pDevelopJob->cancel, 1);
    m_pDevelopJob = nullptr;
    if (m_pDevelopDlg) {
        if (m_pDevelopDlg->GetSafeHwnd())
            m_pDevelopDlg->DestroyWindow();
        delete m_pDevelopDlg;
        m_pDevelopDlg = nullptr;
    }
}

void CImageViewCtrl::ReloadImage()
{
    m_nSinceLoad = 0;
    m_bDevelopCancelled = FALSE;
    auto* job = new LoadJob;
    job->hwnd = m_hWnd;
    job->path = m_strPath;
    job->generation = ::InterlockedIncrement(&m_nGeneration);
    job->bitmap = nullptr;
    // The picture is decoded no larger than the view shows it: fitted into
    // the client area less the frame, or at the zoom.
    CRect client;
    GetClientRect(&client);
    job->zoom = m_bFit ? 0.0 : m_dZoom;
    job->fit = CSize(client.Width() - 14, client.Height() - 13);
    if (m_bFit && (job->fit.cx <= 0 || job->fit.cy <= 0))
        job->zoom = 100.0;   // not laid out yet: what it will show is not known
    job->reduction = 1;
    ::SetCursor(::LoadCursor(nullptr, IDC_APPSTARTING));
    ++m_nRunning;
    // A pooled thread: no thread is made for each picture.
    if (!::QueueUserWorkItem(PooledLoader, job, WT_EXECUTELONGFUNCTION))
        LoaderProc(job);
}

DWORD __stdcall CImageViewCtrl::PooledLoader(void* param)
{
    return LoaderProc(param);
}

void CImageViewCtrl::OnLoaded(LoadJob* job)
{
    if (m_nRunning > 0)
        --m_nRunning;
    if (job == m_pDevelopJob) {
        m_pDevelopJob = nullptr;
        CloseDevelopment();
    }
    if (job->generation != m_nGeneration) {
        // A newer request or a Clear came meanwhile.
        if (job->bitmap)
            ::DeleteObject(job->bitmap);
        delete job;
        return;
    }
    HBITMAP old = m_hBitmap;
    m_hBitmap = job->bitmap;
    m_sizePicture = m_hBitmap ? job->full : CSize();
    m_nReduction = m_hBitmap ? job->reduction : 1;
    m_nAsked = 0;
    if (old)
        ::DeleteObject(old);
    delete job;
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    RecalcLayout(2);
}

// The first request after a quiet spell loads at once; the requests of a
// burst after it load only the last file, 100 ms after the burst ends.
void CImageViewCtrl::OnLoadTick()
{
    if (m_nPending) {
        m_nPending = 0;
        if (!m_bSettling) {
            m_bSettling = TRUE;
            ReloadImage();
        }
        SetTimer(kLoadTimer, 100, nullptr);
    } else {
        KillTimer(kLoadTimer);
        m_bTimer = FALSE;
        m_bSettling = FALSE;
        if (m_nSinceLoad)
            ReloadImage();
    }
}

void CImageViewCtrl::ZoomIn()
{
    double next = 400.0;
    for (double z : IMAGEVIEW_ZOOMTABLE)
        if (z > m_dZoom) {
            next = z;
            break;
        }
    m_dZoom = next;
    m_bFit = FALSE;
    RecalcLayout(0);
}

void CImageViewCtrl::ZoomOut()
{
    double next = 13.0;
    for (double z : IMAGEVIEW_ZOOMTABLE)
        if (z < m_dZoom)
            next = z;
    m_dZoom = next;
    m_bFit = FALSE;
    RecalcLayout(0);
}

void CImageViewCtrl::FitToWindow()
{
    m_bFit = TRUE;
    RecalcLayout(2);
}

void CImageViewCtrl::ActualSize()
{
    m_dZoom = 100.0;
    m_bFit = FALSE;
    RecalcLayout(1);
}

void CImageViewCtrl::RecalcLayout(UINT flags)
{
    if (!m_hWnd)
        return;
    for (int round = 0; round < 4; ++round) {
        CSize picture = m_hBitmap ? m_sizePicture : CSize();
        CRect client;
        GetClientRect(&client);
        if ((flags & 2) && m_bFit && picture.cx > 0 && picture.cy > 0) {
            double zx = (client.Width() - 14) * 100.0 / picture.cx;
            double zy = (client.Height() - 13) * 100.0 / picture.cy;
            m_dZoom = zx < zy ? zx : zy;
        }
        int sw = (int)(picture.cx * m_dZoom * 0.01), sh = (int)(picture.cy * m_dZoom * 0.01);
        int maxX = m_hBitmap ? sw + 14 - client.Width() : 0;
        int maxY = m_hBitmap ? sh + 13 - client.Height() : 0;
        if (maxX < 0)
            maxX = 0;
        if (maxY < 0)
            maxY = 0;
        KemScrollBarSetRange(SB_HORZ, 0, maxX, FALSE);
        KemScrollBarShow(SB_HORZ, maxX != 0);
        KemScrollBarSetRange(SB_VERT, 0, maxY, FALSE);
        KemScrollBarShow(SB_VERT, maxY != 0);
        CRect again;
        GetClientRect(&again);
        if (again == client)
            break;
    }
    Sharpen(m_dZoom);
    if (flags) {
        Invalidate(TRUE);
        UpdateWindow();
    }
}

CRect CImageViewCtrl::FrameRect()
{
    CSize picture = m_hBitmap ? m_sizePicture : CSize();
    int sw = (int)(picture.cx * m_dZoom * 0.01), sh = (int)(picture.cy * m_dZoom * 0.01);
    CRect client;
    GetClientRect(&client);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    KemScrollBarGetRange(SB_HORZ, &minX, &maxX);
    KemScrollBarGetRange(SB_VERT, &minY, &maxY);
    CRect frame(0, 0, sw + 14, sh + 13);
    frame.OffsetRect(-KemScrollBarGetPos(SB_HORZ), -KemScrollBarGetPos(SB_VERT));
    if (maxX <= minX)
        frame.OffsetRect((client.Width() - frame.Width()) / 2 - frame.left, 0);
    if (maxY <= minY)
        frame.OffsetRect(0, (client.Height() - frame.Height()) / 2 - frame.top);
    return frame;
}

void CImageViewCtrl::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect update = ps.rcPaint;
    if (!update.IsRectEmpty()) {
        CRect frame = FrameRect();
        void* bits = nullptr;
        HBITMAP off = KemCreateDIBSection(update.Width(), update.Height(), 32, &bits);
        HDC mem = ::CreateCompatibleDC(hdc);
        if (off && mem) {
            HGDIOBJ old = ::SelectObject(mem, off);
            ::SetViewportOrgEx(mem, -update.left, -update.top, nullptr);
            CRect inner(frame.left + 1, frame.top, frame.right - 3, frame.bottom - 3);
            CRect both;
            if (!both.IntersectRect(update, inner) || both != update) {
                CDC* dc = CDC::FromHandle(mem);
                KemDrawBkGround(dc, -1, &update, nullptr);
            }
            if (m_hBitmap) {
                KemDrawThumbnailImage(mem, &frame, nullptr, 0, 0);
                BITMAP bm = {};
                ::GetObject(m_hBitmap, sizeof bm, &bm);
                HDC pic = ::CreateCompatibleDC(hdc);
                HGDIOBJ oldPic = ::SelectObject(pic, m_hBitmap);
                int x = frame.left + 6, y = frame.top + 5;
                // A reduced picture (until the sharper one comes) is stretched
                // to the whole picture's size at the zoom.
                if (m_dZoom == 100.0 && m_nReduction == 1) {
                    ::BitBlt(mem, x, y, bm.bmWidth, bm.bmHeight, pic, 0, 0, SRCCOPY);
                } else if (m_dZoom > 1.0) {
                    int sw = (int)(m_sizePicture.cx * m_dZoom * 0.01), sh = (int)(m_sizePicture.cy * m_dZoom * 0.01);
                    ::SetStretchBltMode(mem, COLORONCOLOR);
                    // Only the part that shows is scaled.
                    CRect dest(x, y, x + sw, y + sh), visible;
                    if (visible.IntersectRect(dest, update)) {
                        double sx = (double)bm.bmWidth / sw, sy = (double)bm.bmHeight / sh;
                        int srcX = (int)((visible.left - x) * sx), srcY = (int)((visible.top - y) * sy);
                        int srcW = (int)(visible.Width() * sx + 0.999), srcH = (int)(visible.Height() * sy + 0.999);
                        if (srcX + srcW > bm.bmWidth)
                            srcW = bm.bmWidth - srcX;
                        if (srcY + srcH > bm.bmHeight)
                            srcH = bm.bmHeight - srcY;
                        if (srcW > 0 && srcH > 0)
                            ::StretchBlt(mem, visible.left, visible.top, visible.Width(), visible.Height(), pic, srcX,
                                         srcY, srcW, srcH, SRCCOPY);
                    }
                }
                ::SelectObject(pic, oldPic);
                ::DeleteDC(pic);
            } else if (ShowsFailure()) {
                CRect client;
                GetClientRect(&client);
                BrowserDrawNotice(mem, client, 10105);
            }
            ::SetViewportOrgEx(mem, 0, 0, nullptr);
            ::BitBlt(hdc, update.left, update.top, update.Width(), update.Height(), mem, 0, 0, SRCCOPY);
            ::SelectObject(mem, old);
        }
        if (mem)
            ::DeleteDC(mem);
        if (off)
            ::DeleteObject(off);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CImageViewCtrl::Scroll(int bar, int code, int track)
{
    int minimum = 0, maximum = 0;
    KemScrollBarGetRange(bar, &minimum, &maximum);
    int p = KemScrollBarGetPos(bar), span = maximum - minimum, step = 0;
    switch (code) {
    case SB_LINEUP: step = p > 0 ? -std::min(16, p) : 0; break;
    case SB_LINEDOWN: step = p < span ? std::min(16, span - p) : 0; break;
    case SB_PAGEUP: step = p > 0 ? -std::min(112, p) : 0; break;
    case SB_PAGEDOWN: step = p < span ? std::min(112, span - p) : 0; break;
    case SB_THUMBTRACK: step = track - p; break;
    }
    if (!step)
        return;
    KemScrollBarSetPos(bar, p + step, TRUE);
    if (bar == SB_HORZ)
        ScrollWindow(-step, 0);
    else
        ScrollWindow(0, -step);
    UpdateWindow();
}

void CImageViewCtrl::OnWheel(short delta, UINT keys)
{
    if (keys & MK_CONTROL) {
        if (delta < 0)
            ZoomOut();
        else if (delta > 0)
            ZoomIn();
        Invalidate();
        return;
    }
    UINT message = (keys & MK_SHIFT) ? WM_HSCROLL : WM_VSCROLL;
    for (int i = 0; i < 3; ++i)
        SendMessage(message, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
}

void CImageViewCtrl::PaintGapStrips()
{
    int lo = 0, hi = 0;
    BOOL horz = KemScrollBarGetRange(SB_HORZ, &lo, &hi) && hi > lo;
    BOOL vert = KemScrollBarGetRange(SB_VERT, &lo, &hi) && hi > lo;
    if (!horz && !vert)
        return;
    // The client rectangle in window coordinates.
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    client.OffsetRect(-window.left, -window.top);
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    CRect strips[2] = {horz ? CRect(client.right, client.top, client.right + 2, client.bottom + 2) : CRect(),
                       vert ? CRect(client.left, client.bottom, client.right + 2, client.bottom + 2) : CRect()};
    for (const CRect& strip : strips) {
        if (strip.IsRectEmpty())
            continue;
        tagKemBkGroundInfo info = {dc, strip, {-client.left, -client.top}};
        SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    }
    ::ReleaseDC(m_hWnd, dc);
}

LRESULT CImageViewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WM_KEM_MOUSEWHEEL && message == WM_KEM_MOUSEWHEEL)
        return SendMessage(WM_MOUSEWHEEL, wParam << 16, lParam);
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        KemScrollBarEnable(SB_BOTH, ESB_ENABLE_BOTH);
        KemScrollBarShow(SB_BOTH, TRUE);
        return r;
    }
    case WM_PAINT:
        Paint();
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        if (!lParam) {
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), (short)HIWORD(wParam));
            return 0;
        }
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), (short)HIWORD(wParam));
        return r;
    }
    case WM_SIZE: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        RecalcLayout(2);
        return r;
    }
    case WM_IMAGEVIEW_DEVELOP:
        OnDevelopStep((LoadJob*)lParam, (int)wParam);
        return 0;
    case WM_DESTROY:
        CloseDevelopment();
        break;
    case WM_IMAGEVIEW_REQUEST:
        if (m_bTimer && m_nPending)   // else cleared or taken up meanwhile
            OnLoadTick();
        return 0;
    case WM_TIMER:
        if (wParam == kLoadTimer) {
            OnLoadTick();
            return 0;
        }
        break;
    case WM_NCCALCSIZE: {
        // Two pixels between the picture and each shown scroll bar.
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        RECT* client = wParam ? &((NCCALCSIZE_PARAMS*)lParam)->rgrc[0] : (RECT*)lParam;
        int lo = 0, hi = 0;
        if (KemScrollBarGetRange(SB_HORZ, &lo, &hi) && hi > lo)
            client->right = std::max(client->left, client->right - 2);
        if (KemScrollBarGetRange(SB_VERT, &lo, &hi) && hi > lo)
            client->bottom = std::max(client->top, client->bottom - 2);
        return r;
    }
    case WM_NCPAINT: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        PaintGapStrips();
        return r;
    }
    case WM_IMAGEVIEW_LOADED:
        OnLoaded((LoadJob*)lParam);
        return 0;
    case WM_MOUSEWHEEL:
        OnWheel((short)HIWORD(wParam), LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus();
        break;
    case WM_LBUTTONDBLCLK:
        if (CMainFrame* frame = CMainFrame::GetCurrent()) {
            frame->SwitchMode(true);
            frame->RecalcLayout();
        }
        break;
    }
    return CKemCtrlWnd::WindowProc(message, wParam, lParam);
}
