// Texts of the property pages (dates, size, location) and the file tests
// they rely on.
#include <kemuifrw/properties.h>
#include <kemuifrw/albummodel.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include "../core/resources.h"
#include <stdio.h>
#include <string.h>

namespace {
// Builds the date, size and location texts of the property pages and answers small questions about
// files. Exif dates and file times take separate ways in but both end in KemLocaleDateText, so
// they look alike and follow the user's regional settings. Text functions that cannot make sense
// of a date return an empty string instead of an error.
CString LocaleText(LCTYPE type, const char* fallback)
{
    char buffer[8] = "";
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) || !buffer[0])
        return fallback;
    buffer[3] = 0;   // at most three characters
    return buffer;
}
} // namespace

CString KemLocaleDateText(int year, int month, int day, int hour, int minute, int second)
{
    CString ds = LocaleText(LOCALE_SDATE, "/"), ts = LocaleText(LOCALE_STIME, ":");
    CString order = LocaleText(LOCALE_ILDATE, "2");
    CString text;
    // The locale's order code: "0" is month first, "1" day first, and anything else, the fallback
    // included, year first. 9 March 2004 with "/" begins 03/09/2004, 09/03/2004 or 2004/03/09.
    if (order == "0")
        text.Format("%02d%s%02d%s%04d %02d%s%02d%s%02d", month, (LPCSTR)ds, day, (LPCSTR)ds, year, hour, (LPCSTR)ts,
                    minute, (LPCSTR)ts, second);
    else if (order == "1")
        text.Format("%02d%s%02d%s%04d %02d%s%02d%s%02d", day, (LPCSTR)ds, month, (LPCSTR)ds, year, hour, (LPCSTR)ts,
                    minute, (LPCSTR)ts, second);
    else
        text.Format("%04d%s%02d%s%02d %02d%s%02d%s%02d", year, (LPCSTR)ds, month, (LPCSTR)ds, day, hour, (LPCSTR)ts,
                    minute, (LPCSTR)ts, second);
    return text;
}

CString KemExifDateToText(const char* text, COleDateTime* date)
{
    // Checks the "YYYY:MM:" shape before parsing. Only these 8 characters are bounded; sscanf
    // reads on, so the text must end in a zero.
    if (!text || strnlen(text, 8) < 8 || text[4] != ':' || text[7] != ':')
        return CString();
    int Y = 0, M = 0, D = 0, h = 0, m = 0, s = 0;
    // Three numbers are enough: a date without a time is taken as midnight. Zeros in the date part
    // mean it was not set.
    if (sscanf(text, "%d:%d:%d %d:%d:%d", &Y, &M, &D, &h, &m, &s) < 3 || !Y || !M || !D)
        return CString();
    // Any year the date type holds is kept, before 1970 and after 2037 too.
    COleDateTime parsed(Y, M, D, h, m, s);
    // Refuses dates that do not exist, such as 30 February; the caller's date is written only
    // after this test.
    if (parsed.GetStatus() != COleDateTime::valid)
        return CString();
    if (date)
        *date = parsed;
    return KemLocaleDateText(Y, M, D, h, m, s);
}

CString KemFileSizeText(ULONGLONG bytes)
{
    // Whole kilobytes, rounded down, decide the unit: 1023 KB stays in the small unit, 1536 KB
    // becomes 1.50 in the larger one.
    ULONGLONG kb = bytes / 1024;
    CString text;
    if (kb > 1023)
        text.Format("%.2f %s", (double)kb / 1024.0, (LPCSTR)KemFrwText(20570));
    else
        text.Format("%d %s", (int)kb, (LPCSTR)KemFrwText(20568));
    return text;
}

CString KemFileLocationText(const CString& path)
{
    // A path without a backslash, or with its only one at the start, gives an empty folder.
    CString folder = path.Left(path.ReverseFind('\\') > 0 ? path.ReverseFind('\\') : 0);
    DWORD view = 0;
    if (KemGetAlbumValue("AlbumType", &view) && view == 1)
        return folder;
    // Only a folder below the album root is named from "My Albums".
    CString root;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, root);
    root.TrimRight('\\');
    // The length test comes first, so the index is inside the string. The backslash test keeps a
    // sibling out: with root C:\Albums, the folder C:\Albums2 is not below it. The root itself
    // keeps its full path.
    if (!root.IsEmpty() && folder.GetLength() > root.GetLength() && folder[root.GetLength()] == '\\' &&
        folder.Left(root.GetLength()).CompareNoCase(root) == 0)
        return KemFrwText(20342) + folder.Mid(root.GetLength());
    return folder;
}

CString KemFileUpdatedText(const CString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    FILETIME local;
    SYSTEMTIME st;
    // A write time of zero counts as unknown. The conversions run in this order because each one
    // fills the input of the next.
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data) ||
        (!data.ftLastWriteTime.dwLowDateTime && !data.ftLastWriteTime.dwHighDateTime) ||
        !FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &st))
        return CString();
    return KemLocaleDateText(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

CString KemLinkSoundCandidate(const CString& path)
{
    int slash = path.ReverseFind('\\');
    int dot = path.ReverseFind('.');
    // A dot counts as an extension only after the last backslash, so C:\a.b\pic becomes
    // C:\a.b\pic.wav.
    return (dot > slash ? path.Left(dot) : path) + ".wav";
}

BOOL KemIsFileWritable(const CString& path, BOOL* readOnly)
{
    DWORD attributes = GetFileAttributesA(path);
    if (readOnly)
        *readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    // OPEN_EXISTING: the file is neither created nor cut short.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return TRUE;
    }
    // Only a file held open by someone else yields FALSE. A read-only file fails with another
    // error and returns TRUE; the caller learns of it through readOnly.
    return GetLastError() != ERROR_SHARING_VIOLATION;
}
