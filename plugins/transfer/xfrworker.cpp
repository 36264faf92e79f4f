// The transfer worker of the source catalogue: its run over the items,
// their day folders, the copy rules with their questions, and the camera
// downloads.
#include "xfrthread.h"
#include "fnputil.h"
#include "sourceopener.h"
#include "wholefile.h"
#include <kemuifrw/global.h>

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
    CString folder = GetFolderPart(picture);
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
    CString base = GetFileNamePart(picture);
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
            sound = XfrStoredName(CKemThumbnailCatalogCtrl::LinkSoundPath(path));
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
        CString target = folder + GetFileNamePart(path);
        int r = sound.IsEmpty() ? CopyOneFile(path, target)
                                : CopyWithSound(path, sound, target, folder + GetFileNamePart(sound));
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
        int r = XfrCopyFileFrom(source, open, target, replace);
        if (r || !pair)
            return r;
        r = CopyFileWhole(sound, soundTarget, replace);
        return r;
    };
    if (exists() && !m_bAskOverwrite &&
        (XfrIsReadOnlyFile(target) || (pair && XfrIsReadOnlyFile(soundTarget)))) {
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
        m_strRenameProposal = GetFileNamePart(MakeUniqueFileName(target, extension));
        if (SendMessageA(WM_XFR_ASKRENAME, (WPARAM)&source, pair ? 1 : 0) != 1) {
            m_bRenameAll = FALSE;
            continue;
        }
        target = GetFolderPart(target) + GetFileNamePart(m_strNewPicture);
        if (pair)
            soundTarget = GetFolderPart(soundTarget) + GetFileNamePart(m_strNewSound);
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
    CString name = GetFileNamePart(path), soundName = GetFileNamePart(sound);
    for (const CCameraTempFile& f : m_tempFiles) {
        CString n = GetFileNamePart(f.strPath);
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
    local = folder + GetFileNamePart(file.strPath);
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
