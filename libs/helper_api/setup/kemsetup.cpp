// Installs the program folder it lies in, as an installer would:
// - HKLM "Software\NORVANE\Lumetra Duvuzo 4": "id" (the installation's
//   identifier) and "lang" (the glossary language), below "Setting" the
//   installation folder "Path" and the maker's web page "WebPage", in both
//   registry views;
// - the user's data folder with "lm.ini" (album storage root: the data
//   folder) unless it exists, and the album and calendar roots;
// - the default album tree "Album" in the installation folder (a group
//   with one album), which a user's first start copies to the album root.
// Usage: kemsetup [--id TEXT] [--lang NAME] [--web ADDRESS]
#include <classlib/core.h>
#include <kemlwapi.h>
#include <kemuifrw/albummodel.h>
#include <stdio.h>
#include <string.h>

namespace {

const char kDefaultId[] = "LD4-DEV-0001";
const char kDefaultLang[] = "ENU";
const char kDefaultWeb[] = "https://www.norvane.example/lumetra/";
// The default album tree: folders below "<install>\Album" and their types.
const struct {
    const char* path;
    UINT type;
} kDefaultAlbums[] = {
    {"Photos", KEM_ALBUMTYPE_GROUP},
    {"Photos\\My First Album", KEM_ALBUMTYPE_ALBUM},
};

bool WriteString(REGSAM view, const char* key, const char* name, const char* value)
{
    HKEY hkey;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_SET_VALUE | view,
                        nullptr, &hkey, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = RegSetValueExA(hkey, name, 0, REG_SZ, (const BYTE*)value,
                             (DWORD)strlen(value) + 1);
    RegCloseKey(hkey);
    return rc == ERROR_SUCCESS;
}

bool MakeFolder(int code)
{
    CString path;
    if (!KemGetFolderPath(code, path))
        return false;
    path += "\\";
    for (int i = path.Find('\\', 3); i >= 0; i = path.Find('\\', i + 1))
        CreateDirectoryA(path.Left(i), nullptr);
    DWORD attr = GetFileAttributesA(path);
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

int main(int argc, char** argv)
{
    const char* id = kDefaultId;
    const char* lang = kDefaultLang;
    const char* web = kDefaultWeb;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--id"))
            id = argv[i + 1];
        else if (!strcmp(argv[i], "--lang"))
            lang = argv[i + 1];
        else if (!strcmp(argv[i], "--web"))
            web = argv[i + 1];
        else {
            fprintf(stderr, "kemsetup: unknown option %s\n", argv[i]);
            return 2;
        }
    }

    CString program;
    if (!KemGetFolderPath(KEM_FOLDER_PROGRAM, program)) {
        fprintf(stderr, "kemsetup: the program folder is not known\n");
        return 1;
    }
    const char* setting = KEM_REGISTRY_KEY "\\" KEM_REGISTRY_SETTING;
    bool ok = true;
    for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
        ok = WriteString(view, KEM_REGISTRY_KEY, "id", id) &&
             WriteString(view, KEM_REGISTRY_KEY, "lang", lang) &&
             WriteString(view, setting, "Path", program) &&
             WriteString(view, setting, "WebPage", web) && ok;
    }
    if (!ok) {
        fprintf(stderr, "kemsetup: cannot write the installation key (error %lu)\n",
                GetLastError());
        return 1;
    }

    CString data;
    if (!KemGetFolderPath(KEM_FOLDER_DATA, data)) {
        fprintf(stderr, "kemsetup: cannot create the data folder\n");
        return 1;
    }
    CString ini = data + "\\" KEM_SETTINGS_FILE;
    if (GetFileAttributesA(ini) == INVALID_FILE_ATTRIBUTES) {
        WritePrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_MIGRATE, "0", ini);
        WritePrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_ROOTPATH, "", ini);
    }
    if (!MakeFolder(KEM_FOLDER_ALBUMS) || !MakeFolder(KEM_FOLDER_CALENDAR)) {
        fprintf(stderr, "kemsetup: cannot create the album folders\n");
        return 1;
    }
    CString install;
    if (!KemGetFolderPath(KEM_FOLDER_INSTALL, install)) {
        fprintf(stderr, "kemsetup: the installation folder is not known\n");
        return 1;
    }
    CreateDirectoryA(install + "\\Album", nullptr);
    for (const auto& a : kDefaultAlbums) {
        CString folder = install + "\\Album\\" + a.path;
        CreateDirectoryA(folder, nullptr);
        if (KemGetAlbumType(folder) != a.type && !KemSetAlbumType(folder, a.type)) {
            fprintf(stderr, "kemsetup: cannot write the default album %s (error %lu)\n", a.path, GetLastError());
            return 1;
        }
    }
    return 0;
}
