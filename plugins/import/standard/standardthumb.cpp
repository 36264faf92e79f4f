// Thumbnails of IIP_Standard: the embedded Exif thumbnail or the main
// picture, through the JPEG library (reduced reads) or the importer.
#include "standardimage.h"
#include "jpeglib.h"
#include "tagread2_internal.h"

HBITMAP DrawImporterToDib(KemGraphicsImporter importer, int bitCount, void** bits, int* width, int* height);

namespace {

// The uniform scale that fits natural bounds into the box.
double FitScale(int width, int height, int cx, int cy)
{
    return (double)height <= (double)width * cy / cx ? (double)cx / width : (double)cy / height;
}

bool SetScale(KemGraphicsImporter importer, double scale)
{
    KemMatrix m;
    KemSetIdentityMatrix(&m);
    KemScaleMatrix(&m, scale, scale);
    return KemGraphicsImportSetMatrix(importer, &m) == KEMMOVIE_OK;
}

// A packed DIB (header and rows, no colour table) holding a DIB section's pixels.
HGLOBAL PackDib(HBITMAP bitmap)
{
    DIBSECTION ds;
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits)
        return NULL;
    size_t bytes = (size_t)ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight;
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED, sizeof(BITMAPINFOHEADER) + bytes);
    if (!mem)
        return NULL;
    BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)mem;
    *h = ds.dsBmih;
    h->biSize = sizeof(BITMAPINFOHEADER);
    h->biSizeImage = (DWORD)bytes;
    memcpy(h + 1, ds.dsBm.bmBits, bytes);
    return mem;
}

// The stream read at 1/scale into a new packed 24-bit DIB of that size.
HGLOBAL ReadPacked(JpegReader& reader, int scale, int width, int height)
{
    BYTE* rows = NULL;
    HGLOBAL packed = MakePackedDib(width, height, &rows);
    if (packed && !reader.Read(scale, rows, width, height)) {
        GlobalFree(packed);
        packed = NULL;
    }
    return packed;
}

bool Turned(DWORD orientation) { return orientation == 6 || orientation == 8; }

}

DWORD CStandardImageFile::Orientation()
{
    unsigned int o = 1;
    if (!m_bInfoLoaded || !m_info.GetOrientation(o))
        return 1;
    return o;
}

void CStandardImageFile::KeepThumbnail(HBITMAP bitmap, void* bits)
{
    if (m_hThumbnail)
        DeleteObject(m_hThumbnail);
    m_hThumbnail = bitmap;
    m_pThumbnailBits = bits;
    memset(&m_thumbnailInfo, 0, sizeof m_thumbnailInfo);
    DIBSECTION ds;
    if (GetObject(bitmap, sizeof ds, &ds) == sizeof ds)
        m_thumbnailInfo.bmiHeader = ds.dsBmih;
}

// The embedded thumbnail drawn by the importer, fitted into the box (it may
// grow), 24 bits.
HBITMAP CStandardImageFile::EmbeddedByImporter(int cx, int cy, void** bits, int* width, int* height)
{
    void* data = NULL;
    unsigned int size = 0;
    if (!m_bInfoLoaded || !m_info.GetThumbnail(&data, size) || !data || !size)
        return NULL;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* p = block ? GlobalLock(block) : NULL;
    if (!p) {
        if (block)
            GlobalFree(block);
        return NULL;
    }
    memcpy(p, data, size);
    GlobalUnlock(block);
    HBITMAP bitmap = NULL;
    KemGraphicsImporter importer = NULL;
    if (KemGetGraphicsImporterForMemory(block, size, &importer) == KEMMOVIE_OK) {
        RECT natural;
        bool scaled = true;
        if (cx > 0 && cy > 0 && KemGraphicsImportGetNaturalBounds(importer, &natural) == KEMMOVIE_OK)
            scaled = SetScale(importer, FitScale(natural.right, natural.bottom, cx, cy));
        if (scaled)
            bitmap = DrawImporterToDib(importer, 24, bits, width, height);
        KemCloseGraphicsImporter(importer);
    }
    GlobalFree(block);
    return bitmap;
}

// The main picture drawn by the importer, made smaller to fit the box but
// never larger, 32 bits.
HBITMAP CStandardImageFile::MainByImporter(int cx, int cy, void** bits, int* width, int* height)
{
    if (!OpenImporter())
        return NULL;
    HBITMAP bitmap = NULL;
    RECT natural;
    if (KemGraphicsImportGetNaturalBounds(m_importer, &natural) == KEMMOVIE_OK) {
        bool scaled = true;
        if (cx > 0 && cy > 0 && (natural.right > cx || natural.bottom > cy))
            scaled = SetScale(m_importer, FitScale(natural.right, natural.bottom, cx, cy));
        if (scaled)
            bitmap = DrawImporterToDib(m_importer, 32, bits, width, height);
        KemGraphicsImportSetMatrix(m_importer, NULL);
    }
    CloseImporter();
    return bitmap;
}

bool CStandardImageFile::GetThumbnail(int cx, int cy, int mode, BITMAPINFO* header, void** bits)
{
    if (!header || !bits)
        return false;
    if (!m_hThumbnail) {
        bool embedded = (mode == 0 || mode == 2) && m_bInfoLoaded && !Turned(Orientation());
        bool main = mode == 1 || mode == 2;
        void* pixels = NULL;
        int width, height;
        HBITMAP bitmap = embedded ? EmbeddedByImporter(cx, cy, &pixels, &width, &height) : NULL;
        if (!bitmap && main)
            bitmap = MainByImporter(cx, cy, &pixels, &width, &height);
        if (!bitmap)
            return false;
        KeepThumbnail(bitmap, pixels);
    }
    memcpy(header, &m_thumbnailInfo, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD));
    *bits = m_pThumbnailBits;
    return true;
}

// The embedded thumbnail through the JPEG library: whole, or at one half
// when a 160 x 120 thumbnail is asked for 80 x 60.
HGLOBAL CStandardImageFile::EmbeddedByJpegLibrary(int cx, int cy)
{
    void* data = NULL;
    unsigned int size = 0;
    if (!HaveJpegLibrary() || !m_bInfoLoaded || !m_info.GetThumbnail(&data, size) || !data || !size)
        return NULL;
    JpegSource src = {NULL, (const BYTE*)data, size};
    JpegReader reader(src);
    int width = reader.Width(), height = reader.Height();
    if (!reader.Ok() || (width < cx && height < cy))
        return NULL;
    int scale = width == 160 && height == 120 && cx == 80 && cy == 60 ? 2 : 1;
    width /= scale;
    height /= scale;
    return ReadPacked(reader, scale, width, height);
}

// The main JPEG at the largest reduction that still covers the box.
HGLOBAL CStandardImageFile::MainByJpegLibrary(int cx, int cy)
{
    JpegSource src;
    if (m_wType != 6 || !HaveJpegLibrary() || !JpegStream(&src.data, &src.size, &src.path))
        return NULL;
    JpegReader reader(src);
    int width = reader.Width(), height = reader.Height();
    if (!reader.Ok())
        return NULL;
    int scale = 1;
    for (int s : {8, 4, 2})
        if (width / s >= cx && height / s >= cy && width / s >= 1 && height / s >= 1) {
            scale = s;
            break;
        }
    width /= scale;
    height /= scale;
    return ReadPacked(reader, scale, width, height);
}

// An importer route's picture as a packed DIB.
HGLOBAL CStandardImageFile::Packed(ImporterRoute route, int cx, int cy)
{
    void* bits;
    int width, height;
    HBITMAP bitmap = (this->*route)(cx, cy, &bits, &width, &height);
    HGLOBAL packed = PackDib(bitmap);
    if (bitmap)
        DeleteObject(bitmap);
    return packed;
}

// The stored size: the reader's, else the JPEG frame's, else the importer's.
bool CStandardImageFile::StoredSize(int* width, int* height)
{
    CSize size;
    if (m_bInfoLoaded && m_info.GetPrimaryImageDemension(size) && size.cx > 0 && size.cy > 0) {
        *width = size.cx;
        *height = size.cy;
        return true;
    }
    JpegSource src;
    if (m_wType == 6 && HaveJpegLibrary() && JpegStream(&src.data, &src.size, &src.path) &&
        JpegReadParams(src, width, height, NULL))
        return true;
    RECT natural;
    bool ok = OpenImporter() && KemGraphicsImportGetNaturalBounds(m_importer, &natural) == KEMMOVIE_OK;
    CloseImporter();
    if (ok) {
        *width = natural.right;
        *height = natural.bottom;
    }
    return ok;
}

HGLOBAL CStandardImageFile::GetThumbnailFast(int cx, int cy)
{
    HGLOBAL packed = NULL;
    bool turned = Turned(Orientation());
    if (turned) {
        // A turned picture still takes the embedded thumbnail when it is
        // stored wide (its width at least 1.25 times its height).
        int width = 0, height = 0;
        if (!StoredSize(&width, &height) || width * 0.2 >= height * 0.25)
            turned = false;
    }
    if (!turned) {
        packed = EmbeddedByJpegLibrary(cx, cy);
        if (!packed)
            packed = MainByJpegLibrary(cx, cy);
        if (!packed)
            packed = Packed(&CStandardImageFile::EmbeddedByImporter, cx, cy);
    } else {
        packed = MainByJpegLibrary(cx, cy);
    }
    if (!packed)
        packed = Packed(&CStandardImageFile::MainByImporter, cx, cy);
    return packed;
}
