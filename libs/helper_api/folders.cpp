// Folders of the installation and of the user, by folder code.
//
//   program         the folder of the running program
//   install         HKLM key\Setting "Path", else the program folder
//   materials, print templates, overlay templates
//                   "Materials", "Templates" and "Overlay" in the install folder
//   data            "Lumetra Duvuzo" in the user's documents
//   album root      "lm.ini" [Album] RootPath when Migrate is nonzero, else data
//   albums          "Album" in the album root
//   calendar        "Calendar" in the album root
//   current album   HKCU key\Album "CurrentAlbum", else the albums folder
//   current folder  HKCU key\Album "CurrentFolder", else the user's pictures
//   work            "Lumetra Duvuzo 4\" in the temporary folder
//   web page        HKLM key\Setting "WebPage"
#include <classlib/core.h>
#include <kemlwapi.h>
#include <shlobj.h>

namespace {

// Double-byte aware: a trail byte 0x5C is no backslash.
CString WithoutTrailingBackslash(CString path)
{
    for (;;) {
        LPCSTR s = path;
        int last = -1;
        for (LPCSTR p = s; *p; p = AfxCharNext(p))
            last = (int)(p - s);
        if (last < 0 || last != path.GetLength() - 1 || s[last] != '\\')
            return path;
        path = path.Left(last);
    }
}

bool ShellFolder(int csidl, CString& path)
{
    char buf[MAX_PATH];
    if (FAILED(SHGetFolderPathA(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, buf)))
        return false;
    path = WithoutTrailingBackslash(buf);
    return !path.IsEmpty();
}

// Creates the folder and every missing level above it.
bool MakeFolder(const CString& path)
{
    if (path.IsEmpty())
        return false;
    DWORD attr = GetFileAttributesA(path);
    if (attr != INVALID_FILE_ATTRIBUTES)
        return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    int slash = path.ReverseFind('\\');
    if (slash > 0 && !MakeFolder(path.Left(slash)))
        return false;
    return CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool ProgramFolder(CString& path)
{
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    path = buf;
    int slash = path.ReverseFind('\\');
    if (slash < 0)
        return false;
    path = path.Left(slash);
    return true;
}

bool Setting(const char* name, CString& value)
{
    CString text;
    if (!KemGetRegValue(HKEY_LOCAL_MACHINE, KEM_REGISTRY_KEY "\\" KEM_REGISTRY_SETTING,
                        name, text) || text.IsEmpty())
        return false;
    value = text;
    return true;
}

bool InstallFolder(CString& path)
{
    CString setting;
    if (Setting("Path", setting)) {
        path = WithoutTrailingBackslash(setting);
        return true;
    }
    return ProgramFolder(path);
}

bool DataFolder(CString& path)
{
    CString docs;
    if (!ShellFolder(CSIDL_PERSONAL, docs))
        return false;
    path = docs + "\\Lumetra Duvuzo";
    return MakeFolder(path);
}

bool AlbumRoot(CString& path)
{
    CString data;
    if (!DataFolder(data))
        return false;
    CString ini = data + "\\" KEM_SETTINGS_FILE;
    if (GetPrivateProfileIntA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_MIGRATE, 0, ini) != 0) {
        char root[MAX_PATH + 1] = "";
        GetPrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_ROOTPATH, "", root,
                                 sizeof(root), ini);
        CString chosen = WithoutTrailingBackslash(root);
        if (!chosen.IsEmpty()) {
            path = chosen;
            return true;
        }
    }
    path = data;
    return true;
}

bool CurrentChoice(const char* name, CString& path)
{
    CString value;
    if (!KemGetRegValue(HKEY_CURRENT_USER, KEM_REGISTRY_KEY "\\Album", name, value) ||
        value.IsEmpty())
        return false;
    path = value;
    return true;
}

bool WorkFolder(CString& path)
{
    char temp[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, temp);
    if (n == 0 || n >= MAX_PATH)
        return false;
    CString folder = WithoutTrailingBackslash(temp) + "\\Lumetra Duvuzo 4";
    if (!MakeFolder(folder))
        return false;
    path = folder + "\\";
    return true;
}

bool Below(bool (*base)(CString&), const char* name, CString& path)
{
    CString folder;
    if (!base(folder))
        return false;
    path = folder + "\\" + name;
    return true;
}

} // namespace

int KemGetFolderPath(int code, CString& path)
{
    CString result;
    bool ok = false;
    switch (code) {
    case KEM_FOLDER_INSTALL:            ok = InstallFolder(result); break;
    case KEM_FOLDER_DATA:               ok = DataFolder(result); break;
    case KEM_FOLDER_ALBUMS:             ok = Below(AlbumRoot, "Album", result); break;
    case KEM_FOLDER_MATERIALS:          ok = Below(InstallFolder, "Materials", result); break;
    case KEM_FOLDER_PRINT_TEMPLATES:    ok = Below(InstallFolder, "Templates", result); break;
    case KEM_FOLDER_OVERLAY_TEMPLATES:  ok = Below(InstallFolder, "Overlay", result); break;
    case KEM_FOLDER_CURRENT_ALBUM:
        ok = CurrentChoice("CurrentAlbum", result) || Below(AlbumRoot, "Album", result);
        break;
    case KEM_FOLDER_CALENDAR:           ok = Below(AlbumRoot, "Calendar", result); break;
    case KEM_FOLDER_REGISTRY_KEY:       result = KEM_REGISTRY_KEY; ok = true; break;
    case KEM_FOLDER_WEB_PAGE:           ok = Setting("WebPage", result); break;
    case KEM_FOLDER_WORK:               ok = WorkFolder(result); break;
    case KEM_FOLDER_CURRENT_FOLDER:
        ok = CurrentChoice("CurrentFolder", result) || ShellFolder(CSIDL_MYPICTURES, result) ||
             ShellFolder(CSIDL_PERSONAL, result);
        break;
    case KEM_FOLDER_PROGRAM:            ok = ProgramFolder(result); break;
    case KEM_FOLDER_ALBUM_ROOT:         ok = AlbumRoot(result); break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        break;
    }
    if (ok)
        path = result;
    return ok;
}
