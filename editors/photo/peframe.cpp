/*
 * Runs the picture editor's main window from building its menus and tool buttons to letting the
 * frame go. Opening turns a file into a bitmap through the file object and gives it to the
 * history, which the view works on. Saving takes the current picture back from the history and
 * passes its DIB header and bits to the file object. The saves and the close question share
 * m_bClosing, which makes a successful save empty the history instead of carrying on with it, and
 * m_bSaved, which tells the caller at the end whether anything was written.
 */
#include "peframe.h"
#include <errorbox.h>
#include <kemeditor.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuictl/menubar.h>
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include <kemuifrw/properties.h>
#include <shellapi.h>

// Null until an editor object installs its handler, hence the test before the call in OnFrameGone.
void (*CPEFrameWnd::s_pfnGone)(CPEFrameWnd* pFrame) = nullptr;

namespace {

struct ToolButton {
    bool toggle;       // false: push button; a separator has command 0
    UINT image;
    UINT command;
    int tip;
};

// The order here is the order on the bar. The toggle rows are also the ones EnableViewButtons
// switches as a group.
const ToolButton kButtons[] = {
    {false, 3, ID_PE_UNDO, 20563},        {false, 4, ID_PE_REDO, 20439},        {false, 0, 0, 0},
    {false, 0, ID_PE_CUT, 20137},         {false, 1, ID_PE_COPY, 20115},        {false, 2, ID_PE_PASTE, 20402},
    {false, 0, 0, 0},                     {false, 7, ID_PE_FIT, 20217},         {false, 8, ID_PE_ACTUALSIZE, 20008},
    {false, 0, 0, 0},                     {true, 5, ID_PE_ZOOMOUT, 20600},      {true, 6, ID_PE_ZOOMIN, 20599},
    {true, 9, ID_PE_SCROLL, 20473},       {false, 0, 0, 0},                     {true, 10, ID_PE_SELRECT, 20485},
    {true, 11, ID_PE_SELELLIPSE, 20478},  {true, 12, ID_PE_SELPOLYGON, 20484}, {true, 13, ID_PE_SELLASSO, 20482},
};

// CreateButtons fills one entry for each command and ends with a zero entry: 18 rows less 4
// separators give 14 tips, so 15 of the 20 places are used.
tagKemToolTipID s_tips[20];

struct MenuItem {
    UINT kind;         // a filter kind; 0 a separator
    UINT image;
};

}  // namespace

// --- tool window -----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPEToolWnd, CToolBarPane)

void CPEToolWnd::EnableViewButtons(BOOL bEnable)
{
    EnablePush(ID_PE_FIT, bEnable);
    EnablePush(ID_PE_ACTUALSIZE, bEnable);
    // Walking the table lets a toggle added there follow along; one without a window yet is passed
    // over.
    for (const ToolButton& b : kButtons)
        if (b.toggle)
            if (CWnd* w = GetToggleButton(b.command))
                w->EnableWindow(bEnable);
}

BOOL CPEToolWnd::CheckToolMode(DWORD mode)
{
    static const struct { DWORD bit; UINT command; } kTools[] = {
        {PE_TOOL_ZOOMIN, ID_PE_ZOOMIN},  {PE_TOOL_ZOOMOUT, ID_PE_ZOOMOUT},     {PE_TOOL_SCROLL, ID_PE_SCROLL},
        {PE_TOOL_RECT, ID_PE_SELRECT},   {PE_TOOL_ELLIPSE, ID_PE_SELELLIPSE}, {PE_TOOL_POLYGON, ID_PE_SELPOLYGON},
        {PE_TOOL_LASSO, ID_PE_SELLASSO},
    };
    // The low word is compared whole, not bit by bit, so a mode that matches no row releases all
    // the toggles.
    DWORD tool = mode & 0xFFFF;
    for (const auto& t : kTools)
        if (CKemBumpyButton* b = GetToggleButton(t.command))
            if (b->GetCheck() != (t.bit == tool ? 1 : 0))
                b->SetCheck(t.bit == tool ? 1 : 0);
    return TRUE;
}

int CPEToolWnd::CreateButtons()
{
    int n = 0;
    for (const ToolButton& b : kButtons)
        if (b.command)
            s_tips[n++] = {(int)b.command, b.tip};
    s_tips[n] = {0, 0};
    m_wndPanel.SetToolTipIDTable(s_tips);
    for (const ToolButton& b : kButtons) {
        BOOL ok = !b.command ? AddSeparator() : b.toggle ? AddToggleButton(b.image, b.command)
                                                         : AddPushButton(b.image, b.command);
        if (!ok)
            return -1;
    }
    ApplySeparators();
    // There is no picture yet: OpenFile enables the view buttons once it has one, while the undo
    // and clipboard buttons below have their own Enable methods.
    EnableViewButtons(FALSE);
    for (UINT id : {ID_PE_UNDO, ID_PE_REDO, ID_PE_CUT, ID_PE_COPY, ID_PE_PASTE})
        EnablePush(id, FALSE);
    return 0;
}

// --- frame -----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CPEFrameWnd, CEditFrameWnd)

CPEFrameWnd::CPEFrameWnd(HINSTANCE hResource, int nMode)
    : CEditFrameWnd(hResource), m_nMode(nMode), m_bClosing(FALSE), m_bSaved(FALSE), m_pToolWnd(nullptr),
      m_pView(nullptr), m_pFile(nullptr)
{
}

// OnFrameGone leaves all three pointers null, so these deletes matter only for a frame that ends
// without passing through it.
CPEFrameWnd::~CPEFrameWnd()
{
    delete m_pView;
    delete m_pToolWnd;
    delete m_pFile;
}

BOOL CPEFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    return CreateClientWindowsOf(m_pToolWnd, m_pView);
}

int CPEFrameWnd::OnCreateFrame()
{
    // The Image menu and Filter.
    if (!CreateMenuBar(15, 20263))
        return -1;
    tagKemImageList menu = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    const MenuItem image[] = {
        {PLGFLT_KIND_ROTATE, 34}, {PLGFLT_KIND_FLIP, 32},    {0, 0}, {PLGFLT_KIND_RESIZE, 33},
        {PLGFLT_KIND_CROP, 31},   {0, 0},                    {PLGFLT_KIND_TEXT, 35}, {PLGFLT_KIND_OVERLAY, 36},
        {0, 0},                   {PLGFLT_KIND_WARP, 30},
    };
    const MenuItem filter[] = {
        {PLGFLT_KIND_BRIGHTNESS, 1}, {PLGFLT_KIND_GAMMA, 4},     {PLGFLT_KIND_COLORBALANCE, 2},
        {PLGFLT_KIND_SATURATION, 5}, {0, 0},                     {PLGFLT_KIND_SHARPNESS, 6},
        {PLGFLT_KIND_BLUR, 0},       {0, 0},                     {33, 11},
        {PLGFLT_KIND_AUTOFIX, 10},   {0, 0},                     {PLGFLT_KIND_SEPIA, 8},
        {PLGFLT_KIND_MONOCHROME, 7},
    };
    // Menu 2 is Image and menu 3 is Filter, counting Properties as 0 and Save as 1. A kind of 0
    // becomes a separator.
    for (const MenuItem& m : image)
        m.kind ? AddFilterMenuItem(m.kind, 2, &menu, m.image) : AddMenuSeparator(2);
    for (const MenuItem& m : filter)
        m.kind ? AddFilterMenuItem(m.kind, 3, &menu, m.image) : AddMenuSeparator(3);
    SetWindowText(EditorGloss(20264));
    return 0;
}

void CPEFrameWnd::EnableMenus()
{
    // The Properties and Save menus only for a file of the user's own.
    EnableTopMenus(m_nMode == 0 ? 0 : 2, 3, TRUE);
}

// Also called by OnSaveAs to reopen the picture under its new name, so the file object is created
// once and reused. On failure the last error tells the reason.
BOOL CPEFrameWnd::OpenFile(const char* path, bool bEnhance)
{
    if (!m_pFile)
        m_pFile = new CEditImageFile(m_hResource);
    if (!m_pFile->Open(path))
        return FALSE;
    HBITMAP picture;
    {
        CKemWaitCursor wait;
        picture = m_pFile->LoadPicture(this);
    }
    if (!picture) {
        // Read before Close, which may change it. A zero code would leave the caller without a
        // reason, so it becomes PE_E_UNSUPPORTED.
        DWORD error = GetLastError();
        m_pFile->Close();
        SetLastError(error ? error : PE_E_UNSUPPORTED);
        return FALSE;
    }
    m_pFile->CloseHandle();
    m_pView->Initialize(m_hResource, this, &m_history);
    // From here on the bitmap belongs to the history; nothing in this method deletes it.
    m_history.Reset(m_pView, picture);
    m_bSaved = FALSE;
    m_pToolWnd->EnableViewButtons(TRUE);
    EnableMenus();
    // Posted, so the warning comes from the message loop after this call has returned.
    if (bEnhance)
        PostMessage(WM_PE_PRINTWARNING);
    return TRUE;
}

// Creates no file object, and without one OnSave, OnSaveAs and OnProperties do nothing and the
// caption is left alone.
BOOL CPEFrameWnd::OpenWithBitmap(const char*, HBITMAP hImage)
{
    m_history.Reset(m_pView, hImage);
    m_pView->Initialize(m_hResource, this, &m_history);
    return TRUE;
}

void CPEFrameWnd::UpdateCaption(float zoom)
{
    if (m_nMode == 0 && m_pFile)
        SetCaptionFromPath(m_pFile->GetPath(), zoom);
}

void CPEFrameWnd::CloseEditor()
{
    // WM_CLOSE is posted so that the command that asked for the close can finish first.
    m_bClosing = TRUE;
    PostMessage(WM_CLOSE);
}

// The picture of the current state; NULL (reported) when it is no DIB
// section.
HBITMAP CPEFrameWnd::CurrentSection(DIBSECTION* ds)
{
    // GetCurrentImage hands out a bitmap the caller must delete, unlike PeekCurrentImage in
    // OnSave.
    HBITMAP picture = m_history.GetCurrentImage();
    if (!picture || !DibGetSection(picture, ds)) {
        DWORD error = GetLastError();
        if (picture)
            ::DeleteObject(picture);
        ShowErrorMessage(this, nullptr, error, 10079);
        return nullptr;
    }
    return picture;
}

void CPEFrameWnd::OnSave()
{
    if (!m_pFile)
        return;
    DIBSECTION ds;
    // The history's own picture when the state is one (kept, not copied).
    HBITMAP shared = m_history.PeekCurrentImage();
    // Comparing picture with shared later tells who owns it: equal means the history does,
    // different means this method must delete it or hand it over.
    HBITMAP picture = shared && DibGetSection(shared, &ds) ? shared : CurrentSection(&ds);
    if (!picture)
        return;
    if (m_pFile->Save(this, &ds.dsBmih, ds.dsBm.bmBits)) {
        // When closing, a copy is deleted here, and the empty Reset below drops whatever the
        // history holds.
        if (m_bClosing && picture != shared)
            ::DeleteObject(picture);
        // When staying open, a copy becomes the history's new start. The history's own picture
        // needs only Rebase; if that fails, a fresh copy is taken before Reset discards the old
        // states.
        if (m_bClosing || picture != shared)
            m_history.Reset(m_pView, m_bClosing ? nullptr : picture);
        else if (!m_history.Rebase())
            m_history.Reset(m_pView, m_history.GetCurrentImage());
        m_bSaved = TRUE;
        return;
    }
    // Kept before DeleteObject, which may change the last error.
    DWORD error = GetLastError();
    if (picture != shared)
        ::DeleteObject(picture);
    // Mode 1 has no Save As to fall back on, so the failure is reported here, except a cancel.
    if (m_nMode == 1) {
        if (error != ERROR_CANCELLED)
            KemMessageBox(this, SaveErrorText(error, m_pFile->GetSaveTarget()), nullptr, MB_ICONERROR);
    } else {
        // A file or a place that refuses the save is named before Save As
        // offers another.
        const CString reason = SaveRefusalText(error, m_pFile->GetSaveTarget());
        if (!reason.IsEmpty())
            KemMessageBox(this, reason, nullptr, MB_ICONERROR);
        // Follows whether or not a reason was shown. A success there sets m_bSaved, which is how
        // OnCloseQuery learns of it.
        OnSaveAs();
    }
}

void CPEFrameWnd::OnSaveAs()
{
    if (!m_pFile)
        return;
    DIBSECTION ds;
    HBITMAP picture = CurrentSection(&ds);
    if (!picture)
        return;
    CBrowserPlace place;
    BOOL ok = m_pFile->SaveAs(this, &ds.dsBmih, ds.dsBm.bmBits);
    DWORD error = GetLastError();
    ::DeleteObject(picture);
    if (!ok) {
        place.Restore();
        if (error != ERROR_CANCELLED)
            KemMessageBox(this, SaveErrorText(error, m_pFile->GetSaveTarget()), nullptr, MB_ICONERROR);
        // Set again because Restore and the message box may have changed it.
        SetLastError(error);
        return;
    }
    // A copy, because GetPath returns a reference into the file object that Close and OpenFile are
    // about to change.
    CString path = m_pFile->GetPath();
    m_pFile->Close();
    if (m_bClosing)
        m_history.Reset(nullptr, nullptr);
    else
        OpenFile(path, false);
    // Must come after OpenFile, which clears the flag.
    m_bSaved = TRUE;
}

// Yes to the question saves; a save that fails or is cancelled keeps the
// editor open (closing it would lose the changes).
BOOL CPEFrameWnd::OnCloseQuery()
{
    // Set before the question so that a save from here empties the history; cleared again below if
    // the editor stays open.
    m_bClosing = TRUE;
    if (!m_history.IsChanged())
        return TRUE;
    CString question = EditorGloss(m_nMode == 1 ? 10128 : 10129);
    if (m_pView)
        m_pView->StopAnts();
    int answer = KemMessageBox(this, question, nullptr, MB_YESNOCANCEL | MB_ICONWARNING);
    if (answer == IDYES) {
        // m_bSaved is cleared to see whether this very save worked. After an earlier save and a
        // cancel now, saved is FALSE and the editor stays, yet m_bSaved returns to TRUE for the
        // caller's notice.
        BOOL savedBefore = m_bSaved;
        m_bSaved = FALSE;
        OnSave();
        BOOL saved = m_bSaved;
        m_bSaved = m_bSaved || savedBefore;
        if (saved && !m_history.IsChanged())
            return TRUE;
    } else if (answer == IDNO) {
        return TRUE;
    }
    m_bClosing = FALSE;
    if (m_pView)
        m_pView->StartAnts();
    return FALSE;
}

void CPEFrameWnd::OnDestroyFrame()
{
    // The history must be asked before OnFrameGone empties it.
    NotifyCallerClosed(m_bSaved, m_history.IsChanged());
}

void CPEFrameWnd::OnFrameGone()
{
    // The history lets its pictures go while the view that may show them
    // still exists.
    m_history.Reset(nullptr, nullptr);
    DestroyClientWindows(m_pView, m_pToolWnd);
    m_pView = nullptr;
    m_pToolWnd = nullptr;
    delete m_pFile;
    m_pFile = nullptr;
    // Called last, so that the receiver can drop its pointer to this frame.
    if (s_pfnGone)
        s_pfnGone(this);
}

// Kinds without a topic of their own share 1628: with a pane open, kind 31 gives 1624 but kind 7
// gives 1628.
DWORD CPEFrameWnd::HelpTopicOf(BOOL bPane, UINT kind)
{
    if (!bPane)
        return 1601;
    switch (kind) {
    case 1: return 1621;
    case 2: return 1622;
    case 3: return 1623;
    case 31: return 1624;
    case 4: return 1625;
    case 5: return 1626;
    case 6: return 1627;
    }
    return 1628;
}

// Returns TRUE when the key was one of the shortcuts, whatever the view then did with the command.
// Shift is not looked at, so Ctrl+Shift+Z undoes too.
BOOL CPEFrameWnd::OnKeyDown(UINT key)
{
    if (!(::GetKeyState(VK_CONTROL) & 0x8000) || !m_pView)
        return FALSE;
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
    if (!id)
        return FALSE;
    // The 1 in the high word marks the command as coming from an accelerator.
    m_pView->SendMessage(WM_COMMAND, MAKEWPARAM(id, 1), 0);
    return TRUE;
}

BOOL CPEFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // The view takes its own keys (it leaves them during a drag); an edit
    // box of a pane keeps Ctrl+C, V, X and Z for its text.
    // Without a focus (a focused button was disabled) keys come to the
    // frame as system keys.
    HWND target = pMsg->hwnd;
    HWND view = m_pView ? m_pView->GetSafeHwnd() : nullptr;
    // Bit 29 is set while Alt is down, so a system key counts only when it comes from the missing
    // focus and not from Alt.
    const bool key = pMsg->message == WM_KEYDOWN ||
                     (pMsg->message == WM_SYSKEYDOWN && target == m_hWnd && !(pMsg->lParam & (1 << 29)));
    // OnKeyDown stands last because it runs the command; each test before it must have passed.
    if (key && target && m_hWnd && (target == m_hWnd || ::IsChild(m_hWnd, target)) && target != view &&
        !(view && ::IsChild(view, target)) &&
        !(::SendMessage(target, WM_GETDLGCODE, pMsg->wParam, (LPARAM)pMsg) & DLGC_HASSETSEL) &&
        OnKeyDown((UINT)pMsg->wParam)) {
        // A button the command disabled had the focus: the view takes it.
        if (view && !::GetFocus())
            ::SetFocus(view);
        // The message is not dispatched, so WindowProc cannot run the same shortcut again.
        return TRUE;
    }
    return CEditFrameWnd::PreTranslateMessage(pMsg);
}

BOOL CPEFrameWnd::OnEditCommand(UINT nID)
{
    if (nID == ID_FLT_APPLY_OBJECT) {
        OnApplyTextFilter();
        return TRUE;
    }
    return CEditFrameWnd::OnEditCommand(nID);
}

void CPEFrameWnd::OnProperties()
{
    if (m_pFile && m_nMode == 0) {
        CKemPropertyDlg dialog(nullptr);
        dialog.DoModal(m_pFile->GetPath());
    }
}

LRESULT CPEFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        if (OnKeyDown((UINT)wParam))
            return 0;
        break;
    case WM_PE_PRINTWARNING:
        ShowPrintWarning();
        return 0;
    }
    return CEditFrameWnd::WindowProc(message, wParam, lParam);
}
