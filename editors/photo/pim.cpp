/*
 * Finds out through EPPIM2.DLL which print mode a picture has, and runs the dialog that warns the
 * user about it. CPimFile loads the library, opens a handle for one file and turns the reported
 * mode into a type from 0 to 4. CPhotoEditor's queries use a short-lived CPimFile for this, and
 * for types 3 and 4 they also read Exif tags through the import plug-ins. A handle has to be
 * deleted while the library is still loaded, because the delete function lives in it. The dialog
 * keeps its check box in the registry, reading it at start-up and writing it on destruction.
 */
#include "pim.h"
#include "peframe.h"
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <string.h>

namespace {

CString Gloss(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// LoadSetting and SaveSetting both take their key from here, so the choice is read back from the
// place it was written to.
CString SettingsKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\PhotoEditor";
}

}  // namespace

// --- CPimFile --------------------------------------------------------------------------

CPimFile::CPimFile()
    : m_hModule(nullptr), m_hPim(nullptr), m_bInit(FALSE), m_nType(0), m_pfnCreate(nullptr), m_pfnDelete(nullptr),
      m_pfnNotify(nullptr)
{
}

// Also releases the handle of an Open that got as far as CreateHandle but failed in QueryFileType.
CPimFile::~CPimFile() { Terminate(); }

// The numbering is not in order: mode 4 gives type 2, while mode 2 gives type 3. A mode outside
// the four, such as 3, gives 0.
int CPimFile::TypeOfMode(int mode)
{
    switch (mode) {
    case 1: return 1;
    case 4: return 2;
    case 2: return 3;
    case 6: return 4;
    }
    return 0;
}

bool CPimFile::Open(const char* path)
{
    // The system check comes first, so the library is not loaded at all on a system that fails it.
    if (!IsSupportedOS() || !Initialize())
        return false;
    m_hPim = CreateHandle(path);
    if (!m_hPim)
        return false;
    m_strPath = path;
    return QueryFileType();
}

// False when nothing is open. A handle that the library will not delete stays in m_hPim, so a
// later call can try again.
bool CPimFile::Close()
{
    if (!m_hPim)
        return false;
    bool ok = DeleteHandle(m_hPim);
    if (ok)
        m_hPim = nullptr;
    return ok;
}

int CPimFile::GetFileType() { return m_nType; }

bool CPimFile::Initialize()
{
    // Later calls reuse the loaded library. A failed load leaves m_bInit FALSE, so the next Open
    // tries again.
    if (m_bInit)
        return true;
    if (!LoadPimLibrary())
        return false;
    m_bInit = TRUE;
    return true;
}

void CPimFile::Terminate()
{
    // Close goes through m_pfnDelete, which FreePimLibrary sets to null, so the handle must go
    // first.
    if (m_hPim)
        Close();
    FreePimLibrary();
    m_bInit = FALSE;
}

// The library is taken from the program folder only, never along the
// search path.
bool CPimFile::LoadPimLibrary()
{
    CString folder;
    if (!KemGetFolderPath(KEM_FOLDER_PROGRAM, folder) || folder.IsEmpty())
        return false;
    m_hModule = AfxLoadLibrary(folder + "\\EPPIM2.DLL");
    if (!m_hModule)
        return false;
    m_pfnNotify = (NotifyProc)(void*)::GetProcAddress(m_hModule, "EP_NotifyPIMMode");
    m_pfnCreate = (CreateProc)(void*)::GetProcAddress(m_hModule, "EP_CreatePimHandle");
    m_pfnDelete = (DeleteProc)(void*)::GetProcAddress(m_hModule, "EP_DeletePimHandle");
    // All three functions or none: with one missing the library is unloaded again and the pointers
    // are reset.
    if (!m_pfnNotify || !m_pfnCreate || !m_pfnDelete) {
        FreePimLibrary();
        return false;
    }
    return true;
}

bool CPimFile::FreePimLibrary()
{
    if (!m_hModule || !AfxFreeLibrary(m_hModule))
        return false;
    // Reached after a successful unload; the pointers are cleared with the module because they
    // point into it.
    m_hModule = nullptr;
    m_pfnCreate = nullptr;
    m_pfnDelete = nullptr;
    m_pfnNotify = nullptr;
    return true;
}

void* CPimFile::CreateHandle(const char* path)
{
    // A path of 259 characters is the longest that fits, as the zero-filled buffer needs its last
    // byte for the terminator.
    if (!path || !m_hModule || !m_pfnCreate || strlen(path) >= MAX_PATH)
        return nullptr;
    char buffer[MAX_PATH] = {};
    memcpy(buffer, path, strlen(path));
    void* handle = nullptr;
    int r = m_pfnCreate(buffer, &handle);
    // Results 0 and 1 both count as success here, whereas DeleteHandle and QueryFileType expect 4.
    return (r == 0 || r == 1) ? handle : nullptr;
}

bool CPimFile::DeleteHandle(void* handle)
{
    return m_pfnDelete && m_pfnDelete(handle) == 4;
}

bool CPimFile::QueryFileType()
{
    // Reset before the query, so a failure cannot leave the type of an earlier file behind.
    m_nType = 0;
    if (m_strPath.IsEmpty() || !m_pfnNotify)
        return false;
    int mode = 0;
    if (m_pfnNotify(m_hPim, &mode) != 4)
        return false;
    m_nType = TypeOfMode(mode);
    return true;
}

bool CPimFile::IsSupportedOS()
{
    OSVERSIONINFOA info = {sizeof info};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!::GetVersionExA(&info))
        return false;
#pragma GCC diagnostic pop
    // Windows 98 reports 4.10 and passes, Windows 95 reports 4.0 and does not. On the NT line, 5.0
    // (Windows 2000) is the first to pass.
    if (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
        return info.dwMajorVersion > 4 || info.dwMinorVersion > 9;
    if (info.dwPlatformId == VER_PLATFORM_WIN32_NT)
        return info.dwMajorVersion > 4;
    return false;
}

// --- CPhotoEditor's queries ------------------------------------------------------------

bool CPhotoEditor::IsExistEnhanceData(const char* path)
{
    int type = 0;
    if (!path || !GetPimFileType(path, &type))
        return false;
    if (type == 2)
        return true;
    // Any failure inside IsCustomRendered comes back as false and so counts as enhance data being
    // present.
    if (type == 3 || type == 4)
        return !IsCustomRendered(path);
    return false;
}

bool CPhotoEditor::GetPimFileType(const char* path, int* type)
{
    // The type is written on success alone. Success with type 0 is possible, when the library
    // reports a mode that TypeOfMode does not list.
    if (!path || !type)
        return false;
    CPimFile pim;
    if (!pim.Open(path))
        return false;
    *type = pim.GetFileType();
    pim.Close();
    return true;
}

bool CPhotoEditor::IsCustomRendered(const char* path)
{
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor)
        return false;
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* import = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    bool custom = false;
    void* image = nullptr;
    if (import && import->IsSupported(7, path, nullptr, 0) == 1)
        image = import->OpenImage(path, nullptr, 0);
    if (image) {
        PLGIIP_EXIFINFO version = {};
        // Byte-sized values come as a pointer to their bytes.
        if (import->GetExifInfo(image, 0x9000, &version) && version.dwType && version.value.p) {
            char text[5] = {};
            memcpy(text, version.value.p, version.dwCount < 4 ? version.dwCount : 4);
            // 0x9000 is the Exif version, four ASCII digits, so a byte compare orders them: "0210"
            // is below "0220" and the answer stays false. Tag 0xA401, CustomRendered, came with
            // Exif 2.2; its value 1 means custom processing.
            if (memcmp(text, "0220", 4) >= 0) {
                PLGIIP_EXIFINFO rendered = {};
                custom = import->GetExifInfo(image, 0xA401, &rendered) && rendered.dwType && rendered.value.w[0] == 1;
            }
        }
        import->CloseImage(image);
    }
    supervisor->Release();
    return custom;
}

// --- warning ---------------------------------------------------------------------------

CPrintWarningDlg::CPrintWarningDlg(CWnd* parent, HINSTANCE hResource)
    : CKemDialog(3002, parent), m_bNoShow(FALSE), m_rcIcon{14, 10, 46, 42}, m_hIcon(nullptr), m_hResource(hResource)
{
}

CPrintWarningDlg::~CPrintWarningDlg()
{
    if (m_hIcon)
        ::DestroyIcon(m_hIcon);
}

void CPrintWarningDlg::LoadSetting()
{
    // A missing key, a missing value or one that is not a DWORD leaves the warning switched on.
    m_bNoShow = FALSE;
    HKEY key;
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD value = 0, size = sizeof value, type = 0;
        if (::RegQueryValueExA(key, "NoWarningMsg", nullptr, &type, (BYTE*)&value, &size) == ERROR_SUCCESS &&
            type == REG_DWORD && value)
            m_bNoShow = TRUE;
        ::RegCloseKey(key);
    }
}

void CPrintWarningDlg::SaveSetting()
{
    HKEY key;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        DWORD value = m_bNoShow ? 1 : 0;
        ::RegSetValueExA(key, "NoWarningMsg", 0, REG_DWORD, (const BYTE*)&value, sizeof value);
        ::RegCloseKey(key);
    }
}

void CPrintWarningDlg::CreateControls()
{
    // The resource handle is swapped while the controls are made and must be put back, or later
    // resource loads would go to m_hResource.
    HINSTANCE old = AfxGetResourceHandle();
    if (m_hResource)
        AfxSetResourceHandle(m_hResource);
    SetWindowPos(nullptr, 0, 0, 403, 146, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(Gloss(30100));
    m_wndOK.CreateKem(Gloss(20378), CPoint(156, 87), 90, this, IDOK, 2, 0x5601000B);
    m_wndText.Create(Gloss(10193), WS_CHILD | WS_VISIBLE, CRect(62, 17, 384, 49), this);
    m_wndCheck.CreateKem(Gloss(10200), CRect(62, 52, 384, 68), this, 1401, 0x100000, 0x5600000B);
    AfxSetResourceHandle(old);
}

BOOL CPrintWarningDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    m_hIcon = ::LoadIcon(nullptr, IDI_EXCLAMATION);
    CreateControls();
    LoadSetting();
    // Needed even when the dialog closes at once: WM_DESTROY saves the state of the check box, so
    // an unset box would overwrite the stored choice with 0.
    m_wndCheck.SetCheck(m_bNoShow ? 1 : 0);
    // Ending the dialog during initialization means it never appears on screen.
    if (m_bNoShow)
        EndDialog(IDCANCEL);
    return TRUE;
}

BOOL CPrintWarningDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_PAINT) {
        // The base class paints first; the icon drawn before it could be painted over.
        BOOL r = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
        HDC dc = ::GetDC(m_hWnd);
        if (m_hIcon)
            ::DrawIcon(dc, m_rcIcon.left, m_rcIcon.top, m_hIcon);
        ::ReleaseDC(m_hWnd, dc);
        return r;
    }
    if (message == WM_DESTROY) {
        BOOL r = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
        // The child windows still exist during the parent's WM_DESTROY, so the box can be read
        // here. Without a box the stored value becomes 0.
        m_bNoShow = m_wndCheck.GetSafeHwnd() && m_wndCheck.GetCheck() == 1;
        SaveSetting();
        return r;
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// Callers need not look at the setting, since the dialog dismisses itself in OnInitDialog when it
// is switched off.
void CPEFrameWnd::ShowPrintWarning()
{
    CPrintWarningDlg dialog(this, m_hResource);
    dialog.DoModal();
}
