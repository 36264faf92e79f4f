// The writing half of tagread2: tag templates, the growing output block
// the picture writers build a file in, and the exported copies that rebuild
// a picture's TIFF structure entry by entry.
#ifndef TAGWRITE_H
#define TAGWRITE_H

#include "tagread2.h"

namespace IIF_EXIF {

// End markers of a node array; TAGNODE_CUT ends an exclusion list whose
// IFD ends the chain.
const DWORD TAGNODE_END = 0x10000;
const DWORD TAGNODE_CUT = 0x20000;

// One node of a template, patch list, exclusion list or merge array.
struct tagTAGNODE {
    DWORD dwTag;
    DWORD dwType;
    // A value text; the child array of a pointer tag; in an end node the
    // array of the next IFD; in a merge node from a source, the entry.
    const void* pValue;
    DWORD bFromSource;
    DWORD bPresent;
};

// A region reserved up front and committed page by page as the writer
// reaches it, so offsets can be patched in place. Offset 0 is the first
// byte of the TIFF header.
struct tagOUTBUF {
    BYTE* pBase;
    DWORD dwUsed;
    DWORD dwReserved;
    DWORD dwCommitted;  // bytes committed from pBase
    BOOL bOverflow;     // a write would have passed the reservation
};

} // namespace IIF_EXIF

// Writes the entry itself (nonzero) or leaves it to the copy (zero).
typedef int (*TAGENTRYHOOK)(IIF_EXIF::tagOUTBUF* out, IIF_EXIF::tagIFDE* written, BOOL intel,
                            const CTiffFormat* source, const IIF_EXIF::tagIFDE* sourceEntry,
                            DWORD parentTag, const IIF_EXIF::tagTAGNODE* patch, void* context);

extern "C" {

// The source's TIFF structure (a TIFF file) or whole JPEG stream copied into
// out with the patch list applied. out is zeroed by the caller and released
// with VirtualFree(out->pBase, 0, MEM_RELEASE).
TAGREAD2_API HRESULT InheritCopyTiffFile(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                                         const IIF_EXIF::tagTAGNODE* patch, TAGENTRYHOOK hook,
                                         void* context);
TAGREAD2_API HRESULT InheritCopyJpegFile(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                                         const IIF_EXIF::tagTAGNODE* patch, TAGENTRYHOOK hook,
                                         void* context);

// A JPEG made of coded's picture (its tables, frame and scans) and
// everything else source held: source's APPn and COM segments in their
// order and byte for byte, except its Exif block, which is copied with
// PixelX/YDimension of coded's frame, Orientation 1 and coded's Exif
// thumbnail; and whatever followed source's end of picture. Released like
// the copies' blocks.
TAGREAD2_API HRESULT KemCarryJpegSegments(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                                          const CImgFormat* coded);

// KemCarryJpegSegments; with keepCodedExif the Exif block is coded's own, as
// it was written, in the place of source's (first when source has none).
TAGREAD2_API HRESULT KemCarryJpegSegmentsKeeping(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source,
                                                 const CImgFormat* coded, BOOL keepCodedExif);

// The file CImgFile::Save would write (type as there, source the picture
// whose tags the Exif formats take, or NULL) built in out instead, for a
// caller that finishes it in memory before writing it once. out is released
// like the copies' blocks; on failure nothing is kept (last error set).
TAGREAD2_API HRESULT KemBuildPictureBlock(IIF_EXIF::tagOUTBUF* out, DWORD type, const BITMAPINFOHEADER* header,
                                          const void* bits, int quality, const CImgFormat* source);

// The JPEG file saved, coded anew from the picture in the file source, made
// to keep everything else source held (as KemCarryJpegSegments) and replaced
// through a temporary file beside it. With keepSavedExif the Exif block is
// the one saved was written with (a picture changed in more than its turn,
// whose Exif the writer made from source's: coded anew, without the
// source's printing data), in the place of source's. TRUE with nothing
// changed when either file is no JPEG; FALSE with the last error set when a
// file cannot be read or written or source's segments cannot be walked
// (ERROR_INVALID_DATA; saved stays as it was).
TAGREAD2_API BOOL KemCarryJpegSegmentsFile(const char* source, const char* saved, BOOL keepSavedExif);

} // extern "C"

#endif
