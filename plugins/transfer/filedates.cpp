// The shooting date of a file that a run sorts into the calendar: the Exif
// date read from the file's head by the tag library, else a movie's
// creation time.
#include "xfrthread.h"
#include <exifdate.h>
#include <kemmovie.h>

namespace {

CString ExifShootingDate(const CString& path)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return CString();
    char text[20];
    int n = ReadExifDateTimeOriginal(h, text);
    CloseHandle(h);
    return n ? CString(text) : CString();
}

// A movie's creation time as local "YYYY:MM:DD hh:mm:ss"; empty when the
// file is no movie or has none.
CString MovieCreationDate(const CString& path, BOOL* movie)
{
    *movie = FALSE;
    if (KemMovieInitialize() != KEMMOVIE_OK)
        return CString();
    CString text;
    KemMovie m = nullptr;
    if (KemNewMovieFromFile(path, &m) == KEMMOVIE_OK && m) {
        *movie = TRUE;
        KemMovieInfo info = {};
        const ULONGLONG k1904To1970 = 2082844800ULL;
        if (KemGetMovieInfo(m, &info) == KEMMOVIE_OK && info.creationTime > k1904To1970) {
            ULONGLONG ticks = (info.creationTime - k1904To1970 + 11644473600ULL) * 10000000ULL;
            FILETIME utc = {(DWORD)ticks, (DWORD)(ticks >> 32)};
            CShootingDate date;
            date.SetFileTime(utc);
            text = date.GetDate().Format("%Y:%m:%d %H:%M:%S");
        }
        KemDisposeMovie(m);
    }
    KemMovieTerminate();
    return text;
}

}  // namespace

CString CSourceCatalogCtrl::ReadShootingDate(const CString& path)
{
    return ShootingDateAfterExif(path, ExifShootingDate(path));
}

CString CSourceCatalogCtrl::ShootingDateAfterExif(const CString& path, const CString& exifDate)
{
    CString date = exifDate;
    if (!date.IsEmpty())
        return date;
    BOOL movie;
    date = MovieCreationDate(path, &movie);
    return IsEmptyDateText(date) ? CString() : date;
}

BOOL CSourceCatalogCtrl::IsMovieFile(const CString& path)
{
    BOOL movie;
    MovieCreationDate(path, &movie);
    return movie;
}
