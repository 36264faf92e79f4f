// The skin bitmap library: every bitmap of the skin by name, the
// application icon "KEMUII_APP", and the function that loads them.
#ifndef KEMUIDRW_H
#define KEMUIDRW_H

#include <windows.h>

#ifdef KEMUIDRW_BUILD
#define KEMUIDRW_API __declspec(dllexport)
#else
#define KEMUIDRW_API __declspec(dllimport)
#endif

// Loads the bitmap resource `name` at its own size with the load flags
// (LR_CREATEDIBSECTION, LR_SHARED, ...). The module searched first is the
// calling module (the one KemLoadBitmap returns to: a function that ends
// in a tail call to it counts as its own caller's), then the modules of
// the resource chain, this library among them. Null when no module holds it or it cannot be loaded. Without
// LR_SHARED the caller deletes the bitmap.
KEMUIDRW_API HBITMAP KemLoadBitmap(const char* name, UINT flags);

// The module that KemLoadBitmap would load `name` from for a caller in
// `caller`, or null.
KEMUIDRW_API HINSTANCE KemFindBitmapModule(const char* name, HINSTANCE caller);

#endif
