/*
 * Turns a list of cells into an album folder on disk: button images, an optional background, then
 * a thumbnail, a picture and a page for each cell that has a thumbnail header, and the index pages
 * last. Settings and cells must be in place before Write, which counts pages and pictures first
 * because progress and numbering depend on them. The images drawn or re-encoded here end in
 * SaveDibAsJpeg, which looks for the exporter's JPEG format. While Write runs, finished files and
 * folders are recorded in shared lists, so a failure or a cancel can undo them. Errors travel as
 * the thread's last error, which is why it is saved around clean-up calls.
 */
#include "albumwriter.h"

#include <fnputil.h>
#include "albumbitmap.h"

#include <fnpfilter.h>
#include <plghub1.h>

#include <string.h>

// The button bitmaps are looked up in the process's executable until SetResourceModule names
// another module, so a plug-in DLL has to call that before Write.
CWebAlbumWriter::CWebAlbumWriter(CMediaImportPlgMgr* importer, CMediaExportPlgMgr* exporter)
    : m_pImporter(importer), m_pExporter(exporter), m_nIndexPages(0), m_nPictures(0), m_nStep(0), m_nGridWidth(0),
      m_hResources(GetModuleHandleA(NULL)), m_bTracking(FALSE)
{
    memset(&m_settings, 0, sizeof(m_settings));
}

CWebAlbumWriter::~CWebAlbumWriter() {}

void CWebAlbumWriter::SetSettings(const WEBALBUM_SETTINGS* settings, int /*pageCount*/)
{
    // The structure is copied, but handles in it, such as the background bitmap, are not
    // duplicated and must stay valid until Write returns. The page count passed in is ignored;
    // CountPages derives it.
    m_settings = *settings;
}

void CWebAlbumWriter::AddCell(WEBALBUM_CELL* cell)
{
    // The pointer is kept and never deleted here, so the cell must outlive the writer's use of it.
    // The order of the calls decides the picture numbers and file names.
    m_cells.push_back(cell);
}

void CWebAlbumWriter::CountPages()
{
    // Cells without a picture still take a place in the grid, so pages are counted from all cells:
    // 10 cells on a 3 x 3 grid give 10 / 9 = 1 full page and one more for the rest. A grid of zero
    // gives no pages.
    int perPage = m_settings.nRows * m_settings.nColumns;
    m_nPictures = 0;
    for (WEBALBUM_CELL* cell : m_cells)
        if (cell && cell->pThumbHeader)
            ++m_nPictures;
    m_nIndexPages = perPage > 0 ? (int)m_cells.size() / perPage : 0;
    if (perPage > 0 && m_cells.size() % perPage)
        ++m_nIndexPages;
}

int CWebAlbumWriter::GetPictureNumber(const WEBALBUM_CELL* cell) const
{
    // Numbers start at 1 and skip cells without a picture: for picture, empty, picture the results
    // are 1, 1 and 2. An empty cell thus gets the number of the picture before it, and a cell not
    // in the list gets 0.
    int number = 0;
    for (WEBALBUM_CELL* c : m_cells) {
        if (c && c->pThumbHeader)
            ++number;
        if (c == cell)
            return number;
    }
    return 0;
}

void CWebAlbumWriter::FitSize(int width, int height, int maxWidth, int maxHeight, int* fitWidth, int* fitHeight)
{
    // Sides below 1 count as 1, which keeps the divisions valid, and 64 bits keep the products
    // from overflowing.
    long long w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    long long fw = w, fh = h;
    if (fw > maxWidth) {
        fh = h * maxWidth / w;
        fw = maxWidth;
    }
    // The second limit scales from the original size again, not from the rounded first result.
    // 4000 x 3000 into 800 x 500 first becomes 800 x 600, then 4000 * 500 / 3000 = 666 by 500.
    if (fh > maxHeight) {
        fw = w * maxHeight / h;
        fh = maxHeight;
    }
    *fitWidth = fw > 0 ? (int)fw : 1;
    *fitHeight = fh > 0 ? (int)fh : 1;
}

BOOL CWebAlbumWriter::GetPictureInfo(WEBALBUM_CELL* cell, int* width, int* height)
{
    *width = *height = 0;
    if (!m_pImporter || !cell || !cell->lpszPublishPath)
        return FALSE;
    if (m_pImporter->IsSupported(7, cell->lpszPublishPath, NULL, 0) != 1)
        return FALSE;
    void* image = m_pImporter->OpenImage(cell->lpszPublishPath, NULL, 0);
    if (!image)
        return FALSE;
    PLGIIP_IMAGEINFO info = {};
    BOOL ok = m_pImporter->GetImageInfo(image, &info);
    m_pImporter->CloseImage(image);
    if (!ok)
        return FALSE;
    int w = (int)info.dwWidth, h = (int)info.dwHeight;
    // Orientations 5 to 8 lie on their side, so the sides are swapped before fitting. A 4000 x
    // 3000 file with orientation 6 and limits of 800 x 600 is shown at 450 x 600, matching what
    // SavePicture writes.
    if (cell->nOrientation >= 5 && cell->nOrientation <= 8) {
        int held = w;
        w = h;
        h = held;
    }
    FitSize(w, h, m_settings.nImageWidth, m_settings.nImageHeight, width, height);
    return TRUE;
}

COleDateTime ParseExifDateTime(const char* text)
{
    return ParseExifDate(text);
}

namespace {

CString Join(const char* folder, const char* name)
{
    CString path(folder);
    path += "\\";
    path += name;
    return path;
}

BOOL DibOf(HBITMAP bitmap, DIBSECTION* dib)
{
    // GetObject fills a whole DIBSECTION just for bitmaps made as DIB sections; for others it
    // returns the smaller BITMAP size. The check therefore ensures the pixels can be read through
    // a pointer.
    return bitmap && GetObjectA(bitmap, sizeof(*dib), dib) == sizeof(*dib) && dib->dsBm.bmBits;
}

}  // namespace

BOOL CWebAlbumWriter::SaveDibAsJpeg(const char* path, const BITMAPINFO* header, void* bits)
{
    int count = m_pExporter ? m_pExporter->GetSupportImageFormatCount() : 0;
    // The first format whose description is "jpeg" in any letter case decides the result; a failed
    // save does not go on to a later format.
    for (int i = 0; i < count; ++i) {
        PLGIXP_FORMATINFO format = {};
        format.dwSize = sizeof(format);
        if (!m_pExporter->GetSupportImageFormatInfo(i, &format) || !format.lpszDescription)
            continue;
        CString name(format.lpszDescription);
        name.MakeLower();
        if (name != "jpeg")
            continue;
        const DWORD depth24 = 598;
        if (!m_pExporter->SaveImage((int)format.dwFormatID, path, header, &bits, depth24, 0, NULL, 0, NULL, 0)) {
            // An exporter may fail without setting an error, and the caller would then read the
            // failure as success.
            if (GetLastError() == ERROR_SUCCESS)
                SetLastError(ERROR_WRITE_FAULT);
            return FALSE;
        }
        // Recorded just while Write is running; a direct call leaves no trace in the lists.
        Made(path);
        return TRUE;
    }
    // Reporting success here would publish an album with pictures missing.
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL CWebAlbumWriter::SaveBitmapAsJpeg(const char* path, HBITMAP bitmap)
{
    DIBSECTION dib;
    if (!DibOf(bitmap, &dib)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BITMAPINFO header = {};
    header.bmiHeader = dib.dsBmih;
    return SaveDibAsJpeg(path, &header, dib.dsBm.bmBits);
}

BOOL CWebAlbumWriter::WriteButtonImages(const char* folder, const char* name, int firstId)
{
    // The four states are consecutive resources: "home" with first id 2071 loads 2071 to 2074 and
    // writes home0.jpg to home3.jpg. They must load as DIB sections, or SaveBitmapAsJpeg refuses
    // them.
    for (int state = 0; state < 4; ++state) {
        HBITMAP bitmap = (HBITMAP)LoadImageA(m_hResources, MAKEINTRESOURCEA(firstId + state), IMAGE_BITMAP, 0, 0,
                                             LR_CREATEDIBSECTION);
        if (!bitmap)
            return FALSE;
        CString file;
        file.Format("%s\\%s%d.jpg", folder, name, state);
        BOOL ok = SaveBitmapAsJpeg(file, bitmap);
        DWORD error = GetLastError();
        DeleteObject(bitmap);
        if (!ok) {
            SetLastError(error);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CWebAlbumWriter::SaveThumbnail(const char* folder, WEBALBUM_CELL* cell)
{
    if (!cell || !cell->pThumbHeader || !cell->pThumbBits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BITMAPINFOHEADER& thumb = *cell->pThumbHeader;
    int g = thumb.biWidth, h = thumb.biHeight < 0 ? -thumb.biHeight : thumb.biHeight;
    if (g <= 0 || h <= 0 || thumb.biBitCount != 32) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    // The canvas is a tenth larger than the thumbnail box, which leaves a white margin: a 160 x
    // 120 box gives 176 x 132, and a thumbnail 160 wide starts at 88 - 80 = 8.
    int W = m_settings.nThumbWidth + m_settings.nThumbWidth / 10;
    int H = m_settings.nThumbHeight + m_settings.nThumbHeight / 10;
    void* canvasBits = NULL;
    HBITMAP canvas = CreateDib32(W, H, &canvasBits);
    BITMAPINFO thumbInfo = {};
    // The header keeps the sign of the height, so the copied rows keep their order, top-down or
    // bottom-up. At 32 bits a row has no padding, which lets one memcpy of g * h * 4 bytes move
    // the whole image.
    thumbInfo.bmiHeader = thumb;
    thumbInfo.bmiHeader.biSizeImage = 0;
    thumbInfo.bmiHeader.biCompression = BI_RGB;
    void* thumbBits = NULL;
    HBITMAP source = CreateDIBSection(NULL, &thumbInfo, DIB_RGB_COLORS, &thumbBits, NULL, 0);
    BOOL ok = FALSE;
    if (canvas && source) {
        memset(canvasBits, 0xFF, (size_t)W * H * 4);
        memcpy(thumbBits, cell->pThumbBits, (size_t)g * h * 4);
        // Fit into the thumbnail box, keeping the proportions.
        int width, height;
        // Shapes wider than 4:3 are limited by width, the rest by height, and neither is enlarged.
        // With a 160 x 120 box, 640 x 400 gives 1920 > 1600, so the width is 160 and the height
        // 400 * 160 / 640 = 100.
        if (3LL * g > 4LL * h) {
            width = m_settings.nThumbWidth < g ? m_settings.nThumbWidth : g;
            height = (int)((long long)h * width / g);
        } else {
            height = m_settings.nThumbHeight < h ? m_settings.nThumbHeight : h;
            width = (int)((long long)g * height / h);
        }
        width = width > 0 ? width : 1;
        height = height > 0 ? height : 1;
        HDC dc = CreateCompatibleDC(NULL), sourceDc = CreateCompatibleDC(NULL);
        HGDIOBJ oldCanvas = SelectObject(dc, canvas), oldSource = SelectObject(sourceDc, source);
        SetStretchBltMode(dc, HALFTONE);
        // HALFTONE mode requires the brush origin to be set again afterwards, or the brush pattern
        // can be misaligned.
        SetBrushOrgEx(dc, 0, 0, NULL);
        StretchBlt(dc, W / 2 - width / 2, H / 2 - height / 2, width, height, sourceDc, 0, 0, g, h, SRCCOPY);
        // GDI may batch drawing; the flush completes it before the JPEG export reads the canvas
        // pixels directly.
        GdiFlush();
        SelectObject(dc, oldCanvas);
        SelectObject(sourceDc, oldSource);
        DeleteDC(dc);
        DeleteDC(sourceDc);
        ok = SaveBitmapAsJpeg(Join(folder, GetThumbnailPath(GetPictureNumber(cell))), canvas);
    } else {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    DWORD error = GetLastError();
    if (canvas)
        DeleteObject(canvas);
    if (source)
        DeleteObject(source);
    SetLastError(error);
    return ok;
}

BOOL CWebAlbumWriter::SavePicture(const char* folder, WEBALBUM_CELL* cell)
{
    // A cell without a picture has nothing to publish, which counts as success.
    if (!cell || !cell->pThumbHeader)
        return TRUE;
    CString target = Join(folder, GetPicturePath(GetPictureNumber(cell)));
    if (!m_pImporter || !cell->lpszPublishPath || m_pImporter->IsSupported(7, cell->lpszPublishPath, NULL, 0) != 1) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    void* image = m_pImporter->OpenImage(cell->lpszPublishPath, NULL, 0);
    if (!image) {
        if (GetLastError() == ERROR_SUCCESS)
            SetLastError(ERROR_OPEN_FAILED);
        return FALSE;
    }
    BOOL ok = FALSE;
    PLGIIP_IMAGEINFO info = {};
    int orientation = cell->nOrientation;
    if (!m_pImporter->GetImageInfo(image, &info)) {
        SetLastError(ERROR_INVALID_DATA);
    } else if (info.dwFormatID <= 1 && (int)info.dwWidth <= m_settings.nImageWidth &&
               (int)info.dwHeight <= m_settings.nImageHeight && orientation == 1) {
        // A file that already fits, is upright and has an accepted format number is copied
        // unchanged, which avoids a second lossy encoding. Everything else is decoded, turned,
        // resized and saved again.
        ok = CopyFileA(cell->lpszPublishPath, target, FALSE);
        if (ok)
            Made(target);
    } else {
        PLGIIP_GETIMAGE2PARAM request = {};
        request.dwSize = 28;
        request.dwBitCount = 24;
        HBITMAP picture = m_pImporter->GetImage2(image, &request);
        DIBSECTION dib;
        if (!DibOf(picture, &dib)) {
            SetLastError(ERROR_INVALID_DATA);
        } else {
            int width = dib.dsBm.bmWidth, height = dib.dsBm.bmHeight;
            ok = TRUE;
            // Every orientation, mirrored ones too, is published upright.
            if (orientation >= 2 && orientation <= 8) {
                HBITMAP turned = UprightBitmap(picture, orientation);
                // A picture that can't be turned upright is not published.
                ok = turned != NULL;
                if (turned) {
                    // The new bitmap replaces the old one, which is freed here, so a single bitmap
                    // is left to delete at the end. The resize below follows the same rule.
                    DeleteObject(picture);
                    picture = turned;
                    if (orientation >= 5) {
                        int held = width;
                        width = height;
                        height = held;
                    }
                }
            }
            int fitWidth, fitHeight;
            FitSize(width, height, m_settings.nImageWidth, m_settings.nImageHeight, &fitWidth, &fitHeight);
            if (ok && (fitWidth != width || fitHeight != height)) {
                HBITMAP resized = ResizeBitmap(picture, fitWidth, fitHeight);
                ok = resized != NULL;
                if (resized) {
                    DeleteObject(picture);
                    picture = resized;
                }
            }
            if (ok)
                ok = SaveBitmapAsJpeg(target, picture);
        }
        DWORD error = GetLastError();
        if (picture)
            DeleteObject(picture);
        SetLastError(error);
    }
    // Closing the image may change the last error, so it is kept for the caller.
    DWORD error = GetLastError();
    m_pImporter->CloseImage(image);
    SetLastError(error);
    return ok;
}

BOOL CWebAlbumWriter::DeleteFolderFiles(const char* folder)
{
    CString base(folder);
    StripTrailingBackslash(base);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(base + "\\*.*", &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders are left alone, and failed deletions are not checked here: the folder
            // removal below fails if anything remains.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA(Join(base, found.cFileName));
        } while (FindNextFileA(search, &found));
        // An open search handle can keep the folder from being removed, so it is closed first.
        FindClose(search);
    }
    return RemoveDirectoryA(base);
}

BOOL CWebAlbumWriter::DeleteAlbumFolder(const char* folder)
{
    static const char* const parts[] = {"thumbnail", "image", "parts"};
    // Subfolders go first because the album folder can be removed only when empty. Every plain
    // file in these folders is deleted, whether or not an album write made it; missing subfolders
    // are skipped.
    for (const char* part : parts) {
        CString sub = Join(folder, part);
        if (GetFileAttributesA(sub) != INVALID_FILE_ATTRIBUTES && !DeleteFolderFiles(sub))
            return FALSE;
    }
    return DeleteFolderFiles(folder);
}

void CWebAlbumWriter::RemoveWhatWasMade()
{
    // Files go before folders, and folders in reverse order of creation, since RemoveDirectory
    // takes only empty ones. A folder holding something this write did not record therefore stays.
    for (size_t i = m_madeFiles.size(); i-- > 0;)
        DeleteFileA(m_madeFiles[i]);
    for (size_t i = m_madeFolders.size(); i-- > 0;)
        RemoveDirectoryA(m_madeFolders[i]);
    m_madeFiles.clear();
    m_madeFolders.clear();
}

BOOL CWebAlbumWriter::Write(const char* folder, WEBALBUMPROGRESSPROC progress, LONG_PTR user)
{
    CountPages();
    // The 20 are the opening step, three subfolders and four steps for each of four buttons. Ten
    // pictures on two index pages give 2 + 30 + 20 = 52.
    int total = m_nIndexPages + 3 * m_nPictures + 20;
    m_nStep = 1;
    if (progress && progress(0, total, user)) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    // This fails when the folder already exists, and it returns before anything is recorded, so
    // the undo never touches an existing folder.
    if (!CreateDirectoryA(folder, NULL))
        return FALSE;
    m_madeFiles.clear();
    m_madeFolders.clear();
    m_madeFolders.push_back(folder);
    m_bTracking = TRUE;
    // Each action is followed by a progress step; a failure or a cancel
    // stops the write and removes what it made.
    DWORD error = ERROR_SUCCESS;
    auto step = [&](BOOL ok) {
        if (!ok) {
            // The error is captured at once, before the clean-up can overwrite it, and a failure
            // that set none still reports a nonzero code.
            error = GetLastError() ? GetLastError() : ERROR_GEN_FAILURE;
            return false;
        }
        if (progress && progress(m_nStep++, total, user)) {
            error = ERROR_CANCELLED;
            return false;
        }
        return true;
    };
    auto subFolder = [&](const char* name) {
        CString path = Join(folder, name);
        if (!CreateDirectoryA(path, NULL))
            return FALSE;
        // Recorded before the progress step, so a cancel during that step removes this folder too.
        // The pages below are recorded in the same order.
        m_madeFolders.push_back(path);
        return TRUE;
    };
    BOOL done = step(TRUE) && step(subFolder("thumbnail")) && step(subFolder("image")) && step(subFolder("parts"));
    CString parts = Join(folder, "parts");
    static const struct {
        const char* name;
        int firstId;
    } buttons[] = {{"home", IDB_WEBALBUM_HOME},
                   {"browse", IDB_WEBALBUM_BROWSE},
                   {"prev", IDB_WEBALBUM_PREV},
                   {"next", IDB_WEBALBUM_NEXT}};
    for (const auto& button : buttons) {
        if (!done)
            break;
        done = step(WriteButtonImages(parts, button.name, button.firstId));
        // WriteButtonImages writes four files in one call, so three further steps bring the count
        // to four per button and give the user more chances to cancel.
        for (int i = 1; done && i < 4; ++i)
            done = step(TRUE);
    }
    if (done && m_settings.hbmBackground)
        done = step(SaveBitmapAsJpeg(Join(parts, "background.jpg"), m_settings.hbmBackground));
    for (WEBALBUM_CELL* cell : m_cells) {
        if (!done)
            break;
        if (!cell || !cell->pThumbHeader)
            continue;
        int n = GetPictureNumber(cell);
        done = step(SaveThumbnail(folder, cell)) && step(SavePicture(folder, cell));
        if (done) {
            CString name;
            name.Format("image%d.html", n);
            CString page = Join(folder, name);
            BOOL ok = WriteImagePage(page, cell);
            if (ok)
                Made(page);
            done = step(ok);
        }
    }
    for (int j = 0; done && j < m_nIndexPages; ++j) {
        CString page = Join(folder, GetIndexPageName(j));
        BOOL ok = WriteIndexPage(page, j);
        if (ok)
            Made(page);
        done = step(ok);
    }
    m_bTracking = FALSE;
    if (!done) {
        RemoveWhatWasMade();
        // Set after the removal, because the delete calls change the last error.
        SetLastError(error);
        return FALSE;
    }
    m_madeFiles.clear();
    m_madeFolders.clear();
    return TRUE;
}
