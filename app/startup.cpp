// The steps of the start that do not need the launcher: the single
// instance, the required outside files, the movie toolbox, the function
// plug-in manager, the work folder and the command line.
#include "launcher.h"
#include <kemlwapi.h>
#include <kemmovie.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The outside files the program needs, below its own folder.
const char* const kNecessaryFiles[] = {
    "EPPIM2.DLL", "EpExifUtil.dll", "EpTiffUtil.dll", "Plugins\\speechcore.dll", "Plugins\\ijl15.dll",
    "Plugins\\camlink.dll",
};

CString RegistryKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

// The folder without its trailing backslash, upper-cased for comparing.
CString Comparable(CString path)
{
    // Stopping at three characters keeps a drive root whole: "C:\" stays as it is, while
    // "C:\Work\" becomes "C:\Work".
    while (path.GetLength() > 3 && path[path.GetLength() - 1] == '\\')
        path = path.Left(path.GetLength() - 1);
    path.MakeUpper();
    return path;
}

// `inner` lies strictly below `outer`.
bool StrictlyInside(const CString& inner, const CString& outer)
{
    CString a = Comparable(inner), b = Comparable(outer);
    // An empty outer folder would match anything, since strncmp over zero characters gives 0. The
    // length test leaves room for a backslash and one more character.
    if (b.IsEmpty() || a.GetLength() <= b.GetLength() + 1)
        return false;
    // The backslash after the prefix tells a subfolder from a sibling: "C:\TEMP2\X" begins with
    // "C:\TEMP" but has '2' at index 7.
    return strncmp(a, b, b.GetLength()) == 0 && a[b.GetLength()] == '\\';
}

bool SameOrInside(const CString& inner, const CString& outer)
{
    return Comparable(inner) == Comparable(outer) || StrictlyInside(inner, outer);
}

}  // namespace

std::vector<std::string> MissingNecessaryFiles(const char* programFolder)
{
    std::vector<std::string> missing;
    for (const char* name : kNecessaryFiles) {
        CString path = CString(programFolder) + "\\" + name;
        // Access 0 asks for no reading, so this is a test of presence. A folder of that name
        // counts as missing, because CreateFileA opens folders only with
        // FILE_FLAG_BACKUP_SEMANTICS.
        HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            missing.push_back(name);
        else
            CloseHandle(file);
    }
    return missing;
}

// TRUE means the start may go on: nothing is missing, or the user pressed OK on the list. Cancel
// gives FALSE.
BOOL CheckNecessaryFiles()
{
    CString program;
    KemGetFolderPath(KEM_FOLDER_PROGRAM, program);
    std::vector<std::string> missing = MissingNecessaryFiles(program);
    if (missing.empty())
        return TRUE;
    CString text = "Necessary files weren't found.\n\n";
    for (const std::string& name : missing)
        text += CString(name.c_str()) + "\n";
    return KemMessageBox(nullptr, text, nullptr, MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK;
}

// TRUE means another instance runs, and *mutex stays null. On FALSE the caller gets the handle and
// must keep it open, because the named mutex vanishes with its last handle.
BOOL CheckSingleInstance(HANDLE* mutex)
{
    *mutex = nullptr;
    HANDLE running = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, LAUNCHER_MUTEX_NAME);
    if (running) {
        CloseHandle(running);
        ::PostMessageA(HWND_BROADCAST, WM_KEM_FIND_FOREGROUND_WINDOW, 0, 0);
        return TRUE;
    }
    *mutex = CreateMutexA(nullptr, FALSE, LAUNCHER_MUTEX_NAME);
    return FALSE;
}

BOOL CheckQuickTimeVersion(BOOL terminate)
{
    KemMovieErr err = KemMovieInitialize();
    if (LOWORD(err) != 0)
        return FALSE;
    // The comparison is signed, so a version value with its top bit set also fails.
    if ((LONG)KemMovieGetVersion() < 0x04000000) {
        KemMovieTerminate();
        return FALSE;
    }
    // With terminate FALSE a success leaves the toolbox initialized, and the caller has to end it.
    if (terminate)
        KemMovieTerminate();
    return TRUE;
}

CFunctionPlgMgr* CreateFunctionPlgMgr()
{
    auto* manager = new CFunctionPlgMgr;
    PLGFNC_CLIENTMGRPTR managers = {nullptr, manager, nullptr, nullptr};
    PLGFNC_CLIENTFUNCPTR functions = {nullptr, nullptr};
    manager->InitManager(&managers, &functions, PLG_PREFIX_FUNCTION);
    return manager;
}

bool IsDeletableWorkFolder(const CString& workPath)
{
    int n = workPath.GetLength();
    // The closing backslash is required because DeleteWorkFolder cuts off the last character
    // without looking at it.
    if (n < 4 || n >= MAX_PATH || workPath[n - 1] != '\\')
        return false;
    char root[MAX_PATH];
    if (!KemPathStripToRoot(workPath, root) || Comparable(root) == Comparable(workPath))
        return false;
    // The folder tests compare text only, so "C:\Temp\..\Other\" would pass as lying inside
    // "C:\Temp".
    if (workPath.Find("\\..") >= 0 || workPath.Find("\\.\\") >= 0)
        return false;
    char temp[MAX_PATH];
    DWORD t = GetTempPathA(MAX_PATH, temp);
    CString data;
    bool dataKnown = KemGetFolderPath(KEM_FOLDER_DATA, data) && !data.IsEmpty();
    // GetTempPathA returns 0 on failure and the needed size when the buffer is too small, so temp
    // is used only for lengths between the two.
    bool inside = (t > 0 && t < MAX_PATH && StrictlyInside(workPath, temp)) || (dataKnown && StrictlyInside(workPath, data));
    if (!inside)
        return false;
    // Nothing the program keeps may lie in it.
    for (int code : {KEM_FOLDER_INSTALL, KEM_FOLDER_PROGRAM, KEM_FOLDER_DATA, KEM_FOLDER_ALBUM_ROOT}) {
        CString folder;
        if (KemGetFolderPath(code, folder) && !folder.IsEmpty() && SameOrInside(folder, workPath))
            return false;
    }
    return true;
}

// Returns -1 when the folder is unknown or refused, 0 when it is already gone, and otherwise the
// result of SHFileOperationA, where 0 is success.
int DeleteWorkFolder()
{
    CString work;
    if (!KemGetFolderPath(KEM_FOLDER_WORK, work) || !IsDeletableWorkFolder(work))
        return -1;
    CString folder = work.Left(work.GetLength() - 1);
    if (GetFileAttributesA(folder) == INVALID_FILE_ATTRIBUTES)
        return 0;
    // pFrom is a list of strings closed by an extra null. A folder of 10 characters gets 12 zeroed
    // bytes, which leaves both terminators after the copy.
    std::vector<char> from(folder.GetLength() + 2, '\0');
    memcpy(from.data(), (LPCSTR)folder, folder.GetLength());
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.data();
    // Without FOF_ALLOWUNDO the files are deleted for good and do not go to the recycle bin.
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION;
    return SHFileOperationA(&op);
}

bool IsWebAddress(const char* address)
{
    return KemIsWebAddress(address) != FALSE;
}

void CLauncherCommandLineInfo::ParseParam(const char* pszParam, BOOL, BOOL bLast)
{
    // Only the last argument counts, and a switch is not told apart from a path.
    if (!bLast || !pszParam || strlen(pszParam) >= MAX_PATH)
        return;
    if (GetFileAttributesA(pszParam) == INVALID_FILE_ATTRIBUTES)
        return;   // names nothing that exists: nothing is scheduled
    char drive[_MAX_DRIVE], dir[_MAX_DIR], fname[_MAX_FNAME], ext[_MAX_EXT];
    _splitpath(pszParam, drive, dir, fname, ext);
    CString key = RegistryKey();
    CString album = key + "\\Album";
    KemSetRegValue(HKEY_CURRENT_USER, album, "BrowseOrView", (DWORD)1);
    KemSetRegValue(HKEY_CURRENT_USER, album, "AlbumType", (DWORD)1);
    // "C:\Pics\a.jpg" is stored as the folder "C:\Pics\" and the file "a.jpg".
    KemSetRegValue(HKEY_CURRENT_USER, album, "CurrentFolder", CString(drive) + dir);
    KemSetRegValue(HKEY_CURRENT_USER, album, "SelectFile", CString(fname) + ext);
    // Written last, so the album values are in place once the command is scheduled.
    KemSetRegValue(HKEY_CURRENT_USER, key, "RunOnce", (DWORD)LAUNCHER_ID_BROWSE);
}
