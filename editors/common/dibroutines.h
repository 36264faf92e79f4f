// The picture routines of the editors and the filter panes. Every picture
// is a true-colour DIB section (24 or 32 bits per pixel), bottom-up, rows
// padded to 4 bytes. A routine that cannot make a picture returns NULL
// with ERROR_NOT_ENOUGH_MEMORY; a NULL picture argument gives NULL (or 0)
// without touching the last error. Returned pictures belong to the caller
// (DeleteObject); arguments are never deleted. Stretches use COLORONCOLOR
// and go through StretchDIBitsBanded.
#ifndef EDITORS_DIBROUTINES_H
#define EDITORS_DIBROUTINES_H

#include <classlib/window.h>
#include <plgflt.h>

// The desktop window's DC for as long as the holder lives.
class CDesktopDC {
public:
    CDesktopDC();
    ~CDesktopDC();
    HDC GetHandle() const { return m_hDC; }

private:
    HDC m_hDC;
    CDesktopDC(const CDesktopDC&) = delete;
    void operator=(const CDesktopDC&) = delete;
};

// A floating picture: drawn stretched into its region's bounding box and
// clipped to the region (picture pixels of the edited image). Whoever
// deletes the record deletes the picture and the region with it.
class CFloatPicture {
public:
    CFloatPicture() : m_hImage(nullptr) {}
    CFloatPicture(HBITMAP hImage, HRGN hRgn) : m_hImage(hImage) { m_rgn.Attach(hRgn); }
    ~CFloatPicture();

    HBITMAP m_hImage;
    CRgn m_rgn;
};

HBITMAP DibCreate(const BITMAPINFO* pInfo, void** ppBits);
// A header for a new BI_RGB picture of that size and depth, with the
// resolution of `like`.
BITMAPINFOHEADER DibRGBHeader(const BITMAPINFOHEADER& like, LONG nWidth, LONG nHeight, WORD nBitCount);
HBITMAP DibCreateSized(HBITMAP hImage, int nWidth, int nHeight);
HBITMAP DibDuplicate(HBITMAP hImage, HANDLE hSection = nullptr, DWORD dwOffset = 0);
HBITMAP DibCopyRegionBox(HBITMAP hImage, CRgn* pRgn);
// A NULL region fills the whole picture.
int DibFillRegion(HBITMAP hImage, CRgn* pRgn, COLORREF color);
int DibClearOutsideRegion(HBITMAP hImage, CRgn* pRgn);
HBITMAP DibStretchCopy(HBITMAP hImage, int nWidth, int nHeight);
BOOL StretchDIBitsBanded(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, const void* pBits, const BITMAPINFO* pInfo, UINT nUsage,
                         DWORD dwRop);
CDC* DibOpenMemoryDC(HBITMAP hImage);
void DibCloseMemoryDC(CDC* pDC);
void DrawFloatingPicture(CDC* pDC, CFloatPicture* pFloat, const POINT* pOffset);
void DrawTextObject(CDC* pDC, const _tagFltTextInfo* pText, const POINT* pOffset);
// Turns a picture clockwise by a multiple of 90 degrees (a negative one
// turns as its equal in 0-270) into a new picture of nBitCount (24 or 32)
// bits. NULL with ERROR_INVALID_PARAMETER for another angle or depth.
HBITMAP DibRotate(HBITMAP hImage, int nBitCount, int nAngle);

// Reads a picture's DIB section; FALSE when it is none.
BOOL DibGetSection(HBITMAP hImage, DIBSECTION* pSection);
// The row length raised to a multiple of 4.
inline LONG DibRowBytes(const BITMAP& bm) { return (bm.bmWidthBytes + 3) & ~3; }

// Keeps a picture's pixels in a temporary file of the work folder and
// hands out a DIB section on the file mapping, so that pictures kept for
// undo do not stay in the process's memory.
class CMappedDibFile {
public:
    CMappedDibFile();
    virtual ~CMappedDibFile();
    virtual BOOL Store(HBITMAP hImage);
    virtual BOOL Release();
    // The picture on the mapping, owned by the object; NULL when nothing
    // is stored.
    virtual HBITMAP Map();
    virtual BOOL Unmap();

    const CString& GetPath() const { return m_strPath; }

protected:
    HANDLE m_hFile;
    CString m_strPath;
    HBITMAP m_hImage;
    DIBSECTION m_section;
    HANDLE m_hMapping;
    void* m_pView;
};

#endif
