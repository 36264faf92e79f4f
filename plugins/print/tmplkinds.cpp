/*
 * Implements the objects a template page is made of: background, frame, photo areas, stamp and
 * text. They are filled from a material file, the template record or, for texts, a font and a
 * string, and hold positions in template units that a scale and an offset map to the device. The
 * photo areas tie the others together: their Draw fetches the page's images, asks the manager for
 * a frame per cell, and otherwise blends with the template's mask and the background. Stamps and
 * texts float and belong to one page. Full-size frame pictures pass to the caller; previews stay
 * with the frame.
 */
#include "tmplkinds.h"
#include "tmplmgr.h"
#include "tmplpage.h"
#include "imgutil.h"
#include "printjob.h"
#include <kemgloss.h>
#include <algorithm>
#include <stdlib.h>

IMPLEMENT_DYNCREATE(CBackgroundObj, CTemplateObj)
IMPLEMENT_DYNCREATE(CFrameObj, CTemplateObj)
IMPLEMENT_DYNCREATE(CPhotoAreaObj, CTemplateObj)
IMPLEMENT_DYNCREATE(CStampObj, CFloatingObj)
IMPLEMENT_DYNCREATE(CTextObj, CFloatingObj)

namespace {

// A picture drawn from its DIB: strip-wise on a printer, at once on screen.
void StretchDib(HDC dc, const RECT& d, const RECT& s, const BITMAPINFO* info, const void* bits, DWORD rop,
                BOOL printing)
{
    if (printing)
        StretchDibBanded(dc, d, s, bits, info, DIB_RGB_COLORS, rop, TRUE, FALSE, FALSE);
    else
        StretchDibEx(dc, d, s, bits, info, DIB_RGB_COLORS, rop, FALSE, FALSE);
}

HBITMAP LoadPicture(const char* file, int format, const char* name, int* width, int* height)
{
    // Format 1 goes through the bitmap loader and format 2 through the picture loader as "JPEG";
    // an empty name or another format gives NULL. The caller owns the returned bitmap.
    if (!name || !*name)
        return NULL;
    if (format == 1)
        return LoadLibraryBitmap(file, name, width, height);
    if (format == 2)
        return LoadLibraryPicture(file, name, "JPEG", width, height);
    return NULL;
}

} // namespace

// ---- Background -----------------------------------------------------------------

CBackgroundObj::CBackgroundObj()
    : m_nCategory(MATERIAL_ANY_TYPE), m_hPicture(NULL), m_nWidth(0), m_nHeight(0), m_nType(-1), m_bFill(TRUE)
{
}

CBackgroundObj::CBackgroundObj(CTemplateObjMgr* owner)
    : CTemplateObj(owner), m_nCategory(MATERIAL_ANY_TYPE), m_hPicture(NULL), m_nWidth(0), m_nHeight(0),
      m_nType(-1), m_bFill(TRUE)
{
}

CBackgroundObj::~CBackgroundObj()
{
    if (m_hPicture)
        DeleteObject(m_hPicture);
}

BOOL CBackgroundObj::Load(const char* file, int type, int format, const char* name)
{
    int w = 0, h = 0;
    HBITMAP picture = LoadPicture(file, format, name, &w, &h);
    // Type 2 repeats the picture over the template page. The tile replaces the picture and its
    // size; if it cannot be made, the single picture is kept and placed as it is.
    if (picture && type == 2) {
        int tw = 0, th = 0;
        HBITMAP tile = MakeTile(picture, w, h, &tw, &th);
        if (tile) {
            DeleteObject(picture);
            picture = tile;
            w = tw;
            h = th;
        }
    }
    // The old picture is released only once a new one is at hand, so a failed load leaves the
    // object as it was.
    if (!picture)
        return FALSE;
    if (m_hPicture)
        DeleteObject(m_hPicture);
    m_hPicture = picture;
    m_nWidth = w;
    m_nHeight = h;
    m_nType = type;
    m_strSource = file;
    return TRUE;
}

BOOL CBackgroundObj::CreateFromMaterial(const char* path, int category)
{
    CMaterialList reader;
    MATERIAL_INFO* material = path ? reader.ReadFile(path, MATERIAL_ANY_TYPE) : NULL;
    if (!material)
        return FALSE;
    BOOL ok = Load(path, material->nBackgroundType, material->nBackgroundFormat, material->szBackgroundImageName);
    reader.FreeRecord(material);
    if (ok) {
        m_bFromTemplate = FALSE;
        m_nCategory = category;
    }
    return ok;
}

BOOL CBackgroundObj::CreateFromTemplate()
{
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t || !t->szBackgroundImageName[0] ||
        !Load(t->szPath, t->nBackgroundType, t->nBackgroundFormat, t->szBackgroundImageName))
        return FALSE;
    m_bFromTemplate = TRUE;
    return TRUE;
}

BOOL CBackgroundObj::GetFill()
{
    return m_bFill;
}

void CBackgroundObj::SetFill(BOOL fill)
{
    // Reduced to 0 or 1 before the cast: a value such as 256 would otherwise become 0 as a BYTE.
    m_bFill = (BYTE)!!fill;
}

BOOL CBackgroundObj::QueryImageInfo(int* type, int* width, int* height, BOOL* fill)
{
    if (type)
        *type = m_nType;
    if (width)
        *width = m_nWidth;
    if (height)
        *height = m_nHeight;
    if (fill)
        *fill = m_bFill;
    return TRUE;
}

BOOL CBackgroundObj::GetMaterial(CString* path, int* category)
{
    if (path)
        *path = m_bFromTemplate ? CString() : m_strSource;
    if (category)
        *category = m_bFromTemplate ? MATERIAL_ANY_TYPE : m_nCategory;
    return TRUE;
}

BOOL CBackgroundObj::CalcPlacement(const RECT& target, RECT* destination, RECT* source, double* scale,
                                   POINT* offset)
{
    // Types other than 1 and 2, including the initial -1, have no placement, which makes Draw and
    // RenderPartScaled give up.
    if (m_nType != 1 && m_nType != 2)
        return FALSE;
    RECT picture = {0, 0, m_nWidth, m_nHeight};
    RECT d = {}, s = {};
    double k = m_bFill ? FillImageRect(target, picture, &d, &s) : FitImageRect(target, picture, &d, &s);
    if (destination)
        *destination = d;
    if (source)
        *source = s;
    if (scale)
        *scale = k;
    // The offset is where the picture's own origin would fall at this scale. Filling can crop the
    // source, so for target.left 0, k 2 and s.left 10 it is -20; a fitted picture starts at its
    // destination corner.
    if (offset)
        *offset = m_bFill ? POINT{target.left - (int)(k * s.left), target.top - (int)(k * s.top)}
                          : POINT{d.left, d.top};
    return TRUE;
}

HBITMAP CBackgroundObj::MakeTile(HBITMAP picture, int width, int height, int* outWidth, int* outHeight)
{
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t || !picture || width <= 0 || height <= 0)
        return NULL;
    HDC screen = GetDC(NULL);
    HBITMAP tile = CreateDib(screen, t->nWidth, t->nHeight, 32, NULL);
    if (tile) {
        HDC to = CreateCompatibleDC(screen), from = CreateCompatibleDC(screen);
        HGDIOBJ oldTo = SelectObject(to, tile), oldFrom = SelectObject(from, picture);
        // The last column and row are cut to the page: a picture 128 wide on a page 300 wide is
        // copied at 0, 128 and 256, the last time only 44 wide.
        for (int y = 0; y < t->nHeight; y += height)
            for (int x = 0; x < t->nWidth; x += width)
                BitBlt(to, x, y, std::min(width, t->nWidth - x), std::min(height, t->nHeight - y), from, 0, 0,
                       SRCCOPY);
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
        DeleteDC(to);
        DeleteDC(from);
        if (outWidth)
            *outWidth = t->nWidth;
        if (outHeight)
            *outHeight = t->nHeight;
    }
    ReleaseDC(NULL, screen);
    return tile;
}

BOOL CBackgroundObj::Draw(CDC* dc, double, POINT, int, const RECT& printable, BOOL, BOOL dibOutput)
{
    if (!GetTemplateInfo() || !m_hPicture)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    RECT d, s;
    if (!CalcPlacement(printable, &d, &s, NULL, NULL))
        return FALSE;
    // For output into a DIB the picture is passed as bits, copied here and freed below. The
    // destination and source widths decide between shrinking and stretching.
    if (dibOutput) {
        BITMAPINFO info;
        BYTE* bits = NULL;
        if (!CopyDibBits(m_hPicture, &info, &bits))
            return FALSE;
        if (d.right - d.left < s.right - s.left)
            DrawDibShrunk(hdc, d, s, bits, &info, DIB_RGB_COLORS, SRCCOPY);
        else
            StretchDibEx(hdc, d, s, bits, &info, DIB_RGB_COLORS, SRCCOPY, FALSE, FALSE);
        free(bits);
        return TRUE;
    }
    HDC from = CreateCompatibleDC(hdc);
    HGDIOBJ old = SelectObject(from, m_hPicture);
    StretchBlt(hdc, d.left, d.top, d.right - d.left, d.bottom - d.top, from, s.left, s.top, s.right - s.left,
               s.bottom - s.top, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    return TRUE;
}

HBITMAP CBackgroundObj::RenderPartScaled(CDC* dc, double zoom, int l, int t, int r, int b)
{
    TEMPLATE_INFO* info = GetTemplateInfo();
    // The rectangle is given in template units and zoom sets the pixels per unit: 100 units at
    // zoom 0.5 give a bitmap 50 wide. Sizes that truncate to 0 give NULL. The returned bitmap
    // belongs to the caller.
    int w = (int)((r - l) * zoom), h = (int)((b - t) * zoom);
    if (!info || !m_hPicture || w <= 0 || h <= 0)
        return NULL;
    // The picture placed on the template page (fill or fit); the part under
    // the rectangle is what the page shows there at one unit per pixel.
    RECT page = {0, 0, info->nWidth, info->nHeight};
    double s = 0;
    POINT offset;
    if (!CalcPlacement(page, NULL, NULL, &s, &offset) || s <= 0)
        return NULL;
    HDC like = dc ? dc->GetSafeHdc() : NULL;
    HBITMAP part = CreateDib(like, w, h, 32, NULL);
    if (!part)
        return NULL;
    HDC to = CreateCompatibleDC(like), from = CreateCompatibleDC(like);
    BOOL ok = to && from;
    if (ok) {
        HGDIOBJ oldTo = SelectObject(to, part), oldFrom = SelectObject(from, m_hPicture);
        // White first, so that the places a fitted picture does not reach stay white.
        PatBlt(to, 0, 0, w, h, WHITENESS);
        SetStretchBltMode(to, COLORONCOLOR);
        // Template units are turned back into picture pixels by undoing offset and scale: with s 2
        // and offset.x -20, the left edge 100 becomes pixel 60, and a width of 100 takes 50 pixels
        // of the picture.
        double sx = (l - offset.x) / s, sy = (t - offset.y) / s;
        ok = StretchBlt(to, 0, 0, w, h, from, (int)sx, (int)sy, (int)((r - l) / s), (int)((b - t) / s), SRCCOPY);
        SelectObject(to, oldTo);
        SelectObject(from, oldFrom);
    }
    if (to)
        DeleteDC(to);
    if (from)
        DeleteDC(from);
    if (!ok) {
        DeleteObject(part);
        return NULL;
    }
    return part;
}

HBITMAP CBackgroundObj::RenderPart(CDC* dc, int l, int t, int r, int b)
{
    return RenderPartScaled(dc, 1.0, l, t, r, b);
}

// ---- Frame ----------------------------------------------------------------------

CFrameObj::CFrameObj() : m_nCategory(MATERIAL_ANY_TYPE), m_nArea(-1) {}

CFrameObj::CFrameObj(CTemplateObjMgr* owner) : CTemplateObj(owner), m_nCategory(MATERIAL_ANY_TYPE), m_nArea(-1) {}

CFrameObj::~CFrameObj()
{
    for (Picture& p : m_pictures) {
        if (p.hPreview)
            DeleteObject(p.hPreview);
        if (p.hRotated)
            DeleteObject(p.hRotated);
    }
}

HBITMAP CFrameObj::LoadBitmap(int kind, int* width, int* height)
{
    // Kinds count from one, the names and pictures from zero, hence kind - 1 throughout the class.
    if (kind < FRAME_IMAGE || kind > PHOTO_MASK || m_strNames[kind - 1].IsEmpty())
        return NULL;
    return LoadLibraryBitmap(m_strMaterial, m_strNames[kind - 1], width, height);
}

BOOL CFrameObj::CreateFromMaterial(const char* path, int category, int area)
{
    CMaterialList reader;
    MATERIAL_INFO* material = path ? reader.ReadFile(path, MATERIAL_ANY_TYPE) : NULL;
    if (material) {
        m_strMaterial = path;
        m_strNames[0] = material->szFrameImageName;
        m_strNames[1] = material->szFrameMaskName;
        m_strNames[2] = material->szPhotoMaskName;
        reader.FreeRecord(material);
        for (int kind = FRAME_IMAGE; kind <= PHOTO_MASK; ++kind) {
            int w = 0, h = 0;
            HBITMAP full = LoadBitmap(kind, &w, &h);
            if (!full)
                continue;
            int pw = 0, ph = 0;
            // Only a reduced copy stays in memory for the screen; the full bitmap is deleted below
            // and loaded again by GetPicture when it is asked for.
            HBITMAP preview = ScaleBitmapToFit(full, FRAME_PREVIEW_MAX, FRAME_PREVIEW_MAX, 32, &pw, &ph);
            if (preview) {
                Picture& p = m_pictures[kind - 1];
                p.hPreview = preview;
                p.nWidth = pw;
                p.nHeight = ph;
                p.bLoaded = TRUE;
            }
            DeleteObject(full);
        }
    }
    // Stored even if the material could not be read; the result alone tells whether the frame is
    // usable. It needs the frame image and the frame mask, while the photo mask may be missing.
    m_nCategory = category;
    m_nArea = area;
    m_bFromTemplate = FALSE;
    return m_pictures[0].bLoaded && m_pictures[1].bLoaded;
}

int CFrameObj::GetArea()
{
    return m_nArea;
}

void CFrameObj::SetArea(int area)
{
    m_nArea = area;
}

BOOL CFrameObj::GetMaterial(CString* path, int* category)
{
    if (path)
        *path = m_strMaterial;
    if (category)
        *category = m_nCategory;
    return TRUE;
}

HBITMAP CFrameObj::GetPicture(int kind, int* width, int* height, BOOL rotated, BOOL full)
{
    // Ownership depends on `full`: a full picture is loaded anew and has to be deleted by the
    // caller, while a preview belongs to this object and must not be deleted. kind has to be a
    // valid kind, as it indexes m_pictures directly.
    Picture& p = m_pictures[kind - 1];
    if (!p.bLoaded)
        return NULL;
    int w = p.nWidth, h = p.nHeight;
    HBITMAP result = NULL;
    if (full) {
        result = LoadBitmap(kind, &w, &h);
        if (result && rotated) {
            HBITMAP turned = QuarterTurnBitmap(result);
            DeleteObject(result);
            result = turned;
            std::swap(w, h);
        }
    } else if (rotated) {
        // The turned preview is made on first use and kept for later calls. Width and height are
        // exchanged because the quarter turn swaps them: 200 by 100 is reported as 100 by 200.
        if (!p.hRotated)
            p.hRotated = QuarterTurnBitmap(p.hPreview);
        result = p.hRotated;
        std::swap(w, h);
    } else {
        result = p.hPreview;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return result;
}

HBITMAP CFrameObj::GetFrameImage(int* width, int* height, BOOL rotated, BOOL full)
{
    return GetPicture(FRAME_IMAGE, width, height, rotated, full);
}

HBITMAP CFrameObj::GetFrameMask(int* width, int* height, BOOL rotated, BOOL full)
{
    return GetPicture(FRAME_MASK, width, height, rotated, full);
}

HBITMAP CFrameObj::GetPhotoMask(int* width, int* height, BOOL rotated, BOOL full)
{
    return GetPicture(PHOTO_MASK, width, height, rotated, full);
}

// ---- Photo areas ----------------------------------------------------------------

CPhotoAreaObj::CPhotoAreaObj() : m_nCount(0), m_pMaskHeader(NULL), m_pMaskBits(NULL), m_bFill(TRUE) {}

CPhotoAreaObj::CPhotoAreaObj(CTemplateObjMgr* owner)
    : CTemplateObj(owner), m_nCount(0), m_pMaskHeader(NULL), m_pMaskBits(NULL), m_bFill(TRUE)
{
}

CPhotoAreaObj::~CPhotoAreaObj()
{
    free(m_pMaskHeader);
    free(m_pMaskBits);
}

BOOL CPhotoAreaObj::CreateFromTemplate()
{
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t)
        return FALSE;
    m_bFromTemplate = TRUE;
    if (t->nPhotoCount < 0)
        return FALSE;
    m_nCount = t->nPhotoCount;
    m_areas.clear();
    for (int i = 0; i < m_nCount; ++i) {
        const TEMPLATE_PHOTO_AREA& a = t->pPhotoAreas[i];
        // Position and size become corner coordinates: point 20 with size 100 gives left 20 and
        // right 120.
        m_areas.push_back(RECT{a.nPointX, a.nPointY, a.nPointX + a.nSizeX, a.nPointY + a.nSizeY});
    }
    if (t->szPath[0] && t->szPhotoMaskName[0]) {
        BITMAPINFOHEADER* header = NULL;
        RGBQUAD* colours = NULL;
        BYTE* bits = NULL;
        if (LoadLibraryBitmapBits(t->szPath, t->szPhotoMaskName, &header, &colours, &bits)) {
            // Depths up to 8 bits have a colour table, so 8 bits reserve 256 entries and 24 bits
            // none beyond the one spare entry that is allocated in either case.
            int count = header->biBitCount <= 8 ? 1 << header->biBitCount : 0;
            m_pMaskHeader = (BITMAPINFO*)calloc(1, sizeof(BITMAPINFOHEADER) + (count + 1) * sizeof(RGBQUAD));
            if (m_pMaskHeader) {
                m_pMaskHeader->bmiHeader = *header;
                if (count && colours)
                    memcpy(m_pMaskHeader->bmiColors, colours, count * sizeof(RGBQUAD));
                m_pMaskBits = bits;
                // The bits now belong to this object, and clearing the pointer turns the free
                // below into a no-op; if the header could not be allocated, that free releases
                // them.
                bits = NULL;
            }
            free(header);
            free(colours);
            free(bits);
        }
    }
    m_bFill = (BYTE)(t->nRead != 0);
    return TRUE;
}

BOOL CPhotoAreaObj::GetFill()
{
    return m_bFill;
}

void CPhotoAreaObj::SetFill(BOOL fill)
{
    m_bFill = (BYTE)!!fill;
}

RECT CPhotoAreaObj::GetAreaRect(int area)
{
    return area >= 0 && area < (int)m_areas.size() ? m_areas[area] : RECT{};
}

int CPhotoAreaObj::HitTest(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    if (!wnd)
        return -1;
    POINT pt = {x, y};
    for (int i = 0; i < (int)m_areas.size(); ++i) {
        RECT r = ScaleRect(m_areas[i], scale, offset);
        OffsetRect(&r, origin.x, origin.y);
        // The first area that contains the point wins. The result counts cells across pages: area
        // 1 on page 2 with 4 cells per page is cell 9. -1 stands for no hit.
        if (PtInRect(&r, pt))
            return i + page * wnd->GetCellsPerPage();
    }
    return -1;
}

BOOL CPhotoAreaObj::GetAreaDeviceRect(int area, double scale, POINT offset, const RECT& clip, RECT* target,
                                      RECT* clipped)
{
    CTemplateObjMgr* manager = GetManager();
    if (!manager || !GetPageWnd() || area < 0 || area >= (int)m_areas.size())
        return FALSE;
    RECT r = ScaleRect(m_areas[area], scale, offset), cut;
    IntersectRect(&cut, &r, &clip);
    // With a background and a mask the uncut rectangle is returned, because Draw relates the
    // target to the whole area when it looks up the background beneath. Otherwise the picture is
    // placed inside the part that clip leaves.
    if (target)
        *target = manager->GetBackground() && m_pMaskBits ? r : cut;
    if (clipped)
        *clipped = cut;
    return TRUE;
}

BOOL CPhotoAreaObj::DrawWithFrame(CDC* dc, const RECT& d, const RECT& s, const BITMAPINFO* picture,
                                  const void* bits, CFrameObj* frame, BOOL printing)
{
    if (!frame)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    // A destination taller than wide gets the frame turned by a quarter; a square one does not.
    BOOL rotated = d.right - d.left < d.bottom - d.top;
    int mw = 0, mh = 0;
    // Passing printing as `full` selects full-size pictures for output and previews for the
    // screen. The full ones are this method's to delete, hence the deletions under the same
    // condition below.
    HBITMAP photoMask = frame->GetPhotoMask(&mw, &mh, rotated, printing);
    if (picture && bits && photoMask && TmplIsPrinter(hdc)) {
        // The printer gets the picture through the photo mask's region.
        RECT device = d;
        // Clip regions are in device units, whereas drawing rectangles are in logical ones, so the
        // rectangle is converted before the region is built.
        LPtoDP(hdc, (POINT*)&device, 2);
        HRGN region = TmplMaskRegion(photoMask, device);
        SaveDC(hdc);
        ExtSelectClipRgn(hdc, region, RGN_AND);
        StretchDib(hdc, d, s, picture, bits, SRCCOPY, printing);
        RestoreDC(hdc, -1);
        DeleteObject(region);
    } else if (picture && bits && photoMask) {
        HBITMAP m = CreateDib(hdc, mw, mh, 32, NULL);
        if (m) {
            HDC mdc = CreateCompatibleDC(hdc), from = CreateCompatibleDC(hdc);
            HGDIOBJ oldM = SelectObject(mdc, m), oldFrom = SelectObject(from, photoMask);
            // The mask is inverted so that its black parts let the picture through. For a mask
            // value 0 the inverse is 255, which ANDed with the picture keeps it, the target ANDed
            // with 0 is cleared, and OR puts the picture there; for 255 the target stays
            // unchanged.
            BitBlt(mdc, 0, 0, mw, mh, from, 0, 0, NOTSRCCOPY);
            SetStretchBltMode(mdc, COLORONCOLOR);
            RECT all = {0, 0, mw, mh};
            StretchDib(mdc, all, s, picture, bits, SRCAND, printing);
            SetStretchBltMode(hdc, COLORONCOLOR);
            StretchBlt(hdc, d.left, d.top, d.right - d.left, d.bottom - d.top, from, 0, 0, mw, mh, SRCAND);
            StretchBlt(hdc, d.left, d.top, d.right - d.left, d.bottom - d.top, mdc, 0, 0, mw, mh, SRCPAINT);
            SelectObject(mdc, oldM);
            SelectObject(from, oldFrom);
            DeleteDC(mdc);
            DeleteDC(from);
            DeleteObject(m);
        }
    } else if (picture && bits) {
        StretchDib(hdc, d, s, picture, bits, SRCCOPY, printing);
    }
    if (printing && photoMask)
        DeleteObject(photoMask);
    int fw = 0, fh = 0, iw = 0, ih = 0;
    HBITMAP frameMask = frame->GetFrameMask(&fw, &fh, rotated, printing);
    HBITMAP frameImage = frame->GetFrameImage(&iw, &ih, rotated, printing);
    // Frame image and frame mask have the same size.
    if (frameMask && frameImage)
        TmplDrawMasked(hdc, d, frameImage, fw, fh, frameMask, fw, fh);
    if (printing) {
        if (frameMask)
            DeleteObject(frameMask);
        if (frameImage)
            DeleteObject(frameImage);
    }
    return TRUE;
}

BOOL CPhotoAreaObj::Draw(CDC* dc, double scale, POINT offset, int page, const RECT& printable, BOOL printing)
{
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    CTmplPrintPageWnd* wnd = GetPageWnd();
    CTemplateObjMgr* manager = GetManager();
    CPrintProgressDlg* progress = wnd ? wnd->GetProgressDlg() : NULL;
    // Printing needs the progress dialog, because the loop reports each image to it and asks it
    // for cancellation.
    if (!wnd || !manager || (printing && !progress))
        return FALSE;
    int first = wnd->FirstCellOfPage(page);
    for (int i = 0; i < (int)m_areas.size(); ++i) {
        int g = first + i;
        RECT target, clipped;
        if (!GetAreaDeviceRect(i, scale, offset, printable, &target, &clipped))
            continue;
        if (!printing)
            wnd->DrawCellFrame(dc, clipped, FALSE, FALSE);
        // Cells are numbered across pages, so area i is looked up as first + i; an empty cell
        // keeps just its screen frame.
        int image = wnd->GetImageAtCell(g);
        PRINTIMAGE* info = image >= 0 ? wnd->GetImage(image) : NULL;
        if (!info)
            continue;
        BITMAPINFO header = {};
        BYTE* bits = NULL;
        if (printing) {
            progress->SetStatusItem(info->strFileName);
            // When printing, GetImageBits supplies bits that are freed at the end of the pass; on
            // screen they belong to the image and must not be freed.
            if (!wnd->GetImageBits(image, &header, &bits))
                continue;
        } else {
            if (!info->pPreviewBits)
                continue;
            header = info->bmiPreview;
            bits = info->pPreviewBits;
        }
        RECT clip;
        IntersectRect(&clip, &printable, &target);
        // Saved and restored around each cell, so one cell's clip does not narrow the next. The
        // clip is needed since target may extend past the printable area.
        SaveDC(hdc);
        IntersectClipRect(hdc, clip.left, clip.top, clip.right, clip.bottom);
        RECT picture = {0, 0, header.bmiHeader.biWidth, std::abs(header.bmiHeader.biHeight)};
        RECT d, s;
        if (m_bFill)
            FillImageRect(target, picture, &d, &s);
        else
            FitImageRect(target, picture, &d, &s);
        // A frame takes precedence over the template's photo mask; without either, the picture is
        // copied plainly.
        if (CFrameObj* frame = manager->GetFrame(g)) {
            DrawWithFrame(dc, d, s, &header, bits, frame, printing);
        } else if (m_pMaskHeader && m_pMaskBits) {
            CBackgroundObj* background = manager->GetBackground();
            HBITMAP part = NULL;
            BITMAPINFO partInfo = {};
            BYTE* partBits = NULL;
            if (background) {
                // The background under the picture: a fitted picture covers
                // only part of its area.
                RECT a = m_areas[i];
                // Factors from device pixels back to template units. With an area 200 wide shown
                // 400 wide, kx is 0.5, so a picture from 50 to 350 lies over units 25 to 175 of
                // the area. The max avoids a division by 0 for an empty target.
                double kx = (double)(a.right - a.left) / std::max(1L, target.right - target.left);
                double ky = (double)(a.bottom - a.top) / std::max(1L, target.bottom - target.top);
                RECT under = {a.left + (LONG)((d.left - target.left) * kx), a.top + (LONG)((d.top - target.top) * ky),
                              a.left + (LONG)((d.right - target.left) * kx),
                              a.top + (LONG)((d.bottom - target.top) * ky)};
                part = background->RenderPart(dc, under.left, under.top, under.right, under.bottom);
                if (part && !CopyDibBits(part, &partInfo, &partBits))
                    partBits = NULL;
            }
            BlendMasked(dc, d, s, &header, bits, m_pMaskHeader, m_pMaskBits, partBits ? &partInfo : NULL, partBits,
                        printing);
            free(partBits);
            if (part)
                DeleteObject(part);
        } else {
            StretchDib(hdc, d, s, &header, bits, SRCCOPY, printing);
        }
        if (printing)
            free(bits);
        RestoreDC(hdc, -1);
        // Checked after the bits and the saved clip have been dealt with, so leaving the loop here
        // needs no clean-up. Draw still returns TRUE then, so the caller has to ask the dialog
        // about a cancellation.
        if (printing) {
            if (progress->IsCancelled())
                break;
            progress->Next();
        }
    }
    if (printing)
        return TRUE;
    // A second pass, so that selection frames lie above all pictures, including those of
    // neighbouring areas drawn later.
    for (int i = 0; i < (int)m_areas.size(); ++i) {
        RECT clipped;
        if (wnd->IsCellSelected(first + i) && GetAreaDeviceRect(i, scale, offset, printable, NULL, &clipped))
            wnd->DrawCellFrame(dc, clipped, FALSE, TRUE);
    }
    return TRUE;
}

// ---- Stamps ---------------------------------------------------------------------

CStampObj::CStampObj()
    : m_nCategory(MATERIAL_ANY_TYPE), m_hPicture(NULL), m_nWidth(0), m_nHeight(0), m_hMask(NULL), m_nMaskWidth(0),
      m_nMaskHeight(0)
{
}

CStampObj::CStampObj(CTemplateObjMgr* owner)
    : CFloatingObj(owner), m_nCategory(MATERIAL_ANY_TYPE), m_hPicture(NULL), m_nWidth(0), m_nHeight(0),
      m_hMask(NULL), m_nMaskWidth(0), m_nMaskHeight(0)
{
}

CStampObj::~CStampObj()
{
    if (m_hPicture)
        DeleteObject(m_hPicture);
    if (m_hMask)
        DeleteObject(m_hMask);
}

BOOL CStampObj::CreateFromMaterial(const char* path, int category, int page)
{
    CMaterialList reader;
    MATERIAL_INFO* material = path ? reader.ReadFile(path, MATERIAL_ANY_TYPE) : NULL;
    if (!material)
        return FALSE;
    // The names are copied because the record that holds them is freed next.
    CString image = material->szStampImageName, mask = material->szStampMaskName;
    reader.FreeRecord(material);
    if (image.IsEmpty())
        return FALSE;
    m_hPicture = LoadLibraryBitmap(path, image, &m_nWidth, &m_nHeight);
    if (!m_hPicture || m_nWidth <= 0 || m_nHeight <= 0)
        return FALSE;
    m_bFromTemplate = FALSE;
    m_nCategory = category;
    m_nPage = page;
    m_strSource = path;
    // A new stamp starts at 100, 100 with nine tenths of its picture size: 200 by 100 gives right
    // 280 and bottom 190.
    m_rect = RECT{100, 100, 100 + (int)(m_nWidth * 0.9), 100 + (int)(m_nHeight * 0.9)};
    if (!mask.IsEmpty())
        m_hMask = LoadLibraryBitmap(path, mask, &m_nMaskWidth, &m_nMaskHeight);
    return TRUE;
}

BOOL CStampObj::CreateFromTemplate()
{
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t || !t->szStampImageName[0] || !t->szStampMaskName[0])
        return FALSE;
    m_hPicture = LoadLibraryBitmap(t->szPath, t->szStampImageName, &m_nWidth, &m_nHeight);
    if (!m_hPicture)
        return FALSE;
    m_rect = RECT{t->nStampPointX, t->nStampPointY, t->nStampPointX + t->nStampSizeX,
                  t->nStampPointY + t->nStampSizeY};
    m_nPage = 0;
    m_nCategory = MATERIAL_ANY_TYPE;
    m_bFromTemplate = TRUE;
    m_strSource = t->szPath;
    m_hMask = LoadLibraryBitmap(t->szPath, t->szStampMaskName, &m_nMaskWidth, &m_nMaskHeight);
    return TRUE;
}

BOOL CStampObj::Draw(CDC* dc, double scale, POINT offset, int page, const RECT&, BOOL printing)
{
    if (page != m_nPage || !m_hPicture)
        return FALSE;
    RECT r = ScaleRect(m_rect, scale, offset);
    HDC hdc = dc->GetSafeHdc();
    if (!printing)
        DrawSelectionFrame(dc, r.left, r.top, r.right, r.bottom, m_bSelected);
    TmplDrawMasked(hdc, r, m_hPicture, m_nWidth, m_nHeight, m_hMask, m_nMaskWidth, m_nMaskHeight);
    return TRUE;
}

BOOL CStampObj::HitTestPoint(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    return PointOnObject(x, y, origin, scale, offset, page);
}

BOOL CStampObj::GetMaterial(CString* path, int* category)
{
    if (path)
        *path = m_bFromTemplate ? CString() : m_strSource;
    if (category)
        *category = m_bFromTemplate ? MATERIAL_ANY_TYPE : m_nCategory;
    return TRUE;
}

// ---- Texts ----------------------------------------------------------------------

BOOL TmplHasTextLine(const char* text)
{
    for (; text && *text; ++text)
        if (*text != '\r' && *text != '\n')
            return TRUE;
    return FALSE;
}

CTextObj::CTextObj() : m_font(), m_nPointSize(0), m_nInitialSize(0), m_colour(0) {}

CTextObj::CTextObj(CTemplateObjMgr* owner)
    : CFloatingObj(owner), m_font(), m_nPointSize(0), m_nInitialSize(0), m_colour(0)
{
}

int CTextObj::PointsToPixels(int points, CDC* dc)
{
    // MulDiv rounds to the nearest: 12 points at 600 pixels per inch are 100 pixels.
    return MulDiv(points, GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSY), 72);
}

int CTextObj::PixelsToPoints(int pixels, CDC* dc)
{
    int dpi = GetDeviceCaps(dc->GetSafeHdc(), LOGPIXELSY);
    return dpi ? MulDiv(pixels, 72, dpi) : 0;
}

UINT CTextObj::FirstChar(const char* text)
{
    if (!text || !*text)
        return 0;
    // A double-byte character becomes lead * 256 + trail, the form GetCharABCWidthsA takes: bytes
    // 0x82 0xA0 give 0x82A0. A lead byte at the end of the string counts by itself.
    if (IsDBCSLeadByte((BYTE)text[0]) && text[1])
        return (BYTE)text[0] * 256 + (BYTE)text[1];
    return (BYTE)text[0];
}

UINT CTextObj::LastChar(const char* text)
{
    if (!text || !*text)
        return 0;
    const char* last = text;
    // Walks from the start, because a byte seen from the end cannot be told to be a trail byte or
    // a character of its own.
    for (const char* p = text; *p; p = CharNextA(p))
        last = p;
    if (IsDBCSLeadByte((BYTE)last[0]) && last[1])
        return (BYTE)last[0] * 256 + (BYTE)last[1];
    return (BYTE)last[0];
}

// Measures the inked size rather than the plain advance widths that DrawTextA adds up. The font
// must already be selected into dc.
BOOL CTextObj::MeasureText(RECT* rect, CDC* dc, const char* text, int* lineGap, int* leftOverhang,
                           int* rightOverhang)
{
    HDC hdc = dc->GetSafeHdc();
    RECT r = {0, 0, 0, 0};
    DrawTextA(hdc, text, -1, &r, DT_CALCRECT | DT_NOPREFIX);
    int minA = 0, lastC = 0, widest = -1;
    bool any = false;
    CString all(text);
    int start = 0;
    while (start <= all.GetLength()) {
        int end = start;
        while (end < all.GetLength() && all[end] != '\r' && all[end] != '\n')
            ++end;
        // The pair \r\n yields an empty line between its two characters, which is skipped here.
        if (end > start) {
            CString line = all.Mid(start, end - start);
            ABC first = {}, last = {};
            GetCharABCWidthsA(hdc, FirstChar(line), FirstChar(line), &first);
            GetCharABCWidthsA(hdc, LastChar(line), LastChar(line), &last);
            RECT lr = {0, 0, 0, 0};
            DrawTextA(hdc, line, -1, &lr, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
            int inked = lr.right - last.abcC;
            if (!any || first.abcA < minA)
                minA = first.abcA;
            // The right overhang comes from the line whose ink is widest, the left one from the
            // smallest A width among the lines.
            if (inked > widest) {
                widest = inked;
                lastC = last.abcC;
            }
            any = true;
        }
        start = end + 1;
    }
    OUTLINETEXTMETRICA otm;
    int gap = GetOutlineTextMetricsA(hdc, sizeof otm, &otm) ? (int)otm.otmLineGap : 0;
    // With A 4 and C 1 a width of 100 shrinks to 95; with -3 and -2 it grows to 105 and the
    // overhangs are reported as 3 and 2.
    r.right -= lastC + minA;
    r.bottom -= gap;
    if (rect)
        *rect = r;
    if (lineGap)
        *lineGap = gap;
    if (leftOverhang)
        *leftOverhang = -minA;
    if (rightOverhang)
        *rightOverhang = -lastC;
    return TRUE;
}

namespace {

// The page window's printer context for the length of a measurement.
struct PrinterContext {
    CDC dc;
    BOOL ok;
    explicit PrinterContext(CTmplPrintPageWnd* wnd) : ok(wnd && wnd->CreatePrinterDC(&dc)) {}
    ~PrinterContext()
    {
        if (ok)
            dc.DeleteDC();
    }
};

// Width with the positive overhangs and height with the line gap of the
// text in the font selected into dc.
SIZE MeasuredSize(CTextObj* text, CDC* dc, const char* s)
{
    RECT r;
    int gap = 0, left = 0, right = 0;
    text->MeasureText(&r, dc, s, &gap, &left, &right);
    return SIZE{(r.right - r.left) + std::max(left, 0) + std::max(right, 0), (r.bottom - r.top) + gap};
}

} // namespace

BOOL CTextObj::Create(const LOGFONTA* font, int pointSize, COLORREF colour, const char* text, int page)
{
    if (!font || pointSize <= 0 || !TmplHasTextLine(text))
        return FALSE;
    CTmplPrintPageWnd* wnd = GetPageWnd();
    PrinterContext printer(wnd);
    double s = wnd ? wnd->GetPrintScale() : 0;
    if (!printer.ok || s <= 0)
        return FALSE;
    LOGFONTA copy = *font;
    // CreatePointFontIndirect takes the height in tenths of a point, so 12 points are passed as
    // 120.
    copy.lfHeight = pointSize * 10;
    CFont f;
    if (!f.CreatePointFontIndirect(&copy, &printer.dc))
        return FALSE;
    CFont* old = printer.dc.SelectObject(&f);
    SIZE size = MeasuredSize(this, &printer.dc, text);
    printer.dc.SelectObject(old);
    // Printer pixels become template units through the print scale: 1200 pixels at scale 4 are 300
    // units. Members are written only after the check that follows, so a failure leaves the object
    // unchanged.
    int w = (int)(size.cx / s), h = (int)(size.cy / s);
    if (w <= 0 || h <= 0)
        return FALSE;
    m_rect = RECT{100, 100, 100 + w, 100 + h};
    m_font = *font;
    m_colour = colour;
    m_nPointSize = m_nInitialSize = pointSize;
    m_strText = text;
    m_nPage = page;
    m_bFromTemplate = FALSE;
    return TRUE;
}

BOOL CTextObj::Draw(CDC* dc, double scale, POINT offset, int page, const RECT&, BOOL printing)
{
    if (page != m_nPage)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    CTmplPrintPageWnd* wnd = GetPageWnd();
    PrinterContext printer(wnd);
    double ps = wnd ? wnd->GetPrintScale() : 0;
    if (!printer.ok || ps <= 0)
        return FALSE;
    // The height runs from points through printer pixels and template units to the target: 12
    // points at 600 per inch are 100 pixels, 25 units at print scale 4, and 12 at scale 0.5. So
    // even the screen needs the printer context. The negative sign below asks for a character
    // height without internal leading.
    int h = (int)(PointsToPixels(m_nPointSize, &printer.dc) / ps);
    LOGFONTA lf = m_font;
    lf.lfHeight = -(int)(h * scale);
    HFONT font = CreateFontIndirectA(&lf);
    RECT r = ScaleRect(m_rect, scale, offset);
    if (!printing)
        DrawSelectionFrame(dc, r.left, r.top, r.right, r.bottom, m_bSelected);
    HGDIOBJ oldFont = SelectObject(hdc, font);
    RECT m;
    int gap = 0, left = 0, right = 0;
    MeasureText(&m, dc, m_strText, &gap, &left, &right);
    // What the rectangle has left over is split evenly, so the block is centred while its lines
    // stay left-aligned. With 20 spare and a left overhang of 3 the text starts 13 from the edge,
    // which leaves room for the overhanging ink.
    int free = (r.right - r.left) - (m.right - m.left);
    RECT to = {r.left + left + free / 2, r.top, r.left + (m.right - m.left) + free / 2, r.bottom + gap};
    COLORREF oldColour = SetTextColor(hdc, m_colour);
    DrawTextA(hdc, m_strText, -1, &to, DT_NOCLIP | DT_NOPREFIX | DT_LEFT | DT_TOP);
    SetTextColor(hdc, oldColour);
    SelectObject(hdc, oldFont);
    DeleteObject(font);
    return TRUE;
}

BOOL CTextObj::HitTestPoint(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    return PointOnObject(x, y, origin, scale, offset, page);
}

BOOL CTextObj::GetFont(LOGFONTA* font, int* pointSize, COLORREF* colour, CString* text)
{
    if (font)
        *font = m_font;
    if (pointSize)
        *pointSize = m_nPointSize;
    if (colour)
        *colour = m_colour;
    if (text)
        *text = m_strText;
    return TRUE;
}

BOOL CTextObj::RefitFont()
{
    RECT r;
    // Passes the object its own rectangle, so that SetDeviceRect works out the point size again
    // with the current printer context.
    return GetDeviceRect(&r) && SetDeviceRect(r.left, r.top, r.right, r.bottom);
}

int CTextObj::GetInitialSize()
{
    return m_nInitialSize;
}

void CTextObj::SetInitialSize(int size)
{
    m_nInitialSize = size;
}

BOOL CTextObj::SetDeviceRect(int l, int t, int r, int b)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    PrinterContext printer(wnd);
    if (!wnd || !printer.ok)
        return FALSE;
    int w0 = m_rect.right - m_rect.left, h0 = m_rect.bottom - m_rect.top;
    double aspect = h0 > 0 ? (double)w0 / h0 : 1.0;
    BOOL stored = CFloatingObj::SetDeviceRect(l, t, r, b);
    // Only the new height counts; the width follows from the old proportions: 300 by 100 resized
    // to height 50 becomes 150 wide.
    m_rect.right = m_rect.left + (int)((m_rect.bottom - m_rect.top) * aspect);
    // The point size that fills the rectangle on the printer.
    LOGFONTA lf = m_font;
    // The text is measured at one reference height and the result scaled below; 0 lets GDI choose
    // its default height.
    lf.lfHeight = 0;
    HFONT font = CreateFontIndirectA(&lf);
    HDC hdc = printer.dc.GetSafeHdc();
    HGDIOBJ old = SelectObject(hdc, font);
    SIZE size = MeasuredSize(this, &printer.dc, m_strText);
    TEXTMETRICA tm;
    GetTextMetricsA(hdc, &tm);
    SelectObject(hdc, old);
    DeleteObject(font);
    int p = tm.tmHeight - tm.tmInternalLeading - tm.tmExternalLeading;
    double ps = wnd->GetPrintScale();
    if (size.cx > 0 && size.cy > 0 && ps > 0) {
        double aw = (m_rect.right - m_rect.left) * ps, ah = (m_rect.bottom - m_rect.top) * ps;
        // The smaller ratio makes the text fit both ways. A text of 400 by 40 with p 20 in 1200 by
        // 200 pixels gives factor 3, not 5, so 60 pixels, which at 600 per inch are 7.2 and so 7
        // points. A result of 0 keeps the former size.
        double factor = std::min(aw / size.cx, ah / size.cy);
        int points = PixelsToPoints((int)(factor * p), &printer.dc);
        if (points > 0)
            m_nPointSize = points;
    }
    // A stored resize also clears the initial size, so GetInitialSize returns 0 until
    // SetInitialSize or Create sets it again.
    if (stored)
        m_nInitialSize = 0;
    return stored;
}
