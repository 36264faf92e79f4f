// The movie of the viewer: the movie plug-in's playback window inside a
// black, flat-bordered control, placed at natural size or fitted, driven by
// the viewer pane's transport buttons; the plug-in reports the playing
// position, which becomes the position text and the slider's thumb.
#include "browser.h"
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <mbstring.h>

// Plays one movie at a time through the media plug-in manager, taking the file from the
// catalogue's hot item. OpenCurrentFile opens it and creates the playback window, and RecalcLayout
// sizes and centres that window. The transport methods act only while both the movie and its
// window exist. Positions come back through PlayProc or ReadPosition into m_dwPosition, which
// DrawPosition shows. The supervisor behind it all is held from WM_CREATE to WM_DESTROY, so the
// control needs its own window before it can open a movie.
CMovieViewCtrl::CMovieViewCtrl()
    : m_pPosText(nullptr), m_ftWrite(), m_pSupervisor(nullptr), m_hMovie(nullptr), m_dwPosition(0),
      m_hMovieWnd(nullptr), m_bFit(FALSE), m_pCatalog(nullptr), m_pSlider(nullptr)
{
}

// The window is destroyed here, while this class's WindowProc can still receive WM_DESTROY, which
// closes the movie and releases the supervisor.
CMovieViewCtrl::~CMovieViewCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

// Null outside the life of the window, when no supervisor is held, so callers test the result.
CMediaImportPlgMgr* CMovieViewCtrl::Manager()
{
    if (!m_pSupervisor)
        return nullptr;
    m_pSupervisor->InitPluginManager();
    return m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
}

// Returns 0 when there is no readable hot file, 3 when a movie was newly opened, and 1 when the
// file is there but no new movie was opened. Track flags are filled in only for 3 and are zero
// otherwise.
int CMovieViewCtrl::OpenCurrentFile(DWORD* tracks)
{
    if (tracks)
        *tracks = 0;
    if (!m_pCatalog || !m_pCatalog->GetSafeHwnd())
        return 0;
    int hot = m_pCatalog->GetHotItem();
    if (hot < 0 || hot >= m_pCatalog->GetItemCount())
        return 0;
    CString path;
    if (!CKemThumbnailCatalogCtrl::GetFilePath(path, m_pCatalog->GetItemIDList(hot)) || path.IsEmpty())
        return 0;
    // Opening the file shows that it can be read and gives its write time. Write sharing is
    // allowed so that a program holding it open for writing does not block this.
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    FILETIME written = {};
    ::GetFileTime(file, nullptr, nullptr, &written);
    ::CloseHandle(file);
    // The same path, ignoring case, with the same write time keeps the open movie and its
    // position; a file rewritten since then is opened again.
    if (m_hMovie && _mbsicmp((const unsigned char*)(LPCSTR)path, (const unsigned char*)(LPCSTR)m_strPath) == 0 &&
        ::CompareFileTime(&written, &m_ftWrite) == 0)
        return 1;

    CKemWaitCursor busy;
    m_ftWrite = written;
    m_strPath = path;
    CloseMovie();
    int result = 1;
    CMediaImportPlgMgr* mgr = Manager();
    if (mgr)
        m_hMovie = mgr->OpenMovie(path, nullptr, 0);
    if (m_hMovie) {
        m_dwPosition = 0;
        RECT empty = {0, 0, 0, 0};
        // The window starts empty and RecalcLayout gives it its real size, which works only once
        // m_hMovieWnd is set. The this pointer comes back to PlayProc as its user value.
        m_hMovieWnd = mgr->CreateMovieCtrl(m_hMovie, &empty, m_hWnd, 0, PlayProc, (LONG_PTR)this);
        RecalcLayout();
        PLGMIP_MOVIEINFO info = {};
        mgr->GetMovieInfo(m_hMovie, &info);
        if (!(info.dwTracks & PLGMIP_TRACK_OTHER) && m_pSlider && m_pSlider->GetSafeHwnd()) {
            // With the movie's length as its range, the slider takes the reported playing position
            // unscaled.
            m_pSlider->SetRange(0, (int)info.dwLength, FALSE);
            m_pSlider->SetPos(0, FALSE);
            m_pSlider->RedrawWindow();
        }
        if (tracks)
            *tracks = info.dwTracks;
        mgr->SetMovieVolume(m_hMovie, KemGetSoundVolumeLevel());
        DrawPosition();
        result = 3;
    }
    return result;
}

// The playback window is destroyed before the movie is closed, since that call still needs the
// movie handle. Both handles end up null, so a second call does nothing.
void CMovieViewCtrl::CloseMovie()
{
    CMediaImportPlgMgr* mgr = (m_hMovieWnd || m_hMovie) ? Manager() : nullptr;
    if (m_hMovieWnd) {
        if (mgr) {
            mgr->StopMovie(m_hMovie);
            mgr->DestroyMovieCtrl(m_hMovie);
        }
        m_hMovieWnd = nullptr;
    }
    if (m_hMovie) {
        if (mgr)
            mgr->CloseMovie(m_hMovie);
        m_hMovie = nullptr;
    }
}

CMediaImportPlgMgr* CMovieViewCtrl::Transport()
{
    return m_hMovie && m_hMovieWnd ? Manager() : nullptr;
}

void CMovieViewCtrl::Play()
{
    if (CMediaImportPlgMgr* mgr = Transport())
        mgr->PlayMovie(m_hMovie);
}

// Unlike Pause, it also rewinds to 0, paints the frame there and resets the text and the slider.
void CMovieViewCtrl::Stop()
{
    CMediaImportPlgMgr* mgr = Transport();
    if (!mgr)
        return;
    mgr->StopMovie(m_hMovie);
    mgr->SetMoviePlayPosition(m_hMovie, PLGPOS_TIME, 0);
    mgr->PaintMovieCtrl(m_hMovie);
    m_dwPosition = 0;
    DrawPosition();
    if (m_pSlider && m_pSlider->GetSafeHwnd())
        m_pSlider->SetPos(0, TRUE);
    Invalidate();
}

void CMovieViewCtrl::Pause()
{
    if (CMediaImportPlgMgr* mgr = Transport())
        mgr->StopMovie(m_hMovie);
}

void CMovieViewCtrl::Step(int frames)
{
    CMediaImportPlgMgr* mgr = Transport();
    if (!mgr)
        return;
    // Playback is halted first, so that it does not run on from the frame being set.
    mgr->StopMovie(m_hMovie);
    mgr->SetMoviePlayPosition(m_hMovie, PLGPOS_FRAME, (DWORD)frames);
}

void CMovieViewCtrl::FitToWindow()
{
    m_bFit = TRUE;
    RecalcLayout();
}

void CMovieViewCtrl::ActualSize()
{
    m_bFit = FALSE;
    RecalcLayout();
}

// Centres the movie in a client area of cx by cy. Unfitted it keeps its natural size, so a movie
// 1920 wide in a client 640 wide starts at -640 and is cut on both sides. The caller must pass
// nonzero w and h.
CRect CMovieViewCtrl::MovieRect(int cx, int cy, int w, int h, BOOL fit, BOOL whole)
{
    int width = w, height = h;
    if (whole) {
        if (fit) {
            width = cx;
            height = cy;
        }
    } else if (fit) {
        // The smaller ratio keeps the proportions with nothing cut off: 1920 by 1080 in 960 by 600
        // gives min(0.5, 0.556), so 960 by 540 with a top of 30.
        double s = std::min((double)cx / w, (double)cy / h);
        width = (int)(w * s);
        height = (int)(h * s);
    }
    int left = (cx - width) / 2, top = (cy - height) / 2;
    return CRect(left, top, left + width, top + height);
}

BOOL CMovieViewCtrl::CalcMovieRect(CRect& rect)
{
    CMediaImportPlgMgr* mgr = Manager();
    if (!mgr || !m_hMovie)
        return FALSE;
    PLGMIP_MOVIEINFO info = {};
    // Refusing a zero width or height here protects the divisions in MovieRect.
    if (!mgr->GetMovieInfo(m_hMovie, &info) || !info.dwWidth || !info.dwHeight)
        return FALSE;
    BOOL whole = (info.dwTracks & PLGMIP_TRACK_OTHER) != 0;
    if (whole)
        mgr->SetMovieViewMode(m_hMovie, 1);
    CRect client;
    GetClientRect(&client);
    rect = MovieRect(client.Width(), client.Height(), (int)info.dwWidth, (int)info.dwHeight, m_bFit, whole);
    return TRUE;
}

void CMovieViewCtrl::RecalcLayout()
{
    if (!m_hMovieWnd || !m_hWnd)
        return;
    CRect r;
    if (!CalcMovieRect(r))
        return;
    // Not null at this point, because CalcMovieRect has just succeeded with the same manager. The
    // plug-in sets the size, and SetWindowPos then only moves the window.
    CMediaImportPlgMgr* mgr = Manager();
    mgr->SizeMovieCtrl(m_hMovie, r.Width(), r.Height());
    ::SetWindowPos(m_hMovieWnd, nullptr, r.left, r.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    mgr->PaintMovieCtrl(m_hMovie);
}

void CMovieViewCtrl::SetVolume(int volume)
{
    if (CMediaImportPlgMgr* mgr = m_hMovie ? Manager() : nullptr)
        mgr->SetMovieVolume(m_hMovie, volume);
}

void CMovieViewCtrl::ReadPosition()
{
    CMediaImportPlgMgr* mgr = Transport();
    if (!mgr)
        return;
    DWORD at = 0;
    // If the plug-in cannot tell the position, the last known one stays on show.
    if (mgr->GetMoviePlayPosition(m_hMovie, PLGPOS_TIME, &at))
        m_dwPosition = at;
    mgr->PaintMovieCtrl(m_hMovie);
    DrawPosition();
}

void CMovieViewCtrl::SeekTo(DWORD ms)
{
    CMediaImportPlgMgr* mgr = Transport();
    if (!mgr)
        return;
    mgr->SetMoviePlayPosition(m_hMovie, PLGPOS_TIME, ms);
    // The position is read back, so the text shows where the plug-in actually went, not what was
    // asked for.
    ReadPosition();
}

CString CMovieViewCtrl::PositionText(DWORD ms)
{
    CString text;
    // Fractions of a second are dropped: 3725000 ms gives 01:02:05.
    text.Format("%.2d:%.2d:%.2d", (int)(ms / 3600000), (int)(ms / 60000 % 60), (int)(ms / 1000 % 60));
    return text;
}

void CMovieViewCtrl::DrawPosition()
{
    if (!m_pPosText || !m_pPosText->GetSafeHwnd())
        return;
    m_pPosText->SetWindowText(PositionText(m_dwPosition));
    m_pPosText->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

int CALLBACK CMovieViewCtrl::PlayProc(DWORD position, DWORD, LONG_PTR user)
{
    // The user value is the control that was passed to CreateMovieCtrl. Reports are ignored once
    // it has no window.
    auto* self = (CMovieViewCtrl*)user;
    if (!self || !self->m_hWnd)
        return 0;
    self->m_dwPosition = position;
    self->DrawPosition();
    if (self->m_pSlider && self->m_pSlider->GetSafeHwnd())
        self->m_pSlider->SetPos((int)position, TRUE);
    return 0;
}

LRESULT CMovieViewCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        SetFrameStyle(KEMFS_FLATBORDER);
        SetInternalColor(RGB(0, 0, 0));
        if (!m_pSupervisor)
            m_pSupervisor = CPlgSupervisor::GetInstance();
        return r;
    }
    case WM_DESTROY:
        // The movie must be closed before the supervisor is released, because CloseMovie reaches
        // the manager through it.
        CloseMovie();
        if (m_pSupervisor) {
            m_pSupervisor->Release();
            m_pSupervisor = nullptr;
        }
        break;
    case WM_SIZE: {
        LRESULT r = CKemCtrlWnd::WindowProc(message, wParam, lParam);
        RecalcLayout();
        return r;
    }
    // WM_PAINT fills the black itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        ::FillRect(dc, &ps.rcPaint, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        ::EndPaint(m_hWnd, &ps);
        DrawPosition();
        // The pane behind may have painted over the movie's window: its
        // frame is drawn again on top.
        if (m_hMovie && m_hMovieWnd)
            if (CMediaImportPlgMgr* mgr = Manager())
                mgr->PaintMovieCtrl(m_hMovie);
        return 0;
    }
    case WM_VSCROLL: {
        // From the volume popup: the position is the volume, 0 to 100.
        int volume = (int)(short)HIWORD(wParam);
        // A slider's own position replaces the 16-bit value from the message when the sender is a
        // known slider object. Either way the result is clamped, so 150 becomes 100.
        if (auto* slider = dynamic_cast<CKemSliderCtrl*>(CWnd::FromHandlePermanent((HWND)lParam)))
            volume = slider->GetPos();
        SetVolume(std::max(0, std::min(100, volume)));
        return 0;
    }
    }
    return CKemCtrlWnd::WindowProc(message, wParam, lParam);
}
