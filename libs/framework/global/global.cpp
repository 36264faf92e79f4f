// The framework's free functions that need no plug-in: paths and drives,
// error texts, the version text, help, the shell file operation, file
// titles, the stored volume and the wait cursor.
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/module.h>
#include <htmlhelp.h>
#include <string.h>
#include <vector>

// Gathers independent helpers for paths, temporary files, web addresses, version text, help, shell
// file operations, titles, volume and the wait cursor. Most report failure through their return
// value. KemIsDriveReady builds on KemPathStripToRoot, and KemCreateTempFileIn on
// KemOpenTempFileIn. Resource strings and folder paths come from other framework calls.
CString GetSystemErrMsg(DWORD code)
{
    CString text;
    KemFormatMessage(text, code);
    return text;
}

// `root` needs room for MAX_PATH characters. It receives the whole path before the form is
// checked, so its content means nothing after a FALSE that follows the copy.
BOOL KemPathStripToRoot(const char* path, char* root)
{
    if (!path || !root || strlen(path) >= MAX_PATH)
        return FALSE;
    strcpy(root, path);
    if (path[0] == '\\' && path[1] == '\\') {
        // \\server\share\ : the text up to the backslash after the share.
        const char* server = path + 2;
        const char* afterServer = strchr(server, '\\');
        if (!afterServer || afterServer == server || afterServer[1] == '\0')
            return FALSE;
        const char* share = afterServer + 1;
        const char* afterShare = strchr(share, '\\');
        if (afterShare) {
            // Cuts after the backslash that follows the share: \\srv\pub\a becomes \\srv\pub\.
            root[afterShare - path + 1] = '\0';
        } else {
            size_t n = strlen(path);
            // The added backslash and terminator need two more places, so a path of 259 characters
            // is refused here.
            if (n + 1 >= MAX_PATH)
                return FALSE;
            root[n] = '\\';
            root[n + 1] = '\0';
        }
        return TRUE;
    }
    if (((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':' &&
        path[2] == '\\') {
        // C:\dir becomes C:\, while C: or C:dir does not get this far.
        root[3] = '\0';
        return TRUE;
    }
    return FALSE;
}

BOOL KemIsDriveReady(CString path)
{
    char root[MAX_PATH];
    if (!KemPathStripToRoot(path, root))
        return FALSE;
    // Both the root's attributes and its volume information must be readable. The second call
    // needs the trailing backslash that KemPathStripToRoot guarantees.
    if (GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    char volume[MAX_PATH + 1], system[MAX_PATH + 1];
    DWORD serial, length, flags;
    return GetVolumeInformationA(root, volume, sizeof volume, &serial, &length, &flags, system, sizeof system);
}

// Leaves an empty, closed file behind, which the caller has to delete.
BOOL KemCreateTempFileIn(const CString& folder, const char* prefix, CString& path)
{
    HANDLE h = KemOpenTempFileIn(folder, prefix, GENERIC_WRITE, path);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    CloseHandle(h);
    return TRUE;
}

HANDLE KemOpenTempFileIn(const CString& folder, const char* prefix, DWORD access, CString& path)
{
    CString base = folder;
    // An empty folder would also pass the backslash test below, since -1 equals 0 - 1, and the
    // file would land in the current directory.
    if (base.IsEmpty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (base.ReverseFind('\\') != base.GetLength() - 1)
        base += "\\";
    CString start = CString(prefix ? prefix : "").Left(3);
    static LONG s_counter = 0;
    // Ticks, process id and counter spread the starting number. The loop then visits each of the
    // 65536 four-digit endings once, wrapping from FFFF to 0000.
    DWORD first = (GetTickCount() ^ (GetCurrentProcessId() << 4)) + (DWORD)InterlockedIncrement(&s_counter);
    for (DWORD i = 0; i < 0x10000; ++i) {
        CString name;
        name.Format("%s%s%04X.tmp", (LPCSTR)base, (LPCSTR)start, (unsigned)((first + i) & 0xFFFF));
        // CREATE_NEW tests and creates the name in one step, so two callers cannot get the same
        // file. Share mode 0 keeps others out until the handle is closed.
        HANDLE h = CreateFileA(name, access, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            path = name;
            return h;
        }
        DWORD error = GetLastError();
        // Only a taken name is worth another try; an error such as a missing folder would repeat
        // for all the names.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

BOOL KemIsWebAddress(const char* address)
{
    if (!address)
        return FALSE;
    size_t skip = _strnicmp(address, "https://", 8) == 0 ? 8 : _strnicmp(address, "http://", 7) == 0 ? 7 : 0;
    if (skip == 0 || address[skip] == '\0')
        return FALSE;
    for (const char* p = address; *p; ++p)
        if ((unsigned char)*p <= ' ' || *p == '"')
            return FALSE;
    return TRUE;
}

BOOL KemGetVersionString(CString& text)
{
    CString version;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(KemFrameworkInstance(), path, MAX_PATH);
    DWORD handle = 0;
    // A return of MAX_PATH means the module path was cut off. Here, as on later failures, the
    // version stays empty and the text is still formatted around it.
    DWORD size = (n > 0 && n < MAX_PATH) ? GetFileVersionInfoSizeA(path, &handle) : 0;
    if (size > 0) {
        std::vector<BYTE> data(size);
        struct Translation {
            WORD language, codePage;
        }* translation = nullptr;
        UINT bytes = 0;
        if (GetFileVersionInfoA(path, 0, size, data.data()) &&
            VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", (void**)&translation, &bytes) &&
            bytes >= sizeof(Translation)) {
            char query[64];
            wsprintfA(query, "\\StringFileInfo\\%04x%04x\\FileVersion", translation->language,
                      translation->codePage);
            // `value` points into `data`, so the text is copied into `version` before the buffer
            // goes.
            char* value = nullptr;
            if (VerQueryValueA(data.data(), query, (void**)&value, &bytes) && value)
                version = value;
        }
    }
    CString format;
    KemGetString(20005, format);
    text.Format(format, (LPCSTR)version);
    return TRUE;
}

HWND KemHelp(HWND, DWORD contextId)
{
    CString folder, name;
    KemGetFolderPath(KEM_FOLDER_INSTALL, folder);
    KemGetString(30103, name);
    CString file = folder + "\\" + name;
    // The help viewer is loaded on first use only.
    typedef HWND(WINAPI * HtmlHelpProc)(HWND, LPCSTR, UINT, DWORD_PTR);
    // The lookup runs once and its result is kept, including a failure: if the viewer cannot be
    // loaded, later calls return null as well.
    static HtmlHelpProc htmlHelp = [] {
        HMODULE viewer = LoadLibraryA("hhctrl.ocx");
        return viewer ? (HtmlHelpProc)(void*)GetProcAddress(viewer, "HtmlHelpA") : nullptr;
    }();
    if (!htmlHelp)
        return nullptr;
    return htmlHelp(nullptr, file, HH_HELP_CONTEXT, contextId);
}

namespace {

bool AnyReadOnly(const char* names)
{
    // The names follow one another, each with its own terminator, and an empty name ends the list.
    // A null list counts as having no read-only file.
    for (const char* p = names; p && *p; p += strlen(p) + 1) {
        DWORD attr = GetFileAttributesA(p);
        if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY) &&
            (attr & FILE_ATTRIBUTE_READONLY))
            return true;
    }
    return false;
}

}  // namespace

int KemSHFileOperation(SHFILEOPSTRUCTA* operation)
{
    if (!operation)
        return ERROR_INVALID_PARAMETER;
    // Move, delete and rename replace the caller's flags; copy keeps them. For delete and rename,
    // a read-only file among the sources leaves out FOF_NOCONFIRMATION, so the shell can still
    // ask.
    switch (operation->wFunc) {
    case FO_MOVE:
        operation->fFlags = FOF_ALLOWUNDO;
        break;
    case FO_COPY:
        break;
    case FO_DELETE:
    case FO_RENAME:
        operation->fFlags = AnyReadOnly(operation->pFrom) ? FOF_ALLOWUNDO | FOF_SILENT
                                                          : FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
        break;
    }
    return SHFileOperationA(operation);
}

BOOL KemIsValidFileTitle(CString* title)
{
    if (!title)
        return FALSE;
    // The trimmed text is written back even when the title is then refused. One pair of enclosing
    // quotes is removed, so " My mix " in quotes becomes My mix, and a bare pair of quotes becomes
    // empty and fails.
    CString text = *title;
    text.Trim();
    if (text.GetLength() > 1 && text[0] == '"' && text[text.GetLength() - 1] == '"') {
        text = text.Mid(1, text.GetLength() - 2);
        text.Trim();
    }
    *title = text;
    if (text.IsEmpty())
        return FALSE;
    if (text.FindOneOf("?\"/\\<>*|:") >= 0)
        return FALSE;
    return text.GetLength() <= 60;
}

// Gives 100 when no volume has been stored.
int KemGetSoundVolumeLevel()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    DWORD volume = 100;
    if (!KemGetRegValue(HKEY_CURRENT_USER, key, "Volume", &volume))
        return 100;
    return (int)volume;
}

CKemWaitCursor::CKemWaitCursor()
{
    AfxWaitCursor(1);
}

// Discards the keys and mouse input that piled up during the wait, so they do not act on the
// window afterwards. Other messages are dispatched, which means window procedures can run inside
// this destructor.
CKemWaitCursor::~CKemWaitCursor()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message is posted again, because removing it here would hide it from the main
        // message loop.
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        bool key = msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST;
        bool mouse = msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSEWHEEL;
        if (key || mouse)
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    AfxWaitCursor(-1);
}
