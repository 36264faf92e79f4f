// CJpegFormat: any JPEG stream, measured and decoded through the JPEG
// library; reduced decodes for thumbnails.
#include "tagread2_internal.h"
#include <vector>
#include <algorithm>

namespace {

// Pictures larger than this are refused rather than allocated.
const UINT64 kMaxPixels = 0x10000000;

bool FrameOk(const JPEG_CORE_PROPERTIES& p)
{
    return p.JPGWidth && p.JPGHeight && (UINT64)p.JPGWidth * p.JPGHeight <= kMaxPixels;
}

void Begin(CKemDecodeCallBack* cb, int w, int h)
{
    if (!cb)
        return;
    cb->m_nWidth = w;
    cb->m_nHeight = h;
    cb->m_nStep = 0;
    cb->m_nSteps = 1;
    cb->m_bSteps = 0;
    cb->OnBegin();
}

// The buffer read type that reduces by f (1, 2, 4 or 8).
int ReducedRead(int f)
{
    return f == 8 ? IJL_JBUFF_READONEEIGHTH : f == 4 ? IJL_JBUFF_READONEQUARTER : f == 2 ? IJL_JBUFF_READONEHALF
                                                                                         : IJL_JBUFF_READWHOLEIMAGE;
}

} // namespace

CJpegFormat::CJpegFormat() {}
CJpegFormat::CJpegFormat(const CJpegFormat& other) = default;
CJpegFormat& CJpegFormat::operator=(const CJpegFormat& other) = default;
CJpegFormat::~CJpegFormat() {}

HRESULT CJpegFormat::IsJpeg(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    const BYTE* b = (const BYTE*)addr;
    return !TooSmall(size, 4) && b[0] == 0xFF && b[1] == 0xD8 ? S_OK : S_FALSE;
}

HRESULT CJpegFormat::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

HRESULT CJpegFormat::SetImgFormat(void* addr, UINT64 size)
{
    m_pBaseAddr = addr;
    m_nDataSize = size;
    return S_OK;
}

// The frame of the stream from a parameter read: width, height, channels
// and colour; E_FAIL only without the library (an unreadable stream reads 0).
static HRESULT ReadFrame(const void* data, UINT64 size, JPEG_CORE_PROPERTIES* frame)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl)
        return E_FAIL;
    IjlSession s(ijl);
    s.ReadParams(data, size);
    *frame = s.props;
    return S_OK;
}

HRESULT CJpegFormat::GetPrimaryImageWidth(int* width)
{
    JPEG_CORE_PROPERTIES frame;
    if (!width || ReadFrame(m_pBaseAddr, m_nDataSize, &frame) != S_OK)
        return E_FAIL;
    *width = (int)frame.JPGWidth;
    return S_OK;
}

HRESULT CJpegFormat::GetPrimaryImageHeight(int* height)
{
    JPEG_CORE_PROPERTIES frame;
    if (!height || ReadFrame(m_pBaseAddr, m_nDataSize, &frame) != S_OK)
        return E_FAIL;
    *height = (int)frame.JPGHeight;
    return S_OK;
}

HRESULT CJpegFormat::GetColorDepth(int* depth)
{
    JPEG_CORE_PROPERTIES frame;
    if (!depth || ReadFrame(m_pBaseAddr, m_nDataSize, &frame) != S_OK)
        return E_FAIL;
    *depth = frame.JPGColor == IJL_G ? 40 : (int)frame.JPGChannels * 8;
    return S_OK;
}

// A stream that the library cannot read gives no bitmap and E_FAIL.
HRESULT CJpegFormat::GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                     const tagPLGIIP_GETIMAGE2PARAM* param)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || !bitmap)
        return E_FAIL;
    *bitmap = NULL;
    ImageRequest req = ReadImageRequest(param);
    IjlSession s(ijl);
    if (s.ReadParams(m_pBaseAddr, m_nDataSize) != IJL_OK || !FrameOk(s.props) ||
        (req.bitCount != 24 && req.bitCount != 32))
        return E_FAIL;
    // A reduced read is the frame divided and rounded up.
    int f = req.reduction;
    int W = ((int)s.props.JPGWidth + f - 1) / f, H = ((int)s.props.JPGHeight + f - 1) / f;
    void* bits;
    *bitmap = MakeDibSection(W, H, req.bitCount, &bits);
    if (!*bitmap)
        return E_FAIL;
    s.props.jprops.bUpsampleSmooth = 1;
    Begin(callback, W, H);
    int rc = s.ReadInto((BYTE*)bits, W, H, true, ReducedRead(f));
    if (callback)
        callback->OnEnd();
    if (rc != IJL_OK) {
        DeleteObject(*bitmap);
        *bitmap = NULL;
        return E_FAIL;
    }
    return FinishDecodedDib(bitmap, bits, W, H, req);
}

HRESULT CJpegFormat::GetPrimaryImage(void** bits, CKemDecodeCallBack* callback)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || !bits)
        return E_FAIL;
    IjlSession s(ijl);
    if (s.ReadParams(m_pBaseAddr, m_nDataSize) != IJL_OK || !FrameOk(s.props))
        return E_FAIL;
    int W = (int)s.props.JPGWidth, H = (int)s.props.JPGHeight;
    BYTE* buf = (BYTE*)VirtualAlloc(NULL, DibStride(W, 3) * H, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!buf)
        return E_FAIL;
    Begin(callback, W, H);
    int rc = s.ReadInto(buf, W, H, false, IJL_JBUFF_READWHOLEIMAGE);
    if (callback)
        callback->OnEnd();
    if (rc != IJL_OK) {
        VirtualFree(buf, 0, MEM_RELEASE);
        return E_FAIL;
    }
    *bits = buf;
    return S_OK;
}

// The largest reduction (1/2, 1/4, 1/8) whose width still covers the box.
static int ThumbnailReduction(int W, int width, int height)
{
    int f = 1;
    for (int d = 2; d <= 8; d *= 2) {
        if (W / d < width || W / d < height)
            break;
        f = d;
    }
    return f;
}

HRESULT ReducedJpegThumbnail(const void* data, UINT64 size, int width, int height, HGLOBAL* out, int* reduction,
                             std::vector<BYTE>* packed)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl || (!out && !packed))
        return E_FAIL;
    if (!packed)
        *out = NULL;
    IjlSession s(ijl);
    if (s.ReadParams(data, size) != IJL_OK || !FrameOk(s.props))
        return E_FAIL;
    s.props.jprops.bUpsampleSmooth = 1;
    int W = (int)s.props.JPGWidth, H = (int)s.props.JPGHeight, f = ThumbnailReduction(W, width, height);
    if (reduction)
        *reduction = f;
    int tw = std::max(1, W / f), th = std::max(1, H / f);
    BYTE* rows;
    HGLOBAL mem = NULL;
    if (packed) {
        packed->assign(PackedDibBytes(tw, th), 0);
        rows = MakePackedDibIn(packed->data(), tw, th);
    } else if (!(mem = MakePackedDib(tw, th, &rows))) {
        return E_FAIL;
    }
    if (s.ReadInto(rows, tw, th, true, ReducedRead(f)) != IJL_OK) {
        if (mem)
            GlobalFree(mem);
        if (packed)
            packed->clear();
        return E_FAIL;
    }
    if (!packed)
        *out = mem;
    return S_OK;
}

// A picture the thread's read-ahead decoded from these very bytes at the
// same reduction is taken instead of decoding it again.
HRESULT CJpegFormat::GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height)
{
    if (!hglobal)
        return E_FAIL;
    JPEG_CORE_PROPERTIES frame;
    HGLOBAL mem = NULL;
    if (ReadFrame(m_pBaseAddr, m_nDataSize, &frame) == S_OK && FrameOk(frame) &&
        CImgHeadReadAhead::TakeReducedPicture(m_pBaseAddr, m_nDataSize,
                                              ThumbnailReduction((int)frame.JPGWidth, width, height), &mem)) {
        *hglobal = mem;
        return S_OK;
    }
    if (ReducedJpegThumbnail(m_pBaseAddr, m_nDataSize, width, height, &mem, NULL) != S_OK)
        return E_FAIL;
    *hglobal = mem;
    return S_OK;
}

HRESULT DecodeJpegToPackedDib(const void* data, UINT64 size, HGLOBAL* out, int* width, int* height)
{
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl)
        return E_FAIL;
    IjlSession s(ijl);
    if (s.ReadParams(data, size) != IJL_OK || !FrameOk(s.props))
        return E_FAIL;
    int W = (int)s.props.JPGWidth, H = (int)s.props.JPGHeight;
    BYTE* rows;
    HGLOBAL mem = MakePackedDib(W, H, &rows);
    if (!mem)
        return E_FAIL;
    if (s.ReadInto(rows, W, H, true, IJL_JBUFF_READWHOLEIMAGE) != IJL_OK) {
        GlobalFree(mem);
        return E_FAIL;
    }
    *out = mem;
    *width = W;
    *height = H;
    return S_OK;
}

// The embedded picture fitted into the box (reduced when it is larger
// either way), unless it is smaller than the box both ways (the caller then
// falls back to the main picture). It is decoded into this thread's scratch
// rows and only the fitted picture is allocated: a full-size block freed
// after each thumbnail leaves a hole that the smaller thumbnails a catalogue
// keeps fill, and the splinters left over are searched by every later
// allocation of the process heap.
HRESULT EmbeddedJpegThumbnail(CImgFormatImpl* impl, void** hglobal, int width, int height)
{
    void* addr;
    int size;
    if (!hglobal || impl->GetSecondaryImagePtr(&addr, &size) != S_OK || size <= 0)
        return E_FAIL;
    JPEG_CORE_PROPERTIES frame;
    if (ReadFrame(addr, (UINT64)size, &frame) != S_OK ||
        ((int)frame.JPGWidth < width && (int)frame.JPGHeight < height))
        return E_FAIL;
    CIjlWrapper* ijl = GetIJLWrapper();
    if (!ijl)
        return E_FAIL;
    IjlSession s(ijl);
    if (s.ReadParams(addr, (UINT64)size) != IJL_OK || !FrameOk(s.props))
        return E_FAIL;
    int W = (int)s.props.JPGWidth, H = (int)s.props.JPGHeight;
    size_t stride = DibStride(W, 3), bytes = stride * (size_t)H;
    thread_local std::vector<BYTE> scratch;
    // Only pixels are read from the scratch rows (their padding is never
    // copied), so they are not cleared for each picture.
    if (scratch.size() < bytes)
        scratch.resize(bytes);
    HGLOBAL mem = NULL;
    if (s.ReadInto(scratch.data(), W, H, true, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK) {
        if (W > width || H > height) {
            ResizeByNN(&mem, width, height, 1, 3, scratch.data(), W, H, 3);
        } else {
            BYTE* rows;
            if ((mem = MakePackedDib(W, H, &rows)) != NULL)
                for (int y = 0; y < H; y++)
                    memcpy(rows + stride * y, scratch.data() + stride * y, (size_t)W * 3);
        }
    }
    // A large embedded picture's rows are not kept for the next one.
    if (scratch.capacity() > (1u << 20))
        std::vector<BYTE>().swap(scratch);
    if (!mem)
        return E_FAIL;
    *hglobal = mem;
    return S_OK;
}

HRESULT CJpegFormat::GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height)
{
    return EmbeddedJpegThumbnail(this, hglobal, width, height);
}

BYTE* CJpegFormat::GetNextMarkerAddr(void* from) const
{
    const BYTE* base = (const BYTE*)m_pBaseAddr;
    const BYTE* p = (const BYTE*)from;
    if (!base || p < base || (UINT64)(p - base) >= m_nDataSize)
        return NULL;
    const BYTE* end = base + m_nDataSize;
    while (p < end) {
        if (*p == 0xFF) {
            if (p + 1 == end || p[1] != 0)
                return const_cast<BYTE*>(p);
            p += 2;
            continue;
        }
        p++;
    }
    return NULL;
}
