// CKemCreateAlbumDlg: the name of a new album, group or folder, checked and
// created. The dialog stays open on every refusal and ends with IDOK only
// once the folder (and, for albums and groups, its album type) exists.
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <kemlwapi.h>
#include <mbstring.h>

namespace {

// FindForbidden searches for these as whole characters, so a double-byte character whose second
// byte equals a backslash or a bar is not refused.
const char kForbidden[] = "?\"/\\<>*|:";
const int kMaxPath = 248;   // CreateDirectory's limit: room for an 8.3 name


// The first forbidden character, skipping the trail bytes of double-byte
// characters; null when there is none.
const unsigned char* FindForbidden(const CString& name)
{
    return _mbspbrk((const unsigned char*)(LPCSTR)name, (const unsigned char*)kForbidden);
}

// Steps back one whole character from the end, because the last byte alone could be the trail byte
// of a double-byte character with the value of a backslash. For "C:\" the length is 3 and the last
// character starts at index 2; the difference of 1 proves a single-byte backslash.
bool EndsWithBackslash(const CString& s)
{
    if (s.IsEmpty())
        return false;
    const unsigned char* p = (const unsigned char*)(LPCSTR)s;
    const unsigned char* last = _mbsdec(p, p + s.GetLength());
    return last && *last == '\\' && p + s.GetLength() - last == 1;
}

} // namespace

// Refuses in two ways that CheckName reports differently. An empty name or a forbidden character
// leaves *reserved FALSE; a device name or a trailing dot or space sets it TRUE. The caller may
// pass null when the difference does not matter.
BOOL KemIsValidFolderName(const CString& name, BOOL* reserved)
{
    if (reserved)
        *reserved = FALSE;
    if (name.IsEmpty() || FindForbidden(name))
        return FALSE;
    // The index is valid because empty names have already left. Comparing one byte is enough:
    // trail bytes in the Windows double-byte code pages start at 0x40, above both the dot and the
    // space.
    char last = name[name.GetLength() - 1];
    CString base = name;
    // Windows reserves device names with an extension too, so just the part before the first dot
    // counts: "lpt1.txt" is tested as "lpt1", and "CON .txt" as "CON" once the blank is trimmed.
    int dot = base.Find('.');
    if (dot >= 0)
        base = base.Left(dot);
    base.TrimRight();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    bool device = false;
    for (const char* d : devices)
        device = device || base.CompareNoCase(d) == 0;
    // Matches COM1 to COM9 and LPT1 to LPT9 in either letter case. The length test comes first so
    // that base[3] exists.
    if (base.GetLength() == 4 && isdigit((unsigned char)base[3]) && base[3] != '0' &&
        (base.Left(3).CompareNoCase("COM") == 0 || base.Left(3).CompareNoCase("LPT") == 0))
        device = true;
    // Win32 drops trailing dots and spaces when it creates a folder, so the folder would not carry
    // the name that was typed.
    if (device || last == '.' || last == ' ') {
        if (reserved)
            *reserved = TRUE;
        return FALSE;
    }
    return TRUE;
}

// Makes each missing level from the root down and succeeds when the whole path already exists. It
// needs a full path with a drive or a share. On FALSE the reason is in GetLastError, and levels
// made before the failure stay on disk.
BOOL KemCreateFolderPath(const CString& path)
{
    CString full = path;
    if (EndsWithBackslash(full))
        full = full.Left(full.GetLength() - 1);
    // Below the root: "C:\" or "\\server\share\".
    int start;
    // In "\\srv\share\pics" the server name ends at index 5 and the share name at 11, so the first
    // level to create starts at 12. Neither the server nor the share can be made with
    // CreateDirectory.
    if (full.GetLength() >= 2 && full[0] == '\\' && full[1] == '\\') {
        int server = full.Find('\\', 2);
        int share = server < 0 ? -1 : full.Find('\\', server + 1);
        if (share < 0) {
            SetLastError(ERROR_BAD_PATHNAME);
            return FALSE;
        }
        start = share + 1;
    } else if (full.GetLength() >= 3 && full[1] == ':' && full[2] == '\\') {
        start = 3;
    } else {
        SetLastError(ERROR_BAD_PATHNAME);
        return FALSE;
    }
    // Runs one step past the last character so that the final level, which has no backslash behind
    // it, is made too: "C:\A\B" yields "C:\A" at i = 4 and "C:\A\B" at i = 6.
    for (int i = start; i <= full.GetLength(); ++i) {
        if (i < full.GetLength() && full[i] != '\\')
            continue;
        // A lead byte never ends a component: '\\' found here is a separator
        // unless it is the trail byte of a double-byte character.
        if (i < full.GetLength() && i > 0 && _ismbslead((const unsigned char*)(LPCSTR)full,
                                                        (const unsigned char*)(LPCSTR)full + i - 1))
            continue;
        CString part = full.Left(i);
        DWORD a = ::GetFileAttributesA(part);
        if (a != INVALID_FILE_ATTRIBUTES) {
            if (!(a & FILE_ATTRIBUTE_DIRECTORY)) {
                SetLastError(ERROR_ALREADY_EXISTS);
                return FALSE;
            }
            continue;
        }
        // Another program may create the same level after the attribute check above; that counts
        // as success.
        if (!::CreateDirectoryA(part, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return TRUE;
}

CKemCreateAlbumDlg::CKemCreateAlbumDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_nMode(1), m_bGroup(TRUE), m_bAlbum(TRUE)
{
}

CKemCreateAlbumDlg::~CKemCreateAlbumDlg()
{
}

// OnInitDialog reads both flags when it sets up the radio buttons, so a call after the window
// exists does not change them.
BOOL CKemCreateAlbumDlg::SetAlbumCreateMode(BOOL group, BOOL album)
{
    m_bGroup = group;
    m_bAlbum = album;
    return TRUE;
}

// The meaning depends on the mode. In mode 1 this is the name of the group to preselect; otherwise
// it is the path of the parent folder to which the new name is appended.
BOOL CKemCreateAlbumDlg::SetCurrentFolder(const CString& folder)
{
    m_strCurrent = folder;
    return TRUE;
}

BOOL CKemCreateAlbumDlg::GetCurrentFolder(CString& folder)
{
    folder = m_strCurrent;
    return TRUE;
}

// An empty `current` keeps what SetCurrentFolder stored. The created path is cleared first, so a
// cancelled run does not report the result of an earlier one.
INT_PTR CKemCreateAlbumDlg::DoModal(int mode, const CString& current)
{
    m_nMode = mode;
    if (!current.IsEmpty())
        m_strCurrent = current;
    m_strCreated.Empty();
    return CKemDialog::DoModal();
}

BOOL CKemCreateAlbumDlg::GetCreatedFolderName(CString& path)
{
    path = m_strCreated;
    return !m_strCreated.IsEmpty();
}

BOOL CKemCreateAlbumDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, 360, 180, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    const DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, m_nMode == 1 ? 53 : 30};
    SetAppIcon(&icon);
    // Without the albums root no name edit is created in either mode. OnOK tests for that window
    // and then does nothing, which leaves the user with Cancel.
    BOOL haveRoot = KemGetFolderPath(KEM_FOLDER_ALBUMS, m_strRoot);
    if (m_nMode == 1) {
        m_strTitle = KemFrwText(20124);
        SetWindowText(m_strTitle);
        m_wndGroupRadio.CreateKem(KemFrwText(20250), CRect(30, 25, 110, 45), this, 1001, KEMBS_RADIO,
                                  KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
        m_wndAlbumRadio.CreateKem(KemFrwText(20016), CRect(30, 50, 110, 70), this, 1002, KEMBS_RADIO,
                                  KEM_BUTTON_STYLE | WS_TABSTOP);
        m_wndAlbumRadio.SetCheck(1);
        m_wndCreateIn.Create(KemFrwText(20122), label, CRect(140, 25, 262, 40), this);
        m_wndCreateIn.SetFont(font, FALSE);
        if (haveRoot) {
            m_wndGroup.CreateKem(140, 45, 177, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP);
            // Groups in the order the file system lists them.
            WIN32_FIND_DATAA fd;
            HANDLE h = ::FindFirstFileA(m_strRoot + "\\*", &fd);
            int selected = 0;
            if (h != INVALID_HANDLE_VALUE) {
                do {
                    CString name = fd.cFileName;
                    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == "." || name == "..")
                        continue;
                    if (KemGetAlbumType(m_strRoot + "\\" + name) != KEM_ALBUMTYPE_GROUP)
                        continue;
                    int at = m_wndGroup.AddString(name);
                    if (KemCompareAlbumNames(name, m_strCurrent) == 0)
                        selected = at;
                } while (::FindNextFileA(h, &fd));
                ::FindClose(h);
            }
            // An album needs a group to live in. With none found, clearing the flag makes the
            // block below switch to the group choice and disable the album controls.
            if (m_wndGroup.GetCount() == 0)
                m_bAlbum = FALSE;
            else
                m_wndGroup.SetCurSel(selected);
            m_wndNameLabel.Create(KemFrwText(20347), label | WS_GROUP, CRect(30, 89, 75, 102), this);
            m_wndNameLabel.SetFont(font, FALSE);
            m_wndName.CreateKem(83, 85, 234, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
            m_wndName.SetLimitText(40);
            if (!m_bGroup) {
                m_wndAlbumRadio.SetCheck(1);
                m_wndGroupRadio.SetCheck(0);
                m_wndGroupRadio.EnableWindow(FALSE);
            }
            if (!m_bAlbum) {
                m_wndGroupRadio.SetCheck(1);
                m_wndAlbumRadio.SetCheck(0);
                m_wndAlbumRadio.EnableWindow(FALSE);
                m_wndGroup.EnableWindow(FALSE);
            }
        }
    } else {
        m_strTitle = KemFrwText(20125);
        SetWindowText(m_strTitle);
        if (haveRoot) {
            m_wndNameLabel.Create(KemFrwText(20347), label | WS_GROUP, CRect(30, 57, 75, 70), this);
            m_wndNameLabel.SetFont(font, FALSE);
            m_wndName.CreateKem(80, 53, 234, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
            // Room for the name behind the parent folder and a backslash;
            // never 0, which would lift the limit.
            int room = MAX_PATH - 1 - m_strCurrent.GetLength() - (EndsWithBackslash(m_strCurrent) ? 0 : 1);
            // With the 7-character parent "C:\Pics" the room is 260 - 1 - 7 - 1 = 251. CheckName
            // still applies its shorter limit to the whole path.
            m_wndName.SetLimitText(room > 0 ? room : 1);
        }
    }
    m_wndOK.CreateKem(KemFrwText(20378), CPoint(186, 123), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(276, 124), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndHelp.CreateKem("", CPoint(5, 126), 20, this, 1000, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex help = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
    if (m_wndName.m_hWnd)
        m_wndName.SetFocus();
    // FALSE tells Windows to keep the focus set just above instead of moving it to the first
    // control.
    return FALSE;
}

void CKemCreateAlbumDlg::Message(const CString& text, const char* caption)
{
    KemMessageBox(this, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// Sets both buttons itself so that exactly one is checked, and enables the group list just for an
// album. A disabled choice is ignored, which keeps the limits set up in OnInitDialog.
void CKemCreateAlbumDlg::OnRadio(UINT id)
{
    CKemRadioButton& chosen = id == 1001 ? m_wndGroupRadio : m_wndAlbumRadio;
    if (!chosen.IsWindowEnabled())
        return;
    m_wndGroupRadio.SetCheck(id == 1001);
    m_wndAlbumRadio.SetCheck(id == 1002);
    if (m_wndGroup.m_hWnd)
        m_wndGroup.EnableWindow(id == 1002);
}

// Tests the name, builds the full path for the current mode, then tests that path. It creates
// nothing. `path` may be filled even on a refusal, so use it only after TRUE.
BOOL CKemCreateAlbumDlg::CheckName(CString name, CString& path)
{
    if (name.IsEmpty()) {
        Message(KemFrwText(10215));
        return FALSE;
    }
    BOOL reserved = FALSE;
    if (!KemIsValidFolderName(name, &reserved)) {
        if (reserved)
            Message(GetSystemErrMsg(ERROR_INVALID_NAME));
        else
            Message(KemFrwText(10126) + "\n" + KemFrwText(20281));
        return FALSE;
    }
    if (m_nMode == 1) {
        if (m_wndAlbumRadio.GetCheck()) {
            CString group;
            int sel = m_wndGroup.GetCurSel();
            if (sel < 0)
                return FALSE;
            m_wndGroup.GetLBText(sel, group);
            path = m_strRoot + "\\" + group + "\\" + name;
        } else {
            path = m_strRoot + "\\" + name;
        }
    } else {
        path = m_strCurrent + (EndsWithBackslash(m_strCurrent) ? "" : "\\") + name;
    }
    // A path of 247 characters passes and one of 248 is refused. The limit on the edit field
    // cannot ensure this, since the parent's length varies.
    if (path.GetLength() >= kMaxPath) {
        Message(GetSystemErrMsg(ERROR_FILENAME_EXCED_RANGE), m_strTitle);
        return FALSE;
    }
    // Refuses just an existing folder. A file of the same name passes here and is caught by
    // KemCreateFolderPath, which fails with ERROR_ALREADY_EXISTS.
    DWORD a = ::GetFileAttributesA(path);
    if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
        CString text;
        text.Format(KemFrwText(10081), (LPCSTR)name);
        Message(text);
        return FALSE;
    }
    return TRUE;
}

void CKemCreateAlbumDlg::OnOK()
{
    CString name, path;
    if (m_wndName.m_hWnd)
        m_wndName.GetWindowText(name);
    if (!m_wndName.m_hWnd || !CheckName(name, path))
        return;
    // Taken before anything is created: it later tells whether the folder is new and may be
    // removed again if setting its type fails.
    DWORD before = ::GetFileAttributesA(path);
    if (!KemCreateFolderPath(path)) {
        Message(GetSystemErrMsg(GetLastError()));
        return;
    }
    if (m_nMode == 1) {
        UINT type = m_wndAlbumRadio.GetCheck() ? KEM_ALBUMTYPE_ALBUM : KEM_ALBUMTYPE_GROUP;
        if (!KemSetAlbumType(path, type)) {
            // A folder without its type is no album: take it back.
            DWORD error = GetLastError();
            if (before == INVALID_FILE_ATTRIBUTES)
                ::RemoveDirectoryA(path);
            // The error was saved before RemoveDirectory could overwrite it. If the failed call
            // left no code, a write fault is reported, because the system text for 0 would
            // announce success.
            Message(GetSystemErrMsg(error ? error : ERROR_WRITE_FAULT));
            return;
        }
    }
    m_strCreated = path;
    EndDialog(IDOK);
}

// Handles the help button, the two radio buttons and F1. OK and Cancel clicks fall through to the
// base class.
LRESULT CKemCreateAlbumDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case 1000:
            KemHelp(m_hWnd, m_nMode == 1 ? 1202 : 1203);
            return 0;
        case 1001:
        case 1002:
            OnRadio(LOWORD(wParam));
            return 0;
        default:
            break;
        }
    }
    if (message == WM_HELP) {
        KemHelp(m_hWnd, m_nMode == 1 ? 1202 : 1203);
        return TRUE;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
