// The list of pictures under every page window of the print functions:
// for each picture a screen preview, its Exif texts, a pending turn, an
// optional work copy in the work folder and an open read handle that keeps
// the source file from being changed while it is listed. The image index
// is the position in registration order.
#ifndef HARDCOPY_IMAGELIST_H
#define HARDCOPY_IMAGELIST_H

#include <kemuictl/ctrlwnd.h>
#include <classlib/arrays.h>
#include <classlib/lists.h>
#include "imgutil.h"

class CMainFrame;
class CMediaImportPlgMgr;

struct PRINTIMAGE {
    CString strPath;            // source
    CString strWorkPath;        // work copy, empty without one
    BITMAPINFO bmiPreview;      // 44 bytes: header and the first mask word
    BYTE* pPreviewBits;         // malloc'ed
    CString strFileName;
    int nWidth, nHeight;        // the whole decoded picture, upright
    int nCell;                  // -1 until a page window places it
    int nRotation;              // pending clockwise turn: 0, 90, 180, 270
    HANDLE hFile;               // read handle on the source
    int nOrientation;           // Exif orientation
    IMAGEDETAILS details;       // the eight display texts
};

class CImageListWnd : public CKemCtrlWnd {
public:
    CImageListWnd();
    ~CImageListWnd() override;

    virtual BOOL SetImage(int image, const BITMAPINFO* header, const BYTE* pixels, int orientation);
    virtual void GetPreviewSize(int* width, int* height);
    // The whole picture as the printer gets it (pending turn applied); the
    // caller frees the pixels.
    virtual BOOL GetImageBits(int image, BITMAPINFO* header, BYTE** pixels);
    // The same picture in the DIB section it was decoded into, to print
    // from without a copy; the caller deletes it (NULL: not read). With
    // `box` (device pixels) a JPEG is decoded reduced by 2, 4 or 8 as long
    // as it still covers the box, whole inside it or, with `fill`,
    // filling it.
    virtual HBITMAP GetImageBitmap(int image, const RECT* box = NULL, BOOL fill = FALSE);
    virtual BOOL Redraw();
    virtual int AddFiles(const CStringList& paths, int cell, int page);
    virtual int RegisterImage(const char* path);
    virtual BOOL RemoveImage(int image, BOOL redraw);
    virtual BOOL DeleteSelection();
    virtual BOOL RotateImage(int image, int degrees);
    virtual CString GetDisplayPath(int image);
    virtual CString GetEditPath(int image, BOOL* madeNow);
    virtual BOOL HasFreeSpace(ULONGLONG bytes);
    virtual BOOL DeleteWorkCopy(int image);
    virtual int GetImageCount() const;
    virtual PRINTIMAGE* GetImage(int image) const;
    virtual BOOL IsValidImage(int image) const;
    virtual BOOL SaveImage(int image, const BITMAPINFO* header, const BYTE* pixels, int orientation);
    virtual double FitScale(int width, int height, int boxWidth, int boxHeight);
    virtual BOOL FitRect(const RECT& rect, const RECT& frame, RECT* out);
    virtual CMainFrame* GetMainFrame();
    virtual CMediaImportPlgMgr* GetMediaImportPlgMgr();
    virtual HBITMAP GetPrintBitmap(const char* path, int flag);
    virtual BOOL MakeWorkCopy(int image);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CPtrArray m_images;         // PRINTIMAGE*

    // Shows a message over this window with the stop icon.
    void ShowStop(UINT id, const char* drive = NULL);
    void FreeImage(PRINTIMAGE* info);
};

#endif
