// The framework's free functions that reach pictures, movies and sounds
// through the media import plug-ins: linked sounds, thumbnails and whole
// pictures, turned upright by their Exif orientation.
#include "media_open.h"
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include "../core/resources.h"
#include <kemgloss.h>
#include <plghub1.h>
#include <tagread2.h>
#include <string.h>

namespace {

const PLG_EXIFTAGID kTagOrientation = (PLG_EXIFTAGID)274;
const PLG_EXIFTAGID kTagDateTimeOriginal = (PLG_EXIFTAGID)36867;

// A supervisor reference with initialised managers for one call.
class MediaImport {
public:
    MediaImport() : m_super(CPlgSupervisor::GetInstance())
    {
        m_super->InitPluginManager();
        m_mgr = m_super->GetMediaImportPlgMgrPtr(INFINITE);
    }
    ~MediaImport() { m_super->Release(); }
    CMediaImportPlgMgr* operator->() const { return m_mgr; }
    explicit operator bool() const { return m_mgr != nullptr; }

private:
    CPlgSupervisor* m_super;
    CMediaImportPlgMgr* m_mgr;
};

// A BITMAPINFO with room for a colour table, for plug-ins to fill.
struct HeaderBuffer {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
    BITMAPINFO* info() { return (BITMAPINFO*)this; }
};

DWORD RowBytes(LONG width, WORD bitCount)
{
    return (DWORD)((((DWORD)width * bitCount) + 31) / 32 * 4);
}

LONG Abs(LONG v)
{
    return v < 0 ? -v : v;
}

int Orientation(CMediaImportPlgMgr* mgr, void* image)
{
    PLGIIP_EXIFINFO exif = {};
    if (!mgr->GetExifInfo(image, kTagOrientation, &exif))
        return 1;
    return exif.dwType == 3 ? exif.value.w[0] : (int)exif.value.dw[0];
}

// Orientations 2-8 need turning, mirroring or both; 5-8 exchange width
// and height.
bool Turns(int orientation)
{
    return orientation >= 2 && orientation <= 8;
}

bool Sideways(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

// Pixels of 24 or 32 bits can be turned; others are kept as they are.
bool CanTurn(const BITMAPINFOHEADER& h)
{
    return (h.biBitCount == 24 || h.biBitCount == 32) && h.biWidth > 0 && h.biHeight != 0;
}

// The header of the turned picture.
BITMAPINFOHEADER TurnedHeader(const BITMAPINFOHEADER& source, int orientation)
{
    BITMAPINFOHEADER h = source;
    h.biSize = sizeof h;
    h.biCompression = BI_RGB;
    h.biClrUsed = 0;
    if (Sideways(orientation)) {
        h.biWidth = Abs(source.biHeight);
        h.biHeight = source.biHeight < 0 ? -source.biWidth : source.biWidth;
    }
    h.biSizeImage = RowBytes(h.biWidth, h.biBitCount) * (DWORD)Abs(h.biHeight);
    return h;
}

// A DIB section of `header` filled from `bits` (turned by orientation).
HBITMAP DibFrom(const BITMAPINFOHEADER& source, const void* bits, int orientation)
{
    if (!bits || source.biWidth <= 0 || source.biHeight == 0)
        return nullptr;
    if (!CanTurn(source))
        orientation = 1;
    BITMAPINFOHEADER h = TurnedHeader(source, orientation);
    BITMAPINFO info = {};
    info.bmiHeader = h;
    void* out = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &out, nullptr, 0);
    if (!dib || !out) {
        if (dib)
            DeleteObject(dib);
        return nullptr;
    }
    KemRotateBits((BYTE*)out, &h, (BYTE*)bits, orientation);
    return dib;
}

// A DIB section turned upright by orientation; the given one is deleted.
// A bitmap that is not a DIB section of 24 or 32 bits is returned as it is.
HBITMAP TurnDib(HBITMAP bitmap, int orientation)
{
    DIBSECTION section = {};
    if (GetObjectA(bitmap, sizeof section, &section) != (int)sizeof section || !section.dsBm.bmBits ||
        section.dsBmih.biCompression != BI_RGB)
        return bitmap;
    HBITMAP turned = DibFrom(section.dsBmih, section.dsBm.bmBits, orientation);
    if (!turned)
        return bitmap;
    DeleteObject(bitmap);
    return turned;
}

// A new packed DIB (fixed global memory) turned by orientation; the given
// block is freed. Blocks that cannot be turned are returned unchanged.
HGLOBAL TurnPacked(HGLOBAL packed, int orientation)
{
    if (!packed || !Turns(orientation))
        return packed;
    SIZE_T size = GlobalSize(packed);
    auto* source = (const BITMAPINFOHEADER*)GlobalLock(packed);
    if (!source)
        return packed;
    HGLOBAL result = packed;
    DWORD pixels = RowBytes(source->biWidth, source->biBitCount) * (DWORD)Abs(source->biHeight);
    if (size >= sizeof(BITMAPINFOHEADER) && source->biSize >= sizeof(BITMAPINFOHEADER) && CanTurn(*source) &&
        source->biCompression == BI_RGB && source->biClrUsed == 0 && size - source->biSize >= pixels) {
        BITMAPINFOHEADER h = TurnedHeader(*source, orientation);
        if (HGLOBAL turned = GlobalAlloc(GMEM_FIXED, sizeof h + h.biSizeImage)) {
            auto* out = (BYTE*)turned;
            memcpy(out, &h, sizeof h);
            KemRotateBits(out + sizeof h, &h, (BYTE*)source + source->biSize, orientation);
            result = turned;
        }
    }
    GlobalUnlock(packed);
    if (result != packed)
        GlobalFree(packed);
    return result;
}

// A file's thumbnail, or with `path` null that of `size` bytes at `data`.
HBITMAP Thumbnail(const char* path, const BYTE* data, DWORD bytes, CString* date, CSize size, DWORD fast)
{
    if (path ? !*path : (!data || !bytes))
        return nullptr;
    MediaImport mgr;
    if (!mgr)
        return nullptr;
    HBITMAP result = nullptr;
    DWORD kind = mgr->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, path, data, bytes);
    if (kind == PLGMEDIA_IMAGE) {
        void* image = mgr->OpenImage(path, data, bytes);
        if (!image)
            return nullptr;
        result = kemmedia::PictureThumbnail(mgr.operator->(), image, date, size, fast);
        mgr->CloseImage(image);
    } else if (kind == PLGMEDIA_MOVIE) {
        void* movie = mgr->OpenMovie(path, data, bytes);
        if (!movie)
            return nullptr;
        result = kemmedia::MovieThumbnail(mgr.operator->(), movie, date, size, fast);
        mgr->CloseMovie(movie);
    }
    return result;
}

// The progress of a raw development: the range is set on the first call.
int CALLBACK DevelopProgress(int done, int total, LONG_PTR user)
{
    auto* dlg = (CKemProgressDlg*)user;
    if (done == 0) {
        dlg->SetRange(0, total);
        dlg->SetPos(0);
    } else {
        dlg->SetPos(done);
    }
    return dlg->CheckCancelButton();
}

HBITMAP MovieFrame(CMediaImportPlgMgr* mgr, void* movie, BOOL bits32)
{
    HeaderBuffer header = {};
    void* bits = nullptr;
    if (!mgr->GetMovieSnapshotImage(movie, PLGPOS_FRAME, 0, header.info(), &bits) || !bits)
        return nullptr;
    const BITMAPINFOHEADER& h = header.header;
    if (h.biWidth <= 0 || h.biHeight == 0)
        return nullptr;
    if (!(bits32 && h.biBitCount == 24))
        return DibFrom(h, bits, 1);
    BITMAPINFO info = {};
    info.bmiHeader = h;
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    void* out = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &out, nullptr, 0);
    if (!dib || !out)
        return dib;
    DWORD sourceRow = RowBytes(h.biWidth, 24);
    for (LONG y = 0; y < Abs(h.biHeight); ++y) {
        const BYTE* s = (const BYTE*)bits + y * sourceRow;
        BYTE* d = (BYTE*)out + y * h.biWidth * 4;
        for (LONG x = 0; x < h.biWidth; ++x, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0;
        }
    }
    return dib;
}

// The path without the extension of its last component.
CString WithoutExtension(const char* path)
{
    CString text = path;
    int slash = text.ReverseFind('\\');
    int dot = text.ReverseFind('.');
    return dot > slash ? text.Left(dot) : text;
}

}  // namespace

namespace kemmedia {

HBITMAP PictureThumbnail(CMediaImportPlgMgr* mgr, void* image, CString* date, CSize size, DWORD fast)
{
    HBITMAP result = nullptr;
    int orientation = Orientation(mgr, image);
    int cx = size.cx, cy = size.cy;
    if (Sideways(orientation))
        std::swap(cx, cy);
    if (fast) {
        result = (HBITMAP)TurnPacked(mgr->GetImageThumbnailFast(image, cx, cy), orientation);
    } else {
        HeaderBuffer header = {};
        void* bits = nullptr;
        if (mgr->GetThumbnail(image, cx, cy, 2, header.info(), &bits))
            result = DibFrom(header.header, bits, orientation);
    }
    if (date) {
        PLGIIP_EXIFINFO exif = {};
        if (mgr->GetExifInfo(image, kTagDateTimeOriginal, &exif) && exif.value.psz)
            *date = CString(exif.value.psz, (int)strnlen(exif.value.psz, 64));
    }
    return result;
}

HBITMAP MovieThumbnail(CMediaImportPlgMgr* mgr, void* movie, CString* date, CSize size, DWORD fast)
{
    HBITMAP result = nullptr;
    if (fast) {
        result = (HBITMAP)mgr->GetMovieThumbnailFast(movie, size.cx, size.cy);
    } else {
        HeaderBuffer header = {};
        void* bits = nullptr;
        if (mgr->GetThumbnail(movie, size.cx, size.cy, header.info(), &bits))
            result = DibFrom(header.header, bits, 1);
    }
    if (date) {
        PLGMIP_MOVIEINFO info = {};
        if (mgr->GetMovieInfo(movie, &info) && info.lpszCreationDate)
            *date = CString(info.lpszCreationDate, (int)strnlen(info.lpszCreationDate, 64));
    }
    return result;
}

}  // namespace kemmedia

HBITMAP KemFrwBlockThumbnail(const void* data, DWORD size, CSize box)
{
    return Thumbnail(nullptr, (const BYTE*)data, size, nullptr, box, 0);
}

// The stored pixel (x, y) shown at (x, y) of the upright picture, for a
// picture stored `width` x `height` (both counted from the top left).
static void StoredPixel(int orientation, LONG width, LONG height, LONG x, LONG y, LONG* sx, LONG* sy)
{
    switch (orientation) {
    case 2: *sx = width - 1 - x; *sy = y; break;                 // mirrored left to right
    case 3: *sx = width - 1 - x; *sy = height - 1 - y; break;    // half turn
    case 4: *sx = x; *sy = height - 1 - y; break;                // mirrored top to bottom
    case 5: *sx = y; *sy = x; break;                             // mirrored, quarter turn left
    case 6: *sx = y; *sy = height - 1 - x; break;                // quarter turn right
    case 7: *sx = width - 1 - y; *sy = height - 1 - x; break;    // mirrored, quarter turn right
    case 8: *sx = width - 1 - y; *sy = x; break;                 // quarter turn left
    default: *sx = x; *sy = y; break;
    }
}

BOOL KemRotateBits(BYTE* destination, BITMAPINFOHEADER* header, BYTE* source, int orientation)
{
    // `header` describes the upright result; the source has the same pixel
    // size and row order (bottom-up for a positive height), with width and
    // height exchanged for 5-8.
    LONG width = header->biWidth, height = Abs(header->biHeight);
    int step = header->biBitCount / 8;
    DWORD destRow = RowBytes(width, header->biBitCount);
    if (!Turns(orientation) || step < 1 || width <= 0 || height <= 0) {
        memcpy(destination, source, (size_t)destRow * height);
        return TRUE;
    }
    bool bottomUp = header->biHeight > 0;
    LONG sourceWidth = Sideways(orientation) ? height : width;
    LONG sourceHeight = Sideways(orientation) ? width : height;
    ptrdiff_t sourceRow = (ptrdiff_t)RowBytes(sourceWidth, header->biBitCount);
    // The address of a stored pixel is linear in the upright x and y: find
    // the first one and the steps for x + 1 and y + 1.
    auto address = [&](LONG x, LONG y) {
        LONG sx, sy;
        StoredPixel(orientation, sourceWidth, sourceHeight, x, y, &sx, &sy);
        LONG row = bottomUp ? sourceHeight - 1 - sy : sy;
        return (ptrdiff_t)row * sourceRow + (ptrdiff_t)sx * step;
    };
    ptrdiff_t origin = address(0, 0);
    ptrdiff_t stepX = address(1, 0) - origin, stepY = address(0, 1) - origin;
    for (LONG y = 0; y < height; ++y) {
        BYTE* d = destination + (size_t)(bottomUp ? height - 1 - y : y) * destRow;
        const BYTE* s = source + origin + y * stepY;
        if (step == 3) {
            for (LONG x = 0; x < width; ++x, d += 3, s += stepX) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        } else {
            for (LONG x = 0; x < width; ++x, d += step, s += stepX)
                memcpy(d, s, step);
        }
    }
    return TRUE;
}

HBITMAP KemGetThumbnail(const CString& path, CSize size, DWORD fast)
{
    return Thumbnail(path, nullptr, 0, nullptr, size, fast);
}

HBITMAP KemGetThumbnailAndCreatedDate(const CString& path, CString& date, CSize size, DWORD fast)
{
    return Thumbnail(path, nullptr, 0, &date, size, fast);
}

namespace {

// The frame size of a JPEG file from its head; false for anything else or
// a frame header further in.
bool JpegFrameSize(const CString& path, CSize* size)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    static const DWORD kHead = 128 * 1024;
    BYTE* head = new BYTE[kHead];
    DWORD got = 0;
    bool ok = ReadFile(file, head, kHead, &got, nullptr) && got >= 4;
    CloseHandle(file);
    int width = 0, height = 0;
    if (ok && CJpegFormat::IsJpeg(head, got) == S_OK) {
        CJpegFormat jpeg;
        jpeg.SetImgFormat(head, got);
        ok = jpeg.GetPrimaryImageWidth(&width) == S_OK && jpeg.GetPrimaryImageHeight(&height) == S_OK &&
             width > 0 && height > 0;
    } else {
        ok = false;
    }
    delete[] head;
    if (ok)
        *size = CSize(width, height);
    return ok;
}

// What a caller that shows the picture asks of the decode.
struct ShowRequest {
    double zoom;
    CSize fit;
    CSize full;
    int reduction;
};

// Where the development of a camera raw file reports when no window shows
// it (the caller's callback, called on the decoding thread).
struct DevelopReport {
    int(CALLBACK* progress)(int done, int total, LONG_PTR user);
    LONG_PTR user;
};

// The reduction the picture came at: the decoder may have given it whole.
void Measure(HBITMAP result, ShowRequest* show)
{
    BITMAP bm = {};
    GetObjectA(result, sizeof bm, &bm);
    CSize got(bm.bmWidth, Abs(bm.bmHeight));
    show->reduction = 1;
    if (show->full.cx <= 0 || show->full.cy <= 0 || got == show->full) {
        show->full = got;
        return;
    }
    for (int s : {2, 4, 8})
        if ((show->full.cx + s - 1) / s == got.cx && (show->full.cy + s - 1) / s == got.cy)
            show->reduction = s;
    if (show->reduction == 1)
        show->full = got;   // not the frame it claimed: shown as it came
}

HBITMAP GetImage(const CString& path, BOOL asStored, BOOL bits32, CWnd* progressOwner, BOOL clearFourthByte,
                 ShowRequest* show, const DevelopReport* report = nullptr)
{
    if (path.IsEmpty())
        return nullptr;
    MediaImport mgr;
    if (!mgr)
        return nullptr;
    DWORD kind = mgr->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, path, nullptr, 0);
    if (kind == PLGMEDIA_MOVIE) {
        void* movie = mgr->OpenMovie(path, nullptr, 0);
        if (!movie)
            return nullptr;
        HBITMAP frame = MovieFrame(mgr.operator->(), movie, bits32);
        mgr->CloseMovie(movie);
        if (show && frame)
            Measure(frame, show);
        return frame;
    }
    if (kind != PLGMEDIA_IMAGE)
        return nullptr;
    void* image = mgr->OpenImage(path, nullptr, 0);
    if (!image)
        return nullptr;
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    bool raw = mgr->GetImageFormatInfo(image, &format) && format.lpszTypeName &&
               lstrcmpiA(format.lpszTypeName, "KRF") == 0;
    int orientation = Orientation(mgr.operator->(), image);

    CKemProgressDlg* progress = nullptr;
    if (progressOwner && raw) {
        progress = new CKemProgressDlg;
        if (progress->Create(progressOwner)) {
            CString status;
            KemGetString(10138, status);
            progress->SetStatus(status);
            progress->ShowWindow(SW_SHOW);
        } else {
            delete progress;
            progress = nullptr;
        }
    }
    PLGIIP_GETIMAGE2PARAM param = {};
    param.dwSize = sizeof param;
    param.pfnProgress = progress ? DevelopProgress : nullptr;
    param.lUser = (LONG_PTR)progress;
    if (!progress && raw && report && report->progress) {
        param.pfnProgress = report->progress;
        param.lUser = report->user;
    }
    param.dwBitCount = bits32 ? 32 : 24;
    // The decoder turns by quarter turns; a mirrored picture is turned
    // here once decoded.
    bool mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    if (!asStored)
        param.dwRotation = orientation == 3 ? 2 : orientation == 6 ? 3 : orientation == 8 ? 1 : 0;
    param.dwFlags = clearFourthByte ? PLGIIP_GETIMAGE2_CLEARALPHA : 0;
    CSize frame;
    if (show && !raw && JpegFrameSize(path, &frame)) {
        show->full = Sideways(orientation) && !asStored ? CSize(frame.cy, frame.cx) : frame;
        int reduction = KemReductionToCover(show->full, KemShownSize(show->full, show->zoom, show->fit, nullptr));
        if (reduction > 1) {
            param.dwFlags |= PLGIIP_GETIMAGE2_REDUCE;
            param.dwReserved = (DWORD)reduction;
        }
    }
    HBITMAP result = mgr->GetImage2(image, &param);
    if (result && !asStored && mirrored)
        result = TurnDib(result, orientation);
    if (show && result)
        Measure(result, show);
    if (progress) {
        BOOL cancelled = progress->CheckCancelButton();
        progress->DestroyWindow();
        delete progress;
        if (cancelled) {
            if (result)
                DeleteObject(result);
            result = nullptr;
        }
        mgr->CloseImage(image);
        if (cancelled)
            SetLastError(ERROR_CANCELLED);
        return result;
    }
    mgr->CloseImage(image);
    return result;
}

}  // namespace

HBITMAP KemGetImage(const CString& path, BOOL asStored, BOOL bits32, CWnd* progressOwner, BOOL clearFourthByte)
{
    return GetImage(path, asStored, bits32, progressOwner, clearFourthByte, nullptr);
}

namespace {
HBITMAP ImageToShow(const CString& path, BOOL bits32, CWnd* progressOwner, const DevelopReport* report, double zoom,
                    CSize fit, CSize* full, int* reduction)
{
    ShowRequest show = {zoom, fit, CSize(), 1};
    HBITMAP result = GetImage(path, FALSE, bits32, progressOwner, FALSE, &show, report);
    if (full)
        *full = result ? show.full : CSize();
    if (reduction)
        *reduction = result ? show.reduction : 1;
    return result;
}
}  // namespace

HBITMAP KemGetImageToShow(const CString& path, BOOL bits32, CWnd* progressOwner, double zoom, CSize fit, CSize* full,
                          int* reduction)
{
    return ImageToShow(path, bits32, progressOwner, nullptr, zoom, fit, full, reduction);
}

HBITMAP KemGetImageToShowReporting(const CString& path, BOOL bits32,
                                   int(CALLBACK* progress)(int done, int total, LONG_PTR user), LONG_PTR user,
                                   double zoom, CSize fit, CSize* full, int* reduction)
{
    DevelopReport report = {progress, user};
    return ImageToShow(path, bits32, nullptr, &report, zoom, fit, full, reduction);
}

int KemReductionToCover(CSize full, CSize shown)
{
    for (int s : {8, 4, 2})
        if ((full.cx + s - 1) / s >= shown.cx && (full.cy + s - 1) / s >= shown.cy)
            return s;
    return 1;
}

CSize KemShownSize(CSize full, double zoom, CSize fit, double* used)
{
    if (zoom <= 0.0) {
        zoom = 0.0;
        if (full.cx > 0 && full.cy > 0) {
            double zx = fit.cx * 100.0 / full.cx, zy = fit.cy * 100.0 / full.cy;
            zoom = zx < zy ? zx : zy;
        }
    }
    if (used)
        *used = zoom;
    return CSize((int)(full.cx * zoom * 0.01), (int)(full.cy * zoom * 0.01));
}

BOOL KemImageHasLinkSound(const char* imagePath)
{
    if (!imagePath || !*imagePath)
        return FALSE;
    // The cheap test first: most pictures have no sound beside them.
    CString sound = WithoutExtension(imagePath) + ".wav";
    if (GetFileAttributesA(sound) == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    MediaImport mgr;
    if (!mgr || mgr->IsSupported(PLGMEDIA_IMAGE, imagePath, nullptr, 0) != PLGMEDIA_IMAGE)
        return FALSE;
    return mgr->IsSupported(PLGMEDIA_SOUND, sound, nullptr, 0) == PLGMEDIA_SOUND;
}

BOOL KemIsLinkSound(const char* soundPath)
{
    if (!soundPath || !*soundPath)
        return FALSE;
    MediaImport mgr;
    if (!mgr || mgr->IsSupported(PLGMEDIA_SOUND, soundPath, nullptr, 0) != PLGMEDIA_SOUND)
        return FALSE;
    CString pattern = WithoutExtension(soundPath);
    int slash = pattern.ReverseFind('\\');
    CString folder = slash >= 0 ? pattern.Left(slash + 1) : CString();
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern + ".*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL linked = FALSE;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        if (mgr->IsSupported(PLGMEDIA_IMAGE, folder + found.cFileName, nullptr, 0) == PLGMEDIA_IMAGE)
            linked = TRUE;
    } while (!linked && FindNextFileA(find, &found));
    FindClose(find);
    return linked;
}
