// Offscreen worlds: a 32-bit top-down DIB section selected into a memory
// device context.
#include "grimport_internal.h"
#include "gworld.h"

// Creates, exposes and frees worlds whose pixels can be reached both through GDI and directly in
// memory. Creation makes the bitmap, the device context and the record in turn, and each failure
// releases what came before. Both accessors flush GDI, so a caller that draws through the context
// should ask for the pixels again before touching them.
KemMovieErr KemNewGWorld(KemGWorld* out, const RECT* bounds)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!bounds)
        return KEMMOVIE_BAD_ARGUMENT;
    // Widened first, so extreme coordinates cannot overflow; an inverted rectangle gives a
    // negative side and is refused.
    LONGLONG w = (LONGLONG)bounds->right - bounds->left;
    LONGLONG h = (LONGLONG)bounds->bottom - bounds->top;
    if (w < 1 || h < 1 || w > KEM_MAX_GWORLD_SIDE || h > KEM_MAX_GWORLD_SIDE)
        return KEMMOVIE_BAD_ARGUMENT;

    BITMAPINFO bmi = KemTopDownInfo((LONG)w, (LONG)h);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(NULL, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!dib || !bits) {
        if (dib)
            DeleteObject(dib);
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    HDC dc = CreateCompatibleDC(NULL);
    if (!dc) {
        DeleteObject(dib);
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    KemGWorldRec* gw = new (std::nothrow) KemGWorldRec;
    if (!gw) {
        DeleteDC(dc);
        DeleteObject(dib);
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    gw->bounds = *bounds;
    gw->width = (LONG)w;
    gw->height = (LONG)h;
    // Four bytes a pixel already meet the DIB's row alignment, so there is no padding.
    gw->rowBytes = (LONG)w * 4;
    gw->bits = (BYTE*)bits;
    gw->dib = dib;
    gw->dc = dc;
    gw->oldBitmap = SelectObject(dc, dib);
    *out = gw;
    return KEMMOVIE_OK;
}

void KemDisposeGWorld(KemGWorld gw)
{
    if (!gw)
        return;
    // A bitmap cannot be deleted while selected into a context, so the old one goes back first.
    SelectObject(gw->dc, gw->oldBitmap);
    DeleteDC(gw->dc);
    DeleteObject(gw->dib);
    delete gw;
}

HDC KemGetGWorldDC(KemGWorld gw)
{
    if (!gw)
        return NULL;
    GdiFlush();
    return gw->dc;
}

BYTE* KemGetGWorldPixels(KemGWorld gw, LONG* rowBytes)
{
    if (!gw)
        return nullptr;
    GdiFlush();
    if (rowBytes)
        *rowBytes = gw->rowBytes;
    return gw->bits;
}

KemMovieErr KemGetGWorldBounds(KemGWorld gw, RECT* bounds)
{
    if (!gw || !bounds)
        return KEMMOVIE_BAD_ARGUMENT;
    *bounds = gw->bounds;
    return KEMMOVIE_OK;
}
