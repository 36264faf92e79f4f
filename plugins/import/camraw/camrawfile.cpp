// An open camera raw picture.
#include "camrawfile.h"
#include "rawdevelop.h"
#include <kemmovie.h>
#include <tagread2.h>
#include <string.h>

namespace {

// The information reader's text: up to its first NUL.
size_t TextLength(const void* data, unsigned int size)
{
    const char* text = static_cast<const char*>(data);
    // The search stops at size, so text without a NUL is taken whole: "abc", NUL, "xx" with size 6
    // gives 3.
    const void* nul = memchr(text, 0, size);
    return nul ? static_cast<const char*>(nul) - text : size;
}

// Clears the whole record, so value words not set afterwards read as 0. Callers must therefore
// store their value after this call, not before.
void Number(PLGIIP_EXIFINFO* pExif, PLG_EXIFTAGID tag, DWORD type, DWORD count)
{
    memset(pExif, 0, sizeof *pExif);
    pExif->dwTag = tag;
    pExif->dwType = type;
    pExif->dwCount = count;
}

// The value is taken by reference: it is read after the getter in the same
// call has filled it.
bool Short(PLGIIP_EXIFINFO* pExif, PLG_EXIFTAGID tag, bool found, const unsigned int& value)
{
    if (!found)
        return false;
    Number(pExif, tag, 3, 1);
    pExif->value.dw[0] = value;
    return true;
}

// As in Short, the ratio has to come by reference: arguments are evaluated in no fixed order, and
// a copy could be made before the getter has run.
bool Rational(PLGIIP_EXIFINFO* pExif, PLG_EXIFTAGID tag, bool found, const U_RATIONAL& value)
{
    if (!found)
        return false;
    Number(pExif, tag, 5, 1);
    pExif->value.dw[0] = value.numerator;
    pExif->value.dw[1] = value.denominator;
    return true;
}

// The user comment without its 8-byte character code; a "UNICODE" comment
// is converted from UTF-16 to the system's multi-byte code page.
std::string CommentText(const BYTE* data, unsigned int size)
{
    // Too short to hold the character code, so there is no text either.
    if (size < 8)
        return std::string();
    if (memcmp(data, "UNICODE\0", 8) == 0) {
        std::wstring wide;
        // Units are put together low byte first: 0x41, 0x00 gives 0x0041. The test on i + 1 drops
        // an odd last byte, and a zero unit ends the text.
        for (unsigned int i = 8; i + 1 < size; i += 2) {
            wchar_t c = wchar_t(data[i] | data[i + 1] << 8);
            if (!c)
                break;
            wide += c;
        }
        // The first call only measures. As the length is passed explicitly, n counts no terminator
        // and the string gets no stray NUL at its end. An empty comment gives n = 0 and skips the
        // second call.
        int n = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), NULL, 0, NULL, NULL);
        std::string text(size_t(n > 0 ? n : 0), '\0');
        if (n > 0)
            WideCharToMultiByte(CP_ACP, 0, wide.c_str(), int(wide.size()), &text[0], n, NULL, NULL);
        return text;
    }
    return std::string(reinterpret_cast<const char*>(data) + 8, TextLength(data + 8, size - 8));
}

// The scale that fits a picture into a cx x cy box: the width ratio when
// the picture's height is at most its width times cy / cx, else the height
// ratio; it may enlarge.
double BoxScale(LONG width, LONG height, int cx, int cy)
{
    // For 160 x 120 in a 100 x 100 box, 120 <= 160 * 100 / 100, so the scale is 100 / 160 = 0.625
    // and the result 100 x 75. A 120 x 160 picture fails the test and takes the height ratio,
    // giving 75 x 100.
    return double(height) <= double(width) * cy / cx ? double(cx) / width : double(cy) / height;
}

// Releases what a thumbnail drawing holds, whatever happened.
struct ThumbnailDrawing {
    HGLOBAL memory = NULL;
    KemGraphicsImporter importer = NULL;
    KemGWorld world = NULL;
    ~ThumbnailDrawing()
    {
        // Released in the reverse of the order they were made: the importer works from the memory
        // block, so the block has to outlive it.
        KemDisposeGWorld(world);
        KemCloseGraphicsImporter(importer);
        if (memory)
            GlobalFree(memory);
    }
};

}

CCamrawImageFile::CCamrawImageFile()
    : m_pData(NULL), m_dwSize(0), m_bInfoLoaded(false), m_hThumbnail(NULL), m_pThumbBits(NULL)
{
    memset(m_thumbHeader, 0, sizeof m_thumbHeader);
}

CCamrawImageFile::~CCamrawImageFile()
{
    // The thumbnail's bits go with the section, so pointers handed out by GetThumbnail are good
    // only until here.
    if (m_hThumbnail)
        DeleteObject(m_hThumbnail);
}

// Opens either from a path or from memory, never both: data along with a path is refused, as is a
// size without data. Only the caller's data pointer is stored in m_pData, not a copy.
bool CCamrawImageFile::Open(const char* lpszPath, const BYTE* pData, DWORD dwSize)
{
    m_strPath = lpszPath ? lpszPath : "";
    m_pData = pData;
    m_dwSize = dwSize;
    unsigned long result;
    if (pData || dwSize) {
        // The upper limit is there because SetInfoData takes the size as an int.
        if (!m_strPath.empty() || !pData || dwSize > 0x7FFFFFFF)
            return false;
        // Brought to the same scale as LoadFileHeader's result: 0 is a failure, 2 means the
        // picture information is loaded, and anything else opens the picture without it.
        result = !m_info.SetInfoData(const_cast<BYTE*>(pData), int(dwSize)) ? 0
               : m_info.GetFileType() == 2                                  ? 2
                                                                            : 1;
    } else {
        result = m_info.LoadFileHeader(m_strPath.c_str());
    }
    if (!result)
        return false;
    // An open picture may still lack its information; GetExifInfo and the making of a thumbnail
    // then fail, although Open has succeeded.
    m_bInfoLoaded = result == 2;
    return true;
}

bool CCamrawImageFile::GetImageInfo(PLGIIP_IMAGEINFO* pInfo)
{
    CSize size;
    if (!pInfo || !m_info.GetPrimaryImageDemension(size))
        return false;
    pInfo->dwFormatID = 0;
    pInfo->dwWidth = DWORD(size.cx);
    pInfo->dwHeight = DWORD(size.cy);
    pInfo->dwBitCount = 24;
    // The flags are the same for each picture and do not look at what it holds, so GetThumbnail
    // and GetExifInfo can still fail.
    pInfo->dwFlags = PLGIIP_INFO_THUMBNAIL | PLGIIP_INFO_EXIF;
    return true;
}

// Keeps each text in m_texts, because the record carries only a pointer to it. Map entries do not
// move when others are added and are not replaced here, so the pointer holds while this object
// lives. Once a tag is stored, text and length are ignored and may be NULL and 0.
bool CCamrawImageFile::TextItem(PLG_EXIFTAGID tag, const char* text, size_t length,
                                PLGIIP_EXIFINFO* pExif)
{
    std::map<PLG_EXIFTAGID, std::string>::iterator it = m_texts.find(tag);
    if (it == m_texts.end())
        it = m_texts.insert(std::make_pair(tag, std::string(text, length))).first;
    // The count includes the terminating NUL.
    Number(pExif, tag, 2, DWORD(it->second.size() + 1));
    pExif->value.psz = it->second.c_str();
    return true;
}

bool CCamrawImageFile::GetExifInfo(PLG_EXIFTAGID tag, PLGIIP_EXIFINFO* pExif)
{
    if (!m_bInfoLoaded || !pExif)
        return false;
    void* data = NULL;
    unsigned int size = 0, value = 0;
    U_RATIONAL ratio = {};
    switch (tag) {
    case 270:
    case 271:
    case 272: {
        bool found = tag == 270 ? m_info.GetImageDescription(&data, size)
                   : tag == 271 ? m_info.GetMakerName(&data, size)
                                : m_info.GetModel(&data, size);
        return found && data && TextItem(tag, static_cast<const char*>(data), TextLength(data, size), pExif);
    }
    case 274: return Short(pExif, tag, m_info.GetOrientation(value), value);
    case 512: {
        unsigned int values[3] = {};
        if (!m_info.GetSpecialFunction(values))
            return false;
        Number(pExif, tag, 4, 3);
        for (int i = 0; i < 3; ++i)
            pExif->value.dw[i] = values[i];
        return true;
    }
    case 514: return Short(pExif, tag, m_info.GetMacroMode(value), value);
    case 517: return Rational(pExif, tag, m_info.GetAngleOfView(ratio), ratio);
    case 33434: return Rational(pExif, tag, m_info.GetExposureTime(ratio), ratio);
    case 33437: return Rational(pExif, tag, m_info.GetFNumber(ratio), ratio);
    case 34850: return Short(pExif, tag, m_info.GetExposureProgram(value), value);
    case 34855: return Short(pExif, tag, m_info.GetISOSpeed(value), value);
    case 36867: {
        EXIFDATETIME date;
        if (!m_info.GetDateTime(date))
            return false;
        // TextItem is given the whole array, terminator included, and adds one more for a NUL; the
        // count is then set back to the array's size.
        TextItem(tag, date.szDateTime, sizeof date.szDateTime, pExif);
        pExif->dwCount = sizeof date.szDateTime;
        return true;
    }
    case 37380: return Rational(pExif, tag, m_info.GetExposureBias(ratio), ratio);
    case 37383: return Short(pExif, tag, m_info.GetMeteringMode(value), value);
    case 37385: return Short(pExif, tag, m_info.GetFlash(value), value);
    case 37386: return Rational(pExif, tag, m_info.GetFocalLength(ratio), ratio);
    case 37510: {
        // A comment already converted is answered from m_texts, without reading and converting it
        // again.
        if (m_texts.count(tag))
            return TextItem(tag, NULL, 0, pExif);
        if (!m_info.GetUserComment(&data, size) || !data)
            return false;
        std::string text = CommentText(static_cast<const BYTE*>(data), size);
        return TextItem(tag, text.c_str(), text.size(), pExif);
    }
    case 41988: return Rational(pExif, tag, m_info.GetDigitalZoom(ratio), ratio);
    default: return false;
    }
}

// Expects that there is no thumbnail yet, as it would overwrite the handle without deleting the
// old one. The members are set only once the drawing has succeeded, so a failure leaves them as
// they were and a later request can try again.
bool CCamrawImageFile::MakeThumbnail(int cx, int cy)
{
    void* data = NULL;
    unsigned int size = 0;
    if (!m_info.GetThumbnail(&data, size) || !data || !size)
        return false;
    // The embedded picture in movable memory, drawn by a graphics importer
    // (fitted into the box when one is given) into a 32-bit offscreen world,
    // which is copied into the thumbnail's DIB section.
    ThumbnailDrawing d;
    d.memory = GlobalAlloc(GMEM_MOVEABLE, size);
    void* copy = d.memory ? GlobalLock(d.memory) : NULL;
    if (!copy)
        return false;
    memcpy(copy, data, size);
    GlobalUnlock(d.memory);
    RECT natural, bounds;
    if (KemGetGraphicsImporterForMemory(d.memory, size, &d.importer) != KEMMOVIE_OK ||
        KemGraphicsImportGetNaturalBounds(d.importer, &natural) != KEMMOVIE_OK)
        return false;
    // A box side of 0 or less leaves the picture at its natural size.
    if (cx > 0 && cy > 0 && natural.right > 0 && natural.bottom > 0) {
        KemMatrix m;
        KemSetIdentityMatrix(&m);
        double scale = BoxScale(natural.right, natural.bottom, cx, cy);
        KemScaleMatrix(&m, scale, scale);
        if (KemGraphicsImportSetMatrix(d.importer, &m) != KEMMOVIE_OK)
            return false;
    }
    // Asked for after the matrix is set, so these are the bounds of the scaled picture, and the
    // section and offscreen world get that size.
    if (KemGraphicsImportGetBoundsRect(d.importer, &bounds) != KEMMOVIE_OK)
        return false;
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    void* bits = NULL;
    // The section does not belong to d, so from here on a failure has to delete it by hand; that
    // is why the drawing steps collect their result in drawn and do not return early.
    HBITMAP thumb = width > 0 && height > 0 ? MakeDibSection(width, height, 32, &bits) : NULL;
    if (!thumb)
        return false;
    bool drawn = KemNewGWorld(&d.world, &bounds) == KEMMOVIE_OK &&
                 KemGraphicsImportSetGWorld(d.importer, d.world) == KEMMOVIE_OK &&
                 KemGraphicsImportDraw(d.importer) == KEMMOVIE_OK;
    if (drawn) {
        HDC to = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(to, thumb);
        drawn = BitBlt(to, 0, 0, width, height, KemGetGWorldDC(d.world), 0, 0, SRCCOPY) != 0;
        // GDI may still hold the copy in its batch. The bits are later read directly through
        // m_pThumbBits, so the drawing has to be finished first.
        GdiFlush();
        // The section must be out of the DC before anything deletes it, since GDI does not delete
        // a bitmap that is selected.
        SelectObject(to, old);
        DeleteDC(to);
    }
    if (!drawn) {
        DeleteObject(thumb);
        return false;
    }
    m_hThumbnail = thumb;
    m_pThumbBits = bits;
    BITMAPINFOHEADER* h = reinterpret_cast<BITMAPINFOHEADER*>(m_thumbHeader);
    memset(m_thumbHeader, 0, sizeof m_thumbHeader);
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biWidth = width;
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = 32;
    h->biCompression = BI_RGB;
    // Rows of 32-bit pixels need no padding: 100 x 75 gives 100 * 4 * 75 = 30000 bytes.
    h->biSizeImage = DWORD(width) * 4 * height;
    return true;
}

bool CCamrawImageFile::GetThumbnail(int cx, int cy, int nMode, BITMAPINFO* pHeader, void** ppBits,
                                    DWORD& dwEncodedSize)
{
    dwEncodedSize = 0;
    if (nMode == 1)
        return false;
    // Modes other than 0 and 2 hand out what an earlier request made, and
    // make nothing (nothing at all when nothing was made).
    bool make = nMode == 0 || nMode == 2;
    // The thumbnail is made once, so cx and cy count only in the request that makes it; later ones
    // get the same picture whatever box they ask for.
    if (make && (!m_bInfoLoaded || (!m_hThumbnail && !MakeThumbnail(cx, cy))))
        return false;
    if (!m_hThumbnail)
        return false;
    // Copies the whole of m_thumbHeader, so the caller's buffer must be at least that large. The
    // bits handed out below stay this object's property.
    if (pHeader)
        memcpy(pHeader, m_thumbHeader, sizeof m_thumbHeader);
    if (ppBits)
        *ppBits = m_pThumbBits;
    return true;
}

HGLOBAL CCamrawImageFile::GetThumbnailFast(int cx, int cy)
{
    // Works from the file itself, so a picture opened from memory has no fast thumbnail.
    if (m_strPath.empty())
        return NULL;
    CImgFile file;
    if (file.MapToMemory(m_strPath.c_str(), 0) != S_OK)
        return NULL;
    void* packed = NULL;
    // A failure is only noted here, not returned at once, so that the file is unmapped in either
    // case. No reference to the block is kept in this object.
    if (file.GetThumbnailImage(&packed, cx, cy) != S_OK)
        packed = NULL;
    file.UnMapMemory();
    return static_cast<HGLOBAL>(packed);
}

HBITMAP CCamrawImageFile::GetImage2(const PLGIIP_GETIMAGE2PARAM* pParam, HMODULE curveModule)
{
    // Development reads the file again by its path, so a picture opened from memory is refused,
    // with an error code the caller can query.
    if (m_strPath.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return RawDeveloper::DevelopRawFile(m_strPath.c_str(), pParam, curveModule);
}
