// Private declarations shared by the files of tagread2.
#ifndef TAGREAD2_INTERNAL_H
#define TAGREAD2_INTERNAL_H

#define TAGREAD2_BUILD
#include <tagread2.h>
#include <ijl15.h>
#include <string.h>
#include <initializer_list>

// A key path from its keys, bottom first.
inline IIF_EXIF::KEYPATH MakePath(std::initializer_list<DWORD> keys)
{
    IIF_EXIF::KEYPATH path;
    for (DWORD k : keys)
        path.push(k);
    return path;
}

// Byte readers for data at any alignment.
inline WORD Get16(const void* p, BOOL intel)
{
    const BYTE* b = (const BYTE*)p;
    return intel ? (WORD)(b[0] | (b[1] << 8)) : (WORD)((b[0] << 8) | b[1]);
}

inline DWORD Get32(const void* p, BOOL intel)
{
    const BYTE* b = (const BYTE*)p;
    return intel ? (DWORD)b[0] | ((DWORD)b[1] << 8) | ((DWORD)b[2] << 16) | ((DWORD)b[3] << 24)
                 : ((DWORD)b[0] << 24) | ((DWORD)b[1] << 16) | ((DWORD)b[2] << 8) | (DWORD)b[3];
}

inline void Put16(void* p, WORD v, BOOL intel)
{
    BYTE* b = (BYTE*)p;
    if (intel) { b[0] = (BYTE)v; b[1] = (BYTE)(v >> 8); }
    else { b[0] = (BYTE)(v >> 8); b[1] = (BYTE)v; }
}

inline void Put32(void* p, DWORD v, BOOL intel)
{
    BYTE* b = (BYTE*)p;
    if (intel) { b[0] = (BYTE)v; b[1] = (BYTE)(v >> 8); b[2] = (BYTE)(v >> 16); b[3] = (BYTE)(v >> 24); }
    else { b[0] = (BYTE)(v >> 24); b[1] = (BYTE)(v >> 16); b[2] = (BYTE)(v >> 8); b[3] = (BYTE)v; }
}

inline WORD GetBE16(const BYTE* p) { return (WORD)((p[0] << 8) | p[1]); }

// A minimum size is tested only when the size fits 32 bits.
inline bool TooSmall(UINT64 size, UINT64 minimum)
{
    return (size >> 32) == 0 && size < minimum;
}

// Row stride of a DIB: width x bytes a pixel raised to a multiple of 4.
inline size_t DibStride(int width, int bytes)
{
    return ((size_t)width * bytes + 3) & ~(size_t)3;
}

// What a get-image request asks.
struct ImageRequest {
    int bitCount;       // the value goes into the bitmap header unchanged
    int rotation;       // 0 to 3; anything else counts as 0
    bool clearAlpha;
    int reduction = 1;  // 1, 2, 4 or 8: how far a JPEG may come reduced in the decoder
};
ImageRequest ReadImageRequest(const tagPLGIIP_GETIMAGE2PARAM* param);

// A bottom-up DIB section of width x height; null when it cannot be made.
HBITMAP MakeDibSection(int width, int height, int bitCount, void** bits);

// A packed 24-bit DIB in fixed zero-initialised global memory, or in
// PackedDibBytes zeroed bytes of the caller's; the rows' address.
HGLOBAL MakePackedDib(int width, int height, BYTE** rows);
BYTE* MakePackedDibIn(void* zeroed, int width, int height);
inline size_t PackedDibBytes(int width, int height)
{
    return sizeof(BITMAPINFOHEADER) + DibStride(width, 3) * (size_t)height;
}
// A JPEG stream's picture reduced in the decoder as far as it still covers
// width x height both ways (1/2, 1/4, 1/8), as a packed bottom-up 24-bit
// DIB; the reduction used in *reduction when given.
// With packed, the DIB is made there instead (out is left alone).
HRESULT ReducedJpegThumbnail(const void* data, UINT64 size, int width, int height, HGLOBAL* out, int* reduction,
                             std::vector<BYTE>* packed = NULL);

// Finishes a decoded picture: bits holds width x height 3-byte pixels in
// rows padded to 4 bytes inside a DIB section of the request's bit count.
// Turns and widens it as asked; the result replaces *bitmap.
HRESULT FinishDecodedDib(HBITMAP* bitmap, void* bits, int width, int height,
                         const ImageRequest& request);

// Pixel routines on bottom-up DIB rows.
int RotateDIBBits90(void* dst, int dstBytes, int dstWidth, int dstHeight,
                    const void* src, int srcBytes, int code);
int RotateDIBBits180(void* bits, int bytes, int width, int height);
void ExpandDIBBits24To32(void* bits, int width, int height);
int ClearDIBAlpha(void* bits, int width, int height);

// The registry switch that passes faults of the format layer on.
BOOL GetThrowExceptions();

// The process's binding of the JPEG library.
class CIjlWrapper {
public:
    CIjlWrapper();
    virtual ~CIjlWrapper();

    bool IsLoaded() const { return m_hModule != NULL; }
    int Init(JPEG_CORE_PROPERTIES* props) { return m_pfnInit(props); }
    int Read(JPEG_CORE_PROPERTIES* props, int ioType) { return m_pfnRead(props, ioType); }
    int Write(JPEG_CORE_PROPERTIES* props, int ioType) { return m_pfnWrite(props, ioType); }
    int Free(JPEG_CORE_PROPERTIES* props) { return m_pfnFree(props); }
    HRESULT EncodeDIB(void* out, DWORD outSize, int width, int height, int quality,
                      const void* rows, int bitCount);

private:
    HMODULE m_hModule;
    PFN_ijlInit m_pfnInit;
    PFN_ijlRead m_pfnRead;
    PFN_ijlWrite m_pfnWrite;
    PFN_ijlFree m_pfnFree;
};

CIjlWrapper* GetIJLWrapper();

// One library record for the length of a call: Init on creation, Free on
// every way out.
class IjlSession {
public:
    explicit IjlSession(CIjlWrapper* ijl) : m_ijl(ijl)
    {
        memset(&props, 0, sizeof(props));
        m_ijl->Init(&props);
    }
    ~IjlSession() { m_ijl->Free(&props); }
    // The parameter read of a stream in memory.
    int ReadParams(const void* data, UINT64 size);
    // A whole or reduced read into 3-channel BGR rows.
    int ReadInto(BYTE* rows, int width, int height, bool bottomUp, int ioType);

    JPEG_CORE_PROPERTIES props;

private:
    CIjlWrapper* m_ijl;
};

// Decodes a whole JPEG stream into a packed 24-bit DIB; E_FAIL without the
// library or a readable frame.
HRESULT DecodeJpegToPackedDib(const void* data, UINT64 size, HGLOBAL* out, int* width, int* height);

// Slot 10 of the JPEG and TIFF classes: the stream of the object's slot 5.
HRESULT EmbeddedJpegThumbnail(CImgFormatImpl* impl, void** hglobal, int width, int height);

// Windows bitmap files.
class CBmpFormat : public CImgFormatImpl {
public:
    static HRESULT IsBmpHeader(const void* addr, UINT64 size);

    virtual HRESULT SetImgFormat(const CImgFormat& format);
    virtual HRESULT SetImgFormat(void* addr, UINT64 size);
    virtual HRESULT GetPrimaryImageWidth(int* width);
    virtual HRESULT GetPrimaryImageHeight(int* height);
    virtual HRESULT GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                    const tagPLGIIP_GETIMAGE2PARAM* param);
    virtual HRESULT GetColorDepth(int* depth);
    virtual HRESULT GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height);

    // Converts the file's rows into bottom-up rows of dstBytes (3 or 4).
    HRESULT CopyBits(void* dst, int dstBytes) const;

private:
    int Width() const;
    int Height() const;
    int BitCount() const;
    const BYTE* Rows(size_t* stride) const;
};

#endif
