// The kinds of template object: the page background, the frame of a photo
// area, the photo areas of a template, stamps and texts. Pictures come from
// the bitmap (or "JPEG") resources of a material or template file, which
// is only ever mapped as data.
#ifndef HARDCOPY_TMPLKINDS_H
#define HARDCOPY_TMPLKINDS_H

#include "tmplobj.h"
#include <classlib/cstring.h>
#include <vector>

// The larger of a frame's previews, in pixels.
const int FRAME_PREVIEW_MAX = 640;

class CBackgroundObj : public CTemplateObj {
    DECLARE_DYNCREATE(CBackgroundObj)
public:
    CBackgroundObj();
    explicit CBackgroundObj(CTemplateObjMgr* owner);
    ~CBackgroundObj() override;

    virtual BOOL CreateFromMaterial(const char* path, int category);
    virtual BOOL CreateFromTemplate();
    virtual BOOL Draw(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing,
                      BOOL dibOutput);
    virtual BOOL GetFill();
    virtual void SetFill(BOOL fill);
    virtual BOOL QueryImageInfo(int* type, int* width, int* height, BOOL* fill);
    // What the background shows under the page-unit rectangle, at `zoom`
    // pixels per page unit; the caller owns the bitmap.
    virtual HBITMAP RenderPartScaled(CDC* dc, double zoom, int l, int t, int r, int b);
    virtual HBITMAP RenderPart(CDC* dc, int l, int t, int r, int b);
    virtual BOOL GetMaterial(CString* path, int* category);
    virtual BOOL CalcPlacement(const RECT& target, RECT* destination, RECT* source, double* scale, POINT* offset);
    virtual HBITMAP MakeTile(HBITMAP picture, int width, int height, int* outWidth, int* outHeight);

protected:
    CString m_strSource;
    int m_nCategory;
    HBITMAP m_hPicture;
    int m_nWidth, m_nHeight;
    int m_nType;
    BYTE m_bFill;
    BOOL Load(const char* file, int type, int format, const char* name);
};

class CFrameObj : public CTemplateObj {
    DECLARE_DYNCREATE(CFrameObj)
public:
    enum { FRAME_IMAGE = 1, FRAME_MASK = 2, PHOTO_MASK = 3 };

    CFrameObj();
    explicit CFrameObj(CTemplateObjMgr* owner);
    ~CFrameObj() override;

    // Valid with frame image and frame mask; the photo mask is optional.
    virtual BOOL CreateFromMaterial(const char* path, int category, int area);
    virtual int GetArea();
    virtual void SetArea(int area);
    // Full resolution: a new bitmap the caller deletes (NULL when never
    // loaded). Preview: the object's own, turned a quarter when `rotated`.
    virtual HBITMAP GetFrameImage(int* width, int* height, BOOL rotated, BOOL full);
    virtual HBITMAP GetFrameMask(int* width, int* height, BOOL rotated, BOOL full);
    virtual HBITMAP GetPhotoMask(int* width, int* height, BOOL rotated, BOOL full);
    virtual BOOL GetMaterial(CString* path, int* category);
    virtual HBITMAP LoadBitmap(int kind, int* width, int* height);

protected:
    struct Picture {
        BYTE bLoaded = FALSE;
        HBITMAP hPreview = NULL;
        HBITMAP hRotated = NULL;
        int nWidth = -1, nHeight = -1;
    };
    CString m_strMaterial;
    int m_nCategory;
    CString m_strNames[3];
    Picture m_pictures[3];
    int m_nArea;
    HBITMAP GetPicture(int kind, int* width, int* height, BOOL rotated, BOOL full);
};

class CPhotoAreaObj : public CTemplateObj {
    DECLARE_DYNCREATE(CPhotoAreaObj)
public:
    CPhotoAreaObj();
    explicit CPhotoAreaObj(CTemplateObjMgr* owner);
    ~CPhotoAreaObj() override;

    virtual BOOL CreateFromTemplate();
    virtual BOOL Draw(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual BOOL GetFill();
    virtual void SetFill(BOOL fill);
    // The global area index under the window point, or -1.
    virtual int HitTest(int x, int y, POINT origin, double scale, POINT offset, int page);
    virtual BOOL GetAreaDeviceRect(int area, double scale, POINT offset, const RECT& clip, RECT* target,
                                   RECT* clipped);
    virtual BOOL DrawWithFrame(CDC* dc, const RECT& destination, const RECT& source, const BITMAPINFO* picture,
                               const void* bits, CFrameObj* frame, BOOL printing);
    virtual RECT GetAreaRect(int area);
    int GetCount() const { return m_nCount; }

protected:
    int m_nCount;
    std::vector<RECT> m_areas;
    BITMAPINFO* m_pMaskHeader;      // header and colour table
    BYTE* m_pMaskBits;
    BYTE m_bFill;
};

class CStampObj : public CFloatingObj {
    DECLARE_DYNCREATE(CStampObj)
public:
    CStampObj();
    explicit CStampObj(CTemplateObjMgr* owner);
    ~CStampObj() override;

    virtual BOOL CreateFromMaterial(const char* path, int category, int page);
    virtual BOOL CreateFromTemplate();
    virtual BOOL Draw(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual BOOL HitTestPoint(int x, int y, POINT origin, double scale, POINT offset, int page);
    virtual BOOL GetMaterial(CString* path, int* category);

protected:
    CString m_strSource;
    int m_nCategory;
    HBITMAP m_hPicture;
    int m_nWidth, m_nHeight;
    HBITMAP m_hMask;
    int m_nMaskWidth, m_nMaskHeight;
};

class CTextObj : public CFloatingObj {
    DECLARE_DYNCREATE(CTextObj)
public:
    CTextObj();
    explicit CTextObj(CTemplateObjMgr* owner);

    BOOL SetDeviceRect(int left, int top, int right, int bottom) override;
    // Fails without font or printer context, and for a text without a
    // non-empty line.
    virtual BOOL Create(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text, int page);
    virtual BOOL Draw(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing);
    virtual BOOL HitTestPoint(int x, int y, POINT origin, double scale, POINT offset, int page);
    virtual BOOL GetFont(LOGFONTA* font, int* pointSize, COLORREF* colour, CString* text);
    virtual BOOL RefitFont();
    virtual int GetInitialSize();
    virtual void SetInitialSize(int size);
    virtual int PointsToPixels(int points, CDC* dc);
    virtual int PixelsToPoints(int pixels, CDC* dc);
    // The DrawText rectangle of the text less the overhangs of its lines'
    // first and last characters and the font's line gap.
    virtual BOOL MeasureText(RECT* rect, CDC* dc, const char* text, int* lineGap, int* leftOverhang,
                             int* rightOverhang);
    virtual UINT FirstChar(const char* text);
    virtual UINT LastChar(const char* text);

protected:
    LOGFONTA m_font;
    int m_nPointSize;
    int m_nInitialSize;
    COLORREF m_colour;
    CString m_strText;
};

// Whether the text has a line with a character (lines end at CR or LF).
BOOL TmplHasTextLine(const char* text);

#endif
