// Pictures coming into the album's cells and leaving them: adding a file,
// turning, the picture editor's copy, removing, and publishing.
#include "albummodel.h"
#include "albumwriter.h"

#include <fnpfilter.h>
#include <fnputil.h>
#include <kemuifrw/global.h>
#include <plghub1.h>

#include <ctype.h>
#include <string.h>
#include <new>

namespace {

enum { kTagOrientation = 274, kTagDateOriginal = 36867, kTagUserComment = 37510 };
// Size of the path buffers of a cell, terminating zero included, so a path may have at most 260
// characters.
const int kPathBytes = 261;

// Keeps the thread's last error across clean-up calls that may change it.
class ErrorKeeper {
public:
    ErrorKeeper() : m_error(GetLastError()) {}
    ~ErrorKeeper() { SetLastError(m_error); }
    // Replaces the value the destructor puts back. A plain SetLastError inside the keeper's scope
    // would be lost when the scope ends.
    void Set(DWORD error) { m_error = error; }
    DWORD Get() const { return m_error; }

private:
    DWORD m_error;
};

bool ReadTag(CMediaImportPlgMgr* importer, void* image, DWORD tag, PLGIIP_EXIFINFO* item)
{
    memset(item, 0, sizeof *item);
    return importer->GetExifInfo(image, (PLG_EXIFTAGID)tag, item) != 0;
}

// The text of an item handed as a pointer, bounded by its count.
char* CopyItemText(const PLGIIP_EXIFINFO& item)
{
    // The text need not end in a zero, so the search for one stops at the count. A null pointer or
    // a zero count gives an empty string; NULL comes back only when memory runs out. The caller
    // frees the text with delete[].
    size_t n = item.value.psz && item.dwCount ? strnlen(item.value.psz, item.dwCount) : 0;
    char* text = new (std::nothrow) char[n + 1];
    if (!text)
        return NULL;
    if (n)
        memcpy(text, item.value.psz, n);
    text[n] = 0;
    return text;
}

// White space trimmed at both ends, in place.
void Trim(char* text)
{
    // The casts matter because isspace is undefined for negative char values, which text beyond
    // ASCII can hold. The final move takes the terminating zero along.
    size_t n = strlen(text);
    while (n > 0 && isspace((unsigned char)text[n - 1]))
        text[--n] = 0;
    size_t lead = 0;
    while (lead < n && isspace((unsigned char)text[lead]))
        ++lead;
    if (lead)
        memmove(text, text + lead, n - lead + 1);
}

// The bitmap's pixels as a bottom-up 32-bit block with its header.
BOOL TakeThumbnail(HBITMAP bitmap, BITMAPINFOHEADER** header, BYTE** bits)
{
    // On success the caller owns both blocks. The header is allocated as a BYTE array, so it must
    // be freed through a BYTE pointer, as is done wherever a cell's thumbnail is dropped. On
    // failure nothing is left allocated and the two output pointers are not touched.
    BITMAP bm;
    if (!GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)new (std::nothrow) BYTE[sizeof(BITMAPINFOHEADER)];
    BYTE* p = new (std::nothrow) BYTE[(size_t)bm.bmWidth * bm.bmHeight * 4];
    BOOL ok = FALSE;
    if (h && p) {
        memset(h, 0, sizeof *h);
        h->biSize = sizeof *h;
        h->biWidth = bm.bmWidth;
        h->biHeight = bm.bmHeight;
        h->biPlanes = 1;
        h->biBitCount = 32;
        h->biCompression = BI_RGB;
        h->biSizeImage = (DWORD)bm.bmWidth * bm.bmHeight * 4;
        // GetDIBits gets a full BITMAPINFO of its own, because the block at h has room for the
        // header alone.
        BITMAPINFO info = {};
        info.bmiHeader = *h;
        HDC dc = GetDC(NULL);
        ok = GetDIBits(dc, bitmap, 0, bm.bmHeight, p, &info, DIB_RGB_COLORS) == bm.bmHeight;
        ReleaseDC(NULL, dc);
    }
    if (!ok) {
        delete[] (BYTE*)h;
        delete[] p;
        return FALSE;
    }
    *header = h;
    *bits = p;
    return TRUE;
}

// A DIB section of a cell's thumbnail.
HBITMAP ThumbnailBitmap(const WEBALBUM_CELL* cell)
{
    if (!cell->pThumbHeader || !cell->pThumbBits || cell->pThumbHeader->biBitCount != 32 ||
        cell->pThumbHeader->biWidth <= 0 || cell->pThumbHeader->biHeight == 0)
        return NULL;
    BITMAPINFO info = {};
    info.bmiHeader = *cell->pThumbHeader;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (bitmap && bits) {
        // The height may be negative for a top-down thumbnail, so its absolute value counts the
        // rows to copy.
        int h = info.bmiHeader.biHeight < 0 ? -info.bmiHeader.biHeight : info.bmiHeader.biHeight;
        memcpy(bits, cell->pThumbBits, (size_t)info.bmiHeader.biWidth * h * 4);
    }
    return bitmap;
}

// Clockwise turn that brings a picture of this Exif orientation upright. Values other than 6, 3
// and 8 give 0, which BakeRotation takes as nothing to turn.
int DegreesOf(int orientation)
{
    return orientation == 6 ? 90 : orientation == 3 ? 180 : orientation == 8 ? 270 : 0;
}

}  // namespace

// ---- work folder -------------------------------------------------------------

BOOL GetWebAlbumWorkFolder(CString& path)
{
    CString work = GetWorkFolder();
    if (work.IsEmpty())
        return FALSE;
    // The name is added without a separator, so this relies on GetWorkFolder ending in a
    // backslash. A plain file of the same name does not pass the directory test below, and
    // CreateDirectoryA then fails.
    path = work + "WebAlbum";
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return TRUE;
    return CreateDirectoryA(path, NULL);
}

BOOL DeleteWebAlbumWorkFolder()
{
    CString work = GetWorkFolder();
    if (work.IsEmpty())
        return FALSE;
    CString folder = work + "WebAlbum";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(folder + "\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    // Only files directly in the folder are deleted. A subfolder or a file still in use makes
    // RemoveDirectoryA fail, so TRUE means that the folder was found and worked through, not that
    // it is gone.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA(folder + "\\" + found.cFileName);
    } while (FindNextFileA(search, &found));
    // The search has to be closed before the folder is removed, since an open search handle can
    // keep the directory in use.
    FindClose(search);
    RemoveDirectoryA(folder);
    return TRUE;
}

// With 0 as its number, GetTempFileNameA also creates the empty file to reserve the name. Callers
// therefore have to overwrite it or delete it when their own work fails. An empty string reports
// failure.
CString MakeWebAlbumTempFile(const char* prefix)
{
    CString folder;
    char path[MAX_PATH];
    if (!GetWebAlbumWorkFolder(folder) || !GetTempFileNameA(folder, prefix, 0, path))
        return CString();
    return CString(path);
}

// ---- adding ------------------------------------------------------------------

void CWebAlbumModel::SetManagers(CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter)
{
    m_pImporter = importer;
    m_pExporter = exporter;
}

// Answers without showing anything: yes to a yes/no question and OK to the rest. The message
// number is not used here.
int CWebAlbumModel::Ask(UINT, UINT style)
{
    UINT buttons = style & MB_TYPEMASK;
    return buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDYES : IDOK;
}

// Returns the index of the cell filled, or -1 with the last error set. Without replace, the search
// moves on from start to the first cell without a picture: with cells 0 to 2 filled and 3 empty,
// start 1 gives 3. A start beyond the end adds one cell, so start 9 in an album of 4 cells gives
// index 4.
int CWebAlbumModel::AddImageFile(const char* path, int start, BOOL replace)
{
    DWORD before = GetLastError();
    int index = start < 0 ? 0 : start;
    BOOL appended = FALSE;
    if (index >= (int)m_cells.size()) {
        index = (int)m_cells.size();
        appended = TRUE;
    } else if (replace) {
        if (m_cells[index]->pThumbHeader) {
            // Forgetting the edited cell keeps OnEditorClosed from putting the old picture's
            // edited copy into the cell's new picture.
            if (m_cells[index] == m_pEditCell)
                m_pEditCell = NULL;
            ClearCell(index);
        }
    } else {
        while (index < (int)m_cells.size() && m_cells[index]->pThumbHeader)
            ++index;
        appended = index >= (int)m_cells.size();
    }
    if (appended && !AppendEmptyCells(1)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return -1;
    }
    // Cleared so that an error found after FillCell is known to come from it; if there is none,
    // the caller's earlier error is put back.
    SetLastError(0);
    if (!FillCell(path, m_cells[index])) {
        DWORD error = GetLastError();
        // A cell added just for this file is taken out again, so a failed file leaves no blank
        // cell at the end of the album.
        if (appended) {
            FreeCell(m_cells[index]);
            m_cells.erase(m_cells.begin() + index);
        }
        SetLastError(error ? error : before);
        return -1;
    }
    NotifySelection();
    FitPages(FALSE);
    m_bModified = TRUE;
    return index;
}

// Reads the tags, decodes the picture, makes the thumbnail and opens the source file, in that
// order. The cell must hold no picture, because its old pointers are overwritten without being
// freed.
BOOL CWebAlbumModel::FillCell(const char* path, WEBALBUM_CELL* cell)
{
    // Declared first and so destroyed last: clean-up by the other locals cannot disturb the error
    // handed to the caller.
    ErrorKeeper error;
    if (!cell || !path || !m_pImporter) {
        error.Set(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (strlen(path) >= (size_t)kPathBytes) {
        error.Set(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    DWORD kind = m_pImporter->IsSupported(7, path, NULL, 0);
    if (kind != 1) {
        // A sound is no failure to report: it goes with a picture.
        error.Set(kind == 4 ? ERROR_CANCELLED : ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    void* image = m_pImporter->OpenImage(path, NULL, 0);
    if (!image) {
        error.Set(ERROR_BAD_FORMAT);
        return FALSE;
    }
    // All results gather here and reach the cell only at the very end, so a failure on the way
    // leaves the cell unchanged. The zeroing lets the failure branch free every pointer, whether
    // it was filled or not.
    WEBALBUM_CELL made;
    memset(&made, 0, sizeof made);
    PLGIIP_EXIFINFO item;
    BOOL ok = TRUE;
    if (ReadTag(m_pImporter, image, kTagDateOriginal, &item) && item.dwType && item.value.psz) {
        char* text = CopyItemText(item);
        made.lpszShotDate = new (std::nothrow) char[16];
        if (text && made.lpszShotDate)
            MakeShotDate(text, (int)strlen(text), made.lpszShotDate, 16);
        else
            ok = FALSE;
        delete[] text;
    }
    if (ok && ReadTag(m_pImporter, image, kTagUserComment, &item) && item.value.psz) {
        made.lpszComment = CopyItemText(item);
        if (made.lpszComment)
            Trim(made.lpszComment);
        else
            ok = FALSE;
    }
    made.nOrientation = 1;
    // Exif type 3 is a 16-bit value, so just the first word is read; other types are read as 32
    // bits. Without the tag the orientation stays 1, upright.
    if (ReadTag(m_pImporter, image, kTagOrientation, &item))
        made.nOrientation = item.dwType == 3 ? (int)item.value.w[0] : (int)item.value.dw[0];
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    BOOL raw = m_pImporter->GetImageFormatInfo(image, &format) && format.lpszExtension &&
               _stricmp(format.lpszExtension, "*.krf") == 0;
    m_pImporter->CloseImage(image);

    HBITMAP picture = NULL;
    // The whole picture is needed only to publish a raw one; a thumbnail
    // comes from a decode reduced as far as it still covers 160 x 120.
    SIZE full = {0, 0};
    if (ok) {
        // Cleared so that a leftover code is not reported as the reason for a failed decode; if
        // the decoder sets none, ERROR_BAD_FORMAT is used.
        SetLastError(0);
        if (raw) {
            picture = KemGetImage(path, FALSE, TRUE, m_pProgressOwner, FALSE);
        } else {
            CSize whole(0, 0);
            int reduction = 1;
            picture = KemGetImageToShow(path, TRUE, m_pProgressOwner, 0, CSize(160, 120), &whole, &reduction);
            full.cx = whole.cx;
            full.cy = whole.cy;
        }
        if (!picture) {
            error.Set(GetLastError() ? GetLastError() : ERROR_BAD_FORMAT);
            ok = FALSE;
        }
    } else {
        error.Set(ERROR_NOT_ENOUGH_MEMORY);
    }
    CString published = path;
    if (ok && raw) {
        // The raw picture is published as the upright JPEG decoded here.
        published = MakeWebAlbumTempFile("hta");
        CWebAlbumWriter writer(m_pImporter, m_pExporter);
        if (published.IsEmpty() || !writer.SaveBitmapAsJpeg(published, picture)) {
            error.Set(GetLastError() ? GetLastError() : ERROR_WRITE_FAULT);
            if (!published.IsEmpty())
                DeleteFileA(published);
            published.Empty();
            ok = FALSE;
        }
        // The JPEG just written is already upright. Keeping the orientation from the tag would
        // have it turned a second time.
        made.nOrientation = 1;
    }
    if (ok) {
        BITMAP bm;
        GetObjectA(picture, sizeof bm, &bm);
        // The size is still zero for a raw picture, which was decoded whole, so the bitmap's own
        // size is the full one.
        if (full.cx <= 0 || full.cy <= 0) {
            full.cx = bm.bmWidth;
            full.cy = bm.bmHeight;
        }
        int w, h;
        // The thumbnail's size comes from the full picture rather than from the reduced decode,
        // whose rounded sides could shift the proportions slightly.
        GetThumbnailSize(full.cx, full.cy, &w, &h);
        if (w != bm.bmWidth || h != bm.bmHeight) {
            HBITMAP small = ResizeBitmap(picture, w, h);
            if (!small) {
                error.Set(ERROR_NOT_SUPPORTED);
                ok = FALSE;
            } else {
                DeleteObject(picture);
                picture = small;
            }
        }
    }
    if (ok && !TakeThumbnail(picture, &made.pThumbHeader, &made.pThumbBits)) {
        error.Set(ERROR_NOT_ENOUGH_MEMORY);
        ok = FALSE;
    }
    if (picture)
        DeleteObject(picture);
    if (ok) {
        made.lpszPublishPath = new (std::nothrow) char[kPathBytes];
        made.lpszSourcePath = new (std::nothrow) char[kPathBytes];
        ok = made.lpszPublishPath && made.lpszSourcePath && published.GetLength() < kPathBytes;
        if (ok) {
            lstrcpynA(made.lpszPublishPath, published, kPathBytes);
            lstrcpynA(made.lpszSourcePath, path, kPathBytes);
        } else {
            error.Set(ERROR_NOT_ENOUGH_MEMORY);
        }
    }
    if (ok) {
        // The open handle shares reading only, so the source cannot be written or deleted by
        // others while the cell holds it. Opening it is the last step that can fail, which is why
        // the failure branch below has no handle to close.
        made.hSourceFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                       NULL);
        if (made.hSourceFile == INVALID_HANDLE_VALUE) {
            error.Set(GetLastError());
            made.hSourceFile = NULL;
            ok = FALSE;
        }
    }
    if (!ok) {
        // The raw test is vital: for other pictures the published path is the user's own file,
        // which must not be deleted.
        if (raw && !published.IsEmpty())
            DeleteFileA(published);
        delete[] made.lpszSourcePath;
        delete[] made.lpszPublishPath;
        delete[] (BYTE*)made.pThumbHeader;
        delete[] made.pThumbBits;
        delete[] made.lpszShotDate;
        delete[] made.lpszComment;
        return FALSE;
    }
    // The cell's place on the page belongs to the cell and not to the picture, so it is carried
    // over before the whole structure is replaced.
    made.rcCell = cell->rcCell;
    *cell = made;
    error.Set(0);
    return TRUE;
}

// ---- turning and editing -----------------------------------------------------

BOOL CWebAlbumModel::RotateSelection(int degrees)
{
    if (m_bPageSelection)
        return FALSE;
    BOOL result = FALSE;
    BOOL any = FALSE;
    // Turning changes just the thumbnail and the orientation number; the picture file is not
    // touched. BakeRotation later turns the pixels where an upright file is needed.
    for (const WEBALBUM_SELITEM& item : m_selection) {
        WEBALBUM_CELL* cell = GetCell(item.nCell);
        if (!cell || !cell->pThumbHeader)
            continue;
        HBITMAP thumb = ThumbnailBitmap(cell);
        if (!thumb)
            return FALSE;
        HBITMAP turned = RotateBitmap(thumb, degrees);
        DeleteObject(thumb);
        BITMAPINFOHEADER* header = NULL;
        BYTE* bits = NULL;
        result = turned && TakeThumbnail(turned, &header, &bits);
        if (turned)
            DeleteObject(turned);
        if (!result)
            continue;
        // The old blocks are freed only once the new ones exist, so a cell whose turn fails keeps
        // its thumbnail and orientation.
        delete[] (BYTE*)cell->pThumbHeader;
        delete[] cell->pThumbBits;
        cell->pThumbHeader = header;
        cell->pThumbBits = bits;
        cell->nOrientation = TurnOrientation(cell->nOrientation, degrees);
        any = TRUE;
    }
    if (any) {
        m_bModified = TRUE;
        Refresh();
    }
    return result;
}

// Makes the published file upright in its pixels and sets the orientation to 1, so a second call
// returns at once. If a step fails, the cell's path and orientation stay as they were.
BOOL CWebAlbumModel::BakeRotation(WEBALBUM_CELL* cell)
{
    if (!cell || !cell->lpszPublishPath)
        return FALSE;
    int degrees = DegreesOf(cell->nOrientation);
    if (!degrees)
        return TRUE;
    HBITMAP picture = KemGetImage(cell->lpszPublishPath, TRUE, TRUE, NULL, FALSE);
    if (!picture)
        return FALSE;
    // A turn that cannot be made is no picture to publish as upright.
    HBITMAP turned = RotateBitmap(picture, degrees);
    DeleteObject(picture);
    if (!turned)
        return FALSE;
    CString target = cell->lpszPublishPath;
    // Equal paths mean that the cell still publishes the user's original, which must not be
    // overwritten, so the turned picture goes to a new work file. Otherwise the published file
    // already is a separate one and is written over.
    BOOL own = lstrcmpA(cell->lpszPublishPath, cell->lpszSourcePath ? cell->lpszSourcePath : "") == 0;
    if (own)
        target = MakeWebAlbumTempFile("sld");
    CWebAlbumWriter writer(m_pImporter, m_pExporter);
    BOOL saved = !target.IsEmpty() && target.GetLength() < kPathBytes && writer.SaveBitmapAsJpeg(target, turned);
    // Saved here because the clean-up calls that follow may change the last error.
    DWORD error = GetLastError();
    DeleteObject(turned);
    if (!saved) {
        // Only the work file made in this call is deleted; in the other case the target is the
        // file that the cell still publishes.
        if (own && !target.IsEmpty())
            DeleteFileA(target);
        SetLastError(error);
        return FALSE;
    }
    lstrcpynA(cell->lpszPublishPath, target, kPathBytes);
    cell->nOrientation = 1;
    return TRUE;
}

// Gives the editor a file of its own to change, taken from the cell selected last. The buffer must
// hold kPathBytes characters. A successful call is completed by OnEditorClosed, which finds the
// copy and the cell in m_szEditCopy and m_pEditCell.
BOOL CWebAlbumModel::PrepareEditCopy(char* buffer)
{
    if (!buffer || !HasSelectedImage())
        return FALSE;
    WEBALBUM_CELL* cell = GetCell(m_selection.back().nCell);
    if (!cell->lpszPublishPath || !BakeRotation(cell))
        return FALSE;
    CString copy = MakeWebAlbumTempFile("hta");
    if (copy.IsEmpty())
        return FALSE;
    // The target already exists as the empty file that reserved the name, so copying must be
    // allowed to overwrite.
    if (!CopyFileA(cell->lpszPublishPath, copy, FALSE)) {
        DWORD error = GetLastError();
        DeleteFileA(copy);
        SetLastError(error);
        return FALSE;
    }
    // CopyFileA carries attributes over; a read-only original would otherwise give a copy that the
    // editor could not save and that could not be deleted later.
    SetFileAttributesA(copy, FILE_ATTRIBUTE_NORMAL);
    if (m_szEditCopy[0])
        DeleteFileA(m_szEditCopy);
    lstrcpynA(m_szEditCopy, copy, sizeof m_szEditCopy);
    lstrcpynA(buffer, copy, kPathBytes);
    m_pEditCell = cell;
    return TRUE;
}

// Takes over the edited copy as the cell's published file or deletes it. The pending copy is
// cleared first, so a second call finds nothing and returns FALSE.
BOOL CWebAlbumModel::OnEditorClosed(BOOL saved)
{
    if (!m_szEditCopy[0])
        return FALSE;
    CString copy = m_szEditCopy;
    WEBALBUM_CELL* cell = m_pEditCell;
    m_szEditCopy[0] = 0;
    m_pEditCell = NULL;
    // The cell may have left the album while the editor was open.
    BOOL inAlbum = FALSE;
    // Compares pointers without following them, because the remembered cell may already have been
    // freed. The cell is read only after it was found here.
    for (WEBALBUM_CELL* c : m_cells)
        inAlbum = inAlbum || c == cell;
    if (!saved || !inAlbum || !cell->pThumbHeader) {
        DeleteFileA(copy);
        // Closing the editor unsaved counts as success; saved work whose cell is gone or empty
        // does not.
        return !saved;
    }
    WEBALBUM_CELL fresh;
    memset(&fresh, 0, sizeof fresh);
    // A temporary cell is filled from the copy just to get a new thumbnail. The album cell keeps
    // its source path, shot date, comment and source handle.
    if (!FillCell(copy, &fresh)) {
        DWORD error = GetLastError();
        DeleteFileA(copy);
        SetLastError(error);
        return FALSE;
    }
    delete[] (BYTE*)cell->pThumbHeader;
    delete[] cell->pThumbBits;
    cell->pThumbHeader = fresh.pThumbHeader;
    cell->pThumbBits = fresh.pThumbBits;
    lstrcpynA(cell->lpszPublishPath, copy, kPathBytes);
    fresh.pThumbHeader = NULL;
    fresh.pThumbBits = NULL;
    delete[] fresh.lpszSourcePath;
    delete[] fresh.lpszPublishPath;
    delete[] fresh.lpszShotDate;
    delete[] fresh.lpszComment;
    // Left open, this handle would keep the copy, now the published file, from being written again
    // or deleted.
    if (fresh.hSourceFile)
        CloseHandle(fresh.hSourceFile);
    m_bModified = TRUE;
    Refresh();
    return TRUE;
}

// ---- removing ----------------------------------------------------------------

BOOL CWebAlbumModel::HasBackground() const
{
    // White without a bitmap counts as no background, which is also the state RemoveSelection
    // restores.
    return m_settings.hbmBackground || m_settings.crBackground != RGB(255, 255, 255);
}

BOOL CWebAlbumModel::CanRemoveSelection() const
{
    if (m_selection.empty())
        return FALSE;
    // A page can be removed while others remain. The only page has something to remove just when
    // it has a background or a picture.
    if (m_bPageSelection) {
        if (m_nPages > 1 || HasBackground())
            return TRUE;
        // Cells are numbered through the whole album: with 12 cells a page, page 2 holds cells 24
        // to 35.
        int first = m_selection[0].nPage * GetCellsPerPage();
        for (int k = first; k < first + GetCellsPerPage(); ++k)
            if (CellHasImage(k))
                return TRUE;
        return FALSE;
    }
    for (const WEBALBUM_SELITEM& item : m_selection)
        if (CellHasImage(item.nCell))
            return TRUE;
    return FALSE;
}

// Expects m_nPages to be the count after the removal. Showing two pages, first page 3 of now 3
// becomes 1, so pages 1 and 2 fill the view. Showing four, 5 of now 5 becomes 1, and pages 1 to 4
// are shown.
void CWebAlbumModel::AdjustFirstPageAfterRemoval()
{
    int& f = m_nFirstPage;
    int p = m_nPages;
    if (m_nViewMode == 0) {
        if (f > p - 1)
            f = f - 1;
    } else if (m_nViewMode == 1) {
        if (f == p && p >= 2)
            f -= 2;
        else if (f > p - 1)
            f -= 1;
    } else if (m_nViewMode == 2) {
        if (f == p)
            f = p < 4 ? 0 : p - 4;
    }
    if (f < 0)
        f = 0;
}

BOOL CWebAlbumModel::RemoveSelection()
{
    if (!CanRemoveSelection()) {
        Ask(10147, MB_ICONEXCLAMATION);
        return TRUE;
    }
    BOOL changed = FALSE;
    if (!m_bPageSelection) {
        for (const WEBALBUM_SELITEM& item : m_selection) {
            if (GetCell(item.nCell) == m_pEditCell)
                m_pEditCell = NULL;
            // ClearCell stands on the left so that it runs for each cell; the other way round, ||
            // would skip it after the first change.
            changed = ClearCell(item.nCell) || changed;
        }
    } else if (m_nPages == 1) {
        // The only page is emptied instead of removed. Its background goes only if the user
        // agrees, while its pictures are cleared either way.
        if (HasBackground() && Ask(10015, MB_YESNO) == IDYES) {
            SetBackgroundColor(RGB(255, 255, 255));
            changed = TRUE;
        }
        for (int k = 0; k < (int)m_cells.size(); ++k) {
            if (m_cells[k] == m_pEditCell)
                m_pEditCell = NULL;
            changed = ClearCell(k) || changed;
        }
    } else {
        int page = m_selection[0].nPage;
        if (page < 0 || page >= m_nPages)
            return FALSE;
        RemovePage(page);
        // If the last page was removed, the selection moves to the page that is now last.
        if (page >= m_nPages)
            m_selection[0].nPage = m_nPages - 1;
        AdjustFirstPageAfterRemoval();
        UpdateScrollRange();
        changed = TRUE;
    }
    if (changed) {
        Refresh();
        NotifySelection();
        m_bModified = TRUE;
    }
    return changed;
}

BOOL CWebAlbumModel::WriteAlbum(const char* folder, WEBALBUMPROGRESSPROC progress, LONG_PTR user)
{
    CWebAlbumWriter writer(m_pImporter, m_pExporter);
    if (m_hResources)
        writer.SetResourceModule(m_hResources);
    writer.SetSettings(&m_settings, m_nPages);
    // Cells are handed over in album order, empty ones included, so each picture keeps its
    // position on its page.
    for (WEBALBUM_CELL* cell : m_cells)
        writer.AddCell(cell);
    return writer.Write(folder, progress, user);
}

// ---- selection ---------------------------------------------------------------

void CWebAlbumModel::SelectCells(const std::vector<int>& cells)
{
    m_selection.clear();
    for (int k : cells)
        m_selection.push_back(WEBALBUM_SELITEM{0, k});
    m_bPageSelection = FALSE;
}

void CWebAlbumModel::ToggleCell(int index)
{
    // Cells and pages are not selected together: the first cell chosen ends a page selection.
    if (m_bPageSelection) {
        m_selection.clear();
        m_bPageSelection = FALSE;
    }
    for (size_t i = 0; i < m_selection.size(); ++i)
        if (m_selection[i].nCell == index) {
            m_selection.erase(m_selection.begin() + i);
            return;
        }
    m_selection.push_back(WEBALBUM_SELITEM{0, index});
}

void CWebAlbumModel::AppendCell(int index)
{
    if (m_bPageSelection) {
        m_selection.clear();
        m_bPageSelection = FALSE;
    }
    // Added at the end without looking for a duplicate. The order matters, since PrepareEditCopy
    // edits the last item.
    m_selection.push_back(WEBALBUM_SELITEM{0, index});
}
