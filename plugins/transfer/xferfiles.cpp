/*
 * Turns dates between text, file times and seconds, rebuilds a camera's JPEG thumbnail as a file
 * of its own, and answers questions about paths, folders and free space. For a thumbnail,
 * WriteThumbnailFile derives the shooting time through CShootingDate, and BuildThumbnailFile
 * writes new header segments and copies the picture data behind them. That copy relies on
 * m_positions, which ScanMarkers must have filled for the same data just before.
 * MakeUniqueFileName then picks the file's name. Failures come back as FALSE, zero, a negative
 * code or an empty string.
 */
#include "xferfiles.h"

#include <cstdio>
#include <ctime>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include "fnputil.h"

namespace {

const WORD kSOI = 0xFFD8, kEOI = 0xFFD9, kSOS = 0xFFDA, kSOF0 = 0xFFC0, kDHT = 0xFFC4, kDQT = 0xFFDB;
// 100-nanosecond steps from 1601 to 1970.
const ULONGLONG kEpoch1970 = 116444736000000000ULL;

// High byte first, the order JPEG uses for markers and lengths and the one ReadWord expects.
void PutWord(std::vector<BYTE>& out, WORD w)
{
    out.push_back((BYTE)(w >> 8));
    out.push_back((BYTE)w);
}

void PutText(std::vector<BYTE>& out, const char* text, size_t n) { out.insert(out.end(), text, text + n); }

// The date and time fields of a valid date, or FALSE.
BOOL Fields(const COleDateTime& date, SYSTEMTIME& st)
{
    return date.GetStatus() == COleDateTime::valid && date.GetAsSystemTime(st);
}

} // namespace

// A null date is refused by Fields, so until a date is set GetFileTime returns FALSE and both
// seconds methods return 0.
CShootingDate::CShootingDate() : m_fileTime() { m_date.SetStatus(COleDateTime::null); }

// Returns 1 once the separators fit and year, month and day are not zero. Whether they form a real
// date is left to m_date's status, which the conversions test through Fields.
int CShootingDate::ParseExifText(const char* text)
{
    // The length test comes first so that text[4] and text[7] lie within the string.
    if (!text || strnlen(text, 8) < 8 || text[4] != ':' || text[7] != ':')
        return 0;
    // The zeros stand for whatever sscanf does not reach: "2004:07:15" without a time becomes
    // midnight, while a text that ends after the month leaves d at 0 and is refused.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    sscanf(text, "%d:%d:%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    if (!y || !mo || !d)
        return 0;
    m_date.SetDateTime(y, mo, d, h, mi, s);
    return 1;
}

// Takes slashes as well as colons between the date's parts, but not a mix of them. Unlike
// ParseExifText it also returns 0 when the numbers form no valid date, such as month 13; m_date
// has been overwritten by then.
int CShootingDate::ParseText(const char* text)
{
    if (!text || strnlen(text, 8) < 8)
        return 0;
    const char* format;
    if (text[4] == '/' && text[7] == '/')
        format = "%d/%d/%d %d:%d:%d";
    else if (text[4] == ':' && text[7] == ':')
        format = "%d:%d:%d %d:%d:%d";
    else
        return 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    sscanf(text, format, &y, &mo, &d, &h, &mi, &s);
    if (!y || !mo || !d)
        return 0;
    m_date.SetDateTime(y, mo, d, h, mi, s);
    return m_date.GetStatus() == COleDateTime::valid;
}

// The zone's rule for the date itself, so a summer time converts with the
// summer bias whatever the season of the run.
void CShootingDate::SetFileTime(const FILETIME& utc)
{
    SYSTEMTIME u, local;
    if (!FileTimeToSystemTime(&utc, &u) || !SystemTimeToTzSpecificLocalTime(nullptr, &u, &local)) {
        m_date.SetStatus(COleDateTime::invalid);
        return;
    }
    m_date = local;
}

// Goes through the packed DOS form, so the result has its range and its steps of two seconds:
// 13:45:31 comes back as 13:45:30. On failure *utc is left untouched.
BOOL CShootingDate::GetFileTime(FILETIME* utc) const
{
    SYSTEMTIME st;
    // The DOS date keeps the year in 7 bits counted from 1980, so 2107 is the last one that fits.
    if (!Fields(m_date, st) || st.wYear < 1980 || st.wYear > 2107)
        return FALSE;
    // For 15 July 2004 this is 24 << 9 | 7 << 5 | 15, or 12527.
    WORD dosDate = (WORD)(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    WORD dosTime = (WORD)((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    FILETIME local;
    SYSTEMTIME packed, u;
    if (!DosDateTimeToFileTime(dosDate, dosTime, &local) || !FileTimeToSystemTime(&local, &packed) ||
        !TzSpecificLocalTimeToSystemTime(nullptr, &packed, &u) ||
        !SystemTimeToFileTime(&u, &m_fileTime))
        return FALSE;
    *utc = m_fileTime;
    return TRUE;
}

// Reads the date as local time, so the result depends on the machine's zone: noon on 1 January
// 1970 gives 39600 one hour east of UTC, where GetWallClockSeconds gives 43200. A missing date and
// a failed mktime both give 0.
long CShootingDate::GetCalendarSeconds() const
{
    SYSTEMTIME st;
    if (!Fields(m_date, st))
        return 0;
    struct tm t = {};
    t.tm_year = st.wYear - 1900;
    t.tm_mon = st.wMonth - 1;
    t.tm_mday = st.wDay;
    t.tm_hour = st.wHour;
    t.tm_min = st.wMinute;
    t.tm_sec = st.wSecond;
    // Lets the runtime decide whether summer time applied on that date.
    t.tm_isdst = -1;
    time_t seconds = mktime(&t);
    return seconds == (time_t)-1 ? 0 : (long)seconds;
}

// Counts the seconds as if the date were UTC, with no zone applied, so the clock reading itself
// survives.
long CShootingDate::GetWallClockSeconds() const
{
    SYSTEMTIME st;
    FILETIME ft;
    if (!Fields(m_date, st) || !SystemTimeToFileTime(&st, &ft))
        return 0;
    ULONGLONG t = ((ULONGLONG)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    return t < kEpoch1970 ? 0 : (long)((t - kEpoch1970) / 10000000ULL);
}

CJpegSegmentIndex::CJpegSegmentIndex() : m_positions() {}

BOOL CJpegSegmentIndex::ReadWord(CByteReader& in, WORD* word)
{
    // The first test keeps the unsigned subtraction in the second from wrapping round.
    if (in.nPos > in.nSize || in.nSize - in.nPos < 2)
        return FALSE;
    *word = (WORD)((in.pData[in.nPos] << 8) | in.pData[in.nPos + 1]);
    in.nPos += 2;
    return TRUE;
}

BOOL CJpegSegmentIndex::CopyBytes(CByteReader& in, std::vector<BYTE>& out, UINT count)
{
    if (in.nPos > in.nSize)
        return FALSE;
    UINT left = in.nSize - in.nPos;
    // A count of 0 asks for the rest of the data.
    if (count == 0)
        count = left;
    if (count > left)
        return FALSE;
    out.insert(out.end(), in.pData + in.nPos, in.pData + in.nPos + count);
    in.nPos += count;
    return TRUE;
}

// Every segment's length is checked against the data before it is
// skipped; the scan ends at SOS, and a stream without one is not usable.
BOOL CJpegSegmentIndex::ScanMarkers(CByteReader& in)
{
    // A position of 0 means not found. The others are the offset just behind the marker, so the
    // marker itself starts two bytes earlier.
    for (DWORD& p : m_positions)
        p = 0;
    bool soi = false, first = false, sos = false, dqt = false;
    while (!sos) {
        WORD marker, length;
        if (!ReadWord(in, &marker) || (marker >> 8) != 0xFF)
            return FALSE;
        if (marker == kSOI) {
            m_positions[SOI] = in.nPos;
            soi = true;
            // Another start marker begins the search for the first table or frame marker anew.
            first = false;
            continue;
        }
        if (marker == kSOS) {
            m_positions[SOS] = in.nPos;
            sos = true;
            break;
        }
        if (marker == kSOF0 || marker == kDHT || marker == kDQT) {
            if (!first && soi) {
                m_positions[FIRST] = in.nPos;
                first = true;
            }
            // The first quantization table segment goes to DQT, and later ones go to DQT2, where
            // the last one wins.
            int slot = marker == kSOF0 ? SOF0 : marker == kDHT ? DHT : dqt ? DQT2 : DQT;
            dqt = dqt || marker == kDQT;
            m_positions[slot] = in.nPos;
        }
        UINT at = in.nPos;
        // The length counts its own two bytes, so less than 2 is malformed, and the segment ends
        // at `at` + length.
        if (!ReadWord(in, &length) || length < 2 || in.nSize - at < length)
            return FALSE;
        in.nPos = at + length;
    }
    if (!soi || !first || m_positions[FIRST] < m_positions[SOI])
        return FALSE;
    // The end marker among the last 9 bytes.
    for (UINT i = 0; i < 8; ++i) {
        // Skips the offsets that would lie before the start of very short data; the subtraction
        // below would wrap.
        if (in.nSize < 9 - i)
            continue;
        CByteReader tail = {in.pData, in.nSize, in.nSize - 9 + i};
        WORD word;
        // An end marker counts only behind the SOS marker. With 100 bytes the offsets tried run
        // from 91 to 98.
        if (ReadWord(tail, &word) && word == kEOI && tail.nPos - 2 >= m_positions[SOS]) {
            m_positions[END] = tail.nPos;
            return TRUE;
        }
    }
    return FALSE;
}

void CJpegSegmentIndex::WriteJfifSegment(std::vector<BYTE>& out)
{
    static const BYTE kJfif[18] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00,
                                   0x01, 0x02, 0x01, 0x00, 0x09, 0x00, 0x09, 0x00, 0x00};
    out.insert(out.end(), kJfif, kJfif + sizeof(kJfif));
}

// Appends an APP12 segment: a text block with the time in seconds, then a fixed filler and tail.
void CJpegSegmentIndex::WritePictureInfo(std::vector<BYTE>& out, long seconds)
{
    static const char kMaker[] = "NORVANE ZEZARER CO.,LTD.   ";
    char time[40];
    int timeLength = sprintf(time, "TimeDate=%ld\r\n", seconds);
    std::vector<BYTE> text;
    PutText(text, kMaker, sizeof(kMaker));   // with its zero byte
    PutText(text, "725\r\n[picture info]\r\n", 21);
    PutText(text, time, timeLength);
    PutText(text, "[camera info]\r\n[user]", 21);
    PutWord(out, 0xFFEC);
    // The 262 are the length word itself (2), the 0xFF byte (1), the zeros (255) and the tail (4).
    // Changing any of these parts means changing this sum, or readers will skip to the wrong
    // place.
    PutWord(out, (WORD)(text.size() + 262));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0xFF);
    out.insert(out.end(), 255, 0x00);
    static const BYTE kTail[4] = {0x0D, 0x0A, 0x00, 0x00};
    out.insert(out.end(), kTail, kTail + 4);
}

// Segments ahead of the first table or frame marker are dropped in favour of the new ones. On
// FALSE `out` may already hold the new headers, so the caller must discard it.
BOOL CJpegSegmentIndex::BuildThumbnailFile(const BYTE* data, UINT size, long seconds, std::vector<BYTE>& out)
{
    out.clear();
    PutWord(out, kSOI);
    WriteJfifSegment(out);
    WritePictureInfo(out, seconds);
    CByteReader in = {data, size, 0};
    if (!ScanMarkers(in))
        return FALSE;
    // From the first table or frame marker up to the end marker.
    in.nPos = m_positions[FIRST] - 2;
    // Starting two bytes before FIRST, this count stops just short of the end marker, which is
    // then written anew. With FIRST at 22 and END at 5000 it copies the 4978 bytes from 20 to
    // 4997, and trailing bytes are left behind.
    if (!CopyBytes(in, out, m_positions[END] - m_positions[FIRST]))
        return FALSE;
    PutWord(out, kEOI);
    return TRUE;
}

// Returns the path written, or an empty string with no partial file left behind.
CString CJpegSegmentIndex::WriteThumbnailFile(const tagCameraItem& item, const CString& folder)
{
    SIZE_T size = item.hThumbnail ? GlobalSize(item.hThumbnail) : 0;
    if (!size || size > 0xFFFFFFFFu || !item.pszName)
        return CString();
    const BYTE* data = (const BYTE*)GlobalLock(item.hThumbnail);
    if (!data)
        return CString();
    // The APP12 time is the camera's wall-clock time as it was shot.
    long seconds = 0;
    if (item.dwFlags & CAMERA_ITEM_HASTIME) {
        CShootingDate date;
        date.SetFileTime(item.ftShot);
        seconds = date.GetWallClockSeconds();
    }
    std::vector<BYTE> out;
    BOOL built = BuildThumbnailFile(data, (UINT)size, seconds, out);
    // `out` holds its own copy by now, so the block is unlocked before the result is tested and no
    // return can leave it locked.
    GlobalUnlock(item.hThumbnail);
    if (!built)
        return CString();
    CString target = folder;
    AddTrailingBackslash(target);
    CString path = MakeUniqueFileName(target + item.pszName);
    if (path.IsEmpty())
        return CString();
    // CREATE_NEW makes the call fail, rather than overwrite, if the name was taken since
    // MakeUniqueFileName looked.
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return CString();
    DWORD written = 0;
    BOOL ok = WriteFile(h, out.data(), (DWORD)out.size(), &written, nullptr) && written == out.size();
    // CloseHandle stands first so that it runs even after a failed write.
    ok = CloseHandle(h) && ok;
    if (!ok) {
        DeleteFileA(path);
        return CString();
    }
    return path;
}

CString GetTransferTempFolder(const CString& name)
{
    CString work = GetWorkFolder();
    if (work.IsEmpty())
        return CString();
    AddTrailingBackslash(work);
    CString folder = work + name;
    if (!IsExistingFolder(folder) && !MakeFolderPath(folder))
        return CString();
    return folder;
}

// Returns the path unchanged if it is free, else with letters added before the extension: "x.jpg",
// "xA.jpg" to "xZ.jpg", then "xBA.jpg" and on. With `alsoExtension` (dot included) the same stem
// must be free for that extension too. Nothing is created, so the name is not reserved.
CString MakeUniqueFileName(const CString& path, const CString& alsoExtension)
{
    int slash = path.ReverseFind('\\');
    int dot = path.ReverseFind('.');
    // A dot before the last backslash belongs to a folder's name, so the file has no extension.
    if (dot <= slash)
        dot = path.GetLength();
    CString base = path.Left(dot), extension = path.Mid(dot);
    auto isFree = [&](const CString& stem) {
        return !PathExists(stem + extension) && (alsoExtension.IsEmpty() || !PathExists(stem + alsoExtension));
    };
    if (isFree(base))
        return path;
    for (int n = 0; n < 1000; ++n) {
        char suffix[4] = {};
        if (n < 26) {
            suffix[0] = (char)('A' + n);
        } else if (n < 676) {
            suffix[0] = (char)('A' + n / 26);
            suffix[1] = (char)('A' + n % 26);
        } else {
            // Past "ZZ": three letters from "BAA" on, never one of the above.
            suffix[0] = (char)('A' + n / 676);
            suffix[1] = (char)('A' + n / 26 % 26);
            suffix[2] = (char)('A' + n % 26);
        }
        if (isFree(base + suffix))
            return base + suffix + extension;
    }
    // After 1000 tries, the last of them "BML", the caller gets an empty string.
    return CString();
}

BOOL MakeDatedAlbumFolder(const CString& root, const COleDateTime& date, CString& folder, tagKemCalendarRun* run,
                          BOOL* made)
{
    if (made)
        *made = FALSE;
    if (root.IsEmpty() || date.GetStatus() != COleDateTime::valid)
        return FALSE;
    CString base = root;
    if (EndsWithBackslash(base))
        base = base.Left(base.GetLength() - 1);
    return KemCreateCalendarAlbum(base, date.GetYear(), date.GetMonth(), date.GetDay(), folder, run, made);
}

BOOL MakeFolderPath(const CString& path) { return KemCreateFolderPath(path); }

BOOL IsExistingFolder(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL PathExists(const CString& path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

// A path of 256 characters or more counts as absent, even where PathExists would find it.
BOOL FileStatusExists(const CString& path) { return path.GetLength() < 256 && PathExists(path); }

BOOL GetPathRoot(const CString& path, CString& root)
{
    char buffer[MAX_PATH] = "";
    if (!KemPathStripToRoot(path, buffer))
        return FALSE;
    root = buffer;
    return TRUE;
}

BOOL GetVolumeFreeBytes(const CString& path, ULONGLONG* bytes) { return GetFreeSpace(path, bytes); }

// Tests by doing: with 0 as its number GetTempFileNameA really creates the file, which is then
// removed.
BOOL IsFolderWritable(const CString& folder)
{
    char path[MAX_PATH];
    if (!GetTempFileNameA(folder, "$$$", 0, path))
        return FALSE;
    DeleteFileA(path);
    return TRUE;
}

// Returns 0 when the source fits, -8 when it does not or the free space is unknown, and -10 when
// the source is missing or a folder. The cache spares a query per file by counting down what
// earlier files will take.
int CheckTargetSpace(const CString& source, const CString& target, CFreeSpaceCache* cache)
{
    // The size from the file's entry: no handle to open and close.
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(source, GetFileExInfoStandard, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -10;
    ULONGLONG size = ((ULONGLONG)a.nFileSizeHigh << 32) | a.nFileSizeLow;
    CString root;
    if (cache && (!GetPathRoot(target, root) || root.IsEmpty()))
        cache = nullptr;
    // A hit books the size at once. With 100 MB free, a 60 MB file leaves 40 in the cache; a 50 MB
    // file then exceeds that and the volume is asked again.
    if (cache && cache->strRoot.CompareNoCase(root) == 0 && !cache->strRoot.IsEmpty() && cache->nFree >= size) {
        cache->nFree -= size;
        return 0;
    }
    ULONGLONG free = 0;
    BOOL known = GetVolumeFreeBytes(target, &free);
    if (cache) {
        // An empty root never matches above, so after a failed query the next call asks the volume
        // again.
        cache->strRoot = known ? root : CString();
        cache->nFree = known && free >= size ? free - size : 0;
    }
    return known && free >= size ? 0 : -8;
}

// Joins the second path's folder and extension with the first one's base name: "D:\a\P1.JPG" and
// "C:\b\X.WAV" give "C:\b\P1.WAV".
CString SiblingWithBaseName(const CString& first, const CString& second)
{
    int slash = first.ReverseFind('\\');
    CString name = first.Mid(slash + 1);
    int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    int secondSlash = second.ReverseFind('\\');
    CString secondName = second.Mid(secondSlash + 1);
    int secondDot = secondName.ReverseFind('.');
    CString extension = secondDot >= 0 ? secondName.Mid(secondDot) : CString();
    return second.Left(secondSlash + 1) + name + extension;
}

// TRUE for midnight on 1 January of any year, as in "2000:01:01 00:00:00". Text that is shorter or
// lacks one of the six numbers is not an empty date but gives FALSE.
BOOL IsEmptyDateText(const char* text)
{
    if (!text || strnlen(text, 19) < 19 || text[4] != ':' || text[7] != ':' || text[13] != ':' || text[16] != ':')
        return FALSE;
    int y, mo, d, h, mi, s;
    if (sscanf(text, "%d:%d:%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6)
        return FALSE;
    return mo == 1 && d == 1 && h == 0 && mi == 0 && s == 0;
}
