// Pictures for the print functions: details through the media import
// plug-ins, decoding from files, resources and memory, writing BMP through
// the export plug-ins, turning through the rotate filter, DIB creation,
// conversion, scaling and drawing on screens and printers, and the
// geometry of fitting a picture into a cell.
// Every picture is a bottom-up DIB: a 44-byte header (BITMAPINFOHEADER and
// the first colour-mask word) and a separate block of rows padded to 4
// bytes. Pixel blocks handed to a caller are malloc'ed; the caller frees
// them.
#ifndef HARDCOPY_IMGUTIL_H
#define HARDCOPY_IMGUTIL_H

#include <classlib/cstring.h>
#include <plgrec.h>
#include <fnpfilter.h>
#include <fnpimage.h>

class CPlgSupervisor;
class CMediaImportPlgMgr;

// The Exif details shown for a picture.
struct IMAGEDETAILS {
    int nOrientation;           // Exif orientation, 0 when not stored
    CString strDate;            // shooting date as stored ("YYYY:MM:DD hh:mm:ss")
    CString strExposure;        // "1/250 sec", "1.5 sec"
    CString strAperture;        // "F2.8"
    CString strISO;             // "ISO 100"
    CString strFocal35;         // "38 mm" (35 mm equivalent), else the lens's own "7.8 mm"
    CString strMaker;
    CString strModel;
    CString strComment;
};

struct EXPOSUREINFO {
    CString strExifVersion;
    CString strMaker;
    DWORD dwISO;
    DWORD dwGainControl;
    double dAperture;           // 0 when not stored
    double dExposureTime;       // seconds, 0 when not stored
};

// A picture opened through the media import plug-ins for its tags.
class CImageTagReader {
public:
    CImageTagReader();
    ~CImageTagReader();
    CImageTagReader(const CImageTagReader&) = delete;
    CImageTagReader& operator=(const CImageTagReader&) = delete;

    // FALSE when already open, for NULL, or when the file is no picture.
    BOOL Open(const char* path);
    BOOL IsOpen() const { return m_hImage != NULL; }
    BOOL Close();
    CString GetFormatName();
    BOOL GetExposureInfo(EXPOSUREINFO* info);
    // Clockwise degrees of the stored orientation; FALSE when not stored.
    BOOL GetOrientationDegrees(int* degrees);

    CMediaImportPlgMgr* GetManager() const { return m_pManager; }
    void* GetHandle() const { return m_hImage; }

private:
    CPlgSupervisor* m_pSupervisor;
    CMediaImportPlgMgr* m_pManager;
    void* m_hImage;
};

// "1/250 sec", "1.5 sec", "0.7 sec" of an exposure time n/d (below a
// quarter second always "1/N", N rounded); the word "sec" from the
// glossary. Empty for a zero part.
CString FormatExposureTime(DWORD numerator, DWORD denominator);
// "38 mm": the 35 mm equivalent of a focal length on a sensor of the given
// diagonal (both rationals in millimetres). Empty for a zero part.
CString Format35mmFocalLength(DWORD focalNumerator, DWORD focalDenominator, DWORD diagonalNumerator,
                              DWORD diagonalDenominator);
// "7.8 mm": a focal length n/d as it is. Empty for a zero part.
CString FormatFocalLength(DWORD numerator, DWORD denominator);
BOOL FillImageDetails(CMediaImportPlgMgr* manager, void* image, IMAGEDETAILS* details);
BOOL ReadImageDetails(const char* path, IMAGEDETAILS* details);
// A picture by the media import plug-ins (TRUE too when they cannot be had).
BOOL IsSupportedPicture(const char* path);
// A camera raw picture (format name "KRF").
BOOL IsCameraRawFile(const char* path);
BOOL IsCameraRawFile(CMediaImportPlgMgr* manager, void* image);

// Bitmaps of the plug-in's own resources (or of a bitmap file).
HBITMAP LoadModuleBitmap(const char* name, BOOL fromFile);
// A bitmap resource of a library (NULL: the plug-in itself) as a DIB
// section. The library is mapped as data only: no code of it runs.
inline HBITMAP LoadLibraryBitmap(const char* library, const char* name, int* width, int* height)
{
    return LoadBitmapResource(library, name, width, height);
}
// The same as a header, a colour table (2, 16 or 256 entries for 1, 4 and
// 8 bits; NULL else) and pixels, all malloc'ed for the caller.
BOOL LoadLibraryBitmapBits(const char* library, const char* name, BITMAPINFOHEADER** header, RGBQUAD** colours,
                           BYTE** pixels);
// A picture stored as a resource of a library (data only), decoded to 32
// bits per pixel.
inline HBITMAP LoadLibraryPicture(const char* library, const char* name, const char* type, int* width, int* height)
{
    return LoadJpegResource(library, name, type, width, height);
}
// A picture file as stored (no Exif turn), 32 bits per pixel.
HBITMAP LoadPictureFile(const char* path, int* width, int* height);
// Decodes a picture in memory; 24-bit pixels are widened to 32. With
// `orientation` given, orientations 3, 6 and 8 are turned upright.
BOOL DecodePictureMemory(const BYTE* data, DWORD size, BITMAPINFO* header, BYTE** pixels,
                         IMAGEDETAILS* details, int* orientation);
// Writes the picture as BMP through the export plug-in that offers "BMP";
// an existing file is replaced only once the new one is complete.
BOOL SavePictureAsBmp(const char* path, const BITMAPINFO* header, const BYTE* pixels);

// The header and a malloc'ed copy of the pixels of a DIB section.
BOOL CopyDibBits(HBITMAP bitmap, BITMAPINFO* header, BYTE** pixels);
// The header and the pixels of a DIB section themselves (valid while it is).
BOOL DibBits(HBITMAP bitmap, BITMAPINFO* header, const BYTE** pixels);
// The header of a bottom-up RGB DIB, its rows padded to 4 bytes.
BITMAPINFO DibHeader(int width, int height, int bitCount);
HBITMAP CreateDib(HDC dc, int width, int height, int bitCount, void** pixels);
BOOL RotatePixels(const BITMAPINFO* header, const BYTE* pixels, int degrees, BITMAPINFO* outHeader,
                  BYTE** outPixels);
// Decodes the file upright, turns it and writes it back as BMP: 0 done,
// 1 not decoded, 2 not written, 3 not turned.
int RotateAndSaveFile(const char* path, int degrees);
// Turned a quarter clockwise, for 4 (even sizes), 8, 24 and 32 bits.
HBITMAP QuarterTurnBitmap(HBITMAP bitmap);
BOOL Narrow32To24(const BITMAPINFOHEADER* header, const BYTE* pixels, BITMAPINFOHEADER* outHeader,
                  BYTE** outPixels);

// Size of the largest pixel block a printer gets in one call.
const DWORD PRINT_BAND_BYTES = 0xF00000;
// StretchDIBits in horizontal bands of at most PRINT_BAND_BYTES of source
// pixels when `banded`; -1 from the first band that fails.
int StretchDibBanded(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                     const BITMAPINFO* header, UINT usage, DWORD rop, BOOL banded, BOOL narrow, BOOL prescale);
// With `prescale` a shrinking draw is first stretched to the destination
// size in memory; with `narrow` 32-bit pixels go out as 24-bit ones, and
// to a PostScript printer that takes it (psimage.h) as a PostScript image
// of their own (SRCCOPY of RGB pixels), the same pixels in the same place.
int StretchDibEx(HDC dc, const RECT& destination, const RECT& source, const void* pixels, const BITMAPINFO* header,
                 UINT usage, DWORD rop, BOOL narrow, BOOL prescale);
// A shrinking draw averages the source area of each pixel, leaving out
// pixels whose fourth byte is 255 (masked); an area masked throughout
// keeps its colour with the fourth byte of `maskPixel`.
BOOL DrawDibShrunk(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                   const BITMAPINFO* header, UINT usage, DWORD rop, DWORD maskPixel = 0);
// A 32-bit DIB section selected into a memory context of its own (made
// compatible with `reference`); both go with the object, unless Detach
// takes the section.
class CMemoryDib {
public:
    CMemoryDib(HDC reference, int width, int height);
    ~CMemoryDib();
    CMemoryDib(const CMemoryDib&) = delete;
    CMemoryDib& operator=(const CMemoryDib&) = delete;
    BOOL IsOk() const { return m_bitmap != NULL; }
    HDC GetDC() const { return m_dc; }
    void* GetBits() const { return m_bits; }
    // The section, no longer selected and no longer the object's.
    HBITMAP Detach();

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    void* m_bits;
};
// A width x height picture fitted into the box, never enlarged, at least
// 1 x 1.
SIZE FitSizeInBox(int width, int height, int boxWidth, int boxHeight);
// A copy that fits the box (never enlarged); bitCount 0 keeps the depth.
HBITMAP ScaleBitmapToFit(HBITMAP bitmap, int boxWidth, int boxHeight, int bitCount, int* width, int* height);

struct TRANSFORMPARAM {
    int nBitCount;              // 32 or 24
    int nCode;                  // 0 none, 1 quarter counter-clockwise, 2 half, 3 quarter clockwise
    DWORD dwFlags;              // bit 0: fourth bytes to 0 (32 bits)
};
// For sections holding packed 24-bit rows: a new section (codes 1, 3),
// the given bitmap itself when it was changed in place, or NULL (failure,
// with the last error set).
HBITMAP TransformBitmap32(HBITMAP bitmap, const TRANSFORMPARAM* param);

// The whole picture inside the frame (cell), centred: `destination` the
// fitted rectangle, `source` the picture rectangle; the smaller scale.
double FitImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source);
// The frame filled: `destination` the frame, `source` the centred part of
// the picture with the frame's aspect; the larger scale.
double FillImageRect(const RECT& frame, const RECT& picture, RECT* destination, RECT* source);

int MmToPixels(double millimetres, int pixelsPerInch);
int ScaleToPixels(double factor, int value);
double PixelsToMm(int pixels, int pixelsPerInch);

#endif
