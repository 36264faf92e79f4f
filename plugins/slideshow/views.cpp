// The slide show frame and its panes: albums, preview with the storyboard,
// and the settings with the outputs.
#include "slideshow.h"
#include <plghub1.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemuifrw/global.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/dialogs.h>
#include <toolmenu.h>
#include <fnpprogress.h>
#include <kemuictl/draw.h>
#include <commctrl.h>
#include <stdlib.h>

// Turns pictures picked in the album pane into slides on a storyboard, then plays them or writes
// them out as a screen saver or a movie. The storyboard belongs to the preview pane and is reached
// through the frame: the album pane adds to it, the frame rotates and edits its current slide, and
// the settings pane reads it for output. Before an output starts, a running preview is stopped and
// pending rotations are applied; only then are the working files used. The preview takes its
// transition and sound flags from the settings pane, so it shows the same effects as the
// full-screen show.
IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CAlbumView, CKemThumbnailPaneWnd)
IMPLEMENT_DYNCREATE(CSlideshowView, CKemPaneWnd)
IMPLEMENT_DYNCREATE(CSlideSetView, CKemPaneWnd)

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
// Menu commands of the frame. The numbers overlap the control ids inside the panes (100 is also
// the album's Add button), so a command has to be handled by the window it belongs to and not
// passed on to another one.
enum { ID_PROPERTIES = 100, ID_ROTATE90 = 103, ID_ROTATE270 = 104, ID_ROTATE180 = 105, ID_CLOSE = 106,
       ID_EDIT = 107, ID_WEBSITE = 108, ID_ABOUT = 110, ID_INDEX = 112 };

// Opens and closes every working file; FALSE (after the message) when one
// cannot be read.
BOOL CheckWorkFiles(CWnd* owner, CStoryboardCtrl* board, CSlidePlayerWnd* player)
{
    // The frame's caption becomes the title of the error box; without a frame the title stays
    // empty.
    CString title;
    if (CMainFrame* frame = FnpFrameOf<CMainFrame>(owner))
        frame->GetWindowText(title);
    for (int i = 0; i < board->GetSlideCount(); ++i) {
        tagSlideItem* s = board->GetSlide(i);
        HANDLE h = ::CreateFileA(s->pszWorkPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // The error is read right after the failed open, before another call can replace it; 0
        // stands for success.
        DWORD error = h == INVALID_HANDLE_VALUE ? ::GetLastError() : 0;
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
        // A sharing violation is let through: the file exists but another handle holds it at the
        // moment, so the slide is still added.
        if (error && error != ERROR_SHARING_VIOLATION) {
            // Slides added before the failing one stay in the player. OnFullScreen deletes that
            // player, and OnPreview empties its own before the next run.
            KemMessageBox(owner, GetSystemErrMsg(error), title, MB_ICONHAND);
            return FALSE;
        }
        // Loading the player is part of the check, so the caller must hand in an empty player or
        // slides would appear twice.
        player->AddSlide(s);
    }
    return TRUE;
}

} // namespace

// ---- range spin edit ----

BOOL CRangeSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Refused characters are swallowed before the base class sees them, so they never reach the
    // text.
    if (message == WM_CHAR && RefusesChar((UINT)wParam, LOWORD(lParam), TRUE, FALSE)) {
        *pResult = 0;
        return TRUE;
    }
    // The base class handles the focus loss first; the text is corrected afterwards, so the
    // corrected text is what remains.
    BOOL handled = CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
    if (message == WM_KILLFOCUS) {
        // Typing can leave a number outside the range, and it is checked only when the focus goes.
        // With a range of 1 to 60, a typed 75 is dropped and m_nValue is written back, while a
        // valid 12 is kept and simply rewritten.
        long v = TextNumber();
        if (v < m_nLow || v > m_nHigh)
            v = m_nValue;
        CString t;
        t.Format("%ld", v);
        SetWindowText(t);
    }
    return handled;
}

// ---- settings pane ----

CSlideSetView::CSlideSetView()
    : m_dwTransition(0x10001), m_nFrame(3), m_nTotal(3), m_pProgress(nullptr), m_pPlayer(nullptr)
{
}

// The full-screen player outlives the call that started it, so this pane owns it until the next
// show or its own end.
CSlideSetView::~CSlideSetView()
{
    CloseProgress();
    delete m_pPlayer;
}

// Collects the check boxes into the SSF_ bits that both the preview and the full-screen show pass
// to Start. A box whose window does not exist yet counts as unchecked, so the call is valid before
// OnCreate has run.
int CSlideSetView::GetShowFlags() const
{
    int flags = 0;
    if (m_wndLinked.m_hWnd && m_wndLinked.GetCheck())
        flags |= SSF_LINKED_SOUND;
    if (m_wndSelect.m_hWnd && m_wndSelect.GetCheck())
        flags |= SSF_BACKGROUND_SOUND;
    if (m_wndFileName.m_hWnd && m_wndFileName.GetCheck())
        flags |= SSF_FILE_NAME;
    if (m_wndDate.m_hWnd && m_wndDate.GetCheck())
        flags |= SSF_SHOOTING_DATE;
    return flags;
}

// Builds the controls at fixed positions from the top, except the three output buttons, which hang
// from the bottom edge. A return of 0 lets the window creation go on.
int CSlideSetView::OnCreate()
{
    const DWORD btn = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_groups[0].CreateKem(SlideText(20511), CRect(6, 14, 209, 142), this, (UINT)-1);
    m_wndFrameMode.CreateKem(SlideText(20230), CRect(13, 33, 150, 46), this, 110, KEMBS_RADIO | KEMBS_AUTOSIZE,
                             btn | WS_GROUP);
    m_wndFrame.CreateKem(72, 50, 68, this, 100, kChild | WS_TABSTOP | WS_BORDER);
    m_wndFrame.SetRangeValues(1, 60);
    // This value and the one for the total time match the 3 set in the constructor; the outputs
    // use m_nFrame and m_nTotal, not the fields, so the two must agree from the start.
    m_wndFrame.SetValue(3);
    m_wndSec.Create(SlideText(20578), kChild, CRect(145, 57, 200, 76), this);
    m_wndTotalMode.CreateKem(SlideText(20554), CRect(13, 77, 150, 90), this, 111, KEMBS_RADIO | KEMBS_AUTOSIZE, btn);
    m_wndTotal.CreateKem(72, 95, 68, this, 101, kChild | WS_TABSTOP | WS_BORDER);
    m_wndTotal.SetRangeValues(1, 60);
    m_wndTotal.SetValue(3);
    // The per-picture mode is checked at the end of this method, so the field of the other mode
    // starts disabled. Later clicks on the two radio buttons keep exactly one field enabled.
    m_wndTotal.EnableWindow(FALSE);
    m_wndMin.Create(SlideText(20572), kChild, CRect(145, 103, 200, 123), this);
    m_wndLoop.CreateKem(SlideText(20106), CRect(36, 121, 136, 134), this, 107, KEMBS_CHECKBOX | KEMBS_AUTOSIZE,
                        btn | WS_GROUP);
    m_groups[1].CreateKem(SlideText(20558), CRect(6, 150, 209, 201), this, (UINT)-1);
    m_wndTransition.CreateKem(13, 169, 190, this, 106, kChild | WS_TABSTOP);
    // Each entry carries its transition code as item data, which the selection handler copies to
    // m_dwTransition. The code therefore doesn't depend on the entry's place in the list.
    for (const SlideTransitionItem& item : kSlideTransitionItems) {
        int i = m_wndTransition.AddString(SlideText(item.text));
        if (i < 0)
            break;
        m_wndTransition.SetItemData(i, item.code);
    }
    m_groups[2].CreateKem(SlideText(20520), CRect(6, 210, 209, 276), this, (UINT)-1);
    m_wndLinked.CreateKem(SlideText(20301), CRect(13, 228, 100, 241), this, 107, KEMBS_CHECKBOX | KEMBS_AUTOSIZE, btn);
    m_wndSelect.CreateKem(SlideText(20480), CRect(13, 244, 120, 273), this, 108, KEMBS_CHECKBOX | KEMBS_WORDWRAP, btn);
    m_wndBrowse.CreateKem(SlideText(20053), CPoint(121, 249), 79, this, 109, KEMBS_PUSH, btn);
    // Stays disabled until the background sound box is checked; the handler for control 108 keeps
    // the two in step.
    m_wndBrowse.EnableWindow(FALSE);
    m_groups[3].CreateKem(SlideText(20165), CRect(6, 284, 209, 351), this, (UINT)-1);
    m_wndFileName.CreateKem(SlideText(20203), CRect(13, 304, 100, 320), this, (UINT)-1,
                            KEMBS_CHECKBOX | KEMBS_AUTOSIZE, btn);
    m_wndDate.CreateKem(SlideText(20499), CRect(13, 327, 100, 340), this, (UINT)-1, KEMBS_CHECKBOX | KEMBS_AUTOSIZE,
                        btn);
    CRect client;
    GetClientRect(&client);
    // The mask keeps the primary language and drops the sublanguage, so all regional variants
    // count alike. 7, 10, 12 and 16 are German, Spanish, French and Italian; for these the large
    // buttons get no icon and no caption offset.
    LANGID lang = KemGetStringLangID() & 0x3FF;
    BOOL textOnly = lang == 7 || lang == 10 || lang == 12 || lang == 16;
    DWORD large = KEMBS_LARGEPUSH | (textOnly ? 0 : KEMBS_CAPTIONOFFSET);
    // The offsets 127, 85 and 41 from the bottom are repeated in OnSize and must be changed in
    // both places, or the buttons jump at the first resize.
    m_wndFull.CreateKem(SlideText(20239), CPoint(7, client.Height() - 127), 198, this, 103, large, btn);
    m_wndSaver.CreateKem(SlideText(20472), CPoint(7, client.Height() - 85), 198, this, 104, large, btn);
    m_wndMovie.CreateKem(SlideText(20123), CPoint(7, client.Height() - 41), 198, this, 105, large, btn);
    if (!textOnly) {
        static const int icons[3] = {49, 59, 39};
        CKemPushButton* buttons[3] = {&m_wndFull, &m_wndSaver, &m_wndMovie};
        for (int i = 0; i < 3; ++i) {
            // Static storage, because the buttons are given a pointer to the entry and it must
            // still be valid after this method returns.
            static tagKemImageListIndex icon[3];
            icon[i] = {{nullptr, "KEMUIB_ICON16", 0, 0}, icons[i]};
            buttons[i]->SetImage(&icon[i]);
            buttons[i]->SetCaptionOffset(30);
        }
    }
    m_wndFrameMode.SetCheck(1);
    return 0;
}

// Keeps the output buttons at a fixed distance from the bottom edge. With a height of 600 they sit
// at 473, 515 and 559.
void CSlideSetView::OnSize(int, int cy)
{
    // A size message can arrive before OnCreate has made the buttons.
    if (!m_wndFull.m_hWnd)
        return;
    m_wndFull.SetWindowPos(nullptr, 7, cy - 127, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_wndSaver.SetWindowPos(nullptr, 7, cy - 85, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_wndMovie.SetWindowPos(nullptr, 7, cy - 41, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Common start of the three outputs: finds the storyboard, stops a running preview and refuses an
// empty storyboard with a message. A missing frame or storyboard gives FALSE without a message. On
// TRUE, *board is set and holds at least one slide.
BOOL CSlideSetView::CheckSlides(CStoryboardCtrl** board)
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    *board = frame ? frame->GetStoryboard() : nullptr;
    if (!*board)
        return FALSE;
    // The frame cannot be null here, since a storyboard was obtained through it.
    if (CSlideshowView* view = frame->GetPreviewView())
        view->StopPreview();
    if ((*board)->GetSlideCount() == 0) {
        KemMessageBox(this, SlideText(10057), nullptr, MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Prepares a new player completely before showing it. The player from the previous show is deleted
// first, and the new one goes to m_pPlayer only when it has its slides and timing; until then each
// early exit must delete it.
void CSlideSetView::OnFullScreen()
{
    CStoryboardCtrl* board = nullptr;
    if (!CheckSlides(&board))
        return;
    delete m_pPlayer;
    m_pPlayer = nullptr;
    // Rotations chosen earlier are still pending; they have to be carried out before the working
    // files are handed to the player.
    if (!board->ApplyPendingRotationsWithProgress(TRUE))
        return;
    CSlidePlayerWnd* player = new CSlidePlayerWnd;
    player->RemoveAllSlides();
    if (!CheckWorkFiles(this, board, player)) {
        delete player;
        return;
    }
    player->SetTransition((int)m_dwTransition);
    int n = board->GetSlideCount(), frameMs, totalMs = 0;
    if (m_wndFrameMode.GetCheck()) {
        frameMs = m_nFrame * 1000;
    } else {
        // Minutes to milliseconds: 3 becomes 180000. In the per-picture mode totalMs stays 0, and
        // the time per picture is seconds times 1000, so 3 becomes 3000.
        totalMs = m_nTotal * 60000;
        frameMs = SlideFrameTimeForTotal(totalMs, n);
        // Too many slides for the chosen total leave less than a second for each. The user may
        // cancel; on OK the interval drops to 1 ms, while the total is still passed to Start.
        if (frameMs < 1000) {
            if (KemMessageBox(this, SlideText(10078), nullptr, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
                delete player;
                return;
            }
            frameMs = 1;
        }
    }
    player->SetInterval(frameMs);
    player->SetLoop(m_wndLoop.GetCheck() != 0);
    m_pPlayer = player;
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    // The player already belongs to the pane, so a failure needs no cleanup here: the next show or
    // the destructor deletes it.
    if (!player->CreateFullScreen(frame))
        return;
    player->Start(GetShowFlags(), totalMs);
}

// Static, so that it can serve as a plain callback; the pane travels in the user value. It passes
// each step to the pane's progress dialog and returns the dialog step's answer to the worker, or 0
// without a pane.
int CSlideSetView::ProgressCallback(int position, int total, LONG_PTR user)
{
    CSlideSetView* pane = (CSlideSetView*)user;
    return pane ? FnpProgressStep(pane->m_pProgress, position, total) : 0;
}

void CSlideSetView::CloseProgress()
{
    FnpCloseProgress(m_pProgress);
}

// Replaces an earlier progress dialog. If the window cannot be created, m_pProgress is null again
// and the outputs carry on without showing a status, which is why they test the pointer before
// SetStatus.
BOOL CSlideSetView::OpenProgress()
{
    CloseProgress();
    m_pProgress = new CKemProgressDlg;
    if (!m_pProgress->Create(this)) {
        delete m_pProgress;
        m_pProgress = nullptr;
    }
    return m_pProgress != nullptr;
}

// Applies pending rotations under the progress dialog that the caller has opened. On failure it
// closes that dialog itself and shows the given message unless the user cancelled, so the caller
// only has to return.
BOOL CSlideSetView::ApplyRotationsForOutput(CStoryboardCtrl* board, UINT failure)
{
    if (!board->GetPendingRotationCount())
        return TRUE;
    if (m_pProgress)
        m_pProgress->SetStatus(SlideText(10164));
    if (board->ApplyPendingRotations(&CSlideSetView::ProgressCallback, (LONG_PTR)this))
        return TRUE;
    // Has to be read before CloseProgress, because destroying the dialog can change the last
    // error.
    BOOL cancelled = ::GetLastError() == ERROR_CANCELLED;
    CloseProgress();
    if (!cancelled)
        KemMessageBox(this, SlideText(failure), nullptr, MB_ICONEXCLAMATION);
    return FALSE;
}

// Asks for consent, then applies the rotations, collects the working files and installs the
// result. The progress dialog spans both the rotations and the installation, with its status text
// changed in between.
void CSlideSetView::OnScreenSaver()
{
    CStoryboardCtrl* board = nullptr;
    if (!CheckSlides(&board))
        return;
    CScreenSaverData data;
    if (KemMessageBox(this, SlideText(10187), nullptr, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    OpenProgress();
    if (!ApplyRotationsForOutput(board, 10111))
        return;
    for (int i = 0; i < board->GetSlideCount(); ++i)
        data.AddPicture(board->GetSlideWorkPath(i));
    BOOL total = m_wndTotalMode.GetCheck() != 0;
    // Both times are passed, and a total of 0 means that the time per picture counts. With 3 and 3
    // in the total mode the call gets 3000 and 180000.
    data.SetTiming((DWORD)m_nFrame * 1000, total ? (DWORD)m_nTotal * 60000 : 0, m_dwTransition);
    if (m_pProgress)
        m_pProgress->SetStatus(SlideText(10188));
    BOOL ok = data.Install(&CSlideSetView::ProgressCallback, (LONG_PTR)this);
    // Read before the dialog closes, for the same reason as in ApplyRotationsForOutput; a
    // cancelled installation ends without a message.
    BOOL cancelled = !ok && ::GetLastError() == ERROR_CANCELLED;
    CloseProgress();
    if (!ok && !cancelled)
        KemMessageBox(this, SlideText(10111), nullptr, MB_ICONEXCLAMATION);
}

// The save dialog comes first, so that cancelling it leaves the pending rotations untouched and
// opens no progress dialog.
void CSlideSetView::OnCreateMovie()
{
    CStoryboardCtrl* board = nullptr;
    if (!CheckSlides(&board))
        return;
    CSlideMovieMaker maker;
    CMovieSaveDialog dialog("", OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, "MOVIE (*.mov)|*.mov|", this);
    if (dialog.DoModal() != IDOK)
        return;
    OpenProgress();
    maker.SetOptions(dialog.GetMovieSetting());
    if (!ApplyRotationsForOutput(board, 10097))
        return;
    for (int i = 0; i < board->GetSlideCount(); ++i)
        maker.AddPicture(board->GetSlideWorkPath(i));
    CString path = SlideMovieTargetPath(dialog.GetPathName());
    if (m_pProgress)
        m_pProgress->SetStatus(SlideText(10013));
    // The check box that sets the background sound bit for the shows also decides about the sound
    // of the movie.
    BOOL ok = maker.MakeMovie(path, m_wndSelect.GetCheck() != 0, &CSlideSetView::ProgressCallback, (LONG_PTR)this);
    CloseProgress();
    if (!ok)
        KemMessageBox(this, SlideText(10097), nullptr, MB_ICONEXCLAMATION);
}

LRESULT CSlideSetView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Creation and sizing go through the shared helper, which calls OnCreate and OnSize; a nonzero
    // return means that the message is finished and result holds its answer.
    if (FnpPaneCreateAndSize<CKemPaneWnd>(this, message, wParam, lParam, &CSlideSetView::OnCreate,
                                          &CSlideSetView::OnSize, &result))
        return result;
    switch (message) {
    case WM_SLIDE_PROGRESS:
        return 0;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case 106:
            if (code == CBN_SELCHANGE) {
                int sel = m_wndTransition.GetCurSel();
                // Without a selection GetCurSel gives a negative index, and the last transition
                // code is kept.
                if (sel >= 0)
                    m_dwTransition = (DWORD)m_wndTransition.GetItemData(sel);
                m_wndTransition.Invalidate(FALSE);
            }
            return 0;
        case 100:
        case 101:
            // Every edit is parsed at once into m_nFrame or m_nTotal, so an output reads the
            // current number even if the field still has the focus.
            if (code == EN_CHANGE) {
                char text[65] = "";
                (id == 100 ? (CWnd&)m_wndFrame : (CWnd&)m_wndTotal).GetWindowText(text, sizeof text);
                (id == 100 ? m_nFrame : m_nTotal) = SlideDurationFromText(text);
            }
            return 0;
        case 110:
        case 111:
            if (code == BN_CLICKED) {
                BOOL frame = id == 110;
                m_wndFrame.EnableWindow(frame);
                m_wndTotal.EnableWindow(!frame);
            }
            return 0;
        case 108:
            // A quick second click can arrive as a double click; it is accepted as well so that
            // the browse button follows the check box.
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                m_wndBrowse.EnableWindow(m_wndSelect.GetCheck() != 0);
            return 0;
        case 109:
            if (code == BN_CLICKED) {
                CSelectSoundDlg dialog(FnpFrameOf<CMainFrame>(this));
                dialog.DoModal();
            }
            return 0;
        case 103:
            if (code == BN_CLICKED)
                OnFullScreen();
            return 0;
        case 104:
            if (code == BN_CLICKED)
                OnScreenSaver();
            return 0;
        case 105:
            if (code == BN_CLICKED)
                OnCreateMovie();
            return 0;
        }
        break;
    }
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}

// ---- preview pane ----

CSlideshowView::CSlideshowView() : m_pPlayer(nullptr), m_pBoard(nullptr), m_layout() {}

// StopPreview tolerates a null player, but OnPreview uses both objects unchecked, so they must
// exist from WM_CREATE until here.
CSlideshowView::~CSlideshowView()
{
    delete m_pPlayer;
    delete m_pBoard;
}

// Computes the positions for the current client size. The real width of the preview button is used
// once it exists, since its caption can make it wider than the default of 100.
void CSlideshowView::RecalcLayout()
{
    CRect client;
    GetClientRect(&client);
    int bw = 100;
    if (m_wndPreview.m_hWnd) {
        CRect r;
        m_wndPreview.GetWindowRect(&r);
        bw = r.Width();
    }
    m_layout = SlidePreviewLayoutFor(client.Width(), client.Height(), bw);
}

// Restores the idle state of the buttons. FALSE means that nothing was playing and nothing was
// changed, so it can be called at any time, as CheckSlides does.
BOOL CSlideshowView::StopPreview()
{
    if (!m_pPlayer || !m_pPlayer->IsPlaying())
        return FALSE;
    m_pPlayer->Stop(TRUE);
    m_wndPreview.ShowWindow(SW_SHOW);
    m_wndStop.ShowWindow(SW_HIDE);
    m_wndRemove.EnableWindow(TRUE);
    return TRUE;
}

// Plays the storyboard inside the pane at a fixed two seconds per picture, whatever durations the
// settings pane holds. The buttons change to the playing state only when Start succeeds, so a
// failed start leaves the preview button in place.
void CSlideshowView::OnPreview()
{
    m_pPlayer->SetInterval(2000);
    if (!m_pBoard->ApplyPendingRotationsWithProgress(TRUE))
        return;
    if (m_pBoard->GetSlideCount() == 0) {
        KemMessageBox(this, SlideText(10057), nullptr, MB_ICONEXCLAMATION);
        return;
    }
    // The same player is used for each preview; without this, the slides of the last run would
    // play again before the new ones.
    m_pPlayer->RemoveAllSlides();
    if (!CheckWorkFiles(this, m_pBoard, m_pPlayer))
        return;
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CSlideSetView* set = frame ? frame->GetSetView() : nullptr;
    // Without a settings pane the preview falls back to 0x10001, which is also that pane's initial
    // transition, and to no flags.
    m_pPlayer->SetTransition(set ? (int)set->GetTransition() : 0x10001);
    if (m_pPlayer->Start(set ? set->GetShowFlags() : 0, 0)) {
        m_wndStop.ShowWindow(SW_SHOW);
        m_wndPreview.ShowWindow(SW_HIDE);
        // No slide may be removed while the preview plays, as the player was loaded from the
        // storyboard's items.
        m_wndRemove.EnableWindow(FALSE);
    }
}

// Places the children from the bottom up: the panel ends 10 pixels above the edge and the
// storyboard 50. For a height of 600 the storyboard covers 435 to 550 and the panel 564 to 590.
void CSlideshowView::OnSize(int cx, int cy)
{
    RecalcLayout();
    if (m_pBoard && m_pBoard->m_hWnd)
        m_pBoard->MoveWindow(8, cy - 165, cx - 16, 115);
    if (m_pPlayer && m_pPlayer->m_hWnd) {
        m_pPlayer->MoveWindow(&m_layout.player);
        m_pPlayer->ShowWindow(SW_SHOW);
    }
    if (m_wndPreview.m_hWnd) {
        // Preview and stop share one position, since just one of them is visible at a time.
        m_wndPreview.SetWindowPos(nullptr, m_layout.buttons.x, m_layout.buttons.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_wndStop.SetWindowPos(nullptr, m_layout.buttons.x, m_layout.buttons.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    if (m_wndPanel.m_hWnd) {
        m_wndPanel.MoveWindow(9, cy - 36, cx - 18, 26);
        m_wndRemove.SetWindowPos(nullptr, cx - 120, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    // The painted picture depends on the layout, so the whole pane must be redrawn and not only
    // the newly exposed part.
    Invalidate();
}

// Paints everything the pane itself shows. The band down to the picture's lower edge is composed
// in memory and copied in one step, so the background never shows through between the steps; the
// area below is filled directly.
BOOL CSlideshowView::OnEraseBkgnd(CDC* dc)
{
    RecalcLayout();
    CRect client;
    GetClientRect(&client);
    const RECT& pic = m_layout.picture;
    int bandH = pic.bottom > 0 ? pic.bottom : 0;
    if (bandH > 0 && client.Width() > 0) {
        CDC mem;
        mem.CreateCompatibleDC(dc);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = client.Width();
        // A negative height makes the bitmap top-down, with row 0 at the top.
        bi.bmiHeader.biHeight = -bandH;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        HBITMAP dib = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (dib) {
            HGDIOBJ old = ::SelectObject(mem.GetSafeHdc(), dib);
            CRect band(0, 0, client.Width(), bandH);
            POINT origin = {0, 0};
            KemDrawBkGround(&mem, -1, &band, &origin);
            // If either bitmap failed to load, the background alone is drawn.
            if (m_mask.GetSafeHandle() && m_screen.GetSafeHandle()) {
                CDC src;
                src.CreateCompatibleDC(dc);
                ::SetStretchBltMode(mem.GetSafeHdc(), COLORONCOLOR);
                // The order matters: the AND with the mask first blackens the picture's area and
                // keeps the background where the mask is white, then the OR adds the picture. The
                // other way round, the mask would cut into the picture.
                CBitmap* os = src.SelectObject(&m_mask);
                mem.StretchBlt(pic.left, pic.top, pic.right - pic.left, pic.bottom - pic.top, &src, 0, 0, 840, 800,
                               SRCAND);
                src.SelectObject(&m_screen);
                mem.StretchBlt(pic.left, pic.top, pic.right - pic.left, pic.bottom - pic.top, &src, 0, 0, 840, 800,
                               SRCPAINT);
                // Takes the member bitmap out of the temporary context, as a bitmap can be
                // selected into only one context at a time and the next repaint needs it again.
                src.SelectObject(os);
            }
            dc->BitBlt(0, 0, client.Width(), bandH, &mem, 0, 0, SRCCOPY);
            ::SelectObject(mem.GetSafeHdc(), old);
            ::DeleteObject(dib);
        }
    }
    CRect rest(0, bandH, client.right, client.bottom);
    if (!rest.IsRectEmpty())
    {
        POINT origin = {0, 0};
        // Uses the same origin as the band, so that both parts of the background are drawn from
        // one reference point.
        KemDrawBkGround(dc, -1, &rest, &origin);
    }
    return TRUE;
}

LRESULT CSlideshowView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class comes first; -1 means that creation failed, and no children are made.
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        const DWORD btn = KEM_BUTTON_STYLE | WS_TABSTOP;
        m_wndPreview.CreateKem(SlideText(20419), CPoint(0, 0), 100, this, 100, KEMBS_PUSH | KEMBS_AUTOSIZE, btn);
        m_wndStop.CreateKem(SlideText(20534), CPoint(0, 0), 100, this, 101, KEMBS_PUSH | KEMBS_AUTOSIZE,
                            btn & ~WS_VISIBLE);
        static tagKemImageListIndex play = {{nullptr, "KEMUIB_ICON12", 0, 0}, 4},
                                    stop = {{nullptr, "KEMUIB_ICON12", 0, 0}, 3},
                                    remove = {{nullptr, "KEMUIB_ICON12", 0, 0}, 1};
        m_wndPreview.SetImage(&play);
        m_wndStop.SetImage(&stop);
        m_pPlayer = new CSlidePlayerWnd;
        // Player and storyboard start with empty rectangles; OnSize gives them their places at the
        // first WM_SIZE.
        m_pPlayer->CreateInPane(CRect(0, 0, 0, 0), this);
        m_pBoard = new CStoryboardCtrl;
        m_pBoard->CreateCtrl(CRect(0, 0, 0, 0), this, (UINT)-1,
                             kChild | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP);
        m_pBoard->SetFrameStyle(0x20000002);
        m_pBoard->SetInternalColor(RGB(0, 0, 0));
        m_pBoard->KemScrollBarSetRange(SB_HORZ, 0, 0, FALSE);
        m_pBoard->KemScrollBarSetPos(SB_HORZ, 0, FALSE);
        m_pBoard->KemScrollBarEnable(SB_HORZ, ESB_ENABLE_BOTH);
        m_pBoard->KemScrollBarShow(SB_HORZ, TRUE);
        m_wndPanel.CreateKem(0, 0, 10, this, (UINT)-1, kChild);
        m_wndRemove.CreateKem(SlideText(20445), CPoint(0, 3), 84, &m_wndPanel, 102, KEMBS_PUSH, btn);
        m_wndRemove.SetImage(&remove);
        CRect a, b;
        m_wndPreview.GetWindowRect(&a);
        m_wndStop.GetWindowRect(&b);
        // The buttons size themselves to their captions, which differ by language. As they replace
        // each other, both take the size of the wider one: widths of 132 and 104 become 132 for
        // both.
        if (a.Width() > 100 || b.Width() > 100) {
            CRect& wide = a.Width() >= b.Width() ? a : b;
            m_wndPreview.SetWindowPos(nullptr, 0, 0, wide.Width(), wide.Height(), SWP_NOMOVE | SWP_NOZORDER);
            m_wndStop.SetWindowPos(nullptr, 0, 0, wide.Width(), wide.Height(), SWP_NOMOVE | SWP_NOZORDER);
        }
        // The members own the loaded bitmaps and free them with the pane.
        m_screen.Attach(::LoadBitmapA(SlideInstance(), MAKEINTRESOURCEA(IDB_SLIDE_SCREEN)));
        m_mask.Attach(::LoadBitmapA(SlideInstance(), MAKEINTRESOURCEA(IDB_SLIDE_MASK)));
        RecalcLayout();
        return r;
    }
    case WM_SIZE: {
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        OnSize(LOWORD(lParam), HIWORD(lParam));
        return r;
    }
    case WM_PAINT: {
        // The background carries the whole picture.
        RecalcLayout();
        // BeginPaint inside the constructor triggers WM_ERASEBKGND when an erase is due, and marks
        // the area as valid; without it, WM_PAINT would keep coming.
        CPaintDC dc(this);
        return 0;
    }
    case WM_ERASEBKGND:
        return OnEraseBkgnd(CDC::FromHandle((HDC)wParam));
    case WM_GETMINMAXINFO: {
        // The base class fills the structure first, so that the minimum of 100 by 600 set
        // afterwards is the one that holds.
        LRESULT r = CKemPaneWnd::WindowProc(message, wParam, lParam);
        ((MINMAXINFO*)lParam)->ptMinTrackSize = CPoint(100, 600);
        return r;
    }
    case WM_SLIDE_PROGRESS:
        // The show is over once wParam reaches lParam; earlier steps need no action. The buttons
        // return to the same state as in StopPreview, but the player is stopped with FALSE here.
        if ((int)wParam >= (int)lParam) {
            m_wndPreview.ShowWindow(SW_SHOW);
            m_wndStop.ShowWindow(SW_HIDE);
            m_wndRemove.EnableWindow(TRUE);
            m_pPlayer->Stop(FALSE);
        }
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case 100: OnPreview(); return 0;
            case 101: StopPreview(); return 0;
            // The button is a child of m_wndPanel, so its click arrives here only because the
            // panel passes it on.
            case 102: m_pBoard->DeleteCurrentSlide(); return 0;
            }
        }
        break;
    }
    return CKemPaneWnd::WindowProc(message, wParam, lParam);
}

// ---- album pane ----

BOOL CAlbumView::GetApplyButtonName(CString& name) const
{
    name = SlideText(20009);
    return TRUE;
}

// Adds the selected pictures in list order. The first failure ends the loop, and slides added
// before it remain; a cancelled addition ends it without a message.
void CAlbumView::OnAdd()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CStoryboardCtrl* board = frame ? frame->GetStoryboard() : nullptr;
    if (!board)
        return;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    CString path;
    // The search starts after -1, thus at the first item; a negative result means that nothing is
    // selected, and the loop below then doesn't run.
    int i = GetNextSelectedItem(-1, path);
    if (i < 0)
        KemMessageBox(this, SlideText(10130), nullptr, MB_ICONEXCLAMATION);
    for (; i >= 0; i = GetNextSelectedItem(i, path)) {
        if (!board->AddSlide(path)) {
            if (::GetLastError() != ERROR_CANCELLED)
                KemMessageBox(this, SlideText(10083), nullptr, MB_ICONEXCLAMATION);
            break;
        }
        // The loop doesn't return to the message loop, so pending painting of the frame is done
        // here between pictures.
        frame->UpdateWindow();
    }
    ::SetCursor(old);
}

// Works like OnAdd over the whole catalog. An entry without a file path is skipped, whereas a
// failed addition ends the loop.
void CAlbumView::OnAddAll()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CStoryboardCtrl* board = frame ? frame->GetStoryboard() : nullptr;
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    if (!board || !catalog)
        return;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    for (int i = 0; i < catalog->GetItemCount(); ++i) {
        CString path;
        LPCITEMIDLIST item = catalog->GetItemIDList(i);
        if (!item || !CKemThumbnailCatalogCtrl::GetFilePath(path, item))
            continue;
        if (!board->AddSlide(path)) {
            if (::GetLastError() != ERROR_CANCELLED)
                KemMessageBox(this, SlideText(10083), nullptr, MB_ICONEXCLAMATION);
            break;
        }
        frame->UpdateWindow();
    }
    ::SetCursor(old);
}

BOOL CAlbumView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // A result of 0 means that the base class created the pane; otherwise there is nothing to
        // put the buttons on.
        if (*pResult == 0) {
            m_wndBottom.CreateKem(0, 0, 10, this, (UINT)-1, kChild);
            m_wndAdd.CreateKem(SlideText(20009), CPoint(0, 2), 78, &m_wndBottom, 100, KEMBS_DEFPUSH | 0x30000,
                               KEM_BUTTON_STYLE | WS_TABSTOP);
            m_wndAddAll.CreateKem(SlideText(20011), CPoint(0, 2), 78, &m_wndBottom, 101, KEMBS_PUSH | 0x30000,
                                  KEM_BUTTON_STYLE | WS_TABSTOP);
            // The pane's own panel stays under ours, its apply button unseen.
            m_wndBottom.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            if (m_wndApply.m_hWnd)
                m_wndApply.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
            if (GetCatalog())
                GetCatalog()->SetSupportType(3);
        }
        return handled;
    }
    case WM_SIZE: {
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        if (m_wndBottom.m_hWnd) {
            m_wndBottom.MoveWindow(9, cy - 36, cx - 18, 26);
            // For a width of 225 the panel is 207 wide, with Add from 112 to 190 and Add All from
            // 21 to 99.
            m_wndAdd.SetWindowPos(nullptr, cx - 113, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            m_wndAddAll.SetWindowPos(nullptr, cx - 204, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return handled;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == 100 || LOWORD(wParam) == 101)) {
            if (LOWORD(wParam) == 100)
                OnAdd();
            else
                OnAddAll();
            *pResult = 0;
            // Reported as handled, so that the base class doesn't see these ids.
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        // The frame's properties item follows the selection in the catalog; the notice still goes
        // on to the base class.
        FnpForwardCatalogNotice(this, lParam, &CMainFrame::UpdatePropertiesMenu);
        break;
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- frame ----

CMainFrame::CMainFrame() : m_pPane(nullptr), m_hEditor(nullptr), m_pEditor(nullptr) {}

// The editor's library stays loaded as long as the frame, since m_pEditor is kept from one edit to
// the next and its code lives in that library.
CMainFrame::~CMainFrame()
{
    delete m_pPane;
    if (m_hEditor)
        ::FreeLibrary(m_hEditor);
}

CSlideshowView* CMainFrame::GetPreviewView()
{
    return FnpSplitterPane<CSlideshowView>(m_wndSplitter, 1);
}

CAlbumView* CMainFrame::GetAlbumView()
{
    return FnpSplitterPane<CAlbumView>(m_wndSplitter, 0);
}

// Null as long as the preview pane or its storyboard doesn't exist, so callers have to test the
// result.
CStoryboardCtrl* CMainFrame::GetStoryboard()
{
    CSlideshowView* view = GetPreviewView();
    return view ? view->GetStoryboard() : nullptr;
}

void CMainFrame::EnableSlideMenus(bool enable)
{
    FnpEnableToolMenuItem(m_wndToolBar, 1, enable);
    FnpEnableToolMenuItem(m_wndToolBar, 2, enable);
}

void CMainFrame::UpdatePropertiesMenu(int selected, NMHDR* header)
{
    FnpUpdatePropertiesItem(m_wndToolBar, selected, header);
}

BOOL CMainFrame::CreateClient()
{
    m_pPane = new CMainPaneWnd;
    return FnpCreateAlbumClient(this, m_pPane, m_wndSplitter, m_wndSet,
                                {AFX_IDW_PANE_FIRST, 225, RUNTIME_CLASS(CAlbumView), RUNTIME_CLASS(CSlideshowView)});
}

// The menu is built before the client, with its picture and slide items disabled at first.
// Returning -1 makes the window creation fail.
int CMainFrame::OnCreateFrame()
{
    SetToolCaptionImg(nullptr, nullptr, 11);
    BuildPictureToolMenu(m_wndToolBar, {ID_PROPERTIES, ID_ROTATE90, ID_ROTATE270, ID_ROTATE180, ID_EDIT, 0, ID_INDEX,
                                        ID_WEBSITE, ID_ABOUT, 0});
    FnpEnableToolMenuItem(m_wndToolBar, 0, FALSE);
    EnableSlideMenus(false);
    if (!CreateClient())
        return -1;
    RecalcLayout();
    return 0;
}

void CMainFrame::OnRotate(int degrees)
{
    CStoryboardCtrl* board = GetStoryboard();
    if (board && !board->RotateCurrentSlide(degrees))
        KemMessageBox(this, SlideText(10113), nullptr, MB_ICONHAND);
}

// Gives the editor a copy of the current slide. Once CopyCurrentSlideForEdit has succeeded, the
// edit is open and must be closed by EndEdit: here with FALSE if the editor cannot start,
// otherwise when WM_KEM_EDITORCLOSED arrives.
void CMainFrame::OnEdit()
{
    CStoryboardCtrl* board = GetStoryboard();
    char path[MAX_PATH] = "";
    if (!board || !board->CopyCurrentSlideForEdit(path) || !path[0])
        return;
    CRect window;
    GetWindowRect(&window);
    CREATESTRUCTA cs = {};
    cs.hInstance = SlideInstance();
    cs.hwndParent = m_hWnd;
    cs.cx = window.Width();
    cs.cy = window.Height();
    // The library is loaded at the first edit only; a failed load leaves m_pEditor null, so the
    // next edit tries again.
    if (!m_pEditor && !(m_pEditor = KemLoadEditor<CPhotoEditor>(&m_hEditor, "PhotoEditor.dll"))) {
        board->EndEdit(FALSE);
        KemMessageBox(GetParentOwner(), SlideText(10046), nullptr, MB_ICONHAND);
        return;
    }
    if (!m_pEditor->Create(path, &cs, EDITOR_MODE_APPLY, false))
        board->EndEdit(FALSE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (FnpAlbumFrameMessage(this, message, wParam, lParam, &CMainFrame::OnCreateFrame, &result))
        return result;
    switch (message) {
    case WM_KEM_EDITORCLOSED:
        // Ends the edit begun in OnEdit; only a wParam of 1 takes over the edited copy.
        if (CStoryboardCtrl* board = GetStoryboard())
            board->EndEdit(wParam == 1);
        return 0;
    case WM_SLIDE_PROGRESS:
        return 0;
    case WM_HELP:
        KemHelp(m_hWnd, SLIDE_HELP_TOPIC);
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PROPERTIES:
            FnpShowAlbumProperties(GetAlbumView());
            return 0;
        case ID_ROTATE90: OnRotate(90); return 0;
        case ID_ROTATE270: OnRotate(270); return 0;
        case ID_ROTATE180: OnRotate(180); return 0;
        case ID_EDIT: OnEdit(); return 0;
        }
        // Close, index, website and about are left to the shared helper; whatever it doesn't
        // handle goes to the base class.
        if (FnpAlbumFrameCommand(this, LOWORD(wParam), {ID_CLOSE, ID_INDEX, ID_WEBSITE, ID_ABOUT}, SLIDE_HELP_TOPIC))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
