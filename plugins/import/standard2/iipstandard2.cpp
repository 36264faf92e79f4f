// IIP_Standard2: Exif JPEG, JPEG, Exif TIFF, uncompressed 24-bit TIFF and
// Windows bitmap files read through the tag library. A JPEG's head (all
// before its scan) is read, the file mapped whole only to decode its
// picture; other files are mapped at once. The format object answers size,
// depth, tags and thumbnail and decodes the main picture. Its priority is
// above the other picture plug-ins', so it is asked first.
//
// Everything a handle hands out (the kept thumbnail, item texts) belongs to
// that handle: it stays valid until the handle itself replaces it or is
// closed, whatever other handles do.
#include <plghub1.h>
#include <kemgloss.h>
#include <tagread2.h>
#include <map>
#include <string>
#include <vector>
#include <string.h>
#include "jfifitems.h"
#include <pictureformats.h>

namespace {

enum { FORMAT_COUNT = 5 };
const int FORMATS[FORMAT_COUNT] = {PICTURE_EXIFJPEG, PICTURE_JPEG, PICTURE_EXIFTIFF, PICTURE_TIFF, PICTURE_BMP};
enum { FORMAT_EXIFJPEG, FORMAT_JPEG, FORMAT_EXIFTIFF, FORMAT_TIFF, FORMAT_BMP };


IIF_EXIF::KEYPATH Path(std::initializer_list<DWORD> keys)
{
    IIF_EXIF::KEYPATH path;
    for (DWORD k : keys)
        path.push(k);
    return path;
}

// An uncompressed TIFF of three 8-bit samples.
bool IsPlainRgbTiff(const CImgFormat& format)
{
    CTiffFormat tiff;
    if (tiff.SetImgFormat(format) != S_OK)
        return false;
    const IIF_EXIF::tagIFDE* compression = NULL;
    const IIF_EXIF::tagIFDE* bits = NULL;
    if (tiff.GetIFDEAddr(&compression, Path({259})) != S_OK || tiff.GetValueInteger(compression) != 1)
        return false;
    if (tiff.GetIFDEAddr(&bits, Path({258})) != S_OK || tiff.ToHost16(bits->wType) != IFDE_TYPE_SHORT ||
        tiff.ToHost32(bits->dwCount) != 3)
        return false;
    void* values = NULL;
    if (tiff.GetIFDEDataAddr(&values, bits) != S_OK)
        return false;
    const WORD* w = static_cast<const WORD*>(values);
    WORD v[3];
    memcpy(v, w, sizeof v);
    return tiff.ToHost16(v[0]) == 8 && tiff.ToHost16(v[1]) == 8 && tiff.ToHost16(v[2]) == 8;
}

bool Accepts(const CImgFormat& format)
{
    if (format.IsJpeg() == S_OK)
        return true;
    if (format.IsTiff() == S_OK)
        return IsPlainRgbTiff(format);
    return format.IsBmp() == S_OK;
}

// Where a JPEG stream's scan begins: the offset of its SOS marker, 0 while
// the bytes end before it, -1 when the stream has none or is not a JPEG.
INT64 ScanOffset(const BYTE* b, size_t n)
{
    if (n < 2)
        return 0;
    if (b[0] != 0xFF || b[1] != 0xD8)
        return -1;
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (b[pos] != 0xFF)
            return -1;
        BYTE m = b[pos + 1];
        if (m == 0xFF) {
            ++pos;          // fill byte
            continue;
        }
        if (m == 0xDA)
            return (INT64)pos;
        if (m == 0xD9)
            return -1;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            pos += 2;
            continue;
        }
        pos += 2 + (((size_t)b[pos + 2] << 8) | b[pos + 3]);
    }
    return 0;
}

// One open picture: the mapped file and what the handle has handed out.
// A JPEG is opened on its head alone (everything before its scan: tags,
// the embedded thumbnail, the frame); the file is mapped whole only when
// the main picture must be decoded. Without its scan the head cannot be
// decoded, so a decode of it fails instead of giving a grey picture.
class CStandard2ImageFile : public CImgFile {
public:
    ~CStandard2ImageFile()
    {
        FreeThumbnail();
        UnMapMemory();
    }

    HRESULT Open(const char* path)
    {
        if (ReadHead(path)) {
            SetBaseAddr(m_head.data());
            SetDataSize(m_head.size());
            m_strFileName = path;
            m_bHead = true;
            return S_OK;
        }
        m_head.clear();
        return MapToMemory(path, 0);
    }

    // The whole file in place of the head; what was handed out from the
    // head stays valid until the handle is closed. A file that cannot be
    // mapped any more leaves the head in place.
    bool Whole()
    {
        if (!m_bHead)
            return true;
        SetBaseAddr(NULL);
        SetDataSize(0);
        if (MapToMemory(m_strFileName, 0) != S_OK) {
            SetBaseAddr(m_head.data());
            SetDataSize(m_head.size());
            return false;
        }
        m_bHead = false;
        return true;
    }

    bool IsHead() const { return m_bHead; }

private:
    // The head is read into this thread's reused buffer, a small first
    // read (most heads are a few to some tens of kilobytes) and larger ones
    // after it, and the handle keeps a copy of the head alone. A head that
    // this thread's read-ahead has read serves when the scan begins in it
    // or it is the whole file; a longer head is read again from the file.
    bool ReadHead(const char* path)
    {
        thread_local std::vector<BYTE> buffer;
        BOOL whole = FALSE;
        if (CImgHeadReadAhead::TakeHead(path, buffer, &whole)) {
            INT64 scan = ScanOffset(buffer.data(), buffer.size());
            if (scan > 0)
                m_head.assign(buffer.begin(), buffer.begin() + (size_t)scan);
            if (scan != 0 || whole)
                return scan > 0;
        }
        HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        INT64 scan = 0;
        size_t have = 0;
        DWORD chunk = 16 * 1024;
        while (scan == 0 && have < 0x7FFF0000) {
            if (buffer.size() < have + chunk)
                buffer.resize(have + chunk);
            DWORD got = 0;
            if (!ReadFile(h, buffer.data() + have, chunk, &got, NULL))
                got = 0;
            have += got;
            scan = ScanOffset(buffer.data(), have);
            if (got == 0)
                break;      // the file ends before its scan
            chunk = 64 * 1024;
        }
        CloseHandle(h);
        if (scan > 0)
            m_head.assign(buffer.begin(), buffer.begin() + (size_t)scan);
        // A large head's buffer is not kept for the next file.
        if (buffer.size() > (4u << 20))
            std::vector<BYTE>().swap(buffer);
        return scan > 0;
    }

    std::vector<BYTE> m_head;
    bool m_bHead = false;

public:

    void FreeThumbnail()
    {
        if (m_hThumbnail) {
            GlobalUnlock(m_hThumbnail);
            GlobalFree(m_hThumbnail);
            m_hThumbnail = NULL;
        }
    }

    HGLOBAL m_hThumbnail = NULL;        // the packed DIB of the last GetThumbnail
    std::string m_strUserComment;
    char m_szDate[20] = "";
    std::map<DWORD, std::string> m_texts;   // texts of the camera text block, by item
};

// Reads one entry into the record: small numbers in host order in the value
// area, longer or byte data as a pointer into the mapping (the user comment
// as a copy of its text).
bool ReadEntry(CStandard2ImageFile* file, const CTiffFormat& tiff, PLG_EXIFTAGID tag, IIF_EXIF::KEYPATH path,
               PLGIIP_EXIFINFO* item)
{
    const IIF_EXIF::tagIFDE* entry = NULL;
    if (tiff.GetIFDEAddr(&entry, path) != S_OK || !entry)
        return false;
    WORD type = tiff.ToHost16(entry->wType);
    DWORD count = tiff.ToHost32(entry->dwCount);
    static const BYTE kUnit[11] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8};
    if (type < 1 || type > 10)
        return false;
    UINT64 size = (UINT64)kUnit[type] * count;
    const BYTE* data;
    if (size <= 4) {
        data = reinterpret_cast<const BYTE*>(&entry->dwValue);
    } else {
        void* at = NULL;
        // The whole value must lie inside the data.
        if (tiff.GetIFDEDataAddr(&at, entry) != S_OK || !at)
            return false;
        data = static_cast<const BYTE*>(at);
    }
    PLGIIP_EXIFINFO r = {};
    r.dwTag = tag;
    r.dwType = type;
    r.dwCount = count;
    switch (type) {
    case IFDE_TYPE_SHORT:
    case IFDE_TYPE_SSHORT:
        for (DWORD i = 0; i < count && i < 6; ++i) {
            WORD v;
            memcpy(&v, data + 2 * i, 2);
            r.value.w[i] = tiff.ToHost16(v);
        }
        break;
    case IFDE_TYPE_LONG:
    case IFDE_TYPE_SLONG:
        for (DWORD i = 0; i < count && i < 3; ++i) {
            DWORD v;
            memcpy(&v, data + 4 * i, 4);
            r.value.dw[i] = tiff.ToHost32(v);
        }
        break;
    case IFDE_TYPE_RATIONAL:
    case IFDE_TYPE_SRATIONAL:
        if (count >= 1) {
            DWORD v[2];
            memcpy(v, data, 8);
            r.value.dw[0] = tiff.ToHost32(v[0]);
            r.value.dw[1] = tiff.ToHost32(v[1]);
        }
        break;
    default:                            // BYTE, ASCII, SBYTE, UNDEFINED
        if (tag == 37510) {
            if (count < 9)
                return false;
            file->m_strUserComment.assign(reinterpret_cast<const char*>(data) + 8, count - 8);
            r.value.psz = file->m_strUserComment.c_str();
        } else {
            r.value.p = const_cast<BYTE*>(data);
        }
        break;
    }
    *item = r;
    return true;
}

bool ExifItem(CStandard2ImageFile* file, const CTiffFormat& tiff, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item)
{
    switch (tag) {
    case 270: case 271: case 272: case 274:
        return ReadEntry(file, tiff, tag, Path({tag}), item);
    case 33434: case 33437: case 34850: case 34855: case 36864: case 36867: case 37380:
    case 37383: case 37385: case 37386: case 37510: case 41985: case 41991:
        return ReadEntry(file, tiff, tag, Path({34665, tag}), item);
    case 512: case 514: case 517: case 518: case 519:
        return ReadEntry(file, tiff, tag, Path({34665, 37500, tag}), item);
    case 41988:
        // The digital zoom of the maker note, else the Exif one.
        return ReadEntry(file, tiff, tag, Path({34665, 37500, 516}), item) ||
               ReadEntry(file, tiff, tag, Path({34665, 41988}), item);
    default:
        return false;
    }
}

// Items of the camera text block of a picture-information JPEG.
bool JfifItem(CStandard2ImageFile* file, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item)
{
    CJfifTextBlock block;
    if (!block.Set(file->GetBaseAddr(), file->GetDataSize()))
        return false;
    item->dwTag = tag;
    item->dwCount = 0;
    std::string text;
    auto keep = [&](const std::string& t) {
        std::string& copy = file->m_texts[tag];
        copy = t;
        item->dwType = IFDE_TYPE_ASCII;
        item->dwCount = (DWORD)copy.size();
        item->value.psz = copy.c_str();
        return true;
    };
    auto number = [&](DWORD type, DWORD value) {
        item->dwType = type;
        item->dwCount = 1;
        memset(item->value.b, 0, sizeof item->value.b);
        item->value.dw[0] = value;
        return true;
    };
    auto rational = [&](DWORD type, LONG num, DWORD den) {
        number(type, (DWORD)num);
        item->value.dw[1] = den;
        return true;
    };
    LONG num;
    DWORD den;
    switch (tag) {
    case 271:
        return block.FirstText(text) && keep(text);
    case 519:
        return block.Value("[camera info]", "Type", text) && keep(text);
    case 514:
        return block.Value("[picture info]", "Macro", text) && number(IFDE_TYPE_LONG, (DWORD)atol(text.c_str()));
    case 37385:
        return block.Value("[picture info]", "Flash", text) && number(IFDE_TYPE_LONG, (DWORD)atol(text.c_str()));
    case 33434:
        return block.Value("[picture info]", "Shutter", text) &&
               rational(IFDE_TYPE_RATIONAL, atol(text.c_str()), 1000000);
    case 33437:
        return block.Value("[picture info]", "FNumber", text) && DecimalRational(text, &num, &den) &&
               rational(IFDE_TYPE_RATIONAL, num, den);
    case 37380:
        // A signed value, as in an Exif IFD.
        return block.Value("[picture info]", "ExpBias", text) && DecimalRational(text, &num, &den) &&
               rational(IFDE_TYPE_SRATIONAL, num, den);
    case 41988:
        return block.Value("[picture info]", "Zoom", text) && DecimalRational(text, &num, &den) &&
               rational(IFDE_TYPE_RATIONAL, num, den);
    case 36867: {
        if (!block.Value("[picture info]", "TimeDate", text) || !ExifDateFromSeconds(text, file->m_szDate))
            return false;
        item->dwType = IFDE_TYPE_ASCII;
        item->dwCount = 20;
        item->value.psz = file->m_szDate;
        return true;
    }
    case 512: {
        const BYTE* user = block.UserData(228);
        if (!user || (signed char)user[226] <= 0)
            return false;
        item->dwType = IFDE_TYPE_LONG;
        item->dwCount = 3;
        item->value.l[0] = 3;
        item->value.l[1] = (signed char)user[227];
        item->value.l[2] = (signed char)user[226];
        return true;
    }
    case 37510: {
        const BYTE* user = block.UserData(18 + 118);
        if (!user)
            return false;
        item->dwType = IFDE_TYPE_ASCII;
        item->dwCount = 118;
        item->value.p = const_cast<BYTE*>(user + 18);
        return true;
    }
    default:
        return false;
    }
}

// The information record stays empty: this plug-in names nothing.
class CStandard2ImgImpPlugin : public CImportPluginT<CPImgImpBase, PLGIP_FORMATINFO, FORMAT_COUNT> {
public:
    CStandard2ImgImpPlugin()
    {
        // English descriptions until Init puts the glossary's in.
        for (int i = 0; i < FORMAT_COUNT; ++i)
            SetPictureFormat(m_records[i], i, FORMATS[i], m_descriptions[i], false);
        m_nFormats = FORMAT_COUNT;
    }

    bool Init(const PLG_CLIENTINFO*) override
    {
        for (int i = 0; i < FORMAT_COUNT; ++i)
            SetPictureFormat(m_records[i], i, FORMATS[i], m_descriptions[i], true);
        return true;
    }

    bool Exit() override
    {
        ReleaseIJLWrapper();
        return true;
    }

    bool IsSupported(const char* path, const BYTE* data, DWORD size) override
    {
        if (path) {
            CImgFile file;
            if (file.MapToMemory(path, 0) != S_OK)
                return false;
            bool yes = Accepts(file);
            file.UnMapMemory();
            return yes;
        }
        if (!data || !size)
            return false;
        CImgFormat format(const_cast<BYTE*>(data), size);
        return Accepts(format);
    }

    int GetPluginPriority() override { return 0x8400; }

    // Paths only; a memory block is judged by IsSupported but not opened.
    void* OpenImage(const char* path, const BYTE*, DWORD) override
    {
        if (!path)
            return NULL;
        CStandard2ImageFile* file = new CStandard2ImageFile;
        if (file->Open(path) != S_OK || !Accepts(*file)) {
            delete file;
            return NULL;
        }
        return file;
    }

    bool CloseImage(void* handle) override
    {
        delete static_cast<CStandard2ImageFile*>(handle);
        return true;
    }

    bool GetImageInfo(void* handle, PLGIIP_IMAGEINFO* info) override
    {
        CStandard2ImageFile* file = static_cast<CStandard2ImageFile*>(handle);
        if (!file || !info)
            return false;
        PLGIIP_IMAGEINFO r = {};
        void* exif = NULL;
        bool hasExif = file->GetExifIFDPtr(&exif) == S_OK;
        if (file->IsExifJpeg() == S_OK)
            r.dwFormatID = FORMAT_EXIFJPEG;
        else if (file->IsJpeg() == S_OK)
            r.dwFormatID = FORMAT_JPEG;
        else if (file->IsTiff() == S_OK)
            r.dwFormatID = hasExif ? FORMAT_EXIFTIFF : FORMAT_TIFF;
        else if (file->IsBmp() == S_OK)
            r.dwFormatID = FORMAT_BMP;
        int width = 0, height = 0, depth = 0;
        file->GetPrimaryImageWidth(&width);
        file->GetPrimaryImageHeight(&height);
        file->GetColorDepth(&depth);
        r.dwWidth = width > 0 ? width : 0;
        r.dwHeight = height > 0 ? height : 0;
        r.dwBitCount = depth > 0 ? depth : 0;
        void* thumb = NULL;
        int thumbSize = 0;
        if (file->GetSecondaryImagePtr(&thumb, &thumbSize) == S_OK)
            r.dwFlags |= PLGIIP_INFO_THUMBNAIL;
        if (hasExif || file->IsSA_Jfif() == S_OK)
            r.dwFlags |= PLGIIP_INFO_EXIF;
        *info = r;
        return true;
    }

    bool GetExifInfo(void* handle, PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* item) override
    {
        CStandard2ImageFile* file = static_cast<CStandard2ImageFile*>(handle);
        if (!file || !item)
            return false;
        if (file->IsTiff() == S_OK) {
            CTiffFormat tiff;
            return tiff.SetImgFormat(*file) == S_OK && ExifItem(file, tiff, tag, item);
        }
        if (file->IsExifJpeg() == S_OK) {
            CExifJpegFormat jpeg;
            CTiffFormat tiff;
            if (jpeg.SetImgFormat(*file) != S_OK || !jpeg.GetTiffHeaderPtr() ||
                tiff.SetImgFormat(jpeg.GetTiffHeaderPtr(), jpeg.GetTiffHeaderSize()) != S_OK)
                return false;
            return ExifItem(file, tiff, tag, item);
        }
        if (file->IsSA_Jfif() == S_OK)
            return JfifItem(file, tag, item);
        return false;
    }

    bool GetThumbnail(void* handle, int cx, int cy, int, BITMAPINFO* header, void** bits,
                      DWORD& encoded) override
    {
        CStandard2ImageFile* file = static_cast<CStandard2ImageFile*>(handle);
        if (!file || !header || !bits)
            return false;
        HGLOBAL packed = GetThumbnailFast(handle, cx, cy);
        if (!packed)
            return false;
        const BYTE* p = static_cast<const BYTE*>(GlobalLock(packed));
        if (!p) {
            GlobalFree(packed);
            return false;
        }
        file->FreeThumbnail();
        file->m_hThumbnail = packed;
        memcpy(&header->bmiHeader, p, sizeof(BITMAPINFOHEADER));
        *bits = const_cast<BYTE*>(p) + reinterpret_cast<const BITMAPINFOHEADER*>(p)->biSize;
        encoded = 0;
        return true;
    }

    HGLOBAL GetThumbnailFast(void* handle, int cx, int cy) override
    {
        CStandard2ImageFile* file = static_cast<CStandard2ImageFile*>(handle);
        void* packed = NULL;
        if (!file)
            return NULL;
        // The head serves when the embedded thumbnail does; else the file
        // is mapped whole and its picture decoded.
        if (file->GetThumbnailImage(&packed, cx, cy) != S_OK &&
            (!file->IsHead() || !file->Whole() || file->GetThumbnailImage(&packed, cx, cy) != S_OK))
            return NULL;
        return static_cast<HGLOBAL>(packed);
    }

    HBITMAP GetImage2(void* handle, const PLGIIP_GETIMAGE2PARAM* param) override
    {
        CStandard2ImageFile* file = static_cast<CStandard2ImageFile*>(handle);
        if (!file || !param || file->IsRaw() == S_OK || !file->Whole())
            return NULL;
        HBITMAP bitmap = NULL;
        file->GetPrimaryImage(&bitmap, NULL, param);
        return bitmap;
    }
};

CStandard2ImgImpPlugin g_plugin;

}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLG_TYPE_IMAGE_IMPORT;
    return &g_plugin;
}
