// Starting and ending a transfer run on the catalogue's window thread: the
// items collected, the worker started, its questions answered and its end
// shown.
#include "xfrthread.h"
#include "fnputil.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/rename.h>
#include <process.h>
#include <string>
#include <unordered_map>

// A run starts in StartTransfer, which copies what it needs of the catalogue's items into m_items,
// and BeginTransferThread, which makes the progress dialog and then the worker. The worker talks
// back through WM_XFR_ messages handled in WindowProc on the window's thread: a question returns
// its answer as the message result and leaves names or a date in members. WM_XFR_DONE waits for
// the thread to end before OnTransferDone shows the outcome. A non-null m_hTransferThread marks a
// run and blocks a second one; m_pProgress stays allocated after its window is destroyed, until
// the next start or the destructor.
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
            // Nothing is taken from the queue: the call is made because PeekMessage delivers
            // waiting sent messages. Without it a worker blocked in SendMessage would never get on
            // to see the cancel flag.
            PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        CloseHandle(m_hTransferThread);
    }
    // Deleted after the wait, because the cancel flag the worker looks at lives in this object.
    delete m_pProgress;
    delete m_pOwnConnection;
}

void CSourceCatalogCtrl::AddCameraTempFile(const CString& path, tagCameraLocation* location, tagCameraItem* item)
{
    m_tempFiles.push_back({path, location, item});
}

BOOL CSourceCatalogCtrl::StartTransfer(const CString& destination, BOOL selectedOnly, int dating)
{
    // One run at a time: m_items and the answer members are shared with the worker.
    if (m_hTransferThread)
        return FALSE;
    m_items.clear();
    CDataStore* store = GetDataStore();
    // Each item's record is found through one index of the records by their
    // lists' bytes (a search per item copies every record's list); a record
    // keeps its file's path, which the shell would look up more slowly.
    CStoreArray* records = store->GetData();
    // Keys are built with an explicit length, as item lists contain zero bytes. The values point
    // into the store's records, so they may be used until the store is released and no longer.
    std::unordered_map<std::string, const tagStore*> byList;
    for (INT_PTR r = 0; r < records->GetSize(); ++r) {
        const tagStore& rec = records->ElementAt(r);
        // With equal lists emplace keeps the first record.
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
        // The record's path comes first, then the shell's; an item with neither, such as one
        // without a file, is left out of the run.
        if (record && record->lpszPath && record->lpszPath[0])
            item.strPath = record->lpszPath;
        else if (!GetFilePath(item.strPath, pidl))
            continue;
        // The length is bounded by the array, so a date that fills it without a closing zero is
        // still read correctly.
        if (record && record->szDate[0])
            item.strDate = CString(record->szDate, (int)strnlen(record->szDate, sizeof record->szDate));
        m_items.push_back(item);
    }
    // Released after the loop, the last place where record pointers are used.
    store->Release();
    if (m_items.empty())
        return FALSE;
    return BeginTransferThread(destination, dating, m_bCamera);
}

BOOL CSourceCatalogCtrl::BeginTransferThread(const CString& destination, int dating, BOOL camera)
{
    // Frees the dialog of the previous run, whose window OnTransferDone has destroyed.
    delete m_pProgress;
    m_pProgress = new CTransferProgressDlg;
    if (!m_pProgress->Create(this)) {
        delete m_pProgress;
        m_pProgress = nullptr;
        return FALSE;
    }
    m_strDestination = destination;
    // The destination is kept with a closing backslash during the run; OnTransferDone strips it
    // again for the album setting.
    AddTrailingBackslash(m_strDestination);
    m_nDating = dating;
    m_bCamera = camera;
    m_nEndChoice = 0;
    m_strFirstFolder.Empty();
    m_strLastFolder.Empty();
    int count = (int)m_items.size();
    // Ten units for each item, so the bar can also stop within one: 12 items give 0 to 120, and a
    // step of 10 is one item.
    m_pProgress->SetRange(0, 10 * count);
    // The bar starts at 0 ("0%") as made: no SetPos, whose pumping of the
    // new window's messages would hold the worker back.
    m_pProgress->SetStep(10);
    CString status;
    status.Format(XfrText(10169), 1, count);
    m_pProgress->SetStatus(status);
    // Started last, since the worker may read the members above at once. The handle from
    // _beginthreadex stays open until it is closed here, which is what lets WM_XFR_DONE and the
    // destructor wait on it.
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
    // The parameters of the questions point to strings of the caller, so these messages must be
    // sent, not posted: the sender has to wait until the answer is there.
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
        // The window can be gone while the object remains, so both are tested.
        if (m_pProgress && m_pProgress->m_hWnd) {
            CString status;
            status.Format(XfrText(10169), (int)wParam, (int)lParam);
            m_pProgress->SetStatus(status);
        }
        return 0;
    case WM_XFR_POSITION:
        // A position that arrives late must not move the bar of the finished dialog.
        if (m_pProgress && m_pProgress->m_hWnd && !m_pProgress->IsEndState()) {
            m_pProgress->ShowPosition((int)wParam);
        }
        return 0;
    case WM_XFR_DONE:
        if (m_hTransferThread) {
            // This message has to be posted by the worker. If it were sent, the worker would wait
            // for this handler while the handler waits for the worker.
            WaitForSingleObject(m_hTransferThread, INFINITE);
            CloseHandle(m_hTransferThread);
            // Cleared before OnTransferDone, so that the run counts as over while its end is
            // shown.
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
        // The base class has set up its name field by now, so the proposal replaces that text;
        // selecting all of it lets typing overwrite it. An empty proposal changes nothing.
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
    // The question opens in the folder used last in this run, or in the source's own folder when
    // there is none yet.
    dialog.SetRenamePath(m_strLastFolder.IsEmpty() ? (LPCSTR)GetFolderPart(source) : (LPCSTR)m_strLastFolder);
    // 0 leaves m_strNewPicture and m_strNewSound as they were, so the caller may read them after a
    // 1 alone.
    if (dialog.DoModal(source, withSound ? 1 : 0) != IDOK)
        return 0;
    dialog.GetRenamePathWithLinkSnd(m_strNewPicture, m_strNewSound);
    return 1;
}

int CSourceCatalogCtrl::AskDate(const CString& source)
{
    CSelectDateDlg dialog(m_pProgress, source);
    INT_PTR answer = dialog.DoModal();
    // Any other answer keeps the earlier m_chosenDate.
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
    // Success and a cancelled run have no text, and ShowTransferError takes the empty string as
    // nothing to show.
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

// The :: is needed: inside the class the plain name finds this one-parameter member and hides the
// function above.
void CSourceCatalogCtrl::ShowTransferError(int result) { ::ShowTransferError(this, result); }

void CSourceCatalogCtrl::OnTransferDone(int result, int done)
{
    if (!m_pProgress)
        return;
    // The progress window goes first, so the message appears over the catalogue and not over a
    // stalled bar.
    if (result != XFR_OK && result != XFR_CANCELLED) {
        m_pProgress->DestroyWindow();
        ShowTransferError(result);
        return;
    }
    // Cancelled before anything was done: no end page. With done above 0 a cancelled run goes on
    // below and gets the end page with the cancelled text.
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
    // Runs a nested message loop, so this call returns after the user has chosen; the window is
    // destroyed afterwards.
    m_nEndChoice = WaitEndChoice();
    m_pProgress->DestroyWindow();
    if (m_nEndChoice == XFR_END_BROWSE) {
        if (KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key))
            KemSetRegValue(HKEY_CURRENT_USER, key, "RunOnce", (DWORD)XFR_RUNONCE_BROWSE);
        // Posted, not sent, so this handler returns before the frame closes and takes the
        // catalogue with it. The RunOnce value is written before that.
        if (m_hFrame)
            ::PostMessageA(m_hFrame, WM_CLOSE, 0, 0);
    }
}

int CSourceCatalogCtrl::WaitEndChoice() { return m_pProgress->WaitForEndChoice(); }
