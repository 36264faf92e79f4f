// tagread2: picture files read in place. A CImgFile maps a file whole into
// memory; a CImgFormat recognises the bytes (TIFF, Exif JPEG, JFIF with the
// camera text block, JPEG, bitmap, camera raw) and answers through a
// short-lived format object: sizes, the picture as a DIB section, the
// embedded thumbnail, and the TIFF structure that holds the tags.
//
// Results are HRESULTs: S_OK done (for a header test: yes), S_FALSE no,
// E_FAIL failed, E_INVALIDARG bad argument, E_NOTIMPL the format does not
// offer it, E_UNEXPECTED a fault caught in the forwarding layer.
#ifndef TAGREAD2_H
#define TAGREAD2_H

#include <windows.h>
#include <classlib/core.h>
#include <string>
#include <vector>
#include "exiftypes.h"
#include "iif_exif.h"

// TAGREAD2_LINKED_IN: a source of the library compiled into another
// module, which keeps it to itself.
#if defined(TAGREAD2_LINKED_IN)
#define TAGREAD2_API
#elif defined(TAGREAD2_BUILD)
#define TAGREAD2_API __declspec(dllexport)
#else
#define TAGREAD2_API __declspec(dllimport)
#endif

struct tagPLGIIP_GETIMAGE2PARAM;
class CImgFormat;
class CTiffFormat;

// Progress sink of the decoders: the decoder fills the members, then calls
// OnBegin, OnProgress after each step (zero stops it) and OnEnd.
class CKemDecodeCallBack {
public:
    virtual void OnBegin() = 0;
    virtual int OnProgress() = 0;
    virtual void OnEnd() = 0;

    int m_nWidth;
    int m_nHeight;
    int m_nStep;        // the step just done
    int m_nSteps;       // strips of a TIFF; 1 for JPEG
    int m_bSteps;       // 1 when OnProgress calls follow
};

// A format implementation: every slot answers E_NOTIMPL unless the format
// class offers it.
class TAGREAD2_API CImgFormatImpl {
public:
    CImgFormatImpl();
    CImgFormatImpl(const CImgFormatImpl& other);
    CImgFormatImpl& operator=(const CImgFormatImpl& other);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);
    virtual HRESULT GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                    const tagPLGIIP_GETIMAGE2PARAM* param);
    virtual HRESULT GetSecondaryImagePtr(void** addr, int* size);
    virtual HRESULT GetExifIFDPtr(void** addr);
    virtual HRESULT GetTiffFormat(CTiffFormat& target);
    virtual HRESULT GetColorDepth(int* depth);
    virtual HRESULT GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height);
    virtual HRESULT GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height);
    virtual HRESULT GetExifVersion(DWORD* version);
    virtual ~CImgFormatImpl();

protected:
    void* m_pBaseAddr;
    UINT64 m_nDataSize;
};

// A view of picture data in memory (not owned).
class TAGREAD2_API CImgFormat {
public:
    CImgFormat();
    CImgFormat(void* addr, UINT64 size);
    CImgFormat(const CImgFormat& other);
    CImgFormat& operator=(const CImgFormat& other);
    virtual ~CImgFormat();

    void* GetBaseAddr() const { return m_pBaseAddr; }
    void SetBaseAddr(void* addr) { m_pBaseAddr = addr; }
    UINT64 GetDataSize() const { return m_nDataSize; }
    void SetDataSize(UINT64 size) { m_nDataSize = size; }

    HRESULT IsTiff() const;
    HRESULT IsExifJpeg() const;
    HRESULT IsSA_Jfif() const;
    HRESULT IsJpeg() const;
    HRESULT IsBmp() const;
    HRESULT IsRaw() const;

    // The implementation for the data, created with new; the caller deletes it.
    HRESULT GetImgFmtInterface(CImgFormatImpl** impl) const;

    HRESULT GetPrimaryImageWidth(int* width) const;
    HRESULT GetPrimaryImageHeight(int* height) const;
    HRESULT GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                            const tagPLGIIP_GETIMAGE2PARAM* param) const;
    // Pixel rows in committed virtual memory (release with VirtualFree).
    HRESULT GetPrimaryImage(void** bits, CKemDecodeCallBack* callback);
    HRESULT GetSecondaryImagePtr(void** addr, int* size) const;
    HRESULT GetSecondaryImageWidth(int* width) const;
    HRESULT GetSecondaryImageHeight(int* height) const;
    HRESULT GetExifIFDPtr(void** addr) const;
    HRESULT GetTiffFormat(CTiffFormat& target) const;
    HRESULT GetColorDepth(int* depth) const;
    HRESULT GetExifVersion(DWORD* version) const;
    // A packed 24-bit DIB of at most width x height in GMEM_FIXED memory.
    HRESULT GetThumbnailImage(void** hglobal, int width, int height) const;

protected:
    void* m_pBaseAddr;
    UINT64 m_nDataSize;
};

// A CImgFormat on a file mapped whole into memory.
class TAGREAD2_API CImgFile : public CImgFormat {
public:
    CImgFile();
    CImgFile(const CImgFile& other);
    CImgFile& operator=(const CImgFile& other);
    virtual ~CImgFile();

    // mode 0 read only, 1 read and write, 2 read and write shared.
    HRESULT MapToMemory(const char* path, unsigned int mode);
    HRESULT UnMapMemory();

    // The writing half: a new picture from a bitmap with the tags of a
    // source, and the pending values written back. Both answer once the
    // file is in place (Save over the file that source maps included: the
    // source then maps the new file).
    // Threads: Save and Overwrite take one process-wide lock for the whole
    // build (the builders share their templates), so any thread may call
    // them at any time and builds run one after the other; ExpandRAWFormat
    // and the copies of tagwrite.h keep their state per call.
    static HRESULT Save(const char* path, DWORD type, const BITMAPINFOHEADER* header,
                        const void* bits, int quality, CImgFile* source);
    HRESULT Overwrite();

    CString m_strFileName;
    unsigned int m_nMapMode;
    HANDLE m_hFileMapping;
    CString m_strDelayFile;       // a finished file that replaces this one at the end
    DWORD m_dwWriteFlags;         // bit 0 date of shooting, bit 1 user comment
    EXIFDATETIME m_DateTimeOriginal;
    CString m_strUserComment;
    BOOL m_bUpdateFileTime;

protected:
    HRESULT DelayWrite();
    HRESULT UpdateFileTime();
};

// The heads of files that one thread is about to open one after another,
// read ahead on a thread of their own: opening, reading and closing each
// file (every one a request to the system) go on while the opening thread
// decodes the files before it. A reader of a file's head on the thread that
// made the read-ahead takes the bytes from here (TakeHead) instead of
// reading the file; heads are read in the order asked, at most kReadAhead
// ahead of the oldest not taken, and one passed over when a later one is
// taken is dropped. The object is made and destroyed on one thread; the
// destructor stops the reading thread and drops what was not taken.
class TAGREAD2_API CImgHeadReadAhead {
public:
    enum { kHeadBytes = 64 * 1024, kReadAhead = 32, kDecodeAhead = 4 };

    CImgHeadReadAhead();
    ~CImgHeadReadAhead();
    CImgHeadReadAhead(const CImgHeadReadAhead&) = delete;
    CImgHeadReadAhead& operator=(const CImgHeadReadAhead&) = delete;

    // Queues a file's head (its first kHeadBytes). With a thumbnail box, a
    // JPEG file whose head holds no embedded thumbnail is also read whole
    // and its picture decoded reduced for that box on the reading thread
    // (at most kDecodeAhead files ahead), for TakeReducedPicture.
    void Ask(const char* path, int thumbWidth = 0, int thumbHeight = 0);
    // Files asked for and not yet taken or dropped.
    int Waiting() const;

    // On a thread with a read-ahead: the head read for path (waiting for it
    // when it is still being read) and whether it holds the whole file.
    // FALSE when path was not asked for or could not be read, and on a
    // thread without a read-ahead.
    static BOOL TakeHead(const char* path, std::vector<BYTE>& head, BOOL* whole);
    // On that thread, after TakeHead of the file: the picture decoded ahead
    // for it at this reduction (a packed 24-bit DIB the caller owns), when
    // the bytes it was decoded from are data's. FALSE otherwise.
    static BOOL TakeReducedPicture(const void* data, UINT64 size, int reduction, HGLOBAL* dib);

private:
    struct State;
    State* m_p;
};

// TIFF structures: a TIFF file, the body of an Exif APP1 segment, a raw header.
class TAGREAD2_API CTiffFormat : public CImgFormatImpl {
public:
    typedef int (*TRACEPROC)(const CTiffFormat* tiff, IIF_EXIF::tagIFDE* entry,
                             const IIF_EXIF::KEYLIST& path, const void* context);

    CTiffFormat();
    CTiffFormat(const CTiffFormat& other);
    CTiffFormat& operator=(const CTiffFormat& other);
    virtual ~CTiffFormat();

    static HRESULT IsTiffHeader(const void* addr, UINT64 size);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);
    virtual HRESULT GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                    const tagPLGIIP_GETIMAGE2PARAM* param);
    HRESULT GetPrimaryImage(void** bits, CKemDecodeCallBack* callback);
    virtual HRESULT GetSecondaryImagePtr(void** addr, int* size);
    virtual HRESULT GetExifIFDPtr(void** addr);
    virtual HRESULT GetTiffFormat(CTiffFormat& target);
    virtual HRESULT GetColorDepth(int* depth);
    virtual HRESULT GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height);
    virtual HRESULT GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height);
    virtual HRESULT GetExifVersion(DWORD* version);

    BOOL IsIntel() const { return m_bIntel; }
    const IIF_EXIF::tagTIFFHEADER* GetTiffHeader() const
    {
        return (const IIF_EXIF::tagTIFFHEADER*)m_pBaseAddr;
    }
    UINT64 GetDataSize() const { return m_nDataSize; }
    // A 16- or 32-bit field of the data in host order.
    WORD ToHost16(WORD v) const { return m_bIntel ? v : (WORD)((v >> 8) | (v << 8)); }
    DWORD ToHost32(DWORD v) const { return m_bIntel ? v : __builtin_bswap32(v); }

    HRESULT GetIFDEAddr(const IIF_EXIF::tagIFDE** entry, IIF_EXIF::KEYPATH path) const;
    HRESULT GetIFDEDataAddr(void** addr, const IIF_EXIF::tagIFDE* entry) const;
    int GetEntryValueSize(const IIF_EXIF::tagIFDE* entry) const;
    int GetValueInteger(const IIF_EXIF::tagIFDE* entry) const;
    double GetValueFloat(const IIF_EXIF::tagIFDE* entry) const;
    const char* GetValueString(CString& out, const IIF_EXIF::tagIFDE* entry, BOOL quote) const;
    void SetValueString(const CString& text, const IIF_EXIF::tagIFDE* entry);
    // 0 when every entry was visited, 1 when the callback stopped the walk.
    int TraceIFD(TRACEPROC callback, const void* context) const;

protected:
    HRESULT GetIFDEAddrRecursive(const IIF_EXIF::tagIFDE** entry, DWORD ifd,
                                 IIF_EXIF::KEYPATH& path, int depth) const;
    int TraceIFDRecursive(TRACEPROC callback, const void* context, DWORD ifd,
                          IIF_EXIF::KEYLIST& path, std::deque<DWORD>& visited) const;
    // Where the maker note's IFD lies, from its pointer entry; 0 when its
    // header is not the maker's.
    DWORD MakerNoteIFD(const IIF_EXIF::tagIFDE* entry) const;
    // Address of the value of size bytes that the entry holds, inline or at
    // its offset; null when it leaves the data.
    const BYTE* ValueAddr(const IIF_EXIF::tagIFDE* entry, UINT64 size) const;
    bool InData(UINT64 offset, UINT64 length) const
    {
        return offset <= m_nDataSize && length <= m_nDataSize - offset;
    }
    // The IFD at offset: its entry count, 0 when it does not fit the data.
    bool IfdAt(DWORD offset, WORD* count) const;
    DWORD NextIfdOffset(DWORD ifd, WORD count) const;

    BOOL m_bIntel;

    friend class CRawFormat;
};

class TAGREAD2_API CJpegFormat : public CImgFormatImpl {
public:
    CJpegFormat();
    CJpegFormat(const CJpegFormat& other);
    CJpegFormat& operator=(const CJpegFormat& other);
    virtual ~CJpegFormat();

    static HRESULT IsJpeg(const void* addr, UINT64 size);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);
    virtual HRESULT GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                    const tagPLGIIP_GETIMAGE2PARAM* param);
    HRESULT GetPrimaryImage(void** bits, CKemDecodeCallBack* callback);
    virtual HRESULT GetColorDepth(int* depth);
    virtual HRESULT GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height);
    virtual HRESULT GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height);

    // The next marker at or after from; null at the end of the data.
    BYTE* GetNextMarkerAddr(void* from) const;
};

class TAGREAD2_API CExifJpegFormat : public CJpegFormat {
public:
    CExifJpegFormat();
    CExifJpegFormat(const CExifJpegFormat& other);
    CExifJpegFormat& operator=(const CExifJpegFormat& other);
    virtual ~CExifJpegFormat();

    static HRESULT IsExifJpegHeader(const void* addr, UINT64 size);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);
    virtual HRESULT GetSecondaryImagePtr(void** addr, int* size);
    virtual HRESULT GetExifIFDPtr(void** addr);
    virtual HRESULT GetTiffFormat(CTiffFormat& target);
    virtual HRESULT GetExifVersion(DWORD* version);

    void* GetTiffHeaderPtr() const { return m_pTiffHeader; }
    UINT64 GetTiffHeaderSize() const;

protected:
    void* m_pTiffHeader;
};

class TAGREAD2_API CJfifFormat : public CJpegFormat {
public:
    typedef std::stack<std::string, std::deque<std::string> > JFIFKEYPATH;

    CJfifFormat();
    CJfifFormat(const CJfifFormat& other);
    CJfifFormat& operator=(const CJfifFormat& other);
    virtual ~CJfifFormat();

    static HRESULT IsJfif(const void* addr, UINT64 size);
    static HRESULT IsSA_Jfif(const void* addr, UINT64 size);
    static const BYTE* GetMarkerPos(const BYTE* data, int size, WORD marker);

    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);

    // The text behind the last key of path in the camera text block (not
    // ended at the value's end), the identification text for an empty path,
    // null when absent. It points into the data.
    const char* GetJFIFInfo(JFIFKEYPATH path) const;

protected:
    static const char* GetJFIFInfo(const BYTE* data, int size, JFIFKEYPATH path);
    static const char* TraceJFIFInfo(const char* text, const char* end, JFIFKEYPATH path);
};

class TAGREAD2_API CRawFormat : public CTiffFormat {
public:
    CRawFormat();
    CRawFormat(const CRawFormat& other);
    CRawFormat& operator=(const CRawFormat& other);
    virtual ~CRawFormat();

    static HRESULT IsKRFHeader(const void* addr, UINT64 size);
    static HRESULT IsSARawHeader(const void* addr, UINT64 size);
    static HRESULT IsRawHeader(const void* addr, UINT64 size);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetTiffFormat(CTiffFormat& target);
    virtual HRESULT GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height);

    // The writing half: the 12-bit samples expanded into a 16-bit TIFF file.
    HRESULT ExpandRAWFormat(const char* path);
};

extern "C" {

// Releases the process's binding of the JPEG library.
TAGREAD2_API void ReleaseIJLWrapper();

// Nearest-neighbour scaling of bottom-up DIB rows (rows padded to 4 bytes).
// ResizeByNN makes a packed DIB in GMEM_FIXED memory: the scaled size when
// fit is nonzero, else the whole box with the picture centred.
TAGREAD2_API int ResizeByNN(HGLOBAL* out, int width, int height, int fit, int outBytes,
                            const void* src, int srcWidth, int srcHeight, int srcBytes);
TAGREAD2_API int ResizeByNN2(void* dst, int x0, int y0, int dstWidth, int dstHeight, int dstBytes,
                             const void* src, int srcWidth, int srcHeight, int srcBytes,
                             double factor);
TAGREAD2_API int ResizeByNN3(void* dst, int x0, int y0, int dstWidth, int dstHeight, int dstBytes,
                             const void* src, int srcWidth, int srcHeight, int srcBytes,
                             double colFactor, double rowFactor);

// Display names of tags, field types and IFDs, and value conversion.
TAGREAD2_API const char* GetIFDEString(CString& out, const char* ifdName, WORD tag);
TAGREAD2_API const char* GetTypeString(CString& out, WORD type);
TAGREAD2_API const char* GetIFDNameString(CString& out, const IIF_EXIF::KEYLIST& path);
TAGREAD2_API int GetEntryValueSize(WORD type, DWORD count);
TAGREAD2_API void SetValueString(const CString& text, WORD type, void* dst, BOOL intel);

// Files replaced whole: the bytes are written to a temporary file in the
// folder of path (named by prefix and GetTempFileName, returned in temp of
// MAX_PATH characters) and, for KemReplaceFileBytes, renamed over path. A
// failure (last error set) removes the temporary file and leaves path as it
// was. The temporary file is hidden until the caller renames it (who clears
// the attribute first); those of the prefix that a killed write left in the
// folder and that are ten minutes old are removed when the next one is made.
TAGREAD2_API BOOL KemTempFileBeside(const char* path, const char* prefix, char* temp);
TAGREAD2_API BOOL KemWriteTempBeside(const char* path, const char* prefix, const void* data,
                                     DWORD size, char* temp);
TAGREAD2_API BOOL KemReplaceFileBytes(const char* path, const char* prefix, const void* data,
                                      DWORD size);

} // extern "C"

#endif
