/*
 * Holds the pictures chosen for printing and serves their previews, full bitmaps and editable
 * copies. RegisterImage decodes a file, adds a PRINTIMAGE to m_images and builds its preview;
 * other methods then find it by index, which shifts when an earlier picture is removed. Each
 * record owns its preview bits, an open file handle and, once made, a temporary work copy, which
 * FreeImage releases. Edits go to the work copy, which then replaces the original path. A rotation
 * turns the preview at once but stays pending in nRotation until GetImageBitmap applies it to the
 * decoded picture.
 */
#include "imagelist.h"
#include "mainframe.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>

namespace {
const int kPreviewBox = 800;
const ULONGLONG kRegisterSpace = 52428800;  // 50 MiB in the work folder

// Takes an EXIF orientation value. The mirrored values 2, 4, 5 and 7 give 0, as do 1 and numbers
// outside the standard, so no turn is made for them.
int DegreesOfOrientation(int orientation)
{
    return orientation == 3 ? 180 : orientation == 6 ? 90 : orientation == 8 ? 270 : 0;
}
}  // namespace

CImageListWnd::CImageListWnd() {}

CImageListWnd::~CImageListWnd()
{
    for (INT_PTR i = m_images.GetSize() - 1; i >= 0; --i)
        FreeImage((PRINTIMAGE*)m_images[i]);
    m_images.RemoveAll();
}

// Releases what the record owns and the record itself, but leaves the pointer in m_images; the
// caller has to remove that.
void CImageListWnd::FreeImage(PRINTIMAGE* info)
{
    if (!info)
        return;
    free(info->pPreviewBits);
    if (!info->strWorkPath.IsEmpty())
        DeleteFileIfAny(info->strWorkPath);
    if (info->hFile != INVALID_HANDLE_VALUE)
        CloseHandle(info->hFile);
    delete info;
}

void CImageListWnd::ShowStop(UINT id, const char* drive)
{
    CString text;
    KemGetString(id, text);
    if (drive) {
        CString suffix;
        suffix.Format(" (%s)", drive);
        text += suffix;
    }
    // The message box gets no owner while this window has not been created.
    KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, MB_ICONSTOP);
}

BOOL CImageListWnd::SetImage(int image, const BITMAPINFO* header, const BYTE* pixels, int orientation)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info || !header || !pixels || header->bmiHeader.biWidth <= 0 || header->bmiHeader.biHeight == 0)
        return FALSE;
    // biHeight is negative for a top-down bitmap, so the size is taken without the sign.
    int w = header->bmiHeader.biWidth, h = abs(header->bmiHeader.biHeight);
    int boxW = 0, boxH = 0;
    GetPreviewSize(&boxW, &boxH);
    SIZE fitted = FitSizeInBox(w, h, boxW, boxH);
    int tw = fitted.cx, th = fitted.cy;
    HBITMAP preview;
    {
        CMemoryDib memory(NULL, tw, th);
        if (!memory.IsOk())
            return FALSE;
        SetStretchBltMode(memory.GetDC(), COLORONCOLOR);
        SetBkMode(memory.GetDC(), TRANSPARENT);
        StretchDIBits(memory.GetDC(), 0, 0, tw, th, 0, 0, w, h, pixels, header, DIB_RGB_COLORS, SRCCOPY);
        // GDI may still hold the stretch in its queue; it has to be done before the pixels are
        // read directly.
        GdiFlush();
        // Detach takes the bitmap out of memory before that object is destroyed at the end of the
        // block; from here on this method has to delete it.
        preview = memory.Detach();
    }
    int degrees = DegreesOfOrientation(orientation);
    if (degrees) {
        HBITMAP turned = RotateBitmap(preview, degrees);
        if (turned) {
            DeleteObject(preview);
            preview = turned;
        }
    }
    BITMAPINFO header2;
    BYTE* copy = NULL;
    BOOL ok = CopyDibBits(preview, &header2, &copy);
    // The old preview is freed only once the new copy exists, so a failure leaves the record with
    // its former preview.
    if (ok) {
        free(info->pPreviewBits);
        info->pPreviewBits = copy;
        info->bmiPreview = header2;
    }
    DeleteObject(preview);
    return ok;
}

void CImageListWnd::GetPreviewSize(int* width, int* height)
{
    if (width)
        *width = kPreviewBox;
    if (height)
        *height = kPreviewBox;
}

// The pixels are a copy that belongs to the caller. When no bitmap can be had, *pixels is NULL and
// the result FALSE.
BOOL CImageListWnd::GetImageBits(int image, BITMAPINFO* header, BYTE** pixels)
{
    if (!header || !pixels)
        return FALSE;
    *pixels = NULL;
    HBITMAP picture = GetImageBitmap(image);
    if (!picture)
        return FALSE;
    BOOL ok = CopyDibBits(picture, header, pixels);
    DeleteObject(picture);
    return ok;
}

namespace {

// Whether a picture of w x h pixels printed into a box of bw x bh pixels,
// whole inside it or filling it, is shrunk or kept at its size there.
bool Covers(int w, int h, int bw, int bh, BOOL fill)
{
    if (w <= 0 || h <= 0)
        return false;
    double sx = (double)bw / w, sy = (double)bh / h;
    // The scale must not exceed 1. A picture of 800 x 300 in a box of 600 x 600 has the scales
    // 0.75 and 2: fitted whole it passes with 0.75, but to fill the box it would have to be
    // enlarged to 2, so it fails.
    return (fill ? std::max(sx, sy) : std::min(sx, sy)) <= 1.0;
}

}  // namespace

// Tries the sources in turn: GetPrintBitmap, then a reduced decode if a box is given, then the
// whole picture. The pending rotation is applied last. The bitmap returned belongs to the caller.
HBITMAP CImageListWnd::GetImageBitmap(int image, const RECT* box, BOOL fill)
{
    if (!IsValidImage(image))
        return NULL;
    PRINTIMAGE* info = GetImage(image);
    CString path = GetDisplayPath(image);
    HBITMAP picture = GetPrintBitmap(path, 1);
    if (!picture && box && box->right > box->left && box->bottom > box->top && info->nWidth > 0 &&
        info->nHeight > 0) {
        // The box as the upright picture sees it (before the pending turn),
        // and the size the picture is printed at, to be covered by the
        // decode (KemGetImageToShow reduces only while it still covers a
        // box that the picture fits).
        bool sideways = info->nRotation == 90 || info->nRotation == 270;
        int bw = box->right - box->left, bh = box->bottom - box->top;
        // The decode works on the unturned picture, so a box of 600 x 400 becomes 400 x 600 for a
        // pending quarter turn.
        if (sideways)
            std::swap(bw, bh);
        CSize fit(bw + 1, bh + 1);
        // When filling, the picture overlaps the box in one direction, so the decode is asked for
        // the whole overlapping size. For 4000 x 3000 in 600 x 600 the larger scale is 0.2, giving
        // 800 x 600 and, with the extra pixel, 801 x 601.
        if (fill) {
            double s = std::max((double)bw / info->nWidth, (double)bh / info->nHeight);
            fit = CSize((int)ceil(info->nWidth * s) + 1, (int)ceil(info->nHeight * s) + 1);
        }
        CSize full;
        int reduction = 1;
        picture = KemGetImageToShow(path, TRUE, NULL, 0.0, fit, &full, &reduction);
        BITMAP bm = {};
        // A picture decoded without reduction is accepted even if it is smaller than the box, as
        // the file has no more detail to give.
        if (picture && reduction > 1 &&
            (!GetObjectA(picture, sizeof bm, &bm) || !Covers(bm.bmWidth, abs(bm.bmHeight), bw, bh, fill))) {
            // The listed size was not the file's (an edited work copy):
            // the whole picture after all.
            DeleteObject(picture);
            picture = NULL;
        }
    }
    if (!picture)
        picture = KemGetImage(path, FALSE, TRUE, NULL, FALSE);
    // The unturned bitmap is deleted in either case, so a failed turn gives NULL and not a picture
    // lying the wrong way.
    if (picture && info->nRotation) {
        HBITMAP turned = RotateBitmap(picture, info->nRotation);
        DeleteObject(picture);
        picture = turned;
    }
    return picture;
}

BOOL CImageListWnd::Redraw()
{
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return TRUE;
}

int CImageListWnd::AddFiles(const CStringList&, int, int)
{
    return -1;
}

// Returns the index of the new picture, or -1 with nothing added to the list.
int CImageListWnd::RegisterImage(const char* path)
{
    if (!path)
        return -1;
    // Checked before the decode, since a raw picture gets a work copy right away and others may
    // get one later.
    if (!HasFreeSpace(kRegisterSpace)) {
        ShowStop(10044, GetDrivePart(GetWorkFolder(), FALSE));
        return -1;
    }
    HBITMAP picture = KemGetImage(path, FALSE, TRUE, GetSafeHwnd() ? this : NULL, FALSE);
    if (!picture) {
        // No message when the user cancelled the decode.
        if (GetLastError() != ERROR_CANCELLED) {
            CString text;
            KemGetString(10083, text);
            KemMessageBox(GetSafeHwnd() ? this : NULL, text, NULL, MB_ICONSTOP);
        }
        return -1;
    }
    DIBSECTION dib;
    // GetObject fills a whole DIBSECTION only for a DIB section. For another kind of bitmap the
    // pixels could not be read through bmBits, as is done below.
    if (GetObjectA(picture, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) {
        DeleteObject(picture);
        return -1;
    }
    PRINTIMAGE* info = new PRINTIMAGE();
    info->pPreviewBits = NULL;
    info->hFile = INVALID_HANDLE_VALUE;
    info->nCell = -1;
    info->nRotation = 0;
    info->nOrientation = 0;
    info->strPath = path;
    info->strFileName = GetFileNamePart(path);
    info->nWidth = dib.dsBm.bmWidth;
    info->nHeight = dib.dsBm.bmHeight;
    bool raw = false;
    {
        CImageTagReader reader;
        if (reader.Open(path)) {
            FillImageDetails(reader.GetManager(), reader.GetHandle(), &info->details);
            raw = IsCameraRawFile(reader.GetManager(), reader.GetHandle()) != FALSE;
        }
    }
    info->nOrientation = info->details.nOrientation;
    // The record has to be in the list before SaveImage and SetImage, which look it up by index.
    int image = (int)m_images.Add(info);
    BITMAPINFO header = {};
    header.bmiHeader = dib.dsBmih;
    // A raw picture gets a BMP work copy of its decoded pixels at once, so GetDisplayPath no
    // longer leads to the raw file. Orientation 1 means 0 degrees, so pixels are stored as decoded
    // both here and in the preview.
    if (raw)
        SaveImage(image, &header, (const BYTE*)dib.dsBm.bmBits, 1);
    SetImage(image, &header, (const BYTE*)dib.dsBm.bmBits, 1);
    DeleteObject(picture);
    // Held open while the picture is listed: sharing is for reading only, so other programs can
    // read the file but not write or delete it. If opening fails, the handle is
    // INVALID_HANDLE_VALUE, which FreeImage skips.
    info->hFile = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    Redraw();
    return image;
}

BOOL CImageListWnd::RemoveImage(int image, BOOL redraw)
{
    if (!IsValidImage(image))
        return FALSE;
    FreeImage(GetImage(image));
    // Later pictures move down by one, so index 3 becomes 2 when 2 is removed; indexes kept
    // elsewhere have to be adjusted.
    m_images.RemoveAt(image);
    if (redraw)
        Redraw();
    return TRUE;
}

BOOL CImageListWnd::DeleteSelection()
{
    return FALSE;
}

BOOL CImageListWnd::RotateImage(int image, int degrees)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info)
        return FALSE;
    if (degrees % 360 == 0)
        return TRUE;
    CKemWaitCursor wait;
    BITMAPINFO turnedHeader;
    BYTE* turned = NULL;
    // RotatePixels gets the angle as 0 to 359, so -90 is passed as 270. On failure the preview and
    // nRotation both stay as they were.
    if (!RotatePixels(&info->bmiPreview, info->pPreviewBits, ((degrees % 360) + 360) % 360, &turnedHeader, &turned))
        return FALSE;
    free(info->pPreviewBits);
    info->pPreviewBits = turned;
    info->bmiPreview = turnedHeader;
    // Turns add up and stay within 0 to 359: 270 and a further 90 give 720 % 360 = 0, while 0 and
    // -90 give 270. The files are not touched.
    info->nRotation = (info->nRotation + degrees % 360 + 360) % 360;
    Redraw();
    return TRUE;
}

CString CImageListWnd::GetDisplayPath(int image)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info)
        return CString();
    return info->strWorkPath.IsEmpty() ? info->strPath : info->strWorkPath;
}

// Makes the work copy on first use, so that edits do not reach the original file. madeNow is TRUE
// only if this call made it; an empty path means that there is no such picture or that the copy
// failed.
CString CImageListWnd::GetEditPath(int image, BOOL* madeNow)
{
    if (madeNow)
        *madeNow = FALSE;
    PRINTIMAGE* info = GetImage(image);
    if (!info)
        return CString();
    if (info->strWorkPath.IsEmpty()) {
        if (!MakeWorkCopy(image))
            return CString();
        if (madeNow)
            *madeNow = TRUE;
    }
    return info->strWorkPath;
}

BOOL CImageListWnd::HasFreeSpace(ULONGLONG bytes)
{
    CString work = GetWorkFolder();
    ULONGLONG free = 0;
    // Free space that cannot be found out counts as enough, so an unknown drive does not block
    // registering.
    if (work.IsEmpty() || !GetFreeSpace(work, &free))
        return TRUE;
    return free >= bytes;
}

BOOL CImageListWnd::DeleteWorkCopy(int image)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info || info->strWorkPath.IsEmpty())
        return FALSE;
    DeleteFileIfAny(info->strWorkPath);
    // With the path empty, GetDisplayPath goes back to the original file and GetEditPath would
    // make a new copy.
    info->strWorkPath.Empty();
    return TRUE;
}

int CImageListWnd::GetImageCount() const
{
    return (int)m_images.GetSize();
}

PRINTIMAGE* CImageListWnd::GetImage(int image) const
{
    return IsValidImage(image) ? (PRINTIMAGE*)m_images[image] : NULL;
}

BOOL CImageListWnd::IsValidImage(int image) const
{
    return image >= 0 && image < m_images.GetSize();
}

BOOL CImageListWnd::SaveImage(int image, const BITMAPINFO* header, const BYTE* pixels, int orientation)
{
    if (!IsValidImage(image) || !header || !pixels)
        return FALSE;
    int degrees = DegreesOfOrientation(orientation);
    BITMAPINFO turnedHeader;
    BYTE* turned = NULL;
    if (degrees) {
        CKemWaitCursor wait;
        // header and pixels then point at the turned data, so turned has to live until the file is
        // written and is freed after that.
        if (RotatePixels(header, pixels, degrees, &turnedHeader, &turned)) {
            header = &turnedHeader;
            pixels = turned;
        }
    }
    CString path = GetEditPath(image, NULL);
    BOOL saved = !path.IsEmpty() && SavePictureAsBmp(path, header, pixels);
    free(turned);
    return saved;
}

double CImageListWnd::FitScale(int width, int height, int boxWidth, int boxHeight)
{
    if (width == 0 || height == 0)
        return 0;
    // Leaves 30 pixels of each box side unused: 1000 x 500 in a box of 530 x 530 gives the scales
    // 0.5 and 1.0, and the smaller one is returned.
    return std::min((double)(boxWidth - 30) / width, (double)(boxHeight - 30) / height);
}

BOOL CImageListWnd::FitRect(const RECT& rect, const RECT& frame, RECT* out)
{
    RECT destination;
    // The result goes through a local rectangle, so *out keeps its value when nothing fits.
    if (!out || FitImageRect(rect, frame, &destination, NULL) == 0)
        return FALSE;
    *out = destination;
    return TRUE;
}

CMainFrame* CImageListWnd::GetMainFrame()
{
    // The frame is the nearest window above that is one.
    for (HWND up = GetSafeHwnd() ? ::GetParent(m_hWnd) : NULL; up; up = ::GetParent(up)) {
        // FromHandlePermanent makes no temporary object; it gives NULL for a window without a
        // lasting CWnd, and the search goes on to the next parent.
        CWnd* wnd = CWnd::FromHandlePermanent(up);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CMainFrame)))
            return (CMainFrame*)wnd;
    }
    return NULL;
}

CMediaImportPlgMgr* CImageListWnd::GetMediaImportPlgMgr()
{
    CMainFrame* frame = GetMainFrame();
    return frame ? frame->GetMediaImportPlgMgr() : NULL;
}

HBITMAP CImageListWnd::GetPrintBitmap(const char*, int)
{
    return NULL;
}

BOOL CImageListWnd::MakeWorkCopy(int image)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info)
        return FALSE;
    if (!info->strWorkPath.IsEmpty())
        return TRUE;
    // From here on each failure has to delete the temporary file, as strWorkPath does not yet name
    // it and FreeImage would not find it.
    CString temp = MakeTempFile("PRN");
    if (temp.IsEmpty())
        return FALSE;
    ULONGLONG size = GetFileSizeOf(info->strPath);
    ULONGLONG free = 0;
    if (size == ~0ull || !GetFreeSpace(temp, &free)) {
        DeleteFileIfAny(temp);
        return FALSE;
    }
    if (free < size) {
        DeleteFileIfAny(temp);
        ShowStop(10044, GetDrivePart(temp, FALSE));
        return FALSE;
    }
    if (!CopyFileA(info->strPath, temp, FALSE)) {
        DeleteFileIfAny(temp);
        return FALSE;
    }
    // CopyFile carries the attributes over, so the copy of a read-only picture would be read-only
    // too and SaveImage could not write to it.
    DWORD attributes = GetFileAttributesA(temp);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesA(temp, attributes & ~FILE_ATTRIBUTE_READONLY);
    // Set last, so a path in strWorkPath stands for a finished copy.
    info->strWorkPath = temp;
    return TRUE;
}

BOOL CImageListWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        // Takes the focus so that the Delete and F5 keys below reach this window; the click then
        // goes on to the base class.
        SetFocus();
        break;
    case WM_MOUSEWHEEL:
        // The wheel distance is signed, hence the cast: -120 scrolls one line down. A message
        // scrolls one line however large the distance is.
        SendMessage(WM_VSCROLL, (short)HIWORD(wParam) < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE)
            DeleteSelection();
        else if (wParam == VK_F5)
            Redraw();
        break;
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
