/*
 * Shows a movie inside the editor's view, with a slider and a time text below it, and drives it
 * through the media import manager. AttachMovie takes the manager and movie handle and creates the
 * movie control; DetachMovie undoes this and must run while both are still valid. Toolbar commands
 * arrive in OnCmdMsg, window messages in OnWndMsg. During playback the manager reports progress to
 * PositionCallback, which moves the slider and the text. When the picture changes through pausing,
 * stepping, stopping or the slider, a snapshot of the current frame is sent to the open filter
 * pane.
 */
#include "ceview.h"
#include "ceframe.h"
#include <dibroutines.h>
#include <kemuifrw/global.h>
#include <plgflt.h>

CCEEditView::CCEEditView()
    : m_pSupervisor(nullptr), m_pManager(nullptr), m_hMovie(nullptr), m_hMovieWnd(nullptr), m_hFrame(nullptr),
      m_rcMovie(), m_nSizeMode(0), m_info(), m_nPosition(0), m_nPlayState(STOPPED), m_shown{-1, -1, -1},
      m_pOwner(nullptr), m_pHistory(nullptr), m_pVolume(nullptr)
{
}

// The movie control is not touched here, since WM_DESTROY has already detached it; only the
// snapshot and the volume object can be left over.
CCEEditView::~CCEEditView()
{
    if (m_hFrame)
        ::DeleteObject(m_hFrame);
    delete m_pVolume;
}

// Call this before AttachMovie: without an owner, the menus and tool buttons are not adapted to
// the movie's tracks.
BOOL CCEEditView::SetOwner(CCEFrameWnd* pOwner, CCEEditHistory* pHistory)
{
    m_pOwner = pOwner;
    m_pHistory = pHistory;
    return TRUE;
}

// The picture area leaves room below it for the slider and the time.
RECT CCEEditView::InsideBox(int w, int h)
{
    // For a client area of 403 by 302 this gives right 399 and bottom 267, and the inset of 4 then
    // leaves (4, 4)-(395, 263).
    RECT r = {0, 0, w - (w % 4) - 1, h - (h % 4) - 33};
    InflateRect(&r, -4, -4);
    // A very small window would turn the rectangle inside out, so each side is clamped to give an
    // empty one instead.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// Centres the movie in the box. In size mode 0 a movie smaller than the box keeps its own size;
// otherwise it is scaled with its proportions kept. An 800 by 400 movie in a 400 by 300 box has
// scales 0.5 and 0.75; the smaller one gives 400 by 200, placed 50 below the top.
RECT CCEEditView::MovieRect(const RECT& box, int w, int h, int sizeMode)
{
    int bw = box.right - box.left, bh = box.bottom - box.top;
    int width = w, height = h;
    if (w <= 0 || h <= 0) {
        // A movie without a picture size gets an empty rectangle, which also keeps the divisions
        // below from dividing by zero.
        width = height = 0;
    } else if (sizeMode != 0 || w >= bw || h >= bh) {
        float sx = (float)bw / (float)w, sy = (float)bh / (float)h;
        float scale = sx < sy ? sx : sy;
        width = (int)((float)w * scale);
        height = (int)((float)h * scale);
    }
    RECT r;
    r.left = box.left + (bw - width) / 2;
    r.top = box.top + (bh - height) / 2;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

// With bMove FALSE only m_rcMovie is worked out; AttachMovie needs that before the control exists.
void CCEEditView::PlaceMovie(BOOL bMove)
{
    if (!m_hMovie || !m_rgnInside.GetSafeHandle())
        return;
    RECT box;
    m_rgnInside.GetRgnBox(&box);
    m_rcMovie = MovieRect(box, (int)m_info.dwWidth, (int)m_info.dwHeight, m_nSizeMode);
    if (bMove && m_pManager && m_hMovieWnd) {
        m_pManager->SizeMovieCtrl(m_hMovie, m_rcMovie.right - m_rcMovie.left, m_rcMovie.bottom - m_rcMovie.top);
        m_pManager->MoveMovieCtrl(m_hMovie, m_rcMovie.left, m_rcMovie.top);
        m_pManager->PaintMovieCtrl(m_hMovie);
    }
}

BOOL CCEEditView::AttachMovie(CPlgSupervisor* pSupervisor, CMediaImportPlgMgr* pManager, void* hMovie)
{
    m_pSupervisor = pSupervisor;
    m_pManager = pManager;
    m_hMovie = hMovie;
    m_nPlayState = STOPPED;
    // SplitTime never yields -1, so the first ShowPosition after this is sure to write the time
    // text.
    m_shown[0] = m_shown[1] = m_shown[2] = -1;
    m_nPosition = 0;
    m_nSizeMode = 0;
    memset(&m_info, 0, sizeof m_info);
    if (!m_pManager || !m_hMovie)
        return FALSE;
    m_pManager->GetMovieInfo(m_hMovie, &m_info);
    // Any track of the "other" kind rules out the picture menus, the play buttons and the time
    // line, even if there is video too.
    BOOL pictures = (m_info.dwTracks & PLGMIP_TRACK_VIDEO) && !(m_info.dwTracks & PLGMIP_TRACK_OTHER);
    if (m_pOwner) {
        // The Movie and Filter menus only for a movie of pictures.
        m_pOwner->EnableTopMenus(2, 3, pictures);
        if (CCEToolWnd* tool = m_pOwner->GetToolWnd()) {
            tool->ShowPlayButtons(!(m_info.dwTracks & PLGMIP_TRACK_OTHER));
            tool->ShowVolumeButton((m_info.dwTracks & PLGMIP_TRACK_SOUND) != 0);
        }
    }
    BOOL timeLine = !(m_info.dwTracks & PLGMIP_TRACK_OTHER);
    m_wndSlider.ShowWindow(timeLine ? SW_SHOW : SW_HIDE);
    m_wndTime.ShowWindow(timeLine ? SW_SHOW : SW_HIDE);
    PlaceMovie(FALSE);
    // The view passes itself as the callback's last argument, and PositionCallback casts it back.
    // The control must therefore not outlive the view.
    m_hMovieWnd = m_pManager->CreateMovieCtrl(m_hMovie, &m_rcMovie, m_hWnd, (UINT)-1,
                                              (PLGPLAYPROC)PositionCallback, (LONG_PTR)this);
    if (!m_hMovieWnd)
        return FALSE;
    m_pManager->SetMovieVolume(m_hMovie, KemGetSoundVolumeLevel());
    return ResetPosition();
}

// Stops the movie and destroys its control before the pointers are cleared. A second call finds no
// movie and does no harm, so it may run both on request and from WM_DESTROY.
BOOL CCEEditView::DetachMovie()
{
    if (m_hMovie && m_pManager) {
        m_pManager->StopMovie(m_hMovie);
        m_pManager->DestroyMovieCtrl(m_hMovie);
    }
    if (m_hFrame) {
        ::DeleteObject(m_hFrame);
        m_hFrame = nullptr;
    }
    CloseVolume();
    m_pSupervisor = nullptr;
    m_pManager = nullptr;
    m_hMovie = nullptr;
    m_hMovieWnd = nullptr;
    m_nPlayState = STOPPED;
    return TRUE;
}

// Rewinds to the start and reads the movie info again, so that the slider range follows the
// current length. The slider is changed without drawing and then redrawn once.
BOOL CCEEditView::ResetPosition()
{
    if (!m_pManager || !m_hMovie)
        return FALSE;
    m_pManager->GetMovieInfo(m_hMovie, &m_info);
    m_nPosition = 0;
    m_pManager->SetMoviePlayPosition(m_hMovie, PLGPOS_TIME, 0);
    m_pManager->PaintMovieCtrl(m_hMovie);
    if (m_wndSlider.GetSafeHwnd())
        m_wndSlider.SetRange(0, (int)m_info.dwLength, FALSE);
    ShowPosition(0, (int)m_info.dwLength);
    if (m_wndSlider.GetSafeHwnd())
        m_wndSlider.RedrawWindow();
    return TRUE;
}

// The view owns the returned bitmap: the next call or DetachMovie deletes it, so a caller must
// neither delete it nor keep it. Returns null if there is no movie or the snapshot fails.
HBITMAP CCEEditView::GetCurrentFrame()
{
    if (m_hFrame) {
        ::DeleteObject(m_hFrame);
        m_hFrame = nullptr;
    }
    if (!m_pManager || !m_hMovie)
        return nullptr;
    // BITMAPINFO itself has room for one colour only; this gives space for the full palette of an
    // 8-bit picture.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    void* bits = nullptr;
    if (!m_pManager->GetMovieSnapshotImage(m_hMovie, PLGPOS_FRAME, 0, (BITMAPINFO*)&info, &bits) || !bits)
        return nullptr;
    BITMAPINFOHEADER header = DibRGBHeader(info.header, info.header.biWidth, info.header.biHeight, 32);
    void* pixels = nullptr;
    HBITMAP copy = DibCreate((BITMAPINFO*)&header, &pixels);
    if (!copy)
        return nullptr;
    // The height is negative in a top-down bitmap, but SetDIBits wants a plain count of rows.
    int rows = info.header.biHeight < 0 ? -info.header.biHeight : info.header.biHeight;
    ::SetDIBits(nullptr, copy, 0, (UINT)rows, bits, (BITMAPINFO*)&info, DIB_RGB_COLORS);
    ::GdiFlush();
    m_hFrame = copy;
    return m_hFrame;
}

namespace {

// Seconds, minutes and hours of a position in milliseconds.
void SplitTime(int position, int out[3])
{
    // 3725900 ms becomes 3725 seconds, split into 5 seconds, 2 minutes and 1 hour. Zero and
    // negative positions give all zeros.
    int seconds = (int)(position * 0.001);
    out[0] = out[1] = out[2] = 0;
    if (seconds <= 0)
        return;
    if (seconds / 60 > 0) {
        out[2] = seconds / 3600;
        out[1] = (seconds / 60) % 60;
    }
    out[0] = seconds % 60;
}

}  // namespace

CString CCEEditView::TimeText(int position)
{
    int t[3];
    SplitTime(position, t);
    CString text;
    // SplitTime puts the seconds first, so the parts are printed in reverse: 3725900 ms reads
    // "01:02:05".
    text.Format("%02d:%02d:%02d", t[2], t[1], t[0]);
    return text;
}

BOOL CCEEditView::ShowPosition(int position, int length)
{
    m_nPosition = position;
    if (m_wndSlider.GetSafeHwnd())
        m_wndSlider.SetPos(position, TRUE);
    int shown[3];
    SplitTime(position, shown);
    // The slider moves on every call, but the text is set only when the shown second changes.
    if (shown[0] == m_shown[0] && shown[1] == m_shown[1] && shown[2] == m_shown[2])
        return TRUE;
    if (m_wndTime.GetSafeHwnd())
        m_wndTime.SetWindowText(TimeText(position));
    m_shown[0] = shown[0];
    m_shown[1] = shown[1];
    m_shown[2] = shown[2];
    return TRUE;
}

int CALLBACK CCEEditView::PositionCallback(DWORD position, DWORD length, LONG_PTR view)
{
    CCEEditView* self = (CCEEditView*)view;
    if (!self)
        return 0;
    // At the end of the movie the state must leave PLAYING, or Play would refuse to start it
    // again.
    if (position == length)
        self->m_nPlayState = PAUSED;
    self->ShowPosition((int)position, (int)length);
    return 0;
}

BOOL CCEEditView::PaneWantsRange() const
{
    return m_pFilterPane && m_pFilterPane->GetSafeHwnd() && (m_dwPaneFlags & PLGFLT_FLAG_WANTMOVIERANGE);
}

void CCEEditView::SetMarks()
{
    if (m_wndSlider.GetSafeHwnd())
        m_wndSlider.SetMark(KEMMS_NOMARK_IN, KEMMS_NOMARK_OUT);
}

void CCEEditView::ClearMarks()
{
    if (m_wndSlider.GetSafeHwnd())
        m_wndSlider.ClearMark();
}

// Sends the pane the current frame and, if it asked for a range, the movie length followed by the
// slider's two marks.
BOOL CCEEditView::NotifyPane()
{
    if (!m_pFilterPane || !m_pFilterPane->GetSafeHwnd())
        return TRUE;
    NotifyPaneFrame();
    if (PaneWantsRange()) {
        m_pFilterPane->SendMessage(WM_FLT_VIEWSETCONTROL, 0, (LPARAM)m_info.dwLength);
        m_pFilterPane->SendMessage(WM_FLT_VIEWSELFRAME, (WPARAM)m_wndSlider.GetLeftMark(),
                                   (LPARAM)m_wndSlider.GetRightMark());
    }
    return TRUE;
}

BOOL CCEEditView::NotifyPaneFrame()
{
    if (!m_pFilterPane || !m_pFilterPane->GetSafeHwnd())
        return TRUE;
    // The structure lives on the stack, which works because SendMessage returns only after the
    // pane has handled it. The bitmap stays the view's own and may be null.
    _tagFltImageInfo image = {GetCurrentFrame(), nullptr, nullptr};
    m_pFilterPane->SendMessage(WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
    return TRUE;
}

BOOL CCEEditView::Play()
{
    if (!m_pManager || !m_hMovie || m_nPlayState == PLAYING)
        return FALSE;
    m_pManager->SetMovieSpeedRate(m_hMovie, 1.0f);
    if (!m_pManager->PlayMovie(m_hMovie))
        return FALSE;
    m_nPlayState = PLAYING;
    return TRUE;
}

// Keeps the position, unlike Stop, which rewinds to 0. In both, the state changes only if the
// manager could stop the movie.
BOOL CCEEditView::Pause(BOOL bNotify)
{
    if (!m_pManager || !m_hMovie || !m_pManager->StopMovie(m_hMovie))
        return FALSE;
    m_nPlayState = PAUSED;
    if (bNotify)
        NotifyPaneFrame();
    return TRUE;
}

BOOL CCEEditView::Stop(BOOL bNotify)
{
    if (!m_pManager || !m_hMovie || !m_pManager->StopMovie(m_hMovie))
        return FALSE;
    m_nPlayState = STOPPED;
    m_nPosition = 0;
    m_pManager->SetMoviePlayPosition(m_hMovie, PLGPOS_TIME, 0);
    m_pManager->PaintMovieCtrl(m_hMovie);
    ShowPosition(0, (int)m_info.dwLength);
    if (bNotify)
        NotifyPaneFrame();
    return TRUE;
}

void CCEEditView::StepFrame(int frames)
{
    if (!m_pManager || !m_hMovie)
        return;
    m_pManager->SetMoviePlayPosition(m_hMovie, PLGPOS_FRAME, (DWORD)frames);
    DWORD position = 0;
    // The step is made in frames, but the slider and the text count milliseconds, so the new
    // position is read back as time.
    m_pManager->GetMoviePlayPosition(m_hMovie, PLGPOS_TIME, &position);
    m_pManager->PaintMovieCtrl(m_hMovie);
    ShowPosition((int)position, (int)m_info.dwLength);
    NotifyPaneFrame();
}

void CCEEditView::CloseVolume()
{
    if (m_pVolume) {
        if (m_pVolume->GetSafeHwnd())
            m_pVolume->DestroyWindow();
        delete m_pVolume;
        m_pVolume = nullptr;
    }
}

// A second press closes the open volume window. If only its window has gone, the CloseVolume below
// frees the old object before a new one is made.
void CCEEditView::ToggleVolume()
{
    if (m_pVolume && m_pVolume->GetSafeHwnd()) {
        CloseVolume();
        return;
    }
    CloseVolume();
    if (!m_pOwner || !m_pOwner->GetToolWnd())
        return;
    RECT button = m_pOwner->GetToolWnd()->GetVolumeButtonRect();
    // The window stands just above the button: for a button at left 300, top 500 it covers (300,
    // 375)-(345, 499).
    RECT r = {button.left, button.top - 125, button.left + 45, button.top - 1};
    m_pVolume = new CKemVolumeCtrlWnd;
    if (!m_pVolume->CreateKem(r, this, (UINT)-1, 0x56010000)) {
        delete m_pVolume;
        m_pVolume = nullptr;
        return;
    }
    m_pVolume->SetRange(0, 100);
    m_pVolume->SetPos(KemGetSoundVolumeLevel(), TRUE);
}

// A message from the slider's own window moves the movie; one without a window handle passes the
// marks on to a pane that wants a range.
void CCEEditView::OnSlider(UINT code, HWND from)
{
    if (from && from == m_wndSlider.GetSafeHwnd()) {
        if (!m_pManager || !m_hMovie)
            return;
        m_pManager->SetMoviePlayPosition(m_hMovie, PLGPOS_TIME, (DWORD)m_wndSlider.GetPos());
        DWORD position = 0;
        if (m_pManager->GetMoviePlayPosition(m_hMovie, PLGPOS_TIME, &position))
            m_nPosition = (int)position;
        m_pManager->PaintMovieCtrl(m_hMovie);
        // The pane gets a new frame only when the drag ends, as each one costs a snapshot, and not
        // while the movie is playing.
        if (code == SB_ENDSCROLL && m_nPlayState != PLAYING)
            NotifyPaneFrame();
        return;
    }
    if (!from && PaneWantsRange())
        m_pFilterPane->SendMessage(WM_FLT_VIEWSELFRAME, (WPARAM)m_wndSlider.GetLeftMark(),
                                   (LPARAM)m_wndSlider.GetRightMark());
}

int CCEEditView::OnCreateView()
{
    if (!m_wndSlider.CreateKem(CRect(0, 0, 1, 1), this, ID_CE_SLIDER, 0x56010000))
        return -1;
    // A placeholder range until ResetPosition sets the movie's length.
    m_wndSlider.SetRange(0, 1, FALSE);
    m_wndSlider.SetPos(0);
    m_wndSlider.SetLineSize(0);
    m_wndSlider.SetPageSize(0);
    if (!m_wndTime.Create("00:00:00", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SS_CENTER,
                          CRect(0, 0, 1, 1), this, ID_CE_TIME))
        return -1;
    m_wndTime.SetTextColor(RGB(0, 0, 0));
    return 0;
}

void CCEEditView::Layout()
{
    PlaceMovie(TRUE);
    if (!m_rgnInside.GetSafeHandle() || !m_wndSlider.GetSafeHwnd())
        return;
    RECT box;
    m_rgnInside.GetRgnBox(&box);
    // The slider takes the middle half of the box and the time the last quarter. For the box (4,
    // 4)-(395, 263), d is 97: the slider starts at x 101 and is 194 wide, the time starts at x
    // 298.
    int d = (box.right - box.left) / 4;
    m_wndSlider.SetWindowPos(nullptr, box.left + d, box.bottom + 10, 2 * d, 28,
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_wndTime.SetWindowPos(nullptr, box.right - d, box.bottom + 22, d, 16,
                           SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    m_wndSlider.RedrawWindow();
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

BOOL CCEEditView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // With pHandlerInfo set, MFC is only asking who handles the command, so nothing may be carried
    // out here.
    if (nCode != CN_COMMAND || pHandlerInfo)
        return CRoundCtrlWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    switch (nID) {
    case ID_CE_UNDO:
        if (m_pHistory)
            m_pHistory->Undo();
        return TRUE;
    case ID_CE_REDO:
        if (m_pHistory)
            m_pHistory->Redo();
        return TRUE;
    case ID_CE_FIT:
    case ID_CE_ACTUALSIZE:
        m_nSizeMode = nID == ID_CE_FIT ? 1 : 0;
        PlaceMovie(TRUE);
        return TRUE;
    case ID_CE_PLAY: Play(); return TRUE;
    case ID_CE_PAUSE: Pause(TRUE); return TRUE;
    case ID_CE_STOP: Stop(TRUE); return TRUE;
    case ID_CE_FRAMEFWD: StepFrame(1); return TRUE;
    case ID_CE_FRAMEBACK: StepFrame(-1); return TRUE;
    case ID_CE_VOLUME: ToggleVolume(); return TRUE;
    }
    return CRoundCtrlWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CCEEditView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        if (!CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult))
            *pResult = DefWindowProc(message, wParam, lParam);
        // A result of -1 makes Windows give up creating the window, so the children are made only
        // if the base class succeeded, and their failure is passed on the same way.
        if (*pResult != -1)
            *pResult = OnCreateView();
        return TRUE;
    case WM_SIZE:
        CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout();
        return TRUE;
    case WM_ERASEBKGND: {
        CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult && m_rgnInside.GetSafeHandle())
            ::FillRgn((HDC)wParam, (HRGN)m_rgnInside.GetSafeHandle(), (HBRUSH)::GetStockObject(BLACK_BRUSH));
        return TRUE;
    }
    case WM_PAINT: {
        // Nothing is drawn here, but the pair marks the window as painted; without it Windows
        // would keep sending WM_PAINT.
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_MOVE:
    case WM_MOVING:
        *pResult = DefWindowProc(message, wParam, lParam);
        if (m_hMovie && m_pManager)
            m_pManager->PaintMovieCtrl(m_hMovie);
        return TRUE;
    case WM_HSCROLL:
        OnSlider(LOWORD(wParam), (HWND)lParam);
        *pResult = 0;
        return TRUE;
    case WM_VSCROLL:
        if (m_pVolume && m_hMovie && m_pManager)
            m_pManager->SetMovieVolume(m_hMovie, m_pVolume->GetPos());
        *pResult = 0;
        return TRUE;
    case WM_FLT_VIEWUPDATE:
        // In this direction the message comes to the view, and lParam switches the slider's inside
        // mark on or off.
        if (wParam == CE_PANE_INSIDEMARK && m_wndSlider.GetSafeHwnd())
            m_wndSlider.EnableInsideMark(lParam != 0);
        *pResult = 0;
        return TRUE;
    case WM_DESTROY:
        CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        CloseVolume();
        DetachMovie();
        return TRUE;
    }
    return CRoundCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
