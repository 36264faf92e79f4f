// The catalogue's window: one dispatch for its messages, the worker
// threads' reports, folder-change debouncing, drawing from the store, and
// the performance log.
#include <kemuifrw/catalog.h>
#include <kemuifrw/global.h>
#include <kemuifrw/albummodel.h>
#include <kemuictl/library.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <plghub1.h>
#include <windowsx.h>

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

static const UINT_PTR kChangeTimer = 1;
static const UINT kKeyCtrl = 2;   // the base's key flags

static void ArrowCursor(HWND hwnd)
{
    HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
    ::SetClassLongPtrA(hwnd, GCLP_HCURSOR, (LONG_PTR)arrow);
    POINT pt;
    ::GetCursorPos(&pt);
    if (::WindowFromPoint(pt) == hwnd)
        ::SetCursor(arrow);
}

BOOL CKemThumbnailCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    *pResult = 0;
    switch (message) {
    case WM_CREATE:
        CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult != -1)
            *pResult = OnCreateCatalog();
        return TRUE;
    case WM_DESTROY:
        LogFinish();
        break;
    case WM_PAINT:
        PublishShownRange();
        break;
    case WM_KEM_CLOSETHREADFOLDERSEARCH:
        OnSearchEnded(wParam, lParam);
        return TRUE;
    case WM_KEM_INITPLGMGR: {
        CKemWaitCursor wait;
        if (m_pSupervisor)
            m_pSupervisor->InitPluginManager();
        return TRUE;
    }
    case WM_KEM_CLOSETHREADFILLUPSTORE:
        OnFillUpEnded();
        return TRUE;
    case WM_KEM_THUMBNAILCATALOGUPDATE: {
        // Only a cell on the screen is drawn again, and with the other
        // cells reported meanwhile, in the next paint: painting each at
        // once kept the window thread behind the fill-up.
        CRect client, cell = CellClient((int)lParam);
        GetClientRect(&client);
        if (client.IntersectRect(&client, &cell))
            InvalidateRect(&cell, FALSE);
        if (wParam)
            ResetScrollRange();
        return TRUE;
    }
    case WM_KEM_DETECTFOLDERCHANGED:
        OnFolderChanged();
        return TRUE;
    case WM_KEM_FOLDERSELECTCHANGED:
        OnFolderSelectChanged();
        return TRUE;
    case WM_KEM_QUERYCLOSE:
        if (lParam && m_pDropTarget && IsDropTargetBusy())
            *(int*)lParam = 1;
        return TRUE;
    case WM_KEM_GETPATH:
        if (lParam) {
            CString* out = (CString*)lParam;
            out->Empty();
            if (m_pidlFolder)
                CKemShellOperator::CItemIDList(m_pidlFolder).GetPath(*out);
        }
        *pResult = 1;
        return TRUE;
    case WM_KEM_STOPLINKSOUND:
        DoManualOperate(KEM_CATOP_STOPLINKSOUND);
        return TRUE;
    case WM_TIMER:
        if (wParam == kChangeTimer) {
            OnChangeTimer();
            return TRUE;
        }
        break;
    case WM_KEYDOWN:
        OnKeyDownCatalog((UINT)wParam);
        CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        switch (wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
            RestartFillUpStoreDataProc();
            break;
        }
        return TRUE;
    case WM_SYSKEYDOWN:
        if (wParam == VK_RETURN)
            DoManualOperate(KEM_CATOP_PROPERTY);
        break;
    case WM_VSCROLL:
    case WM_MOUSEWHEEL:
        CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        RestartFillUpStoreDataProc();
        return TRUE;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
        // The base tells the parent of clicks and drag starts; the
        // catalogue looks at the gesture it has just sent.
        m_nmGesture.nm.hdr.code = 0;
        CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        if (m_nmGesture.nm.hdr.code == (UINT)NM_CLICK && message == WM_LBUTTONUP)
            OnNotifyClick(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        else if (m_nmGesture.nm.hdr.code == (UINT)LVN_BEGINDRAG)
            OnBeginDrag();
        return TRUE;
    }
    }
    return CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

int CKemThumbnailCatalogCtrl::OnCreateCatalog()
{
    AfxOleInit();
    RegisterDropTarget();
    CString key, logPath;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    m_bLogEnabled = KemGetRegValue(HKEY_CURRENT_USER, key, "pfmLogPath", logPath) != 0;
    return 0;
}

// The end of a search that a later one replaced is not shown: the later
// search took its result over when it started.
void CKemThumbnailCatalogCtrl::OnSearchEnded(WPARAM wParam, LPARAM lParam)
{
    if ((DWORD)wParam != m_dwSearchGeneration)
        return;
    if (lParam == 1) {
        ArrowCursor(m_hWnd);
        return;
    }
    m_bSearchUnshown = FALSE;
    StatesFromStore();
    Invalidate(FALSE);
    ResetScrollRange();
    CreateThreadFillUpStoreData();
    ArrowCursor(m_hWnd);
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageA(parent, WM_KEM_FOLDERSEARCHFINISHED, 0, 0);
}

// The end of a fill-up pass is logged; it is not announced to the user.
void CKemThumbnailCatalogCtrl::OnFillUpEnded()
{
    Invalidate(FALSE);
    UpdateWindow();
    Logging("OnCloseThreadFillupStore", "CKemThumbnailCatalogCtrl::OnCloseThreadFillupStore");
}

// A burst of changes leads to one search 250 ms after its last change.
void CKemThumbnailCatalogCtrl::OnFolderChanged()
{
    if (!m_hMonitorThread)
        return;   // from a monitor that has been stopped since
    InterlockedIncrement(&m_nChangeCount);
    SetTimer(kChangeTimer, 0, nullptr);
}

void CKemThumbnailCatalogCtrl::OnChangeTimer()
{
    if (InterlockedExchange(&m_nChangeCount, 0)) {
        SetTimer(kChangeTimer, 250, nullptr);
        return;
    }
    KillTimer(kChangeTimer);
    CreateThreadFolderSearch();
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageA(parent, WM_KEM_FOLDERREFRESHED, 0, 0);
}

void CKemThumbnailCatalogCtrl::OnFolderSelectChanged()
{
    if (!m_pidlFolder)
        return;
    DWORD type = 0;
    if (!KemGetAlbumValue("AlbumType", &type))
        type = 0;
    CString want, shown;
    KemGetFolderPath(type == 1 ? KEM_FOLDER_CURRENT_FOLDER : KEM_FOLDER_CURRENT_ALBUM, want);
    CKemShellOperator::CItemIDList(m_pidlFolder).GetPath(shown);
    if (shown.CompareNoCase(want) != 0)
        SetFolder((LPCSTR)want);
}

void CKemThumbnailCatalogCtrl::OnKeyDownCatalog(UINT nKey)
{
    BOOL ctrl = (GetKeyFlags() & kKeyCtrl) != 0;
    if (nKey == VK_DELETE)
        DoManualOperate(KEM_CATOP_DELETE);
    else if (ctrl && nKey == 'C')
        DoManualOperate(KEM_CATOP_COPY);
    else if (ctrl && nKey == 'V')
        DoManualOperate(KEM_CATOP_PASTE);
    else if (nKey == VK_F2)
        DoManualOperate(KEM_CATOP_RENAME);
}

// A click on the linked-sound mark of a cell (40 to 5 pixels left of its
// right edge, 5 to 24 pixels below its top) plays or stops the sound.
BOOL CKemThumbnailCatalogCtrl::OnNotifyClick(CPoint pt)
{
    int item = m_nmGesture.nm.iItem;
    if (item < 0 || item >= GetItemCount())
        return FALSE;
    CRect cell = CellClient(item);
    CRect mark(cell.right - 40, cell.top + 5, cell.right - 5, cell.top + 24);
    if (!mark.PtInRect(pt))
        return FALSE;
    DoManualOperate(KEM_CATOP_PLAYLINKSOUND);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Drawing

// A cell is drawn from a copy of its thumbnail taken under a read
// reference, so the fill-up pass never waits for a cell being drawn and a
// thumbnail freed meanwhile is never drawn.
DWORD CKemThumbnailCatalogCtrl::OverlayTypeOf(DWORD flags) const
{
    if (flags & KEM_STORE_INVALID)
        return 5;
    if (flags & KEM_STORE_NUMBERED)
        return 4 | (flags & KEM_STORE_NUMBERMASK);
    if (flags & KEM_STORE_LINKSOUND)
        return 3;
    if ((flags & KEM_STORE_KINDS) == KEM_STORE_MOVIE)
        return 1;
    if ((flags & KEM_STORE_KINDS) == KEM_STORE_SOUND)
        return 2;
    return 0;
}

void CKemThumbnailCatalogCtrl::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll)
{
    CStoreArray* recs = m_store.GetData();
    DWORD type = 0;
    if (pDraw->nItem >= 0 && pDraw->nItem < recs->GetSize())
        type = OverlayTypeOf(recs->GetAt(pDraw->nItem).dwFlags);
    m_store.Release();
    pDraw->pItem->dwType = type;
    CKemImgCatalogCtrl::DrawItem(pDC, pDraw, ptScroll);
    if (m_hDrawCopy) {
        GlobalFree(m_hDrawCopy);
        m_hDrawCopy = nullptr;
    }
}

static HGLOBAL CopyBlock(HGLOBAL from)
{
    SIZE_T size = from ? GlobalSize(from) : 0;
    if (!size)
        return nullptr;
    HGLOBAL to = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!to)
        return nullptr;
    void* src = GlobalLock(from);
    void* dst = GlobalLock(to);
    if (src && dst)
        memcpy(dst, src, size);
    GlobalUnlock(to);
    GlobalUnlock(from);
    return to;
}

int CKemThumbnailCatalogCtrl::GetItemInfo(int nIndex, tagKemICItem*, tagKemICCItemInfo* pInfo)
{
    CString name, date;
    CStoreArray* recs = m_store.GetData();
    if (nIndex >= 0 && nIndex < recs->GetSize()) {
        const tagStore& r = recs->GetAt(nIndex);
        if (m_hDrawCopy)
            GlobalFree(m_hDrawCopy);
        m_hDrawCopy = CopyBlock(r.hDib);
        name = r.lpszName ? r.lpszName : "";
        date = r.szDate;
    }
    m_store.Release();
    pInfo->hBitmap = nullptr;
    pInfo->hDib = m_hDrawCopy;
    pInfo->crText = 0;
    CString caption = name;
    CString day = KemGetDateTimeFormat(date, KEM_DTF_NOTIME);
    if (!day.IsEmpty())
        caption += "\n" + day;
    lstrcpynA(pInfo->szText, caption, sizeof(pInfo->szText));
    return 1;
}

// ---------------------------------------------------------------------------
// Performance log

// One lock for the log writes of every catalogue of the process.
static HANDLE LogSemaphore()
{
    static HANDLE s_semaphore = nullptr;
    if (!s_semaphore) {
        HANDLE h = CreateSemaphoreA(nullptr, 1, 1, nullptr);
        if (InterlockedCompareExchangePointer(&s_semaphore, h, nullptr) != nullptr)
            CloseHandle(h);
    }
    return s_semaphore;
}

struct LogGuard {
    LogGuard() { WaitForSingleObject(LogSemaphore(), INFINITE); }
    ~LogGuard() { ReleaseSemaphore(LogSemaphore(), 1, nullptr); }
};

void CKemThumbnailCatalogCtrl::LogStart(LPCSTR lpszPath)
{
    CString key, folder;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    if (!KemGetRegValue(HKEY_CURRENT_USER, key, "pfmLogPath", folder))
        return;
    CString name = lpszPath ? lpszPath : "";
    name.Replace(':', '_');
    name.Replace('\\', '_');
    char file[MAX_PATH * 2];
    int n = _snprintf(file, sizeof file, "%s%s.xcm", (LPCSTR)folder, (LPCSTR)name);
    LogGuard guard;
    if (m_pLogFile) {
        fclose(m_pLogFile);
        m_pLogFile = nullptr;
    }
    if (n < 0 || n >= (int)sizeof file)
        return;   // a path too long for a log name logs nothing
    BOOL existed = GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES;
    m_pLogFile = fopen(file, "at");
    if (!m_pLogFile)
        return;
    if (!existed)
        fprintf(m_pLogFile, "<project path=\"%s\">\n", lpszPath ? lpszPath : "");
    m_dwLogStart = m_dwLogLast = GetTickCount();
}

void CKemThumbnailCatalogCtrl::Logging(LPCSTR lpszTag, LPCSTR lpszName)
{
    if (!m_pLogFile)
        return;
    LogGuard guard;
    if (!m_pLogFile)
        return;
    DWORD now = GetTickCount();
    fprintf(m_pLogFile, "<%s>\n\t<name>%s</name>\n\t<lap>%d</lap>\n\t<diff>%d</diff>\n</%s>\n", lpszTag, lpszName,
            (int)(now - m_dwLogStart), (int)(now - m_dwLogLast), lpszTag);
    fflush(m_pLogFile);
    m_dwLogLast = now;
}

void CKemThumbnailCatalogCtrl::LogFinish()
{
    LogGuard guard;
    if (m_pLogFile) {
        fclose(m_pLogFile);
        m_pLogFile = nullptr;
    }
}
