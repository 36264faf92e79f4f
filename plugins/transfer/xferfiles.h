// The files and folders of a camera transfer: camera thumbnails written as
// JPEG files with a JFIF and a picture-information segment, the shooting
// date, the temporary folders, unique names, dated album folders, and the
// checks of free space and write access before a copy.
#ifndef TRANSFER_XFERFILES_H
#define TRANSFER_XFERFILES_H

#include <classlib/core.h>
#include <classlib/oledatetime.h>
#include <vector>
#include "camconn.h"

struct tagKemCalendarRun;

// One shooting date and time, local, with a validity status.
class CShootingDate {
public:
    CShootingDate();

    // "YYYY:MM:DD HH:MM:SS" (characters 4 and 7 are ':'): 1 when year, month
    // and day are nonzero (the date may still be invalid), else 0.
    int ParseExifText(const char* text);
    // The same with '/' or ':' between the date's numbers; 1 only for a
    // valid date-time.
    int ParseText(const char* text);
    // From a UTC file time, turned into local time as of that date.
    void SetFileTime(const FILETIME& utc);
    // The UTC file time of the local date (seconds rounded down to even, as
    // a DOS time keeps them); FALSE for an invalid or null date or one
    // before 1980.
    BOOL GetFileTime(FILETIME* utc) const;
    // Seconds since 1970 that the C library gives for the local date (its
    // own daylight-saving rule); 0 for an invalid or null date.
    long GetCalendarSeconds() const;
    // The local wall-clock date and time counted as seconds since 1970, as
    // if it were UTC (daylight saving makes no difference); 0 when invalid.
    long GetWallClockSeconds() const;

    const COleDateTime& GetDate() const { return m_date; }
    void SetDate(const COleDateTime& date) { m_date = date; }

private:
    COleDateTime m_date;
    mutable FILETIME m_fileTime;   // the last GetFileTime answer
};

// A bounded view of bytes with a position: what the thumbnail writer reads.
struct CByteReader {
    const BYTE* pData;
    UINT nSize;
    UINT nPos;
};

// Writes a camera thumbnail as a JPEG file with JFIF (density 9) and the
// picture-information segment that holds the shooting time.
class CJpegSegmentIndex {
public:
    CJpegSegmentIndex();

    // The file "<folder><item's name>" (made unique) from the item's
    // thumbnail; `folder` ends with a backslash. The path, or empty on any
    // failure (nothing is left behind then).
    CString WriteThumbnailFile(const tagCameraItem& item, const CString& folder);
    // Finds the segments of the stream; FALSE when it is not usable: a
    // segment that leaves the data, no start or scan marker, no end marker
    // among the last 9 bytes.
    BOOL ScanMarkers(CByteReader& in);
    // The picture-information segment with the time in seconds.
    static void WritePictureInfo(std::vector<BYTE>& out, long seconds);
    // The JFIF segment (18 bytes).
    static void WriteJfifSegment(std::vector<BYTE>& out);
    // Copies count bytes (0: the rest) from the reader's position; FALSE
    // when they are not all there.
    static BOOL CopyBytes(CByteReader& in, std::vector<BYTE>& out, UINT count);
    // A big-endian word at the position, which moves on; FALSE at the end.
    static BOOL ReadWord(CByteReader& in, WORD* word);

    // Stream positions, in this order: after SOI, after the first DQT,
    // after DHT, after SOF0, after SOS, after the end marker, after the
    // second DQT, after the first table or frame marker behind SOI.
    enum { SOI, DQT, DHT, SOF0, SOS, END, DQT2, FIRST, POSITIONS };
    DWORD m_positions[POSITIONS];

    // The whole file as WriteThumbnailFile writes it; FALSE when the
    // stream is not usable.
    BOOL BuildThumbnailFile(const BYTE* data, UINT size, long seconds, std::vector<BYTE>& out);
};

// The work folder joined with name, made when missing; empty when it
// cannot be made. The transfer keeps camera thumbnails and sounds in
// "ROZAvaz", pictures fetched for a drag or a transfer in "ROZAvaz2".
CString GetTransferTempFolder(const CString& name);
// The path, or when a file of that name exists the first free one with a
// suffix ("A" to "Z", "BA" to "ZZ", then three letters) before the
// extension; empty after 1000 tries. With `alsoExtension` (".wav") the
// name with that extension must be free as well (a picture with its sound).
CString MakeUniqueFileName(const CString& path, const CString& alsoExtension = CString());
// root\YYYY (group), root\YYYY\MM (group), root\YYYY\MM\DD (album); the
// day folder in `folder`. FALSE for an empty root, a date outside the
// calendar (1970 to 2050) or a folder that cannot be made or typed. `run`
// and `made` as KemCreateCalendarAlbum's (both may be null).
BOOL MakeDatedAlbumFolder(const CString& root, const COleDateTime& date, CString& folder,
                          tagKemCalendarRun* run = nullptr, BOOL* made = nullptr);
// Every missing folder of the path; TRUE when it exists afterwards.
BOOL MakeFolderPath(const CString& path);
BOOL IsExistingFolder(const CString& path);
BOOL PathExists(const CString& path);
// Only for paths shorter than 256 characters.
BOOL FileStatusExists(const CString& path);
// "C:\" or "\\server\share\"; FALSE for other forms and long paths.
BOOL GetPathRoot(const CString& path, CString& root);
// The free bytes of the volume that holds the path.
BOOL GetVolumeFreeBytes(const CString& path, ULONGLONG* bytes);
// Whether a temporary file can be made in the folder.
BOOL IsFolderWritable(const CString& folder);
// The free bytes of one volume for a run of checks: asked once, counted
// down by each check that passes, asked again whenever they seem too few
// (so a volume that is really full still fails the check).
struct CFreeSpaceCache {
    CString strRoot;   // empty: nothing known
    ULONGLONG nFree = 0;
};
// 0 when the target's volume has room for the source file; -10 when the
// source cannot be opened; -8 otherwise. With `cache`, its volume's free
// bytes are taken from there while they suffice.
int CheckTargetSpace(const CString& source, const CString& target, CFreeSpaceCache* cache = nullptr);
// The folder of `second` with the base name of `first` and the extension
// of `second`.
CString SiblingWithBaseName(const CString& first, const CString& second);
// "YYYY:01:01 00:00:00": the empty date some files carry.
BOOL IsEmptyDateText(const char* text);

#endif
