// The album control's folder monitor: one thread waits on folder-name
// change notifications of the watched folders (the subtree for folders in
// the calendar) and on a stop event, and posts WM_KEM_DETECTFOLDERCHANGED
// to the window for every change. The monitor record is the only state it
// shares with the window; the done event is set whenever no thread runs.
#include <kemuifrw/albumctrl.h>
#include <kemlwapi.h>
#include <process.h>
#include <vector>

namespace {

// Handles of one wait: the stop event first, then at most 63 folders.
const size_t kMaxFolders = MAXIMUM_WAIT_OBJECTS - 1;

struct ThreadArgs {
    HWND hWnd;
    volatile LONG* run;
    HANDLE hDone;
    HANDLE hStop;
    std::vector<CString> folders;
    CString calendarRoot;
};

bool Below(const CString& path, const CString& root)
{
    int n = root.GetLength();
    return n > 0 && path.GetLength() >= n && _strnicmp(path, root, n) == 0 &&
           (path.GetLength() == n || path[n] == '\\');
}

} // namespace

void __cdecl CKemAlbumCtrl::FolderMonitorThreadProc(void* record)
{
    ThreadArgs* args = (ThreadArgs*)record;
    std::vector<HANDLE> handles;
    handles.push_back(args->hStop);
    for (const CString& folder : args->folders) {
        if (handles.size() > kMaxFolders)
            break;
        BOOL subtree = Below(folder, args->calendarRoot);
        HANDLE h = ::FindFirstChangeNotificationA(folder, subtree, FILE_NOTIFY_CHANGE_DIR_NAME);
        if (h != INVALID_HANDLE_VALUE)
            handles.push_back(h);
    }
    while (*args->run && handles.size() > 1) {
        DWORD r = ::WaitForMultipleObjects((DWORD)handles.size(), handles.data(), FALSE, INFINITE);
        if (r == WAIT_OBJECT_0 || r == WAIT_FAILED || !*args->run)
            break;
        size_t i = r - WAIT_OBJECT_0;
        if (i >= handles.size())
            break;
        ::PostMessageA(args->hWnd, WM_KEM_DETECTFOLDERCHANGED, 0, 0);
        if (!::FindNextChangeNotification(handles[i])) {
            // A notification that cannot be re-armed is no longer watched.
            ::FindCloseChangeNotification(handles[i]);
            handles.erase(handles.begin() + (ptrdiff_t)i);
        }
    }
    // Without folders to watch the thread waits for the stop alone.
    if (*args->run && handles.size() == 1)
        ::WaitForSingleObject(args->hStop, INFINITE);
    for (size_t i = 1; i < handles.size(); ++i)
        ::FindCloseChangeNotification(handles[i]);
    HANDLE done = args->hDone;
    delete args;
    ::SetEvent(done);
}

BOOL CKemAlbumCtrl::CreateThreadFolderMonitor(CStringArray& folders)
{
    CloseThreadFolderMonitor();
    if (!m_hWnd)
        return FALSE;
    ::ResetEvent(m_monitor.hDone);
    ::ResetEvent(m_monitor.hStop);
    m_monitor.hWnd = m_hWnd;
    m_monitor.bRun = 1;
    m_monitor.folders.Copy(folders);
    KemGetFolderPath(KEM_FOLDER_CALENDAR, m_monitor.calendarRoot);
    ThreadArgs* args = new ThreadArgs;
    args->hWnd = m_hWnd;
    args->run = &m_monitor.bRun;
    args->hDone = m_monitor.hDone;
    args->hStop = m_monitor.hStop;
    for (INT_PTR i = 0; i < folders.GetSize(); ++i)
        args->folders.push_back(folders[i]);
    args->calendarRoot = m_monitor.calendarRoot;
    uintptr_t thread = _beginthread(FolderMonitorThreadProc, 0, args);
    if (thread == (uintptr_t)-1) {
        // No thread: nothing will signal, so the stop must not wait.
        delete args;
        m_monitor.bRun = 0;
        ::SetEvent(m_monitor.hDone);
        return FALSE;
    }
    m_monitor.hThread = (HANDLE)thread;
    return TRUE;
}

void CKemAlbumCtrl::CloseThreadFolderMonitor()
{
    m_monitor.bRun = 0;
    ::SetEvent(m_monitor.hStop);
    ::WaitForSingleObject(m_monitor.hDone, INFINITE);
    m_monitor.hThread = nullptr;
}

BOOL CKemAlbumCtrl::IsMonitoring() const
{
    return m_monitor.bRun && ::WaitForSingleObject(m_monitor.hDone, 0) == WAIT_TIMEOUT;
}

void CKemAlbumCtrl::RestartMonitor()
{
    if (!m_hWnd)
        return;
    CStringArray folders;
    CString root;
    if (KemGetFolderPath(KEM_FOLDER_ALBUMS, root))
        folders.Add(root);
    for (POSITION pos = m_groups.GetHeadPosition(); pos;) {
        CAlbumGroup* g = (CAlbumGroup*)m_groups.GetNext(pos);
        if (g->GetState() & KEM_GROUP_EXPANDED)
            folders.Add(g->GetFolder());
    }
    CreateThreadFolderMonitor(folders);
}
