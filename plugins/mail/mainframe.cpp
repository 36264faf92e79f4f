// The mail frame: the picker and the composition column, the tool menu
// (Properties, Rotate, Edit, Help), busy states, the road of Send and the
// dial-up connection for it, and the closing rules.
#include "mailer.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemuifrw/about.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <plghub2.h>
#include <plgflt.h>
#include <picturesave.h>
#include <fnputil.h>
#include <toolmenu.h>
#include <imm.h>
#include <shellapi.h>
#include "../common/fnpmodule.h"

namespace {

// Runs the mail window, from picking files to sending and closing. Files chosen on the left are
// copied into a numbered folder, which the attachment list on the right then shows; Rotate and
// Edit work on those copies. StartSend checks the message, prepares and splits it, dials if asked
// to and starts the send thread; later events come back as WM_MAIL_ messages to WindowProc. The
// bits in m_nBusy tie this together: while one is set, the panes are disabled and closing is
// refused. m_pDialer is set only while the frame holds a dial-up connection of its own or is
// making one.
enum {
    ID_PROPERTIES = 100,
    ID_EDIT = 104,
    ID_HELPMENU = 106,
    ID_WEBSITE = 107,
    ID_INDEX = 108,
    ID_ABOUT = 109,
};

const DWORD kChild = WS_CHILD | WS_VISIBLE;
const PLG_EXIFTAGID kTagOrientation = 274;

// The progress of the preparation into the "Processing images..." dialog.
BOOL PrepareProgress(int percent, void* user)
{
    // `user` is the dialog StartSend handed over with this callback, so it must be a
    // CKemProgressDlg. FALSE reports that Cancel was pressed; UpdateWindow paints the new position
    // without waiting for the message loop.
    CKemProgressDlg* dlg = (CKemProgressDlg*)user;
    if (dlg->CheckCancelButton()) return FALSE;
    dlg->SetPos(percent);
    dlg->UpdateWindow();
    return TRUE;
}

} // namespace

// ---- helpers of the windows ---------------------------------------------------

// The module these windows are built into (the plug-in, or a test).
FNP_IMPLEMENT_INSTANCE(MailInstance)

LPCDLGTEMPLATE MailDialogForm()
{
    // A dialog template built in memory. The three zero words after the header mean no menu, the
    // standard dialog class and no title. It is static because the caller gets a pointer to it;
    // MailDialogFrame sets size and title later.
    static struct {
        DLGTEMPLATE head;
        WORD menu, cls, title;
    } form = {{DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    return &form.head;
}

CString MailRegistryKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\Mail";
}

DWORD GetMailRegValue(const char* name, DWORD preset)
{
    // The read's result is not looked at: if it writes nothing, the preset comes back.
    DWORD value = preset;
    KemGetRegValue(HKEY_CURRENT_USER, MailRegistryKey(), name, &value);
    return value;
}

void SetMailRegValue(const char* name, DWORD value)
{
    KemSetRegValue(HKEY_CURRENT_USER, MailRegistryKey(), name, value);
}

void MailDialogFrame(CKemDialog* dialog, int width, int height, UINT title, int icon)
{
    // Only the size counts here; with SWP_NOMOVE the zeros for the position are ignored.
    dialog->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    dialog->SetWindowText(MailGloss(title));
    tagKemImageListIndex image = {{nullptr, "KEMUIB_ICON16", 16, 16}, icon};
    dialog->SetAppIcon(&image);
}

void MailCreateLabels(CWnd* parent, CKemStatic* labels, const MailLabel* table, int count, int background)
{
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    for (int i = 0; i < count; ++i) {
        labels[i].Create(MailGloss(table[i].id), table[i].style, table[i].rect, parent, 0xFFFF);
        labels[i].SetFont(font, FALSE);
        // A negative `background` leaves the labels their own colour.
        if (background >= 0) labels[i].SetBkColor(background);
    }
}

void MailCreateHelpButton(CKemPushButton& button, CWnd* parent, int x, int y)
{
    // The id 9 given here is what MailHandleHelp looks for in WM_COMMAND; change both together.
    button.CreateKem("", CPoint(x, y), 20, parent, 9, KEMBS_PUSH, KEM_BUTTON_STYLE);
    tagKemImageListIndex help = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    button.SetImage(&help);
}

BOOL MailHandleHelp(CWnd* dialog, DWORD topic, UINT message, WPARAM wParam, LRESULT* pResult)
{
    // TRUE only for the button, and only then is *pResult set. WM_HELP opens the help too but
    // returns FALSE, so the caller still passes it on.
    BOOL button = message == WM_COMMAND && LOWORD(wParam) == 9;
    if (button || message == WM_HELP) KemHelp(dialog->GetSafeHwnd(), topic);
    if (button) *pResult = 0;
    return button;
}

BOOL MailKeepAddress(CWnd* dialog, const CString& address)
{
    // The user is asked only when no address can be found in the text; OK then keeps it as typed.
    // TRUE means the entry stays.
    return !ExtractAddress(address).IsEmpty() || KemMessageBox(dialog, MailGloss(10140), nullptr, MB_OKCANCEL) == IDOK;
}

// Empty means no folder: the dialers then get a null pointer in Load.
CString CMainFrame::s_strRasFolder;
// Negative means ask the system through GetVersion; 0 or 1 fixes the answer, which selects the
// dial-up road in StartSend.
int CMainFrame::s_nPlatformNT = -1;

// ---- left column ------------------------------------------------------------

IMPLEMENT_DYNCREATE(CLeftPane, CKemThumbnailPaneWnd)

BOOL CLeftPane::GetApplyButtonName(CString& name) const
{
    name = MailGloss(20009);
    return TRUE;
}

void CLeftPane::OnAdd()
{
    CString path;
    // The selection is checked before the folder is made, so that pressing Add with nothing
    // selected leaves no empty folder behind.
    int i = GetNextSelectedItem(-1, path);
    if (i < 0) {
        KemMessageBox(this, MailGloss(10130), nullptr, MB_ICONHAND);
        return;
    }
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    if (!frame) return;
    CString folder = CreateNumberedFolder();
    if (folder.IsEmpty()) {
        KemMessageBox(this, MailGloss(10083), nullptr, MB_ICONHAND);
        return;
    }
    BOOL failed = FALSE;
    // Files are copied one by one, so one that fails does not keep the others out. Failures are
    // gathered into a single message.
    for (; i >= 0; i = GetNextSelectedItem(i, path)) {
        CStringList one;
        one.AddTail(path);
        if (CopyFilesToFolder(one, folder, nullptr) != 0) failed = TRUE;
    }
    // Handed over even after a failure, so the files that were copied still appear in the list.
    frame->AppendAttachmentFolder(folder);
    if (failed) KemMessageBox(this, MailGloss(10083), nullptr, MB_ICONHAND);
}

// A call with pHandlerInfo set only asks who would handle the command. It goes to the base class,
// since running OnAdd for it would copy files without a click.
BOOL CLeftPane::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The panel's Add button (IDOK) reports through the command route.
    if (nCode == CN_COMMAND && !pHandlerInfo && nID == IDOK) {
        OnAdd();
        return TRUE;
    }
    return CKemThumbnailPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CLeftPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        // Set before the base class handles WM_CREATE, whereas the Apply button below is touched
        // only afterwards, once creation succeeded and the button has a window.
        if (GetCatalog()) GetCatalog()->SetSupportType(7);
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == 0 && m_wndApply.GetSafeHwnd()) m_wndApply.SetButtonType(KEMBS_DEFPUSH);
        return handled;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            OnAdd();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        // The notice updates the frame's menu and then still goes on to the base class.
        FnpForwardCatalogNotice(this, lParam, &CMainFrame::UpdateMenuState);
        break;
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- right column ---------------------------------------------------------------

IMPLEMENT_DYNCREATE(CChildView, CKemFnpPaneWnd)

BOOL CChildView::GetChildren(CWnd** left, CWnd** right)
{
    // Both panes are members of this view and start with an empty rectangle. The pointers given
    // out live as long as the view and are not the receiver's to delete.
    CRect none(0, 0, 0, 0);
    m_wndCompose.CreateKem(none, this, (UINT)-1, 0x50000000);
    m_wndOptions.CreateKem(none, this, (UINT)-1, 0x50000000);
    *left = &m_wndCompose;
    *right = &m_wndOptions;
    return TRUE;
}

// ---- frame --------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)

CMainFrame::CMainFrame()
    : m_pCompose(nullptr), m_pDialer(nullptr), m_nDialState(0), m_bStopWaiting(0), m_hPhotoEditor(nullptr),
      m_hClipEditor(nullptr), m_pPhotoEditor(nullptr), m_pClipEditor(nullptr), m_hImc(nullptr), m_nBusy(0),
      m_pDialProgress(nullptr)
{
    // The document reaches the frame through this pointer; StartSend and WaitForDialUp return at
    // once without it.
    m_document.m_pFrame = this;
}

CMainFrame::~CMainFrame()
{
    // The document cancels and joins its thread; nothing of the frame is
    // touched by it afterwards.
    m_document.CancelSend();
    // Joined after the cancel, so that the wait is not for a whole mail. The window handle is
    // cleared only once the thread has ended.
    m_document.JoinSend();
    m_document.m_hFrame = nullptr;
    // The targets include the dialer's pointer, so they are cleared before the dialer is deleted.
    SetDialNotifyTargets(nullptr, nullptr, nullptr, nullptr);
    delete m_pDialer;
    if (m_pDialProgress) {
        if (m_pDialProgress->GetSafeHwnd()) m_pDialProgress->DestroyWindow();
        delete m_pDialProgress;
    }
    // The editor libraries stay loaded from the first Edit until here, because the editor objects
    // in them are kept for reuse.
    if (m_hPhotoEditor) ::FreeLibrary(m_hPhotoEditor);
    if (m_hClipEditor) ::FreeLibrary(m_hClipEditor);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The base class goes first; clearing the edge style before it would let it be set again.
    BOOL ok = CKemFnpFrameWnd::PreCreateWindow(cs);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return ok;
}

CMailOptionsPane* CMainFrame::GetOptionsPane()
{
    // There is no pane until the splitter has made its views, so callers have to test the result
    // for null.
    CChildView* view = FnpSplitterPane<CChildView>(m_wndSplitter, 1);
    return view ? &view->m_wndOptions : nullptr;
}

CLeftPane* CMainFrame::GetLeftPane()
{
    return FnpSplitterPane<CLeftPane>(m_wndSplitter, 0);
}

BOOL CMainFrame::CreateClient()
{
    m_wndSplitter.SetColMinWidth(0, 150);
    m_wndSplitter.SetColMinWidth(1, 467);
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CLeftPane), CSize(250, 0), nullptr) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CChildView), CSize(600, 0), nullptr))
        return FALSE;
    // The widths given to CreateView serve for the creation only; these are the ones the columns
    // open with, each with its minimum.
    m_wndSplitter.SetColumnInfo(0, CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
    m_wndSplitter.SetColumnInfo(1, 467, 467);
    return TRUE;
}

void CMainFrame::BuildToolMenu()
{
    // The order of this list fixes the positions UpdateMenuState uses: 0 Properties, 1 Rotate, 2
    // Edit, 3 Help.
    BuildPictureToolMenu(m_wndToolBar, {ID_PROPERTIES, MAIL_ID_ROTATE_CW, MAIL_ID_ROTATE_CCW, MAIL_ID_ROTATE_180,
                                        ID_EDIT, ID_HELPMENU, ID_INDEX, ID_WEBSITE, ID_ABOUT, 0});
    // Properties starts grayed, because UpdateMenuState reads its present state and passes it to
    // ComputeMenuState as the one before.
    SetMenuGrayed(0, TRUE);
    UpdateMenuState(0, nullptr);
}

int CMainFrame::OnCreateFrame()
{
    SetToolCaptionImg(nullptr, nullptr, 2);
    BuildToolMenu();
    // The document gets the window handle before the panes are created, so that it is in place
    // when they start up.
    m_document.Attach(m_hWnd);
    if (!CreateClient()) return -1;
    // Held for the life of the window and released in WM_DESTROY, while m_hWnd is still valid.
    m_hImc = ::ImmGetContext(m_hWnd);
    RecalcLayout();
    return 0;
}

void CMainFrame::SetMenuGrayed(int item, BOOL grayed)
{
    FnpEnableToolMenuItem(m_wndToolBar, item, !grayed);
}

void CMainFrame::UpdateMenuState(int selected, NMHDR* notify)
{
    // Notices and busy changes can come before the tool bar has a window.
    if (!m_wndToolBar.GetSafeHwnd()) return;
    MailMenuInput in = {};
    in.busy = m_nBusy != 0;
    in.notified = notify != nullptr;
    in.killFocus = notify && notify->code == (UINT)NM_KILLFOCUS;
    in.selected = selected;
    in.notifierFocused = notify && ::GetFocus() == notify->hwndFrom;
    // While busy the pane is not asked, and `picture` and `editable` stay zero from the
    // initialisation.
    if (!in.busy && m_pCompose) m_pCompose->GetEditability(in.picture, in.editable);
    BOOL before = (m_wndToolBar.GetMenuState(0) & MF_GRAYED) != 0;
    MailMenuState s = ComputeMenuState(in, before);
    SetMenuGrayed(0, s.properties);
    SetMenuGrayed(1, s.rotate);
    SetMenuGrayed(2, s.edit);
    SetMenuGrayed(3, s.help);
}

void CMainFrame::SetBusy(UINT bits)
{
    // Each reason for being busy has its own bit. When sending ends while a dialled line is still
    // held, the windows stay disabled until that bit is cleared too.
    m_nBusy |= bits;
    UpdateBusyState();
}

void CMainFrame::ClearBusy(UINT bits)
{
    m_nBusy &= ~bits;
    UpdateBusyState();
}

void CMainFrame::UpdateBusyState()
{
    UpdateMenuState(0, nullptr);
    BOOL enable = m_nBusy == 0;
    // Any of the three panes can be missing while the window is being built or torn down, so each
    // is tested.
    if (CLeftPane* left = GetLeftPane()) left->EnableWindow(enable);
    if (m_pCompose && m_pCompose->GetSafeHwnd()) m_pCompose->EnableWindow(enable);
    if (CMailOptionsPane* options = GetOptionsPane())
        if (options->GetSafeHwnd()) options->EnableWindow(enable);
}

void CMainFrame::AppendAttachmentFolder(const char* folder)
{
    // Before the composition pane exists, the folder is noted in the document directly.
    if (!m_pCompose) {
        m_document.m_attachFolders.Add(folder);
        return;
    }
    // Sent and not posted: the message carries the caller's string pointer, which need not outlive
    // this call.
    m_pCompose->GetAttachmentList().SendMessage(WM_MAIL_ATTACHFOLDER, 0, (LPARAM)folder);
}

int CMainFrame::AddFiles(int argc, const char** argv)
{
    CString folder = CreateNumberedFolder();
    if (folder.IsEmpty()) {
        KemMessageBox(this, MailGloss(10083), nullptr, MB_ICONHAND);
        return 0;
    }
    BOOL failed = FALSE;
    for (int i = 0; i < argc && argv; ++i) {
        // Null and empty names are skipped and do not count as failures.
        if (!argv[i] || !*argv[i]) continue;
        CStringList one;
        one.AddTail(argv[i]);
        if (CopyFilesToFolder(one, folder, nullptr) != 0) failed = TRUE;
    }
    AppendAttachmentFolder(folder);
    if (failed) KemMessageBox(this, MailGloss(10083), nullptr, MB_ICONHAND);
    // The number of arguments given, not of files copied; 0 also comes back when no folder could
    // be made.
    return argc;
}

// ---- Rotate and Edit ----

void CMainFrame::OnRotate(UINT command)
{
    if (!m_pCompose) return;
    CKemWaitCursor wait;
    CString path;
    // Rotate works on exactly one selected attachment. Leaving here is simple, as nothing has been
    // acquired yet.
    if (m_pCompose->GetSingleSelectedAttachment(path) != 1 || path.IsEmpty()) return;
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor) return;
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    CMediaExportPlgMgr* exporter = supervisor->GetMediaExportPlgMgrPtr(INFINITE);
    CImageFilterPlgMgr* filters = new CImageFilterPlgMgr;
    // From here each step runs only if the ones before it succeeded, so a null manager is never
    // called, while the release at the end is reached in every case.
    BOOL ok = importer && exporter && filters->InitManager();
    // Asked with all three kinds, and only a plain image answer is accepted; a movie or sound goes
    // no further.
    ok = ok && importer->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND, path, nullptr, 0) == PLGMEDIA_IMAGE;
    ok = ok && ClearReadOnly(path);
    PLGIP_FORMATINFO record = {};
    record.dwSize = sizeof record;
    CString description;
    // Stays -1 when the picture has no orientation tag or could not be read; NextOrientation gets
    // it like that.
    int orientation = -1;
    if (ok) {
        void* image = importer->OpenImage(path, nullptr, 0);
        ok = image != nullptr;
        if (image) {
            // Copied into a string of our own while the image is still open, since it is needed
            // after CloseImage.
            if (importer->GetImageFormatInfo(image, &record) && record.lpszDescription)
                description = record.lpszDescription;
            PLGIIP_EXIFINFO item = {};
            if (importer->GetExifInfo(image, kTagOrientation, &item)) orientation = item.value.w[0];
            importer->CloseImage(image);
        }
    }
    int format = ok ? exporter->GetImageFormatIndexForSave(&record) : -1;
    CString upper = description;
    upper.MakeUpper();
    int next = 0;
    BOOL exif = upper.Find("EXIF") >= 0;
    // First choice, for Exif pictures whose orientation has a successor for this command.
    // Everything else that can be saved takes the road below and has its pixels turned.
    if (ok && format >= 0 && exif && NextOrientation(command, orientation, &next)) {
        // Only the orientation tag changes; the pixels stay.
        void* buffer = exporter->LoadExifInfoBuffer(format, path, nullptr, 0);
        if (buffer) {
            PLGIXP_EXIFINFO item = {};
            item.dwTag = kTagOrientation;
            item.dwType = 3;
            item.dwCount = 1;
            item.value.w[0] = (WORD)next;
            if (exporter->SetExifInfoBuffer(format, buffer, kTagOrientation, &item))
                exporter->SaveImage(format, path, nullptr, nullptr, 0, 0, buffer, 1, nullptr, 0);
            // Released whether or not the tag could be set and saved.
            exporter->ReleaseExifInfoBuffer(format, buffer);
        }
    } else if (ok && format >= 0) {
        // The pixels turn. They are taken as the picture is shown, so that a
        // mirrored orientation keeps its mirror; the file written is upright
        // (1).
        HBITMAP picture = KemGetImage(path, FALSE, FALSE, nullptr, FALSE);
        PLGFLT_FILTERINFO info = {};
        HPLGFILTER filter = picture ? filters->EnumFilter(&info, PLGFLT_KIND_ROTATE, 1) : nullptr;
        _tagFltRotateParam param = {0, (DWORD)RotationDegrees(command)};
        HBITMAP turned = filter ? filters->ApplyFilter(filter, picture, &param, nullptr, 0) : nullptr;
        // When the filter returns a new bitmap, the old one is deleted, so that `picture` is the
        // one handle to free at the end. If the filter fails, it still holds the original.
        if (turned && turned != picture) {
            DeleteObject(picture);
            picture = turned;
        }
        DIBSECTION dib = {};
        // GetObject fills a whole DIBSECTION only for a DIB section; another bitmap gives a
        // smaller size and no pixel pointer, and nothing is written then.
        if (turned && GetObjectA(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
            BITMAPINFO header = {};
            header.bmiHeader = dib.dsBmih;
            // With its Exif block when it has one; the file keeps what else
            // the picture held, and a failure leaves the picture as it was.
            void* buffer = exif ? exporter->LoadExifInfoBuffer2(format, path, 2) : nullptr;
            // An Exif picture whose block could not be loaded is not written, as the block would
            // be lost.
            ok = (!exif || buffer) && KemWriteChangedPicture(exporter, format, path, &header, dib.dsBm.bmBits, 598,
                                                             0, buffer, path, FALSE, nullptr, 0);
            if (buffer) exporter->ReleaseExifInfoBuffer(format, buffer);
        }
        if (picture) DeleteObject(picture);
    }
    // The list is read again after failures too, so that it shows what is on disk.
    m_pCompose->GetAttachmentList().ShowFolders();
    supervisor->Release();
    delete filters;
}

void CMainFrame::OnEdit()
{
    // The state of the Edit item is checked again, so a command that comes by another way than the
    // menu obeys the same rule.
    if (!m_wndToolBar.GetSafeHwnd() || (m_wndToolBar.GetMenuState(2) & MF_GRAYED) || !m_pCompose) return;
    CString path;
    m_pCompose->GetSingleSelectedAttachment(path);
    if (path.IsEmpty() || !ClearReadOnly(path)) return;
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    CMediaImportPlgMgr* importer = nullptr;
    if (supervisor) {
        supervisor->InitPluginManager();
        importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    }
    DWORD kind = importer ? importer->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, path, nullptr, 0) : 0;
    // The importer is needed only to tell the kind of file, so the supervisor is let go before an
    // editor opens.
    if (supervisor) supervisor->Release();
    CREATESTRUCTA cs = {};
    cs.hInstance = MailInstance();
    cs.hwndParent = m_hWnd;
    cs.cx = 800;
    cs.cy = 600;
    if (kind == PLGMEDIA_IMAGE) {
        // Loaded on first use and then kept. A failed load leaves the pointer null, so the next
        // Edit tries again.
        if (!m_pPhotoEditor) m_pPhotoEditor = KemLoadEditor<CPhotoEditor>(&m_hPhotoEditor, "PhotoEditor.dll");
        if (m_pPhotoEditor) {
            // The list is not refreshed here: that is done on WM_KEM_EDITORCLOSED.
            m_pPhotoEditor->Create(path, &cs, EDITOR_MODE_APPLY, false);
            return;
        }
    } else if (kind == PLGMEDIA_MOVIE) {
        if (!m_pClipEditor) m_pClipEditor = KemLoadEditor<CClipEditor>(&m_hClipEditor, "ClipEditor.dll");
        if (m_pClipEditor) {
            m_pClipEditor->Create(path, &cs, EDITOR_MODE_APPLY);
            return;
        }
    }
    // Reached both for a file that is neither picture nor movie and for an editor that could not
    // be loaded.
    KemMessageBox(this, MailGloss(10046), nullptr, MB_ICONHAND);
}

// ---- sending ----

void CMailDocument::StartSend()
{
    CMainFrame* frame = (CMainFrame*)m_pFrame;
    // A second Send while one is under way is ignored.
    if (!frame || IsSending()) return;
    // Set before anything else, so the windows are disabled during the checks. Each early return
    // below has to clear it; once the thread runs it is left set.
    frame->SetBusy(MAIL_BUSY_SENDING);
    UINT error = 0;
    if (!CheckReady(error)) {
        KemMessageBox(frame, MailGloss(error), nullptr, 0);
        frame->ClearBusy(MAIL_BUSY_SENDING);
        return;
    }
    CString unsent, present;
    // The Present folder may hold files of an earlier send. They are deleted with the folder, and
    // the folders are asked for again so that `present` is valid for this one.
    if (GetMailFolders(unsent, present)) {
        CString folder = present;
        AddTrailingBackslash(folder);
        CStringList files;
        ListFolderFiles(files, folder);
        DeletePaths(files, nullptr, FALSE, TRUE, TRUE, TRUE);
        DeletePresentFolder();
        GetMailFolders(unsent, present);
    }
    m_strPresentFolder = present;
    CKemProgressDlg* progress = new CKemProgressDlg(10166U);
    progress->Create(frame);
    progress->ShowWindow(SW_SHOW);
    progress->SetRange(0, 100);
    progress->SetPos(0);
    progress->UpdateWindow();
    CStringArray paths;
    if (frame->GetComposePane()) frame->GetComposePane()->GetAttachmentList().GetAllPaths(paths);
    // An attachment list that shows pictures while no Present folder can be
    // made must not send a mail without them.
    BOOL ok = paths.GetSize() == 0 || !present.IsEmpty();
    error = ok ? 0 : 10115;
    // A FALSE with `error` still 0 leaves `text` empty, and the send then ends below without a
    // message.
    if (ok) ok = PrepareAttachments(paths, PrepareProgress, progress, error);
    CString text;
    if (ok) {
        // The splitter fills `text` itself, because its message can need more than one glossary
        // text.
        ok = SplitIntoMessages(error, text);
    } else if (error) {
        text = MailGloss(error);
    }
    // Removed before a message box or the dialling dialog can appear over it.
    progress->DestroyWindow();
    delete progress;
    if (!ok) {
        if (!text.IsEmpty()) KemMessageBox(frame, text, nullptr, MB_ICONHAND);
        frame->ClearBusy(MAIL_BUSY_SENDING);
        return;
    }
    if (m_nDialup) {
        int result;
        // A clear top bit of GetVersion means an NT system; it is asked only when s_nPlatformNT is
        // negative.
        if (CMainFrame::s_nPlatformNT == 1 || (CMainFrame::s_nPlatformNT < 0 && (GetVersion() & 0x80000000) == 0)) {
            result = frame->ConnectDialUpNT();
        } else {
            result = frame->ConnectDialUp();
            if (result == DIAL_STARTED) {
                // On this road dialling goes on in the background, so the result is known only
                // after the wait. Any state but connected counts as cancelled. The NT road has its
                // connection when it returns.
                WaitForDialUp();
                if (frame->m_nDialState != RAS_STATE_CONNECTED) result = DIAL_CANCELLED;
            }
        }
        // The frame may have gone while the wait dispatched messages: it
        // refuses to close while it is busy, so it is still here.
        if (result == DIAL_CANCELLED) {
            frame->ClearBusy(MAIL_BUSY_SENDING);
            return;
        }
    }
    CSendProgressDlg* dialog = (CSendProgressDlg*)m_pSendDlg;
    if (!dialog) {
        // Made for the first send and kept for later ones; m_pSendDlg is set only after the window
        // exists.
        dialog = new CSendProgressDlg(this);
        if (!dialog->CreateDlg(frame)) {
            delete dialog;
            frame->ClearBusy(MAIL_BUSY_SENDING);
            return;
        }
        m_pSendDlg = dialog;
    }
    dialog->ShowForSend();
    // Stored before the thread starts, so that the handle is there from its first step.
    m_hSendDlg = dialog->GetSafeHwnd();
    if (!StartSendThread()) {
        // Hidden and not destroyed, since the next send uses the same dialog.
        dialog->ShowWindow(SW_HIDE);
        frame->ClearBusy(MAIL_BUSY_SENDING);
    }
}

void CMailDocument::WaitForDialUp()
{
    CMainFrame* frame = (CMainFrame*)m_pFrame;
    if (!frame) return;
    for (;;) {
        // Read anew on each pass: WindowProc changes it when the loop below dispatches
        // WM_MAIL_DIALSTATE.
        LONG state = frame->m_nDialState;
        // The wait also ends when the connection handle is gone or HangUp has deleted the dialer
        // during a dispatched message, so m_pDialer is looked up again each time.
        if (state == RAS_STATE_CONNECTED || state == RAS_STATE_DISCONNECTED || frame->m_bStopWaiting ||
            (frame->m_pDialer && !frame->m_pDialer->m_hConn) || !frame->m_pDialer)
            break;
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Put back for the outer message loop, which would otherwise never learn that the
            // program is to end.
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage((int)msg.wParam);
                return;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(100);
    }
}

void CMainFrame::OnSendDone(WPARAM error)
{
    // Pictures Convert to JPEG could not convert went as they were: named
    // with the send's own message, or alone after a send that went well.
    CString unconverted = m_document.UnconvertedText();
    if (error && !m_document.m_strSendError.IsEmpty()) {
        // A server's refusal is captioned with the product name; the end of
        // the data refused shows no icon.
        BOOL refusal = error == 10053 || error == 10076 || error == 10074 || error == 10069 || error == 10040;
        CString caption = refusal ? MailGloss(30100) : CString();
        // A message that may have arrived is a warning, not a failure.
        UINT icon = error == 10242 ? MB_ICONEXCLAMATION : error == 10053 ? 0 : MB_ICONHAND;
        CString text = m_document.m_strSendError;
        // Both texts share one box, the send's own first.
        if (!unconverted.IsEmpty()) text += "\r\n\r\n" + unconverted;
        KemMessageBox(this, text, refusal ? (LPCSTR)caption : nullptr, icon);
    } else if (!error && !m_document.m_cancel && !unconverted.IsEmpty()) {
        // Not shown after a cancel, which can also arrive with no error.
        KemMessageBox(this, unconverted, nullptr, MB_ICONEXCLAMATION);
    }
    // Asked after success and failure alike. Without a connection of our own it returns at once.
    HangUp(TRUE);
}

void CMainFrame::OnSent()
{
    if (!m_pCompose) return;
    CAttachmentCatalogCtrl& list = m_pCompose->GetAttachmentList();
    list.Clear();
    // The folders are forgotten before ShowFolders, which would otherwise bring the sent pictures
    // back into the list.
    m_document.m_attachFolders.RemoveAll();
    list.ShowFolders();
    m_pCompose->ClearMessage();
    DeleteEntries(m_document.m_recipients);
    m_document.m_to.RemoveAll();
    m_document.m_strSubject.Empty();
    m_document.m_strBody.Empty();
}

// ---- dial-up ----

BOOL CMainFrame::IsNT() const
{
    return s_nPlatformNT >= 0 ? s_nPlatformNT : (GetVersion() & 0x80000000) == 0;
}

void CMainFrame::FillDialEntries(CConnectionDlg& dialog)
{
    // The entries are added in the order of m_names, so one index serves both lists. Without a
    // dialer, user and password stay empty.
    for (INT_PTR i = 0; i < dialog.m_names.GetSize(); ++i) {
        CDialEntry* entry = new CDialEntry;
        entry->m_strName = dialog.m_names[i];
        if (m_pDialer) m_pDialer->GetEntryParams(entry->m_strName, entry->m_strUser, entry->m_strPassword);
        dialog.m_entries.Add(entry);
    }
}

int CMainFrame::ConnectDialUp()
{
    // The line of an earlier send is still held because the user chose not to hang up; it is used
    // again without a dialog.
    if (m_pDialer) return DIAL_STARTED;
    m_pDialer = new CRasDialer;
    m_pDialer->Load(m_hWnd, s_strRasFolder.IsEmpty() ? nullptr : (LPCSTR)s_strRasFolder);
    // Cleared so that the state of an earlier connection cannot end the wait before this one has
    // begun.
    m_nDialState = 0;
    CConnectionDlg dialog(this, FALSE);
    m_pDialer->EnumEntries(dialog.m_names);
    FillDialEntries(dialog);
    if (dialog.DoModal() != IDOK || dialog.m_strEntry.IsEmpty()) {
        // Deleted and set to null together: a pointer left behind would make the next send believe
        // that it has a connection.
        delete m_pDialer;
        m_pDialer = nullptr;
        return DIAL_CANCELLED;
    }
    HANDLE open = nullptr;
    if (m_pDialer->FindConnection(&open, dialog.m_strEntry) == 0) {
        // An open connection of the entry: used, never hung up by us.
        delete m_pDialer;
        m_pDialer = nullptr;
        return DIAL_OPEN_95;
    }
    // The object is kept between calls, but HangUp destroys its window, so object and window are
    // tested separately.
    m_pDialProgress = m_pDialProgress ? m_pDialProgress : new CDialProgressDlg(this);
    if (!m_pDialProgress->GetSafeHwnd()) m_pDialProgress->CreateDlg();
    m_pDialProgress->m_bCancelled = FALSE;
    m_pDialProgress->ShowWindow(SW_SHOW);
    // Set before Connect, because state reports can arrive as soon as dialling starts.
    SetDialNotifyTargets(m_hWnd, m_pDialProgress->GetSafeHwnd(), dialog.m_strEntry, m_pDialer);
    CString user = dialog.m_strUser, password = dialog.m_strPassword;
    DWORD result = m_pDialer->Connect(dialog.m_strEntry, dialog.m_bSavePassword, dialog.m_bChanged, user, password);
    SecureZeroMemory(password.GetBuffer(0), password.GetLength());
    int outcome = DialUpOutcome95(result, m_pDialer->m_hConn != nullptr);
    if (outcome == DIAL_STARTED) {
        // This bit stays set for as long as the line is held; HangUp clears it.
        SetBusy(MAIL_BUSY_DIALING);
        return DIAL_STARTED;
    }
    m_pDialProgress->ShowWindow(SW_HIDE);
    delete m_pDialer;
    m_pDialer = nullptr;
    return outcome == DIAL_OPEN_95 ? 16 : DIAL_CANCELLED;
}

int CMainFrame::ConnectDialUpNT()
{
    if (m_pDialer) return DIAL_STARTED;
    CRasDialDlgDialer* dialer = new CRasDialDlgDialer;
    // m_pDialer owns the object; the typed pointer is there for GetErrorText and must not be used
    // after the delete below.
    m_pDialer = dialer;
    dialer->Load(m_hWnd, s_strRasFolder.IsEmpty() ? nullptr : (LPCSTR)s_strRasFolder);
    m_nDialState = 0;
    CConnectionDlg dialog(this, TRUE);
    dialer->EnumEntries(dialog.m_names);
    FillDialEntries(dialog);
    if (dialog.DoModal() != IDOK || dialog.m_strEntry.IsEmpty()) {
        delete m_pDialer;
        m_pDialer = nullptr;
        return DIAL_CANCELLED;
    }
    DWORD result = dialer->Connect(dialog.m_strEntry, FALSE, FALSE, nullptr, nullptr);
    int outcome = DialUpOutcomeNT(result, dialer->m_hConn != nullptr);
    if (outcome != DIAL_STARTED) {
        // A cancel by the user and a result of 0 pass silently. The text is fetched while the
        // dialer still exists.
        if (result != 0 && result != DIAL_CANCELLED) {
            CString text = dialer->GetErrorText(result);
            if (!text.IsEmpty()) KemMessageBox(this, text, nullptr, MB_ICONEXCLAMATION);
        }
        delete m_pDialer;
        m_pDialer = nullptr;
        return outcome;
    }
    SetDialNotifyTargets(m_hWnd, nullptr, dialog.m_strEntry, m_pDialer);
    // Set by hand, as the connection already stands when Connect returns and StartSend does not
    // wait on this road.
    m_nDialState = RAS_STATE_CONNECTED;
    return DIAL_STARTED;
}

void CMainFrame::HangUp(BOOL ask)
{
    // A connection that was open before we came has no dialer here, so it is never hung up.
    if (!m_pDialer) return;
    if (ask) {
        CString format = MailGloss(10027), entry = GetDialEntryName(), text;
        // The name's place is marked first, so that other percent signs can be doubled for Format:
        // "50% %s" becomes "50%% %s".
        format.Replace("%s", "\x01");
        format.Replace("%", "%%");
        format.Replace("\x01", "%s");
        text.Format(format, (LPCSTR)entry);
        // With No the dialer and its line stay, and the next send uses them again.
        if (KemMessageBox(this, text, MailGloss(30100), MB_YESNO) != IDYES) return;
    }
    m_pDialer->HangUp();
    if (m_pDialProgress && m_pDialProgress->GetSafeHwnd()) m_pDialProgress->DestroyWindow();
    // The targets go before the dialer they point to.
    SetDialNotifyTargets(nullptr, nullptr, nullptr, nullptr);
    delete m_pDialer;
    m_pDialer = nullptr;
    // This state, the stop flag and the null dialer each end WaitForDialUp if it is still looping
    // further up the stack.
    m_nDialState = RAS_STATE_DISCONNECTED;
    m_bStopWaiting = 1;
    ClearBusy(MAIL_BUSY_DIALING);
}

// ---- closing ----

BOOL CMainFrame::OnCloseQuery()
{
    // Nothing is deleted under a worker: a copy, a send or a dial-up wait.
    if (m_pCompose && m_pCompose->GetAttachmentList().IsCopyThreadRunning()) return FALSE;
    // This is what lets StartSend use the frame after WaitForDialUp has dispatched messages: the
    // busy bit keeps the window from closing meanwhile.
    if (m_nBusy || m_document.IsSending()) return FALSE;
    int attachments = m_pCompose ? m_pCompose->GetAttachmentList().GetItemCount() : 0;
    // The typed texts are stored first, so that HasContent below counts them.
    if (m_pCompose) m_pCompose->StoreTexts();
    if (m_document.HasContent(attachments) &&
        KemMessageBox(this, MailGloss(10123), nullptr, MB_OKCANCEL | MB_DEFBUTTON2) != IDOK)
        return FALSE;
    m_bStopWaiting = 1;
    // No keeps the line open but does not stop the closing.
    HangUp(TRUE);
    if (CMailOptionsPane* options = GetOptionsPane()) options->SaveOptions();
    // Done last, when nothing can call the closing off any more and no thread is at work.
    DeleteMailWorkFolder();
    return TRUE;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The shared frame handler sees each message first; OnCreateFrame is passed in for it to call,
    // and what it handles never reaches the switch.
    if (FnpAlbumFrameMessage(this, message, wParam, lParam, &CMainFrame::OnCreateFrame, &result)) return result;
    switch (message) {
    case WM_DESTROY:
        if (m_hImc) {
            ::ImmReleaseContext(m_hWnd, m_hImc);
            m_hImc = nullptr;
        }
        break;
    case WM_SETFOCUS:
        if (CLeftPane* left = GetLeftPane()) {
            // The frame has no use for the focus itself, so it passes it to the picker.
            left->SetFocus();
            return 0;
        }
        break;
    case WM_SIZE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        // Brings the send dialog back when the frame is restored during a send. The base class has
        // already laid out the window by then.
        if (wParam != SIZE_MINIMIZED && m_document.m_pSendDlg && m_document.IsSending())
            m_document.m_pSendDlg->ShowWindow(SW_SHOW);
        if (m_wndSplitter.GetSafeHwnd()) m_wndSplitter.CoordinateColumnInfo();
        return r;
    }
    case WM_CLOSE:
        // Returning 0 without the base class keeps the window open.
        if (!OnCloseQuery()) return 0;
        break;
    case WM_HELP:
        // Posted as the menu's own command, so F1 and the Index item take the same path.
        PostMessage(WM_COMMAND, ID_INDEX);
        break;
    case WM_MAIL_SENDDONE:
        OnSendDone(wParam);
        break;
    case WM_MAIL_DIALSTATE:
        // Only stored here; WaitForDialUp picks it up on its next pass.
        m_nDialState = (LONG)wParam;
        break;
    case WM_MAIL_HANGUP:
        // A wParam of 0 asks the user first, any other value hangs up without a question.
        HangUp(wParam == 0);
        break;
    case WM_MAIL_SENT:
        OnSent();
        break;
    case WM_MAIL_BUSY:
        // wParam says on or off, and lParam carries the bits.
        if (wParam == WM_MAIL_BUSYOFF)
            ClearBusy((UINT)lParam);
        else
            SetBusy((UINT)lParam);
        break;
    case WM_KEM_EDITORCLOSED:
        // The list is read again only when the editor reports a nonzero wParam.
        if (wParam && m_pCompose) m_pCompose->GetAttachmentList().ShowFolders();
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PROPERTIES:
            FnpShowAlbumProperties(GetLeftPane());
            return 0;
        case MAIL_ID_ROTATE_CW:
        case MAIL_ID_ROTATE_CCW:
        case MAIL_ID_ROTATE_180:
            OnRotate(LOWORD(wParam));
            return 0;
        case ID_EDIT:
            OnEdit();
            return 0;
        case ID_INDEX:
            KemHelp(m_hWnd, MAIL_HELP_TOPIC);
            return 0;
        case ID_WEBSITE:
            FnpOpenWebAddress(MailGloss(30000));
            return 0;
        case ID_ABOUT:
            CKemAboutWnd::CreateAboutWnd(this);
            return 0;
        }
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
