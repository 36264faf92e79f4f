// The picture builders: the bytes of an Exif JPEG, JPEG, Exif TIFF, TIFF or
// bitmap file made from a DIB and the tags of a source picture.
#ifndef TAGREAD2_BUILDERS_H
#define TAGREAD2_BUILDERS_H

#include "outbuf.h"

// Save types of CImgFile::Save.
enum {
    SAVE_EXIF_JPEG = 0, SAVE_JPEG = 1, SAVE_EXIF_TIFF = 2, SAVE_TIFF = 3, SAVE_BMP = 4,
};

// The bottom-up (or, with a negative height, top-down) rows of a DIB of
// 24 or 32 bits per pixel.
struct DibView {
    int width;
    int height;
    int bytes;              // 3 or 4 per pixel
    size_t stride;
    const BYTE* bits;
    bool bottomUp;
    // Row y counted from the top of the picture.
    const BYTE* Row(int y) const
    {
        return bits + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
    }
};
bool MakeDibView(const BITMAPINFOHEADER* header, const void* bits, DibView* view);

typedef HRESULT (*BUILDER)(tagOUTBUF* out, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                           const tagTAGNODE* exclusions, const CTiffFormat* source, int quality);

HRESULT BuildExifJpegFile(tagOUTBUF* out, const DibView& dib, int quality, const CImgFormat* source);
HRESULT BuildJpegFile(tagOUTBUF* out, const DibView& dib, int quality);
HRESULT BuildExifTiffFile(tagOUTBUF* out, const DibView& dib, const CImgFormat* source);
HRESULT BuildTiffFile(tagOUTBUF* out, const DibView& dib);
HRESULT BuildBmpFile(tagOUTBUF* out, const DibView& dib);

HRESULT BuildTiff(tagOUTBUF* out, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                  const tagTAGNODE* exclusions, const CTiffFormat* source, int quality);
HRESULT BuildExifJpeg(tagOUTBUF* out, const DibView& dib, BOOL intel, tagTAGNODE* tmpl,
                      const tagTAGNODE* exclusions, const CTiffFormat* source, int quality);

// A 160 x 120 JPEG thumbnail in a buffer the caller frees with free().
HRESULT BuildThumbnailJpeg(BYTE** jpeg, int* size, const DibView& dib);
// Area-averaged scaling of a picture into a w x h rectangle at (x0, y0) of
// a destination with 3 or 4 bytes a pixel; rows in memory order.
void ScaleDIBArea(BYTE* dst, int w, int h, size_t dstStride, int dstBytes, const DibView& src,
                  int x0, int y0);

// Texts the builders put into the filled nodes.
const char* SoftwareText();
const char* CurrentDateText();

// The bytes of a JPEG stream from the encoder, filtered: which segments
// are kept, and the Exif segment (may be null) written right after SOI.
enum JpegFilter { KEEP_APP0_AS_IS, MERGE_TABLES_NO_APP };
HRESULT FilterJpegStream(tagOUTBUF* out, const BYTE* data, size_t size, JpegFilter filter,
                         const BYTE* exifSegment, DWORD exifSize);

// The entry of tag in a written IFD, or 0.
DWORD FindWrittenEntry(tagOUTBUF* out, DWORD ifd, WORD tag, BOOL intel);

#endif
