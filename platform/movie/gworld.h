// The record behind a KemGWorld, shared by the worlds and the importer.
#ifndef KEMMOVIE_GWORLD_H
#define KEMMOVIE_GWORLD_H

#include <kemmovie.h>
#include <new>

// The largest world each way.
const LONGLONG KEM_MAX_GWORLD_SIDE = 32768;

struct KemGWorldRec {
    RECT bounds;        // the world's coordinates
    LONG width;
    LONG height;
    LONG rowBytes;
    BYTE* bits;         // first row, top-down
    HBITMAP dib;
    HDC dc;
    HGDIOBJ oldBitmap;
};

#endif
