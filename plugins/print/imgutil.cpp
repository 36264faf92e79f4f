/*
 * Supplies print windows with picture work: reading Exif tags, loading and saving pictures,
 * turning and scaling DIBs, drawing them to a device and computing layout rectangles. Files and
 * memory blocks are decoded by the import plug-ins or the Kem loader into DIB sections or
 * malloc'ed blocks, which the turning and scaling helpers pass on as new bitmaps or blocks that
 * the caller releases. Drawing first tries a PostScript image; otherwise PrepareDib makes the
 * pixels ready and DrawPreparedDib sends them, in bands for large pictures. The plug-in supervisor
 * is shared, so whoever fetches it must release it after closing what was opened through it.
 */
#include "imgutil.h"
#include <ctype.h>
#include "pixelops.h"
#include "psimage.h"
#include <plghub1.h>
#include <plghub2.h>
#include <plgflt.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

namespace {

enum { kTagOrientation = 274, kTagMaker = 271, kTagModel = 272, kTagExposure = 33434, kTagFNumber = 33437,
       kTagISO = 34855, kTagDateOriginal = 36867, kTagFocalLength = 37386, kTagComment = 37510,
       kTagGainControl = 41991, kTagExifVersion = 0x9000, kItemSensorDiagonal = 517 };

typedef CImportManagerScope ImportManager;

// The item is cleared before each read because callers reuse one item for several tags. A value
// the plug-in does not fill in then reads as zero, which the callers' tests for a zero denominator
// or a null text pointer catch.
bool ReadTag(CMediaImportPlgMgr* manager, void* image, DWORD tag, PLGIIP_EXIFINFO* item)
{
    memset(item, 0, sizeof *item);
    return manager->GetExifInfo(image, (PLG_EXIFTAGID)tag, item);
}

// The four characters of the Exif version: held in place, or (as the
// standard import plug-in gives undefined items) behind the pointer; only
// digits count.
CString ExifVersionText(const PLGIIP_EXIFINFO& item)
{
    // Accepts a null pointer as "no digits", so the pointer form of the value can be tested
    // without a separate check. A version such as "0230" passes; a block with one non-digit among
    // its four bytes does not.
    auto digits = [](const BYTE* b) { return b && isdigit(b[0]) && isdigit(b[1]) && isdigit(b[2]) && isdigit(b[3]); };
    // Type 2 is Exif's ASCII type, whose text lies behind the pointer. At most four characters are
    // taken, and a shorter text ends at its terminator.
    if (item.dwType == 2)
        return CString(item.value.psz ? item.value.psz : "", item.value.psz ? (int)strnlen(item.value.psz, 4) : 0);
    // The in-place form is tried before the pointer form, so the value is followed as a pointer
    // only when its own bytes are not four digits and the count is exactly 4.
    if (digits(item.value.b))
        return CString((const char*)item.value.b, 4);
    if (item.dwCount == 4 && digits((const BYTE*)item.value.p))
        return CString((const char*)item.value.p, 4);
    return CString();
}

CString TagText(const PLGIIP_EXIFINFO& item)
{
    if (!item.value.psz)
        return CString();
    // The text stays the plug-in's; its count bounds it.
    return CString(item.value.psz, (int)strnlen(item.value.psz, item.dwCount ? item.dwCount : 0xFFFF));
}

CString Glossary(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// Finds the module that contains this very function, which is the DLL when the code is built into
// one, not the host program. The reference count is left unchanged, so the handle must not be
// passed to FreeLibrary.
HMODULE OwnModule()
{
    HMODULE module = NULL;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)&OwnModule, &module);
    return module;
}

// GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
// returns the smaller BITMAP size. The size comparison therefore rejects bitmaps whose pixels
// cannot be reached by pointer. A NULL handle gives false, which lets callers pass on the result
// of a failed load or turn unchecked.
bool DibOf(HBITMAP bitmap, DIBSECTION* dib)
{
    return bitmap && GetObjectA(bitmap, sizeof *dib, dib) == sizeof *dib && dib->dsBm.bmBits;
}

// Describes an uncompressed picture without a colour table. The caller's sign of the height is
// kept, and the helpers here pass positive heights, meaning that the bottom row is stored first.
BITMAPINFO HeaderOf(int width, int height, int bitCount)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = (WORD)bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = DibStride(width, bitCount) * (DWORD)height;
    return info;
}

size_t BlockSize(const BITMAPINFOHEADER& h)
{
    return GetDibBlockSize(h);
}

// A size of 0 still allocates one byte, so that NULL means out of memory and nothing else. The
// copy is released with free.
BYTE* CopyBlock(const void* pixels, size_t size)
{
    BYTE* copy = (BYTE*)malloc(size ? size : 1);
    if (copy && size)
        memcpy(copy, pixels, size);
    return copy;
}

// What a drawing that failed reports.
const int kDrawError = -1;

// Gives the length of a full colour table: 2, 16 or 256 entries for 1, 4 or 8 bits. Deeper pixels
// hold their colours themselves, so the result is 0 and callers skip the table.
int ColourCount(int bitCount)
{
    return bitCount <= 8 ? 1 << bitCount : 0;
}

}  // namespace

// ---- Tags -------------------------------------------------------------------

CImageTagReader::CImageTagReader() : m_pSupervisor(NULL), m_pManager(NULL), m_hImage(NULL) {}

CImageTagReader::~CImageTagReader()
{
    Close();
}

// A reader holds one picture at a time, so a second Open without a Close fails and leaves the
// first picture open. Any later failure goes through Close, which gives back the supervisor
// already fetched.
BOOL CImageTagReader::Open(const char* path)
{
    if (IsOpen() || !path)
        return FALSE;
    m_pSupervisor = CPlgSupervisor::GetInstance();
    if (m_pSupervisor) {
        m_pSupervisor->InitPluginManager();
        m_pManager = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
        if (m_pManager && m_pManager->IsSupported(7, path, NULL, 0) == 1)
            m_hImage = m_pManager->OpenImage(path, NULL, 0);
    }
    if (!m_hImage) {
        Close();
        return FALSE;
    }
    return TRUE;
}

// The order matters: the image is closed through the manager while the supervisor that supplied it
// is still held, and the supervisor is released last. The pointers are cleared, so a second call,
// for example from the destructor, does nothing. The result is TRUE only when an image was really
// closed.
BOOL CImageTagReader::Close()
{
    BOOL closed = m_hImage && m_pManager && m_pManager->CloseImage(m_hImage);
    m_hImage = NULL;
    m_pManager = NULL;
    if (m_pSupervisor)
        m_pSupervisor->Release();
    m_pSupervisor = NULL;
    return closed;
}

CString CImageTagReader::GetFormatName()
{
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    if (!IsOpen() || !m_pManager->GetImageFormatInfo(m_hImage, &format) || !format.lpszFormatName)
        return CString();
    return format.lpszFormatName;
}

// The result tells whether the picture could be asked, not whether a tag was found: missing tags
// leave empty texts and zeros behind a TRUE. Callers must treat 0 as "unknown".
BOOL CImageTagReader::GetExposureInfo(EXPOSUREINFO* info)
{
    if (!IsOpen() || !info)
        return FALSE;
    *info = EXPOSUREINFO();
    info->dwISO = info->dwGainControl = 0;
    info->dAperture = info->dExposureTime = 0;
    PLGIIP_EXIFINFO item;
    if (ReadTag(m_pManager, m_hImage, kTagExifVersion, &item))
        info->strExifVersion = ExifVersionText(item);
    if (ReadTag(m_pManager, m_hImage, kTagMaker, &item))
        info->strMaker = TagText(item);
    if (ReadTag(m_pManager, m_hImage, kTagISO, &item))
        info->dwISO = item.value.dw[0];
    // Gain control is 0 to 4; anything else is not a value held in place.
    if (ReadTag(m_pManager, m_hImage, kTagGainControl, &item) && item.value.dw[0] <= 4 && !item.value.dw[1])
        info->dwGainControl = item.value.dw[0];
    // Rationals arrive as numerator and denominator, so 28 and 10 give 2.8. A zero denominator
    // leaves the aperture at 0 instead of dividing.
    if (ReadTag(m_pManager, m_hImage, kTagFNumber, &item) && item.value.dw[1])
        info->dAperture = (double)item.value.dw[0] / item.value.dw[1];
    if (ReadTag(m_pManager, m_hImage, kTagExposure, &item) && item.value.dw[0] && item.value.dw[1])
        info->dExposureTime = (double)item.value.dw[0] / item.value.dw[1];
    return TRUE;
}

// The output is written only when the tag exists, so a caller must check the result or set a
// default beforehand.
BOOL CImageTagReader::GetOrientationDegrees(int* degrees)
{
    PLGIIP_EXIFINFO item;
    if (!IsOpen() || !degrees || !ReadTag(m_pManager, m_hImage, kTagOrientation, &item))
        return FALSE;
    // Exif codes 3, 6 and 8 are the plain turns and give the clockwise degrees that set the
    // picture upright. The mirrored codes 2, 4, 5 and 7 yield 0, as does the upright code 1.
    DWORD o = item.value.dw[0];
    *degrees = o == 3 ? 180 : o == 6 ? 90 : o == 8 ? 270 : 0;
    return TRUE;
}

// For example 3/2 gives "1.5", 10/600 divides evenly and gives "1/60", 1/3 stays "1/3", and 3/10
// gives "0.3". A zero in either term gives an empty text, which also keeps the divisions and
// remainders below valid.
CString FormatExposureTime(DWORD numerator, DWORD denominator)
{
    if (!numerator || !denominator)
        return CString();
    // A second or more as "1.5"; below, "1/N", the N of 1 / N seconds,
    // however large the rational's terms (a compact camera's 560852 /
    // 100000000 is 1/178). An inexact fraction above a quarter second
    // (2/3) keeps its decimal: "1/1" would say twice as long.
    CString text;
    double seconds = (double)numerator / denominator;
    // The even-division test must stand beside the quarter-second limit: without it 1/2 and 1/3,
    // which are exact as fractions, would be shown as decimals. In the other branch the sum is
    // made in 64 bits, since denominator plus half the numerator can pass the DWORD range.
    if (numerator >= denominator || (denominator % numerator != 0 && seconds > 0.25))
        text.Format("%.1f ", seconds);
    else
        text.Format("1/%lu ", (unsigned long)(denominator % numerator == 0
                                                  ? denominator / numerator
                                                  : ((unsigned long long)denominator + numerator / 2) / numerator));
    return text + Glossary(20577);
}

// Scales the focal length by the ratio of the two diagonals. With a focal length of 50/10 mm and a
// diagonal of 72/10 mm, 5 * 43.2 / 7.2 gives 30. The products are formed as doubles because two
// large DWORD terms would overflow, and adding 0.5 rounds to the nearest millimetre.
CString Format35mmFocalLength(DWORD focalNumerator, DWORD focalDenominator, DWORD diagonalNumerator,
                              DWORD diagonalDenominator)
{
    if (!focalNumerator || !focalDenominator || !diagonalNumerator || !diagonalDenominator)
        return CString();
    // 43.2 mm is the diagonal of a 35 mm frame.
    double mm = (double)focalNumerator * diagonalDenominator * 43.2 / ((double)focalDenominator * diagonalNumerator);
    CString number;
    number.Format("%ld ", (long)(mm + 0.5));
    return number + Glossary(20573);
}

CString FormatFocalLength(DWORD numerator, DWORD denominator)
{
    if (!numerator || !denominator)
        return CString();
    CString number;
    number.Format("%.1f ", (double)numerator / denominator);
    return number + Glossary(20573);
}

// Clears the details first, so tags that are absent leave their texts empty and nothing from an
// earlier picture remains. An orientation of 0 means that no tag was read, as Exif codes start at
// 1. The image must be open in this manager and is left open.
BOOL FillImageDetails(CMediaImportPlgMgr* manager, void* image, IMAGEDETAILS* details)
{
    if (!manager || !image || !details)
        return FALSE;
    *details = IMAGEDETAILS();
    details->nOrientation = 0;
    PLGIIP_EXIFINFO item;
    if (ReadTag(manager, image, kTagOrientation, &item))
        details->nOrientation = (int)item.value.dw[0];
    if (ReadTag(manager, image, kTagDateOriginal, &item))
        details->strDate = TagText(item);
    if (ReadTag(manager, image, kTagExposure, &item))
        details->strExposure = FormatExposureTime(item.value.dw[0], item.value.dw[1]);
    if (ReadTag(manager, image, kTagFNumber, &item) && item.value.dw[1]) {
        CString number;
        number.Format("%.1f", (double)item.value.dw[0] / item.value.dw[1]);
        details->strAperture = Glossary(20223) + number;
    }
    if (ReadTag(manager, image, kTagISO, &item)) {
        CString number;
        number.Format(" %ld", (long)item.value.dw[0]);
        details->strISO = Glossary(20282) + number;
    }
    // The 35 mm equivalent where the sensor's size is known; elsewhere the
    // lens's own focal length, so the detail is never left blank.
    PLGIIP_EXIFINFO sensor;
    if (ReadTag(manager, image, kTagFocalLength, &item)) {
        if (ReadTag(manager, image, kItemSensorDiagonal, &sensor))
            details->strFocal35 =
                Format35mmFocalLength(item.value.dw[0], item.value.dw[1], sensor.value.dw[0], sensor.value.dw[1]);
        // Testing the text rather than the read covers both cases: no diagonal tag, and a tag or
        // focal length with a zero term, for which Format35mmFocalLength returns an empty text.
        if (details->strFocal35.IsEmpty())
            details->strFocal35 = FormatFocalLength(item.value.dw[0], item.value.dw[1]);
    }
    if (ReadTag(manager, image, kTagMaker, &item))
        details->strMaker = TagText(item);
    if (ReadTag(manager, image, kTagModel, &item))
        details->strModel = TagText(item);
    if (ReadTag(manager, image, kTagComment, &item)) {
        details->strComment = TagText(item);
        // Exif comments are often padded with blanks to a fixed length, which would otherwise
        // count in the width of the displayed text.
        details->strComment.TrimRight(' ');
    }
    return TRUE;
}

// The reader lives on the stack, so its destructor closes the picture and releases the supervisor
// on every return path. The details are untouched when the picture cannot be opened.
BOOL ReadImageDetails(const char* path, IMAGEDETAILS* details)
{
    CImageTagReader reader;
    if (!details || !reader.Open(path))
        return FALSE;
    return FillImageDetails(reader.GetManager(), reader.GetHandle(), details);
}

// Without an import manager there is nothing to ask and the answer is TRUE, so files are not
// turned away here. TRUE is therefore no proof that the picture will decode; the load must still
// be checked.
BOOL IsSupportedPicture(const char* path)
{
    ImportManager manager;
    if (!manager.Get())
        return TRUE;
    return manager->IsSupported(7, path, NULL, 0) == 1;
}

// Recognises the format by the name the plug-in reports, ignoring case. A missing manager or
// image, a failed query and any other name all give FALSE. dwSize is set before the call so that
// the plug-in can tell which layout of the structure it was given.
BOOL IsCameraRawFile(CMediaImportPlgMgr* manager, void* image)
{
    PLGIP_FORMATINFO format = {};
    format.dwSize = sizeof format;
    return manager && image && manager->GetImageFormatInfo(image, &format) && format.lpszFormatName &&
           _stricmp(format.lpszFormatName, "KRF") == 0;
}

BOOL IsCameraRawFile(const char* path)
{
    CImageTagReader reader;
    return reader.Open(path) && IsCameraRawFile(reader.GetManager(), reader.GetHandle());
}

// ---- Loading and saving ----------------------------------------------------

HBITMAP LoadModuleBitmap(const char* name, BOOL fromFile)
{
    // Both ways of loading ask for a DIB section, since DibOf and the helpers built on it refuse
    // device-dependent bitmaps. The caller deletes the result.
    if (fromFile)
        return (HBITMAP)LoadImageA(NULL, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    return (HBITMAP)LoadImageA(OwnModule(), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

// Hands out separate malloc'ed blocks for header, colour table and pixels, which the caller frees
// one by one. It is all or nothing: on FALSE the outputs are NULL. For 24 and 32 bits a TRUE
// result comes with a NULL colour table.
BOOL LoadLibraryBitmapBits(const char* library, const char* name, BITMAPINFOHEADER** header, RGBQUAD** colours,
                           BYTE** pixels)
{
    if (!header || !pixels)
        return FALSE;
    *header = NULL;
    *pixels = NULL;
    if (colours)
        *colours = NULL;
    HBITMAP bitmap = LoadLibraryBitmap(library, name, NULL, NULL);
    DIBSECTION dib;
    BOOL ok = FALSE;
    if (DibOf(bitmap, &dib)) {
        int bits = dib.dsBmih.biBitCount;
        int count = ColourCount(bits);
        size_t size = BlockSize(dib.dsBmih);
        // Depths of 16 bits are left out. For the rest, ColourCount is either the full size of the
        // table or 0 when the pixels carry their own colours.
        if ((bits == 1 || bits == 4 || bits == 8 || bits >= 24) && size) {
            BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)malloc(sizeof(BITMAPINFOHEADER));
            RGBQUAD* table = count ? (RGBQUAD*)calloc(count, sizeof(RGBQUAD)) : NULL;
            BYTE* copy = CopyBlock(dib.dsBm.bmBits, size);
            // A NULL table counts as a failed allocation only for a depth that has one. When any
            // block is missing, the branch below frees all three, and free accepts the NULL ones.
            if (h && copy && (!count || table)) {
                *h = dib.dsBmih;
                h->biSizeImage = (DWORD)size;
                if (count) {
                    // GDI reads the colour table of the bitmap that is selected into a device
                    // context, so one is made just for this. The old bitmap must go back in before
                    // the context is deleted, or the DeleteObject at the end would meet a bitmap
                    // still in use.
                    HDC dc = CreateCompatibleDC(NULL);
                    HGDIOBJ old = SelectObject(dc, bitmap);
                    GetDIBColorTable(dc, 0, count, table);
                    SelectObject(dc, old);
                    DeleteDC(dc);
                }
                *header = h;
                *pixels = copy;
                // Without a place to return it, the table belongs to nobody and is freed here.
                if (colours)
                    *colours = table;
                else
                    free(table);
                ok = TRUE;
            } else {
                free(h);
                free(table);
                free(copy);
            }
        }
    }
    if (bitmap)
        DeleteObject(bitmap);
    return ok;
}

// The sizes are written only after a successful load, so the caller must look at the returned
// bitmap before using them. The caller owns the bitmap.
HBITMAP LoadPictureFile(const char* path, int* width, int* height)
{
    HBITMAP bitmap = KemGetImage(path, TRUE, TRUE, NULL, FALSE);
    BITMAP bm;
    if (bitmap && GetObjectA(bitmap, sizeof bm, &bm)) {
        if (width)
            *width = bm.bmWidth;
        if (height)
            *height = bm.bmHeight;
    }
    return bitmap;
}

namespace {

// What DecodePictureMemory reads of the open picture besides its pixels.
struct DecodeExtras {
    IMAGEDETAILS* details;
    int orientation;
    // False when the caller passed no place for the orientation. The code then stays 0 and the
    // pixels are returned as they were decoded, without a turn.
    bool wanted;
};

// Called back by DecodeImageMemoryEx with the `extras` pointer it was handed. Reading the tags
// here uses the picture the decoder has already opened, so the memory block is not opened a second
// time for them.
void ReadDecodeExtras(CMediaImportPlgMgr* manager, void* image, void* user)
{
    DecodeExtras* extras = (DecodeExtras*)user;
    if (extras->details)
        FillImageDetails(manager, image, extras->details);
    PLGIIP_EXIFINFO item;
    if (extras->wanted && ReadTag(manager, image, kTagOrientation, &item))
        extras->orientation = (int)item.value.dw[0];
}

}  // namespace

// Returns a malloc'ed 32-bit block that the caller frees. The picture is set upright only when
// `orientation` is given; a caller that passes NULL gets it as stored and has to deal with the
// turn itself.
BOOL DecodePictureMemory(const BYTE* data, DWORD size, BITMAPINFO* header, BYTE** pixels, IMAGEDETAILS* details,
                         int* orientation)
{
    if (!data || !size || !header || !pixels)
        return FALSE;
    *pixels = NULL;
    DecodeExtras extras = {details, 0, orientation != NULL};
    BITMAPINFO decoded = {};
    void* bits = NULL;
    if (!DecodeImageMemoryEx(data, size, &decoded, &bits, ReadDecodeExtras, &extras))
        return FALSE;
    BYTE* block = (BYTE*)bits;
    BITMAPINFOHEADER h = decoded.bmiHeader;
    // Widen24To32 gets the address of the block pointer because widening needs a larger block. The
    // depth is tested first, so other depths are freed unwidened.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || !Widen24To32(&h, &block)) {
        free(block);
        return FALSE;
    }
    memset(header, 0, sizeof *header);
    header->bmiHeader = h;
    *pixels = block;
    // This is the code found in the picture. It is not reset by the turn below, so a caller must
    // not apply it to the returned pixels again.
    if (orientation)
        *orientation = extras.orientation;
    int code = extras.orientation;
    int degrees = code == 3 ? 180 : code == 6 ? 90 : code == 8 ? 270 : 0;
    if (degrees) {
        CKemWaitCursor wait;
        BITMAPINFO turned;
        BYTE* turnedPixels = NULL;
        // The decoded block is freed only once the turned one exists, so *pixels points to a valid
        // block whichever way the turn ends.
        if (RotatePixels(header, *pixels, degrees, &turned, &turnedPixels)) {
            free(*pixels);
            *pixels = turnedPixels;
            *header = turned;
        }
    }
    return TRUE;
}

// Finds the export plug-in whose format name is "BMP", whatever the extension of the path, and
// returns FALSE if there is none. The pixels remain the caller's. Every path after fetching the
// supervisor reaches the Release at the end.
BOOL SavePictureAsBmp(const char* path, const BITMAPINFO* header, const BYTE* pixels)
{
    if (!path || !header || !pixels)
        return FALSE;
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor)
        return FALSE;
    supervisor->InitPluginManager();
    CMediaExportPlgMgr* exporter = supervisor->GetMediaExportPlgMgrPtr(INFINITE);
    int format = -1;
    for (int i = 0, n = exporter ? exporter->GetSupportImageFormatCount() : 0; i < n && format < 0; ++i) {
        PLGIXP_FORMATINFO info = {};
        info.dwSize = sizeof info;
        if (exporter->GetSupportImageFormatInfo(i, &info) && info.lpszFormatName &&
            _stricmp(info.lpszFormatName, "BMP") == 0)
            format = i;
    }
    BOOL saved = FALSE;
    if (format >= 0) {
        // Written beside the target first, so a failed write keeps the old file.
        CString folder = GetFolderPart(path);
        char temp[MAX_PATH];
        // The temporary file lies in the target's own folder so that the final move is a rename
        // within one volume. A path without a folder uses the current directory. GetTempFileName
        // creates the file at once, so it has to be deleted whenever the save does not finish.
        if (GetTempFileNameA(folder.IsEmpty() ? "." : (const char*)folder, "PRN", 0, temp)) {
            void* bits = (void*)pixels;
            // The move is tried only after the exporter reports success, so the target is replaced
            // by a completely written file or left alone.
            saved = exporter->SaveImage(format, temp, header, &bits, 598, 0, NULL, 0, NULL, 0) &&
                    MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
            if (!saved)
                DeleteFileA(temp);
        }
    }
    supervisor->Release();
    return saved;
}

// ---- DIBs ------------------------------------------------------------------

HBITMAP CreateDib(HDC dc, int width, int height, int bitCount, void** pixels)
{
    if (width <= 0 || height <= 0)
        return NULL;
    BITMAPINFO info = HeaderOf(width, height, bitCount);
    // GDI works out the size itself for uncompressed pixels, and 0 is valid for them.
    info.bmiHeader.biSizeImage = 0;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (pixels)
        *pixels = bitmap ? bits : NULL;
    return bitmap;
}

// Lends the section's own pixels without copying: the pointer is valid until the bitmap is deleted
// and must not be freed. CopyDibBits is the variant for pixels that have to outlive the bitmap.
BOOL DibBits(HBITMAP bitmap, BITMAPINFO* header, const BYTE** pixels)
{
    DIBSECTION dib;
    if (!header || !pixels || !DibOf(bitmap, &dib))
        return FALSE;
    size_t size = (size_t)dib.dsBm.bmWidthBytes * dib.dsBm.bmHeight;
    // biSizeImage is a DWORD, so a larger block could not be described by the header and is
    // refused instead of being cut off.
    if (!size || size > MAXDWORD)
        return FALSE;
    memset(header, 0, sizeof *header);
    header->bmiHeader = dib.dsBmih;
    header->bmiHeader.biSizeImage = (DWORD)size;
    *pixels = (const BYTE*)dib.dsBm.bmBits;
    return TRUE;
}

BOOL CopyDibBits(HBITMAP bitmap, BITMAPINFO* header, BYTE** pixels)
{
    BITMAPINFO found;
    const BYTE* bits;
    if (!header || !pixels || !DibBits(bitmap, &found, &bits))
        return FALSE;
    BYTE* copy = CopyBlock(bits, found.bmiHeader.biSizeImage);
    if (!copy)
        return FALSE;
    *header = found;
    *pixels = copy;
    return TRUE;
}

// Goes through a DIB section because RotateBitmap works on bitmaps; the caller's block is only
// read. The new block is malloc'ed and independent of both bitmaps, which are deleted here.
BOOL RotatePixels(const BITMAPINFO* header, const BYTE* pixels, int degrees, BITMAPINFO* outHeader, BYTE** outPixels)
{
    if (!outHeader || !outPixels)
        return FALSE;
    *outPixels = NULL;
    HBITMAP source = CreateDibFromBlock(header, pixels);
    HBITMAP turned = source ? RotateBitmap(source, degrees) : NULL;
    // `turned` may be NULL after a failed step; CopyDibBits then returns FALSE, so no separate
    // check is needed.
    BOOL ok = CopyDibBits(turned, outHeader, outPixels);
    if (turned)
        DeleteObject(turned);
    if (source)
        DeleteObject(source);
    return ok;
}

// Returns 0 when saved, 1 when the picture cannot be loaded or its pixels not reached, 2 when
// writing fails and 3 when the turn fails. With 0 degrees the picture is still written again, as
// BMP data under the same path.
int RotateAndSaveFile(const char* path, int degrees)
{
    HBITMAP picture = KemGetImage(path, FALSE, TRUE, NULL, FALSE);
    if (!picture)
        return 1;
    HBITMAP turned = degrees ? RotateBitmap(picture, degrees) : NULL;
    int code = 0;
    DIBSECTION dib;
    if (degrees && !turned)
        code = 3;
    else if (!DibOf(turned ? turned : picture, &dib))
        code = 1;
    else {
        BITMAPINFO header = {};
        header.bmiHeader = dib.dsBmih;
        code = SavePictureAsBmp(path, &header, (const BYTE*)dib.dsBm.bmBits) ? 0 : 2;
    }
    if (turned)
        DeleteObject(turned);
    DeleteObject(picture);
    return code;
}

HBITMAP QuarterTurnBitmap(HBITMAP bitmap)
{
    DIBSECTION dib;
    if (!DibOf(bitmap, &dib))
        return NULL;
    int w = dib.dsBmih.biWidth, h = abs(dib.dsBmih.biHeight), bits = dib.dsBmih.biBitCount;
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return NULL;
    // Two 4-bit pixels share a byte, and only even widths and heights, which fill whole bytes
    // before and after the turn, are taken.
    if (bits == 4 && (w % 2 || h % 2))
        return NULL;
    // BITMAPINFO itself has room for one colour only. This lays a full table directly behind the
    // header, as CreateDIBSection expects it.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    // Width and height change places. The new height is positive even for a top-down source; the
    // row index below makes up for that.
    info.header = HeaderOf(h, w, bits).bmiHeader;
    int count = ColourCount(bits);
    if (count) {
        HDC dc = CreateCompatibleDC(NULL);
        HGDIOBJ old = SelectObject(dc, bitmap);
        GetDIBColorTable(dc, 0, count, info.colours);
        SelectObject(dc, old);
        DeleteDC(dc);
        info.header.biClrUsed = count;
    }
    void* out = NULL;
    HBITMAP turned = CreateDIBSection(NULL, (BITMAPINFO*)&info, DIB_RGB_COLORS, &out, NULL, 0);
    if (!turned || !out)
        return turned;
    const BYTE* in = (const BYTE*)dib.dsBm.bmBits;
    DWORD inStride = DibStride(w, bits), outStride = DibStride(h, bits);
    bool topDown = dib.dsBmih.biHeight < 0;
    if (bits == 32) {
        // Whole pixels at a time; rows of the result are written in order.
        for (int x = 0; x < w; ++x) {
            DWORD* line = (DWORD*)((BYTE*)out + (size_t)(w - 1 - x) * outStride);
            for (int r = 0; r < h; ++r)
                line[r] = ((const DWORD*)(in + (size_t)(topDown ? h - 1 - r : r) * inStride))[x];
        }
        return turned;
    }
    for (int r = 0; r < h; ++r) {
        // r counts from the picture's bottom in both layouts. In a top-down source the bottom row
        // is stored last, so the index is mirrored: with h = 10, r = 0 reads stored row 9.
        const BYTE* row = in + (size_t)(topDown ? h - 1 - r : r) * inStride;  // stored bottom first
        for (int x = 0; x < w; ++x) {
            BYTE* line = (BYTE*)out + (size_t)(w - 1 - x) * outStride;
            if (bits >= 8) {
                int n = bits / 8;
                memcpy(line + (size_t)r * n, row + (size_t)x * n, n);
            } else {
                // The left pixel of a pair is in the high half of the byte. For x = 5 this takes
                // byte 2 and its low half.
                BYTE value = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                BYTE& target = line[r / 2];
                // Just one half of the target byte is replaced, because its neighbour comes from
                // another source row and may have been written already.
                target = r % 2 ? (BYTE)((target & 0xF0) | value) : (BYTE)((target & 0x0F) | (value << 4));
            }
        }
    }
    return turned;
}

// Drops the fourth byte of each pixel and returns a malloc'ed block for the caller to free. Pixels
// that are not 32 bits deep give FALSE with the outputs untouched, which PrepareDib uses as "leave
// them as they are".
BOOL Narrow32To24(const BITMAPINFOHEADER* header, const BYTE* pixels, BITMAPINFOHEADER* outHeader, BYTE** outPixels)
{
    if (!header || !pixels || !outHeader || !outPixels || header->biBitCount != 32 || !BlockSize(*header))
        return FALSE;
    int w = header->biWidth, h = header->biHeight;
    DWORD stride = DibStride(w, 24);
    // Rows of 24-bit pixels are padded to four bytes: 5 pixels take 15 bytes in a row of 16.
    // calloc gives the padding a defined value, since the loop writes pixel bytes only. The 32-bit
    // source rows need no padding, hence the plain w * 4 step.
    BYTE* narrow = (BYTE*)calloc((size_t)stride * h, 1);
    if (!narrow)
        return FALSE;
    for (int r = 0; r < h; ++r) {
        const BYTE* in = pixels + (size_t)r * w * 4;
        BYTE* out = narrow + (size_t)r * stride;
        for (int x = 0; x < w; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    *outHeader = *header;
    outHeader->biBitCount = 24;
    outHeader->biSizeImage = stride * h;
    *outPixels = narrow;
    return TRUE;
}

// ---- Drawing ---------------------------------------------------------------

namespace {

// One band (or a whole picture) made ready for the device: prescaled into
// a DIB section of the destination size and narrowed to 24 bits as asked.
// Making it touches no device context but the memory one it is given, so
// the next band can be made on another thread while the device draws.
struct PreparedDib {
    BITMAPINFO info;
    // Not owned: points to the caller's pixels, to the section of `small` or to `narrowBits`,
    // whichever step came last. The caller's pixels must therefore stay alive until the drawing is
    // done.
    const void* bits = nullptr;
    // Already in the row order StretchDIBits expects for `bits`, so the drawing step needs no
    // further conversion.
    RECT from = {};
    HBITMAP small = NULL;
    BYTE* narrowBits = nullptr;

    PreparedDib() = default;
    // The destructor frees the narrowed block and the small bitmap, so a copy would release them
    // twice. StretchDibBanded moves ownership through unique_ptr instead.
    PreparedDib(const PreparedDib&) = delete;
    PreparedDib& operator=(const PreparedDib&) = delete;
    ~PreparedDib()
    {
        free(narrowBits);
        if (small)
            DeleteObject(small);
    }
};

void PrepareDib(HDC memory, PreparedDib* out, const RECT& destination, const RECT& source, const void* pixels,
                const BITMAPINFO* header, UINT usage, BOOL narrow, BOOL prescale)
{
    int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    // Source rectangles count rows from the picture's top; StretchDIBits
    // counts the rows of a bottom-up DIB from its bottom.
    RECT from = source;
    // For a bottom-up picture 100 rows high, rows 10 to 30 from the top become 70 to 90 from the
    // bottom. A top-down picture already counts from the top.
    if (header->bmiHeader.biHeight > 0) {
        from.top = header->bmiHeader.biHeight - source.bottom;
        from.bottom = header->bmiHeader.biHeight - source.top;
    }
    out->info = *header;
    out->bits = pixels;
    out->from = from;
    // Prescaling pays only when there are fewer destination pixels than source pixels in at least
    // one direction; it then goes to the exact destination size in both. A missing memory context,
    // as after a failed CreateCompatibleDC, just skips the step.
    if (prescale && memory && dw > 0 && dh > 0 && (dw < sw || dh < sh) && header->bmiHeader.biBitCount == 32) {
        void* smallBits = NULL;
        out->small = CreateDib(memory, dw, dh, 32, &smallBits);
        if (out->small) {
            HGDIOBJ old = SelectObject(memory, out->small);
            SetStretchBltMode(memory, COLORONCOLOR);
            // The fields change only when this call succeeds. Otherwise they still describe the
            // original pixels, and the device does the scaling itself.
            if (StretchDIBits(memory, 0, 0, dw, dh, from.left, from.top, sw, sh, pixels, header, usage, SRCCOPY) > 0) {
                // GDI may hold drawing calls back in a batch. The flush makes sure the pixels are
                // in the section before they are read through the pointer.
                GdiFlush();
                out->bits = smallBits;
                out->info = HeaderOf(dw, dh, 32);
                out->from = {0, 0, dw, dh};
            }
            // The small bitmap must be out of the context before PreparedDib's destructor deletes
            // it, and the context is used again for later bands.
            SelectObject(memory, old);
        }
    }
    BITMAPINFOHEADER narrowHeader;
    // Runs after the prescale so that only the reduced pixels are copied. `from` needs no change,
    // as narrowing keeps the width, height and row order.
    if (narrow && Narrow32To24(&out->info.bmiHeader, (const BYTE*)out->bits, &narrowHeader, &out->narrowBits)) {
        out->info.bmiHeader = narrowHeader;
        out->bits = out->narrowBits;
    }
}

int DrawPreparedDib(HDC dc, const RECT& destination, const PreparedDib& prepared, UINT usage, DWORD rop)
{
    const RECT& from = prepared.from;
    return StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                         destination.bottom - destination.top, from.left, from.top, from.right - from.left,
                         from.bottom - from.top, prepared.bits, &prepared.info, usage, rop);
}

// To a PostScript printer that takes it, RGB pixels drawn with SRCCOPY go
// as a PostScript image of our own (shrunk on the way as the prescale
// would): the result is the rows drawn, 0 when the printer refused it.
// False when the picture is to be drawn with StretchDIBits instead.
bool DrawAsPostScript(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                      const BITMAPINFO* header, UINT usage, DWORD rop, BOOL narrow, int* result)
{
    // The PostScript way applies only if the caller allows narrowing, because the fourth byte of a
    // pixel is not sent. Palette colours and other raster operations need GDI.
    if (!narrow || usage != DIB_RGB_COLORS || rop != SRCCOPY || !CanSendPostScriptImage(dc))
        return false;
    RECT device = destination;
    // A RECT is laid out as two POINTs, so both corners are converted in one call from logical to
    // device units.
    if (!LPtoDP(dc, (POINT*)&device, 2))
        return false;
    // Compressed where the JPEG library is at hand, else the samples.
    PostScriptImage image;
    if (!EncodePostScriptJpeg(device, header, pixels, source, &image) &&
        !EncodePostScriptImage(device, header, pixels, source, &image))
        return false;
    *result = SendPostScriptImage(dc, image) > 0 ? source.bottom - source.top : 0;
    return true;
}

}  // namespace

int StretchDibEx(HDC dc, const RECT& destination, const RECT& source, const void* pixels, const BITMAPINFO* header,
                 UINT usage, DWORD rop, BOOL narrow, BOOL prescale)
{
    int result;
    if (DrawAsPostScript(dc, destination, source, pixels, header, usage, rop, narrow, &result))
        return result;
    // The memory context serves the prescale alone. The inner block destroys the prepared picture,
    // and with it the small bitmap, before the context goes.
    HDC memory = prescale ? CreateCompatibleDC(dc) : NULL;
    {
        PreparedDib prepared;
        PrepareDib(memory, &prepared, destination, source, pixels, header, usage, narrow, prescale);
        result = DrawPreparedDib(dc, destination, prepared, usage, rop);
    }
    if (memory)
        DeleteDC(memory);
    return result;
}

// Returns kDrawError when drawing fails in the banded or PostScript path; an unbanded call passes
// on the result of StretchDibEx. For bands a positive result is the value of the last band drawn,
// not a sum, so it should be tested for its sign only.
int StretchDibBanded(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                     const BITMAPINFO* header, UINT usage, DWORD rop, BOOL banded, BOOL narrow, BOOL prescale)
{
    const BITMAPINFOHEADER& h = header->bmiHeader;
    // Bands keep each StretchDIBits call within what a driver takes; an
    // image of our own has no such bound and goes whole.
    int drawn;
    if (DrawAsPostScript(dc, destination, source, pixels, header, usage, rop, narrow, &drawn))
        return drawn > 0 ? drawn : kDrawError;
    ULONGLONG size = (ULONGLONG)DibStride(h.biWidth, h.biBitCount) * (ULONGLONG)abs(h.biHeight);
    // Top-down pictures go whole because the band offsets below assume that the bottom row is
    // stored first.
    if (!banded || size <= PRINT_BAND_BYTES || h.biHeight <= 0)
        return StretchDibEx(dc, destination, source, pixels, header, usage, rop, narrow, prescale);
    // Rounds up, so a picture of two and a half times the band size gets three bands. The size is
    // computed in 64 bits because stride times height can pass the int range.
    int bands = (int)((size + PRINT_BAND_BYTES - 1) / PRINT_BAND_BYTES);
    int sh = source.bottom - source.top, dh = destination.bottom - destination.top;
    DWORD stride = DibStride(h.biWidth, h.biBitCount);
    // Band k: source rows counted from the picture's top; each band is a
    // picture of its own made of those rows (stored bottom first).
    struct Band {
        BITMAPINFO part;
        const BYTE* bits;
        RECT from, to;
    };
    auto band = [&](int k, Band* out) {
        // The edges are computed from k rather than by adding a fixed step, so a band's bottom is
        // exactly the next one's top and the last ends at the full height. With 1000 source rows,
        // 500 destination rows and 3 bands, the source edges are 0, 333, 666, 1000 and the
        // destination edges 0, 166, 333, 500.
        int top = source.top + (int)((LONGLONG)sh * k / bands);
        int bottom = source.top + (int)((LONGLONG)sh * (k + 1) / bands);
        int dTop = destination.top + (int)((LONGLONG)dh * k / bands);
        int dBottom = destination.top + (int)((LONGLONG)dh * (k + 1) / bands);
        // With more bands than rows on either side a band can come out empty. It is reported as
        // absent, and the loop passes over it without drawing.
        if (bottom <= top || dBottom <= dTop)
            return false;
        out->part = *header;
        out->part.bmiHeader.biHeight = bottom - top;
        out->part.bmiHeader.biSizeImage = stride * (bottom - top);
        // The stored block starts with the bottom row, so a band begins at its own bottom row. In
        // a picture 1000 rows high, the band of rows 0 to 333 starts at stored row 667.
        out->bits = (const BYTE*)pixels + (size_t)(h.biHeight - bottom) * stride;
        // Rows count from the top of the band, since `part` describes the band as a picture of its
        // own height.
        out->from = {source.left, 0, source.right, bottom - top};
        out->to = {destination.left, dTop, destination.right, dBottom};
        return true;
    };
    // While the device draws band k, band k + 1 is made ready on a second
    // thread, each on a memory context of its own (made here, on the
    // device's thread); the device still gets the bands in order.
    HDC memory[2] = {prescale ? CreateCompatibleDC(dc) : NULL, prescale ? CreateCompatibleDC(dc) : NULL};
    std::unique_ptr<PreparedDib> current, next;
    Band now, after;
    bool haveNow = band(0, &now), haveAfter = false;
    if (haveNow) {
        // The first band is made on this thread because there is nothing to draw meanwhile. From
        // then on each pass of the loop finds its band ready.
        current.reset(new PreparedDib);
        PrepareDib(memory[0], current.get(), now.to, now.from, now.bits, &now.part, usage, narrow, prescale);
    }
    int result = 0;
    for (int k = 0; k < bands; ++k) {
        haveAfter = k + 1 < bands && band(k + 1, &after);
        std::thread helper;
        if (haveAfter) {
            next.reset(new PreparedDib);
            // The two contexts alternate: band 0 used memory[0], band 1 gets memory[1], band 2
            // memory[0] again. Its former use is over by then, as each helper is joined before the
            // next starts.
            HDC nextMemory = memory[(k + 1) & 1];
            PreparedDib* target = next.get();
            // Captures by value, so the thread works on its own copy of the band and header and
            // not on `after`. `target` is a plain pointer; `next` must keep the object alive until
            // the join.
            auto make = [=] {
                PrepareDib(nextMemory, target, after.to, after.from, after.bits, &after.part, usage, narrow, prescale);
            };
            try {
                helper = std::thread(make);
            } catch (const std::system_error&) {
                // If no thread can be started, the band is made here before drawing. The output is
                // the same, merely without the overlap.
                make();
            }
        }
        if (haveNow) {
            result = DrawPreparedDib(dc, now.to, *current, usage, rop);
            if (result <= 0)
                result = kDrawError;
        }
        // The join must come before the error exit and before `next` is moved: destroying a
        // running std::thread ends the program, and the helper may still be writing to the object.
        // A helper that was never started is not joinable.
        if (helper.joinable())
            helper.join();
        if (result == kDrawError)
            break;
        // Taking over the next band frees the bitmap and narrowed pixels of the one just drawn, so
        // no more than two prepared bands exist at a time.
        current = std::move(next);
        now = after;
        haveNow = haveAfter;
    }
    current.reset();
    next.reset();
    for (HDC m : memory)
        if (m)
            DeleteDC(m);
    return result;
}

// Shrinks by averaging the source pixels under each destination pixel, leaving out those whose
// fourth byte is 255. Masked pixels thus do not tint the edges of the visible ones, as a plain
// stretch would let them. The result goes to the device with `rop`.
BOOL DrawDibShrunk(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                   const BITMAPINFO* header, UINT usage, DWORD rop, DWORD maskPixel)
{
    int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    // The width alone decides: a picture that is not narrowed, or an empty rectangle, goes
    // straight to StretchDIBits.
    if (dw >= sw || dw <= 0 || dh <= 0 || sh <= 0)
        return StretchDIBits(dc, destination.left, destination.top, dw, dh, source.left, source.top, sw, sh, pixels,
                             header, usage, rop) > 0;
    // The source part 1:1 as 32-bit pixels, top row first; 32-bit sources
    // are copied as they are, so their fourth bytes (the mask) stay.
    std::vector<DWORD> area((size_t)sw * sh);
    // The direct copy needs the source rectangle to lie fully inside the picture, because it
    // indexes the rows itself; other sources are left to GDI in the branch below.
    if (h.biBitCount == 32 && h.biCompression == BI_RGB && h.biHeight > 0 && source.left >= 0 && source.top >= 0 &&
        source.right <= h.biWidth && source.bottom <= h.biHeight) {
        for (int y = 0; y < sh; ++y)
            memcpy(&area[(size_t)y * sw],
                   (const DWORD*)pixels + (size_t)(h.biHeight - 1 - (source.top + y)) * h.biWidth + source.left,
                   (size_t)sw * 4);
    } else {
        HDC memory = CreateCompatibleDC(dc);
        void* full = NULL;
        HBITMAP fullBitmap = CreateDib(memory, sw, sh, 32, &full);
        if (!fullBitmap) {
            DeleteDC(memory);
            return FALSE;
        }
        HGDIOBJ old = SelectObject(memory, fullBitmap);
        StretchDIBits(memory, 0, 0, sw, sh, source.left, source.top, sw, sh, pixels, header, usage, SRCCOPY);
        GdiFlush();
        // The section is bottom-up, so its rows are reversed to give `area` the same top-first
        // order as the direct copy.
        for (int y = 0; y < sh; ++y)
            memcpy(&area[(size_t)y * sw], (const DWORD*)full + (size_t)(sh - 1 - y) * sw, (size_t)sw * 4);
        SelectObject(memory, old);
        DeleteObject(fullBitmap);
        DeleteDC(memory);
    }
    HDC memory = CreateCompatibleDC(dc);
    void* shrunk = NULL;
    HBITMAP shrunkBitmap = CreateDib(memory, dw, dh, 32, &shrunk);
    if (!shrunkBitmap) {
        DeleteDC(memory);
        return FALSE;
    }
    DWORD* out = (DWORD*)shrunk;
    for (int y = 0; y < dh; ++y) {
        // Integer division cuts the source into neighbouring spans without gaps or overlaps: 10
        // columns onto 4 gives 0-2, 2-5, 5-7 and 7-10. The height may grow while the width
        // shrinks; then the span could be empty, and the maximum gives it one row. With 2 rows
        // onto 4, row 0 serves destination rows 0 and 1.
        int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            ULONGLONG b = 0, g = 0, r = 0, n = 0;
            DWORD last = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    DWORD p = area[(size_t)sy * sw + sx];
                    last = p;
                    // Skipped pixels are not counted in n either, so if two of four are masked,
                    // the average is that of the other two.
                    if ((p >> 24) == 255)
                        continue;
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                    ++n;
                }
            // An averaged pixel gets a fourth byte of 0. Where the whole block is masked, the
            // colour of its last pixel is kept and the fourth byte comes from `maskPixel`, so the
            // pixel stays marked for `rop`. dh - 1 - y turns the top-first order into the
            // section's bottom-first one.
            out[(size_t)(dh - 1 - y) * dw + x] = n ? (DWORD)((b / n) | ((g / n) << 8) | ((r / n) << 16))
                                                   : (last & 0xFFFFFF) | (maskPixel & 0xFF000000);
        }
    }
    HGDIOBJ old = SelectObject(memory, shrunkBitmap);
    BOOL ok = BitBlt(dc, destination.left, destination.top, dw, dh, memory, 0, 0, rop);
    SelectObject(memory, old);
    DeleteObject(shrunkBitmap);
    DeleteDC(memory);
    return ok;
}

// Reduces to the box but does not enlarge: a smaller bitmap is copied at its own size. The caller
// owns the new section and keeps the source. The sizes are written only on success. A `bitCount`
// of 0 takes over the source's depth.
HBITMAP ScaleBitmapToFit(HBITMAP bitmap, int boxWidth, int boxHeight, int bitCount, int* width, int* height)
{
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || boxWidth <= 0 || boxHeight <= 0)
        return NULL;
    int w = bm.bmWidth, h = bm.bmHeight;
    if (w > boxWidth || h > boxHeight) {
        // The smaller ratio keeps both sides inside the box: 4000 x 2000 into 1000 x 1000 gives
        // 0.25 and so 1000 x 500.
        double scale = std::min((double)boxWidth / w, (double)boxHeight / h);
        w = std::max(1, (int)(w * scale));
        // A very flat picture would otherwise vanish: 5000 x 3 into 100 x 100 scales the height to
        // 0.06, which is cut to 0 and raised to 1.
        h = std::max(1, (int)(h * scale));
    }
    HDC source = CreateCompatibleDC(NULL), target = CreateCompatibleDC(NULL);
    HBITMAP copy = CreateDib(target, w, h, bitCount ? bitCount : bm.bmBitsPixel, NULL);
    BOOL ok = FALSE;
    if (copy) {
        // A bitmap can be selected into one device context at a time, so the caller must not hold
        // the source in another during this call.
        HGDIOBJ oldSource = SelectObject(source, bitmap), oldTarget = SelectObject(target, copy);
        SetStretchBltMode(target, COLORONCOLOR);
        ok = StretchBlt(target, 0, 0, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
    }
    DeleteDC(source);
    DeleteDC(target);
    if (!ok) {
        if (copy)
            DeleteObject(copy);
        return NULL;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return copy;
}

// Takes a section that holds three-byte pixels. Codes 0 and 2 change it in place and return the
// same handle; codes 1 and 3 return a new section and leave the old one to the caller. Callers
// must compare the handles before deleting either. On failure the result is NULL with the reason
// in GetLastError.
HBITMAP TransformBitmap32(HBITMAP bitmap, const TRANSFORMPARAM* param)
{
    DIBSECTION dib;
    if (!param || !DibOf(bitmap, &dib) || (param->nBitCount != 32 && param->nBitCount != 24) || param->nCode < 0 ||
        param->nCode > 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    int w = dib.dsBmih.biWidth, h = abs(dib.dsBmih.biHeight);
    // The section must hold the widened pixels when they are widened in place.
    if ((size_t)dib.dsBm.bmWidthBytes * h < (size_t)w * h * (param->nBitCount / 8)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    BYTE* bits = (BYTE*)dib.dsBm.bmBits;
    bool wide = param->nBitCount == 32;
    HBITMAP result = bitmap;
    if (param->nCode == 1 || param->nCode == 3) {
        void* out = NULL;
        result = CreateDib(NULL, h, w, param->nBitCount, &out);
        if (!result) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        QuarterTurnCopy((BYTE*)out, param->nBitCount / 8, w, h, bits, 3, param->nCode);
        bits = (BYTE*)out;
        // The turned picture has its sides exchanged, and ClearFourthByte below must walk the new
        // shape.
        std::swap(w, h);
    } else {
        // The half turn comes before the widening because it works on the three-byte pixels; after
        // WidenInPlace the pixel step would be four.
        if (param->nCode == 2 && !HalfTurnInPlace(bits, 3, w, h)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        if (wide)
            WidenInPlace(bits, w, h);
    }
    if (wide && (param->dwFlags & 1))
        ClearFourthByte(bits, w, h);
    GdiFlush();
    return result;
}

// ---- Geometry --------------------------------------------------------------

namespace {
// Widths and heights of a frame and a picture; false when one is empty.
struct Sizes {
    double fw, fh, pw, ph;
    Sizes(const RECT& frame, const RECT& picture)
        : fw(frame.right - frame.left), fh(frame.bottom - frame.top), pw(picture.right - picture.left),
          ph(picture.bottom - picture.top)
    {
    }
    bool Empty() const { return fw <= 0 || fh <= 0 || pw <= 0 || ph <= 0; }
};

// A w x h rectangle centred in `outer` (offsets rounded to whole pixels).
RECT Centred(const RECT& outer, double outerW, double outerH, double w, double h)
{
    RECT r;
    r.left = outer.left + (LONG)floor((outerW - w) / 2 + 0.5);
    r.top = outer.top + (LONG)floor((outerH - h) / 2 + 0.5);
    // The far edges are measured from the rounded near ones, so the size does not depend on the
    // offset. A width of 50 in an outer width of 101 has the offset 25.5, which becomes 26, and
    // ends at 76.
    r.right = r.left + (LONG)floor(w + 0.5);
    r.bottom = r.top + (LONG)floor(h + 0.5);
    return r;
}
}  // namespace

// Shows the whole picture inside the frame, enlarging it if needed. A 3000 x 1500 picture in a 600
// x 400 frame gets min(0.2, 0.267) = 0.2 and a 600 x 300 rectangle, 50 below the frame's top. An
// empty frame or picture returns 0 and leaves the outputs untouched.
double FitImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source)
{
    Sizes z(frame, picture);
    if (z.Empty())
        return 0;
    double scale = std::min(z.fw / z.pw, z.fh / z.ph);
    bool widthBound = z.fw / z.pw <= z.fh / z.ph;
    // The side that touches the frame takes the frame's own length instead of picture times scale,
    // so floating-point error cannot leave it a pixel short.
    if (destination)
        *destination = Centred(frame, z.fw, z.fh, widthBound ? z.fw : z.pw * scale, widthBound ? z.ph * scale : z.fh);
    if (source)
        *source = picture;
    return scale;
}

// Fills the whole frame and crops the picture evenly on both sides. For 3000 x 1500 in 600 x 400
// the scale is 400 / 1500; the source keeps the full height and 600 / scale = 2250 columns,
// starting at 375. An empty input returns 0 with the outputs untouched.
double FillImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source)
{
    Sizes z(frame, picture);
    if (z.Empty())
        return 0;
    double scale = std::max(z.fw / z.pw, z.fh / z.ph);
    if (destination)
        *destination = frame;
    // Dividing by the scale can overshoot slightly in floating point; the minimum keeps the source
    // rectangle within the picture.
    if (source)
        *source = Centred(picture, z.pw, z.ph, std::min(z.pw, z.fw / scale), std::min(z.ph, z.fh / scale));
    return scale;
}

// The factor is 1 / 25.4, inches per millimetre. The result is cut, not rounded: 10 mm at 300
// pixels per inch is 118.11 and gives 118, which PixelsToMm turns back into about 9.99 mm.
// Repeated conversions can therefore shrink a length.
int MmToPixels(double millimetres, int pixelsPerInch)
{
    return (int)(pixelsPerInch * millimetres * 0.03937007874015748);
}

// Cuts toward zero as MmToPixels does: 101 times 0.5 gives 50.
int ScaleToPixels(double factor, int value)
{
    return (int)(value * factor);
}

// A resolution of 0 gives 0 instead of a division by zero. The cast comes first so that the
// quotient keeps its fraction: 150 pixels at 300 per inch are 12.7 mm.
double PixelsToMm(int pixels, int pixelsPerInch)
{
    return pixelsPerInch ? (double)pixels / pixelsPerInch * 25.4 : 0;
}
