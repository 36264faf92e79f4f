/*
 * Builds the frame window of the print modes: a splitter with thumbnails on the left and the
 * mode's child frame on the right, and above it the tool bar. Commands go from WindowProc through
 * the child frame and its operation view to the page window, which holds the pictures and does the
 * layout and printing. The print frame also owns the printer choice: names, device modes and
 * compensation are taken from the registry, a settings file, the default printer or the settings
 * dialog, then turned into capabilities for the page window. The page window must therefore exist
 * before a printer is selected, and settings must be saved before they are cleared.
 */
#include "mainframe.h"
#include "pagewnd.h"
#include "views.h"
#include "prnsetdlg.h"
#include "dialogform.h"
#include "photomode.h"
#include "indexmode.h"
#include "tmplmodes.h"
#include <shellapi.h>
#include <commctrl.h>
#include <kemuifrw/about.h>
#include <plghub1.h>
#include <plghub2.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <kemeditor.h>
#include <fnputil.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CPrintMainFrame, CMainFrame)

namespace {
// Registry value names below the key from GetSettingsKey. LoadPrinterSettings and
// SavePrinterSettings share them, so a renamed value loses what users have stored under the old
// name.
const char kPrinterName[] = "Print_PrinterName";
const char kPortName[] = "Print_PortName";
const char kDriverName[] = "Print_DriverName";
const char kEqualityMargin[] = "Print_EqualityMargin";
const char kEnhanceEnable[] = "Print_EnhanceEnable";
const char kEnhanceMode[] = "Print_EnhanceMode";
}  // namespace

// ---- CMainFrame -------------------------------------------------------------

CMainFrame::CMainFrame()
    : m_pSupervisor(CPlgSupervisor::GetInstance()), m_pFunctionPlgMgr(NULL), m_hEditor(NULL), m_pEditor(NULL),
      m_pPageWnd(NULL)
{
    if (m_pSupervisor)
        m_pSupervisor->InitPluginManager();
}

CMainFrame::~CMainFrame()
{
    // m_pEditor comes from this library, so it must not be used once the library is freed.
    if (m_hEditor)
        FreeLibrary(m_hEditor);
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

// Stores the pointer only. The destructor does not free the manager, so it has to stay alive for
// as long as GetFunctionPlgMgr may be called.
BOOL CMainFrame::SetFunctionPlgMgr(CFunctionPlgMgr* manager)
{
    m_pFunctionPlgMgr = manager;
    return TRUE;
}

// Enables tool bar item 0 (command 100) only while exactly one thumbnail is selected and the focus
// is where the notice implies: on this frame after a focus loss, otherwise on the control that
// sent the notice. With two selected, or the focus elsewhere, the item is grayed.
void CMainFrame::UpdateFocusMenu(int selected, NMHDR* header)
{
    if (!header || !GetSafeHwnd() || !m_wndToolBar.GetSafeHwnd())
        return;
    HWND focusOwner = header->code == (UINT)NM_KILLFOCUS ? m_hWnd : header->hwndFrom;
    BOOL enable = selected == 1 && ::GetFocus() == focusOwner;
    UINT state = m_wndToolBar.GetMenuState(0);
    // -1 is the answer for an item that does not exist. Taken as flags it would have every bit
    // set, so it must be caught before the masks below.
    if (state == (UINT)-1)
        return;
    UINT wanted = enable ? (state & ~MF_GRAYED) : (state | MF_GRAYED);
    // The item is rewritten only when its gray bit really changes; all other state bits are
    // carried over.
    if (wanted != state)
        m_wndToolBar.ModifyMenu(0, 0x01, wanted, 0, NULL, NULL, 0);
}

// The hook by which a mode puts its own pane to the right of the splitter: OnCreateClient asks for
// the class, and the index frame, for instance, answers with CIndexChildFrame.
CRuntimeClass* CMainFrame::GetChildFrameClass()
{
    return RUNTIME_CLASS(CChildFrame);
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    m_wndSplitter.SetColMinWidth(0, 150);
    m_wndSplitter.SetColMinWidth(1, 565);
    // The default width may be below the column's minimum, so it is raised to it: a default of 120
    // gives 150, one of 200 stays 200.
    int left = std::max(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
    // The static splitter has to exist before views can be put into its panes. The chain stops at
    // the first failure, and FALSE then makes the creation of the frame fail.
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CThumbnailView), CSize(256, 0), NULL) ||
        !m_wndSplitter.CreateView(0, 1, GetChildFrameClass(), CSize(256, 0), NULL))
        return FALSE;
    m_wndSplitter.SetColumnInfo(0, left, 150);
    m_wndSplitter.SetColumnInfo(1, 565, 565);
    return TRUE;
}

// NULL until the splitter window exists, or when the right pane is of another class. The getters
// below build on this, so callers can use them at any time but must check the result.
CChildFrame* CMainFrame::GetChildFrame()
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 1) : NULL;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CChildFrame)) ? (CChildFrame*)pane : NULL;
}

CThumbnailView* CMainFrame::GetThumbnailView()
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 0) : NULL;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CThumbnailView)) ? (CThumbnailView*)pane : NULL;
}

COperationView* CMainFrame::GetOperationView()
{
    CChildFrame* child = GetChildFrame();
    COperationView* view = child ? child->GetOperationView() : NULL;
    return view && view->IsKindOf(RUNTIME_CLASS(COperationView)) ? view : NULL;
}

CSettingView* CMainFrame::GetSettingView()
{
    CChildFrame* child = GetChildFrame();
    CSettingView* view = child ? child->GetSettingView() : NULL;
    return view && view->IsKindOf(RUNTIME_CLASS(CSettingView)) ? view : NULL;
}

// The operation view's page window comes first; m_pPageWnd stands in only when there is no view or
// the view has no page window.
CPrintPageWnd* CMainFrame::GetPageWnd()
{
    COperationView* view = GetOperationView();
    CPrintPageWnd* page = view ? view->GetPageWnd() : NULL;
    return page ? page : m_pPageWnd;
}

// NULL entries in `paths` are skipped. Returns 0 when nothing is left to add, which differs from
// the -1 AddFiles gives when there is no page window.
int CMainFrame::OpenFiles(int count, const char* const* paths)
{
    CStringList list;
    for (int i = 0; paths && i < count; ++i)
        if (paths[i])
            list.AddTail(paths[i]);
    return list.IsEmpty() ? 0 : AddFiles(list);
}

int CMainFrame::AddFiles(const CStringList& paths)
{
    CPrintPageWnd* page = GetPageWnd();
    // Both the cell and the page are passed as -1, so no particular place is named.
    return page ? page->AddFiles(paths, -1, -1) : -1;
}

BOOL CMainFrame::DeleteSelection()
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->DeleteSelection();
}

// The plain frame has no mode value or orientation to set and refuses both; CPrintMainFrame
// overrides the two and forwards them to the page window.
BOOL CMainFrame::SetModeValue(int)
{
    return FALSE;
}

BOOL CMainFrame::SetOrientation(int)
{
    return FALSE;
}

CMediaImportPlgMgr* CMainFrame::GetMediaImportPlgMgr()
{
    return m_pSupervisor ? m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE) : NULL;
}

CFunctionPlgMgr* CMainFrame::GetFunctionPlgMgr()
{
    return m_pFunctionPlgMgr && m_pFunctionPlgMgr->IsKindOf(RUNTIME_CLASS(CFunctionPlgMgr)) ? m_pFunctionPlgMgr
                                                                                            : NULL;
}

BOOL CMainFrame::Redraw()
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->Redraw();
}

// ---- CPrintMainFrame --------------------------------------------------------

CPrintMainFrame::CPrintMainFrame()
    : m_pDevMode(NULL), m_bMarginEquality(FALSE), m_bCompensation(FALSE), m_nCompensationKind(COMPENSATION_NONE),
      m_nPrinterKindIndex(PRINTER_KIND_OTHER), m_pPimDevMode(NULL), m_pEditImage(NULL), m_bEditFreshCopy(FALSE),
      m_nEditRotation(0), m_pEditorId(NULL)
{
}

// Both device modes are released with free, so whatever is stored in these members must come from
// the malloc family.
CPrintMainFrame::~CPrintMainFrame()
{
    free(m_pDevMode);
    free(m_pPimDevMode);
}

BOOL CPrintMainFrame::SetModeValue(int value)
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->SetModeValue(value);
}

BOOL CPrintMainFrame::SetOrientation(int orientation)
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->SetOrientation(orientation);
}

CString CPrintMainFrame::GetSettingsKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\Print";
}

// Each output may be NULL when the caller does not want it. The device mode handed out is the
// frame's own, not a copy: the caller must not free it or keep it past a change of printer. The
// PIM device mode takes precedence over the plain one, as in ReadPrinterCaps.
BOOL CPrintMainFrame::GetPrinter(CString* name, CString* port, CString* driver, DEVMODEA** devMode,
                                 BYTE* compensation, int* kind, int* kindIndex)
{
    if (name)
        *name = m_strPrinter;
    if (port)
        *port = m_strPort;
    if (driver)
        *driver = m_strDriver;
    if (devMode)
        *devMode = m_pPimDevMode ? m_pPimDevMode : m_pDevMode;
    if (compensation)
        *compensation = m_bCompensation;
    if (kind)
        *kind = m_nCompensationKind;
    if (kindIndex)
        *kindIndex = m_nPrinterKindIndex;
    return TRUE;
}

// All arguments are required, including the device mode. On success `dc` owns the new handle, and
// DeletePrinterDC is the matching release.
BOOL CPrintMainFrame::CreatePrinterDC(CDC* dc, const char* device, const char* port, const char* driver,
                                      const DEVMODEA* devMode)
{
    if (!dc || !device || !port || !driver || !devMode)
        return FALSE;
    HDC printer = CreateDCA(driver, device, port, devMode);
    return printer && dc->Attach(printer);
}

BOOL CPrintMainFrame::DeletePrinterDC(CDC* dc)
{
    return dc && dc->DeleteDC();
}

void CPrintMainFrame::ShowPrintError(int code)
{
    // -5 and -4 have texts of their own; every other code gets the general one, 10064.
    UINT id = code == -5 ? 10066 : code == -4 ? 10065 : 10064;
    CString text;
    KemGetString(id, text);
    // Without a window of its own yet, the frame cannot be the message's parent, so NULL is passed
    // instead.
    KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, MB_ICONSTOP);
}

// Asks first when compensation is on, its kind is PIM or Exif and the printer is known as PIM
// capable but not ready. Cancel returns FALSE without printing; OK prints all the same.
BOOL CPrintMainFrame::Print()
{
    CPrintPageWnd* page = GetPageWnd();
    if (!page)
        return FALSE;
    if (m_bCompensation && m_nPrinterKindIndex == PRINTER_KIND_PIM_NOT_READY &&
        (m_nCompensationKind == COMPENSATION_PIM || m_nCompensationKind == COMPENSATION_EXIF)) {
        CString text;
        KemGetString(10133, text);
        if (KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return FALSE;
    }
    return page->Print();
}

// Takes the saved printer, or the default one when forced or when nothing saved could be used. The
// result tells only whether a printer was found: a failed query below leaves it unchanged.
BOOL CPrintMainFrame::SelectPrinter(BOOL forceDefault)
{
    BOOL ok = FALSE;
    if (!forceDefault)
        ok = LoadPrinterSettings();
    if (forceDefault || !ok)
        ok = GetDefaultPrinter(m_strPrinter, m_strPort, m_strDriver, &m_pDevMode);
    DEVMODEA* pim = NULL;
    // Starts from the present value, so the index stays as it was if the query succeeds without
    // setting it.
    int index = m_nPrinterKindIndex;
    if (m_pDevMode && QueryEpsonPrinter(m_strPrinter, m_strPort, m_strDriver, m_pDevMode, m_bCompensation,
                                        m_nCompensationKind, &pim, &index)) {
        m_nPrinterKindIndex = index;
        // Ownership of `pim` passes to the member here, so it is not freed in this method.
        if (pim)
            ReplaceDevMode(&m_pPimDevMode, pim);
        // PIM cannot be kept for a printer of the other kind and becomes Exif. This also catches
        // the PIM default that LoadPrinterSettings sets when the registry holds no compensation
        // values.
        if (m_nPrinterKindIndex == PRINTER_KIND_OTHER && m_nCompensationKind == COMPENSATION_PIM)
            m_nCompensationKind = COMPENSATION_EXIF;
    }
    return ok;
}

// Forgets the printer and its compensation but leaves m_bMarginEquality alone, as that is not tied
// to one printer.
void CPrintMainFrame::ClearPrinter()
{
    m_strPrinter.Empty();
    m_strPort.Empty();
    m_strDriver.Empty();
    ReplaceDevMode(&m_pDevMode, NULL);
    ReplaceDevMode(&m_pPimDevMode, NULL);
    m_bCompensation = FALSE;
    m_nCompensationKind = COMPENSATION_NONE;
    m_nPrinterKindIndex = PRINTER_KIND_OTHER;
}

// The printer saved last time is taken whenever it still exists: the work
// folder (and the settings file in it) is emptied at every start and exit,
// so the file only refines the driver's current device mode when it is
// still there and belongs to the same printer and driver version.
BOOL CPrintMainFrame::LoadPrinterSettings()
{
    CString key = GetSettingsKey();
    CString name, port, driver;
    DWORD margin = 0;
    KemGetRegValue(HKEY_CURRENT_USER, key, kPrinterName, name);
    KemGetRegValue(HKEY_CURRENT_USER, key, kPortName, port);
    KemGetRegValue(HKEY_CURRENT_USER, key, kDriverName, driver);
    // A missing value keeps the present setting; a stored one counts as on only when it is exactly
    // 1.
    if (KemGetRegValue(HKEY_CURRENT_USER, key, kEqualityMargin, &margin))
        m_bMarginEquality = margin == 1;
    BOOL taken = FALSE;
    DEVMODEA* current = NULL;
    // Members are changed only after the printer is known to exist and its device mode was read,
    // so a failure here leaves the earlier printer in place for the caller to replace.
    if (!name.IsEmpty() && !port.IsEmpty() && !driver.IsEmpty() && PrinterExists(name, port, driver) &&
        GetPrinterDevMode(name, &current)) {
        m_strPrinter = name;
        m_strPort = port;
        m_strDriver = driver;
        ReplaceDevMode(&m_pDevMode, current);
        CPrinterSettingFile file;
        DEVMODEA* saved = NULL;
        if (file.Read(&saved)) {
            // The comparison is bounded by the field's size because a device name that fills the
            // array has no terminating zero. On a match `saved` passes to the member; otherwise it
            // is freed here.
            if (strncmp((const char*)saved->dmDeviceName, (const char*)m_pDevMode->dmDeviceName,
                        sizeof saved->dmDeviceName) == 0 &&
                saved->dmSpecVersion == m_pDevMode->dmSpecVersion &&
                saved->dmDriverVersion == m_pDevMode->dmDriverVersion)
                ReplaceDevMode(&m_pDevMode, saved);
            else
                free(saved);
        }
        taken = TRUE;
    }
    DWORD enable = 0, mode = 0;
    // Read whether or not the printer was taken. Both values are needed: with enable at 1 but no
    // mode stored, compensation ends up off with PIM as its kind.
    if (KemGetRegValue(HKEY_CURRENT_USER, key, kEnhanceEnable, &enable) &&
        KemGetRegValue(HKEY_CURRENT_USER, key, kEnhanceMode, &mode)) {
        m_nCompensationKind = (int)mode;
        m_bCompensation = enable == 1;
    } else {
        m_bCompensation = FALSE;
        m_nCompensationKind = COMPENSATION_PIM;
    }
    return taken;
}

BOOL CPrintMainFrame::SavePrinterSettings()
{
    CString key = GetSettingsKey();
    // The chain stops at the first value that cannot be written, so later ones may keep their old
    // contents.
    BOOL ok = KemSetRegValue(HKEY_CURRENT_USER, key, kPrinterName, (const char*)m_strPrinter) &&
              KemSetRegValue(HKEY_CURRENT_USER, key, kPortName, (const char*)m_strPort) &&
              KemSetRegValue(HKEY_CURRENT_USER, key, kDriverName, (const char*)m_strDriver) &&
              KemSetRegValue(HKEY_CURRENT_USER, key, kEqualityMargin, (DWORD)(m_bMarginEquality ? 1 : 0)) &&
              KemSetRegValue(HKEY_CURRENT_USER, key, kEnhanceEnable, (DWORD)(m_bCompensation ? 1 : 0)) &&
              KemSetRegValue(HKEY_CURRENT_USER, key, kEnhanceMode, (DWORD)m_nCompensationKind);
    CPrinterSettingFile file;
    // The file is written first in this expression, so it is attempted even after a registry
    // failure; TRUE needs both to succeed.
    return file.Write(m_pDevMode) && ok;
}

BOOL CPrintMainFrame::GetPrinterCaps(const char* device, const char* port, const char* driver, DEVMODEA* devMode,
                                     short orientation, PRINTERCAPS* caps)
{
    return GetPrinterCapsOf(device, port, driver, devMode, orientation, m_bMarginEquality, caps);
}

// Asks the driver about both orientations up front, so the page window can switch between them
// without the frame. It gets either both sets or none, and without a page window the result is
// FALSE, which WM_CREATE treats like a printer that cannot be used.
BOOL CPrintMainFrame::ReadPrinterCaps()
{
    PRINTERCAPS portrait = {}, landscape = {};
    DEVMODEA* mode = m_pPimDevMode ? m_pPimDevMode : m_pDevMode;
    if (!GetPrinterCaps(m_strPrinter, m_strPort, m_strDriver, mode, DMORIENT_PORTRAIT, &portrait) ||
        !GetPrinterCaps(m_strPrinter, m_strPort, m_strDriver, mode, DMORIENT_LANDSCAPE, &landscape))
        return FALSE;
    CPrintPageWnd* page = GetPageWnd();
    return page && page->SetPrinterCaps(&portrait, &landscape);
}

BOOL CPrintMainFrame::SetCopies(int copies)
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->SetCopies(copies);
}

BOOL CPrintMainFrame::SetViewMode(int mode)
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->SetViewMode(mode);
}

int CPrintMainFrame::AddPage()
{
    CPrintPageWnd* page = GetPageWnd();
    return page ? page->AddPage() : 0;
}

BOOL CPrintMainFrame::CanAddPages()
{
    CPrintPageWnd* page = GetPageWnd();
    return page && page->GetMultiPage();
}

// ---- Editing and turning ------------------------------------------------------

void CPrintMainFrame::ShowStop(UINT id)
{
    CString text;
    KemGetString(id, text);
    KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, MB_ICONSTOP);
}

// `degrees` is 90, 180 or 270 from the tool bar commands; a left turn is passed as 270, not -90.
void CPrintMainFrame::RotateSelection(int degrees)
{
    CPrintPageWnd* page = GetPageWnd();
    if (page && !page->RotateSelected(degrees))
        ShowStop(10113);
}

// Loads the editor library on first use and keeps it for later edits. `source` is the picture a
// fresh working copy was made from, or NULL; when given, enhancement data is looked up there
// instead of in `path`. The editor opens at the size of this frame.
BOOL CPrintMainFrame::OpenEditor(const char* path, const char* source)
{
    if (!m_pEditor)
        m_pEditor = KemLoadEditor<CPhotoEditor>(&m_hEditor, "PhotoEditor.dll");
    CPhotoEditor* editor = (CPhotoEditor*)m_pEditor;
    if (!editor || !path)
        return FALSE;
    bool enhance = editor->IsExistEnhanceData(source ? source : path);
    CREATESTRUCT cs = {};
    cs.hInstance = AfxGetInstanceHandle();
    cs.hwndParent = GetSafeHwnd();
    RECT r = {};
    if (GetSafeHwnd())
        ::GetWindowRect(m_hWnd, &r);
    cs.cx = r.right - r.left;
    cs.cy = r.bottom - r.top;
    m_pEditorId = editor->Create(path, &cs, EDITOR_MODE_APPLY, enhance);
    return m_pEditorId != NULL;
}

// Turns the picture's file for real before the editor opens, since the rotation is otherwise only
// a number in the picture's record. The end of the edit arrives later as WM_KEM_EDITORCLOSED, so
// what OnEditorClosed needs is kept in members.
void CPrintMainFrame::EditSelection()
{
    CKemWaitCursor wait;
    CPrintPageWnd* page = GetPageWnd();
    int image = page ? page->GetSelectedImage() : -1;
    PRINTIMAGE* info = page ? page->GetImage(image) : NULL;
    if (!info)
        return;
    BOOL madeNow = FALSE;
    CString path = page->GetEditPath(image, &madeNow);
    if (path.IsEmpty())
        return;
    // Any result but 0 ends the edit with its own message, before the picture's rotation is
    // touched.
    switch (RotateAndSaveFile(path, info->nRotation)) {
    case 0: break;
    case 1: ShowStop(10105); return;
    case 2: ShowStop(10115); return;
    case 3: ShowStop(10113); return;
    default: ShowStop(10079); return;
    }
    m_nEditRotation = info->nRotation;
    m_pEditImage = info;
    m_bEditFreshCopy = madeNow;
    // The file now contains the turn, so keeping the number would turn the picture twice. For a
    // picture at 90 the file is turned by 90, nRotation becomes 0 and m_nEditRotation holds 90 for
    // a possible undo.
    info->nRotation = 0;
    if (!OpenEditor(path, madeNow ? (const char*)info->strPath : NULL))
        ShowStop(10046);
}

void CPrintMainFrame::OnEditorClosed(BOOL saved)
{
    m_pEditorId = NULL;
    CPrintPageWnd* page = GetPageWnd();
    int image = -1;
    // The picture is looked up by its address, not by a remembered index, because pictures may
    // have been added or removed while the editor was open. If it is gone, image stays -1 and only
    // the edit state is reset.
    for (int i = 0; page && i < page->GetImageCount(); ++i)
        if (page->GetImage(i) == m_pEditImage)
            image = i;
    if (image >= 0) {
        PRINTIMAGE* info = page->GetImage(image);
        if (saved) {
            HBITMAP picture = KemGetImage(page->GetDisplayPath(image), FALSE, TRUE, NULL, FALSE);
            BITMAPINFO header;
            BYTE* pixels = NULL;
            if (picture && CopyDibBits(picture, &header, &pixels))
                page->SetImage(image, &header, pixels, 1);
            // Still NULL when the picture could not be loaded or copied, which free accepts.
            free(pixels);
            if (picture)
                DeleteObject(picture);
            page->Redraw();
        } else if (m_bEditFreshCopy) {
            // Nothing was saved and the copy was made just for this edit, so it is dropped. The
            // original was never turned, so the picture gets its old rotation back, such as the 90
            // set aside by EditSelection.
            page->DeleteWorkCopy(image);
            info->nRotation = m_nEditRotation;
        }
    }
    m_pEditImage = NULL;
    m_nEditRotation = 0;
    m_bEditFreshCopy = FALSE;
}

// The help topic of the mode whose setting view is shown.
static DWORD HelpTopicOf(CSettingView* view)
{
    // The general topic, 1001, serves both when no setting view exists and when its class is none
    // of those below.
    if (!view)
        return 1001;
    if (view->IsKindOf(RUNTIME_CLASS(CPhotoSettingView)))
        return 1311;
    if (view->IsKindOf(RUNTIME_CLASS(CIndexSettingView)))
        return 1321;
    if (view->IsKindOf(RUNTIME_CLASS(CCalSettingView)))
        return 1331;
    if (view->IsKindOf(RUNTIME_CLASS(CCardSettingView)))
        return 1341;
    if (view->IsKindOf(RUNTIME_CLASS(CAlbumSettingView)))
        return 1351;
    if (view->IsKindOf(RUNTIME_CLASS(CContactSettingView)))
        return 1361;
    if (view->IsKindOf(RUNTIME_CLASS(CWallpaperSettingView)))
        return 1421;
    return 1001;
}

LRESULT CPrintMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEM_EDITORCLOSED:
        OnEditorClosed(wParam != 0);
        return 0;
    case WM_CREATE: {
        // The base class has to run first: it creates the panes, and with them the page window
        // that ReadPrinterCaps needs, as well as the tool bar filled by BuildMenus.
        LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
        if (result == -1)
            return -1;
        BuildMenus();
        // The saved printer counts only if its capabilities can be read too. Otherwise the default
        // printer gets the same test, and if that fails as well, -1 stops the creation of the
        // window.
        BOOL ok = SelectPrinter(FALSE) && ReadPrinterCaps();
        if (!ok)
            ok = SelectPrinter(TRUE) && ReadPrinterCaps();
        if (!ok) {
            ShowStop(10045);
            return -1;
        }
        return result;
    }
    case WM_DESTROY: {
        LRESULT result = CMainFrame::WindowProc(message, wParam, lParam);
        // Saving must come before ClearPrinter, or empty names would be stored and the next start
        // would fall back to the default printer.
        SavePrinterSettings();
        ClearPrinter();
        return result;
    }
    case WM_COMMAND:
        // A menu choice has 0 in the high word, and so has a button click. The ids below are those
        // BuildToolBar gives its items; other ids go on to the base class.
        if (HIWORD(wParam) == 0 || HIWORD(wParam) == BN_CLICKED) {
            switch (LOWORD(wParam)) {
            case 100:
                if (CThumbnailView* thumbs = GetThumbnailView())
                    if (thumbs->GetCatalog())
                        thumbs->GetCatalog()->DoManualOperate(2);
                return 0;
            case 101: RotateSelection(90); return 0;
            case 102: RotateSelection(270); return 0;
            case 103: RotateSelection(180); return 0;
            case 104: EditSelection(); return 0;
            case 105: ShowPrinterSettings(FALSE); return 0;
            case 111: KemHelp(m_hWnd, HelpTopicOf(GetSettingView())); return 0;
            case 113: {
                CString address;
                // ShellExecute opens files and programs as readily as pages, so the text is passed
                // on only if it is a web address.
                if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && KemIsWebAddress(address))
                    ShellExecuteA(m_hWnd, NULL, address, NULL, NULL, SW_SHOWNORMAL);
                return 0;
            }
            case 114: CKemAboutWnd::CreateAboutWnd(this); return 0;
            }
        }
        break;
    }
    return CMainFrame::WindowProc(message, wParam, lParam);
}

// ---- Tool bar, printer settings -----------------------------------------------

BOOL CPrintMainFrame::BuildMenus()
{
    return BuildToolBar(TRUE);
}

// Positions matter as well as ids: UpdateFocusMenu changes item 0, UpdateImageMenus items 1 and 2.
// New items therefore belong after these three, or those methods must change too.
BOOL CPrintMainFrame::BuildToolBar(BOOL printButton)
{
    CKemToolBar* bar = GetToolBar();
    if (!bar || !bar->GetSafeHwnd())
        return FALSE;
    tagKemImageList toolbar = {NULL, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList menu = {NULL, "KEMUIB_TOOLMENU", 0, 0};
    bar->InsertMenu(0, MF_GRAYED, 100, GlossaryText(20429), &toolbar, 0);
    bar->InsertMenu(1, 0x10, 0, GlossaryText(20454), &toolbar, 1);
    bar->AppendMenuItem(1, 0, 101, GlossaryText(20457), &menu, 45);
    bar->AppendMenuItem(1, 0, 102, GlossaryText(20456), &menu, 46);
    bar->AppendMenuItem(1, 0, 103, GlossaryText(20455), &menu, 47);
    bar->InsertMenu(2, 0, 104, GlossaryText(20179), &toolbar, 2);
    // Help comes last: at position 4 after the printer settings button, or at 3 without it. Its
    // submenu entries are appended by this same index.
    int help = 3;
    if (printButton)
        bar->InsertMenu(help++, 0, 105, GlossaryText(20427), &toolbar, 11);
    bar->InsertMenu(help, 0x4010, 0, GlossaryText(20255), &toolbar, 6);
    bar->AppendMenuItem(help, 0, 111, GlossaryText(20275), &menu, 26);
    bar->AppendMenuItem(help, MF_SEPARATOR, 0, NULL, NULL, 0);
    bar->AppendMenuItem(help, 0, 113, GlossaryText(20381), &menu, 27);
    bar->AppendMenuItem(help, MF_SEPARATOR, 0, NULL, NULL, 0);
    bar->AppendMenuItem(help, 0, 114, GlossaryText(20004), &menu, 29);
    return TRUE;
}

// For the WindowProc of a derived frame, called with the base class's result, which it passes
// through unchanged. The caption image is set only after a WM_CREATE that succeeded.
LRESULT CPrintMainFrame::CaptionImageOnCreate(UINT message, LRESULT result, int image)
{
    if (message == WM_CREATE && result != -1)
        SetToolCaptionImg(NULL, NULL, image);
    return result;
}

// Grays the turn and edit items while no picture is selected. Without a page window they are left
// enabled; EditSelection and RotateSelection then do nothing.
void CPrintMainFrame::UpdateImageMenus()
{
    CKemToolBar* bar = GetToolBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    CPrintPageWnd* page = GetPageWnd();
    BOOL image = !page || page->GetSelectedImage() >= 0;
    for (UINT index : {1u, 2u}) {
        UINT state = bar->GetMenuState(index);
        if (state == (UINT)-1)
            continue;
        UINT wanted = image ? (state & ~MF_GRAYED) : (state | MF_GRAYED);
        if (wanted != state)
            bar->ModifyMenu(index, 0x01, wanted, 0, NULL, NULL, 0);
    }
}

BOOL CPrintMainFrame::ShowPrinterSettings(BOOL openProperties)
{
    DEVMODEA* mode = m_pPimDevMode ? m_pPimDevMode : m_pDevMode;
    CPrinterSettingsDlg dialog(mode, (BYTE)m_bMarginEquality, this, m_bCompensation, m_nCompensationKind,
                               openProperties);
    // Any other answer than OK leaves the printer and its settings as they were.
    if (dialog.DoModal() != IDOK)
        return FALSE;
    BOOL margin = m_bMarginEquality;
    // The old device modes are released before GetDevModes writes new pointers over the members;
    // otherwise they would leak.
    ClearPrinter();
    m_bMarginEquality = margin;
    dialog.GetDevModes(&m_pDevMode, &m_pPimDevMode);
    dialog.GetPrinterNames(&m_strPrinter, &m_strPort, &m_strDriver);
    BYTE equal = 0;
    dialog.GetMarginEquivalent(&equal);
    m_bMarginEquality = equal == 1;
    dialog.GetCompensation(&m_bCompensation, &m_nCompensationKind);
    dialog.GetPrinterKindIndex(&m_nPrinterKindIndex);
    // The paper or printer may be another now, so the page window needs the new capabilities; the
    // result tells whether it got them.
    return ReadPrinterCaps();
}
