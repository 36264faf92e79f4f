// Graphics importers: a picture in a mapped file or a locked memory block,
// its description, a scale matrix and drawing into an offscreen world.
#include "grimport_internal.h"
#include "gworld.h"
#include <math.h>
#include <new>

// Ties the bytes of a picture to the codec that recognises them and draws the picture, scaled and
// moved, into a world. Both openers fill a record with the bytes and their source, then end in
// FinishOpen, which picks the codec and reads the description. A world must be set before drawing.
// The matrix goes through MappedBounds when it is set and again when the picture is drawn, so the
// reported bounds and the drawn area agree. Decoded pixels are not kept: each draw decodes from
// the source bytes, which must stay in place until the importer is closed.
struct KemGraphicsImporterRec {
    const KemCodecOps* codec = nullptr;
    const BYTE* data = nullptr;
    size_t size = 0;
    HANDLE file = INVALID_HANDLE_VALUE;     // a file's mapping, or
    HANDLE mapping = NULL;
    HGLOBAL block = NULL;                   // the caller's locked block
    KemImageDescription desc = {};
    KemMatrix matrix = {1.0, 1.0, 0.0, 0.0};
    KemGWorld world = nullptr;

    // A mapping that is set means data is a mapped view, so an opener whose view fails must clear
    // mapping first. The block is only unlocked, since its memory stays the caller's.
    ~KemGraphicsImporterRec()
    {
        if (mapping) {
            UnmapViewOfFile(data);
            CloseHandle(mapping);
        }
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        if (block)
            GlobalUnlock(block);
    }
};

void KemSetIdentityMatrix(KemMatrix* m)
{
    if (m)
        *m = KemMatrix{1.0, 1.0, 0.0, 0.0};
}

// The offsets are scaled too, so the new scale applies after the existing mapping: scaleX 2 and
// moveX 10 with sx 3 become 6 and 30. The range is not checked here but when the matrix is set on
// an importer.
void KemScaleMatrix(KemMatrix* m, double sx, double sy)
{
    if (!m)
        return;
    m->scaleX *= sx;
    m->moveX *= sx;
    m->scaleY *= sy;
    m->moveY *= sy;
}

// Finds the picture kind and reads the description; takes ownership of imp.
static KemMovieErr FinishOpen(KemGraphicsImporterRec* imp, KemGraphicsImporter* out)
{
    imp->codec = KemFindCodec(imp->data, imp->size);
    KemMovieErr err = imp->codec ? imp->codec->Describe(imp->data, imp->size, imp->codec->cType, &imp->desc)
                                 : KEMMOVIE_NO_IMPORTER;
    if (err != KEMMOVIE_OK) {
        // Deleting the record also unmaps or unlocks the source; *out keeps the null that both
        // openers stored.
        delete imp;
        return err;
    }
    *out = imp;
    return KEMMOVIE_OK;
}

KemMovieErr KemGetGraphicsImporterForFile(const char* path, KemGraphicsImporter* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!path || !*path)
        return KEMMOVIE_BAD_ARGUMENT;
    KemGraphicsImporterRec* imp = new (std::nothrow) KemGraphicsImporterRec;
    if (!imp)
        return KEMMOVIE_OUT_OF_MEMORY;
    // Writers are not admitted while the file is open, as its mapped bytes are read again at every
    // draw; renaming or deleting it is.
    imp->file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
    LARGE_INTEGER size;
    if (imp->file == INVALID_HANDLE_VALUE || !GetFileSizeEx(imp->file, &size)) {
        delete imp;
        return KEMMOVIE_FILE_ERROR;
    }
    // Windows cannot map an empty file, so it is reported as no picture, not as a file error. The
    // upper limit keeps the size within 32 bits for the cast to size_t.
    if (size.QuadPart == 0 || (unsigned long long)size.QuadPart > 0xFFFFFFFFull) {
        delete imp;
        return KEMMOVIE_NO_IMPORTER;
    }
    imp->mapping = CreateFileMappingA(imp->file, NULL, PAGE_READONLY, 0, 0, NULL);
    const void* view = imp->mapping ? MapViewOfFile(imp->mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) {
        if (imp->mapping)
            CloseHandle(imp->mapping);
        imp->mapping = NULL;
        delete imp;
        return KEMMOVIE_FILE_ERROR;
    }
    imp->data = (const BYTE*)view;
    imp->size = (size_t)size.QuadPart;
    return FinishOpen(imp, out);
}

KemMovieErr KemGetGraphicsImporterForMemory(HGLOBAL block, DWORD size, KemGraphicsImporter* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    // GlobalSize may exceed what was asked for at allocation, so the caller gives the picture's
    // own size and it only has to fit.
    if (!block || size == 0 || size > GlobalSize(block))
        return KEMMOVIE_BAD_ARGUMENT;
    KemGraphicsImporterRec* imp = new (std::nothrow) KemGraphicsImporterRec;
    if (!imp)
        return KEMMOVIE_OUT_OF_MEMORY;
    imp->data = (const BYTE*)GlobalLock(block);
    if (!imp->data) {
        delete imp;
        return KEMMOVIE_BAD_ARGUMENT;
    }
    // Stored only after the lock has succeeded, so the destructor never unlocks a block that was
    // not locked here.
    imp->block = block;
    imp->size = size;
    return FinishOpen(imp, out);
}

void KemCloseGraphicsImporter(KemGraphicsImporter imp)
{
    delete imp;
}

KemMovieErr KemGraphicsImportGetImageDescription(KemGraphicsImporter imp, KemImageDescription* desc)
{
    if (!imp || !desc)
        return KEMMOVIE_BAD_ARGUMENT;
    *desc = imp->desc;
    return KEMMOVIE_OK;
}

KemMovieErr KemGraphicsImportGetNaturalBounds(KemGraphicsImporter imp, RECT* bounds)
{
    if (!imp || !bounds)
        return KEMMOVIE_BAD_ARGUMENT;
    *bounds = RECT{0, 0, imp->desc.width, imp->desc.height};
    return KEMMOVIE_OK;
}

// The natural bounds through the matrix; false when it leaves the range
// the toolbox draws.
static bool MappedBounds(const KemMatrix& m, LONG w, LONG h, RECT* r)
{
    // Halves round up: a width of 101 at scale 0.5 is 50.5 and becomes 51. Position and size are
    // rounded separately, so moving a picture never changes its size.
    double left = floor(m.moveX + 0.5), top = floor(m.moveY + 0.5);
    double width = floor(w * m.scaleX + 0.5), height = floor(h * m.scaleY + 0.5);
    if (width < 1)
        width = 1;
    if (height < 1)
        height = 1;
    const double lim = (double)KEM_MAX_GWORLD_SIDE;
    // Tested as doubles before the casts, because converting an out-of-range value to LONG is
    // undefined. The negated form also rejects NaN, and the limits leave room for left + width in
    // a LONG.
    if (!(width <= lim && height <= lim && fabs(left) <= 1e9 && fabs(top) <= 1e9))
        return false;
    r->left = (LONG)left;
    r->top = (LONG)top;
    r->right = (LONG)(left + width);
    r->bottom = (LONG)(top + height);
    return true;
}

KemMovieErr KemGraphicsImportGetBoundsRect(KemGraphicsImporter imp, RECT* bounds)
{
    if (!imp || !bounds)
        return KEMMOVIE_BAD_ARGUMENT;
    return MappedBounds(imp->matrix, imp->desc.width, imp->desc.height, bounds) ? KEMMOVIE_OK
                                                                                 : KEMMOVIE_BAD_ARGUMENT;
}

KemMovieErr KemGraphicsImportSetMatrix(KemGraphicsImporter imp, const KemMatrix* m)
{
    if (!imp)
        return KEMMOVIE_BAD_ARGUMENT;
    // A null matrix restores the identity, which must still pass the range check below.
    KemMatrix next = {1.0, 1.0, 0.0, 0.0};
    if (m)
        next = *m;
    RECT r;
    if (!(next.scaleX > 0 && next.scaleY > 0 && isfinite(next.scaleX) && isfinite(next.scaleY) &&
          isfinite(next.moveX) && isfinite(next.moveY)) ||
        !MappedBounds(next, imp->desc.width, imp->desc.height, &r))
        return KEMMOVIE_BAD_ARGUMENT;
    // Reached only by a matrix that passed, so a refused one leaves the previous matrix in force.
    imp->matrix = next;
    return KEMMOVIE_OK;
}

KemMovieErr KemGraphicsImportGetMatrix(KemGraphicsImporter imp, KemMatrix* m)
{
    if (!imp || !m)
        return KEMMOVIE_BAD_ARGUMENT;
    *m = imp->matrix;
    return KEMMOVIE_OK;
}

KemMovieErr KemGraphicsImportSetGWorld(KemGraphicsImporter imp, KemGWorld world)
{
    if (!imp)
        return KEMMOVIE_BAD_ARGUMENT;
    // The world is borrowed: closing the importer does not dispose it, and it must exist whenever
    // the picture is drawn. Null detaches it.
    imp->world = world;
    return KEMMOVIE_OK;
}

KemMovieErr KemGraphicsImportDraw(KemGraphicsImporter imp)
{
    if (!imp)
        return KEMMOVIE_BAD_ARGUMENT;
    if (!imp->world)
        return KEMMOVIE_NO_GWORLD;
    RECT dest;
    // This can fail even with the initial matrix: a picture 40000 pixels wide may be opened, but
    // exceeds the 32768 limit until it is scaled down.
    if (!MappedBounds(imp->matrix, imp->desc.width, imp->desc.height, &dest))
        return KEMMOVIE_BAD_ARGUMENT;
    KemPicture pic;
    KemMovieErr err = imp->codec->Decode(imp->data, imp->size, imp->codec->cType, &pic);
    if (err != KEMMOVIE_OK)
        return err;
    KemGWorldRec* gw = imp->world;
    // From the world's coordinates to surface pixels: with bounds.left 100, a dest.left of 120
    // becomes column 20.
    OffsetRect(&dest, -gw->bounds.left, -gw->bounds.top);
    // GDI may still hold batched drawing for this bitmap; it has to land before the pixels are
    // written directly.
    GdiFlush();
    try {
        KemDrawPicture(pic, dest, gw->bits, gw->width, gw->height, gw->rowBytes);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}
