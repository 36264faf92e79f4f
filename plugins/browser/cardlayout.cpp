// Copying pictures onto a card in a digital camera's layout: the folder
// and file numbering that continues after what is on the card, the fitting
// of each picture into the chosen size on white, and the writing of each
// file under a temporary name that becomes its final name only when the
// file is complete.
#include "cardcopy.h"
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

namespace {

// The five characters that follow the three-digit number in an eight-character folder name such as
// "103NORVA". ScanCameraFolders compares exactly five characters and expects names of eight, so a
// suffix of another length breaks the recognition of earlier copies.
const char kSuffix[] = "NORVA";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Flags only accumulate. If 101NORVA and a second folder numbered 101 are both met, in either
// order, the entry ends with USED, TWICE and OURS set. The caller keeps the number within the
// table.
void Mark(BYTE* table, int number, BYTE extra)
{
    if (table[number] & CARD_NUMBER_USED)
        table[number] |= CARD_NUMBER_TWICE;
    table[number] |= CARD_NUMBER_USED | extra;
}

// Bitmap rows are padded to a multiple of four bytes. A row of 5 pixels at 24 bits needs 120 bits:
// (120 + 31) / 32 gives 4 units, so 16 bytes for 15 bytes of pixels.
DWORD RowBytes(int width, int bitsPerPixel)
{
    return (DWORD)(((width * bitsPerPixel + 31) / 32) * 4);
}

// The thread's last error, or a general write fault when a failing call
// left none.
DWORD LastErrorOr(DWORD fallback)
{
    DWORD e = ::GetLastError();
    return e ? e : fallback;
}

// The system's text for the error, with the file it concerns.
CString FailureText(DWORD code, const CString& path)
{
    CString text = GetSystemErrMsg(code);
    // Trailing white space goes first, so that exactly one blank line separates the message from
    // the path.
    text.TrimRight();
    if (!path.IsEmpty())
        text += "\n\n" + path;
    return text;
}

// The export format that writes JPEG files: the first whose format name
// is "JPG" (the Exif-JPEG format comes first); -1 when none is installed.
int JpegExportFormat(CMediaExportPlgMgr* exporter)
{
    int n = exporter->GetSupportImageFormatCount();
    for (int i = 0; i < n; ++i) {
        PLGIXP_FORMATINFO info = {};
        info.dwSize = sizeof info;
        // The name is tested before the comparison because _stricmp must not be given a null
        // pointer. The letters match in either case.
        if (exporter->GetSupportImageFormatInfo(i, &info) && info.lpszFormatName &&
            _stricmp(info.lpszFormatName, "JPG") == 0)
            return i;
    }
    return -1;
}

// Fits the pixels and saves them as JPEG; the last error is set on failure.
BOOL SaveFitted(CMediaExportPlgMgr* exporter, int format, LPCSTR target, const BITMAPINFOHEADER& source,
                const void* bits, int w, int h, void* exif)
{
    // A negative height is accepted, since it marks a top-down bitmap. Only 24 and 32 bits pass
    // because FitPicture copies three colour bytes per pixel and knows no palette.
    if (source.biWidth <= 0 || source.biHeight == 0 || (source.biBitCount != 24 && source.biBitCount != 32)) {
        ::SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    BYTE* fitted = FitPicture((const BYTE*)bits, source.biWidth, source.biHeight, w, h, source.biBitCount);
    if (!fitted) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    BITMAPINFO header = {};
    // Planes and bit depth carry over from the source; the fields that describe the fitted block
    // are replaced. The height is positive because FitPicture delivers the bottom row first,
    // whatever order the source had.
    header.bmiHeader = source;
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header.bmiHeader.biWidth = w;
    header.bmiHeader.biHeight = h;
    header.bmiHeader.biCompression = BI_RGB;
    header.bmiHeader.biSizeImage = RowBytes(w, source.biBitCount) * (DWORD)h;
    // SaveImage takes the address of a pointer, so it gets a copy and `fitted` still holds the
    // block to free.
    void* pixels = fitted;
    ::SetLastError(0);
    // The last error was cleared just before, so a code found after a failure is not left over
    // from an earlier call.
    BOOL ok = exporter->SaveImage(format, target, &header, &pixels, 598, 0, exif, 0, nullptr, 0);
    // Read before free(), which may disturb the last error, and set again afterwards for the
    // caller.
    DWORD error = ok ? 0 : LastErrorOr(ERROR_WRITE_FAULT);
    free(fitted);
    ::SetLastError(error);
    return ok;
}

// The progress dialog of a copy, closed however the copy ends.
struct ProgressGuard {
    // Stays null when the copy runs without an owner window; the destructor then does nothing.
    CKemProgressDlg* dialog = nullptr;
    ~ProgressGuard()
    {
        if (!dialog)
            return;
        // The object can exist without a window if Create failed, so the window is destroyed only
        // when there is one, and before the object itself is deleted.
        if (dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        delete dialog;
    }
};

// A file under a temporary name beside its final one; removed unless it
// was given its final name.
struct TempFile {
    // A path that is not empty means this object still has a file to delete.
    CString path;
    ~TempFile()
    {
        if (!path.IsEmpty())
            ::DeleteFileA(path);
    }
    BOOL Make(const CString& folder)
    {
        char name[MAX_PATH];
        // With 0 as the number, Windows picks an unused name and creates the empty file at once,
        // which reserves it. Making it in the target folder keeps the later rename on the same
        // volume.
        if (!::GetTempFileNameA(folder, "kem", 0, name))
            return FALSE;
        path = name;
        return TRUE;
    }
    // Gives the file its final name; never replaces a file of that name.
    BOOL Finish(const CString& target)
    {
        // Without the replace flag the move fails if the target exists, and without the copy flag
        // it stays a plain rename. Write-through makes the call return only after the move has
        // reached the disk.
        if (!::MoveFileExA(path, target, MOVEFILE_WRITE_THROUGH))
            return FALSE;
        // Emptied only after a successful move. After a failed one the path remains and the
        // destructor deletes the unfinished file.
        path.Empty();
        return TRUE;
    }
};

}  // namespace

// Packs the month into one character so that the file name keeps its eight-character base: 9 gives
// '9', 10 gives 'A', 12 gives 'C'. A value outside 1 to 12 gives '0'.
char CardMonthChar(int month)
{
    if (month >= 1 && month <= 9)
        return (char)('0' + month);
    if (month >= 10 && month <= 12)
        return (char)('A' + month - 10);
    return '0';
}

namespace {

// Calls `each` with every entry of a folder listing; FALSE when the folder
// cannot be listed.
template <class F>
BOOL EachEntry(const CString& pattern, F each)
{
    WIN32_FIND_DATAA found;
    HANDLE h = ::FindFirstFileA(pattern, &found);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    // FindFirstFile has already delivered the first entry, so the callback runs before the next
    // one is fetched. The entries "." and ".." are passed on too; the callers drop them by the
    // shape of the name.
    do
        each(found);
    while (::FindNextFileA(h, &found));
    ::FindClose(h);
    return TRUE;
}

}  // namespace

// Marks the three-digit number of each matching folder, so the table must reach index 999. Entries
// are added to what the table holds; the caller clears it first.
BOOL ScanCameraFolders(LPCSTR dcim, BYTE* table)
{
    CString pattern;
    pattern.Format("%s\\*", dcim);
    return EachEntry(pattern, [table](const WIN32_FIND_DATAA& found) {
        const char* n = found.cFileName;
        if (found.dwFileAttributes != FILE_ATTRIBUTE_DIRECTORY || strlen(n) != 8)
            return;
        // The first digit cannot be 0, which keeps the numbers within 100 to 999.
        if (!(n[0] >= '1' && n[0] <= '9') || !IsDigit(n[1]) || !IsDigit(n[2]))
            return;
        int number = (n[0] - '0') * 100 + (n[1] - '0') * 10 + (n[2] - '0');
        // The suffix is compared without regard to case: "103norva" marks 103 as used and ours,
        // while "103OTHER" marks it as used only.
        Mark(table, number, _strnicmp(n + 3, kSuffix, 5) == 0 ? CARD_NUMBER_OURS : 0);
    });
}

// Marks the number in characters five to eight of each file name, whatever the extension. A
// picture and its sound share a number, so such a pair also sets the TWICE flag. The table must
// reach index 9999.
BOOL ScanCameraFiles(LPCSTR folder, BYTE* table)
{
    CString pattern;
    pattern.Format("%s\\*.*", folder);
    return EachEntry(pattern, [table](const WIN32_FIND_DATAA& found) {
        const char* n = found.cFileName;
        if (found.dwFileAttributes == FILE_ATTRIBUTE_DIRECTORY)
            return;
        const char* dot = strchr(n, '.');
        size_t length = strlen(n);
        // The base name must have at least eight characters, or exactly eight if there is no dot.
        // "PA050012.JPG" has its dot at 8 and yields 12. Temporary names, "kem" plus at most four
        // hexadecimal digits, are too short and do not count.
        bool shaped = dot ? dot - n >= 8 : length == 8;
        if (!shaped || length < 8 || !IsDigit(n[4]) || !IsDigit(n[5]) || !IsDigit(n[6]) || !IsDigit(n[7]))
            return;
        Mark(table, (n[4] - '0') * 1000 + (n[5] - '0') * 100 + (n[6] - '0') * 10 + (n[7] - '0'), 0);
    });
}

// Continues after the highest numbers in use. With 101NORVA as the highest folder and 0041 as its
// highest file, the result is 101 and 42. If the highest is another maker's 102, it is 103 and 1;
// with no numbered folder it is 100 and 1. The folder can come out as 1000, so callers must check
// the limit.
void NextCardNumbers(LPCSTR dcim, int* folder, int* file)
{
    std::vector<BYTE> folders(CARD_FOLDER_COUNT, 0);
    ScanCameraFolders(dcim, folders.data());
    int f = 100;
    for (int i = 999; i >= 100; --i) {
        if (folders[i] & CARD_NUMBER_USED) {
            // Our own folder is continued, and a foreign one is left alone by taking the next
            // number. OURS wins when both kinds share the number.
            f = (folders[i] & CARD_NUMBER_OURS) ? i : i + 1;
            break;
        }
    }
    int k = 1;
    // A folder number that is not on the card yet cannot be listed, so the table stays zero and
    // the files start at 1.
    if (f <= 999) {
        std::vector<BYTE> files(CARD_FILE_COUNT, 0);
        CString path;
        path.Format("%s\\%.3d%s", dcim, f, kSuffix);
        ScanCameraFiles(path, files.data());
        for (int u = 9999; u >= 1; --u) {
            if (files[u] & CARD_NUMBER_USED) {
                // Four digits end at 9999, so a full folder sends the copy to the next one. This
                // step too can raise the folder from 999 to 1000.
                if (u == 9999) {
                    ++f;
                    k = 1;
                } else {
                    k = u + 1;
                }
                break;
            }
        }
    }
    *folder = f;
    *file = k;
}

// Scales by picking the nearest earlier source pixel, without smoothing. The result is a malloc
// block with the bottom row first, which the caller frees; null means unusable arguments or no
// memory.
BYTE* FitPicture(const BYTE* pixels, int sourceWidth, int sourceHeight, int w, int h, int bitsPerPixel)
{
    if (!pixels || sourceWidth <= 0 || sourceHeight == 0 || w <= 0 || h <= 0 || bitsPerPixel < 24)
        return nullptr;
    bool topDown = sourceHeight < 0;
    int sh = topDown ? -sourceHeight : sourceHeight, sw = sourceWidth;
    int bytes = bitsPerPixel / 8;
    DWORD targetRow = RowBytes(w, bitsPerPixel), sourceRow = RowBytes(sw, bitsPerPixel);
    BYTE* out = (BYTE*)malloc((size_t)targetRow * (size_t)h);
    if (!out)
        return nullptr;
    // Bytes of 255 make the margins white. At 32 bits they also stay as the fourth byte of every
    // copied pixel, since the loop writes only three.
    memset(out, 255, (size_t)targetRow * (size_t)h);
    // Source pixels per target pixel. The larger ratio is taken so that both sides fit. For 3000 x
    // 2000 into 1600 x 1200 the ratios are 1.875 across and 1.667 down; 1.875 gives 1600 columns
    // and 1066 rows, with 67 white rows on top. A ratio below 1 enlarges the picture.
    double s = std::max((double)sh / h, (double)sw / w);
    int rows = std::min(h, (int)(sh / s)), cols = std::min(w, (int)(sw / s));
    int top = (h - rows) / 2, left = (w - cols) / 2;
    for (int r = top; r < top + rows; ++r) {
        // The clamp keeps a rounded product from pointing one row past the source; the columns
        // below are treated the same way.
        int sr = std::min(sh - 1, (int)(s * (r - top)));
        // Rows are counted from the top; both blocks store the bottom first
        // unless the source is top-down.
        const BYTE* from = pixels + (size_t)(topDown ? sr : sh - 1 - sr) * sourceRow;
        BYTE* to = out + (size_t)(h - 1 - r) * targetRow;
        for (int c = left; c < left + cols; ++c) {
            int sc = std::min(sw - 1, (int)(s * (c - left)));
            memcpy(to + (size_t)c * bytes, from + (size_t)sc * bytes, 3);
        }
    }
    return out;
}

// Converts a picture, or the first frame of a movie, to a JPEG of w by h. Every path runs to the
// single exit, where the supervisor reference is released. The error is kept in a variable
// meanwhile, because the clean-up calls may change the thread's last error.
BOOL ConvertPicture(LPCSTR source, LPCSTR target, int w, int h)
{
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    CMediaExportPlgMgr* exporter = supervisor->GetMediaExportPlgMgrPtr(INFINITE);
    BOOL ok = FALSE;
    DWORD kept = 0;
    int jpeg = exporter ? JpegExportFormat(exporter) : -1;
    // Without an importer the kind is 0 and the file ends in the last branch as one that cannot be
    // opened.
    DWORD kind = importer ? importer->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, source, nullptr, 0) : 0;
    if (jpeg < 0) {
        // Without a JPEG writer nothing is written under a ".JPG" name.
        kept = ERROR_NOT_SUPPORTED;
    } else if (kind == PLGMEDIA_IMAGE) {
        void* image = importer->OpenImage(source, nullptr, 0);
        if (!image) {
            kept = LastErrorOr(ERROR_OPEN_FAILED);
        } else {
            PLGIIP_GETIMAGE2PARAM request = {sizeof(PLGIIP_GETIMAGE2PARAM), 0, nullptr, 0, 24, 0, 0};
            HBITMAP bitmap = importer->GetImage2(image, &request);
            if (!bitmap)
                kept = LastErrorOr(ERROR_INVALID_DATA);
            PLGIP_FORMATINFO format = {};
            format.dwSize = sizeof format;
            // Asked while the image is still open; the answer is needed after CloseImage to find
            // the reader for the Exif data.
            BOOL known = importer->GetImageFormatInfo(image, &format);
            importer->CloseImage(image);
            if (bitmap) {
                // This index belongs to the source's own format and serves only to load and
                // release its Exif data; the picture itself is saved with `jpeg`. Without a match
                // it is saved without Exif data.
                int matching = known ? exporter->GetImageFormatIndexForSave(&format) : -1;
                void* exif = matching >= 0 ? exporter->LoadExifInfoBuffer2(matching, source, 0) : nullptr;
                DIBSECTION ds = {};
                // GetObject fills a whole DIBSECTION only for a bitmap that has its pixels in
                // memory. For any other bitmap it returns a smaller size, and there are no bits to
                // fit.
                if (::GetObject(bitmap, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmBits) {
                    ok = SaveFitted(exporter, jpeg, target, ds.dsBmih, ds.dsBm.bmBits, w, h, exif);
                    if (!ok)
                        kept = LastErrorOr(ERROR_WRITE_FAULT);
                } else {
                    kept = ERROR_INVALID_DATA;
                }
                ::DeleteObject(bitmap);
                if (exif)
                    exporter->ReleaseExifInfoBuffer(matching, exif);
            }
        }
    } else if (kind == PLGMEDIA_MOVIE) {
        void* movie = importer->OpenMovie(source, nullptr, 0);
        if (!movie) {
            kept = LastErrorOr(ERROR_OPEN_FAILED);
        } else {
            // The header is followed by room for 256 colours, so that a palette written after it
            // stays inside the structure.
            struct {
                BITMAPINFOHEADER header;
                RGBQUAD colours[256];
            } info = {};
            void* bits = nullptr;
            if (importer->GetMovieSnapshotImage(movie, PLGPOS_FRAME, 0, (BITMAPINFO*)&info, &bits) && bits) {
                // Fitted and saved before the movie is closed, as the bits came from the open
                // movie.
                ok = SaveFitted(exporter, jpeg, target, info.header, bits, w, h, nullptr);
                if (!ok)
                    kept = LastErrorOr(ERROR_WRITE_FAULT);
            } else {
                kept = LastErrorOr(ERROR_INVALID_DATA);
            }
            importer->CloseMovie(movie);
        }
    } else {
        kept = ERROR_OPEN_FAILED;
    }
    supervisor->Release();
    ::SetLastError(ok ? 0 : kept);
    return ok;
}

// Stops at the first failure and leaves the finished pictures on the card. FALSE with an empty
// `error` means that the user cancelled; every other FALSE comes with a text.
BOOL CopyPicturesToCard(const std::vector<CardItem>& items, LPCSTR root, int w, int h, const SYSTEMTIME& today,
                        CWnd* owner, CString& error)
{
    error.Empty();
    int n = (int)items.size();
    if (n == 0) {
        error = BrowserText(10056);
        return FALSE;
    }
    CString dcim;
    dcim.Format("%s\\DCIM", root);
    if (!::CreateDirectoryA(dcim, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        error = FailureText(::GetLastError(), dcim);
        return FALSE;
    }
    char month = CardMonthChar(today.wMonth);
    int day = today.wDay;
    int f = 0, k = 0;
    NextCardNumbers(dcim, &f, &k);
    // Checked before the dialog appears, so a card with no numbers left fails at once.
    if (f > 999) {
        error = BrowserText(10094);
        return FALSE;
    }
    ProgressGuard progress;
    if (owner && owner->GetSafeHwnd()) {
        CString title;
        if (CWnd* top = owner->GetTopLevelParent())
            top->GetWindowText(title);
        progress.dialog = new CKemProgressDlg((LPCSTR)title);
        // If the window cannot be created, the copy goes on without it; the later steps test the
        // window handle for this reason.
        if (progress.dialog->Create(owner)) {
            progress.dialog->SetRange(0, n);
            progress.dialog->SetPos(0);
            progress.dialog->SetStep(1);
            progress.dialog->SetStatus("");
            progress.dialog->CenterWindow(owner->GetTopLevelParent());
            progress.dialog->ShowWindow(SW_SHOW);
            progress.dialog->UpdateWindow();
        }
    }
    for (int i = 0; i < n; ++i) {
        // Tested again for each picture, because the file number can roll over into a new folder
        // during the copy.
        if (f < 1 || f > 999) {
            error = BrowserText(10094);
            return FALSE;
        }
        CString folder;
        folder.Format("%s\\%.3d%s", (LPCSTR)dcim, f, kSuffix);
        if (!::CreateDirectoryA(folder, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            error = FailureText(::GetLastError(), folder);
            return FALSE;
        }
        CString target, sound;
        // Picture 12 on 5 October becomes "PA050012.JPG". The number stands in characters five to
        // eight, where ScanCameraFiles looks for it on the next copy.
        target.Format("%s\\P%c%.2d%.4d.JPG", (LPCSTR)folder, month, day, k);
        sound.Format("%s\\P%c%.2d%.4d.wav", (LPCSTR)folder, month, day, k);
        TempFile picture;
        // The order matters: reserve the temporary file, fill it, then rename it. A failure in any
        // step skips the rest.
        if (!picture.Make(folder) || !ConvertPicture(items[i].path, picture.path, w, h) ||
            !picture.Finish(target)) {
            // The error is read here, before `picture` goes out of scope and its destructor
            // deletes the file, which could change the last error.
            error = FailureText(LastErrorOr(ERROR_WRITE_FAULT), target);
            return FALSE;
        }
        // The sound takes the picture's number. The picture already has its final name, so it
        // stays on the card if the sound fails.
        if (!items[i].sound.IsEmpty()) {
            TempFile copy;
            if (!copy.Make(folder) || !::CopyFileA(items[i].sound, copy.path, FALSE) || !copy.Finish(sound)) {
                error = FailureText(LastErrorOr(ERROR_WRITE_FAULT), sound);
                return FALSE;
            }
        }
        if (++k > 9999) {
            k = 1;
            ++f;
        }
        if (progress.dialog && progress.dialog->GetSafeHwnd()) {
            progress.dialog->StepIt();
            // Asked between pictures, so a cancelled copy leaves no unfinished file behind.
            if (progress.dialog->CheckCancelButton())
                return FALSE;
        }
    }
    if (progress.dialog && progress.dialog->GetSafeHwnd())
        ::Sleep(500);
    return TRUE;
}
