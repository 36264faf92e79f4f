// Pictures read and written for the print functions: bitmaps of the
// plug-in's and of libraries' resources (mapped as data only), picture
// files and pictures in memory decoded (turned upright by their Exif
// orientation), BMP written through the export plug-ins, and a file turned
// and written back.
#include "imgutil_parts.h"
#include "pixelops.h"
#include <plghub1.h>
#include <plghub2.h>
#include <plgflt.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include "../common/fnpmodule.h"
#include <stdlib.h>
#include <string.h>

using namespace imgparts;

// Takes `name` as a path when `fromFile` is set, else as a resource name. Either way the result is
// a DIB section, whose pixels can be read directly, and the caller deletes it.
HBITMAP LoadModuleBitmap(const char* name, BOOL fromFile)
{
    if (fromFile)
        return (HBITMAP)LoadImageA(NULL, name, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    // This function's own address picks the module to search; a NULL module would make LoadImage
    // look among the system's own images.
    return (HBITMAP)LoadImageA(FnpModuleOf((LPCSTR)&LoadModuleBitmap), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
}

// Hands out separate malloc blocks, so the bitmap can be deleted before returning; the caller
// frees each with free. Outputs are cleared first and stay NULL on failure. `colours` may be NULL,
// and receives NULL for pictures of 24 bits or more, which have no table.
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
        // 16-bit pictures are refused. A depth of 4 gives a table of 1 << 4 = 16 entries, a depth
        // of 24 gives none.
        if ((bits == 1 || bits == 4 || bits == 8 || bits >= 24) && size) {
            BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)malloc(sizeof(BITMAPINFOHEADER));
            RGBQUAD* table = count ? (RGBQUAD*)calloc(count, sizeof(RGBQUAD)) : NULL;
            BYTE* copy = CopyBlock(dib.dsBm.bmBits, size);
            if (h && copy && (!count || table)) {
                *h = dib.dsBmih;
                // An uncompressed DIB may carry 0 here, so the size actually copied is stored.
                h->biSizeImage = (DWORD)size;
                if (count)
                    ReadColourTable(bitmap, count, table);
                *header = h;
                *pixels = copy;
                if (colours)
                    *colours = table;
                else
                    free(table);
                ok = TRUE;
            } else {
                // Any of the three may be NULL here, which free accepts.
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

// The caller owns the bitmap. `width` and `height` are optional and keep their old values when
// loading fails.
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
    bool wanted;
};

void ReadDecodeExtras(CMediaImportPlgMgr* manager, void* image, void* user)
{
    DecodeExtras* extras = (DecodeExtras*)user;
    if (extras->details)
        FillImageDetails(manager, image, extras->details);
    PLGIIP_EXIFINFO item;
    // Without a wanted orientation the code stays 0, and DecodePictureMemory then turns nothing.
    if (extras->wanted && ReadTag(manager, image, kTagOrientation, &item))
        extras->orientation = (int)item.value.dw[0];
}

}  // namespace

// Gives 32-bit pixels in a block the caller releases with free. Passing `orientation` also asks
// for the turning: it receives the code as stored in the picture, even though the pixels are
// already turned, so they must not be turned again. If turning fails, the unturned picture is
// still returned with TRUE.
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
    // Widening works on local copies of header and pointer, so the caller's header is untouched on
    // failure.
    if ((h.biBitCount != 24 && h.biBitCount != 32) || !Widen24To32(&h, &block)) {
        free(block);
        return FALSE;
    }
    memset(header, 0, sizeof *header);
    header->bmiHeader = h;
    *pixels = block;
    if (orientation)
        *orientation = extras.orientation;
    int code = extras.orientation;
    // Code 6 gives 90 degrees, for instance; the mirrored orientations (2, 4, 5, 7) fall to 0 and
    // stay as decoded.
    int degrees = code == 3 ? 180 : code == 6 ? 90 : code == 8 ? 270 : 0;
    if (degrees) {
        CKemWaitCursor wait;
        BITMAPINFO turned;
        BYTE* turnedPixels = NULL;
        if (RotatePixels(header, *pixels, degrees, &turned, &turnedPixels)) {
            free(*pixels);
            *pixels = turnedPixels;
            *header = turned;
        }
    }
    return TRUE;
}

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
    // Stops at the first format named BMP; without an exporter the count is 0, `format` stays -1
    // and nothing is written.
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
        // With 0 as its number GetTempFileName creates the file, hence the delete on failure.
        // Sharing the target's folder keeps the move on one volume, which these move flags
        // require.
        if (GetTempFileNameA(folder.IsEmpty() ? "." : (const char*)folder, "PRN", 0, temp)) {
            void* bits = (void*)pixels;
            saved = exporter->SaveImage(format, temp, header, &bits, 598, 0, NULL, 0, NULL, 0) &&
                    MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
            if (!saved)
                DeleteFileA(temp);
        }
    }
    supervisor->Release();
    return saved;
}

// Returns 0 when saved, 1 when no picture or pixels could be had, 2 when writing failed, 3 when
// turning failed. The file is replaced by BMP data whatever its extension, also for 0 degrees.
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
    // The pixels saved belong to these bitmaps, so they are deleted only after the write.
    if (turned)
        DeleteObject(turned);
    DeleteObject(picture);
    return code;
}
