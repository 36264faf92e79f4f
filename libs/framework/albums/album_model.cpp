// The album tree's folder rules: the browsing values in the registry, the
// order of names, where a path lies in the tree, the calendar's year, month
// and day folders, the media test that marks a calendar day, and the
// CF_HDROP lists in which album folders travel.
#include <kemuifrw/albummodel.h>
#include "album_info.h"
#include <kemlwapi.h>
#include <plghub1.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include <algorithm>

namespace {

// The four value functions below share this key. The fallback also covers an empty result, since
// "\\Album" appended to nothing would name a different key.
CString AlbumKey()
{
    CString key;
    if (!KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key) || key.IsEmpty())
        key = KEM_REGISTRY_KEY;
    return key + "\\Album";
}

// Matches exactly "." and "..", so the folder walks neither take the parent for its own child nor
// climb out of it. A name such as "..." or ".x" passes as an ordinary folder.
bool IsDots(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace

BOOL KemGetAlbumValue(LPCSTR name, CString& value)
{
    return KemGetRegValue(HKEY_CURRENT_USER, AlbumKey(), name, value);
}

BOOL KemGetAlbumValue(LPCSTR name, DWORD* value)
{
    return KemGetRegValue(HKEY_CURRENT_USER, AlbumKey(), name, value);
}

BOOL KemSetAlbumValue(LPCSTR name, LPCSTR value)
{
    return KemSetRegValue(HKEY_CURRENT_USER, AlbumKey(), name, value);
}

BOOL KemSetAlbumValue(LPCSTR name, DWORD value)
{
    return KemSetRegValue(HKEY_CURRENT_USER, AlbumKey(), name, value);
}

int KemCompareAlbumNames(LPCSTR a, LPCSTR b)
{
    // CompareStringA gives 1, 2 or 3 for less, equal and greater, so taking off CSTR_EQUAL (2)
    // leaves the usual -1, 0 or 1. Its 0 means failure, and lstrcmpiA then decides.
    int r = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, -1, b, -1);
    return r ? r - CSTR_EQUAL : lstrcmpiA(a, b);
}

// Opens the information file of each direct subfolder to compare types, so the cost grows with the
// number of subfolders. A folder without such a file has type 0 and is listed when 0 is asked for.
// No match still gives TRUE with an empty list; FALSE means that the parent could not be walked.
BOOL KemListAlbumFolders(const CString& parent, UINT type, CStringArray& names)
{
    names.RemoveAll();
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(parent + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    std::vector<std::string> found;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDots(fd.cFileName))
            continue;
        if (KemGetAlbumType(parent + "\\" + fd.cFileName) == type)
            found.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
        return KemCompareAlbumNames(a.c_str(), b.c_str()) < 0;
    });
    for (const std::string& s : found)
        names.Add(s.c_str());
    return TRUE;
}

// Works on the text of the path alone and never looks at the disk. nKind ends as 0 outside both
// trees, 1 in the album tree and 2 in the calendar; the album root is tried first.
void KemFindAlbumPlace(const CString& path, const CString& albumRoot, const CString& calendarRoot,
                       tagKemAlbumPlace* place)
{
    place->nKind = 0;
    place->strGroup.Empty();
    place->strAlbum.Empty();
    place->nYear = place->nMonth = place->nDay = 0;
    // The separator test keeps "C:\\Albums2" from counting as below "C:\\Albums". The length test
    // comes before path[n], and the root itself is not below itself.
    auto below = [&](const CString& root) {
        int n = root.GetLength();
        return n > 0 && path.GetLength() > n && path[n] == '\\' &&
               _strnicmp(path, root, n) == 0;
    };
    // Call only when below(root) holds, because it skips the root's length and one separator
    // unseen. Empty parts are dropped, so doubled or trailing backslashes do not shift the group
    // and album positions.
    auto components = [&](const CString& root, std::vector<CString>& parts) {
        CString rest = path.Mid(root.GetLength() + 1);
        int start = 0;
        while (start <= rest.GetLength()) {
            int slash = rest.Find('\\', start);
            int end = slash < 0 ? rest.GetLength() : slash;
            if (end > start)
                parts.push_back(rest.Mid(start, end - start));
            if (slash < 0)
                break;
            start = slash + 1;
        }
    };
    std::vector<CString> parts;
    if (below(albumRoot)) {
        components(albumRoot, parts);
        // The album root written with a trailing backslash passes below() but has no parts, and so
        // keeps nKind 0.
        if (parts.empty())
            return;
        place->nKind = 1;
        place->strGroup = parts[0];
        if (parts.size() > 1)
            place->strAlbum = parts[1];
    } else if (below(calendarRoot) || path.CompareNoCase(calendarRoot) == 0) {
        place->nKind = 2;
        // The calendar root itself is nKind 2 with all three numbers 0.
        if (path.GetLength() > calendarRoot.GetLength())
            components(calendarRoot, parts);
        // Filling stops at the first part without a positive number, so a month is never set
        // without its year. Below the root, "2024\\05\\17 Trip" gives 2024, 5 and 17, while
        // "2024\\misc\\17" gives only the year. Parts after the third are ignored.
        int* fields[3] = {&place->nYear, &place->nMonth, &place->nDay};
        for (size_t i = 0; i < parts.size() && i < 3; ++i) {
            int n = AlbumLeadingNumber(parts[i]);
            if (n <= 0)
                break;
            *fields[i] = n;
        }
    }
}

CString KemCalendarDayPath(const CString& calendarRoot, int year, int month, int day)
{
    CString path;
    // 2024, 5, 7 becomes "\\2024\\05\\07" below the root, the names MakeCalendarAlbum gives new
    // folders. Nothing is checked on the disk; an existing "05 May" is found only through
    // KemFindCalendarDay.
    path.Format("%s\\%d\\%.2d\\%.2d", (LPCSTR)calendarRoot, year, month, day);
    return path;
}

BOOL KemFindNumberedFolder(const CString& parent, int number, CString& folder)
{
    // The name this library gives a number's folder answers without a walk
    // of the parent (a dated import asks for the same year and month for
    // every new day).
    if (number >= 0) {
        CString name;
        // The precision is a minimum, so one format serves every level: 5 gives "05" and 2024
        // stays "2024".
        name.Format("%s\\%.2d", (LPCSTR)parent, number);
        DWORD a = GetFileAttributesA(name);
        if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) {
            folder = name;
            return TRUE;
        }
    }
    // The walk catches other spellings, such as "5" or "05 May" for 5. If several folders carry
    // the number, the first one enumerated wins.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(parent + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL found = FALSE;
    do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(fd.cFileName) &&
            AlbumLeadingNumber(fd.cFileName) == number) {
            folder = parent + "\\" + fd.cFileName;
            found = TRUE;
        }
    } while (!found && FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

BOOL KemFindCalendarDay(const CString& calendarRoot, int year, int month, int day, CString& folder)
{
    CString y, m;
    // The order matters: each search fills the parent of the next, and && stops at the first
    // missing level. Nothing is created here.
    return KemFindNumberedFolder(calendarRoot, year, y) && KemFindNumberedFolder(y, month, m) &&
           KemFindNumberedFolder(m, day, folder);
}

namespace {

// Goes down year, month and day, reusing a numbered folder or making one, and sets the type at
// each level. `folder` is written only when all three succeed; levels already made stay after a
// failure.
BOOL MakeCalendarAlbum(const CString& calendarRoot, int year, int month, int day, CString& folder,
                       tagKemCalendarRun* run, BOOL* madeDay)
{
    const int numbers[3] = {year, month, day};
    // The month's key includes its year, 2024 and 5 giving 202405, so May of another year has its
    // own entry. Days are not remembered.
    const long keys[2] = {year, year * 100L + month};
    const char* formats[3] = {"%d", "%.2d", "%.2d"};
    const UINT types[3] = {KEM_ALBUMTYPE_GROUP, KEM_ALBUMTYPE_GROUP, KEM_ALBUMTYPE_ALBUM};
    CString at = calendarRoot;
    bool parentMade = false;
    for (int i = 0; i < 3; ++i) {
        const tagKemCalendarRun::Folder* known = nullptr;
        if (run && i < 2)
            for (const auto& f : run->folders)
                if (f.nKey == keys[i])
                    known = &f;
        if (known) {
            // A remembered folder is taken without looking at the disk or setting its type again.
            // If it has been removed since, a later step fails, which is why the caller tries
            // again with an empty run.
            at = known->strPath;
            parentMade = known->bMade != FALSE;
            continue;
        }
        CString next;
        bool made = false;
        // A folder just made holds no other folder of the number: no walk.
        if (parentMade || !KemFindNumberedFolder(at, numbers[i], next)) {
            CString name;
            name.Format(formats[i], numbers[i]);
            next = at + "\\" + name;
            made = CreateDirectoryA(next, nullptr) != 0;
            // An existing name is expected here: parentMade skips the search, and an earlier call
            // of the run may have made the same day. `made` then stays false, and the type goes
            // through KemSetAlbumType, which checks the file already there.
            if (!made && GetLastError() != ERROR_ALREADY_EXISTS)
                return FALSE;
        }
        if (!(made ? KemSetNewFolderAlbumType(next, types[i]) : KemSetAlbumType(next, types[i])))
            return FALSE;
        // Remembered only after the type was set, so a later call may skip both steps.
        if (run && i < 2)
            run->folders.push_back({keys[i], next, made ? TRUE : FALSE});
        if (i == 2 && madeDay)
            *madeDay = made ? TRUE : FALSE;
        at = next;
        parentMade = made;
    }
    folder = at;
    return TRUE;
}

} // namespace

BOOL KemCreateCalendarAlbum(const CString& calendarRoot, int year, int month, int day, CString& folder)
{
    return KemCreateCalendarAlbum(calendarRoot, year, month, day, folder, nullptr, nullptr);
}

BOOL KemCreateCalendarAlbum(const CString& calendarRoot, int year, int month, int day, CString& folder,
                            tagKemCalendarRun* run, BOOL* madeDay)
{
    // Set before the checks, so that a refused date also leaves a defined value.
    if (madeDay)
        *madeDay = FALSE;
    if (calendarRoot.IsEmpty() || year < KEM_CALENDAR_FIRST_YEAR || year > KEM_CALENDAR_LAST_YEAR ||
        month < 1 || month > 12 || day < 1 || day > 31) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 29 February passes for 2024 and 2000 but not for 2023 or 1900. The month was checked above,
    // so the index into lengths stays within 0 to 11.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > lengths[month - 1] + (month == 2 && leap ? 1 : 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (MakeCalendarAlbum(calendarRoot, year, month, day, folder, run, madeDay))
        return TRUE;
    // What the run knew may be gone (a folder removed meanwhile): once more
    // from the calendar's root.
    if (!run || run->folders.empty())
        return FALSE;
    // The failed attempt may itself have added entries; they go too, so the second attempt
    // searches every level on the disk.
    run->folders.clear();
    return MakeCalendarAlbum(calendarRoot, year, month, day, folder, run, madeDay);
}

// Gives 1 at the first supported file, 0 when there is none or the folder cannot be read, and -1
// when the import manager was not to be had and the question stays open.
int KemFolderHasMedia(const CString& folder, DWORD waitMs)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(folder + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    CPlgSupervisor* sv = nullptr;
    CMediaImportPlgMgr* imp = nullptr;
    int result = 0;
    do {
        const DWORD skip = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
        // The album information file is hidden and so is passed over here; a folder holding
        // nothing else gives 0 without asking for the plug-ins.
        if (fd.dwFileAttributes & skip)
            continue;
        // Fetched at the first candidate file and kept for the rest of the walk, so waitMs is
        // spent at most once per folder.
        if (!sv) {
            sv = CPlgSupervisor::GetInstance();
            imp = sv ? sv->GetMediaImportPlgMgrPtr(waitMs) : nullptr;
            if (!imp) {
                result = -1;
                break;
            }
        }
        if (imp->IsSupported(7, folder + "\\" + fd.cFileName, nullptr, 0)) {
            result = 1;
            break;
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    if (sv)
        sv->Release();
    return result;
}

int KemIsCalendarAlbum(const CString& folder, DWORD waitMs)
{
    // Reading the type is the cheap test, so folders of another type cost neither a walk nor a
    // wait for the plug-ins.
    if (KemGetAlbumType(folder) != KEM_ALBUMTYPE_ALBUM)
        return 0;
    return KemFolderHasMedia(folder, waitMs);
}

// `days` is indexed by the day itself, and days[0] stays 0. A missing year or month is a complete
// answer, TRUE with no marks. FALSE means the import manager was not available; marks made until
// then remain.
BOOL KemMarkCalendarDays(const CString& calendarRoot, int year, int month, int days[32], DWORD waitMs)
{
    for (int i = 0; i < 32; ++i)
        days[i] = 0;
    CString y, m;
    if (!KemFindNumberedFolder(calendarRoot, year, y) || !KemFindNumberedFolder(y, month, m))
        return TRUE;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(m + "\\*", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return TRUE;
    BOOL ready = TRUE;
    do {
        int day = AlbumLeadingNumber(fd.cFileName);
        // "." and ".." drop out here, as their leading number is -1. A day already marked is not
        // tested again, but one that gave 0 is, so "17" without media does not hide "17 Trip" with
        // some.
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || day < 1 || day > 31 || days[day])
            continue;
        int has = KemIsCalendarAlbum(m + "\\" + fd.cFileName, waitMs);
        if (has < 0) {
            ready = FALSE;
            break;
        }
        days[day] = has;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return ready;
}

HGLOBAL KemBuildHDrop(const CStringArray& paths)
{
    std::vector<std::wstring> wide;
    // Starts at 1 for the extra null that closes the list. Paths of 10 and 12 characters need 1 +
    // 11 + 13 = 25.
    size_t chars = 1;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        const CString& p = paths[i];
        int n = MultiByteToWideChar(CP_ACP, 0, p, p.GetLength(), nullptr, 0);
        std::wstring w((size_t)n, L'\0');
        if (n)
            MultiByteToWideChar(CP_ACP, 0, p, p.GetLength(), &w[0], n);
        chars += w.size() + 1;
        wide.push_back(w);
    }
    // Zero-filling supplies the null after each name and the closing one, since the loop below
    // copies the characters alone.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT,
                                sizeof(DROPFILES) + chars * sizeof(WCHAR));
    if (!block)
        return nullptr;
    DROPFILES* df = (DROPFILES*)GlobalLock(block);
    df->pFiles = sizeof(DROPFILES);
    df->fWide = TRUE;
    WCHAR* at = (WCHAR*)((BYTE*)df + sizeof(DROPFILES));
    for (const std::wstring& w : wide) {
        memcpy(at, w.c_str(), w.size() * sizeof(WCHAR));
        at += w.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

// Appends to `paths` without clearing it, and gives TRUE only if at least one name was added. The
// block stays with the caller.
BOOL KemReadHDrop(HGLOBAL block, CStringArray& paths)
{
    if (!block)
        return FALSE;
    SIZE_T size = GlobalSize(block);
    const BYTE* data = (const BYTE*)GlobalLock(block);
    if (!data)
        return FALSE;
    INT_PTR before = paths.GetSize();
    const DROPFILES* df = (const DROPFILES*)data;
    // The offset comes from the block, so it must lie behind the header and inside the block
    // before anything is read through it.
    if (size >= sizeof(DROPFILES) && df->pFiles >= sizeof(DROPFILES) && df->pFiles < size) {
        SIZE_T at = df->pFiles;
        if (df->fWide) {
            // Names of at most MAX_PATH characters; a list that runs past the
            // block's end ends there.
            while (at + sizeof(WCHAR) <= size) {
                const WCHAR* name = (const WCHAR*)(data + at);
                SIZE_T room = (size - at) / sizeof(WCHAR), n = 0;
                while (n < room && name[n])
                    ++n;
                // n == 0 is the null that closes the list; n == room is a name with no null before
                // the block's end, which is dropped.
                if (n == 0 || n == room)
                    break;
                if (n < MAX_PATH) {
                    char buffer[MAX_PATH * 2 + 1];
                    int len = WideCharToMultiByte(CP_ACP, 0, name, (int)n, buffer, sizeof(buffer) - 1,
                                                  nullptr, nullptr);
                    // Fewer than MAX_PATH characters can still become more bytes in a multi-byte
                    // code page, so the converted length is checked as well.
                    if (len > 0 && len < MAX_PATH) {
                        buffer[len] = 0;
                        paths.Add(buffer);
                    }
                }
                // Advances past skipped names too, so one overlong name does not end the list.
                at += (n + 1) * sizeof(WCHAR);
            }
        } else {
            while (at < size) {
                const char* name = (const char*)(data + at);
                SIZE_T room = size - at, n = 0;
                while (n < room && name[n])
                    ++n;
                if (n == 0 || n == room)
                    break;
                if (n < MAX_PATH)
                    paths.Add(CString(name, (int)n));
                at += n + 1;
            }
        }
    }
    GlobalUnlock(block);
    return paths.GetSize() > before;
}

CLIPFORMAT KemAlbumClipFormat()
{
    // Registering the same name again returns the same number throughout the session, so nothing
    // needs to be kept. Another string would be another format.
    return (CLIPFORMAT)RegisterClipboardFormatA("LM40 CAlbum control");
}

CLIPFORMAT KemDropEffectClipFormat()
{
    return (CLIPFORMAT)RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT);
}

// Gives a movable block in the form clipboard and drag data use, such as the preferred drop
// effect. It is returned unlocked, and null means that there was no memory.
HGLOBAL KemDwordBlock(DWORD value)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(DWORD));
    if (!block)
        return nullptr;
    *(DWORD*)GlobalLock(block) = value;
    GlobalUnlock(block);
    return block;
}
