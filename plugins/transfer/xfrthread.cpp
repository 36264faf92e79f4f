// The transfer worker of the source catalogue and its copy rules.
#include "xfrthread.h"
#include "fnputil.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/rename.h>
#include <process.h>
#include <kemmovie.h>
#include <exifsegment.h>
#include <tiffreader.h>
#include <tifftags.h>
#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Temporary names of unfinished copies: "~kx", GetTempFileName's hex
// digits and ".tmp" (it takes three characters of a prefix).
const char kTempPrefix[] = "~kx";

CString FolderOf(const CString& path) { return path.Left(path.ReverseFind('\\') + 1); }
CString NameOf(const CString& path) { return path.Mid(path.ReverseFind('\\') + 1); }

BOOL IsReadOnlyFile(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

int WriteError(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? XFR_E_DISKFULL : XFR_E_SAVE;
}

// A new empty file with a temporary name of its own in the folder, open
// for writing (and for its rename); INVALID_HANDLE_VALUE when none could be
// made (the error stays for GetLastError). One create, where a name from
// GetTempFileName costs a create, a close and a second create.
HANDLE NewTempFile(const CString& folder, CString* temp)
{
    static LONG counter = 0;
    CString base = folder;
    AddTrailingBackslash(base);
    if (base.GetLength() >= MAX_PATH - 16) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int tries = 0; tries < 100; ++tries) {
        DWORD unique = seed + (DWORD)InterlockedIncrement(&counter) * 40503u;
        CString name;
        name.Format("%s%s%08lX.tmp", (const char*)base, kTempPrefix, (unsigned long)unique);
        HANDLE h = CreateFileA(name, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *temp = name;
            return h;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Puts the finished temporary file, still open as `h`, under the target's
// name and closes it; on a failure it is removed. Renamed through its own
// handle: moving it by name would open and close it once more.
int Finish(HANDLE h, const CString& temp, const CString& target, BOOL replace)
{
    // A read-only file is never replaced (not every file system refuses).
    if (replace && IsReadOnlyFile(target)) {
        CloseHandle(h);
        DeleteFileA(temp);
        return XFR_E_SAVE;
    }
    BOOL moved = FALSE;
    int wide = MultiByteToWideChar(CP_ACP, 0, target, -1, nullptr, 0);
    if (wide > 0) {
        std::vector<BYTE> info(sizeof(FILE_RENAME_INFO) + wide * sizeof(WCHAR));
        FILE_RENAME_INFO* rename = (FILE_RENAME_INFO*)info.data();
        rename->ReplaceIfExists = replace ? TRUE : FALSE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = (DWORD)(wide - 1) * sizeof(WCHAR);
        moved = MultiByteToWideChar(CP_ACP, 0, target, -1, rename->FileName, wide) == wide &&
                SetFileInformationByHandle(h, FileRenameInfo, rename, (DWORD)info.size());
    }
    DWORD error = moved ? 0 : GetLastError();
    CloseHandle(h);
    if (moved)
        return XFR_OK;
    DeleteFileA(temp);
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return ERROR_FILE_EXISTS;
    return XFR_E_SAVE;
}

// The path with its last component as the file system stores it (a
// sound's target keeps the case of its source's name).
CString StoredName(const CString& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    FindClose(h);
    return FolderOf(path) + fd.cFileName;
}

}  // namespace

//
// CSourceCatalogCtrl: the files
//

int CSourceCatalogCtrl::WriteFileWhole(const void* data, DWORD size, const CString& target, BOOL replace)
{
    if (!replace && PathExists(target))
        return ERROR_FILE_EXISTS;
    CString temp;
    HANDLE h = NewTempFile(FolderOf(target), &temp);
    if (h == INVALID_HANDLE_VALUE)
        return WriteError(GetLastError());
    // A short write is a full volume.
    DWORD written = 0;
    BOOL ok = WriteFile(h, data, size, &written, nullptr);
    DWORD error = ok ? (written == size ? 0 : ERROR_DISK_FULL) : GetLastError();
    if (!ok || written != size) {
        CloseHandle(h);
        DeleteFileA(temp);
        return WriteError(error);
    }
    return Finish(h, temp, target, replace);
}

namespace {

// CopyFileWhole from the source's handle when `open` is one (read from its
// start; it stays open), else from the file opened by name. An existing
// target that may not be replaced is found by the caller, or at the latest
// by the rename (the copy is then removed).
int CopyFrom(const CString& source, HANDLE open, const CString& target, BOOL replace)
{
    HANDLE in = open;
    if (in != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(in, start, nullptr, FILE_BEGIN))
            return XFR_E_NOTREADY;
    } else {
        in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return XFR_E_NOTREADY;
    }
    auto closeSource = [&] {
        if (in != open)
            CloseHandle(in);
    };
    CString temp;
    HANDLE out = NewTempFile(FolderOf(target), &temp);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        closeSource();
        return WriteError(error);
    }
    int result = XFR_OK;
    DWORD error = 0;
    switch (CopyFileData(in, out, COPY_TO_END, &error, COPY_STEP_FILES)) {
    case FILE_COPY_DONE:
        break;
    case FILE_COPY_READ_FAILED:
        result = XFR_E_NOTREADY;   // the source went away (a card pulled)
        break;
    case FILE_COPY_WRITE_FAILED:
        result = WriteError(error);   // a short write is a full volume
        break;
    }
    FILETIME created, accessed, modified;
    if (result == XFR_OK && GetFileTime(in, &created, &accessed, &modified))
        SetFileTime(out, &created, nullptr, &modified);
    LARGE_INTEGER sourceSize = {}, targetSize = {};
    if (result == XFR_OK && (!GetFileSizeEx(in, &sourceSize) || !GetFileSizeEx(out, &targetSize) ||
                             sourceSize.QuadPart != targetSize.QuadPart))
        result = XFR_E_SAVE;
    closeSource();
    if (result != XFR_OK) {
        CloseHandle(out);
        DeleteFileA(temp);
        return result;
    }
    return Finish(out, temp, target, replace);
}

}  // namespace

int CSourceCatalogCtrl::CopyFileWhole(const CString& source, const CString& target, BOOL replace)
{
    if (!replace && PathExists(target))
        return ERROR_FILE_EXISTS;
    return CopyFrom(source, INVALID_HANDLE_VALUE, target, replace);
}

void CSourceCatalogCtrl::ClearStaleTempFiles(const CString& folder)
{
    CString base = folder;
    AddTrailingBackslash(base);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(base + kTempPrefix + "*.tmp", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA(base + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

namespace {

// DateTimeOriginal of a JPEG (its Exif segment) or TIFF file, read from
// the open file's start; empty when none.
CString ExifShootingDateOf(HANDLE h)
{
    // The Exif block lies in the file's head: in its first segments (an
    // Exif segment holds at most 64 KB), else within 256 KB.
    std::vector<BYTE> head(72 * 1024);
    DWORD got = 0;
    if (!ReadFile(h, head.data(), (DWORD)head.size(), &got, nullptr))
        got = 0;
    head.resize(got);
    const BYTE* tiffData = nullptr;
    UINT64 tiffSize = 0;
    ExifSegment segment;
    bool jpeg = got >= 4 && head[0] == 0xFF && head[1] == 0xD8;
    if (jpeg && got == 72 * 1024 && !FindExifSegment(head.data(), head.size(), &segment)) {
        head.resize(256 * 1024);
        DWORD more = 0;
        if (!ReadFile(h, head.data() + got, (DWORD)head.size() - got, &more, nullptr))
            more = 0;
        got += more;
        head.resize(got);
    }
    if (jpeg) {
        if (!FindExifSegment(head.data(), head.size(), &segment))
            return CString();
        tiffData = segment.tiff;
        tiffSize = segment.tiffSize;
    } else if (got >= 8 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) {
        tiffData = head.data();
        tiffSize = head.size();
    } else {
        return CString();
    }
    CTiffReader tiff(tiffData, tiffSize);
    const BYTE* ifd0 = tiff.FirstIfd();
    const BYTE* exif = ifd0 ? tiff.SubIfd(tiff.FindEntry(ifd0, TAG_EXIF_IFD)) : nullptr;
    const BYTE* entry = exif ? tiff.FindEntry(exif, TAG_DATE_TIME_ORIGINAL) : nullptr;
    UINT64 bytes = 0;
    const BYTE* text = entry ? tiff.Value(entry, &bytes) : nullptr;
    if (!text)
        return CString();
    return CString((const char*)text, (int)strnlen((const char*)text, (size_t)std::min<UINT64>(bytes, 19)));
}

CString ExifShootingDate(const CString& path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return CString();
    CString date = ExifShootingDateOf(h);
    CloseHandle(h);
    return date;
}

// Opens the card's next picture and reads its Exif date on a thread of its
// own while the worker copies the current one, and closes the pictures done:
// under Wine each open, first read and close waits for the system's server,
// while a copy needs none. It only reads.
class CSourceOpener {
public:
    CSourceOpener() { InitializeSRWLock(&m_lock); InitializeConditionVariable(&m_changed); }
    ~CSourceOpener()
    {
        AcquireSRWLockExclusive(&m_lock);
        m_quit = true;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_changed);
        if (m_thread) {
            WaitForSingleObject(m_thread, INFINITE);
            CloseHandle(m_thread);
        }
        // What it opened and nobody took, and what it was yet to close.
        if (m_ready && m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        for (HANDLE h : m_toClose)
            CloseHandle(h);
    }

    // The next file to open (after the last one asked for was taken).
    void Open(const CString& path)
    {
        AcquireSRWLockExclusive(&m_lock);
        m_path = (const char*)path;
        m_asked = true;
        m_ready = false;
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_changed);
        Run();
    }

    // The file asked for last, once open: INVALID_HANDLE_VALUE when it could
    // not be opened; its Exif date text (may be empty) in `date`.
    HANDLE Take(CString* date)
    {
        AcquireSRWLockExclusive(&m_lock);
        while (m_asked && !m_ready)
            SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
        HANDLE h = m_asked ? m_handle : INVALID_HANDLE_VALUE;
        *date = m_date.c_str();
        m_asked = m_ready = false;
        m_handle = INVALID_HANDLE_VALUE;
        ReleaseSRWLockExclusive(&m_lock);
        return h;
    }

    void Close(HANDLE h)
    {
        if (h == INVALID_HANDLE_VALUE)
            return;
        AcquireSRWLockExclusive(&m_lock);
        m_toClose.push_back(h);
        ReleaseSRWLockExclusive(&m_lock);
        WakeAllConditionVariable(&m_changed);
        Run();
    }

private:
    // The thread starts with the first work.
    void Run()
    {
        if (!m_thread)
            m_thread = (HANDLE)_beginthreadex(nullptr, 0, Entry, this, 0, nullptr);
        if (!m_thread)
            Work(false);   // no thread: the same work here
    }

    static unsigned __stdcall Entry(void* self)
    {
        ((CSourceOpener*)self)->Work(true);
        return 0;
    }

    // Opens what was asked for and closes what was handed over; on the
    // thread until the end, else once.
    void Work(bool loop)
    {
        AcquireSRWLockExclusive(&m_lock);
        for (;;) {
            bool open = m_asked && !m_ready && !m_quit;
            if (!open && m_toClose.empty()) {
                if (m_quit || !loop)
                    break;
                SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
                continue;
            }
            std::vector<HANDLE> closing;
            closing.swap(m_toClose);
            std::string path = open ? m_path : std::string();
            ReleaseSRWLockExclusive(&m_lock);
            for (HANDLE h : closing)
                CloseHandle(h);
            HANDLE h = INVALID_HANDLE_VALUE;
            std::string date;
            if (open) {
                h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
                if (h != INVALID_HANDLE_VALUE)
                    date = (const char*)ExifShootingDateOf(h);
            }
            AcquireSRWLockExclusive(&m_lock);
            if (open) {
                // Asked again meanwhile: this one is not wanted.
                if (!m_asked || m_ready || m_path != path) {
                    if (h != INVALID_HANDLE_VALUE)
                        m_toClose.push_back(h);
                } else {
                    m_handle = h;
                    m_date = date;
                    m_ready = true;
                    WakeAllConditionVariable(&m_changed);
                }
            }
        }
        ReleaseSRWLockExclusive(&m_lock);
    }

    SRWLOCK m_lock;
    CONDITION_VARIABLE m_changed;
    HANDLE m_thread = nullptr;
    bool m_quit = false;
    bool m_asked = false, m_ready = false;   // a file asked for; it is open (or failed)
    std::string m_path, m_date;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    std::vector<HANDLE> m_toClose;
};

// A movie's creation time as local "YYYY:MM:DD hh:mm:ss"; empty when the
// file is no movie or has none.
CString MovieCreationDate(const CString& path, BOOL* movie)
{
    *movie = FALSE;
    if (KemMovieInitialize() != KEMMOVIE_OK)
        return CString();
    CString text;
    KemMovie m = nullptr;
    if (KemNewMovieFromFile(path, &m) == KEMMOVIE_OK && m) {
        *movie = TRUE;
        KemMovieInfo info = {};
        const ULONGLONG k1904To1970 = 2082844800ULL;
        if (KemGetMovieInfo(m, &info) == KEMMOVIE_OK && info.creationTime > k1904To1970) {
            ULONGLONG ticks = (info.creationTime - k1904To1970 + 11644473600ULL) * 10000000ULL;
            FILETIME utc = {(DWORD)ticks, (DWORD)(ticks >> 32)};
            CShootingDate date;
            date.SetFileTime(utc);
            text = date.GetDate().Format("%Y:%m:%d %H:%M:%S");
        }
        KemDisposeMovie(m);
    }
    KemMovieTerminate();
    return text;
}

}  // namespace

CString CSourceCatalogCtrl::ReadShootingDate(const CString& path)
{
    return ShootingDateAfterExif(path, ExifShootingDate(path));
}

CString CSourceCatalogCtrl::ShootingDateAfterExif(const CString& path, const CString& exifDate)
{
    CString date = exifDate;
    if (!date.IsEmpty())
        return date;
    BOOL movie;
    date = MovieCreationDate(path, &movie);
    return IsEmptyDateText(date) ? CString() : date;
}

BOOL CSourceCatalogCtrl::IsMovieFile(const CString& path)
{
    BOOL movie;
    MovieCreationDate(path, &movie);
    return movie;
}

//
// CSourceCatalogCtrl: starting and ending a run (window thread)
//

CSourceCatalogCtrl::CSourceCatalogCtrl()
    : m_bCamera(FALSE),
      m_pConnection(nullptr),
      m_pOwnConnection(nullptr),
      m_pList(nullptr),
      m_bCleaned(FALSE),
      m_hFrame(nullptr),
      m_bAlbumMode(FALSE),
      m_nDating(0),
      m_pProgress(nullptr),
      m_hTransferThread(nullptr),
      m_nEndChoice(0),
      m_bAskOverwrite(TRUE),
      m_bRenameAll(FALSE),
      m_bSameDateAll(FALSE),
      m_hItemSource(INVALID_HANDLE_VALUE)
{
}

CSourceCatalogCtrl::~CSourceCatalogCtrl()
{
    if (m_hTransferThread) {
        if (m_pProgress)
            InterlockedExchange(m_pProgress->CancelFlag(), 1);
        // The worker's questions need this thread; it is stopped by Cancel
        // and its end is dropped.
        while (MsgWaitForMultipleObjects(1, &m_hTransferThread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(m_hTransferThread);
    }
    delete m_pProgress;
    delete m_pOwnConnection;
}

void CSourceCatalogCtrl::AddCameraTempFile(const CString& path, tagCameraLocation* location, tagCameraItem* item)
{
    m_tempFiles.push_back({path, location, item});
}

BOOL CSourceCatalogCtrl::StartTransfer(const CString& destination, BOOL selectedOnly, int dating)
{
    if (m_hTransferThread)
        return FALSE;
    m_items.clear();
    CDataStore* store = GetDataStore();
    // Each item's record is found through one index of the records by their
    // lists' bytes (a search per item copies every record's list); a record
    // keeps its file's path, which the shell would look up more slowly.
    CStoreArray* records = store->GetData();
    std::unordered_map<std::string, const tagStore*> byList;
    for (INT_PTR r = 0; r < records->GetSize(); ++r) {
        const tagStore& rec = records->ElementAt(r);
        if (rec.pidl)
            byList.emplace(std::string((const char*)rec.pidl, CKemShellOperator::CItemIDList::SizeOf(rec.pidl)), &rec);
    }
    int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        if (selectedOnly && !(GetItemState(i, KEMIC_SELECTED) & KEMIC_SELECTED))
            continue;
        LPCITEMIDLIST pidl = GetItemIDList(i);
        if (!pidl)
            continue;
        auto found = byList.find(std::string((const char*)pidl, CKemShellOperator::CItemIDList::SizeOf(pidl)));
        const tagStore* record = found == byList.end() ? nullptr : found->second;
        CItem item;
        if (record && record->lpszPath && record->lpszPath[0])
            item.strPath = record->lpszPath;
        else if (!GetFilePath(item.strPath, pidl))
            continue;
        if (record && record->szDate[0])
            item.strDate = CString(record->szDate, (int)strnlen(record->szDate, sizeof record->szDate));
        m_items.push_back(item);
    }
    store->Release();
    if (m_items.empty())
        return FALSE;
    return BeginTransferThread(destination, dating, m_bCamera);
}

BOOL CSourceCatalogCtrl::BeginTransferThread(const CString& destination, int dating, BOOL camera)
{
    delete m_pProgress;
    m_pProgress = new CTransferProgressDlg;
    if (!m_pProgress->Create(this)) {
        delete m_pProgress;
        m_pProgress = nullptr;
        return FALSE;
    }
    m_strDestination = destination;
    AddTrailingBackslash(m_strDestination);
    m_nDating = dating;
    m_bCamera = camera;
    m_nEndChoice = 0;
    m_strFirstFolder.Empty();
    m_strLastFolder.Empty();
    int count = (int)m_items.size();
    m_pProgress->SetRange(0, 10 * count);
    // The bar starts at 0 ("0%") as made: no SetPos, whose pumping of the
    // new window's messages would hold the worker back.
    m_pProgress->SetStep(10);
    CString status;
    status.Format(XfrText(10169), 1, count);
    m_pProgress->SetStatus(status);
    m_hTransferThread = (HANDLE)_beginthreadex(nullptr, 0, ThreadEntry, this, 0, nullptr);
    if (!m_hTransferThread) {
        m_pProgress->DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

unsigned __stdcall CSourceCatalogCtrl::ThreadEntry(void* self)
{
    ((CSourceCatalogCtrl*)self)->TransferThread();
    return 0;
}

LRESULT CSourceCatalogCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_XFR_ASKOVERWRITE:
        return AskOverwrite(*(const CString*)wParam, *(const CString*)lParam);
    case WM_XFR_ASKRENAME:
        return AskRename(*(const CString*)wParam, (BOOL)lParam);
    case WM_XFR_ASKDATE:
        return AskDate(*(const CString*)wParam);
    case WM_XFR_READONLY:
        ShowReadOnly(*(const CString*)wParam, *(const CString*)lParam);
        return 0;
    case WM_XFR_STATUS:
        if (m_pProgress && m_pProgress->m_hWnd) {
            CString status;
            status.Format(XfrText(10169), (int)wParam, (int)lParam);
            m_pProgress->SetStatus(status);
        }
        return 0;
    case WM_XFR_POSITION:
        if (m_pProgress && m_pProgress->m_hWnd && !m_pProgress->IsEndState()) {
            m_pProgress->ShowPosition((int)wParam);
        }
        return 0;
    case WM_XFR_DONE:
        if (m_hTransferThread) {
            WaitForSingleObject(m_hTransferThread, INFINITE);
            CloseHandle(m_hTransferThread);
            m_hTransferThread = nullptr;
        }
        OnTransferDone((int)wParam, (int)lParam);
        return 0;
    }
    return CKemThumbnailCatalogCtrl::WindowProc(message, wParam, lParam);
}

int CSourceCatalogCtrl::AskOverwrite(const CString& source, const CString& target)
{
    CKemOverWriteDlg dialog(m_pProgress);
    return dialog.DoModal(source, target, 2);
}

namespace {

// The rename question with a proposed name in place of the source's own.
class CProposingRenameDlg : public CKemRenameDlg {
public:
    CProposingRenameDlg(CWnd* owner, const CString& proposal) : CKemRenameDlg(owner), m_strProposal(proposal) {}
    BOOL OnInitDialog() override
    {
        BOOL r = CKemRenameDlg::OnInitDialog();
        if (!m_strProposal.IsEmpty()) {
            m_wndName.SetWindowText(m_strProposal);
            m_wndName.SetSel(0, -1);
        }
        return r;
    }

private:
    CString m_strProposal;
};

}  // namespace

int CSourceCatalogCtrl::AskRename(const CString& source, BOOL withSound)
{
    CProposingRenameDlg dialog(m_pProgress, m_strRenameProposal);
    dialog.SetRenamePath(m_strLastFolder.IsEmpty() ? (LPCSTR)FolderOf(source) : (LPCSTR)m_strLastFolder);
    if (dialog.DoModal(source, withSound ? 1 : 0) != IDOK)
        return 0;
    dialog.GetRenamePathWithLinkSnd(m_strNewPicture, m_strNewSound);
    return 1;
}

int CSourceCatalogCtrl::AskDate(const CString& source)
{
    CSelectDateDlg dialog(m_pProgress, source);
    INT_PTR answer = dialog.DoModal();
    if (answer == XFR_DATE_YES || answer == XFR_DATE_YESALL)
        m_chosenDate = dialog.GetDate();
    return (int)answer;
}

void CSourceCatalogCtrl::ShowReadOnly(const CString&, const CString&)
{
    KemMessageBox(m_pProgress, XfrText(10071), nullptr, MB_ICONSTOP);
}

CString TransferErrorText(int result)
{
    UINT id;
    switch (result) {
    case XFR_OK:
    case XFR_CANCELLED: return CString();
    case XFR_E_NOTREADY: id = 10020; break;
    case XFR_E_WRITEPROTECT: id = 10170; break;
    case XFR_E_DISKFULL: id = 10044; break;
    case XFR_E_SAVE: id = 10115; break;
    case CAMERA_ERROR_NOCAMERA: id = 10006; break;
    case XFR_E_NOMEMORY: id = 10033; break;
    case CAMERA_ERROR_NOITEMS: id = 10037; break;
    default: id = 10038; break;
    }
    return XfrText(id);
}

void ShowTransferError(CWnd* owner, int result)
{
    CString text = TransferErrorText(result);
    if (!text.IsEmpty())
        KemMessageBox(owner, text, nullptr, MB_ICONEXCLAMATION);
}

void CSourceCatalogCtrl::ShowTransferError(int result) { ::ShowTransferError(this, result); }

void CSourceCatalogCtrl::OnTransferDone(int result, int done)
{
    if (!m_pProgress)
        return;
    if (result != XFR_OK && result != XFR_CANCELLED) {
        m_pProgress->DestroyWindow();
        ShowTransferError(result);
        return;
    }
    if (result == XFR_CANCELLED && done == 0) {
        if (m_bCamera)
            Sleep(2000);   // the camera settles after a stopped download
        m_pProgress->DestroyWindow();
        return;
    }
    CString key;
    if (m_bAlbumMode && KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key)) {
        // The album model keeps folders without a closing backslash.
        CString album = m_nDating == 1 && !m_strFirstFolder.IsEmpty() ? m_strFirstFolder : m_strDestination;
        StripTrailingBackslash(album);
        KemSetRegValue(HKEY_CURRENT_USER, key + "\\" KEM_SETTINGS_ALBUM, "CurrentAlbum", album);
    }
    if (m_bCamera)
        Sleep(1000);
    m_pProgress->SetEndState(result == XFR_CANCELLED);
    m_nEndChoice = WaitEndChoice();
    m_pProgress->DestroyWindow();
    if (m_nEndChoice == XFR_END_BROWSE) {
        if (KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key))
            KemSetRegValue(HKEY_CURRENT_USER, key, "RunOnce", (DWORD)XFR_RUNONCE_BROWSE);
        if (m_hFrame)
            ::PostMessageA(m_hFrame, WM_CLOSE, 0, 0);
    }
}

int CSourceCatalogCtrl::WaitEndChoice() { return m_pProgress->WaitForEndChoice(); }

//
// The worker
//

BOOL CSourceCatalogCtrl::Cancelled() const
{
    return m_pProgress && InterlockedCompareExchange(m_pProgress->CancelFlag(), 0, 0) != 0;
}

void CSourceCatalogCtrl::PostPosition(int position) { PostMessageA(WM_XFR_POSITION, (WPARAM)position, 0); }

int WINAPI TransferProgressProc(LONG_PTR user, int done, int total)
{
    CSourceCatalogCtrl* catalog = (CSourceCatalogCtrl*)user;
    CTransferProgressDlg* progress = catalog->GetProgressDialog();
    if (!progress || InterlockedCompareExchange(progress->CancelFlag(), 0, 0))
        return 0;
    int share = progress->m_bHalfItem ? 5 : 10;
    if (total > 0)
        catalog->PostMessageA(WM_XFR_POSITION, (WPARAM)(progress->m_nBase + done * share / total), 0);
    return 1;
}

void CSourceCatalogCtrl::TransferThread()
{
    m_bAskOverwrite = TRUE;
    m_bRenameAll = FALSE;
    m_bSameDateAll = FALSE;
    m_cleanedFolders.clear();
    m_dayFolders.clear();
    m_calendarRun.folders.clear();
    m_targetSpace = CFreeSpaceCache();
    m_folderSounds.clear();
    int done = 0;
    int result = RunItems(&done);
    // The bar shows every item done (each fills 10), however the run ended.
    PostPosition(10 * done);
    PostMessageA(WM_XFR_DONE, (WPARAM)result, (LPARAM)done);
}

void CSourceCatalogCtrl::UseFolder(const CString& folder, BOOL made)
{
    if (m_strFirstFolder.IsEmpty())
        m_strFirstFolder = folder;
    m_strLastFolder = folder;
    for (const CString& f : m_cleanedFolders)
        if (f.CompareNoCase(folder) == 0)
            return;
    // A folder made for this run holds no temporary file yet.
    if (!made)
        ClearStaleTempFiles(folder);
    m_cleanedFolders.push_back(folder);
}

BOOL CSourceCatalogCtrl::MayHaveLinkSound(const CString& picture)
{
    // One listing per folder: most pictures have no sound, and looking a
    // missing name up costs a search through its folder.
    CString folder = FolderOf(picture);
    const std::vector<CString>* sounds = nullptr;
    for (const auto& listed : m_folderSounds)
        if (listed.first.CompareNoCase(folder) == 0)
            sounds = &listed.second;
    if (!sounds) {
        std::vector<CString> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(folder + "*.wav", &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                CString name = fd.cFileName;
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name.GetLength() > 4)
                    names.push_back(name.Left(name.GetLength() - 4));
            } while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        m_folderSounds.emplace_back(folder, std::move(names));
        sounds = &m_folderSounds.back().second;
    }
    if (sounds->empty())
        return FALSE;
    CString base = NameOf(picture);
    int dot = base.ReverseFind('.');
    if (dot >= 0)
        base = base.Left(dot);
    // Only plain ASCII names are compared here (their case folds the same
    // everywhere); any other is left to the file system.
    for (int i = 0; i < base.GetLength(); ++i)
        if ((BYTE)base[i] >= 0x80)
            return TRUE;
    for (const CString& name : *sounds)
        if (name.GetLength() == base.GetLength() && _strnicmp(name, base, base.GetLength()) == 0)
            return TRUE;
    return FALSE;
}

int CSourceCatalogCtrl::DateFolder(const CString& path, const CString& storeDate, CString& folder, BOOL* made,
                                   const CString* exifDate)
{
    *made = FALSE;
    // A movie's empty date (1 January 00:00:00) is none.
    CString text = storeDate;
    if (IsEmptyDateText(text) && IsMovieFile(path))
        text.Empty();
    if (text.IsEmpty())
        text = exifDate ? ShootingDateAfterExif(path, *exifDate) : ReadShootingDate(path);
    // A date outside the calendar's years (a scanned old picture, a camera
    // clock set wrong) has no album: it counts as none.
    CShootingDate date;
    COleDateTime day;
    if (!text.IsEmpty() && date.ParseText(text) && date.GetDate().GetYear() >= KEM_CALENDAR_FIRST_YEAR &&
        date.GetDate().GetYear() <= KEM_CALENDAR_LAST_YEAR) {
        day = date.GetDate();
    } else if (m_bSameDateAll) {
        day = m_rememberedDate;
    } else {
        int answer = (int)SendMessageA(WM_XFR_ASKDATE, (WPARAM)&path, 0);
        if (answer != XFR_DATE_YES && answer != XFR_DATE_YESALL)
            return XFR_CANCELLED;
        day = m_chosenDate;
        if (answer == XFR_DATE_YESALL) {
            m_bSameDateAll = TRUE;
            m_rememberedDate = day;
        }
    }
    // Each day's folders are made once a run.
    long key = day.GetYear() * 10000L + day.GetMonth() * 100 + day.GetDay();
    for (const auto& made : m_dayFolders)
        if (made.first == key) {
            folder = made.second;
            return XFR_OK;
        }
    if (!MakeDatedAlbumFolder(m_strDestination, day, folder, &m_calendarRun, made))
        return XFR_E_SAVE;
    AddTrailingBackslash(folder);
    m_dayFolders.emplace_back(key, folder);
    return XFR_OK;
}

int CSourceCatalogCtrl::RunItems(int* done)
{
    int count = (int)m_items.size();
    if (!IsFolderWritable(m_strDestination))
        return XFR_E_WRITEPROTECT;
    int position = 0;
    // The window hears of the progress at most every kProgressMs, and
    // always of the first and the last item (and of the items done at the
    // end): drawing it after every picture kept the window thread competing
    // with the copies (under Wine a run of 300 pictures took a third longer).
    const DWORD kProgressMs = 40;
    DWORD lastShown = GetTickCount();
    // A card's picture is opened and dated ahead, while the one before it is
    // copied; one open serves its date and its copy.
    CSourceOpener opener;
    auto openAhead = [&](int i) { return !m_bCamera && m_nDating == 1 && m_items[i].strDate.IsEmpty(); };
    if (count > 0 && openAhead(0))
        opener.Open(m_items[0].strPath);
    for (int i = 0; i < count; ++i) {
        DWORD now = GetTickCount();
        if (i == 0 || i == count - 1 || now - lastShown >= kProgressMs) {
            lastShown = now;
            PostMessageA(WM_XFR_STATUS, (WPARAM)(i + 1), (LPARAM)count);
            if (i > 0)
                PostPosition(position);
        }
        const CItem& item = m_items[i];
        CString path = item.strPath;
        CString sound;
        if ((m_bCamera || MayHaveLinkSound(path)) && KemImageHasLinkSound(path))
            sound = StoredName(CKemThumbnailCatalogCtrl::LinkSoundPath(path));
        if (Cancelled())
            return XFR_CANCELLED;
        m_pProgress->m_nBase = position;
        m_pProgress->m_bHalfItem = FALSE;
        // A camera item's downloads go once it was copied or refused (or
        // its run ended): the work folder does not fill up with a card's
        // worth of pictures.
        struct Downloads {
            CString picture, sound;
            ~Downloads()
            {
                for (const CString* f : {&picture, &sound})
                    if (!f->IsEmpty())
                        DeleteFileA(*f);
            }
        } downloads;
        if (m_bCamera) {
            int r = DownloadItemFiles(path, sound, downloads.picture, downloads.sound);
            if (r)
                return r;
            path = downloads.picture;
            sound = downloads.sound;
        }
        struct OpenSource {
            CSourceCatalogCtrl* self;
            CSourceOpener& opener;
            ~OpenSource()
            {
                opener.Close(self->m_hItemSource);
                self->m_hItemSource = INVALID_HANDLE_VALUE;
                self->m_strItemSource.Empty();
            }
        } openSource{this, opener};
        CString exifDate;
        BOOL opened = FALSE;
        if (openAhead(i)) {
            m_hItemSource = opener.Take(&exifDate);
            opened = m_hItemSource != INVALID_HANDLE_VALUE;
            if (opened)
                m_strItemSource = path;
        }
        if (i + 1 < count && openAhead(i + 1))
            opener.Open(m_items[i + 1].strPath);
        CString folder;
        BOOL made = FALSE;
        if (m_nDating == 1) {
            int r = DateFolder(path, m_bCamera ? CString() : item.strDate, folder, &made,
                               opened ? &exifDate : nullptr);
            if (r)
                return r;
        } else {
            folder = m_strDestination;
        }
        UseFolder(folder, made);
        if (Cancelled())
            return XFR_CANCELLED;
        int r = sound.IsEmpty() ? CopyOneFile(path, folder + NameOf(path))
                                : CopyWithSound(path, sound, folder + NameOf(path), folder + NameOf(sound));
        if (r)
            return r;
        ++*done;
        position += 10;
    }
    return XFR_OK;
}

int CSourceCatalogCtrl::CopyOneFile(const CString& source, CString target)
{
    return CopyPair(source, CString(), target, CString());
}

int CSourceCatalogCtrl::CopyWithSound(const CString& source, const CString& sound, CString target,
                                      CString soundTarget)
{
    return CopyPair(source, sound, target, soundTarget);
}

// One file, or a picture and its sound, with the overwrite and rename
// questions. An answer that skips counts as done.
int CSourceCatalogCtrl::CopyPair(const CString& source, const CString& sound, CString target, CString soundTarget)
{
    BOOL pair = !sound.IsEmpty();
    auto exists = [&] { return PathExists(target) || (pair && PathExists(soundTarget)); };
    auto space = [&] {
        int r = CheckTargetSpace(source, target, &m_targetSpace);
        return r || !pair ? r : CheckTargetSpace(sound, soundTarget, &m_targetSpace);
    };
    // The picture first, then the sound.
    auto copy = [&](BOOL replace) {
        HANDLE open = !m_strItemSource.IsEmpty() && source == m_strItemSource ? m_hItemSource : INVALID_HANDLE_VALUE;
        int r = CopyFrom(source, open, target, replace);
        if (r || !pair)
            return r;
        r = CopyFileWhole(sound, soundTarget, replace);
        return r;
    };
    if (exists() && !m_bAskOverwrite &&
        (IsReadOnlyFile(target) || (pair && IsReadOnlyFile(soundTarget)))) {
        SendMessageA(WM_XFR_READONLY, (WPARAM)&source, (LPARAM)&target);
        m_bAskOverwrite = TRUE;
    }
    int r = space();
    if (r)
        return r;
    if (!(exists() && m_bAskOverwrite)) {
        r = copy(!m_bAskOverwrite);
        if (r != ERROR_FILE_EXISTS)
            return r;
    }
    BOOL replace = FALSE;
    for (;;) {
        if (!m_bRenameAll) {
            const CString& asked = PathExists(target) || !pair ? target : soundTarget;
            int answer = (int)SendMessageA(WM_XFR_ASKOVERWRITE, (WPARAM)&source, (LPARAM)&asked);
            if (answer == IDCANCEL)
                return XFR_CANCELLED;
            if (answer == KEM_OVERWRITE_SKIP)
                return XFR_OK;
            if (answer == KEM_OVERWRITE_THIS || answer == KEM_OVERWRITE_ALL) {
                if (answer == KEM_OVERWRITE_ALL)
                    m_bAskOverwrite = FALSE;
                replace = TRUE;
                break;
            }
            if (answer == KEM_OVERWRITE_RENAME_ALL)
                m_bRenameAll = TRUE;
            else if (answer != KEM_OVERWRITE_RENAME)
                return XFR_E_SAVE;
        }
        // The question proposes a name that is free in the target folder
        // (for the picture and its sound), not the one that exists.
        CString extension = pair ? soundTarget.Mid(soundTarget.ReverseFind('.')) : CString();
        m_strRenameProposal = NameOf(MakeUniqueFileName(target, extension));
        if (SendMessageA(WM_XFR_ASKRENAME, (WPARAM)&source, pair ? 1 : 0) != 1) {
            m_bRenameAll = FALSE;
            continue;
        }
        target = FolderOf(target) + NameOf(m_strNewPicture);
        if (pair)
            soundTarget = FolderOf(soundTarget) + NameOf(m_strNewSound);
        break;
    }
    r = space();
    if (r)
        return r;
    r = copy(replace);
    return r == ERROR_FILE_EXISTS ? XFR_E_SAVE : r;
}

//
// Camera downloads
//

int CSourceCatalogCtrl::DownloadItemFiles(const CString& path, const CString& sound, CString& local,
                                          CString& localSound)
{
    const CCameraTempFile* picture = nullptr;
    const CCameraTempFile* soundFile = nullptr;
    CString name = NameOf(path), soundName = NameOf(sound);
    for (const CCameraTempFile& f : m_tempFiles) {
        CString n = NameOf(f.strPath);
        if (!picture && n.CompareNoCase(name) == 0)
            picture = &f;
        else if (!sound.IsEmpty() && !soundFile && n.CompareNoCase(soundName) == 0)
            soundFile = &f;
    }
    if (!picture || !m_pConnection)
        return XFR_E_NOTREADY;
    m_pProgress->m_bHalfItem = soundFile != nullptr;
    int r = DownloadToTemp(*picture, local);
    if (r || !soundFile)
        return r;
    m_pProgress->m_nBase += 5;
    return DownloadToTemp(*soundFile, localSound);
}

int CSourceCatalogCtrl::DownloadToTemp(const CCameraTempFile& file, CString& local)
{
    CString folder = GetTransferTempFolder("ROZAvaz2");
    if (folder.IsEmpty())
        return XFR_E_SAVE;
    AddTrailingBackslash(folder);
    local = folder + NameOf(file.strPath);
    DWORD size = file.pItem ? file.pItem->dwSize : 0;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
    if (!memory)
        return XFR_E_NOMEMORY;
    BYTE* buffer = (BYTE*)GlobalLock(memory);
    tagCameraTransfer request = {0, buffer, TransferProgressProc, (LONG_PTR)this, (int)size};
    int r = m_pConnection->Download(file.pLocation, &request, TRUE);
    if (r == XFR_OK) {
        ULONGLONG free = 0;
        if (GetVolumeFreeBytes(folder, &free) && free < 0x100000000ULL && free < size)
            r = XFR_E_DISKFULL;
        else
            r = WriteFileWhole(buffer, size, local, TRUE);
    }
    GlobalUnlock(memory);
    GlobalFree(memory);
    // Only a file written here is named (and later removed by the run).
    if (r != XFR_OK)
        local.Empty();
    return r;
}
