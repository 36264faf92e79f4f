/*
 * Gives the function plug-ins their path, folder, copy, date and locale helpers over the ANSI
 * Windows calls. The path functions rest on one scan that steps over double-byte characters, and
 * the folder functions build on these and on the volume test. File copies share a single spare
 * buffer that threads pass through one atomic pointer. Dates are parsed strictly into COleDateTime
 * and formatted from locale settings read at each call. Functions that return text answer a failed
 * lookup with an empty string, so callers test for that.
 */
#include "fnputil.h"
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuictl/calendar.h>
#include <shellapi.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace {

// Position of the last `wanted` character that is a character of its own
// (no trail byte), or -1; with `stopAtBackslash` a backslash after it
// clears the find (a dot in a folder name is no extension).
int LastChar(const char* path, char wanted, bool stopAtBackslash)
{
    int last = -1;
    for (int i = 0; path && path[i];) {
        // A trail byte may equal a backslash (0x95 0x5C in code page 932), so the pair is skipped
        // whole. A lead byte right before the terminator counts as a single byte, or the scan
        // would step past the end.
        if (IsDBCSLeadByte((BYTE)path[i]) && path[i + 1]) {
            i += 2;
            continue;
        }
        if (path[i] == wanted)
            last = i;
        else if (stopAtBackslash && path[i] == '\\')
            last = -1;
        ++i;
    }
    return last;
}

int LastBackslash(const char* path) { return LastChar(path, '\\', false); }
// In "C:\a.b\c" the dot at 4 is found, then the backslash at 6 clears it: -1.
int LastDot(const char* path) { return LastChar(path, '.', true); }

BOOL HasDrive(const char* path)
{
    return path && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':';
}

CString LocaleText(LCID locale, LCTYPE type)
{
    char text[128] = "";
    // The size passed includes the terminating null; a text that does not fit fails the call and
    // comes back empty, not cut.
    if (!GetLocaleInfoA(locale, type, text, sizeof text))
        return CString();
    return text;
}

const LCID kEnglishUS = MAKELCID(1033, SORT_DEFAULT);

}  // namespace

BOOL DeleteFileIfAny(const char* path)
{
    return DeleteFileA(path);
}

CString GetWorkFolder()
{
    CString path;
    if (!KemGetFolderPath(KEM_FOLDER_WORK, path))
        return CString();
    return path;
}

CString MakeTempFile(const char* prefix)
{
    CString folder = GetWorkFolder();
    char path[MAX_PATH];
    // The unique number 0 makes the system pick a free name and create the file, which reserves
    // it; the file stays until the caller deletes it.
    if (folder.IsEmpty() || !GetTempFileNameA(folder, prefix ? prefix : "", 0, path))
        return CString();
    return path;
}

CString GetFileNamePart(const char* path)
{
    // Without a backslash the position is -1, so + 1 starts at 0 and the whole path is the name.
    return path ? CString(path + LastBackslash(path) + 1) : CString();
}

CString GetExtension(const char* path)
{
    int dot = LastDot(path);
    return dot < 0 ? CString() : CString(path + dot + 1);
}

CString GetFolderPart(const char* path)
{
    int slash = LastBackslash(path);
    return slash < 0 ? CString() : CString(path, slash + 1);
}

CString GetDrivePart(const char* path, BOOL withBackslash)
{
    if (!HasDrive(path))
        return CString();
    // Without the backslash the third character is already the terminator. HasDrive has let only A
    // to Z or a to z through.
    char text[4] = {(char)toupper((BYTE)path[0]), ':', withBackslash ? '\\' : '\0', '\0'};
    return text;
}

BOOL SortPaths(CStringList& list)
{
    if (list.IsEmpty())
        return FALSE;
    // Sorted in a vector, since std::stable_sort needs random access; the list is emptied only
    // once all entries are copied.
    std::vector<CString> items;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        items.push_back(list.GetNext(pos));
    std::stable_sort(items.begin(), items.end(), [](const CString& a, const CString& b) {
        // Lengths are capped at 259. A failed comparison gives 0, which is not CSTR_LESS_THAN, so
        // the two entries count as equal and keep their order, as do names that differ only in
        // case.
        int n = CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, std::min(a.GetLength(), MAX_PATH - 1), b,
                               std::min(b.GetLength(), MAX_PATH - 1));
        return n == CSTR_LESS_THAN;
    });
    list.RemoveAll();
    for (const CString& item : items)
        list.AddTail(item);
    return TRUE;
}

CString GetListItem(const CStringList& list, int index)
{
    // Checked first, so that FindIndex's position is valid for GetAt.
    if (index < 0 || index >= (int)list.GetCount())
        return CString();
    return list.GetAt(list.FindIndex(index));
}

BOOL EndsWithBackslash(const char* path)
{
    if (!path || !path[0])
        return FALSE;
    // Compared through LastBackslash rather than by the last byte, which could be the trail byte
    // of a double-byte character.
    return LastBackslash(path) == (int)strlen(path) - 1;
}

void StripTrailingBackslash(CString& path)
{
    // Takes one backslash only: "C:\a\\" becomes "C:\a\".
    if (EndsWithBackslash(path))
        path = path.Left(path.GetLength() - 1);
}

void AddTrailingBackslash(CString& path)
{
    if (!EndsWithBackslash(path))
        path += '\\';
}

BOOL IsVolumeReady(const char* path, DWORD* lastError)
{
    char root[MAX_PATH];
    BOOL ready = FALSE;
    // Preset so that a path without a root reports an error even if GetRootPath sets none. After a
    // success the value may be left over, so only the return value tells whether the volume is
    // ready.
    SetLastError(ERROR_BAD_PATHNAME);
    if (GetRootPath(path, root)) {
        char volume[MAX_PATH + 1], system[MAX_PATH + 1];
        DWORD serial, length, flags;
        ready = GetVolumeInformationA(root, volume, sizeof volume, &serial, &length, &flags, system, sizeof system);
    }
    if (lastError)
        *lastError = GetLastError();
    return ready;
}

BOOL FolderExists(const char* path)
{
    if (!path)
        return FALSE;
    CString folder(path);
    // "C:" and "C:\" are roots, which FindFirstFile cannot look up by name, so the volume is asked
    // instead. This must come before the backslash is stripped.
    if (folder.GetLength() <= 3)
        return IsVolumeReady(folder, NULL);
    // FindFirstFile fails on a path that ends with a backslash.
    StripTrailingBackslash(folder);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(folder, &data);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(find);
    // A pattern such as "C:\a\*" can find "." first; that is an entry inside the folder, not a
    // folder of the name asked for.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(data.cFileName, ".") != 0 &&
           strcmp(data.cFileName, "..") != 0;
}

BOOL CreateFolderTree(const char* path)
{
    if (!path)
        return FALSE;
    CString folder(path);
    StripTrailingBackslash(folder);
    char root[MAX_PATH];
    if (!IsVolumeReady(folder, NULL) || !GetRootPath(folder, root))
        return FALSE;
    // Each step reaches the next backslash after the root; the last the whole path.
    int at = (int)strlen(root);
    while (at <= folder.GetLength()) {
        int next = at;
        while (next < folder.GetLength() && folder[next] != '\\')
            next += IsDBCSLeadByte((BYTE)folder[next]) && next + 1 < folder.GetLength() ? 2 : 1;
        // With "C:\a\b" and the root "C:\", `at` is 3 and the prefix "C:\a"; then `at` is 5 and
        // the prefix "C:\a\b"; then `at` is 7, past the length 6, and the loop ends.
        CString prefix = folder.Left(next);
        // An empty step (a doubled backslash, or a root that does not end with one) is passed
        // over. Folders made before a failure stay.
        if (next > at && !FolderExists(prefix) && !CreateDirectoryA(prefix, NULL))
            return FALSE;
        at = next + 1;
    }
    return TRUE;
}

BOOL GetFreeSpace(const char* path, ULONGLONG* freeBytes)
{
    char root[MAX_PATH];
    if (!freeBytes || !GetRootPath(path, root))
        return FALSE;
    typedef BOOL(WINAPI * FreeSpaceEx)(LPCSTR, PULARGE_INTEGER, PULARGE_INTEGER, PULARGE_INTEGER);
    // Looked up at run time, so the module still loads where kernel32 lacks the function;
    // GetDiskFreeSpaceA below then does the work.
    FreeSpaceEx query = (FreeSpaceEx)(void*)GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetDiskFreeSpaceExA");
    if (query) {
        // `available` can be smaller under a disk quota; the answer is the volume's whole free
        // space.
        ULARGE_INTEGER available, total, totalFree;
        if (!query(root, &available, &total, &totalFree))
            return FALSE;
        *freeBytes = totalFree.QuadPart;
        return TRUE;
    }
    // The product is widened to 64 bits at its first factor: 8 sectors of 512 bytes times 1048576
    // clusters is 4294967296, one more than a DWORD holds.
    DWORD sectorsPerCluster, bytesPerSector, freeClusters, clusters;
    if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters))
        return FALSE;
    *freeBytes = (ULONGLONG)sectorsPerCluster * bytesPerSector * freeClusters;
    return TRUE;
}

ULONGLONG GetFileSizeOf(const char* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return ~0ull;
    // The high half is widened before the shift: high 1 and low 0 give 4294967296.
    return ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow;
}

namespace {

// The copy buffer of the last copy, kept for the next one: a new buffer of
// a few hundred kilobytes costs the system fresh pages on every call (a
// 256 KB one made for each of 100 slides took as long again as their copy).
// One is kept; copies on other threads at the same time make their own.
struct CopyBuffer {
    size_t capacity;
    // The data follows the header in the same malloc block, so freeing the CopyBuffer frees both.
    BYTE* Bytes() { return reinterpret_cast<BYTE*>(this + 1); }
};
// Read and written only by interlocked exchanges: whoever swaps a buffer out owns it alone until
// KeepCopyBuffer.
CopyBuffer* volatile g_spareBuffer = nullptr;

// A static object whose destructor frees the spare when the module's statics are destroyed.
struct SpareBufferRelease {
    ~SpareBufferRelease() { free(InterlockedExchangePointer((PVOID volatile*)&g_spareBuffer, nullptr)); }
} g_spareBufferRelease;

// Swapping in null means a second thread finds no spare and allocates its own. A spare that is too
// small is freed and replaced; the result is null when memory runs out.
CopyBuffer* TakeCopyBuffer(size_t size)
{
    CopyBuffer* b = (CopyBuffer*)InterlockedExchangePointer((PVOID volatile*)&g_spareBuffer, nullptr);
    if (b && b->capacity >= size)
        return b;
    free(b);
    b = (CopyBuffer*)malloc(sizeof(CopyBuffer) + size);
    if (b)
        b->capacity = size;
    return b;
}

// Gives up ownership: the buffer goes into the empty slot, or is freed when another thread has
// filled it first. The caller must not touch it afterwards.
void KeepCopyBuffer(CopyBuffer* b)
{
    if (b && InterlockedCompareExchangePointer((PVOID volatile*)&g_spareBuffer, b, nullptr) != nullptr)
        free(b);
}

}  // namespace

FileCopyResult CopyFileData(HANDLE in, HANDLE out, ULONGLONG length, DWORD* error, DWORD step)
{
    DWORD ignored;
    // Bound to a local when the caller passes no `error`, so the code below can store without
    // testing.
    DWORD& e = error ? *error : ignored;
    e = 0;
    if (step == 0)
        step = COPY_STEP_FILES;
    if (length == 0)
        return FILE_COPY_DONE;
    // A file shorter than a step takes only its own length; COPY_TO_END, being the largest value,
    // takes a full step.
    CopyBuffer* buffer = TakeCopyBuffer((size_t)std::min<ULONGLONG>(length, step));
    if (!buffer) {
        e = ERROR_NOT_ENOUGH_MEMORY;
        return FILE_COPY_WRITE_FAILED;
    }
    BYTE* bytes = buffer->Bytes();
    FileCopyResult result = FILE_COPY_DONE;
    // 600 KB in steps of 256 KB asks for 256, 256 and 88 KB. COPY_TO_END never lowers `left`, so
    // that loop ends only at an empty read or a failure.
    for (ULONGLONG left = length; left;) {
        DWORD want = (DWORD)std::min<ULONGLONG>(left, step), got = 0;
        if (!ReadFile(in, bytes, want, &got, nullptr)) {
            e = GetLastError();
            if (!e)
                e = ERROR_READ_FAULT;
            result = FILE_COPY_READ_FAILED;
            break;
        }
        // A successful read of 0 bytes is the source's end: the normal finish for COPY_TO_END, an
        // error when a length was promised.
        if (got == 0) {
            if (length != COPY_TO_END) {
                e = ERROR_HANDLE_EOF;
                result = FILE_COPY_READ_FAILED;
            }
            break;
        }
        DWORD written = 0;
        BOOL wrote = WriteFile(out, bytes, got, &written, nullptr);
        if (!wrote || written != got) {
            // A short write that reports success sets no error of its own, so a full disk is named
            // here.
            e = wrote ? ERROR_DISK_FULL : GetLastError();
            if (!e)
                e = ERROR_WRITE_FAULT;
            result = FILE_COPY_WRITE_FAILED;
            break;
        }
        if (length != COPY_TO_END)
            left -= got;
    }
    // The loop leaves by break, not return, so the buffer is handed back after failures too.
    KeepCopyBuffer(buffer);
    return result;
}

COleDateTime ParseExifDate(const char* text)
{
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    if (!text)
        return invalid;
    CString date(text);
    date.TrimRight(' ');
    // A date alone (as the HTML album keeps shooting dates) is midnight.
    if (date.GetLength() == 10)
        date += " 00:00:00";
    if (date.GetLength() != 19 || date == "0000:00:00 00:00:00")
        return invalid;
    // The date part is separated by colons (Exif) or slashes (a date kept
    // as "YYYY/MM/DD"), the same character twice.
    static const char shape[] = "dddd:dd:dd dd:dd:dd";
    // The fifth character decides for both places: "2004/05/06" passes with slashes, "2004/05:06"
    // fails at index 7.
    char separator = date[4] == '/' ? '/' : ':';
    for (int i = 0; i < 19; ++i) {
        bool digit = date[i] >= '0' && date[i] <= '9';
        char expected = (i == 4 || i == 7) ? separator : shape[i];
        if (shape[i] == 'd' ? !digit : date[i] != expected)
            return invalid;
    }
    auto field = [&](int at, int n) { return atoi(date.Mid(at, n)); };
    int year = field(0, 4);
    if (year < 100 || year > 9999)
        return invalid;
    COleDateTime value;
    // The shape test sees digits only, so month 13 gets this far; a non-zero result here makes the
    // date invalid.
    if (value.SetDateTime(year, field(5, 2), field(8, 2), field(11, 2), field(14, 2), field(17, 2)) != 0)
        return invalid;
    return value;
}

int GetDateOrder()
{
    CString order = LocaleText(LOCALE_USER_DEFAULT, LOCALE_IDATE);
    // Anything but a single digit from 0 to 2 is unknown, which also covers the empty text of a
    // failed lookup.
    if (order.GetLength() != 1 || order[0] < '0' || order[0] > '2')
        return -1;
    return order[0] - '0';
}

void GetDateTimeSeparators(CString& dateSeparator, CString& timeSeparator)
{
    dateSeparator = LocaleText(LOCALE_USER_DEFAULT, LOCALE_SDATE).Left(3);
    timeSeparator = LocaleText(LOCALE_USER_DEFAULT, LOCALE_STIME).Left(3);
}

CString FormatDateTime(const COleDateTime* value, BOOL dateOnly)
{
    COleDateTime when = value ? *value : COleDateTime::GetCurrentTime();
    if (when.GetStatus() != COleDateTime::valid)
        return CString();
    CString dateSep, timeSep;
    GetDateTimeSeparators(dateSep, timeSep);
    // A locale that yields no separator would run the digits together.
    if (dateSep.IsEmpty())
        dateSep = "/";
    if (timeSep.IsEmpty())
        timeSep = ":";
    CString text;
    // With order 1 and the separators "." and ":", 6 May 2004, 9:07:03 becomes "06.05.2004
    // 09:07:03". An unknown order (-1) shares the year-first default.
    switch (GetDateOrder()) {
    case 0:
        text.Format("%02d%s%02d%s%04d", when.GetMonth(), (const char*)dateSep, when.GetDay(), (const char*)dateSep,
                    when.GetYear());
        break;
    case 1:
        text.Format("%02d%s%02d%s%04d", when.GetDay(), (const char*)dateSep, when.GetMonth(), (const char*)dateSep,
                    when.GetYear());
        break;
    default:
        text.Format("%04d%s%02d%s%02d", when.GetYear(), (const char*)dateSep, when.GetMonth(), (const char*)dateSep,
                    when.GetDay());
        break;
    }
    if (!dateOnly) {
        CString time;
        time.Format(" %02d%s%02d%s%02d", when.GetHour(), (const char*)timeSep, when.GetMinute(),
                    (const char*)timeSep, when.GetSecond());
        text += time;
    }
    return text;
}

CString GetDayName(int day, BOOL fullName, BOOL english)
{
    if (day < 0 || day > 6)
        return CString();
    // The seven day constants are consecutive from Monday, so `day` is simply added; a value past
    // 6 would select some other locale item.
    return LocaleText(english ? kEnglishUS : LOCALE_USER_DEFAULT,
                      (fullName ? LOCALE_SDAYNAME1 : LOCALE_SABBREVDAYNAME1) + day);
}

CString GetMonthName(int month, BOOL fullName, BOOL english)
{
    if (month < 0 || month > 11)
        return CString();
    // January to December are consecutive as well, hence the limit of 11.
    return LocaleText(english ? kEnglishUS : LOCALE_USER_DEFAULT,
                      (fullName ? LOCALE_SMONTHNAME1 : LOCALE_SABBREVMONTHNAME1) + month);
}

int GetFirstDayOfWeek()
{
    return CKemDrawCalendar::GetStartDayOfWeek();
}

BOOL IsLeapYear(int year)
{
    return CKemDrawCalendar::IsLeap(year);
}

int DaysInMonth(int year, int month)
{
    return CKemDrawCalendar::GetDaysOfMonth(year, month);
}

int DayOfWeek(int year, int month, int day)
{
    // The month is tested before DaysInMonth is asked, and the day against that month's length, so
    // 29 February passes only in a leap year.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return -1;
    return CKemDrawCalendar::GetDayOfWeek(CKemDrawCalendar::CDate(year, month, day));
}

// ---- Text ----

const char* GetCodePageCharset(UINT codePage)
{
    // The names are string literals, which callers must neither change nor free.
    switch (codePage) {
    case 932: return "SHIFT_JIS";
    case 936: return "gb2312";
    case 949: return "ks_c_5601_1987";
    case 950: return "big5";
    case 874: return "windows-874";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 20127: return "us-ascii";
    case 28591: return "iso-8859-1";
    case 28592: return "iso-8859-2";
    case 28605: return "iso-8859-15";
    case 65001: return "utf-8";
    default: return "iso-8859-1";
    }
}

void FnpOpenWebAddress(const char* address, FnpOpenProc open)
{
    // Tested ahead of both ways of opening, because ShellExecute would also run a program or open
    // a document given by path.
    if (!KemIsWebAddress(address))
        return;
    if (open)
        open(address, SW_SHOWNORMAL);
    else
        ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}
