// GDI objects and device contexts: handle maps and the members that do
// more than forward one call.
#include "winstate.h"

// Ties drawing handles and device contexts to objects and back. Each thread keeps a permanent map
// for attached objects and a temporary one for wrappers made by FromHandle. The create calls pass
// the system's result straight to Attach, which turns a null handle into FALSE. The destructors
// delete what is still attached, while the paint, client and window contexts detach first and give
// their handle back by the matching call.
IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CPalette, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)
IMPLEMENT_DYNCREATE(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)
IMPLEMENT_DYNAMIC(CWindowDC, CDC)

IMPLEMENT_DYNAMIC(CResourceException, CException)

BOOL CResourceException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    // Without a buffer there is nowhere to put the text, but the help context has been cleared
    // already.
    if (!lpszError || nMaxError == 0)
        return FALSE;
    // The copy is cut to fit and always terminated: a size of 10 gives 9 characters and the null.
    lstrcpynA(lpszError, "A window or drawing resource could not be created.", (int)nMaxError);
    return TRUE;
}

void AFXAPI AfxThrowResourceException()
{
    // Thrown by pointer; whoever catches it disposes of it through Delete, as CDialog::DoModal
    // does.
    throw new CResourceException;
}

CGdiObject::~CGdiObject()
{
    // The object owns its handle. To keep the handle beyond the object's life, call Detach first.
    DeleteObject();
}

CGdiObject* PASCAL CGdiObject::FromHandle(HGDIOBJ hObject)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    return AfxMapFromHandle(st->permanentGdi, st->tempGdi, hObject, [](HGDIOBJ h) {
        // The wrapper's class follows the object's kind, so that casts to
        // CPen*, CBitmap* and their kind hold.
        CGdiObject* p;
        switch (::GetObjectType(h)) {
        case OBJ_PEN: case OBJ_EXTPEN: p = new CPen; break;
        case OBJ_BRUSH: p = new CBrush; break;
        case OBJ_FONT: p = new CFont; break;
        case OBJ_BITMAP: p = new CBitmap; break;
        case OBJ_PAL: p = new CPalette; break;
        case OBJ_REGION: p = new CRgn; break;
        // A kind not listed above still gets a wrapper, but one that must not be cast to a derived
        // class.
        default: p = new CGdiObject; break;
        }
        // The handle is set directly and not through Attach, which would enter the wrapper in the
        // permanent map.
        p->m_hObject = h;
        return p;
    });
}

void PASCAL CGdiObject::DeleteTempMap()
{
    AfxDeleteTempObjects(AfxGetWinThreadState());
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // A failed creation arrives here as null and returns FALSE, leaving the present handle in
    // place.
    if (!hObject)
        return FALSE;
    // A handle already held is deleted and not just dropped, so attaching to a used object
    // replaces its content.
    if (m_hObject)
        DeleteObject();
    AfxWinThreadState* st = AfxGetWinThreadState();
    // The callback lets the map code empty another wrapper without deleting the handle.
    AfxMapAttach(st->permanentGdi, st->tempGdi, hObject, this, [](CGdiObject* p) { p->m_hObject = nullptr; });
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // The map is that of the calling thread, so a handle should be detached on the thread that
    // attached it.
    if (h)
        AfxMapDetach(AfxGetWinThreadState()->permanentGdi, h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first: the system may reuse the handle value after deletion, and the map must
    // not still lead to this object. The object is empty afterwards even if the deletion fails.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    if (!h)
        return FALSE;
    // Stock objects are never deleted; DeleteObject on them does nothing.
    return Attach(h);
}

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // A constructor has no result to return, so a failure is thrown.
    if (!CreatePen(nPenStyle, nWidth, crColor))
        AfxThrowResourceException();
}

CBrush::CBrush(COLORREF crColor)
{
    if (!CreateSolidBrush(crColor))
        AfxThrowResourceException();
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return Attach(::CreatePatternBrush((HBITMAP)pBitmap->GetSafeHandle()));
}

BOOL CFont::CreatePointFontIndirect(const LOGFONTA* lpLogFont, CDC* pDC)
{
    // Without a context the screen's is borrowed, and it is released again below.
    HDC hDC = pDC ? pDC->m_hDC : ::GetDC(nullptr);
    // The work is done on a copy, so the caller's structure keeps its height in tenths of a point.
    LOGFONTA lf = *lpLogFont;
    // lfHeight holds tenths of a point: convert to device pixels.
    POINT pt = { 0, MulDiv(::GetDeviceCaps(hDC, LOGPIXELSY), lf.lfHeight, 720) };
    ::DPtoLP(hDC, &pt, 1);
    // The origin is mapped as well and subtracted, so that only the length counts and not any
    // offset of the mapping.
    POINT ptOrg = { 0, 0 };
    ::DPtoLP(hDC, &ptOrg, 1);
    // At 96 dots per inch a height of 120, or 12 points, gives 96 * 120 / 720 = 16 and, with plain
    // pixel mapping, -16. The negative sign asks for the height of the characters without the
    // internal leading.
    lf.lfHeight = -abs(pt.y - ptOrg.y);
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int nPointSize, LPCSTR lpszFaceName, CDC* pDC)
{
    LOGFONTA lf = {};
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfHeight = nPointSize;
    // Longer names are cut to the field's size, and a null name becomes an empty one.
    lstrcpynA(lf.lfFaceName, lpszFaceName ? lpszFaceName : "", LF_FACESIZE);
    return CreatePointFontIndirect(&lf, pDC);
}

BOOL CBitmap::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_BITMAP);
    return Attach(::LoadBitmapA(hInst, lpszResourceName));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    return Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

CSize CBitmap::SetBitmapDimension(int nWidth, int nHeight)
{
    // Set to zero first, so a failing call returns an empty size. On success it holds the
    // dimensions from before the change.
    SIZE s = {};
    ::SetBitmapDimensionEx((HBITMAP)m_hObject, nWidth, nHeight, &s);
    return s;
}

CSize CBitmap::GetBitmapDimension() const
{
    SIZE s = {};
    ::GetBitmapDimensionEx((HBITMAP)m_hObject, &s);
    return s;
}

BOOL CPalette::CreateHalftonePalette(CDC* pDC)
{
    return Attach(::CreateHalftonePalette(pDC->GetSafeHdc()));
}

int CPalette::GetEntryCount()
{
    // For a palette GetObject writes a WORD with the number of entries; it stays 0 if the call
    // fails.
    WORD n = 0;
    ::GetObjectA(m_hObject, sizeof n, &n);
    return n;
}

BOOL CRgn::CreateFromPath(CDC* pDC)
{
    // PathToRegion takes the closed path out of the context, so the path is used up afterwards.
    return Attach(::PathToRegion(pDC->m_hDC));
}

CDC::~CDC()
{
    // Contexts that were painted on or borrowed have been detached by then, so only a handle still
    // owned reaches DeleteDC.
    if (m_hDC)
        DeleteDC();
}

CDC* PASCAL CDC::FromHandle(HDC hDC)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    return AfxMapFromHandle(st->permanentDC, st->tempDC, hDC, [](HDC h) {
        CDC* p = new CDC;
        // One handle serves both output and attribute queries.
        p->m_hDC = p->m_hAttribDC = h;
        return p;
    });
}

void PASCAL CDC::DeleteTempMap()
{
    AfxDeleteTempObjects(AfxGetWinThreadState());
}

BOOL CDC::Attach(HDC hDC)
{
    // Unlike CGdiObject::Attach, a context that already has a handle refuses a new one and keeps
    // the old.
    if (!hDC || m_hDC)
        return FALSE;
    AfxWinThreadState* st = AfxGetWinThreadState();
    AfxMapAttach(st->permanentDC, st->tempDC, hDC, this,
                 [](CDC* p) { p->m_hDC = p->m_hAttribDC = nullptr; });
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h)
        AfxMapDetach(AfxGetWinThreadState()->permanentDC, h, this);
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detached before deletion for the same reason as in CGdiObject::DeleteObject.
    return ::DeleteDC(Detach());
}

BOOL CDC::CreateDC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData)
{
    // lpInitData must point to a DEVMODEA structure or be null.
    return Attach(::CreateDCA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

BOOL CDC::CreateIC(LPCSTR lpszDriverName, LPCSTR lpszDeviceName, LPCSTR lpszOutput, const void* lpInitData)
{
    return Attach(::CreateICA(lpszDriverName, lpszDeviceName, lpszOutput, (const DEVMODEA*)lpInitData));
}

CWnd* CDC::GetWindow() const
{
    return CWnd::FromHandle(::WindowFromDC(m_hDC));
}

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // Opaque text output with no characters fills the rectangle in the background color, so no
    // brush has to be made. The old color is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    RECT r = { x, y, x + cx, y + cy };
    FillSolidRect(&r, clr);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // With x = 10, y = 10, cx = 20 and cy = 10 the top line covers columns 10 to 28 and the left
    // line rows 10 to 18. The right line is column 29 and the bottom line row 19, so the top right
    // and bottom left corners take the second color.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    // The width of -1 makes the strip grow to the left, which keeps it inside the rectangle.
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
               clrTopLeft, clrBottomRight);
}

CBrush* PASCAL CDC::GetHalftoneBrush()
{
    // One process-wide brush of alternating pixels, never deleted while
    // the library is loaded.
    static HBRUSH hBrush = [] {
        WORD bits[8];
        // Even rows hold 0x5555 and odd rows 0xAAAA, which gives a checkerboard. Each row of a
        // monochrome bitmap takes a full WORD, of which 8 pixels are used.
        for (int i = 0; i < 8; i++)
            bits[i] = (WORD)(0x5555 << (i & 1));
        HBITMAP hBitmap = ::CreateBitmap(8, 8, 1, 1, bits);
        HBRUSH h = ::CreatePatternBrush(hBitmap);
        ::DeleteObject(hBitmap);
        return h;
    }();
    // The wrapper is looked up on each call, because a temporary one may be deleted in idle time
    // while the brush lives on.
    return CBrush::FromHandle(hBrush);
}

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush* pBrush,
                       CBrush* pBrushLast)
{
    // The frame is the rectangle less its inside, drawn in XOR through a
    // clip region; the old frame is drawn again to take it away.
    CRgn rgnNew, rgnOutside, rgnInside;
    CRect rect = *lpRect;
    rgnOutside.CreateRectRgnIndirect(&rect);
    rect.InflateRect(-size.cx, -size.cy);
    // A rectangle of 100 by 50 with a size of 2 has its inside from 2, 2 to 98, 48. With a size of
    // 30 the inside turns over; the intersection makes it empty, and the whole rectangle counts as
    // frame.
    rect.IntersectRect(&rect, lpRect);
    rgnInside.CreateRectRgnIndirect(&rect);
    // CombineRgn writes only into a region that already exists, so an empty one is made first.
    rgnNew.CreateRectRgn(0, 0, 0, 0);
    rgnNew.CombineRgn(&rgnOutside, &rgnInside, RGN_XOR);

    if (!pBrush)
        pBrush = GetHalftoneBrush();
    // Without a brush for the old frame it is taken to have been drawn with the new one.
    if (!pBrushLast)
        pBrushLast = pBrush;

    CRgn rgnLast, rgnUpdate;
    if (lpRectLast) {
        rgnLast.CreateRectRgn(0, 0, 0, 0);
        CRect last = *lpRectLast;
        rgnOutside.SetRectRgn(&last);
        last.InflateRect(-sizeLast.cx, -sizeLast.cy);
        last.IntersectRect(&last, lpRectLast);
        rgnInside.SetRectRgn(&last);
        rgnLast.CombineRgn(&rgnOutside, &rgnInside, RGN_XOR);
        // With one brush for both, only the difference needs drawing.
        if (pBrush->m_hObject == pBrushLast->m_hObject) {
            // Where old and new frames overlap, nothing is drawn. Drawing there twice would give
            // the same pixels but flicker.
            rgnUpdate.CreateRectRgn(0, 0, 0, 0);
            rgnUpdate.CombineRgn(&rgnLast, &rgnNew, RGN_XOR);
        }
    }
    // Saves the clip region and the brush, which are both changed below, for RestoreDC at the end.
    int nSaved = ::SaveDC(m_hDC);
    // With two brushes the old frame has to be taken away by its own brush before the new one is
    // drawn.
    if (pBrush->m_hObject != pBrushLast->m_hObject && lpRectLast) {
        ::SelectClipRgn(m_hDC, (HRGN)rgnLast.m_hObject);
        ::GetClipBox(m_hDC, &rect);
        ::SelectObject(m_hDC, pBrushLast->m_hObject);
        ::PatBlt(m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    }
    // rgnUpdate exists only if there was an old frame with the same brush; otherwise the whole new
    // frame is drawn.
    CRgn* pClip = rgnUpdate.m_hObject ? &rgnUpdate : &rgnNew;
    ::SelectClipRgn(m_hDC, (HRGN)pClip->m_hObject);
    ::GetClipBox(m_hDC, &rect);
    ::SelectObject(m_hDC, pBrush->m_hObject);
    ::PatBlt(m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::RestoreDC(m_hDC, nSaved);
}

BOOL CDC::TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                         int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent)
{
    return ::GdiTransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc,
                               ySrc, nSrcWidth, nSrcHeight, clrTransparent);
}

BOOL CDC::AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                     int ySrc, int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend)
{
    return ::GdiAlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc,
                           ySrc, nSrcWidth, nSrcHeight, blend);
}

BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ::TextOutA(m_hDC, x, y, (LPCSTR)str, str.GetLength());
}

int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextA(m_hDC, (LPCSTR)str, str.GetLength(), lpRect, nFormat);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const
{
    // Stays zero if the measuring fails.
    SIZE s = {};
    ::GetTextExtentPoint32A(m_hDC, lpszString, nCount, &s);
    return s;
}

CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent((LPCSTR)str, str.GetLength());
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_hWnd(pWnd->m_hWnd)
{
    // If this throws, the destructor does not run, so no EndPaint is made for a paint that never
    // began.
    if (!Attach(::BeginPaint(m_hWnd, &m_ps)))
        AfxThrowResourceException();
}

CPaintDC::~CPaintDC()
{
    ::EndPaint(m_hWnd, &m_ps);
    // Without this, the base destructor would call DeleteDC on a handle that EndPaint has already
    // given back.
    Detach();
}

CClientDC::CClientDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // GetDC with a null window handle returns a context for the whole screen.
    if (!Attach(::GetDC(m_hWnd)))
        AfxThrowResourceException();
}

// Detach supplies the handle and empties the object in one step, so the base destructor finds
// nothing to delete.
CClientDC::~CClientDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd) : m_hWnd(pWnd->GetSafeHwnd())
{
    // This context covers the whole window with its frame and title, not just the client area.
    if (!Attach(::GetWindowDC(m_hWnd)))
        AfxThrowResourceException();
}

// The handle is released and not deleted, as in CClientDC, because it is only borrowed from the
// system.
CWindowDC::~CWindowDC()
{
    ::ReleaseDC(m_hWnd, Detach());
}
