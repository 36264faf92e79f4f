// An open picture of IIP_Standard: information, Exif items and the whole
// picture. Thumbnails are in standardthumb.cpp.
#include "standardimage.h"
#include "jpeglib.h"
#include <textconv.h>
#include "tagread2_internal.h"      // the DIB pixel routines this plug-in carries
#include <string.h>

namespace {

// Serves one open picture: its information, its Exif items and its pixels. Open stores the source
// and, for JPEG and TIFF, loads the header information that GetImageInfo and GetExifInfo draw on
// later. Pixels come from DecodeJpeg when the type is JPEG and the library is loaded, and from
// DecodeWithImporter otherwise or when that decode fails. The importer is opened for one operation
// and closed again, while the whole picture and the kept texts stay with the object until it is
// destroyed. Open must come first, and a memory block is not copied there, so it must stay valid
// while the object is in use.
enum { TYPE_BMP = 4, TYPE_PNG = 5, TYPE_JPEG = 6, TYPE_TIFF = 7, TYPE_PHOTOSHOP = 8 };

// The maker whose text block marks a picture with information.
const char MAKER_NAME[] = "NORVANE";

}

// Lets the importer draw into an offscreen world of the picture's size, then copies that into a
// new DIB section with BitBlt, which also converts to the wanted bit depth. The caller owns the
// bitmap and still has to close the importer. Width and height are written only on success.
HBITMAP DrawImporterToDib(KemGraphicsImporter importer, int bitCount, void** bits, int* width, int* height)
{
    RECT bounds;
    if (KemGraphicsImportGetBoundsRect(importer, &bounds) != KEMMOVIE_OK)
        return NULL;
    int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
    if (w < 1 || h < 1)
        return NULL;
    HBITMAP dib = MakeDibSection(w, h, bitCount, bits);
    if (!dib)
        return NULL;
    KemGWorld world = NULL;
    bool drawn = false;
    if (KemNewGWorld(&world, &bounds) == KEMMOVIE_OK && KemGraphicsImportSetGWorld(importer, world) == KEMMOVIE_OK &&
        KemGraphicsImportDraw(importer) == KEMMOVIE_OK) {
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ old = dc ? SelectObject(dc, dib) : NULL;
        drawn = dc && old && BitBlt(dc, 0, 0, w, h, KemGetGWorldDC(world), 0, 0, SRCCOPY);
        if (dc) {
            // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back
            // first.
            if (old)
                SelectObject(dc, old);
            DeleteDC(dc);
        }
        // GDI may batch the BitBlt. The flush makes sure the pixels are in the DIB before callers
        // rotate them or clear their alpha directly through bits.
        GdiFlush();
    }
    // The importer is detached before the world it points at is disposed of. Both steps run after
    // a failed draw too.
    KemGraphicsImportSetGWorld(importer, NULL);
    KemDisposeGWorld(world);
    if (!drawn) {
        DeleteObject(dib);
        return NULL;
    }
    *width = w;
    *height = h;
    return dib;
}

CStandardImageFile::CStandardImageFile()
    : m_pBlock(NULL), m_dwSize(0), m_wType(0), m_dwFormatID(0), m_hPicture(NULL), m_pictureInfo(),
      m_pPictureBits(NULL), m_hThumbnail(NULL), m_thumbnailInfo(), m_pThumbnailBits(NULL), m_importer(NULL),
      m_hImporterBlock(NULL), m_bInfoLoaded(false)
{
    memset(m_szCameraType, 0, sizeof m_szCameraType);
}

CStandardImageFile::~CStandardImageFile()
{
    // Deleting the picture below also ends the life of the bits that DodOruru handed out.
    CloseImporter();
    if (m_hPicture)
        DeleteObject(m_hPicture);
    if (m_hThumbnail)
        DeleteObject(m_hThumbnail);
}

bool CStandardImageFile::Open(const char* path, const BYTE* data, DWORD size, WORD type)
{
    m_strPath = path ? path : "";
    m_pBlock = data;
    m_dwSize = size;
    m_wType = type;
    // The other types open without any check of their content. Their m_bInfoLoaded stays false, so
    // GetExifInfo fails for them.
    if (type != TYPE_JPEG && type != TYPE_TIFF)
        return true;
    if (data || size) {
        // A block is read as a block: a path beside it is refused.
        if (!m_strPath.empty() || !data || !size || size > 0x7FFFFFFF)
            return false;
        if (!m_info.SetInfoData(const_cast<BYTE*>(data), (int)size))
            return false;
        // A block without known information still opens; only the information calls are affected.
        m_bInfoLoaded = m_info.GetFileType() != IMGINFO_KIND_NONE;
        return true;
    }
    unsigned long loaded = m_info.LoadFileHeader(m_strPath.c_str());
    if (loaded == 0)
        return false;
    // A result of 0 fails the open, 2 means that information was loaded, and other values open the
    // picture without information.
    m_bInfoLoaded = loaded == 2;
    return true;
}

// Replaces whatever importer was open. For a block the importer reads from a global memory copy,
// which is kept in m_hImporterBlock for as long as the importer lives.
bool CStandardImageFile::OpenImporter()
{
    CloseImporter();
    if (FromBlock()) {
        m_hImporterBlock = GlobalAlloc(GMEM_MOVEABLE, m_dwSize);
        void* p = m_hImporterBlock ? GlobalLock(m_hImporterBlock) : NULL;
        if (!p) {
            CloseImporter();
            return false;
        }
        memcpy(p, m_pBlock, m_dwSize);
        GlobalUnlock(m_hImporterBlock);
        if (KemGetGraphicsImporterForMemory(m_hImporterBlock, m_dwSize, &m_importer) != KEMMOVIE_OK) {
            // Cleared so that CloseImporter frees the memory copy without closing an importer that
            // was never opened.
            m_importer = NULL;
            CloseImporter();
            return false;
        }
        return true;
    }
    if (KemGetGraphicsImporterForFile(m_strPath.c_str(), &m_importer) != KEMMOVIE_OK) {
        m_importer = NULL;
        return false;
    }
    return true;
}

void CStandardImageFile::CloseImporter()
{
    // The importer goes before the memory it reads from. Both members end up null, so a repeated
    // call does nothing.
    if (m_importer)
        KemCloseGraphicsImporter(m_importer);
    m_importer = NULL;
    if (m_hImporterBlock)
        GlobalFree(m_hImporterBlock);
    m_hImporterBlock = NULL;
}

// Gives either a block or a path, with the other left null. The pointers belong to this object and
// must not be freed by the caller.
bool CStandardImageFile::JpegStream(const BYTE** data, DWORD* size, const char** path) const
{
    *data = NULL;
    *size = 0;
    *path = NULL;
    if (FromBlock()) {
        *data = m_pBlock;
        *size = m_dwSize;
        return true;
    }
    if (m_strPath.empty())
        return false;
    *path = m_strPath.c_str();
    return true;
}

bool CStandardImageFile::GetImageInfo(PLGIIP_IMAGEINFO* info)
{
    if (!info || !OpenImporter())
        return false;
    KemImageDescription desc = {};
    bool described = KemGraphicsImportGetImageDescription(m_importer, &desc) == KEMMOVIE_OK;
    CloseImporter();
    if (!described)
        return false;
    bool exif = m_bInfoLoaded && m_info.GetFileType() == IMGINFO_KIND_EXIF;
    // The ID follows the codec the importer reports, not the type passed to Open. A JPEG gives 0
    // with Exif and 1 without; a TIFF gives 2 only if it also has an Exif pointer, otherwise 3. An
    // unknown codec fails the call and leaves the caller's structure untouched.
    switch (desc.cType) {
    case KEM_CODEC_PSD: m_dwFormatID = 6; break;
    case KEM_CODEC_BMP: m_dwFormatID = 5; break;
    case KEM_CODEC_PNG: m_dwFormatID = 4; break;
    case KEM_CODEC_JPEG: m_dwFormatID = exif ? 0 : 1; break;
    case KEM_CODEC_TIFF: m_dwFormatID = exif && m_info.GetEXIFPointer() ? 2 : 3; break;
    default: return false;
    }
    PLGIIP_IMAGEINFO r = {};
    r.dwFormatID = m_dwFormatID;
    r.dwWidth = desc.width > 0 ? desc.width : 0;
    r.dwHeight = desc.height > 0 ? desc.height : 0;
    r.dwBitCount = desc.depth > 0 ? desc.depth : 0;
    if (m_bInfoLoaded) {
        void* thumb = NULL;
        unsigned int thumbSize = 0;
        if (m_info.GetThumbnail(&thumb, thumbSize))
            r.dwFlags |= PLGIIP_INFO_THUMBNAIL;
        if (m_info.GetFileType() == IMGINFO_KIND_EXIF) {
            if (m_info.GetEXIFPointer())
                r.dwFlags |= PLGIIP_INFO_EXIF;
        } else {
            void* maker = NULL;
            unsigned int makerSize = 0;
            // The size is tested before the compare, and the terminator is left out of it, so a
            // longer maker text that starts with the name also matches.
            if (m_info.GetMakerName(&maker, makerSize) && maker && makerSize >= sizeof MAKER_NAME - 1 &&
                memcmp(maker, MAKER_NAME, sizeof MAKER_NAME - 1) == 0)
                r.dwFlags |= PLGIIP_INFO_EXIF;
        }
    }
    *info = r;
    return true;
}

// The whole picture, kept by the handle: through the JPEG library for JPEG
// when it is loaded, else (or when that fails) through the importer.
bool CStandardImageFile::DodOruru(BITMAPINFO* header, void** bits)
{
    if (!header || !bits)
        return false;
    // Decoded on the first call only; later calls return the same bits. A failed decode keeps
    // nothing, so the next call tries again.
    if (!m_hPicture) {
        HBITMAP picture = NULL;
        if (m_wType == TYPE_JPEG && HaveJpegLibrary())
            picture = DecodeWithJpegLibrary(24, 0, false);
        if (!picture)
            picture = DecodeWithImporter(24, 0, false);
        DIBSECTION ds;
        // GetObject fills a whole DIBSECTION only for a DIB section, so this also rejects a bitmap
        // whose bits could not be reached.
        if (!picture || GetObject(picture, sizeof ds, &ds) != sizeof ds) {
            if (picture)
                DeleteObject(picture);
            return false;
        }
        m_hPicture = picture;
        memset(&m_pictureInfo, 0, sizeof m_pictureInfo);
        m_pictureInfo.bmiHeader = ds.dsBmih;
        m_pPictureBits = ds.dsBm.bmBits;
    }
    // The caller's header needs room for 44 bytes: the 40-byte header and one colour entry. The
    // bits remain the property of this object.
    memcpy(header, &m_pictureInfo, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    *bits = m_pPictureBits;
    return true;
}

// Each call decodes anew and the caller owns the bitmap. A nonzero result from the progress
// callback cancels, before the decode or after it.
HBITMAP CStandardImageFile::GetImage2(const PLGIIP_GETIMAGE2PARAM* param)
{
    if (!param)
        return NULL;
    ImageRequest request = ReadImageRequest(param);
    // Counts other than 24 and 32 are given 24-bit pixels.
    int bitCount = request.bitCount == 32 ? 32 : 24;
    if (param->pfnProgress && param->pfnProgress(0, 1, param->lUser)) {
        SetLastError(ERROR_CANCELLED);
        return NULL;
    }
    // A caller that shows the picture smaller may take it reduced in the
    // decoder, which costs a fraction of the whole decode.
    int reduce = (param->dwFlags & PLGIIP_GETIMAGE2_REDUCE) ? (int)param->dwReserved : 1;
    if (reduce != 2 && reduce != 4 && reduce != 8)
        reduce = 1;
    HBITMAP bitmap = NULL;
    if (m_wType == TYPE_JPEG && HaveJpegLibrary())
        bitmap = DecodeJpeg(bitCount, request.rotation, request.clearAlpha, reduce);
    // The importer has no reduced decode, so a request for a smaller picture can come back at full
    // size. Callers must take the size from the bitmap.
    if (!bitmap)
        bitmap = DecodeWithImporter(bitCount, request.rotation, request.clearAlpha);
    if (bitmap && param->pfnProgress && param->pfnProgress(1, 1, param->lUser)) {
        DeleteObject(bitmap);
        SetLastError(ERROR_CANCELLED);
        return NULL;
    }
    return bitmap;
}

// The JPEG read from the block it was opened from, or from the file.
HBITMAP CStandardImageFile::DecodeWithJpegLibrary(int bitCount, int rotation, bool clearAlpha)
{
    return DecodeJpeg(bitCount, rotation, clearAlpha, 1);
}

// At 1/scale the picture is the frame's size divided and rounded up.
HBITMAP CStandardImageFile::DecodeJpeg(int bitCount, int rotation, bool clearAlpha, int scale)
{
    JpegSource src;
    if (!JpegStream(&src.data, &src.size, &src.path))
        return NULL;
    JpegReader reader(src);
    if (!reader.Ok())
        return NULL;
    // Rounding up keeps a partly filled last column or row: a width of 1001 at scale 4 gives (1001
    // + 3) / 4 = 251.
    int width = (reader.Width() + scale - 1) / scale, height = (reader.Height() + scale - 1) / scale;
    void* bits = NULL;
    HBITMAP bitmap = MakeDibSection(width, height, bitCount, &bits);
    if (!bitmap)
        return NULL;
    // Read writes 24-bit rows even when the DIB has 32 bits. They fit, because a padded 24-bit row
    // is never longer than width * 4; FinishDecodedDib then gets the requested depth, rotation and
    // alpha setting.
    if (!reader.Read(scale, (BYTE*)bits, width, height)) {
        DeleteObject(bitmap);
        return NULL;
    }
    ImageRequest request = {bitCount, rotation, clearAlpha};
    if (FinishDecodedDib(&bitmap, bits, width, height, request) != S_OK)
        return NULL;
    return bitmap;
}

HBITMAP CStandardImageFile::DecodeWithImporter(int bitCount, int rotation, bool clearAlpha)
{
    if (!OpenImporter())
        return NULL;
    // Rotation 1 and 3 are quarter turns, which swap the sides and need a second bitmap; 2 is a
    // half turn done in place.
    bool quarter = rotation == 1 || rotation == 3;
    void* bits = NULL;
    int width = 0, height = 0;
    // Before a quarter turn the picture is drawn with 24 bits, matching the 3 source bytes per
    // pixel passed to RotateDIBBits90. The second bitmap carries the requested depth.
    HBITMAP bitmap = DrawImporterToDib(m_importer, quarter ? 24 : bitCount, &bits, &width, &height);
    CloseImporter();
    if (!bitmap)
        return NULL;
    int bytes = bitCount / 8;
    if (quarter) {
        void* turned = NULL;
        // The sides are swapped: a picture of 640 x 480 is turned into one of 480 x 640.
        HBITMAP second = MakeDibSection(height, width, bitCount, &turned);
        if (!second) {
            DeleteObject(bitmap);
            return NULL;
        }
        RotateDIBBits90(turned, bytes, height, width, bits, 3, rotation);
        DeleteObject(bitmap);
        bitmap = second;
        bits = turned;
        int w = width;
        width = height;
        height = w;
    } else if (rotation == 2) {
        RotateDIBBits180(bits, bytes, width, height);
    }
    if (bitCount == 32 && clearAlpha)
        ClearDIBAlpha(bits, width, height);
    return bitmap;
}

// Copies up to the first NUL or to length, so text stored without a terminator gets one. The first
// copy for a tag is kept and returned for every later request, which keeps pointers given out
// earlier from being replaced.
const char* CStandardImageFile::KeepText(DWORD tag, const void* text, size_t length)
{
    auto it = m_texts.find(tag);
    if (it == m_texts.end())
        it = m_texts.emplace(tag, std::string((const char*)text, strnlen((const char*)text, length))).first;
    return it->second.c_str();
}

namespace {

// Takes r by reference because the getter that fills it is called in the same argument list. The
// order of arguments is not fixed, so a copy could be made before the getter has run. Short does
// the same with v.
bool Rational(PLGIIP_EXIFINFO* item, bool ok, const U_RATIONAL& r)
{
    if (!ok)
        return false;
    item->dwType = IFDE_TYPE_RATIONAL;
    item->dwCount = 1;
    item->value.dw[0] = r.numerator;
    item->value.dw[1] = r.denominator;
    return true;
}

bool Short(PLGIIP_EXIFINFO* item, bool ok, const unsigned int& v)
{
    if (!ok)
        return false;
    item->dwType = IFDE_TYPE_SHORT;
    item->dwCount = 1;
    // Only the low 16 bits are kept.
    item->value.w[0] = (WORD)v;
    return true;
}


}

// Builds the answer in a local item and copies it out only on success, so a failed call leaves the
// caller's item as it was. Text pointers lead into this object and end with it; the caller must
// not free them.
bool CStandardImageFile::GetExifInfo(PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item)
{
    if (!item || !m_bInfoLoaded)
        return false;
    PLGIIP_EXIFINFO r = {};
    r.dwTag = tag;
    void* data = NULL;
    unsigned int size = 0, value = 0;
    U_RATIONAL rational = {};
    bool ok = false;
    // Shared by the plain text tags. The count includes the terminator, so "ABC" gives 4. A tag
    // that is found without data succeeds with a null pointer and a count of 1.
    auto text = [&](bool found) {
        if (!found)
            return false;
        const char* copy = data ? KeepText(tag, data, size) : NULL;
        r.dwType = IFDE_TYPE_ASCII;
        r.dwCount = copy ? (DWORD)strlen(copy) + 1 : 1;
        r.value.psz = copy;
        return true;
    };
    switch (tag) {
    case 270: ok = text(m_info.GetImageDescription(&data, size)); break;
    case 271: ok = text(m_info.GetMakerName(&data, size)); break;
    case 272: ok = text(m_info.GetModel(&data, size)); break;
    case 274: ok = Short(&r, m_info.GetOrientation(value), value); break;
    case 514: ok = Short(&r, m_info.GetMacroMode(value), value); break;
    case 34855: ok = Short(&r, m_info.GetISOSpeed(value), value); break;
    case 37383: ok = Short(&r, m_info.GetMeteringMode(value), value); break;
    case 37385: ok = Short(&r, m_info.GetFlash(value), value); break;
    case 517: ok = Rational(&r, m_info.GetAngleOfView(rational), rational); break;
    case 33434: ok = Rational(&r, m_info.GetExposureTime(rational), rational); break;
    case 33437: ok = Rational(&r, m_info.GetFNumber(rational), rational); break;
    case 37386: ok = Rational(&r, m_info.GetFocalLength(rational), rational); break;
    case 512: {
        unsigned int v[3] = {};
        if ((ok = m_info.GetSpecialFunction(v))) {
            r.dwType = IFDE_TYPE_LONG;
            r.dwCount = 3;
            memcpy(r.value.dw, v, sizeof v);
        }
        break;
    }
    case 518: {
        short v[6] = {};
        if ((ok = m_info.GetAberration(v))) {
            r.dwType = IFDE_TYPE_SHORT;
            r.dwCount = 6;
            // Copied through the signed member, since these six values can be negative.
            memcpy(r.value.s, v, sizeof v);
        }
        break;
    }
    case 519: {
        char type[16] = {};
        if ((ok = m_info.GetCameraType(type))) {
            // Held in a member because the local array is gone after the return. The count of 6
            // leaves out the terminator added here.
            memcpy(m_szCameraType, type, 6);
            m_szCameraType[6] = 0;
            r.dwType = IFDE_TYPE_ASCII;
            r.dwCount = 6;
            r.value.psz = m_szCameraType;
        }
        break;
    }
    case 36867: {
        EXIFDATETIME date = {};
        if ((ok = m_info.GetDateTime(date))) {
            // An Exif date has 19 characters, as in "2001:02:03 04:05:06", so index 19 holds the
            // terminator and the count is 20.
            date.szDateTime[19] = 0;
            const char* copy = KeepText(tag, date.szDateTime, 20);
            r.dwType = IFDE_TYPE_ASCII;
            r.dwCount = 20;
            r.value.psz = copy;
        }
        break;
    }
    case 37510: {
        if (!m_info.GetUserComment(&data, size) || !data)
            break;
        auto it = m_texts.find(tag);
        // The comment is converted once and then served from m_texts.
        if (it == m_texts.end()) {
            const BYTE* b = (const BYTE*)data;
            std::string comment;
            // An Exif comment starts with an 8-byte character code, which is skipped. For UTF-16
            // the byte order is judged by the first character: bytes 00 41 set the last argument
            // to true, 41 00 to false.
            if (size >= 8 && memcmp(b, "UNICODE\0", 8) == 0)
                comment = Utf16ToMultiByte(b + 8, size - 8, size >= 10 && b[8] == 0 && b[9] != 0);
            else if (m_info.GetFileType() == IMGINFO_KIND_EXIF)
                comment = size > 8 ? std::string((const char*)b + 8, strnlen((const char*)b + 8, size - 8)) : "";
            else
                comment.assign((const char*)b, strnlen((const char*)b, size));
            it = m_texts.emplace(tag, comment).first;
        }
        r.dwType = IFDE_TYPE_ASCII;
        r.dwCount = (DWORD)it->second.size() + 1;
        r.value.psz = it->second.c_str();
        ok = true;
        break;
    }
    default: {
        unsigned int count = 0, type = 0;
        // Other tags are passed on with the type and count found in the file. The pointer is
        // handed out without a copy, unlike the texts above.
        if ((ok = m_info.GetExifTagDataPtr(tag, &data, count, type))) {
            r.dwType = type;
            r.dwCount = count;
            r.value.p = data;
        }
        break;
    }
    }
    if (ok)
        *item = r;
    return ok;
}
