// Painting in the skin's look without knowing the skin bitmaps: the tiled
// background, framed thumbnails, image lists, buttons and check marks,
// window regions cut from drawings, block transfers, DIB sections, the
// skin font, metrics and colours.
#ifndef KEMUICTL_DRAW_H
#define KEMUICTL_DRAW_H

#include <classlib/window.h>
#include <kemuictl/defs.h>

// Background. A background value is a colour (0 to 0xFFFFFF), the current
// background type (-1 to -9, or 0x1000000 and above) or the type -value-10
// (-10 and below).
KEMUICTL_API BOOL KemDrawBkGround(CDC* pDC, int value, const RECT* rect, const POINT* origin);
KEMUICTL_API int KemGetBkgMetrics(int what);   // 1 number of types, 2 tile size
KEMUICTL_API BOOL KemSetBkgType(int type);
KEMUICTL_API int KemGetBkgType();
KEMUICTL_API BOOL KemRefreshDefaultBkType();

// Thumbnail overlays (low byte of the type word).
#define KEM_THUMB_NONE     0
#define KEM_THUMB_MOVIE    1
#define KEM_THUMB_SOUND    2
#define KEM_THUMB_MOVIE2   3
#define KEM_THUMB_NUMBERED 4   // the number in the top byte
#define KEM_THUMB_INVALID  5

// A framed thumbnail in a cell; with packed nonzero, picture is a global
// memory handle of a packed DIB (header and pixels, no colour table).
KEMUICTL_API BOOL KemDrawThumbnailImage(HDC hdc, const RECT* cell, HBITMAP picture, DWORD type, DWORD packed);

// Image lists.
KEMUICTL_API SIZE KemGetImageListIconSize(const tagKemImageList* list);
KEMUICTL_API BOOL KemDrawIconImage(CDC* pDC, POINT pt, const tagKemImageList* list, UINT index);
KEMUICTL_API BOOL KemDrawIconImage(CDC* pDC, POINT pt, const tagKemImageListIndex* icon);
KEMUICTL_API BOOL KemDrawToolButtonImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column);
KEMUICTL_API BOOL KemDrawStatusImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column);
KEMUICTL_API BOOL KemDrawIconFromBitmap(CDC* pDC, POINT pt, CDC* pSource, UINT size, UINT row, UINT maskColumn,
                                        UINT imageColumn, BOOL offscreen);
KEMUICTL_API BOOL KemDrawPartsFromBitmap(CDC* pDC, int x, int y, int cx, int cy, CDC* pSource, const RECT& mask,
                                         const RECT& image, BOOL offscreen);

// Frame controls and buttons.
KEMUICTL_API BOOL KemDrawFrameCtrl(HDC hdc, RECT* rect, UINT kind, UINT state);
KEMUICTL_API BOOL KemDrawButton(HDC hdc, const RECT* rect, LPCSTR text, DWORD style,
                                const tagKemImageListIndex* icon, int offset);
KEMUICTL_API BOOL KemDrawRadioButton(HDC hdc, const RECT* rect, LPCSTR text, DWORD style);

// Regions, transfers, DIB sections.
typedef int (*KEMDRAWSHAPEPROC)(HDC hdc, int cx, int cy, int data);
KEMUICTL_API int KemSetWindowRgn(HWND hwnd, KEMDRAWSHAPEPROC draw, int data);
// The region of a drawn shape: each row's first run of non-black pixels,
// from the first such row to the first row without one. Null when the
// picture holds no shape. The caller deletes it.
KEMUICTL_API HRGN KemRegionFromShape(const DWORD* pixels, int cx, int cy);
KEMUICTL_API BOOL KemBitBlt(HDC hdc, int x, int y, HBITMAP bitmap, DWORD rop);
KEMUICTL_API BOOL KemBitBltMask(HDC hdc, int x, int y, HBITMAP image, HBITMAP mask);
KEMUICTL_API BOOL KemBitBltMaskEx(CDC* pDC, const RECT* dest, CGdiObject* image, CGdiObject* mask, const POINT* source);
KEMUICTL_API BOOL KemBitBltMask2(HDC hdc, int x, int y, HBITMAP image, HBITMAP mask);
KEMUICTL_API HBITMAP KemCreateDIBSection(int cx, int cy, int bitCount, void** bits);

// Fonts, metrics, colours.
KEMUICTL_API CFont* KemGetFont(CFont* font, int height, int weight, BOOL italic);
KEMUICTL_API int KemGetSystemMetrics(int id);
KEMUICTL_API BOOL KemGetSysColor(UINT id, COLORREF* colour);

#endif
