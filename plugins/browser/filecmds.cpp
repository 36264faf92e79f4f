// The browse and view window's commands on the selected files: rotating
// pictures (by the Exif orientation where there is one, by the pixels
// otherwise), properties, the editors, copy, paste, rename and delete
// (routed to the album pane or the catalogue), help, the web page and the
// about box, and the enabling of the menu bar's first three entries.
#include "browser.h"
#include <kemeditor.h>
#include <kemgloss.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/about.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <kemuifrw/rename.h>
#include <plghub1.h>
#include <tagread2.h>
#include <tagwrite.h>

namespace {

// Command ids of the menu bar and its drop-down lists.
enum : UINT {
    CMD_PROPERTIES = 20,
    CMD_EDIT = 30,
    CMD_ROTATE_CW = 100,
    CMD_ROTATE_CCW = 110,
    CMD_ROTATE_180 = 120,
    CMD_COPY = 300,
    CMD_COPYIMAGE = 310,
    CMD_PASTE = 320,
    CMD_RENAME = 340,
    CMD_RENAMEALL = 350,
    CMD_DELETE = 400,
    CMD_HELP = 800,
    CMD_WEBPAGE = 830,
    CMD_ABOUT = 850,
};

// Help topics of what the frame shows.
const DWORD kHelpBrowse = 1101, kHelpPicture = 1141, kHelpMovie = 1151;

const WORD kTagOrientation = 274;
// The export plug-ins' save arguments for a turned picture.
const DWORD kSaveOption = 598, kSaveExifOnly = 3;

// One supervisor reference with both media managers for the length of a
// command.
class PlugIns {
public:
    PlugIns() : m_sv(CPlgSupervisor::GetInstance())
    {
        m_sv->InitPluginManager();
        m_import = m_sv->GetMediaImportPlgMgrPtr(INFINITE);
        m_export = m_sv->GetMediaExportPlgMgrPtr(INFINITE);
    }
    ~PlugIns() { m_sv->Release(); }
    PlugIns(const PlugIns&) = delete;
    PlugIns& operator=(const PlugIns&) = delete;

    CMediaImportPlgMgr* Import() const { return m_import; }
    CMediaExportPlgMgr* Export() const { return m_export; }

    DWORD Kind(const CString& path, DWORD kinds) const
    {
        return m_import && !path.IsEmpty() ? m_import->IsSupported(kinds, path, nullptr, 0) : 0;
    }

    // A picture that opens and whose format an export plug-in can write.
    bool CanRewrite(const CString& path) const
    {
        if (!m_import || !m_export || Kind(path, PLGMEDIA_IMAGE) != PLGMEDIA_IMAGE)
            return false;
        void* image = m_import->OpenImage(path, nullptr, 0);
        if (!image)
            return false;
        PLGIP_FORMATINFO format = {};
        format.dwSize = sizeof format;
        bool ok = m_import->GetImageFormatInfo(image, &format) && m_export->GetImageFormatIndexForSave(&format) >= 0;
        m_import->CloseImage(image);
        return ok;
    }

private:
    CPlgSupervisor* m_sv;
    CMediaImportPlgMgr* m_import = nullptr;
    CMediaExportPlgMgr* m_export = nullptr;
};

bool IsReadOnly(const char* path)
{
    DWORD attributes = ::GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

// A failure told to the user: a beep and the text with a stop icon.
void ShowStop(CWnd* owner, const CString& text)
{
    ::MessageBeep(MB_ICONHAND);
    KemMessageBox(owner, text, nullptr, MB_ICONHAND);
}

// The system's text of an error, or a glossary text when there is no
// error code to tell.
CString ErrorText(DWORD error, UINT fallback)
{
    CString text;
    if (error && error != ERROR_CANCELLED)
        text = GetSystemErrMsg(error);
    if (text.IsEmpty())
        text = BrowserText(fallback);
    return text;
}

}  // namespace

BOOL BrowserClipboardHasFiles(HWND owner)
{
    BOOL drop = FALSE;
    if (::OpenClipboard(owner)) {
        UINT format = 0;
        for (int i = 0; i < 15 && (format = ::EnumClipboardFormats(format)) != 0; ++i)
            if (format == CF_HDROP)
                drop = TRUE;
        ::CloseClipboard();
    }
    return drop;
}

CMainFrame::EditorLibrary::~EditorLibrary()
{
    if (module)
        AfxFreeLibrary(module);
}

BOOL CMainFrame::EditorLibrary::Load(const char* name)
{
    if (!editor)
        editor = KemLoadEditor<void>(&module, name);
    return editor != nullptr;
}

WORD CMainFrame::TurnedOrientation(WORD orientation, UINT command)
{
    // Each value shows the stored picture mirrored (or not) and then turned
    // by quarter turns clockwise; turning what is shown adds quarter turns
    // and keeps the mirror. Index: quarter turns + 4 x mirrored.
    static const WORD values[8] = {1, 6, 3, 8, 2, 7, 4, 5};
    int turns = command == CMD_ROTATE_CW ? 1 : command == CMD_ROTATE_CCW ? 3 : command == CMD_ROTATE_180 ? 2 : 0;
    const WORD* at = std::find(values, values + 8, orientation);
    if (!turns || at == values + 8)
        return 0;
    int index = static_cast<int>(at - values);
    return values[(index & 4) | ((index + turns) & 3)];
}

DWORD CMainFrame::RotationCode(UINT command)
{
    return command == CMD_ROTATE_CW ? 3 : command == CMD_ROTATE_CCW ? 1 : 2;
}

// ---------------------------------------------------------------- enabling

BOOL CMainFrame::CanRotateSelection()
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    UINT selected = catalog && catalog->GetSafeHwnd() ? catalog->GetSelectedCount() : 0;
    if (selected > 1)
        return TRUE;
    if (selected == 0)
        return FALSE;
    CStringArray files;
    catalog->GetSelectedFilesArray(files, FALSE);
    if (files.GetSize() == 0)
        return FALSE;
    PlugIns plugins;
    return plugins.CanRewrite(files[0]);
}

BOOL CMainFrame::CanEditSelection()
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd() || catalog->GetSelectedCount() != 1)
        return FALSE;
    CStringArray files;
    catalog->GetSelectedFilesArray(files, TRUE);
    if (files.GetSize() == 0 || files[0].IsEmpty())
        return FALSE;
    PlugIns plugins;
    switch (plugins.Kind(files[0], PLGMEDIA_IMAGE | PLGMEDIA_MOVIE)) {
    case PLGMEDIA_IMAGE:
        return TRUE;
    case PLGMEDIA_MOVIE: {
        CMediaImportPlgMgr* import = plugins.Import();
        void* movie = import->OpenMovie(files[0], nullptr, 0);
        if (!movie)
            return TRUE;
        PLGMIP_MOVIEINFO info = {};
        bool timeline = !import->GetMovieInfo(movie, &info) || !(info.dwTracks & PLGMIP_TRACK_OTHER);
        import->CloseMovie(movie);
        return timeline;
    }
    }
    return FALSE;
}

BOOL CMainFrame::IsEditCommandEnabled(UINT id)
{
    int pane = GetActivePane();
    if (pane == 0)
        return FALSE;
    if (pane == 1) {
        int op = id == CMD_COPY ? KEM_OP_CANCOPY : id == CMD_PASTE ? KEM_OP_CANPASTE
               : id == CMD_RENAME ? KEM_OP_CANRENAME : id == CMD_DELETE ? KEM_OP_CANDELETE : -1;
        return op >= 0 && m_pAlbumPane && m_pAlbumPane->DoManualOperate(op) != 0;
    }
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return FALSE;
    UINT selected = catalog->GetSelectedCount();
    switch (id) {
    case CMD_COPY:
    case CMD_DELETE:
        return selected >= 1;
    case CMD_COPYIMAGE: {
        if (selected != 1)
            return FALSE;
        CString path;
        CKemThumbnailCatalogCtrl::GetFilePath(path, catalog->GetItemIDList(catalog->GetHotItem()));
        PlugIns plugins;
        return plugins.Kind(path, PLGMEDIA_IMAGE) == PLGMEDIA_IMAGE;
    }
    case CMD_PASTE:
        return IsBrowseMode() && BrowserClipboardHasFiles(m_hWnd);
    case CMD_RENAME:
        return selected == 1;
    case CMD_RENAMEALL:
        return selected > 1;
    }
    return FALSE;
}

// ---------------------------------------------------------------- routing

BOOL CMainFrame::OnFileCommand(UINT nID, int nCode, void* pExtra)
{
    bool edit = nID == CMD_COPY || nID == CMD_COPYIMAGE || nID == CMD_PASTE || nID == CMD_RENAME ||
                nID == CMD_RENAMEALL || nID == CMD_DELETE;
    bool other = nID == CMD_PROPERTIES || nID == CMD_EDIT || nID == CMD_ROTATE_CW || nID == CMD_ROTATE_CCW ||
                 nID == CMD_ROTATE_180 || nID == CMD_HELP || nID == CMD_WEBPAGE || nID == CMD_ABOUT;
    if (!edit && !other)
        return FALSE;
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
        if (!edit)
            return FALSE;
        if (auto* ui = (CCmdUI*)pExtra)
            ui->Enable(IsEditCommandEnabled(nID));
        return TRUE;
    }
    if (nCode != (int)CN_COMMAND)
        return FALSE;
    switch (nID) {
    case CMD_PROPERTIES: OnProperties(); break;
    case CMD_EDIT: OnOpenEditor(); break;
    case CMD_ROTATE_CW:
    case CMD_ROTATE_CCW:
    case CMD_ROTATE_180: OnRotate(nID); break;
    case CMD_HELP: ShowContextHelp(); break;
    case CMD_WEBPAGE: {
        CString address;
        if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && KemIsWebAddress(address))
            ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
        break;
    }
    case CMD_ABOUT: CKemAboutWnd::CreateAboutWnd(this); break;
    default: OnEditCommand(nID); break;
    }
    return TRUE;
}

void CMainFrame::OnEditCommand(UINT id)
{
    // Entries that are greyed do nothing when they arrive anyway (a key,
    // another pane's menu).
    if (!IsEditCommandEnabled(id))
        return;
    if (GetActivePane() == 1) {
        switch (id) {
        case CMD_COPY: m_pAlbumPane->DoManualOperate(KEM_OP_COPY); break;
        case CMD_PASTE: m_pAlbumPane->DoManualOperate(KEM_OP_PASTE); break;
        case CMD_RENAME: SendMessage(WM_KEM_ALBUMRENAME, 1, 0); break;
        case CMD_DELETE: SendMessage(WM_KEM_ALBUMDELETE, 0, 0); break;
        }
        return;
    }
    CBrowserCatalogCtrl* catalog = GetCatalog();
    switch (id) {
    case CMD_COPY: catalog->DoManualOperate(KEM_CATOP_COPY); break;
    case CMD_COPYIMAGE: catalog->DoManualOperate(KEM_CATOP_COPYIMAGE); break;
    case CMD_PASTE: catalog->DoManualOperate(KEM_CATOP_PASTE); break;
    case CMD_RENAME:
    case CMD_RENAMEALL:
    case CMD_DELETE:
        m_bFilesChanged = TRUE;
        if (m_pViewerPane)
            m_pViewerPane->HideAll();
        catalog->DoManualOperate(id == CMD_DELETE ? KEM_CATOP_DELETE : KEM_CATOP_RENAME);
        break;
    }
}

// ---------------------------------------------------------------- commands

void CMainFrame::OnProperties()
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return;
    m_bFilesChanged = TRUE;
    // The dialog may rewrite the file: the viewer lets go of a movie or a
    // camera raw file it holds open.
    bool released = false;
    if (m_pViewerPane && m_pViewerPane->IsWindowVisible()) {
        CMovieViewCtrl& movie = m_pViewerPane->GetMovieView();
        CImageViewCtrl& view = m_pViewerPane->GetImageView();
        bool hold = movie.GetSafeHwnd() && movie.IsWindowVisible();
        if (!hold && view.GetSafeHwnd() && view.IsWindowVisible() && !view.GetFilePath().IsEmpty()) {
            CImgFile file;
            if (file.MapToMemory(view.GetFilePath(), 0) == S_OK) {
                hold = file.IsRaw() == S_OK;
                file.UnMapMemory();
            }
        }
        if (hold) {
            m_pViewerPane->HideAll();
            m_pViewerPane->EnableView(FALSE);
            released = true;
        }
    }
    catalog->DoManualOperate(KEM_CATOP_PROPERTY);
    if (!catalog->IsMonitoringFolder())
        catalog->RefreshThumbnailImage(catalog->GetNextItem(-1, KEMIC_SELECTED), TRUE);
    if (released) {
        m_pViewerPane->EnableView(TRUE);
        m_pViewerPane->ShowFile(-1, FALSE);
    }
}

void CMainFrame::OnOpenEditor()
{
    CKemWaitCursor wait;
    m_bFilesChanged = TRUE;
    if (m_pViewerPane)
        m_pViewerPane->HideAll();
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return;
    CStringArray files;
    catalog->GetSelectedFilesArray(files, TRUE);
    if (files.GetSize() == 0 || files[0].IsEmpty())
        return;
    DWORD kind;
    {
        PlugIns plugins;
        kind = plugins.Kind(files[0], PLGMEDIA_IMAGE | PLGMEDIA_MOVIE);
    }
    if (kind != PLGMEDIA_IMAGE && kind != PLGMEDIA_MOVIE)
        return;
    catalog->DoManualOperate(KEM_CATOP_CLOSESOUNDPLAYER);
    EditorLibrary& library = kind == PLGMEDIA_IMAGE ? m_photoEditor : m_clipEditor;
    if (library.Load(kind == PLGMEDIA_IMAGE ? "PhotoEditor.dll" : "ClipEditor.dll")) {
        // The editor opens over this frame and hides it; when the frame is
        // active again the viewer shows the file anew.
        CREATESTRUCT cs = {};
        cs.hInstance = AfxGetInstanceHandle();
        cs.hwndParent = m_hWnd;
        if (kind == PLGMEDIA_IMAGE) {
            CPhotoEditor* editor = (CPhotoEditor*)library.editor;
            editor->Create(files[0], &cs, EDITOR_MODE_STANDALONE, editor->IsExistEnhanceData(files[0]));
        } else {
            ((CClipEditor*)library.editor)->Create(files[0], &cs, EDITOR_MODE_STANDALONE);
        }
        return;
    }
    // Without an editor library (or its entry point) the user is told the
    // window cannot be opened.
    ShowStop(this, BrowserText(10046));
}

void CMainFrame::OnRotate(UINT command)
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd())
        return;
    CStringArray files;
    catalog->GetSelectedFilesArray(files, FALSE);
    INT_PTR count = files.GetSize();
    if (count == 0)
        return;
    {
        PlugIns plugins;
        for (INT_PTR i = 0; i < count; ++i)
            if ((IsReadOnly(files[i]) && count > 1) || !plugins.CanRewrite(files[i])) {
                ShowStop(this, BrowserText(10134));
                return;
            }
    }
    for (int item = catalog->GetNextItem(-1, KEMIC_SELECTED); item >= 0;
         item = catalog->GetNextItem(item, KEMIC_SELECTED))
        catalog->RefreshThumbnailImage(item, FALSE);
    catalog->DoManualOperate(KEM_CATOP_STOPLINKSOUND);
    m_bFilesChanged = TRUE;
    // A failed file does not stop the ones after it.
    for (INT_PTR i = 0; i < count; ++i)
        RotateFile(files[i], command, count == 1);
    if (!catalog->IsMonitoringFolder())
        catalog->CreateThreadFillUpStoreData();
    if (!IsBrowseMode() && m_pViewerPane)
        m_pViewerPane->ShowFile(-1, TRUE);
}

int CMainFrame::RotateFile(LPCSTR path, UINT command, BOOL ask)
{
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    PLGIIP_EXIFINFO item = {};
    {
        PlugIns plugins;
        CMediaImportPlgMgr* import = plugins.Import();
        void* image = import ? import->OpenImage(path, nullptr, 0) : nullptr;
        if (!image) {
            ShowStop(this, BrowserText(10105));
            return 0;
        }
        bool known = import->GetImageFormatInfo(image, &format);
        if (!import->GetExifInfo(image, kTagOrientation, &item) || item.dwTag != kTagOrientation)
            item = PLGIIP_EXIFINFO();
        import->CloseImage(image);
        if (!known) {
            ShowStop(this, BrowserText(10105));
            return 0;
        }
    }
    if (item.value.w[0] != 0) {
        if (IsReadOnly(path)) {
            ShowStop(this, BrowserText(10118));
            return 0;
        }
        return SetExifOrientation(path, &format, &item, command);
    }
    CString target = path;
    int answer = ask ? KemMessageBox(this, BrowserText(10192), nullptr, MB_YESNOCANCEL | MB_ICONEXCLAMATION) : IDNO;
    if (answer == IDYES) {
        CKemRenameDlg dialog(this);
        if (dialog.DoModal(path, 0) != IDOK)
            return 1;
        dialog.GetRenamePath(target);
        if (target.IsEmpty() || !::CopyFileA(path, target, TRUE)) {
            ShowStop(this, ErrorText(::GetLastError(), 10115));
            return 0;
        }
        ::SetFileAttributesA(target, FILE_ATTRIBUTE_ARCHIVE);
    } else if (answer == IDNO) {
        if (IsReadOnly(path)) {
            ShowStop(this, BrowserText(10118));
            return 0;
        }
    } else {
        return 1;
    }
    return RotatePixels(target, RotationCode(command));
}

// Only the orientation item changes; the pixels stay as they are. Nonzero
// when the value was written or there was nothing to write.
int CMainFrame::SetExifOrientation(LPCSTR path, const PLGIP_FORMATINFO* format, PLGIIP_EXIFINFO* item, UINT command)
{
    WORD turned = TurnedOrientation(item->value.w[0], command);
    if (!turned)
        return 1;
    PlugIns plugins;
    CMediaExportPlgMgr* exporter = plugins.Export();
    int index = exporter ? exporter->GetImageFormatIndexForSave(format) : -1;
    void* buffer = index >= 0 ? exporter->LoadExifInfoBuffer(index, path, nullptr, 0) : nullptr;
    bool ok = false;
    DWORD error = ::GetLastError();
    if (buffer) {
        PLGIXP_EXIFINFO value = *item;
        value.dwTag = kTagOrientation;
        value.dwType = 3;   // SHORT
        value.dwCount = 1;
        value.value.w[0] = turned;
        ok = exporter->SetExifInfoBuffer(index, buffer, kTagOrientation, &value) &&
             exporter->SaveImage(index, path, nullptr, nullptr, 0, 0, buffer, kSaveExifOnly, nullptr, 0);
        error = ::GetLastError();
        exporter->ReleaseExifInfoBuffer(index, buffer);
    }
    if (!ok) {
        ShowStop(this, ErrorText(error, 10115));
        return 0;
    }
    item->value.w[0] = turned;
    return 1;
}

// The picture is decoded turned and saved beside itself under a temporary
// name, which then replaces it; the picture's own Exif block (date and
// other tags) goes into the new file. The original stays whole until the
// rename, and stays as it was when anything fails.
int CMainFrame::RotatePixels(LPCSTR path, DWORD rotation)
{
    CKemWaitCursor wait;
    PlugIns plugins;
    CMediaImportPlgMgr* import = plugins.Import();
    CMediaExportPlgMgr* exporter = plugins.Export();
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    HBITMAP bitmap = nullptr;
    if (void* image = import ? import->OpenImage(path, nullptr, 0) : nullptr) {
        PLGIIP_GETIMAGE2PARAM request = {};
        request.dwSize = sizeof request;
        request.dwBitCount = 24;
        request.dwRotation = rotation;
        if (import->GetImageFormatInfo(image, &format))
            bitmap = import->GetImage2(image, &request);
        import->CloseImage(image);
    }
    DIBSECTION dib = {};
    if (!bitmap || ::GetObject(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) {
        if (bitmap)
            ::DeleteObject(bitmap);
        ShowStop(this, BrowserText(10105));
        return 0;
    }
    CString error;
    char temp[MAX_PATH] = {};
    int index = exporter ? exporter->GetImageFormatIndexForSave(&format) : -1;
    if (index < 0) {
        error = BrowserText(10115);
    } else if (!KemTempFileBeside(path, "brw", temp)) {
        // Hidden until it replaces the picture; ours that a killed rotation
        // left in the folder go once they are old enough.
        error = ErrorText(::GetLastError(), 10115);
    } else {
        void* buffer = exporter->LoadExifInfoBuffer(index, path, nullptr, 0);
        void* bits = dib.dsBm.bmBits;
        bool saved = exporter->SaveImage(index, temp, (const BITMAPINFO*)&dib.dsBmih, &bits, kSaveOption, 0, buffer,
                                         0, nullptr, 0);
        DWORD code = ::GetLastError();
        if (buffer)
            exporter->ReleaseExifInfoBuffer(index, buffer);
        // The saver and the carry replace the temporary file by one of
        // their own: it is hidden again behind each.
        if (saved)
            ::SetFileAttributesA(temp, FILE_ATTRIBUTE_HIDDEN);
        if (!saved)
            error = ErrorText(code, 10115);
        // A JPEG coded anew keeps what its file held besides the picture
        // (colour profile, XMP, comments, camera blocks, the maker's note in
        // place, what followed the end of the picture).
        else if (!KemCarryJpegSegmentsFile(path, temp, FALSE) ||
                 !::SetFileAttributesA(temp, FILE_ATTRIBUTE_HIDDEN))
            error = ErrorText(::GetLastError(), 10115);
        else if (!::SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL) ||
                 !::MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            error = ErrorText(::GetLastError(), 10115);
        ::DeleteFileA(temp);
    }
    ::DeleteObject(bitmap);
    if (!error.IsEmpty()) {
        ShowStop(this, error);
        return 0;
    }
    return 1;
}

DWORD CMainFrame::ContextHelpTopic()
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (IsBrowseMode() || !catalog || !catalog->GetSafeHwnd())
        return kHelpBrowse;
    CString path;
    if (!CKemThumbnailCatalogCtrl::GetFilePath(path, catalog->GetItemIDList(catalog->GetHotItem())) || path.IsEmpty())
        return kHelpBrowse;
    PlugIns plugins;
    DWORD kind = plugins.Kind(path, PLGMEDIA_IMAGE | PLGMEDIA_MOVIE);
    return kind == PLGMEDIA_IMAGE ? kHelpPicture : kind == PLGMEDIA_MOVIE ? kHelpMovie : kHelpBrowse;
}

void CMainFrame::ShowContextHelp()
{
    KemHelp(m_hWnd, ContextHelpTopic());
}
