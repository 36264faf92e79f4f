// The catalogue's manual operations: copy, copy image, paste, linked
// sounds, drag out and drop in; and the selected files as a list or as a
// CF_HDROP block.
#include <kemuifrw/catalog.h>
#include "../global/recycle.h"
#include <kemuifrw/global.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/rename.h>
#include <kemuifrw/properties.h>
#include <kemuifrw/sound.h>
#include "../core/resources.h"
#include <plghub1.h>
#include <shlobj.h>
#include <vector>

// Carries out the catalogue's commands on the selected or focused cells and packs the selection as
// a path list or a CF_HDROP block. Commands enter through DoManualOperate, while a drag enters
// through OnBeginDrag. Most steps copy what they need out of m_store between GetData and Release,
// so dialogs, clipboard calls and sound calls run without holding the store. UpdateRenamedRecord
// is the one that changes records, and it ends the fill-up pass and takes the lock first. The
// sound commands share one handle, m_hLinkSound, which CloseLinkSound stops, closes and clears.
typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

// ---------------------------------------------------------------------------
// Selected files

// The selected cells' paths (and linked sounds) in cell order.
BOOL CKemThumbnailCatalogCtrl::GetSelectedFilesArray(CStringArray& paths, BOOL bWithSounds)
{
    paths.RemoveAll();
    std::vector<int> cells;
    for (int i = GetNextItem(-1, KEMIC_SELECTED); i >= 0; i = GetNextItem(i, KEMIC_SELECTED))
        cells.push_back(i);
    if (cells.empty())
        return FALSE;
    // Paths and flags are copied here so that the output list can be built after the store is
    // released.
    std::vector<std::pair<CString, DWORD>> files;
    CStoreArray* recs = m_store.GetData();
    // A cell without a record, or whose record has no path, is skipped. TRUE therefore means that
    // cells were selected, not that the list has entries.
    for (int i : cells)
        if (i < recs->GetSize() && recs->GetAt(i).lpszPath)
            files.push_back(std::make_pair(CString(recs->GetAt(i).lpszPath), recs->GetAt(i).dwFlags));
    m_store.Release();
    for (auto& f : files) {
        paths.Add(f.first);
        // The sound comes right after its picture, as in a.jpg, a.wav, b.jpg. The record's flag
        // decides; the disk is not looked at.
        if (bWithSounds && (f.second & KEM_STORE_LINKSOUND))
            paths.Add(LinkSoundPath(f.first));
    }
    return TRUE;
}

// The path with the extension of its last component replaced by ".wav"
// (appended when that component has none).
CString CKemThumbnailCatalogCtrl::LinkSoundPath(const CString& path)
{
    int slash = path.ReverseFind('\\');
    int dot = path.ReverseFind('.');
    // The comparison keeps a dot in a folder name from counting as an extension. In
    // C:\my.pics\photo the dot is at 5 and the last backslash at 10, so the result is
    // C:\my.pics\photo.wav; C:\pics\a.jpg becomes C:\pics\a.wav.
    if (dot > slash)
        return path.Left(dot) + ".wav";
    return path + ".wav";
}

// strPath is filled in whatever the result. The result is the linked-sound flag of the record, or
// TRUE when the store has no record for pidl, so TRUE alone does not prove that the file exists.
BOOL CKemThumbnailCatalogCtrl::GetLinkSoundFilePath(LPCITEMIDLIST pidl, CString& strPath)
{
    CString path;
    CKemShellOperator::CItemIDList(pidl).GetPath(path);
    strPath = LinkSoundPath(path);
    m_store.GetData();   // keeps the record found while it is read
    tagStore* rec = m_store.FindData(pidl);
    BOOL result = rec ? (rec->dwFlags & KEM_STORE_LINKSOUND) != 0 : TRUE;
    m_store.Release();
    return result;
}

// A CF_HDROP block of the selected files and their linked sounds, sized
// exactly for the names it holds.
HGLOBAL CKemThumbnailCatalogCtrl::GetSelectedFilesHDrop()
{
    CStringArray paths;
    if (!GetSelectedFilesArray(paths, TRUE))
        return nullptr;
    BOOL wide = CKemShellOperator::IsWideChar();
    std::vector<std::vector<WCHAR>> wideNames;
    // The size is the header, each name with its terminator, and one more terminator for the list.
    // For C:\a.jpg and C:\a.wav in ANSI that is 20 + 9 + 9 + 1 = 39 bytes; in wide characters it
    // is 20 + 18 + 18 + 2 = 58.
    SIZE_T bytes = sizeof(DROPFILES);
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        if (wide) {
            // With a length of -1 the count includes the terminator, so w.size() needs no extra
            // character in the sum or in the copy below.
            int n = MultiByteToWideChar(CP_ACP, 0, paths[i], -1, nullptr, 0);
            std::vector<WCHAR> w((size_t)(n > 0 ? n : 1), 0);
            if (n > 0)
                MultiByteToWideChar(CP_ACP, 0, paths[i], -1, w.data(), n);
            bytes += w.size() * sizeof(WCHAR);
            wideNames.push_back(w);
        } else {
            bytes += (SIZE_T)paths[i].GetLength() + 1;
        }
    }
    bytes += wide ? sizeof(WCHAR) : 1;
    // The clipboard needs a movable block. The zero fill supplies the terminator that ends the
    // list, which the copy loop does not write.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, bytes);
    if (!block)
        return nullptr;
    DROPFILES* df = (DROPFILES*)GlobalLock(block);
    // pFiles is the offset from the start of the header to the first name, and fWide tells the
    // receiver how to read the names.
    df->pFiles = sizeof(DROPFILES);
    df->fWide = wide;
    BYTE* at = (BYTE*)df + sizeof(DROPFILES);
    for (INT_PTR i = 0; i < paths.GetSize(); ++i) {
        if (wide) {
            const std::vector<WCHAR>& w = wideNames[(size_t)i];
            memcpy(at, w.data(), w.size() * sizeof(WCHAR));
            at += w.size() * sizeof(WCHAR);
        } else {
            memcpy(at, (LPCSTR)paths[i], (size_t)paths[i].GetLength() + 1);
            at += paths[i].GetLength() + 1;
        }
    }
    GlobalUnlock(block);
    // The block is returned unlocked and belongs to the caller until the clipboard or a data
    // source takes it over.
    return block;
}

// ---------------------------------------------------------------------------
// Operations

int CKemThumbnailCatalogCtrl::DoManualOperate(int nCode)
{
    // Outside manual mode each code returns 0, the ones that stop sounds included. Code that must
    // stop a sound regardless calls CloseSoundPlayer or CloseLinkSound directly.
    if (!m_nManualMode)
        return 0;
    // Copy image and properties act on the focused file but still need a selection. Paste and most
    // of the sound commands run without one.
    BOOL selected = GetSelectedCount() > 0;
    switch (nCode) {
    case KEM_CATOP_DELETE:
        return selected ? DoDelete() : 0;
    case KEM_CATOP_RENAME:
        return selected ? DoRename() : 0;
    case KEM_CATOP_PROPERTY:
        return selected ? DoProperty() : 0;
    case KEM_CATOP_SOUNDPLAYER: {
        // The player is created on first use and kept for the catalogue's
        // life; its window comes and goes.
        CString path;
        if (!selected || !GetFocusedPath(path))
            return 0;
        if (!m_pSoundPlayer)
            m_pSoundPlayer = new CKemSoundPlayerDlg(nullptr);
        static_cast<CKemSoundPlayerDlg*>(m_pSoundPlayer)->Play(path, this);
        return 1;
    }
    case KEM_CATOP_COPY:
        return selected ? DoCopy() : 0;
    case KEM_CATOP_COPYIMAGE:
        return selected ? DoCopyImage() : 0;
    case KEM_CATOP_PASTE:
        return DoPaste();
    case KEM_CATOP_PLAYLINKSOUND:
        return DoPlayLinkSound();
    case KEM_CATOP_CLOSESOUNDPLAYER:
        return CloseSoundPlayer();
    case KEM_CATOP_STOPLINKSOUND:
        return StopLinkSound();
    case KEM_CATOP_HASLINKSOUND:
        return FocusedHasLinkSound();
    case KEM_CATOP_HASLINKSOUND2:
        return DoManualOperate(KEM_CATOP_HASLINKSOUND);
    case KEM_CATOP_DELETELINKSOUND:
        if (selected)
            DoDeleteLinkSound();
        return 0;
    }
    return 0;
}

// The lists are heap copies in cell order, and the caller must delete each of them. They stay
// valid after the store is released, whatever happens to the records.
BOOL CKemThumbnailCatalogCtrl::GetSelectedIDLists(
    CArray<CKemShellOperator::CItemIDList*, CKemShellOperator::CItemIDList*>& lists)
{
    lists.RemoveAll();
    CStoreArray* recs = m_store.GetData();
    for (int i = GetNextItem(-1, KEMIC_SELECTED); i >= 0; i = GetNextItem(i, KEMIC_SELECTED))
        if (i < recs->GetSize() && recs->GetAt(i).pidl)
            lists.Add(new CKemShellOperator::CItemIDList(recs->GetAt(i).pidl));
    m_store.Release();
    return lists.GetSize() > 0;
}

// One selected file: its record takes the new name; several: the folder
// monitor shows the new names.
int CKemThumbnailCatalogCtrl::DoRename()
{
    CloseSoundPlayer();
    CArray<CKemShellOperator::CItemIDList*, CKemShellOperator::CItemIDList*> lists;
    if (!GetSelectedIDLists(lists))
        return 0;
    CKemRenameDlg dialog(this);
    INT_PTR result = dialog.DoModal(lists.GetData(), (int)lists.GetSize());
    // The record still carries the old item list at this point, and that is how it is found. The
    // lists may therefore be deleted only after this call.
    if (result == IDOK && lists.GetSize() == 1 && !dialog.GetRenamedPath().IsEmpty())
        UpdateRenamedRecord(*lists[0], dialog.GetRenamedPath());
    for (INT_PTR i = 0; i < lists.GetSize(); ++i)
        delete lists[i];
    SetFocus();
    return result == IDOK ? 1 : 0;
}

// The property dialog of the focused file.
int CKemThumbnailCatalogCtrl::DoProperty()
{
    CloseSoundPlayer();
    CString path;
    if (!GetFocusedPath(path))
        return 0;
    CKemPropertyDlg dialog(this);
    INT_PTR result = dialog.DoModal(path);
    if (result == 0) {
        // No plug-in reads the file: said, not a command that does nothing.
        MessageBeep(MB_ICONHAND);
        KemMessageBox(this, KemFrwText(10105), nullptr, MB_OK | MB_ICONSTOP);
    }
    SetFocus();
    return result == IDOK ? 1 : 0;
}

// Succeeds only if the hot item has both an item list and a path; otherwise strPath and pList are
// left untouched. Both results are copies and outlive the store reference.
BOOL CKemThumbnailCatalogCtrl::GetFocusedPath(CString& strPath, CKemShellOperator::CItemIDList* pList)
{
    int focus = GetHotItem();
    BOOL ok = FALSE;
    CStoreArray* recs = m_store.GetData();
    if (focus >= 0 && focus < recs->GetSize() && recs->GetAt(focus).pidl && recs->GetAt(focus).lpszPath) {
        strPath = recs->GetAt(focus).lpszPath;
        if (pList)
            *pList = CKemShellOperator::CItemIDList(recs->GetAt(focus).pidl);
        ok = TRUE;
    }
    m_store.Release();
    return ok;
}

// The delete dialog asks file by file and takes each file's linked sound
// along; the folder monitor then shows what is left.
int CKemThumbnailCatalogCtrl::DoDelete()
{
    CloseSoundPlayer();
    CStringArray paths;
    // Linked sounds are left out of the list because the dialog deals with them itself.
    if (!GetSelectedFilesArray(paths, FALSE))
        return 0;
    CKemDeleteDlg dialog(this);
    dialog.DoModal(paths);
    SetFocus();
    return 1;
}

int CKemThumbnailCatalogCtrl::DoCopy()
{
    HGLOBAL block = GetSelectedFilesHDrop();
    if (!block)
        return 0;
    if (!::OpenClipboard(m_hWnd)) {
        GlobalFree(block);
        return 0;
    }
    EmptyClipboard();
    // On success the system owns the block and it must not be freed here; only a refused block is
    // still ours.
    if (!SetClipboardData(CF_HDROP, block))
        GlobalFree(block);
    CloseClipboard();
    return 1;
}

int CKemThumbnailCatalogCtrl::DoCopyImage()
{
    CString path;
    if (!GetFocusedPath(path))
        return 0;
    HBITMAP dib = KemGetImage(path, FALSE, FALSE, this, FALSE);
    if (!dib)
        return 0;
    BITMAP bm = {};
    GetObject(dib, sizeof bm, &bm);
    HDC screen = ::GetDC(m_hWnd);
    HDC from = CreateCompatibleDC(screen), to = CreateCompatibleDC(screen);
    // CF_BITMAP is given a screen-compatible bitmap, so the loaded image is drawn into one and
    // then deleted.
    HBITMAP ddb = CreateCompatibleBitmap(screen, bm.bmWidth, bm.bmHeight);
    HGDIOBJ oldFrom = SelectObject(from, dib), oldTo = SelectObject(to, ddb);
    BitBlt(to, 0, 0, bm.bmWidth, bm.bmHeight, from, 0, 0, SRCCOPY);
    // Both bitmaps must leave their device contexts before the image is deleted and the copy goes
    // to the clipboard.
    SelectObject(from, oldFrom);
    SelectObject(to, oldTo);
    DeleteDC(from);
    DeleteDC(to);
    ::ReleaseDC(m_hWnd, screen);
    DeleteObject(dib);
    if (!ddb || !::OpenClipboard(m_hWnd)) {
        if (ddb)
            DeleteObject(ddb);
        return 0;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_BITMAP, ddb))
        DeleteObject(ddb);
    CloseClipboard();
    return 1;
}

int CKemThumbnailCatalogCtrl::DoPaste()
{
    COleDataObject data;
    if (!data.AttachClipboard())
        return 0;
    static CLIPFORMAT s_effect = (CLIPFORMAT)RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT);
    // Copy applies when the clipboard states no effect or its block is smaller than a DWORD. Files
    // that were cut usually carry DROPEFFECT_MOVE, which then replaces this value.
    DROPEFFECT effect = DROPEFFECT_COPY;
    BOOL stated = FALSE;
    HGLOBAL h = data.GetGlobalData(s_effect);
    if (h) {
        if (GlobalSize(h) >= sizeof(DWORD)) {
            effect = *(DWORD*)GlobalLock(h);
            GlobalUnlock(h);
            stated = TRUE;
        }
        GlobalFree(h);
    }
    DropFiles(&data, effect);
    // The result tells whether the clipboard stated an effect, not whether DropFiles succeeded.
    return stated ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Linked sounds

int CKemThumbnailCatalogCtrl::FocusedHasLinkSound()
{
    CKemShellOperator::CItemIDList item;
    CString path, sound;
    if (!GetFocusedPath(path, &item))
        return 0;
    return GetLinkSoundFilePath(item, sound) ? 1 : 0;
}

void CKemThumbnailCatalogCtrl::CloseLinkSound()
{
    if (!m_hLinkSound)
        return;
    CMediaImportPlgMgr* mgr = m_pSupervisor ? m_pSupervisor->GetMediaImportPlgMgrPtr(0) : nullptr;
    if (mgr) {
        mgr->StopSound(m_hLinkSound);
        mgr->CloseSound(m_hLinkSound);
    }
    // The handle is cleared even when there is no plug-in manager, so a further call returns at
    // once.
    m_hLinkSound = nullptr;
}

int CKemThumbnailCatalogCtrl::CloseSoundPlayer()
{
    if (m_pSoundPlayer && m_pSoundPlayer->GetSafeHwnd())
        m_pSoundPlayer->DestroyWindow();
    CloseLinkSound();
    return 1;
}

int CKemThumbnailCatalogCtrl::StopLinkSound()
{
    CloseLinkSound();
    return 1;
}

int CKemThumbnailCatalogCtrl::DoPlayLinkSound()
{
    CKemShellOperator::CItemIDList item;
    CString path, sound;
    if (!GetFocusedPath(path, &item) || !GetLinkSoundFilePath(item, sound))
        return 0;
    if (!m_pSupervisor)
        return 0;
    m_pSupervisor->InitPluginManager();
    CMediaImportPlgMgr* mgr = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
    if (!mgr)
        return 0;
    BOOL wasPlaying = FALSE;
    // The status must be read before CloseLinkSound clears the handle. A first click on a picture
    // plays its sound; a second while it plays closes it and returns 0 below; a third finds no
    // handle, so wasPlaying stays FALSE and the sound starts again. A click on another picture
    // closes the first sound and opens the new one.
    if (m_hLinkSound) {
        PLGSIP_SOUNDSTATUS status = {};
        if (mgr->GetSoundStatus(m_hLinkSound, &status))
            wasPlaying = status.dwPlaying != 0;
        CloseLinkSound();
    }
    // A second click on the same picture stops its sound.
    if (m_lastLinkSound == item && wasPlaying)
        return 0;
    m_lastLinkSound = item;
    m_hLinkSound = mgr->OpenSound(sound, nullptr, 0);
    if (!m_hLinkSound)
        return 0;
    // A sound that opens but does not start is closed again, so no handle is kept for it.
    if (!mgr->PlaySound(m_hLinkSound, nullptr, 0)) {
        CloseLinkSound();
        return 0;
    }
    return 1;
}

int CKemThumbnailCatalogCtrl::DoDeleteLinkSound()
{
    // The sound is closed first so that the catalogue does not have the file open while it is
    // being recycled.
    StopLinkSound();
    CKemShellOperator::CItemIDList item;
    CString path, sound;
    if (!GetFocusedPath(path, &item) || !GetLinkSoundFilePath(item, sound))
        return 0;
    KemRecyclePaths(m_hWnd, {sound}, false);
    return 0;
}

// ---------------------------------------------------------------------------
// Drag out

void CKemThumbnailCatalogCtrl::OnBeginDrag()
{
    HGLOBAL block = GetSelectedFilesHDrop();
    if (!block)
        return;
    COleDataSource source;
    // The data source owns the block from here on and frees it, so there is no GlobalFree in this
    // method.
    source.CacheGlobalData(CF_HDROP, block);
    // DoDragDrop returns only after the drop or a cancel, so the flag covers the whole drag and
    // must be reset afterwards, or the drop target would stay copy-only.
    SetDragSource(TRUE);
    source.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE);
    SetDragSource(FALSE);
    SetFocus();
}

// ---------------------------------------------------------------------------
// Rename

BOOL CKemThumbnailCatalogCtrl::UpdateRenamedRecord(LPCITEMIDLIST pidlOld, LPCSTR lpszNewPath)
{
    CKemShellOperator op;
    if (!pidlOld || !lpszNewPath || !op.SetFolder(lpszNewPath))
        return FALSE;
    CKemShellOperator::CItemIDList renamed(op.GetFolder());
    CString name;
    GetFileName(name, renamed);
    // The fill-up pass is ended before the lock is taken, so it is not working on a record whose
    // item list and names are freed below.
    CloseThreadFillUpStoreData();
    CKemShellOperator::CItemIDList old(pidlOld);
    CStoreArray* recs = m_store.Lock(0);
    // Setting found ends the loop at the first match. That matters because Detach hands the new
    // item list to that record and leaves none for another.
    int found = -1;
    for (INT_PTR i = 0; i < recs->GetSize() && found < 0; ++i) {
        tagStore& r = recs->ElementAt(i);
        if (!r.pidl || !(old == CKemShellOperator::CItemIDList(r.pidl)))
            continue;
        // Each old value is freed by the allocator it came from: the item list by CoTaskMemFree,
        // the strings from _strdup by free.
        CoTaskMemFree(r.pidl);
        r.pidl = renamed.Detach();
        free(r.lpszPath);
        r.lpszPath = _strdup(lpszNewPath);
        free(r.lpszName);
        r.lpszName = _strdup(name);
        found = (int)i;
    }
    m_store.Unlock();
    // The cell is redrawn only after Unlock, because drawing reads the store itself.
    if (found >= 0 && m_hWnd)
        Update(found);
    return found >= 0;
}
