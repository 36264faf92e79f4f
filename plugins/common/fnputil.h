// Paths, folders, temporary files, free disk space, file copies and dates
// for the function plug-ins (print, camera transfer, e-mail, HTML album,
// slide show).
// Paths are multi-byte strings of at most 260 bytes with backslashes as
// separators, compared character by character (a trail byte of a
// double-byte character is never taken for a backslash).
#ifndef FNPUTIL_H
#define FNPUTIL_H

#include <classlib/cstring.h>
#include <classlib/lists.h>
#include <classlib/oledatetime.h>
#include <kemuifrw/global.h>

// ---- Paths and files ------------------------------------------------------

// DeleteFile's result.
BOOL DeleteFileIfAny(const char* path);
// The work folder, ending with a backslash; empty when it is not known.
CString GetWorkFolder();
// A new empty file with a unique name in the work folder, made with
// `prefix` (at most 3 characters are used); its path, empty on failure.
CString MakeTempFile(const char* prefix);

// "C:\a\b.jpg": "b.jpg", "jpg" (no dot; empty when none), "C:\a\".
CString GetFileNamePart(const char* path);
CString GetExtension(const char* path);
CString GetFolderPart(const char* path);
// "C:" (upper case), "C:\" with `withBackslash`; empty without a drive.
CString GetDrivePart(const char* path, BOOL withBackslash);

// Sorts in place, case-insensitively in the user's locale (over the first
// 259 characters of each entry); FALSE for an empty list.
BOOL SortPaths(CStringList& list);
// The entry at `index`, empty outside the list.
CString GetListItem(const CStringList& list, int index);

BOOL EndsWithBackslash(const char* path);
void StripTrailingBackslash(CString& path);
void AddTrailingBackslash(CString& path);

// The root of a drive or network path into `root` (260 bytes).
inline BOOL GetRootPath(const char* path, char* root) { return KemPathStripToRoot(path, root); }
// The volume of the path's root answers; `lastError` (may be NULL) gets
// the thread's last error of the request.
BOOL IsVolumeReady(const char* path, DWORD* lastError);
// A folder of that name exists (a root: its volume is ready).
BOOL FolderExists(const char* path);
// Makes every missing folder of the path; FALSE when the volume is not
// ready or a folder cannot be made.
BOOL CreateFolderTree(const char* path);
// Free bytes of the path's volume. (The system headers keep an old
// macro of this name for a function that no longer exists.)
#undef GetFreeSpace
BOOL GetFreeSpace(const char* path, ULONGLONG* freeBytes);
// The file's size, or all ones when its status cannot be read.
ULONGLONG GetFileSizeOf(const char* path);

// ---- Copying file data ----------------------------------------------------

// How CopyFileData ended.
enum FileCopyResult { FILE_COPY_DONE, FILE_COPY_READ_FAILED, FILE_COPY_WRITE_FAILED };
// CopyFileData's `length` for everything up to the source's end.
const ULONGLONG COPY_TO_END = ~0ull;
// Steps measured under Wine with the buffer kept from one copy to the next
// (CopyFileData keeps one: a new buffer of 256 KB for each file cost fresh
// pages, two to four times the copy itself): 256 KB at a time copies
// files of a megabyte or two and long streams of larger files alike a
// little faster than 64 KB and no slower than 1 MB. A reader thread filling
// buffers ahead of the writer gained nothing (each handover costs what the
// overlap saves), nor did writing from a mapped view of the source (Wine
// touches every page of a write's buffer first: five to nine times slower).
const DWORD COPY_STEP_FILES = 256 << 10;
const DWORD COPY_STEP_STREAM = 256 << 10;
// Copies `length` bytes (or COPY_TO_END) from `in`'s position to `out`'s,
// `step` bytes at a time. A failed read, or a source that ends before
// `length`, is FILE_COPY_READ_FAILED; a failed or short write (a full disk)
// FILE_COPY_WRITE_FAILED, as is a buffer that cannot be had. `error` (may
// be NULL) gets the system's error, never 0 on a failure (ERROR_HANDLE_EOF
// for an early end, ERROR_DISK_FULL for a short write).
FileCopyResult CopyFileData(HANDLE in, HANDLE out, ULONGLONG length, DWORD* error, DWORD step);

// ---- Text -----------------------------------------------------------------

// The MIME and HTML name of an ANSI code page's character set, as mail
// bodies and HTML pages declare it: "SHIFT_JIS", "gb2312", "ks_c_5601_1987",
// "big5" for the East Asian pages, "windows-1250" to "windows-1258" and
// "windows-874" for the others, "utf-8" for 65001; "iso-8859-1" for a page
// without a known name.
const char* GetCodePageCharset(UINT codePage);

// ---- Dates ----------------------------------------------------------------

// "YYYY:MM:DD hh:mm:ss" or a date alone "YYYY:MM:DD" (midnight), with
// "/" as the date separator as well (trailing blanks ignored); anything else, the
// all-zero text and years outside 100 to 9999 give an invalid value.
COleDateTime ParseExifDate(const char* text);
// The value (NULL: now) in the user's short-date order with the locale's
// separators, then " hh:mm:ss" unless `dateOnly`; empty for an invalid
// value.
CString FormatDateTime(const COleDateTime* value, BOOL dateOnly);
// 0 month-day-year, 1 day-month-year, 2 year-month-day; -1 when unknown.
int GetDateOrder();
// The locale's date and time separators (at most 3 characters each).
void GetDateTimeSeparators(CString& dateSeparator, CString& timeSeparator);
// Day 0 (Monday) to 6 and month 0 (January) to 11: the user's locale's
// name, or US English with `english`; empty outside the range.
CString GetDayName(int day, BOOL fullName, BOOL english);
CString GetMonthName(int month, BOOL fullName, BOOL english);
// 0 (Monday) to 6 (Sunday); -1 when unknown.
int GetFirstDayOfWeek();
BOOL IsLeapYear(int year);
// Month 1 to 12; 0 outside.
// Opens `address` when it is a web address, so that a setting can never
// start a program: through `open` when given, else the shell's default verb.
typedef BOOL (*FnpOpenProc)(const char* path, int show);
void FnpOpenWebAddress(const char* address, FnpOpenProc open = nullptr);

int DaysInMonth(int year, int month);
// 0 Monday to 6 Sunday; -1 for a month outside 1 to 12 or a day outside it.
int DayOfWeek(int year, int month, int day);

#endif
