// The shell operator and its item-ID lists.
#include <kemuifrw/shellop.h>
#include <process.h>
#include <shlwapi.h>
#include <string.h>

// Wraps shell item-ID lists and the shell folders they lead to. A CItemIDList owns one list in
// shell memory, and the methods that return a list build a new one from copied bytes.
// CKemShellOperator holds the desktop folder and a current folder; to learn about an item it binds
// the item's parent through the desktop and asks that folder about the last element. ListOfPath
// turns a path into a list and GetPath turns a list back into a path. An optional thread watches
// the current folder and uses the operator as it runs, so it is stopped before the operator is
// destroyed.
typedef CKemShellOperator::CItemIDList CItemIDList;

// ---------------------------------------------------------------------------
// Raw list walking.

static USHORT ElementSize(LPCITEMIDLIST pidl)
{
    // Elements follow each other at any byte offset, so the size is copied out instead of being
    // read through a USHORT pointer that may not be aligned.
    USHORT cb;
    memcpy(&cb, pidl, sizeof cb);
    return cb;
}

static LPCITEMIDLIST NextElement(LPCITEMIDLIST pidl)
{
    // The stored size includes its own two bytes, so adding it lands on the next element. At the
    // terminator the size is 0 and the pointer would not move, so callers test for that first.
    return (LPCITEMIDLIST)((const BYTE*)pidl + ElementSize(pidl));
}

// Size in bytes with the terminator: elements of 20 and 30 bytes give 52. An empty list gives 2
// and a null pointer 0, which lets callers tell the two apart.
UINT CItemIDList::SizeOf(LPCITEMIDLIST pidl)
{
    if (!pidl)
        return 0;
    UINT size = sizeof(USHORT);
    for (; ElementSize(pidl); pidl = NextElement(pidl))
        size += ElementSize(pidl);
    return size;
}

// The last element of a list (the terminator for the empty list).
static LPCITEMIDLIST LastElement(LPCITEMIDLIST pidl)
{
    // The result points into the caller's list and is not a copy.
    LPCITEMIDLIST last = pidl;
    for (; ElementSize(pidl); pidl = NextElement(pidl))
        last = pidl;
    return last;
}

// ---------------------------------------------------------------------------
// CItemIDList

CItemIDList::CItemIDList() : m_pidl(nullptr), m_pMalloc(nullptr)
{
    // If this fails, m_pMalloc stays null and AssignCopy leaves the object without a list.
    SHGetMalloc(&m_pMalloc);
}

CItemIDList::CItemIDList(LPCITEMIDLIST pidl) : CItemIDList()
{
    AssignCopy(pidl);
}

CItemIDList::CItemIDList(const CItemIDList& src) : CItemIDList()
{
    AssignCopy(src.m_pidl);
}

CItemIDList::~CItemIDList()
{
    if (m_pMalloc) {
        if (m_pidl)
            m_pMalloc->Free(m_pidl);
        // The allocator is released last, since it is needed to free the list.
        m_pMalloc->Release();
    }
}

// Replaces the held list with a copy of pidl. When there is nothing to copy or no memory for it,
// the present list stays as it is.
void CItemIDList::AssignCopy(LPCITEMIDLIST pidl)
{
    UINT size = SizeOf(pidl);
    if (!size || !m_pMalloc)
        return;
    LPITEMIDLIST copy = (LPITEMIDLIST)m_pMalloc->Alloc(size);
    if (!copy)
        return;
    memcpy(copy, pidl, size);
    // The old list is freed only after the copy is complete, so pidl may point into it.
    if (m_pidl)
        m_pMalloc->Free(m_pidl);
    m_pidl = copy;
}

UINT CItemIDList::GetSize() const
{
    return SizeOf(m_pidl);
}

// Fails for a null list and for items that have no file system path; strPath is then left
// unchanged.
BOOL CItemIDList::GetPath(CString& strPath) const
{
    if (!m_pidl)
        return FALSE;
    WCHAR wide[1300];
    if (!SHGetPathFromIDListEx(m_pidl, wide, ARRAYSIZE(wide), GPFIDL_DEFAULT))
        return FALSE;
    strPath = wide;
    return TRUE;
}

// Copies the text out of a STRRET in any of its three forms. It does not free a wide string; the
// caller does that afterwards.
BOOL CItemIDList::STRRET2STR(CString& strOut, const STRRET* pStrRet) const
{
    switch (pStrRet->uType) {
    case STRRET_WSTR:
        if (pStrRet->pOleStr)
            strOut = (LPCWSTR)pStrRet->pOleStr;
        return TRUE;
    case STRRET_OFFSET:
        if (!m_pidl)
            return FALSE;
        // The offset counts from the start of the list that was given to GetDisplayNameOf, so this
        // must be called on that same list object.
        strOut = (LPCSTR)m_pidl + pStrRet->uOffset;
        return TRUE;
    case STRRET_CSTR:
        strOut = pStrRet->cStr;
        return TRUE;
    }
    return FALSE;
}

// Copies the list and cuts off the last element, so three elements become two and one becomes the
// empty list. A null or empty list comes back as it is.
CItemIDList CItemIDList::GetParent() const
{
    CItemIDList result(m_pidl);
    if (result.m_pidl && ElementSize(result.m_pidl)) {
        LPITEMIDLIST last = (LPITEMIDLIST)LastElement(result.m_pidl);
        USHORT zero = 0;
        // A zero size written over the last element makes it the new terminator. The bytes behind
        // it stay allocated but are no longer part of the list.
        memcpy(last, &zero, sizeof zero);
    }
    return result;
}

CItemIDList CItemIDList::GetLast() const
{
    if (!m_pidl)
        return CItemIDList();
    // The last element is already followed by the terminator, so from there on it is a complete
    // list of one element.
    return CItemIDList(LastElement(m_pidl));
}

CItemIDList CItemIDList::GetFirst() const
{
    CItemIDList result;
    if (!m_pidl || !ElementSize(m_pidl) || !m_pMalloc)
        return result;
    USHORT cb = ElementSize(m_pidl);
    // The first element may be followed by others, so it needs room for a terminator of its own.
    BYTE* copy = (BYTE*)m_pMalloc->Alloc(cb + sizeof(USHORT));
    if (!copy)
        return result;
    memcpy(copy, m_pidl, cb);
    memset(copy + cb, 0, sizeof(USHORT));
    result.Attach((LPITEMIDLIST)copy);
    return result;
}

// True if this list begins with all the elements of pidl, byte for byte. An empty pidl is
// therefore contained in every list that is not null.
BOOL CItemIDList::IsContain(LPCITEMIDLIST pidl) const
{
    if (!m_pidl || !pidl)
        return FALSE;
    LPCITEMIDLIST mine = m_pidl;
    for (; ElementSize(pidl); pidl = NextElement(pidl), mine = NextElement(mine)) {
        USHORT cb = ElementSize(pidl);
        // If this list ends first, its size here is 0 and differs from cb, so the walk stops
        // before it could pass the terminator.
        if (ElementSize(mine) != cb || memcmp(mine, pidl, cb) != 0)
            return FALSE;
    }
    return TRUE;
}

// Display name (SHGDN_NORMAL) of the last element of a list truncated after
// its k-th element, asked of the folder that holds it.
static BOOL TruncatedName(IShellFolder* desktop, const CItemIDList& list, UINT k, CString& name)
{
    // Copy the first k elements into a list of their own.
    LPCITEMIDLIST p = (LPCITEMIDLIST)list;
    UINT size = 0;
    for (UINT i = 0; i < k; ++i) {
        // The list has fewer than k elements, which the caller takes as no match.
        if (!ElementSize(p))
            return FALSE;
        size += ElementSize(p);
        p = NextElement(p);
    }
    // SHGetMalloc hands out this same task allocator, so truncated can take the block over and
    // free it.
    BYTE* bytes = (BYTE*)CoTaskMemAlloc(size + sizeof(USHORT));
    if (!bytes)
        return FALSE;
    memcpy(bytes, (LPCITEMIDLIST)list, size);
    memset(bytes + size, 0, sizeof(USHORT));
    CItemIDList truncated;
    truncated.Attach((LPITEMIDLIST)bytes);

    CItemIDList parent = truncated.GetParent();
    CItemIDList last = truncated.GetLast();
    IShellFolder* folder = nullptr;
    // A single element has an empty parent, which stands for the desktop. The extra reference
    // taken here lets the Release below serve both cases.
    if (ElementSize((LPCITEMIDLIST)parent) == 0 ||
        FAILED(desktop->BindToObject(parent, nullptr, IID_IShellFolder, (void**)&folder)) || !folder) {
        folder = desktop;
        folder->AddRef();
    }
    STRRET ret = {};
    HRESULT hr = folder->GetDisplayNameOf(last, SHGDN_NORMAL, &ret);
    BOOL ok = FALSE;
    if (SUCCEEDED(hr)) {
        ok = last.STRRET2STR(name, &ret);
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    folder->Release();
    return ok && !name.IsEmpty();
}

// Like IsContain, but compares the display names level by level, so lists whose bytes differ still
// match if the shell shows the same names. The comparison heeds letter case.
BOOL CItemIDList::IsContain2(LPCITEMIDLIST pidl) const
{
    if (!m_pidl || !pidl)
        return FALSE;
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return FALSE;
    CItemIDList other(pidl);
    BOOL result = TRUE;
    // For an argument of two elements, k runs through 1 and 2 and the loop ends at 3, where only
    // the terminator is left. If this list is shorter, TruncatedName fails and the result is
    // FALSE.
    for (UINT k = 1; result; ++k) {
        // Stop when the argument has no k-th element.
        LPCITEMIDLIST q = pidl;
        for (UINT i = 1; i < k && ElementSize(q); ++i)
            q = NextElement(q);
        if (!ElementSize(q))
            break;
        CString mine, theirs;
        if (!TruncatedName(desktop, *this, k, mine) || !TruncatedName(desktop, other, k, theirs) ||
            mine.Compare(theirs) != 0)
            result = FALSE;
    }
    desktop->Release();
    return result;
}

CItemIDList CItemIDList::operator+(const CItemIDList& other) const
{
    if (!m_pidl)
        return CItemIDList(other.m_pidl);
    if (!other.m_pidl)
        return CItemIDList(m_pidl);
    CItemIDList result;
    // The left list gives up its terminator and the right one keeps its own: sizes of 52 and 22
    // make a list of 72 bytes.
    UINT mine = GetSize() - sizeof(USHORT), theirs = other.GetSize();
    BYTE* bytes = m_pMalloc ? (BYTE*)m_pMalloc->Alloc(mine + theirs) : nullptr;
    if (!bytes)
        return result;
    memcpy(bytes, m_pidl, mine);
    memcpy(bytes + mine, other.m_pidl, theirs);
    result.Attach((LPITEMIDLIST)bytes);
    return result;
}

CItemIDList& CItemIDList::operator=(const CItemIDList& other)
{
    if (this != &other)
        AssignCopy(other.m_pidl);
    return *this;
}

BOOL CItemIDList::operator==(const CItemIDList& other) const
{
    // A null list equals nothing, not even another null list. Past the size check the other list
    // cannot be null either, because its size would be 0.
    if (!m_pidl)
        return FALSE;
    UINT size = GetSize();
    if (size != other.GetSize())
        return FALSE;
    return memcmp((const BYTE*)m_pidl + sizeof(USHORT), (const BYTE*)other.m_pidl + sizeof(USHORT),
                  size - sizeof(USHORT)) == 0;
}

// Takes ownership of pidl without copying it. The memory must come from the shell's task
// allocator, because it is freed with it later. Null just empties the object.
BOOL CItemIDList::Attach(LPITEMIDLIST pidl)
{
    if (m_pidl && m_pMalloc)
        m_pMalloc->Free(m_pidl);
    m_pidl = pidl;
    return TRUE;
}

// Hands the list to the caller, who must free it with the task allocator; the destructor then has
// nothing to free.
LPITEMIDLIST CItemIDList::Detach()
{
    LPITEMIDLIST pidl = m_pidl;
    m_pidl = nullptr;
    return pidl;
}

// ---------------------------------------------------------------------------
// CKemShellOperator

CKemShellOperator::CKemShellOperator()
    : m_pDesktop(nullptr), m_pFolder(nullptr), m_hMonitorThread(nullptr), m_bMonitorRun(FALSE),
      m_hMonitorWake(nullptr)
{
    // The pointer stays null if this fails, which is why the methods that need the desktop test it
    // first.
    SHGetDesktopFolder(&m_pDesktop);
}

// A copy shares the shell folders (with references of its own) and starts
// without a monitoring thread: the thread belongs to the object that
// started it.
CKemShellOperator::CKemShellOperator(const CKemShellOperator& src)
    : m_folder(src.m_folder), m_pDesktop(src.m_pDesktop), m_pFolder(src.m_pFolder),
      m_hMonitorThread(nullptr), m_bMonitorRun(FALSE), m_hMonitorWake(nullptr)
{
    if (m_pDesktop)
        m_pDesktop->AddRef();
    if (m_pFolder)
        m_pFolder->AddRef();
}

CKemShellOperator& CKemShellOperator::operator=(const CKemShellOperator& src)
{
    if (this == &src)
        return *this;
    m_folder = src.m_folder;
    // The new reference is taken before the old one is given up, so a folder that both objects
    // share is not destroyed in between. The same order is used for m_pFolder.
    if (src.m_pDesktop)
        src.m_pDesktop->AddRef();
    if (m_pDesktop)
        m_pDesktop->Release();
    m_pDesktop = src.m_pDesktop;
    if (src.m_pFolder)
        src.m_pFolder->AddRef();
    if (m_pFolder)
        m_pFolder->Release();
    m_pFolder = src.m_pFolder;
    return *this;
}

CKemShellOperator::~CKemShellOperator()
{
    // This comes first because the thread still uses the wake event and the members of this
    // object.
    CloseFolderMonitoringThread();
    if (m_hMonitorWake)
        CloseHandle(m_hMonitorWake);
    if (m_pFolder)
        m_pFolder->Release();
    if (m_pDesktop)
        m_pDesktop->Release();
}

// Does nothing here. It is called on the monitoring thread, not on the one that started the
// monitoring.
void CKemShellOperator::DetectFolderChanged()
{
}

BOOL CKemShellOperator::IsWideChar()
{
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return FALSE;
    // Two zero bytes form an empty list, which means the desktop itself. The form in which the
    // shell returns its name decides the answer.
    USHORT empty = 0;
    STRRET ret = {};
    BOOL wide = FALSE;
    if (SUCCEEDED(desktop->GetDisplayNameOf((LPCITEMIDLIST)&empty, SHGDN_NORMAL, &ret))) {
        wide = ret.uType == STRRET_WSTR;
        if (wide)
            CoTaskMemFree(ret.pOleStr);
    }
    desktop->Release();
    return wide;
}

// Returns the folder that holds the item, or the desktop if the item is at the top or its parent
// cannot be bound. The caller must release the result in either case, and must have checked that
// m_pDesktop is not null.
IShellFolder* CKemShellOperator::BindParent(LPCITEMIDLIST pidl) const
{
    CItemIDList parent = CItemIDList(pidl).GetParent();
    IShellFolder* folder = nullptr;
    if (ElementSize((LPCITEMIDLIST)parent) == 0 ||
        FAILED(m_pDesktop->BindToObject(parent, nullptr, IID_IShellFolder, (void**)&folder)) || !folder) {
        folder = m_pDesktop;
        folder->AddRef();
    }
    return folder;
}

BOOL CKemShellOperator::SetFolder(const CItemIDList& folder)
{
    if (!m_pDesktop)
        return FALSE;
    IShellFolder* bound = nullptr;
    LPCITEMIDLIST pidl = folder;
    // An item that cannot be opened as a folder, such as a plain file, is not refused: the desktop
    // is bound in its place and the list is still stored.
    if (!pidl || !ElementSize(pidl) ||
        FAILED(m_pDesktop->BindToObject(pidl, nullptr, IID_IShellFolder, (void**)&bound)) || !bound) {
        bound = m_pDesktop;
        bound->AddRef();
    }
    // The old folder is released only now that a new one is in hand.
    if (m_pFolder)
        m_pFolder->Release();
    m_pFolder = bound;
    m_folder = folder;
    return TRUE;
}

BOOL CKemShellOperator::ListOfPath(LPCSTR lpszPath, CItemIDList& list)
{
    if (!lpszPath)
        return FALSE;
    // Without a buffer the call returns the length needed, terminator included.
    int n = MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, nullptr, 0);
    if (n <= 0)
        return FALSE;
    IShellFolder* desktop = nullptr;
    if (FAILED(SHGetDesktopFolder(&desktop)) || !desktop)
        return FALSE;
    WCHAR* wide = new WCHAR[n];
    MultiByteToWideChar(CP_ACP, 0, lpszPath, -1, wide, n);
    LPITEMIDLIST pidl = nullptr;
    // Asks for all attributes. A value that is still unchanged after the call is treated as a
    // failure, even if a list came back.
    ULONG attributes = 0xFFFFFFFF;
    HRESULT hr = desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &pidl, &attributes);
    delete[] wide;
    desktop->Release();
    if (FAILED(hr) || !pidl || attributes == 0xFFFFFFFF) {
        if (pidl)
            CoTaskMemFree(pidl);
        return FALSE;
    }
    // The list object takes over the memory from ParseDisplayName, so it is not freed here.
    return list.Attach(pidl);
}

BOOL CKemShellOperator::SetFolder(LPCSTR lpszPath)
{
    CItemIDList list;
    // The steps run from left to right and stop at the first failure, so a path that cannot be
    // parsed leaves the current folder as it was.
    return m_pDesktop && ListOfPath(lpszPath, list) && SetFolder(list);
}

BOOL CKemShellOperator::GetFolderName(CString& strName)
{
    LPCITEMIDLIST pidl = m_folder;
    if (!m_pDesktop || !pidl)
        return FALSE;
    CItemIDList last = m_folder.GetLast();
    IShellFolder* parent = BindParent(pidl);
    STRRET ret = {};
    if (SUCCEEDED(parent->GetDisplayNameOf(last, SHGDN_NORMAL, &ret))) {
        last.STRRET2STR(strName, &ret);
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    parent->Release();
    return FALSE;
}

BOOL CKemShellOperator::GetFolderPath(CString& strPath)
{
    return m_folder.GetPath(strPath);
}

BOOL CKemShellOperator::GetFileName(CString& strName, const CItemIDList& item)
{
    if (!m_pDesktop || !(LPCITEMIDLIST)item)
        return FALSE;
    CItemIDList last = item.GetLast();
    IShellFolder* parent = BindParent(item);
    STRRET ret = {};
    BOOL ok = FALSE;
    if (SUCCEEDED(parent->GetDisplayNameOf(last, SHGDN_INFOLDER, &ret))) {
        ok = last.STRRET2STR(strName, &ret);
        // The wide string belongs to the caller of GetDisplayNameOf and may be freed only after
        // STRRET2STR has copied it.
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    parent->Release();
    return ok;
}

BOOL CKemShellOperator::GetFilePath(CString& strPath, const CItemIDList& item)
{
    if (!m_pDesktop || !(LPCITEMIDLIST)item)
        return FALSE;
    CItemIDList last = item.GetLast();
    IShellFolder* parent = BindParent(item);
    STRRET ret = {};
    CString name;
    BOOL ok = FALSE;
    // The parsing form gives the real file name with its extension, even where the shell is set to
    // hide extensions.
    if (SUCCEEDED(parent->GetDisplayNameOf(last, SHGDN_INFOLDER | SHGDN_FORPARSING, &ret))) {
        ok = last.STRRET2STR(name, &ret);
        if (ret.uType == STRRET_WSTR)
            CoTaskMemFree(ret.pOleStr);
    }
    parent->Release();
    if (!ok)
        return FALSE;
    CString folder;
    GetFolderPath(folder);
    strPath = folder + "\\" + name;
    return TRUE;
}

int CKemShellOperator::GetCountSubfolder()
{
    if (!m_pFolder)
        return 0;
    IEnumIDList* items = nullptr;
    // A folder without subfolders may answer S_FALSE and give no enumerator, so the result is
    // compared with S_OK instead of tested for success.
    if (m_pFolder->EnumObjects(nullptr, SHCONTF_FOLDERS, &items) != S_OK || !items)
        return 0;
    int count = 0;
    LPITEMIDLIST pidl = nullptr;
    ULONG fetched = 0;
    while (items->Next(1, &pidl, &fetched) == S_OK && fetched >= 1) {
        // Each list from the enumerator belongs to the caller; only the number is wanted, so it is
        // freed at once.
        CoTaskMemFree(pidl);
        ++count;
    }
    items->Release();
    return count;
}

DWORD CKemShellOperator::QueryCapability(const CItemIDList& item, DWORD dwMask)
{
    if (!m_pDesktop || !(LPCITEMIDLIST)item)
        return 0;
    CItemIDList last = item.GetLast();
    IShellFolder* parent = BindParent(item);
    LPCITEMIDLIST child = last;
    // On the way in this names the attributes asked for, and on the way out it holds those that
    // are set. The folder may return more than was asked, so the result is masked again.
    ULONG attributes = dwMask;
    HRESULT hr = parent->GetAttributesOf(1, &child, &attributes);
    parent->Release();
    return SUCCEEDED(hr) ? (dwMask & attributes) : 0;
}

BOOL CKemShellOperator::ResolvePath(CString& strPath, const CItemIDList& item)
{
    // The item's own path is stored first and is replaced only if a shortcut leads to a target
    // that exists.
    item.GetPath(strPath);
    if (!(QueryCapability(item, SFGAO_LINK) & SFGAO_LINK))
        return TRUE;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                (void**)&link)) || !link)
        return FALSE;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void**)&file)) && file) {
        int n = MultiByteToWideChar(CP_ACP, 0, strPath, -1, nullptr, 0);
        WCHAR* wide = new WCHAR[n > 0 ? n : 1];
        // Leaves an empty string for Load if the conversion below fails.
        wide[0] = 0;
        MultiByteToWideChar(CP_ACP, 0, strPath, -1, wide, n);
        if (SUCCEEDED(file->Load(wide, STGM_READ)) &&
            SUCCEEDED(link->Resolve(nullptr, SLR_ANY_MATCH | SLR_NO_UI))) {
            char target[MAX_PATH] = "";
            // The target is taken only if it is not empty and is found on disk; otherwise strPath
            // keeps the path of the shortcut.
            if (link->GetPath(target, MAX_PATH, nullptr, SLGP_SHORTPATH) == S_OK && target[0] &&
                GetFileAttributesA(target) != INVALID_FILE_ATTRIBUTES)
                strPath = target;
        }
        delete[] wide;
        file->Release();
    }
    link->Release();
    return FALSE;
}

// ---------------------------------------------------------------------------
// Monitoring thread: waits on the folder's change notification and on the
// wake event, so that a stop is seen at once and nothing is polled.

struct MonitorStart {
    CKemShellOperator* op;
    char path[1300];
};

BOOL CKemShellOperator::CreateFolderMonitoringThread()
{
    // An object runs at most one monitoring thread, so an earlier one is stopped and waited for
    // first.
    CloseFolderMonitoringThread();
    // The event is of the manual-reset kind and stays set after a stop. Without the reset a new
    // thread would wake at once and end.
    if (!m_hMonitorWake)
        m_hMonitorWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    else
        ResetEvent(m_hMonitorWake);
    // Set before the thread starts, since the thread leaves its loop as soon as it reads FALSE.
    InterlockedExchange(&m_bMonitorRun, TRUE);
    unsigned id = 0;
    m_hMonitorThread = (HANDLE)_beginthreadex(nullptr, 0, FolderMonitoringThreadProc, this, 0, &id);
    if (!m_hMonitorThread)
        InterlockedExchange(&m_bMonitorRun, FALSE);
    return TRUE;
}

BOOL CKemShellOperator::CloseFolderMonitoringThread()
{
    if (!m_hMonitorThread)
        return TRUE;
    // The flag is cleared before the event is set, so the thread finds it FALSE whichever of its
    // two handles woke it.
    InterlockedExchange(&m_bMonitorRun, FALSE);
    if (m_hMonitorWake)
        SetEvent(m_hMonitorWake);
    // Waits until the thread has ended, including a call of DetectFolderChanged in progress. It
    // must not be reached from that thread, which would then wait for itself.
    WaitForSingleObject(m_hMonitorThread, INFINITE);
    CloseHandle(m_hMonitorThread);
    m_hMonitorThread = nullptr;
    return TRUE;
}

unsigned __stdcall CKemShellOperator::FolderMonitoringThreadProc(void* pParam)
{
    CKemShellOperator* op = (CKemShellOperator*)pParam;
    CString path;
    // The path is read once, so a later SetFolder does not change what is watched until monitoring
    // is started again.
    op->GetFolderPath(path);
    HANDLE change = FindFirstChangeNotificationA(path, FALSE, 0x1F);
    if (change == INVALID_HANDLE_VALUE)
        return 0;
    // If both handles are signalled, the wait reports the lower index, so a stop goes before a
    // pending change.
    HANDLE waits[2] = {op->m_hMonitorWake, change};
    while (op->m_bMonitorRun) {
        DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
        if (which != WAIT_OBJECT_0 + 1 || !op->m_bMonitorRun)
            break;
        op->DetectFolderChanged();
        // Arms the notification again for the next change; without it the same handle would not
        // report another one.
        if (!FindNextChangeNotification(change))
            break;
    }
    FindCloseChangeNotification(change);
    return 0;
}
