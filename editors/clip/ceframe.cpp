/*
 * Runs the movie editor's window: its tool bar, the opening and saving of a movie, and the panes
 * through which filters change it. An opened movie is attached to the view and flattened into a
 * base version, on which the edit history builds. A filter writes its result into a new temporary
 * version that joins the history, and saving copies the current version out and makes that file
 * the new base. The view must let go of a movie before it is closed, and failures travel in the
 * thread's last error, which is why cleanup keeps and restores it.
 */
#include "ceframe.h"
#include "moviefilter.h"
#include <errorbox.h>
#include <kemeditor.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuictl/menubar.h>
#include <kemuifrw/about.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/filedlg.h>
#include <kemuifrw/global.h>
#include <kemuifrw/properties.h>
#include <shellapi.h>

// Optional callback, null by default; it is called as the last step of OnFrameGone, when the
// movie, the history and the client windows are gone already.
void (*CCEFrameWnd::s_pfnGone)(CCEFrameWnd* pFrame) = nullptr;

namespace {

struct PushButton {
    UINT image;        // a separator has command 0
    UINT command;
    int tip;
};

// The buttons are added in this order, and the entry of zeros becomes the separator between undo
// and redo and the two view sizes.
const PushButton kPushButtons[] = {
    {3, ID_CE_UNDO, 20563}, {4, ID_CE_REDO, 20439}, {0, 0, 0}, {7, ID_CE_FIT, 20217}, {8, ID_CE_ACTUALSIZE, 20008},
};

// The play buttons and Volume, placed from the panel's right edge.
struct MemberButton {
    int cell;          // of "KEMUIB_MOVBTN"; -1: Volume
    UINT command;
    int tip;
    // Distance from the panel's right edge to the button's left edge. In a panel 800 wide Play
    // starts at 506 and Pause at 558, 52 further on, which is the width of one cell.
    int fromRight;
};

// The index is shared with m_members. The first five must stay the play buttons and the sixth
// Volume, because the show functions pick them by number.
const MemberButton kMembers[6] = {
    {0, ID_CE_PLAY, 20410, 294},     {1, ID_CE_PAUSE, 20403, 242}, {2, ID_CE_FRAMEBACK, 20000, 190},
    {3, ID_CE_FRAMEFWD, 20001, 138}, {4, ID_CE_STOP, 20534, 86},   {-1, ID_CE_VOLUME, 20588, 34},
};

// Four push buttons, six members and the closing zero entry take 11 of the 12 places; a new button
// needs room here. The table is static because the panel is handed a pointer to it.
tagKemToolTipID s_tips[12];

const DWORD kMemberStyle = 0x5601000B;

// Compares the text without regard to case. An empty path matches nothing, so a view without a
// movie never counts as showing the target of a save.
bool SamePath(const CString& a, const CString& b)
{
    return !a.IsEmpty() && a.CompareNoCase(b) == 0;
}

// The save dialog of movies: QuickTime movies only, no Options and no help
// button.
class CMovieSaveDialog : public CKemFileDialog {
public:
    using CKemFileDialog::CKemFileDialog;
    BOOL OnInitDialog() override
    {
        // The base class goes first, so that the controls are looked up in the finished dialog; an
        // id that is not there is skipped.
        BOOL result = CKemFileDialog::OnInitDialog();
        for (int id : {2002, 9})
            if (CWnd* w = GetDlgItem(id))
                w->ShowWindow(SW_HIDE);
        return result;
    }
};

}  // namespace

// --- tool window -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCEToolWnd, CToolBarPane)

CCEToolWnd::CCEToolWnd(HINSTANCE hResource) : CToolBarPane(hResource) {}

CCEToolWnd::~CCEToolWnd() {}

CWnd* CCEToolWnd::FindButton(UINT command)
{
    if (CWnd* b = GetPushButton(command))
        return b;
    return GetMemberButton(command);
}

// Null both for a command that is not in the table and for a button whose window does not exist,
// so callers need only one check.
CKemBitmapButton* CCEToolWnd::GetMemberButton(UINT command)
{
    for (int i = 0; i < 6; ++i)
        if (kMembers[i].command == command)
            return m_members[i].GetSafeHwnd() ? &m_members[i] : nullptr;
    return nullptr;
}

// Undo and redo are left out, since they depend on the edit history and not on whether a movie is
// open.
void CCEToolWnd::EnableAll(BOOL bEnable)
{
    EnablePush(ID_CE_FIT, bEnable);
    EnablePush(ID_CE_ACTUALSIZE, bEnable);
    for (const MemberButton& m : kMembers)
        EnablePush(m.command, bEnable);
}

void CCEToolWnd::ShowPlayButtons(BOOL bShow)
{
    for (int i = 0; i < 5; ++i)
        if (m_members[i].GetSafeHwnd())
            m_members[i].ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

void CCEToolWnd::ShowVolumeButton(BOOL bShow)
{
    if (m_members[5].GetSafeHwnd())
        m_members[5].ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// The rectangle is in screen coordinates, as GetWindowRect gives it.
RECT CCEToolWnd::GetVolumeButtonRect()
{
    CRect r;
    if (m_members[5].GetSafeHwnd())
        m_members[5].GetWindowRect(&r);
    return r;
}

// Also runs on each WM_SIZE, which can arrive before the panel or some of the buttons exist; those
// are passed over.
void CCEToolWnd::PlaceMembers()
{
    if (!m_wndPanel.GetSafeHwnd())
        return;
    CRect client;
    m_wndPanel.GetClientRect(&client);
    for (int i = 0; i < 6; ++i)
        if (m_members[i].GetSafeHwnd())
            m_members[i].SetWindowPos(nullptr, client.right - kMembers[i].fromRight, client.top + 3, 0, 0,
                                      SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Fills the tip table, then adds the push buttons and the members. Returns 0, or -1 as soon as one
// of them cannot be made.
int CCEToolWnd::CreateButtons()
{
    int n = 0;
    for (const PushButton& b : kPushButtons)
        if (b.command)
            s_tips[n++] = {(int)b.command, b.tip};
    for (const MemberButton& m : kMembers)
        s_tips[n++] = {(int)m.command, m.tip};
    // The zero entry ends the table, which is handed over without a count.
    s_tips[n] = {0, 0};
    m_wndPanel.SetToolTipIDTable(s_tips);
    for (const PushButton& b : kPushButtons)
        if (!(b.command ? AddPushButton(b.image, b.command) : AddSeparator()))
            return -1;
    ApplySeparators();
    for (int i = 0; i < 6; ++i) {
        BOOL ok;
        // The play buttons take their picture from a strip of 52 by 20 cells; Volume has no cell
        // there and is created from an image number.
        if (kMembers[i].cell >= 0) {
            tagKemImageListIndex cell = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, kMembers[i].cell};
            ok = m_members[i].CreateKem(&cell, 0, 0, &m_wndPanel, kMembers[i].command, kMemberStyle);
        } else {
            ok = m_members[i].CreateKem(30, 0, 0, &m_wndPanel, kMembers[i].command, kMemberStyle);
        }
        if (!ok)
            return -1;
    }
    PlaceMembers();
    // Everything starts disabled; OpenFile enables the movie buttons once a movie is open.
    EnableAll(FALSE);
    EnableUndo(FALSE);
    EnableRedo(FALSE);
    return 0;
}

BOOL CCEToolWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_SIZE:
        // The base class lays out first, so that the members are placed by the panel's new width.
        CToolBarPane::OnWndMsg(message, wParam, lParam, pResult);
        PlaceMembers();
        return TRUE;
    case WM_DESTROY:
        CToolBarPane::OnWndMsg(message, wParam, lParam, pResult);
        // Buttons that the base class has already destroyed together with their parent have no
        // window left and are skipped.
        for (CKemBitmapButton& b : m_members)
            if (b.GetSafeHwnd())
                b.DestroyWindow();
        return TRUE;
    }
    return CToolBarPane::OnWndMsg(message, wParam, lParam, pResult);
}

// --- frame -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CCEFrameWnd, CEditFrameWnd)

CCEFrameWnd::CCEFrameWnd(HINSTANCE hResource, int nMode)
    : CEditFrameWnd(hResource), m_nMode(nMode), m_bSaved(FALSE), m_bClosing(FALSE), m_pSupervisor(nullptr),
      m_pImport(nullptr), m_pToolWnd(nullptr), m_pView(nullptr), m_hMovie(nullptr), m_pHistory(nullptr), m_bToolbox(FALSE)
{
}

// Frees what is still held. OnFrameGone sets these pointers to null after releasing them, so a
// frame that went through it frees nothing twice.
CCEFrameWnd::~CCEFrameWnd()
{
    delete m_pView;
    delete m_pToolWnd;
    delete m_pHistory;
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

BOOL CCEFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    return CreateClientWindowsOf(m_pToolWnd, m_pView);
}

int CCEFrameWnd::OnCreateFrame()
{
    // The Movie menu and Filter.
    if (!CreateMenuBar(16, 20337))
        return -1;
    tagKemImageList menu = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    AddFilterMenuItem(PLGFLT_KIND_ROTATE, 2, &menu, 34);
    AddFilterMenuItem(PLGFLT_KIND_EXPORTFRAME, 2, &menu, 38);
    AddFilterMenuItem(PLGFLT_KIND_CUT, 2, &menu, 37);
    AddFilterMenuItem(PLGFLT_KIND_SEPIA, 3, &menu, 9);
    AddFilterMenuItem(PLGFLT_KIND_MONOCHROME, 3, &menu, 7);
    PLGFLT_FILTERINFO autofix = {};
    // The separator is added only together with the automatic correction, so that the menu does
    // not end in a bare line when no such filter is found.
    if (m_pFilterMgr && m_pFilterMgr->EnumFilter(&autofix, PLGFLT_KIND_AUTOFIX, 1)) {
        AddMenuSeparator(3);
        AddFilterMenuItem(PLGFLT_KIND_AUTOFIX, 3, &menu, 10);
    }
    SetWindowText(EditorGloss(20338));
    return 0;
}

void CCEFrameWnd::EnableFileMenus()
{
    if (m_nMode == EDITOR_MODE_STANDALONE)
        EnableTopMenus(0, 1, TRUE);
}

// Each step is skipped when it has already succeeded, so the function can be called again after a
// failure. A movie toolbox that does not start is no failure here; m_bToolbox only records whether
// OnFrameGone has to end it.
BOOL CCEFrameWnd::InitManagers()
{
    if (!m_pSupervisor) {
        m_pSupervisor = CPlgSupervisor::GetInstance();
        if (!m_pSupervisor) {
            SetLastError(CE_E_NOMANAGERS);
            return FALSE;
        }
        m_pSupervisor->InitPluginManager();
    }
    if (!m_pImport)
        m_pImport = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
    if (!m_pImport) {
        SetLastError(CE_E_NOMANAGERS);
        return FALSE;
    }
    if (!m_bToolbox)
        m_bToolbox = KemMovieInitialize() == KEMMOVIE_OK;
    return TRUE;
}

BOOL CCEFrameWnd::OpenFile(const char* path)
{
    CKemWaitCursor wait;
    if (!InitManagers())
        return FALSE;
    m_strPath = path ? path : "";
    // Remembers the path as it was handed in. m_strPath moves on with Save As, and SaveInto needs
    // the first one to tell whether the lent file itself was written.
    m_strLent = m_strPath;
    // Cleared so that a code left by an earlier call is not taken for the reason this movie does
    // not open.
    SetLastError(0);
    m_hMovie = m_pImport->OpenMovie(m_strPath, nullptr, 0);
    if (!m_hMovie) {
        if (!GetLastError())
            SetLastError(0xE00027E9);
        return FALSE;
    }
    m_strShown = m_strPath;
    m_bSaved = FALSE;
    // No path and TRUE make a temporary version. It goes to the history, and the failure path
    // below therefore deletes only the history.
    CMovieFileVersion* base = new CMovieFileVersion(nullptr, TRUE, 0);
    delete m_pHistory;
    m_pHistory = new CCEEditHistory(this, m_pView, base);
    if (m_nMode == EDITOR_MODE_STANDALONE)
        SetCaptionFromPath(m_strPath, 0);
    BOOL ok = m_pView->SetOwner(this, m_pHistory) && m_pView->AttachMovie(m_pSupervisor, m_pImport, m_hMovie);
    if (ok) {
        // RDW_UPDATENOW paints the movie before the flattening starts, so the user does not look
        // at an empty view meanwhile.
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // The base version: every undo comes back to it, so a movie that
        // cannot be written there is not opened.
        SetLastError(0);
        ok = CMovieFlattener::Flatten((KemMovie)m_pImport->GetMovieObjectHandle(m_hMovie), base->GetPath());
        if (!ok && !GetLastError())
            SetLastError(ERROR_WRITE_FAULT);
    }
    if (!ok) {
        // Kept aside because the cleanup calls may change the last error that the caller will
        // report.
        DWORD error = GetLastError();
        // The order matters: the view lets go of the movie before it is closed, and of the history
        // before that is deleted.
        m_pView->DetachMovie();
        m_pView->SetOwner(this, nullptr);
        m_pImport->CloseMovie(m_hMovie);
        m_hMovie = nullptr;
        delete m_pHistory;
        m_pHistory = nullptr;
        SetLastError(error);
        return FALSE;
    }
    m_pToolWnd->EnableAll(TRUE);
    EnableFileMenus();
    return TRUE;
}

// This editor works on movie files only, so a picture is refused with its own error code.
BOOL CCEFrameWnd::OpenWithBitmap(const char*, HBITMAP)
{
    SetLastError(CE_E_BITMAP);
    return FALSE;
}

// Changes the movie shown without touching the history or m_strPath. A null or empty path only
// closes, which SaveInto uses to free the file. After a failure no movie is open and m_strShown is
// empty.
BOOL CCEFrameWnd::ReopenMovie(const char* path)
{
    if (m_pView)
        m_pView->DetachMovie();
    if (m_hMovie && m_pImport)
        m_pImport->CloseMovie(m_hMovie);
    m_hMovie = nullptr;
    m_strShown.Empty();
    if (!m_pImport || !path || !*path)
        return FALSE;
    m_hMovie = m_pImport->OpenMovie(path, nullptr, 0);
    if (!m_hMovie)
        return FALSE;
    m_strShown = path;
    if (m_pView)
        m_pView->AttachMovie(m_pSupervisor, m_pImport, m_hMovie);
    return TRUE;
}

void CCEFrameWnd::EnableUndo(BOOL enable)
{
    if (m_pToolWnd)
        m_pToolWnd->EnableUndo(enable);
}

void CCEFrameWnd::EnableRedo(BOOL enable)
{
    if (m_pToolWnd)
        m_pToolWnd->EnableRedo(enable);
}

// The file the view shows is let go while it is replaced; afterwards the
// view shows the saved file, and only then are the temporary versions
// deleted (none of them is open any more).
BOOL CCEFrameWnd::SaveInto(const CString& path)
{
    if (!m_pHistory)
        return FALSE;
    if (m_pView)
        m_pView->Pause(FALSE);
    // A copy, because ReopenMovie empties m_strShown and the path is needed to go back after a
    // failed save.
    CString showing = m_strShown;
    bool released = false;
    // Only a target that the view itself holds open has to be released; when another file is
    // shown, it can stay open during the save.
    if (SamePath(showing, path)) {
        ReopenMovie(nullptr);
        released = true;
    }
    if (!m_pHistory->SaveCurrent(path)) {
        // Taken before the old movie is opened again, which could replace the reason of the
        // failure.
        DWORD error = GetLastError();
        if (released)
            ReopenMovie(showing);
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return FALSE;
    }
    // The file is written by now, so trouble in showing it is reported but does not turn the save
    // into a failure.
    if (!ReopenMovie(path))
        ShowLastErrorMessage(this);
    // FALSE marks the saved file as a named one, not a temporary version. With it as the base the
    // history counts as unchanged, which OnCloseQuery relies on after a save.
    m_pHistory->ResetBase(new CMovieFileVersion(path, FALSE, 0));
    m_strPath = path;
    // A lent file counts as saved only when it was written itself.
    if (m_nMode == EDITOR_MODE_STANDALONE || SamePath(m_strLent, path))
        m_bSaved = TRUE;
    if (m_nMode == EDITOR_MODE_STANDALONE)
        SetCaptionFromPath(m_strPath, 0);
    return TRUE;
}

void CCEFrameWnd::OnSave()
{
    if (!m_pHistory)
        return;
    char ext[_MAX_EXT] = "";
    _splitpath(m_strPath, nullptr, nullptr, nullptr, ext);
    // A movie whose extension is not the one this editor writes cannot be saved under its own
    // name, so it goes to Save As. The comparison ignores case.
    if (EditorGloss(20195).CompareNoCase(ext) != 0) {
        OnSaveAs();
        return;
    }
    if (SaveInto(m_strPath))
        return;
    // An editor working for a caller does not go on to Save As after a failed write; it shows the
    // error and stops.
    if (m_nMode == EDITOR_MODE_APPLY) {
        ShowLastErrorMessage(this);
        return;
    }
    // A file or a place that refuses the save is named before Save As
    // offers another.
    const CString reason = SaveRefusalText(GetLastError(), m_strPath);
    // Without a text for this error the dialog opens straight away.
    if (!reason.IsEmpty())
        KemMessageBox(this, reason, nullptr, MB_ICONERROR);
    OnSaveAs();
}

void CCEFrameWnd::OnSaveAs()
{
    if (!m_pHistory)
        return;
    char name[_MAX_FNAME] = "";
    _splitpath(m_strPath, nullptr, nullptr, name, nullptr);
    CString defaultExt = EditorGloss(20195);
    // The file dialog expects its default extension without the dot.
    if (!defaultExt.IsEmpty() && defaultExt[0] == '.')
        defaultExt = defaultExt.Mid(1);
    CMovieSaveDialog dialog(FALSE, defaultExt, name, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, EditorGloss(20209), this);
    CBrowserPlace place;
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    INT_PTR answer = dialog.DoModal();
    ::SetCursor(old);
    // A cancelled dialog puts the browser's place back and leaves ERROR_CANCELLED as the last
    // error.
    if (answer != IDOK) {
        place.Restore();
        SetLastError(ERROR_CANCELLED);
        return;
    }
    if (!SaveInto(dialog.GetPathName())) {
        // Held across Restore so that the message names the failure of the save.
        const DWORD error = GetLastError();
        place.Restore();
        SetLastError(error);
        ShowLastErrorMessage(this);
    }
}

// Yes saves; a save that fails or is cancelled keeps the editor open, so
// that nothing is lost.
BOOL CCEFrameWnd::OnCloseQuery()
{
    // With no movie open or nothing changed the window closes without a question.
    if (!m_pHistory || !m_pHistory->IsChanged())
        return TRUE;
    m_bClosing = TRUE;
    if (m_pView)
        m_pView->Pause(FALSE);
    int answer = KemMessageBox(this, EditorGloss(m_nMode == EDITOR_MODE_APPLY ? 10143 : 10144), nullptr,
                               MB_YESNOCANCEL | MB_ICONWARNING);
    // No closes and drops the changes; Cancel leaves this FALSE and keeps the window.
    BOOL close = answer == IDNO;
    if (answer == IDYES) {
        OnSave();
        // OnSave returns nothing, so the history tells the outcome: after a failed or cancelled
        // save it is still changed and the editor stays.
        close = m_pHistory && !m_pHistory->IsChanged();
    }
    m_bClosing = FALSE;
    return close;
}

void CCEFrameWnd::OnDestroyFrame()
{
    // Needs the history for its answer, so it has to run before OnFrameGone deletes it. A frame
    // that never opened a movie reports nothing.
    if (m_pHistory)
        NotifyCallerClosed(m_bSaved, m_pHistory->IsChanged());
}

// Takes things down from user to provider: the view leaves the movie, the client windows go, then
// the movie closes through the import manager while the supervisor is still held. The history
// follows when no movie is open, and the toolbox ends after that.
void CCEFrameWnd::OnFrameGone()
{
    if (m_pView)
        m_pView->DetachMovie();
    DestroyClientWindows(m_pView, m_pToolWnd);
    m_pView = nullptr;
    m_pToolWnd = nullptr;
    if (m_hMovie && m_pImport)
        m_pImport->CloseMovie(m_hMovie);
    m_hMovie = nullptr;
    if (m_pSupervisor) {
        m_pSupervisor->Release();
        m_pSupervisor = nullptr;
        // The import manager was obtained from the supervisor and is not released separately; the
        // pointer is dropped along with it.
        m_pImport = nullptr;
    }
    delete m_pHistory;
    m_pHistory = nullptr;
    if (m_bToolbox)
        KemMovieTerminate();
    m_bToolbox = FALSE;
    if (s_pfnGone)
        s_pfnGone(this);
}

// The frame has one topic. Rotate, export and cut have their own, and the remaining filter panes
// share 1714.
DWORD CCEFrameWnd::HelpTopicOf(BOOL bPane, UINT kind)
{
    if (!bPane)
        return 1701;
    switch (kind) {
    case PLGFLT_KIND_ROTATE: return 1711;
    case PLGFLT_KIND_EXPORTFRAME: return 1712;
    case PLGFLT_KIND_CUT: return 1713;
    }
    return 1714;
}

// --- filter panes ------------------------------------------------------------------------

void CCEFrameWnd::DropPane()
{
    // The view and the client pane forget the pane before its window is destroyed, so neither
    // keeps a pointer to it.
    if (m_pView)
        m_pView->ClearFilterPane();
    if (m_pClientPane)
        m_pClientPane->ClearPanes();
    // A pane made by a filter is destroyed by the filter manager; the placeholder is the frame's
    // own window and is deleted here.
    if (m_hFilter && m_pFilterMgr)
        m_pFilterMgr->DestroyPane(m_hFilter);
    else if (m_pPlaceholder) {
        m_pPlaceholder->DestroyWindow();
        delete m_pPlaceholder;
        m_pPlaceholder = nullptr;
    }
    m_hFilter = nullptr;
    m_pRightPane = nullptr;
}

void CCEFrameWnd::OnFilterCommand(UINT command)
{
    if (!m_pFilterMgr || !m_pView || !m_hMovie)
        return;
    PLGFLT_FILTERINFO info = {};
    // The menu command carries the filter's kind as its distance from the base, so base + 5 asks
    // for the first filter of kind 5.
    void* filter = m_pFilterMgr->EnumFilter(&info, command - PLGFLT_MENU_COMMAND_BASE, 1);
    if (!filter) {
        ShowLastErrorMessage(this);
        return;
    }
    UINT kind = info.dwKind;
    // These three are refused while the history has them applied already; other kinds, such as
    // rotating or cutting, may be repeated.
    if ((kind == PLGFLT_KIND_SEPIA || kind == PLGFLT_KIND_MONOCHROME || kind == PLGFLT_KIND_AUTOFIX) && m_pHistory &&
        m_pHistory->IsFilterApplied(kind)) {
        KemMessageBox(this, EditorGloss(10002), nullptr, MB_ICONWARNING);
        return;
    }
    DropPane();
    _tagFltPaneWndInfo record = {};
    // Fills the record from the filter first; the fields set below must come later to replace what
    // it put there.
    m_pFilterMgr->QueryPane(filter, &record);
    record.lpszImagePath = m_strPath;
    record.hMedia = m_hMovie;
    memset(&record.formatInfo, 0, sizeof record.formatInfo);
    memset(&record.imageInfo, 0, sizeof record.imageInfo);
    record.dwPaneFlags = FLTPANE_FLAG_MOVIEHOST;
    record.pParentWnd = m_pClientPane;
    CRect client;
    GetClientRect(&client);
    // The pane takes the rightmost 215 units at full height: in a client area 1000 wide it runs
    // from 785 to 1000.
    SetRect(&record.rcPane, client.Width() - 215, 0, client.Width(), client.Height());
    record.fltImage.hImage = m_pView->GetCurrentFrame();
    record.fltImage.hSelImage = nullptr;
    record.fltImage.hSelRgn = nullptr;
    record.pViewWnd = m_pView;
    HWND pane = m_pFilterMgr->CreatePane(filter, &record);
    if (!pane) {
        ShowLastErrorMessage(this);
        return;
    }
    // Set only once the pane exists, because DropPane takes a filter here to mean that there is a
    // pane to destroy.
    m_hFilter = filter;
    m_pRightPane = CWnd::FromHandle(pane);
    m_pClientPane->SetPanes(m_pView, m_pRightPane, m_pToolWnd);
    // Only a filter that works on a range of the movie gets the marks; for others those of an
    // earlier pane are removed.
    if (info.dwFlags & PLGFLT_FLAG_WANTMOVIERANGE)
        m_pView->SetMarks();
    else
        m_pView->ClearMarks();
    m_pView->SetFilterPane(m_pRightPane, info.dwFlags & 0xFFFF0000);
    m_pView->NotifyPane();
}

namespace {

// What ApplyToFrame needs, passed through its void pointer. It owns nothing and lives on the stack
// of ApplyFrameByFrame; progress is null when the dialog could not be created.
struct FrameFilter {
    CImageFilterPlgMgr* manager;
    void* filter;
    CKemProgressDlg* progress;
};

// Each frame through the filter; the progress moves on, and Cancel stops
// the work (ERROR_CANCELLED).
HBITMAP ApplyToFrame(HBITMAP picture, void* ref)
{
    FrameFilter* f = (FrameFilter*)ref;
    if (f->progress) {
        f->progress->StepIt();
        // Asked before every frame, so Cancel takes effect at the next one; the null result ends
        // the run.
        if (f->progress->CheckCancelButton()) {
            SetLastError(ERROR_CANCELLED);
            return nullptr;
        }
    }
    return f->manager->ApplyFilter(f->filter, picture, nullptr, nullptr, 0);
}

}  // namespace

BOOL CCEFrameWnd::ApplyFrameByFrame(const char* destination)
{
    KemMovie movie = (KemMovie)m_pImport->GetMovieObjectHandle(m_hMovie);
    PLGFLT_FILTERINFO info = {};
    m_pFilterMgr->GetFilterInfo(m_hFilter, &info);
    CKemProgressDlg progress(EditorGloss(info.nNameID));
    const PLGMIP_MOVIEINFO& mi = m_pView->GetMovieInfo();
    // An estimate for the progress bar only. A length of 10000 at a rate of 30000 gives 300 + 1 =
    // 301 steps, and the one added keeps the range from being empty. The product is taken in 64
    // bits because 200000 * 30000 already exceeds 32.
    int frames = (int)((ULONGLONG)mi.dwLength * mi.dwFrameRate / 1000000) + 1;
    FrameFilter f = {m_pFilterMgr, m_hFilter, nullptr};
    // The work goes on without a progress display, and so without Cancel, if the dialog cannot be
    // created.
    if (progress.Create(this)) {
        progress.SetRange(0, frames);
        progress.SetStep(1);
        f.progress = &progress;
    }
    CMovieFrameWriter writer;
    SetLastError(0);
    BOOL ok = FilterMovieFrames(movie, ApplyToFrame, &f, &writer);
    if (!ok && !GetLastError())
        SetLastError(ERROR_INVALID_DATA);
    if (ok) {
        // Cleared again, so that a code left over from filtering is not reported as the reason for
        // a failed write.
        SetLastError(0);
        ok = writer.Write(destination);
        if (!ok && !GetLastError())
            SetLastError(ERROR_WRITE_FAULT);
    }
    // Destroying the dialog may change the last error, which OnApplyFilter still reads to
    // recognise a cancel.
    DWORD error = GetLastError();
    if (progress.GetSafeHwnd())
        progress.DestroyWindow();
    SetLastError(error);
    return ok;
}

void CCEFrameWnd::OnApplyFilter()
{
    if (!m_hFilter || !m_pFilterMgr || !m_hMovie || !m_pHistory)
        return;
    CKemWaitCursor wait;
    m_pView->Pause(FALSE);
    PLGFLT_FILTERINFO info = {};
    m_pFilterMgr->GetFilterInfo(m_hFilter, &info);
    BOOL ok;
    // There are three ways: the filter writes a whole movie itself, the frame loop writes one, or
    // a single picture goes through the filter. Only the first two make a version for the history.
    if (info.dwFlags & (PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_MOVIEFRAMES)) {
        // The temporary version carries the filter's kind, as IsFilterApplied asks the history by
        // kind.
        CMovieFileVersion* version = new CMovieFileVersion(nullptr, TRUE, (int)info.dwKind);
        if (info.dwFlags & PLGFLT_FLAG_MOVIE) {
            SetLastError(0);
            ok = m_pFilterMgr->ApplyMovieFilter(m_hFilter, m_pImport->GetMovieObjectHandle(m_hMovie),
                                                version->GetPath(), nullptr, nullptr, 0) != nullptr;
            if (ok)
                m_pView->ResetPosition();
        } else {
            ok = ApplyFrameByFrame(version->GetPath());
        }
        if (ok) {
            // From here on the version is the history's; only one whose filter failed is discarded
            // below.
            ok = m_pHistory->Add(version);
        } else {
            DWORD error = GetLastError();
            version->Discard();
            delete version;
            SetLastError(error);
        }
    } else {
        // A filter of one picture (such as exporting a frame) gets the
        // current frame.
        HBITMAP frame = m_pView->GetCurrentFrame();
        HBITMAP result = frame ? m_pFilterMgr->ApplyFilter(m_hFilter, frame, nullptr, nullptr, 0) : nullptr;
        // A filter may hand back the very bitmap it was given, and that one must not be deleted
        // here. A separate result is not kept, since this way adds nothing to the history.
        if (result && result != frame)
            ::DeleteObject(result);
        ok = result != nullptr;
    }
    if (!ok) {
        DWORD error = GetLastError();
        // A filter that changed nothing and a cancel by the user end without a message.
        if (error != FLT_E_NOCHANGE && error != ERROR_CANCELLED)
            ShowLastErrorMessage(this);
    }
    if (!(info.dwFlags & PLGFLT_FLAG_KEEPPANE))
        ClosePane();
    if (m_pView)
        m_pView->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Replaces the filter's pane by the placeholder, so the layout keeps a right side, and returns the
// focus to the frame.
void CCEFrameWnd::ClosePane()
{
    DropPane();
    if (m_pView)
        m_pView->ClearMarks();
    if (MakePlaceholder() && m_pClientPane)
        m_pClientPane->SetPanes(m_pView, m_pPlaceholder, m_pToolWnd);
    if (m_pView)
        m_pView->ClearMarks();
    SetFocus();
}

// --- commands and messages -------------------------------------------------------------

BOOL CCEFrameWnd::OnEditCommand(UINT nID)
{
    // The filter pane's save command applies the filter; it does not save the movie file.
    if (nID == ID_FLT_SAVE) {
        OnApplyFilter();
        return TRUE;
    }
    return CEditFrameWnd::OnEditCommand(nID);
}

void CCEFrameWnd::OnProperties()
{
    if (m_pHistory && m_nMode == EDITOR_MODE_STANDALONE) {
        CKemPropertyDlg dialog(nullptr);
        dialog.ShowModify(FALSE);
        dialog.DoModal(m_strPath);
    }
}

LRESULT CCEFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Windows sends these messages to the window that moves, not to its children, so the view is
    // told here, after the base class has handled them. The base class's result is the one
    // returned.
    if (message == WM_MOVE || message == WM_MOVING) {
        LRESULT r = CEditFrameWnd::WindowProc(message, wParam, lParam);
        if (m_pView && m_pView->GetSafeHwnd())
            m_pView->SendMessage(message, wParam, lParam);
        return r;
    }
    return CEditFrameWnd::WindowProc(message, wParam, lParam);
}
