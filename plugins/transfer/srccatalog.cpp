// The source catalogue's own half: camera items turned into files of the
// first temporary folder (thumbnails, raw thumbnails and sounds) with the
// map back to the camera, counting, the temporary folders, the keys and
// messages of the catalogue, and dragging camera items, which are fetched
// into the second temporary folder when they are dropped.
#include "xfrthread.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <map>
#include <utility>

namespace {

// The extension with its dot, or empty.
CString ExtensionOf(const CString& path)
{
    // Both searches give -1 when nothing is found, so a name with neither yields an empty text. In
    // "C:\a.b\file" the dot at 4 lies before the backslash at 6 and belongs to the folder, so that
    // result is empty too.
    int slash = path.ReverseFind('\\'), dot = path.ReverseFind('.');
    return dot > slash ? path.Mid(dot) : CString();
}

CString BaseOf(const CString& path)
{
    // The exact counterpart of ExtensionOf: the two results joined give the path again.
    int slash = path.ReverseFind('\\'), dot = path.ReverseFind('.');
    return dot > slash ? path.Left(dot) : path;
}

// Runs the window thread's waiting messages (the progress dialog's Cancel
// among them) between two camera calls.
void PumpWaiting()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // The quit message was taken from the queue here, so it is posted again for the outer
        // message loop to find.
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (!AfxPreTranslateMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

BOOL IsCancelled(CTransferProgressDlg& progress)
{
    // Comparing with 0 and storing 0 changes nothing; it is an atomic read of the flag.
    return InterlockedCompareExchange(progress.CancelFlag(), 0, 0) != 0;
}

// Where a camera item lies: its folder and number (a sound shares them
// with its picture).
std::pair<CString, int> PlaceOf(const tagCameraLocation* location)
{
    // The folder is copied into a CString so that the pair can serve as a map key, with a null
    // folder treated as an empty one.
    return {CString(location->pszFolder ? location->pszFolder : ""), location->nNumber};
}

// The drop source of a camera drag: it remembers the effect the target
// last offered and fetches the dragged items when the drop comes.
class CSourceDropSource : public COleDropSource {
public:
    CSourceDropSource(CSourceCatalogCtrl* catalog, COleDataSource* data, const CStringArray& paths)
        : m_dwEffect(DROPEFFECT_NONE), m_pCatalog(catalog), m_pData(data)
    {
        m_paths.Copy(paths);
    }

    // OLE calls this with the effect the target accepts at the moment; the last value stored is
    // what QueryContinueDrag judges the drop by.
    SCODE GiveFeedback(DROPEFFECT effect) override
    {
        m_dwEffect = effect;
        return COleDropSource::GiveFeedback(effect);
    }

    // Delays the costly part of the drag until the button is released over a target that accepts
    // it. The download runs inside this call, and only after it has succeeded is OLE told to drop.
    SCODE QueryContinueDrag(BOOL escape, DWORD keyState) override
    {
        SCODE code = COleDropSource::QueryContinueDrag(escape, keyState);
        if (code != DRAGDROP_S_DROP)
            return code;
        if (!(m_dwEffect & (DROPEFFECT_COPY | DROPEFFECT_MOVE)))
            return DRAGDROP_S_CANCEL;
        // The drag holds the mouse, and without its release the progress dialog's Cancel could not
        // be clicked during the download.
        ReleaseCapture();
        CStringArray fetched;
        int r = m_pCatalog->DownloadDragged(m_paths, fetched);
        if (fetched.GetSize() > 0) {
            // From here the data object offers the files really fetched in place of the names
            // promised when the drag began.
            if (HGLOBAL block = KemBuildHDrop(fetched))
                m_pData->CacheGlobalData(CF_HDROP, block);
        }
        // With the list empty, a further call would fetch nothing and answer with a cancel.
        m_paths.RemoveAll();
        // A drop the download did not complete gives the target nothing.
        return r == XFR_OK && fetched.GetSize() > 0 ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    }

    DROPEFFECT m_dwEffect;

private:
    CSourceCatalogCtrl* m_pCatalog;
    COleDataSource* m_pData;
    CStringArray m_paths;
};

} // namespace

UINT XfrDragFormat()
{
    // Windows gives the same number for the same name each time, so registering once and keeping
    // the result is enough.
    static UINT format = RegisterClipboardFormatA("LUMETRA DodOruru");
    return format;
}

//
// Listing and thumbnails
//

int CSourceCatalogCtrl::LoadCameraList(tagCameraList* listed)
{
    if (!listed && !m_pConnection) {
        // A connection of its own is made only if none was set and no list came in, and it is used
        // again by later calls.
        if (!m_pOwnConnection)
            m_pOwnConnection = new CCameraConnection;
        m_pConnection = m_pOwnConnection;
    }
    CString folder = GetTransferTempFolder("ROZAvaz");
    if (folder.IsEmpty())
        return XFR_OK;
    // m_strTempFolder ends in a backslash from here on; WriteCameraItems appends file names to it
    // directly.
    AddTrailingBackslash(folder);
    m_strTempFolder = folder;
    SetFolder(m_strTempFolder);
    DeleteTempFiles();
    ClearTempFolders();
    // Reset before the new listing, so that after a failed one LoadCameraThumbnails answers
    // XFR_E_NOTREADY instead of walking an old list.
    m_pList = nullptr;
    if (listed) {
        m_pList = listed;
        return XFR_OK;
    }
    tagCameraList* list = nullptr;
    int r = m_pConnection->ListPictures(&list);
    if (r == XFR_OK)
        m_pList = list;
    return r;
}

int CSourceCatalogCtrl::LoadCameraThumbnails()
{
    if (!m_pList || !m_pConnection || m_strTempFolder.IsEmpty())
        return XFR_E_NOTREADY;
    CTransferProgressDlg progress;
    BOOL shown = progress.Create(this);
    if (shown) {
        progress.SetWindowText(XfrText(10122));
        // The bar counts all items, sounds included, while the status text counts pictures. With
        // three pictures and one sound the bar has four steps and the text ends at three of three.
        progress.SetRange(0, m_pList->nCount);
        progress.SetStep(1);
        progress.SetPos(0);
    }
    int r = -1;
    // Connecting is tried up to six times and stops at the first success; the error shown is that
    // of the last try.
    for (int attempt = 0; attempt < 6 && r != XFR_OK; ++attempt)
        r = m_pConnection->Connect(FALSE);
    if (r != XFR_OK) {
        m_pConnection->Close();
        if (shown)
            progress.DestroyWindow();
        ShowTransferError(r);
        return r;
    }
    r = WriteCameraItems(progress);
    // The link is closed whatever the loop ended with.
    m_pConnection->Close();
    // A cancelled run still shows the items written so far. After any other failure the folder is
    // not read again and the error is shown instead.
    if (r == XFR_OK || r == XFR_CANCELLED)
        SetFolder(m_strTempFolder);
    if (shown)
        progress.DestroyWindow();
    if (r != XFR_OK && r != XFR_CANCELLED)
        ShowTransferError(r);
    return r;
}

// Writes one local file for each camera item and records it with AddCameraTempFile, so that a file
// chosen in the catalogue leads back to its place on the camera. It needs an open connection and
// returns at the first failure; the caller closes the link.
int CSourceCatalogCtrl::WriteCameraItems(CTransferProgressDlg& progress)
{
    int pictures = CountCameraPictures(), picture = 0;
    CString statusText = XfrText(10169);
    // The file written for each picture, by its place on the camera, so a
    // sound takes its own picture's name.
    std::map<std::pair<CString, int>, CString> written;
    for (int i = 0; i < m_pList->nCount; ++i) {
        tagCameraLocation* location = m_pList->ppLocations[i];
        BOOL sound = m_pConnection->GetItemKind(location) == CAMERA_KIND_SOUND;
        if (!sound && progress.m_hWnd) {
            CString status;
            status.Format(statusText, ++picture, pictures);
            progress.SetStatus(status);
        }
        tagCameraItem* item = nullptr;
        // A thumbnail is asked for only with pictures.
        int r = m_pConnection->GetItem(location, !sound, &item);
        if (r != XFR_OK)
            return r;
        if (!item || !item->pszName)
            return CAMERA_ERROR_BADKIND;
        if (sound) {
            CString name = item->pszName;
            auto own = written.find(PlaceOf(location));
            // The link between picture and sound is the shared base name. If the picture had to be
            // saved as "P1_2.JPG", say, its sound "P1.WAV" becomes "P1_2.WAV". This works for a
            // picture listed before its sound; otherwise the sound keeps its own name.
            CString path = own != written.end() ? BaseOf(own->second) + ExtensionOf(name) : m_strTempFolder + name;
            path = MakeUniqueFileName(path);
            if (path.IsEmpty())
                return XFR_E_SAVE;
            DWORD size = item->dwSize;
            // At least one byte is asked for, because a movable block of size 0 has no memory and
            // GlobalLock would return null for it.
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size ? size : 1);
            BYTE* buffer = memory ? (BYTE*)GlobalLock(memory) : nullptr;
            if (!buffer) {
                if (memory)
                    GlobalFree(memory);
                return XFR_E_NOMEMORY;
            }
            tagCameraTransfer request = {0, buffer, nullptr, 0, (int)size};
            r = m_pConnection->Download(location, &request, FALSE);
            if (r == XFR_OK) {
                ULONGLONG free = 0;
                // With 1,000,000 bytes free and a sound of 1,500,000 the result is XFR_E_DISKFULL
                // and nothing is written. If the free space cannot be read, the write is tried
                // anyway.
                if (GetVolumeFreeBytes(m_strTempFolder, &free) && free < 0x100000000ULL && free < size)
                    r = XFR_E_DISKFULL;
                else {
                    r = WriteFileWhole(buffer, size, path, FALSE);
                    // The name was free when it was chosen, so an existing file means that another
                    // one took it since; the Windows code is turned into one of the transfer's
                    // own.
                    if (r == ERROR_FILE_EXISTS)
                        r = XFR_E_SAVE;
                }
            }
            // Released before r is looked at, so a failed download or write frees the buffer as
            // well.
            GlobalUnlock(memory);
            GlobalFree(memory);
            if (r != XFR_OK)
                return r;
            AddCameraTempFile(path, location, item);
        } else {
            // A picture with a time gets its thumbnail rewritten with that
            // time. Without a time the camera's bytes are written as they
            // are (none when it gave no thumbnail); a thumbnail that cannot
            // be rewritten (missing or broken) gives an empty file, which
            // shows the standard picture icon: either way the picture can
            // still be chosen and transferred.
            BOOL dated = item->ftShot.dwHighDateTime != 0;
            // The upper half of a FILETIME is 0 only within the first 430 seconds or so of 1601,
            // so testing that half is enough to tell that no time was set.
            CString path;
            if (dated) {
                CJpegSegmentIndex writer;
                path = writer.WriteThumbnailFile(*item, m_strTempFolder);
            }
            // Reached in two cases: the picture has no time, or its thumbnail could not be
            // rewritten. Only the first one writes the camera's bytes; for a dated picture the
            // size below becomes 0.
            if (path.IsEmpty()) {
                path = MakeUniqueFileName(m_strTempFolder + item->pszName);
                if (path.IsEmpty())
                    return XFR_E_SAVE;
                SIZE_T size = !dated && item->hThumbnail ? GlobalSize(item->hThumbnail) : 0;
                // An empty file still needs a valid pointer, hence the empty text. That leaves
                // null to mean one thing, a thumbnail that could not be locked.
                const void* bytes = size ? GlobalLock(item->hThumbnail) : "";
                r = bytes ? WriteFileWhole(bytes, (DWORD)size, path, FALSE) : XFR_E_NOMEMORY;
                if (size && bytes)
                    GlobalUnlock(item->hThumbnail);
                if (r == ERROR_FILE_EXISTS)
                    r = XFR_E_SAVE;
                if (r != XFR_OK)
                    return r;
            }
            // The thumbnail is on disk now, so its memory is given back item by item. The handle
            // is cleared both in the item and in the list, so that neither keeps a freed one.
            if (item->hThumbnail)
                GlobalFree(item->hThumbnail);
            item->hThumbnail = nullptr;
            m_pList->pItems[i].hThumbnail = nullptr;
            AddCameraTempFile(path, location, item);
            // Noted under folder and number for a sound that comes later in the list.
            written[PlaceOf(location)] = path;
        }
        if (progress.m_hWnd) {
            progress.StepIt();
            // This loop runs on the window's own thread, so a click on Cancel is only seen when
            // the messages are pumped here. Cancelling therefore takes effect between items, after
            // the current file is complete.
            PumpWaiting();
            if (IsCancelled(progress))
                return XFR_CANCELLED;
        }
    }
    return XFR_OK;
}

int CSourceCatalogCtrl::CountCameraPictures() const
{
    if (!m_pList)
        return 0;
    int n = 0;
    // Goes by the kind stored in the listing, so the camera is not asked and no connection is
    // needed. Empty entries are passed over.
    for (int i = 0; i < m_pList->nCount; ++i)
        if (m_pList->ppLocations[i] && m_pList->ppLocations[i]->nKind != CAMERA_KIND_SOUND)
            ++n;
    return n;
}

// Counts what a transfer of everything would copy, each picture plus its linked sound: three
// pictures of which one has a sound give 4.
int CSourceCatalogCtrl::CountAllFiles()
{
    int n = 0;
    CStoreArray* records = GetDataStore()->GetData();
    // lpszPath belongs to the store's records, so the paths are copied before Release. The sound
    // checks come afterwards and do not keep the store held.
    std::vector<CString> paths;
    for (INT_PTR i = 0; i < records->GetSize(); ++i)
        if (records->GetAt(i).lpszPath)
            paths.push_back(records->GetAt(i).lpszPath);
    GetDataStore()->Release();
    for (const CString& path : paths)
        n += 1 + (KemImageHasLinkSound(path) ? 1 : 0);
    return n;
}

int CSourceCatalogCtrl::CountSelectedFiles()
{
    CStringArray paths;
    if (!GetSelectedFilesArray(paths, FALSE))
        return 0;
    int n = 0;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i)
        n += 1 + (KemImageHasLinkSound(paths[i]) ? 1 : 0);
    return n;
}

// Removes the files this catalogue recorded and empties the map with them. Call it before the
// camera list is replaced or cleared, since the map refers to entries of that list.
void CSourceCatalogCtrl::DeleteTempFiles()
{
    for (const CCameraTempFile& f : m_tempFiles)
        DeleteFileA(f.strPath);
    m_tempFiles.clear();
}

// Empties both temporary folders of whatever files they hold, including ones that are not in
// m_tempFiles. Subfolders are left alone.
void CSourceCatalogCtrl::ClearTempFolders()
{
    CString work = GetWorkFolder();
    // Without a work folder there is no temporary folder to empty.
    if (work.IsEmpty())
        return;
    AddTrailingBackslash(work);
    for (const char* name : {"ROZAvaz", "ROZAvaz2"}) {
        CString folder = work + name + "\\";
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(folder + "*.*", &fd);
        if (h == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            CString path = folder + fd.cFileName;
            // DeleteFile refuses a read-only file, so the attributes are reset first.
            SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
}

DWORD CSourceCatalogCtrl::GetCustomState(LPCSTR lpszPath)
{
    if (!m_bCamera || !lpszPath)
        return 0;
    CString extension = ExtensionOf(lpszPath);
    // The comparison is exact: ".mov" and ".MOV" count as movies, a mixed form such as ".Mov" does
    // not.
    return extension == ".mov" || extension == ".MOV" ? KEM_STORE_MOVIE : 0;
}

//
// Dragging camera items
//

HGLOBAL CSourceCatalogCtrl::GetSelectedFilesHDrop()
{
    // Camera items are not files yet: their drag is the catalogue's own.
    if (m_bCamera)
        return nullptr;
    return CKemThumbnailCatalogCtrl::GetSelectedFilesHDrop();
}

// Puts each sound directly after its picture. DownloadDragged depends on that order to pair them
// again.
void CSourceCatalogCtrl::CollectDragFiles(CStringArray& paths)
{
    paths.RemoveAll();
    CStringArray selected;
    if (!GetSelectedFilesArray(selected, FALSE))
        return;
    for (INT_PTR i = 0; i < selected.GetSize(); ++i) {
        paths.Add(selected[i]);
        if (KemImageHasLinkSound(selected[i]))
            paths.Add(LinkSoundPath(selected[i]));
    }
}

HGLOBAL CSourceCatalogCtrl::JoinFileListInFolder(const CStringArray& paths, const CString& folder)
{
    // What the target is promised: the same names in the folder.
    CStringArray promised;
    // The folder must already end in a backslash, as the name is simply appended. No file needs to
    // exist there yet.
    for (INT_PTR i = 0; i < paths.GetSize(); ++i)
        promised.Add(folder + GetFileNamePart(paths[i]));
    return KemBuildHDrop(promised);
}

// Starts the drag with a list of names in the second temporary folder, where the files arrive only
// if the drop is accepted. The private format beside it marks the data as coming from this
// catalogue. FALSE means that no drag took place.
BOOL CSourceCatalogCtrl::BeginCameraDrag()
{
    CStringArray paths;
    CollectDragFiles(paths);
    if (paths.GetSize() == 0)
        return FALSE;
    CString second = GetTransferTempFolder("ROZAvaz2");
    if (second.IsEmpty())
        return FALSE;
    AddTrailingBackslash(second);
    HGLOBAL drop = JoinFileListInFolder(paths, second);
    HGLOBAL mark = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, sizeof(DWORD));
    // If either block is missing the other is freed here. Once cached below, both belong to the
    // data object and must not be freed by this method.
    if (!drop || !mark) {
        if (drop)
            GlobalFree(drop);
        if (mark)
            GlobalFree(mark);
        return FALSE;
    }
    *(DWORD*)GlobalLock(mark) = 1;
    GlobalUnlock(mark);
    COleDataSource data;
    data.CacheGlobalData(CF_HDROP, drop);
    data.CacheGlobalData((CLIPFORMAT)XfrDragFormat(), mark);
    CSourceDropSource source(this, &data, paths);
    SetDragSource(TRUE);
    // The call returns only after the drop or its cancellation, so the data object and drop source
    // on the stack outlive their use.
    data.DoDragDrop(DROPEFFECT_MOVE, nullptr, &source);
    SetDragSource(FALSE);
    SetFocus();
    return TRUE;
}

// Fetches the dragged items one after another and returns their local paths in fetched. An error
// empties that list, while a cancel leaves what was complete; the drop source goes by the returned
// code and refuses the drop in both cases.
int CSourceCatalogCtrl::DownloadDragged(const CStringArray& paths, CStringArray& fetched)
{
    fetched.RemoveAll();
    // The items: pictures with their sounds beside them.
    std::vector<std::pair<CString, CString>> items;
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        CString picture = paths[i], sound;
        // For "a.jpg", "a.wav", "b.jpg" this gives the pair a.jpg with a.wav and then b.jpg alone.
        // A sound dragged without its picture becomes an item of its own, as the last test keeps
        // it from taking another sound as partner.
        if (i + 1 < paths.GetSize() && ExtensionOf(paths[i + 1]).CompareNoCase(".wav") == 0 &&
            BaseOf(paths[i + 1]).CompareNoCase(BaseOf(picture)) == 0 &&
            ExtensionOf(picture).CompareNoCase(".wav") != 0)
            sound = paths[++i];
        items.emplace_back(picture, sound);
    }
    if (items.empty())
        return XFR_OK;
    delete m_pProgress;
    m_pProgress = new CTransferProgressDlg;
    BOOL shown = m_pProgress->Create(this);
    if (shown) {
        m_pProgress->SetRange(0, 100);
        // Whole division could give 0 and a bar that stands still: 3 paths give a step of 33, 150
        // paths give 0 and so 1.
        m_pProgress->SetStep(100 / (int)paths.GetSize() ? 100 / (int)paths.GetSize() : 1);
        m_pProgress->SetPos(0);
    }
    int r = XFR_OK;
    int count = (int)items.size();
    for (int i = 0; i < count; ++i) {
        if (shown) {
            CString status;
            status.Format(XfrText(10169), i + 1, count);
            m_pProgress->SetStatus(status);
            PumpWaiting();
        }
        // The dialog object exists even when its window could not be created, so the flag can be
        // read either way.
        if (IsCancelled(*m_pProgress)) {
            r = XFR_CANCELLED;
            break;
        }
        m_pProgress->m_nBase = 0;
        CString local, localSound;
        r = DownloadItemFiles(items[i].first, items[i].second, local, localSound);
        if (r == XFR_CANCELLED)
            break;
        if (r != XFR_OK) {
            fetched.RemoveAll();
            break;
        }
        fetched.Add(local);
        if (!localSound.IsEmpty())
            fetched.Add(localSound);
        // Three items move the bar to 33, 66 and 100.
        if (shown)
            m_pProgress->SetPos(100 * (i + 1) / count);
    }
    if (shown)
        m_pProgress->DestroyWindow();
    delete m_pProgress;
    // Must be null again, because the next call starts by deleting this pointer.
    m_pProgress = nullptr;
    if (r != XFR_OK && r != XFR_CANCELLED)
        ShowTransferError(r);
    return r;
}

//
// Messages
//

BOOL CSourceCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT: {
        BOOL handled = CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        // Painting follows each change of the list, so the frame learns here whether there are
        // items. The message is posted to keep its handling out of the paint.
        if (CWnd* frame = GetParentFrame())
            frame->PostMessageA(WM_XFR_HASITEMS, GetItemCount() > 0 ? 1 : 0, 0);
        return handled;
    }
    case WM_CLOSE:
    case WM_DESTROY:
        // Closing usually brings both messages, and m_bCleaned lets the first one do the cleaning.
        // It happens while the window still exists, before the base class handles the message.
        if (!m_bCleaned) {
            m_bCleaned = TRUE;
            DeleteTempFiles();
            ClearTempFolders();
        }
        break;
    case WM_KEM_CLOSETHREADFOLDERSEARCH: {
        BOOL handled = CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        // On the camera page the parent is CChildView, which closes its search dialog on this
        // message.
        if (CWnd* parent = GetParent())
            parent->PostMessageA(WM_XFR_SEARCHED, 0, 0);
        return handled;
    }
    case WM_KEM_FOLDERSELECTCHANGED:
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        // Selection and scrolling only: the file operations of the keys
        // are not offered here.
        CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        switch (wParam) {
        case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
            // These keys can bring other items into view, so the filling of the store is started
            // again.
            RestartFillUpStoreDataProc();
            break;
        }
        return TRUE;
    case WM_SYSKEYDOWN:
        return CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
    case WM_MOUSEMOVE:
        if (m_bCamera) {
            // The base class sets this code when a mouse move turns into a drag. Without the
            // reset, the code left by an earlier drag would start a new one at the next move.
            m_nmGesture.nm.hdr.code = 0;
            CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
            if (m_nmGesture.nm.hdr.code == (UINT)LVN_BEGINDRAG)
                BeginCameraDrag();
            return TRUE;
        }
        break;
    }
    return CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}
