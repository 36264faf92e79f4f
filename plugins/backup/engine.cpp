// The backup engine: collecting, the records of earlier backups and the
// copy run.
#include "engine.h"
#include "xferfiles.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/global.h>
#include <fnprename.h>
#include <fnputil.h>
#include <cstring>

namespace {

// Collects the pictures, movies and sounds under the given folders and copies them to a
// destination, keeping in each source folder's album information, under this section name, the
// write time each file had when it was backed up. AddFolder walks the tree and CollectFiles fills
// the item list and totals, marking files whose record still matches. CopyFiles then turns each
// item into a destination path, checks the medium, copies through a temporary file and queues a
// new record. The list, the difference setting and the last error are shared state, so collecting
// has to be finished before the totals are read or a copy starts.
const char kSection[] = "BackupFiles";

int DefaultMessageBox(CWnd* owner, const char* text, UINT style)
{
    return KemMessageBox(owner, text, nullptr, style);
}

// Every message of the engine goes through this pointer, so a program without a user can answer in
// its place. An answer of IDCANCEL makes the medium questions in CopyFiles end the run instead of
// asking again.
BackupMessageBoxFn s_messageBox = DefaultMessageBox;

// Gives record keys one case, both when they are read and when they are looked up, so a file
// renamed only in case still finds its record.
std::string Upper(const char* s)
{
    std::string u = s;
    // The buffer call needs the address of a first character, which an empty string does not
    // offer.
    if (!u.empty())
        CharUpperBuffA(&u[0], (DWORD)u.size());
    return u;
}

CString FileNameOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The result has no closing backslash, even for a root: "C:\a.jpg" gives "C:". A path without a
// backslash gives an empty string.
CString FolderOf(const CString& path)
{
    int slash = path.ReverseFind('\\');
    return slash < 0 ? CString() : path.Left(slash);
}

// The last-write time of a file opened for reading; FALSE when it cannot
// be opened.
BOOL ReadWriteTime(const CString& path, FILETIME* time)
{
    // All three sharing flags are given so that a file another program holds open for writing or
    // deleting can still be read for its time.
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL ok = GetFileTime(h, nullptr, nullptr, time);
    CloseHandle(h);
    return ok;
}

// Opens the file to get its time, so it is the slow way; CollectFiles avoids it by passing on the
// time from the folder listing. FALSE means the file could not be opened or its time could not be
// turned into text.
BOOL StampOf(const CString& path, CString& stamp)
{
    FILETIME time;
    return ReadWriteTime(path, &time) && CFileTimeStamp(time).Format(stamp);
}

// The root of a path ("X:\" or "\\server\share\"). Only the path's start
// is handed on: the framework takes paths of less than 260 bytes, and a
// path of double-byte names passes that well before 260 characters.
BOOL RootOf(const CString& path, char* root)
{
    return KemPathStripToRoot(path.GetLength() < MAX_PATH ? path : path.Left(MAX_PATH - 1), root);
}

} // namespace

// ---- helpers --------------------------------------------------------------

BackupMessageBoxFn SetBackupMessageBox(BackupMessageBoxFn fn)
{
    // The former function is returned so that the caller can put it back later; passing null
    // brings back the default box.
    BackupMessageBoxFn old = s_messageBox;
    s_messageBox = fn ? fn : DefaultMessageBox;
    return old;
}

int BackupMessageBox(CWnd* owner, const char* text, UINT style) { return s_messageBox(owner, text, style); }

CString BackupText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// Turns a file name into a key that can stand left of the equals sign in a section. Ordinary names
// are returned as they are; names that would be misread get a leading "*" and hex codes, so
// "a=b.jpg" becomes "*a*3Db.jpg". Windows file names cannot contain "*", so an escaped key never
// equals another file's plain name. Reading and writing must both use this function, or records
// are not found again.
CString BackupRecordKey(const CString& fileName)
{
    const char* s = fileName;
    size_t n = strlen(s);
    // A bracket or semicolon matters only at the start, a blank only at either end, but an equals
    // sign anywhere. "a[1].jpg" therefore stays plain.
    bool escape = n && (s[0] == '[' || s[0] == ';' || s[0] == ' ' || s[n - 1] == ' ' || strchr(s, '='));
    if (!escape)
        return fileName;
    CString key = "*";
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        // The second byte of a double-byte character can have the value of "[", so the pair is
        // copied whole and never tested as two characters.
        if (IsDBCSLeadByte((BYTE)c) && i + 1 < n) {
            key += c;
            key += s[++i];
            continue;
        }
        bool blankAtEnd = c == ' ' && (i == 0 || i == n - 1);
        if (c == '=' || c == '[' || c == ';' || blankAtEnd) {
            // Room for the star, two hex digits and the closing null.
            char hex[4];
            wsprintfA(hex, "*%02X", (BYTE)c);
            key += hex;
        } else {
            key += c;
        }
    }
    return key;
}

// Tells whether a path lies below a folder, ignoring case, and hands back the remainder with its
// leading backslash. "C:\Pics\a\b.jpg" in "C:\Pics" gives "\a\b.jpg". On FALSE the remainder is
// left untouched.
BOOL BackupPathInside(const CString& path, CString folder, CString* rest)
{
    // A root keeps its backslash; any other folder loses it.
    while (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == '\\' &&
           !IsDBCSLeadByte((BYTE)folder[folder.GetLength() - 2]))
        folder = folder.Left(folder.GetLength() - 1);
    int n = folder.GetLength();
    if (n == 0 || path.GetLength() < n)
        return FALSE;
    if (lstrcmpiA(path.Left(n), folder) != 0)
        return FALSE;
    // Only a root still ends in a backslash here. A byte that looks like one but follows a lead
    // byte is half of a character, not a separator.
    bool folderEndsWithSlash = folder[n - 1] == '\\' && !IsDBCSLeadByte((BYTE)(n > 1 ? folder[n - 2] : 0));
    if (folderEndsWithSlash) {
        // The root's own backslash was part of the match, so it is put back: "D:\a.jpg" in "D:\"
        // gives "\a.jpg", the same form as for other folders.
        if (rest)
            *rest = "\\" + path.Mid(n);
        return TRUE;
    }
    // The next character must be a separator, otherwise "C:\Pics2\x.jpg" would count as inside
    // "C:\Pics". The folder itself is not inside itself.
    if (path.GetLength() == n || path[n] != '\\')
        return FALSE;
    if (rest)
        *rest = path.Mid(n);
    return TRUE;
}

// ---- CBackupProgressDlg and CFileTimeStamp ---------------------------------

BOOL CBackupProgressDlg::OnInitDialog()
{
    // The base class runs first because the controls moved below are tested by their window
    // handles; one that was not created is skipped.
    BOOL result = CKemProgressDlg::OnInitDialog();
    SetWindowPos(nullptr, 0, 0, 436, 164, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_wndPercent.m_hWnd)
        m_wndPercent.ShowWindow(SW_HIDE);
    if (m_wndProgress.m_hWnd)
        m_wndProgress.SetWindowPos(nullptr, 87, 39, 262, 22, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_wndStatus.m_hWnd)
        m_wndStatus.SetWindowPos(nullptr, 90, 74, 300, 14, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_wndCancel.m_hWnd)
        m_wndCancel.SetWindowPos(nullptr, 330, 105, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return result;
}

// Lets the caller go on while the finished bar stays visible. If the timer cannot be started, the
// window is closed at once rather than left standing.
void CBackupProgressDlg::CloseAfter(UINT ms)
{
    if (!m_hWnd || !::SetTimer(m_hWnd, kCloseTimer, ms, nullptr))
        DestroyWindow();
}

LRESULT CBackupProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kCloseTimer) {
        ::KillTimer(m_hWnd, kCloseTimer);
        // Only the window goes here. The engine still holds the object and deletes it in
        // CloseProgress, which checks the window handle first.
        DestroyWindow();
        return 0;
    }
    return CKemProgressDlg::WindowProc(message, wParam, lParam);
}

// Converts with the daylight saving rule that applies to the file's own date, not today's, so a
// stamp written in winter still matches in summer. A zero time counts as no time and leaves the
// object invalid.
CFileTimeStamp::CFileTimeStamp(const FILETIME& utc) : m_time(utc), m_local(), m_bValid(FALSE)
{
    SYSTEMTIME u;
    m_bValid = (utc.dwLowDateTime || utc.dwHighDateTime) && FileTimeToSystemTime(&utc, &u) &&
               SystemTimeToTzSpecificLocalTime(nullptr, &u, &m_local);
}

BOOL CFileTimeStamp::Format(CString& text) const
{
    if (!m_bValid)
        return FALSE;
    // The text is 19 characters for a four-digit year, such as "2004:07:09 08:05:03".
    // IsUnchangedIn relies on that length and compares the whole text, so a change of this format
    // would make every existing record look outdated.
    text.Format("%04d:%02d:%02d %02d:%02d:%02d", m_local.wYear, m_local.wMonth, m_local.wDay, m_local.wHour,
                m_local.wMinute, m_local.wSecond);
    return TRUE;
}

// ---- CBackupEngine ----------------------------------------------------------

CBackupEngine::CBackupEngine(CBackupEngineOwner* owner)
    : m_pOwner(owner), m_bDifferencesOnly(0), m_pSupervisor(CPlgSupervisor::GetInstance()), m_pProgress(nullptr)
{
    m_pSupervisor->InitPluginManager();
    KemGetFolderPath(KEM_FOLDER_CALENDAR, m_strCalendarRoot);
    Reset();
}

CBackupEngine::~CBackupEngine()
{
    CloseProgress();
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

// Empties the list and the totals for a new count. The differences setting is kept, and so are
// records still waiting to be written.
void CBackupEngine::Reset()
{
    m_items.clear();
    m_nCount = m_nChangedCount = 0;
    m_nTotal = m_nChangedTotal = m_nLargest = m_nLargestChanged = 0;
    m_bDivision = FALSE;
    m_nDivision = 0;
    m_dwError = 0;
    m_bErrorShown = FALSE;
}

// An engine without an owner never stops. With one, a missing or destroyed window counts as a stop
// just as the owner's flag does, so collecting does not outlive the window.
BOOL CBackupEngine::Stopped()
{
    if (!m_pOwner)
        return FALSE;
    CWnd* wnd = m_pOwner->GetOwnerWnd();
    return !wnd || !::IsWindow(wnd->m_hWnd) || m_pOwner->IsStopped();
}

void CBackupEngine::ReadRecords(const CString& folder, RecordMap& records)
{
    std::vector<std::pair<CString, CString>> values;
    KemReadAlbumInfoSection(folder, kSection, values);
    for (const auto& kv : values)
        records.emplace(Upper(kv.first), std::string((const char*)kv.second));
}

// Compares the recorded stamp with the file's present write time, to the second. No record, a
// record longer than a stamp, the word "ERROR" or an unreadable time all count as changed, so a
// doubtful file is copied again rather than left out.
BOOL CBackupEngine::IsUnchangedIn(const CString& path, const RecordMap& records, const FILETIME* listed)
{
    auto it = records.find(Upper(BackupRecordKey(FileNameOf(path))));
    if (it == records.end() || it->second.size() > 19 || lstrcmpiA(it->second.c_str(), "ERROR") == 0)
        return FALSE;
    CString stamp;
    // With a listed time the file is not opened; without one StampOf opens it.
    if (listed ? !CFileTimeStamp(*listed).Format(stamp) : !StampOf(path, stamp))
        return FALSE;
    return lstrcmpiA(stamp, it->second.c_str()) == 0;
}

// Reads the folder's whole section for a single file. For many files of a folder, read the records
// once and use IsUnchangedIn, as CollectFiles does.
BOOL CBackupEngine::IsUnchanged(const CString& path)
{
    RecordMap records;
    ReadRecords(FolderOf(path), records);
    return IsUnchangedIn(path, records);
}

// Writes one record at once, with the file's time as it is now. The copy run instead queues its
// records by folder and uses the time taken from the handle it copied from.
BOOL CBackupEngine::RecordBackup(const CString& path)
{
    CString stamp;
    if (!StampOf(path, stamp))
        return FALSE;
    std::vector<std::pair<CString, CString>> values(1, {BackupRecordKey(FileNameOf(path)), stamp});
    return KemWriteAlbumInfoValues(FolderOf(path), kSection, values);
}

// Collects a folder and everything below it, adding to what is already in the list. FALSE means an
// empty name or a stop and ends the whole walk; a folder that cannot be listed counts as empty, so
// it does not end the count.
BOOL CBackupEngine::AddFolder(CString folder, BOOL albumsOnly)
{
    if (folder.IsEmpty())
        return FALSE;
    // The backslash is dropped because one is added in front of each name: "D:\" becomes "D:" and
    // is listed as "D:\*.*".
    if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == '\\' &&
        !IsDBCSLeadByte((BYTE)folder[folder.GetLength() - 2]))
        folder = folder.Left(folder.GetLength() - 1);
    // One listing of the folder: its subfolders, and its files with the
    // sizes and times the listing brings (no file is opened for them).
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(folder + "\\*.*", &fd);
    if (find == INVALID_HANDLE_VALUE)
        return TRUE;
    std::vector<CString> subfolders;
    std::vector<ListedFile> files;
    // The mask is applied to files only; hidden and system folders are still entered.
    const DWORD skip = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
                subfolders.push_back(folder + "\\" + fd.cFileName);
            continue;
        }
        const char* dot = strrchr(fd.cFileName, '.');
        bool thm = dot && (strcmp(dot, ".thm") == 0 || strcmp(dot, ".THM") == 0);
        if (!(fd.dwFileAttributes & skip) && !thm) {
            ListedFile file;
            file.name = fd.cFileName;
            file.size = ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
            file.time = fd.ftLastWriteTime;
            files.push_back(file);
        }
    } while (FindNextFileA(find, &fd));
    // The search is closed before the subfolders are visited, so a deep tree does not hold one
    // open search per level.
    FindClose(find);
    for (const CString& sub : subfolders)
        if (!AddFolder(sub, albumsOnly))
            return FALSE;
    // The type is asked after the subfolders were walked, because a folder that is no album may
    // still contain albums. Only its own files are left out.
    if (albumsOnly && KemGetAlbumType(folder) != KEM_ALBUMTYPE_ALBUM)
        return TRUE;
    if (files.empty())
        return !Stopped();
    RecordMap records;
    ReadRecords(folder, records);
    return CollectFiles(folder, files, records);
}

BOOL CBackupEngine::CollectFiles(const CString& folder, const std::vector<ListedFile>& files,
                                 const RecordMap& records)
{
    // Without a plug-in manager each kind stays 0, so nothing is collected and the call still
    // succeeds.
    CMediaImportPlgMgr* import = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
    if (Stopped())
        return FALSE;
    for (size_t i = 0; i < files.size(); ++i) {
        const ListedFile& file = files[i];
        CString path = folder + "\\" + file.name;
        // The kind by the extension, which the import plug-ins list; only a
        // file whose extension none of them knows is opened to be looked
        // at (a picture saved without its extension).
        DWORD kind = 0;
        if (import) {
            kind = import->IsSupported(7 | PLGMEDIA_BYEXTENSION, path, nullptr, 0);
            if (!kind)
                kind = import->IsSupported(7, path, nullptr, 0);
        }
        // The kind must equal one of the three values; a combination of them is not taken.
        if (kind == BACKUP_KIND_IMAGE || kind == BACKUP_KIND_MOVIE || kind == BACKUP_KIND_SOUND) {
            CBackupItem item;
            item.strPath = path;
            item.nSize = file.size;
            item.nKind = (int)kind;
            item.bBackedUp = IsUnchangedIn(path, records, &file.time);
            // The totals of changed files are kept beside the full ones whatever the differences
            // setting is, so the setting can be switched without a new count.
            if (!item.bBackedUp) {
                ++m_nChangedCount;
                m_nChangedTotal += item.nSize;
                if (item.nSize > m_nLargestChanged)
                    m_nLargestChanged = item.nSize;
            }
            ++m_nCount;
            m_nTotal += item.nSize;
            if (item.nSize > m_nLargest)
                m_nLargest = item.nSize;
            m_items.push_back(item);
        }
        // The stop flag after each file; whether the owner's window is
        // still there (a question to the system) every few hundred.
        if (m_pOwner && (m_pOwner->IsStopped() || (i % 256 == 255 && Stopped())))
            return FALSE;
    }
    return !Stopped();
}

// The counts follow the differences setting, but the result does not: it is TRUE as soon as
// anything was collected, even when this kind has no files. Either pointer may be null.
BOOL CBackupEngine::GetKindTotals(int kind, int* count, ULONGLONG* size) const
{
    int n = 0;
    ULONGLONG total = 0;
    for (const CBackupItem& item : m_items) {
        if (item.nKind != kind || (m_bDifferencesOnly && item.bBackedUp))
            continue;
        ++n;
        total += item.nSize;
    }
    if (count)
        *count = n;
    if (size)
        *size = total;
    return !m_items.empty();
}

// Counted from the items each time, because CopyFiles marks files as backed up while it runs and
// the totals kept while collecting are not changed by that.
int CBackupEngine::GetCopyCount() const
{
    if (!m_bDifferencesOnly)
        return (int)m_items.size();
    int n = 0;
    for (const CBackupItem& item : m_items)
        n += item.bBackedUp ? 0 : 1;
    return n;
}

ULONGLONG CBackupEngine::GetCopySize() const
{
    if (!m_bDifferencesOnly)
        return m_nTotal;
    ULONGLONG total = 0;
    for (const CBackupItem& item : m_items)
        if (!item.bBackedUp)
            total += item.nSize;
    return total;
}

ULONGLONG CBackupEngine::GetLargestSize() const
{
    if (!m_bDifferencesOnly)
        return m_nLargest;
    ULONGLONG largest = 0;
    for (const CBackupItem& item : m_items)
        if (!item.bBackedUp && item.nSize > largest)
            largest = item.nSize;
    return largest;
}

// Sets the size of a volume, 0 turning the division off. The result tells whether the largest file
// to be copied fits within the limit, so the differences setting has to be made first.
BOOL CBackupEngine::SetDivision(ULONGLONG limit)
{
    m_bDivision = limit != 0;
    m_nDivision = limit;
    return GetLargestSize() <= limit;
}

BOOL CBackupEngine::GetFreeSpace(const CString& path, ULONGLONG* bytes)
{
    char root[MAX_PATH];
    if (!RootOf(path, root))
        return FALSE;
    return GetVolumeFreeBytes(root, bytes);
}

BOOL CBackupEngine::CreateFolderPath(const CString& path)
{
    if (KemCreateFolderPath(path))
        return TRUE;
    m_dwError = GetLastError();
    if (!m_dwError)
        m_dwError = ERROR_PATH_NOT_FOUND;
    BackupMessageBox(m_pOwner ? m_pOwner->GetOwnerWnd() : nullptr, GetSystemErrMsg(m_dwError), MB_ICONEXCLAMATION);
    m_bErrorShown = TRUE;
    // The message box may have changed the thread's last error, so the code is set again for the
    // caller.
    SetLastError(m_dwError);
    return FALSE;
}

// Builds the destination and creates its folder. With base "E:\Backup" and volume 2,
// "C:\Pics\a\b.jpg" becomes "E:\Backup#2\a\b.jpg" under the prefix "C:\Pics", and
// "E:\Backup#2\C\Pics\a\b.jpg" if neither the prefix nor the calendar folder contains it. Volume 0
// adds no number. An empty result means that no root was found or the folder could not be made.
CString CBackupEngine::MakeDestinationPath(const CString& source, const CString& prefix, const CString& base,
                                           int volume)
{
    CString rest;
    bool inPrefix = prefix.IsEmpty() || BackupPathInside(source, prefix, &rest);
    bool matched = !prefix.IsEmpty() && inPrefix;
    // Files of the calendar folder keep their path relative to that folder, but only when a prefix
    // was given and did not match.
    if (!inPrefix && BackupPathInside(source, m_strCalendarRoot, &rest))
        matched = true;
    CString destination = base;
    if (volume != 0) {
        CString number;
        number.Format("#%d", volume);
        destination += number;
    }
    if (matched) {
        destination += rest;
    } else {
        char root[MAX_PATH];
        if (!RootOf(source, root))
            return CString();
        CString r = root;
        CString part;
        if (r.GetLength() >= 3 && r[0] == '\\' && r[1] == '\\')
            part = r.Mid(1);                         // "\server\share\"
        else if (r.GetLength() == 3 && r[1] == ':' && r[2] == '\\')
            part = CString("\\") + r[0] + "\\";      // "\X\"
        else
            return CString();
        if (part[part.GetLength() - 1] != '\\')
            part += "\\";
        int skip = r.GetLength();
        destination += part + (source.GetLength() > skip ? source.Mid(skip) : CString());
    }
    // The folder made last is not asked for again: files come folder by
    // folder.
    CString folder = FolderOf(destination);
    if (!m_strMadeFolder.IsEmpty() && lstrcmpiA(folder, m_strMadeFolder) == 0)
        return destination;
    // Cleared before the attempt, so that after a failure no folder is taken as made.
    m_strMadeFolder.Empty();
    if (!CreateFolderPath(folder))
        return CString();
    m_strMadeFolder = folder;
    return destination;
}

// The queue holds records of one folder at a time. A file from another folder first writes out the
// queue, so files that come folder by folder cost one write per folder instead of one per file.
// The result tells of that earlier write, not of the new record.
BOOL CBackupEngine::AddPendingRecord(const CString& path, const CString& stamp)
{
    CString folder = FolderOf(path);
    BOOL ok = TRUE;
    if (!m_pending.values.empty() && lstrcmpiA(folder, m_pending.folder) != 0)
        ok = FlushRecords();
    m_pending.folder = folder;
    m_pending.values.emplace_back(BackupRecordKey(FileNameOf(path)), stamp);
    return ok;
}

BOOL CBackupEngine::FlushRecords()
{
    BOOL ok = TRUE;
    if (!m_pending.values.empty())
        ok = KemWriteAlbumInfoValues(m_pending.folder, kSection, m_pending.values);
    // The queue is emptied even if the write failed; those records are not tried again, and their
    // files count as changed in the next collection.
    m_pending.values.clear();
    return ok;
}

// Copies to a temporary name in the destination's folder and renames it
// when complete, so a failure or a kill never leaves a short file under
// the final name. The source is opened once: its data, its time for the
// record (`written`, null when it cannot be read) and the copy's times come
// from that handle; the copy is renamed through its own handle.
BOOL CBackupEngine::CopyOne(const CString& source, const CString& destination, FILETIME* written, BOOL* timed,
                            DWORD* error)
{
    *timed = FALSE;
    HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        if (!*error)
            *error = ERROR_FILE_NOT_FOUND;
        return FALSE;
    }
    CString temp;
    // The temporary file lies in the destination's folder so that completing the copy is a rename
    // on the same volume. DELETE access is what allows an open file to be renamed through its
    // handle.
    HANDLE out = KemOpenTempFileIn(FolderOf(destination), "kbk", GENERIC_WRITE | DELETE, temp);
    if (out == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        CloseHandle(in);
        return FALSE;
    }
    BY_HANDLE_FILE_INFORMATION from;
    BOOL ok = CopyFileData(in, out, COPY_TO_END, error, COPY_STEP_FILES) == FILE_COPY_DONE;
    if (ok && GetFileInformationByHandle(in, &from)) {
        *timed = TRUE;
        *written = from.ftLastWriteTime;
        // The times are set after the data, since writing would change them again.
        SetFileTime(out, &from.ftCreationTime, &from.ftLastAccessTime, &from.ftLastWriteTime);
    }
    CloseHandle(in);
    if (ok) {
        ok = FnpRenameOpenFile(out, destination, TRUE);
        if (!ok)
            *error = GetLastError();
    }
    // A read-only source gives a read-only copy, as the system's copy does
    // (times left as they are).
    if (ok && *timed && (from.dwFileAttributes & FILE_ATTRIBUTE_READONLY)) {
        // This comes after the rename, once nothing more has to be done to the name or the data.
        // Of the source's attributes only read-only and archive are carried over.
        FILE_BASIC_INFO basic = {};
        basic.FileAttributes = from.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
        SetFileInformationByHandle(out, FileBasicInfo, &basic, sizeof basic);
    }
    CloseHandle(out);
    if (ok)
        return TRUE;
    // The caller chooses its next step by this code, so a failure never leaves here with 0.
    if (!*error)
        *error = ERROR_WRITE_FAULT;
    // The handle is closed before this, and the name is still the temporary one, since a
    // successful rename has already returned.
    DeleteFileA(temp);
    return FALSE;
}

// Copies the listed files and returns FALSE when there is nothing to copy or a file fails; a
// cancel by the user ends the run with TRUE. On entry `volume` is the number of the first volume,
// afterwards that of the last one written, or one less than the first if no file was copied.
BOOL CBackupEngine::CopyFiles(const CString& prefix, const CString& base, int* volume)
{
    // Taken once before the loop: in a differences run each copied file is marked as backed up,
    // and a later count would shrink.
    int total = GetCopyCount();
    if (total == 0 || !volume)
        return FALSE;
    CWnd* owner = m_pOwner ? m_pOwner->GetOwnerWnd() : nullptr;
    // The dialog of an earlier run may still be waiting for its closing timer.
    CloseProgress();
    m_strMadeFolder.Empty();
    m_pProgress = new CBackupProgressDlg(BackupText(20037));
    CBackupProgressDlg& dlg = *m_pProgress;
    dlg.Create(owner);
    dlg.SetRange(0, total);
    dlg.SetPos(0);
    dlg.SetStep(1);
    const CString statusFormat = BackupText(10004);
    const int first = *volume;
    int s = first;
    // Stays one below the first number until a file is really written.
    int lastWritten = first - 1;
    int number = 1;
    bool replaced = false;
    std::vector<ULONGLONG> volumes;
    BOOL result = TRUE;
    bool failed = false;
    m_dwError = 0;
    m_bErrorShown = FALSE;
    // The window is updated and its messages dispatched ten times a second
    // rather than for every file: painting the dialog for each of thousands
    // of small files would cost more than copying them, and even 25 updates
    // a second took a tenth of a backup of camera files.
    const DWORD kUiPeriod = 100;
    // Set one period back so that the first file already updates the window. The unsigned
    // difference also holds when the tick count wraps.
    DWORD lastUi = GetTickCount() - kUiPeriod;
    auto uiDue = [&] { return GetTickCount() - lastUi >= kUiPeriod; };
    // The destination's readiness and free space, asked of the system
    // again when the last answer is older than a moment or does not leave
    // room for the next file (written files are taken off it, with a block
    // each for the file system's rounding).
    const DWORD kCheckPeriod = 100;
    const ULONGLONG kBlock = 65536;
    CString checkedRoot;
    ULONGLONG knownFree = 0;
    DWORD checkedAt = 0;
    bool checkValid = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        CBackupItem& item = m_items[i];
        if (m_bDifferencesOnly && item.bBackedUp)
            continue;
        bool ui = uiDue() || number == total;
        if (ui) {
            CString status;
            status.Format(statusFormat, number, total);
            dlg.SetStatus(status);
        }
        int target = s;
        if (m_bDivision) {
            // A volume is closed as soon as the next file would reach the limit. With a limit of
            // 100, files of 60, 30 and 20 give volumes of 90 and 20. A file as large as the limit
            // gets a volume to itself.
            if (volumes.empty() || volumes.back() + item.nSize >= m_nDivision)
                volumes.push_back(item.nSize);
            else
                volumes.back() += item.nSize;
            // The first volume has the number s, so with s at 1 the third one is 3.
            target = s + (int)volumes.size() - 1;
        }
        CString destination = MakeDestinationPath(item.strPath, prefix, base, target);
        if (ui)
            dlg.Pump();
        if (destination.IsEmpty()) {
            failed = true;
            break;
        }
        if (ui && dlg.CheckCancelButton())
            break;
        bool cancel = false, copied = false, fullFailure = false;
        while (!copied && !cancel) {
            // Space and readiness, asked again until the copy may start.
            bool asked = false;
            for (;;) {
                char root[MAX_PATH];
                bool known = RootOf(destination, root);
                // The last answer is used again only for the same root, within the period, with
                // room for the file and one block, and not after a copy that ran out of space.
                if (known && checkValid && !fullFailure && lstrcmpiA(root, checkedRoot) == 0 &&
                    GetTickCount() - checkedAt < kCheckPeriod && knownFree >= item.nSize + kBlock)
                    break;
                checkValid = false;
                ULONGLONG freeBytes = 0;
                // OK asks the system again, so the question returns until the drive is ready or
                // the user cancels.
                if (!known || !KemIsDriveReady(root) || !GetFreeSpace(root, &freeBytes)) {
                    asked = true;
                    if (BackupMessageBox(owner, BackupText(10020), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK) {
                        cancel = true;
                        break;
                    }
                    dlg.Pump();
                    continue;
                }
                checkValid = true;
                checkedRoot = root;
                checkedAt = GetTickCount();
                knownFree = freeBytes;
                // A reported free space of 0 does not stop the attempt; if the copy then runs out
                // of space, fullFailure brings the question below. After such a failure the user
                // is asked even when the figure seems large enough.
                if (!fullFailure && (freeBytes == 0 || freeBytes >= item.nSize))
                    break;
                asked = true;
                if (BackupMessageBox(owner, BackupText(10023), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) {
                    cancel = true;
                    break;
                }
                // The user confirmed the request for space, so without division the file goes to
                // the next volume number. The loop then checks the medium afresh before copying.
                replaced = true;
                fullFailure = false;
                checkValid = false;
                dlg.Pump();
            }
            if (cancel)
                break;
            // A new medium, or one taken out and put back, may lack the
            // volume's folders: the path is made again.
            if (asked || (replaced && !m_bDivision)) {
                m_strMadeFolder.Empty();
                // The number s itself is raised only after the copy succeeds, so repeated attempts
                // for one file stay at s + 1 and skip no number. If volume 1 fills up at the 40th
                // file, that file and the later ones go to volume 2.
                if (replaced && !m_bDivision)
                    target = s + 1;
                destination = MakeDestinationPath(item.strPath, prefix, base, target);
                if (destination.IsEmpty()) {
                    failed = true;
                    break;
                }
            }
            FILETIME time;
            BOOL timed = FALSE;
            DWORD error = 0;
            if (CopyOne(item.strPath, destination, &time, &timed, &error)) {
                copied = true;
                CString stamp;
                // The record belongs to the source's folder and carries the source's time as read
                // during the copy. Without a readable time the file is copied but gets no record.
                if (timed && CFileTimeStamp(time).Format(stamp))
                    AddPendingRecord(item.strPath, stamp);
                item.bBackedUp = TRUE;
                lastWritten = target;
                // The subtraction stops at 0, since an unsigned value would otherwise wrap to a
                // huge amount of free space.
                knownFree -= knownFree < item.nSize + kBlock ? knownFree : item.nSize + kBlock;
                if (replaced && !m_bDivision) {
                    ++s;
                    replaced = false;
                }
            } else if (error == ERROR_HANDLE_DISK_FULL || error == ERROR_DISK_FULL) {
                // The file is tried again after the user has been asked for space; it is not
                // counted as failed.
                fullFailure = true;
                checkValid = false;
            } else {
                // A medium taken out since its last check is not ready: that
                // is asked, as before a copy.
                char root[MAX_PATH];
                if (checkValid && (!RootOf(destination, root) || !KemIsDriveReady(root))) {
                    checkValid = false;
                    m_strMadeFolder.Empty();
                    continue;
                }
                // A folder made earlier in the run and taken away since is
                // made again, once.
                if (error == ERROR_PATH_NOT_FOUND && !m_strMadeFolder.IsEmpty()) {
                    m_strMadeFolder.Empty();
                    destination = MakeDestinationPath(item.strPath, prefix, base, target);
                    if (destination.IsEmpty()) {
                        failed = true;
                        break;
                    }
                    continue;
                }
                m_dwError = error;
                BackupMessageBox(owner, GetSystemErrMsg(error), MB_ICONEXCLAMATION);
                m_bErrorShown = TRUE;
                failed = true;
                break;
            }
        }
        if (failed || cancel)
            break;
        // The bar is moved with the window's other updates.
        if (ui || number == total)
            dlg.SetPos(number);
        ++number;
        if (ui) {
            lastUi = GetTickCount();
            if (dlg.CheckCancelButton())
                break;
        }
    }
    // Runs after a cancel or a failure too, so the files copied so far keep their records; the
    // last folder's are still in the queue here.
    FlushRecords();
    *volume = lastWritten;
    if (failed) {
        CloseProgress();
        if (!m_dwError)
            m_dwError = GetLastError();
        // Set last, because closing the dialog may have changed the thread's error code.
        SetLastError(m_dwError);
        return FALSE;
    }
    // The finished bar stays in sight for half a second, while the caller
    // goes on: the dialog closes itself.
    dlg.Pump();
    // The dialog object stays with the engine until the next run or the destructor calls
    // CloseProgress.
    dlg.CloseAfter(500);
    return result;
}

void CBackupEngine::CloseProgress()
{
    if (!m_pProgress)
        return;
    // The window may already be gone through its own timer, while the object still has to be
    // deleted.
    if (m_pProgress->m_hWnd)
        m_pProgress->DestroyWindow();
    delete m_pProgress;
    m_pProgress = nullptr;
}
