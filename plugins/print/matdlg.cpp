/*
 * Runs the dialogs that pick a background, frame or stamp from picture libraries, with a catalogue
 * of samples on the left and a live preview on the right. Choosing a category loads its records,
 * then one sample bitmap for each, then the catalogue items; record, sample and item share one
 * index, and most of the code relies on that. A change of the hot item comes back to the dialog,
 * which hands the record to the preview window. The previews keep a pointer to that record, so
 * they must let go of it before the records are freed. Masked pictures are composed with AND and
 * OR raster operations. The derived dialogs supply the preview object, the caption and the
 * category table.
 */
#include "matdlg.h"
#include "dialogform.h"
#include "imgutil.h"
#include <fnpblit.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <string.h>

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

// The size of a bitmap as a rectangle at (0, 0); empty when unreadable.
CRect BitmapRect(HBITMAP bitmap)
{
    BITMAP info;
    // GetObject returns 0 for a handle that is not a bitmap, so a bad handle gives an empty
    // rectangle just as NULL does.
    if (!bitmap || !GetObject(bitmap, sizeof info, &info))
        return CRect(0, 0, 0, 0);
    return CRect(0, 0, info.bmWidth, info.bmHeight);
}

// A new 24-bit section of the size with the source stretched into it.
HBITMAP StretchedCopy(HBITMAP bitmap, const RECT& from, int width, int height, DWORD rop)
{
    // The screen DC serves only to create the section and is released before the result is tested,
    // so the failure path leaks nothing.
    HDC screen = ::GetDC(NULL);
    HBITMAP copy = CreateDib(screen, width, height, 24, NULL);
    ::ReleaseDC(NULL, screen);
    if (!copy)
        return NULL;
    HDC mem = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(mem, copy);
    RECT to = {0, 0, width, height};
    FnpStretchBitmap(mem, to, bitmap, from, rop);
    // The section has to leave the memory DC before the caller gets it, because a bitmap can be
    // selected into only one DC at a time. The caller owns the copy and must delete it.
    SelectObject(mem, old);
    DeleteDC(mem);
    return copy;
}

void FillSkin(CDC* pDC, const RECT& box)
{
    POINT origin = {0, 0};
    // When the skin background can't be drawn, the plain button-face colour fills the box, so old
    // pixels never remain under a preview.
    if (!KemDrawBkGround(pDC, -1, &box, &origin))
        FillRect(pDC->GetSafeHdc(), &box, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace

// ---- Catalogue ------------------------------------------------------------------

CMaterialCatalogCtrl::CMaterialCatalogCtrl() : m_nReserved(0), m_pSamples(NULL)
{
    m_nCaptionHeight = 0;
    m_nPadBottom = 5;
    SetImageDispSize(80, 80);
}

// The item's data is its index in the samples, as FillCatalog stored it. The catalogue only
// borrows the bitmap; the dialog keeps ownership and deletes it in FreeBitmaps.
int CMaterialCatalogCtrl::GetItemInfo(int nIndex, tagKemICItem* pItem, tagKemICCItemInfo* pInfo)
{
    if (!pInfo || !m_pSamples)
        return 0;
    tagKemICItem item = {};
    if (pItem)
        item = *pItem;
    else if (nIndex >= 0 && nIndex < GetItemCount())
        item.dwData = GetItemData(nIndex);
    // Tested against the vector's size, so an item that outlives its sample gets no bitmap instead
    // of reading past the end.
    if (item.dwData < m_pSamples->size())
        pInfo->hBitmap = (*m_pSamples)[item.dwData];
    return 1;
}

BOOL CMaterialCatalogCtrl::SelectByKey(UINT key)
{
    int hot = GetHotItem();
    int target = MaterialCatalogKeyTarget(key, GetItemCount(), GetCountPerLine(), GetCountPerPage(), hot, hot);
    // A key that leads nowhere or to the item already hot changes nothing and reports FALSE, so no
    // needless selection is made.
    if (target < 0 || target == hot)
        return FALSE;
    _OnSelectItem(target, GetKeyFlags(), SELECT_STATE_KEY);
    EnsureVisible(target, FALSE);
    return TRUE;
}

// Replaces the base control's mouse and key handling with plain single selection. The messages
// caught here never reach the base class; the rest do.
BOOL CMaterialCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        if (::GetFocus() != m_hWnd)
            SetFocus();
        // The casts to short keep the sign of the coordinates, which can be negative on a desktop
        // with several monitors or while the mouse is captured.
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        int item = ItemHitTest(ToContent(pt));
        if (item >= 0)
            _OnSelectItem(item, GetKeyFlags(), SELECT_STATE_DOWN);
        *pResult = 0;
        return TRUE;
    }
    // Moving the mouse gives up any capture this window holds and stops there, so the base class
    // can't begin or continue a drag.
    case WM_MOUSEMOVE:
        if (::GetCapture() == m_hWnd)
            ReleaseCapture();
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        SelectByKey((UINT)wParam);
        // Paints at once, so the selection keeps up with the keyboard while a key is held down and
        // repeats.
        UpdateWindow();
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    // These go straight to the default window procedure, past the base control. Selection happens
    // on button down alone.
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    }
    return CKemImgCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

// A notification that the control sends to its parent is reflected back here first. The catalogue
// can therefore refresh the preview for mouse and key selection alike, without the dialog handling
// it.
BOOL CMaterialCatalogCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_NOTIFY && lParam) {
        const NMHDR* hdr = (const NMHDR*)lParam;
        if (hdr->hwndFrom == m_hWnd && hdr->code == (UINT)LVN_ITEMCHANGED) {
            // The cast gives NULL under any other parent, and then the change is simply taken as
            // handled.
            if (CMaterialDlg* dialog = dynamic_cast<CMaterialDlg*>(GetParent()))
                dialog->UpdatePreview();
            if (pResult)
                *pResult = 0;
            return TRUE;
        }
    }
    return CKemImgCatalogCtrl::OnChildNotify(message, wParam, lParam, pResult);
}

// ---- Previews -------------------------------------------------------------------

CMaterialPreviewWnd::CMaterialPreviewWnd()
    : m_hSamplePhoto(NULL), m_rcSamplePhoto(0, 0, 0, 0), m_hPhotoMask(NULL), m_rcPhotoMask(0, 0, 0, 0),
      m_rcReference(0, 0, 0, 0)
{
}

CMaterialPreviewWnd::~CMaterialPreviewWnd()
{
    FreePhotoMask();
    if (m_hSamplePhoto)
        DeleteObject(m_hSamplePhoto);
}

// Clears the handle and the rectangle together, so it may be called repeatedly: SetMaterial does
// so on each change and the destructor once more.
void CMaterialPreviewWnd::FreePhotoMask()
{
    if (m_hPhotoMask)
        DeleteObject(m_hPhotoMask);
    m_hPhotoMask = NULL;
    m_rcPhotoMask.SetRect(0, 0, 0, 0);
}

BOOL CMaterialPreviewWnd::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return CreateKem(rect, parent, id, WS_CHILD | WS_VISIBLE);
}

// The common first step of each kind's SetMaterial. It drops the photo mask and reference size of
// the previous material, but keeps the sample photo, which does not depend on the material.
BOOL CMaterialPreviewWnd::SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO*,
                                      const void*)
{
    FreePhotoMask();
    m_rcReference.SetRect(0, 0, 0, 0);
    return CMaterialPreviewCtrl::SetMaterial(material, photoPath);
}

BOOL CMaterialPreviewWnd::DrawSamplePhoto(HDC dc, const RECT& to)
{
    // Having no photo counts as success, so DrawComposite goes on and draws the frame or stamp
    // over the bare background.
    if (!m_hSamplePhoto)
        return TRUE;
    if (!m_hPhotoMask)
        return FnpStretchBitmap(dc, to, m_hSamplePhoto, m_rcSamplePhoto, SRCCOPY);
    int w = to.right - to.left, h = to.bottom - to.top;
    // The mask is black where the photo shows. Inverting it gives white there, and the AND with
    // the photo below leaves the photo inside and black outside. The AND of the mask onto the
    // target blackens the same area, and the OR joins the two. For example, a black mask pixel
    // over photo colour 3366CC gives FFFFFF, then 3366CC, then 0 OR 3366CC; a white one keeps the
    // target.
    HBITMAP shown = StretchedCopy(m_hPhotoMask, m_rcPhotoMask, w, h, NOTSRCCOPY);
    if (!shown)
        return FALSE;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, shown);
    RECT all = {0, 0, w, h};
    FnpStretchBitmap(mem, all, m_hSamplePhoto, m_rcSamplePhoto, SRCAND);
    SelectObject(mem, old);
    DeleteDC(mem);
    FnpStretchBitmap(dc, to, m_hPhotoMask, m_rcPhotoMask, SRCAND);
    FnpStretchBitmap(dc, to, shown, all, SRCPAINT);
    DeleteObject(shown);
    return TRUE;
}

// Draws the photo first, then ANDs the mask to cut a black hole and ORs the picture into it. The
// picture must be black wherever the mask is white, or it would tint what lies below. One
// rectangle, m_rcPicture, is the source for both bitmaps, so they must be of equal size.
BOOL CMaterialPreviewWnd::DrawComposite(BOOL inset)
{
    if (!m_pDC || !m_hPicture || !m_hMask)
        return FALSE;
    HDC dc = m_pDC->GetSafeHdc();
    // The proportions come from the sample photo if there is one, else from the reference size
    // that a stamp sets, else from the picture itself.
    CRect reference = m_hSamplePhoto ? m_rcSamplePhoto : (!m_rcReference.IsRectEmpty() ? m_rcReference : m_rcPicture);
    RECT to = FitRect(reference, inset);
    int w = to.right - to.left, h = to.bottom - to.top;
    if (h > w && m_hSamplePhoto) {
        // A portrait picture: the frame turned a quarter clockwise.
        HBITMAP picture = StretchedCopy(m_hPicture, m_rcPicture, h, w, SRCCOPY);
        // Both copies are made with width and height swapped, so that the turn yields the target
        // size: for a target 90 wide and 120 high they are 120 by 90, and 90 by 120 after turning.
        HBITMAP mask = picture ? StretchedCopy(m_hMask, m_rcPicture, h, w, SRCCOPY) : NULL;
        HBITMAP turnedPicture = mask ? QuarterTurnBitmap(picture) : NULL;
        HBITMAP turnedMask = turnedPicture ? QuarterTurnBitmap(mask) : NULL;
        // Each step runs only if the one before succeeded, so the last handle being set proves
        // that all four exist.
        BOOL ok = turnedMask != NULL;
        if (ok) {
            RECT all = {0, 0, w, h};
            DrawSamplePhoto(dc, to);
            FnpStretchBitmap(dc, to, turnedMask, all, SRCAND);
            FnpStretchBitmap(dc, to, turnedPicture, all, SRCPAINT);
        }
        // Frees whichever bitmaps were made, on success as well as after a step that failed
        // midway.
        for (HBITMAP b : {picture, mask, turnedPicture, turnedMask})
            if (b)
                DeleteObject(b);
        return ok;
    }
    if (!DrawSamplePhoto(dc, to))
        return FALSE;
    FnpStretchBitmap(dc, to, m_hMask, m_rcPicture, SRCAND);
    return FnpStretchBitmap(dc, to, m_hPicture, m_rcPicture, SRCPAINT);
}

BOOL CBackgroundPreviewWnd::SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                                        const void* pixels)
{
    CMaterialPreviewWnd::SetMaterial(material, photoPath, header, pixels);
    if (material && material->szPath[0] && material->szBackgroundImageName[0]) {
        int w = 0, h = 0;
        // Format 1 is stored as a bitmap resource; every other value is read as a resource of type
        // JPEG.
        m_hPicture = material->nBackgroundFormat == 1
                         ? LoadLibraryBitmap(material->szPath, material->szBackgroundImageName, &w, &h)
                         : LoadLibraryPicture(material->szPath, material->szBackgroundImageName, "JPEG", &w, &h);
        if (m_hPicture) {
            m_rcPicture.SetRect(0, 0, w, h);
            m_dwRop = SRCCOPY;
            m_nBackgroundType = material->nBackgroundType;
        }
    }
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CBackgroundPreviewWnd::Draw(CDC* pDC)
{
    FillSkin(pDC, m_rcBox);
    if (!m_pMaterial || !m_hPicture)
        return FALSE;
    // Type 1 shows the picture once, fitted to the box; all other types repeat it as tiles.
    if (m_nBackgroundType == 1)
        return DrawFitted(m_hPicture, m_rcPicture, FALSE);
    return DrawTiled(m_hPicture, m_rcPicture);
}

BOOL CFramePreviewWnd::SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                                   const void* pixels)
{
    CMaterialPreviewWnd::SetMaterial(material, photoPath, header, pixels);
    if (material && material->szPath[0] && material->szFrameImageName[0] && material->szFrameMaskName[0]) {
        int w = 0, h = 0, mw = 0, mh = 0;
        m_hPicture = LoadLibraryBitmap(material->szPath, material->szFrameImageName, &w, &h);
        m_hMask = LoadLibraryBitmap(material->szPath, material->szFrameMaskName, &mw, &mh);
        if (material->szPhotoMaskName[0]) {
            int pw = 0, ph = 0;
            m_hPhotoMask = LoadLibraryBitmap(material->szPath, material->szPhotoMaskName, &pw, &ph);
            if (m_hPhotoMask)
                m_rcPhotoMask.SetRect(0, 0, pw, ph);
        }
        // The photo is loaded with the first usable material and kept for the life of this object,
        // so browsing the frames does not decode it again. A failed load is tried again at the
        // next material.
        if (!m_hSamplePhoto) {
            int pw = 0, ph = 0;
            if (photoPath && *photoPath)
                m_hSamplePhoto = LoadPictureFile(photoPath, &pw, &ph);
            else if (header && pixels) {
                m_hSamplePhoto = CreateDibFromBlock(header, pixels);
                pw = header->bmiHeader.biWidth;
                // The height in a bitmap header is negative for top-down rows, so its absolute
                // value gives the size.
                ph = abs(header->bmiHeader.biHeight);
            }
            if (m_hSamplePhoto)
                m_rcSamplePhoto.SetRect(0, 0, pw, ph);
        }
        if (m_hPicture && m_hMask)
            m_rcPicture.SetRect(0, 0, w, h);
    }
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CFramePreviewWnd::Draw(CDC* pDC)
{
    FillSkin(pDC, m_rcBox);
    if (!m_pMaterial || !m_hPicture || !m_hMask)
        return FALSE;
    return DrawComposite(FALSE);
}

CStampPreviewWnd::CStampPreviewWnd() : m_hGround(NULL) {}

CStampPreviewWnd::~CStampPreviewWnd()
{
    // The window goes while this object is still a stamp preview and its ground bitmap still
    // exists, since painting uses both.
    if (m_hWnd)
        DestroyWindow();
    if (m_hGround)
        DeleteObject(m_hGround);
}

// Builds a region from the non-black pixels, one rectangle per horizontal run, moved by dx and dy.
// With both offsets 2, a top row of two black, three white and one black pixel gives the run from
// 2 up to 5 and the rectangle (4, 2, 7, 3), right and bottom edges excluded. The caller owns the
// result; NULL means that the pixels could not be read or no region could be made.
HRGN CStampPreviewWnd::RegionOfGround(HBITMAP ground, int dx, int dy)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    HDC screen = ::GetDC(NULL);
    // With no buffer and a bit count of zero, GetDIBits only fills in the header, which supplies
    // the size for the real read below.
    BOOL read = ground && GetDIBits(screen, ground, 0, 0, NULL, &bi, DIB_RGB_COLORS);
    int width = bi.bmiHeader.biWidth, height = abs(bi.bmiHeader.biHeight);
    std::vector<DWORD> pixels;
    if (read && width > 0 && height > 0) {
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bi.bmiHeader.biHeight = -height;   // top-down rows
        pixels.resize((size_t)width * height);
        read = GetDIBits(screen, ground, 0, height, pixels.data(), &bi, DIB_RGB_COLORS) == height;
    } else
        read = FALSE;
    ::ReleaseDC(NULL, screen);
    if (!read)
        return NULL;
    // CombineRgn needs an existing region as its destination, so the union starts from an empty
    // one.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    for (int y = 0; y < height && region; ++y) {
        const DWORD* row = &pixels[(size_t)y * width];
        for (int x = 0; x < width;) {
            // The top byte of a 32-bit pixel carries no colour and is masked off before the test
            // for black.
            while (x < width && (row[x] & 0xFFFFFF) == 0)
                ++x;
            int start = x;
            while (x < width && (row[x] & 0xFFFFFF) != 0)
                ++x;
            if (x > start) {
                HRGN run = CreateRectRgn(start + dx, y + dy, x + dx, y + 1 + dy);
                CombineRgn(region, region, run, RGN_OR);
                DeleteObject(run);
            }
        }
    }
    return region;
}

BOOL CStampPreviewWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_CREATE)
        return CMaterialPreviewWnd::OnWndMsg(message, wParam, lParam, pResult);
    // The base class must finish creation first. If it answers -1 the window is about to be
    // destroyed, so the ground is not loaded.
    BOOL handled = CMaterialPreviewWnd::OnWndMsg(message, wParam, lParam, pResult);
    if (handled && *pResult == -1)
        return handled;
    m_hGround = LoadModuleBitmap("IDB_STAMP_BG", FALSE);
    CRect ground = BitmapRect(m_hGround);
    if (!ground.IsRectEmpty()) {
        SetWindowPos(NULL, 0, 0, ground.Width(), ground.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CRect window, client;
        GetWindowRect(&window);
        GetClientRect(&client);
        POINT corner = {0, 0};
        ClientToScreen(&corner);
        // A window region is measured from the window's corner, but the ground is painted in the
        // client area. With a window 104 wide and a client area of 100, dx is 2; dy is the
        // distance from the window's top to the client area.
        int dx = (window.Width() - client.Width()) / 2;
        int dy = corner.y - window.top;
        // The system owns the region once SetWindowRgn has taken it, so it is not deleted here.
        if (HRGN region = RegionOfGround(m_hGround, dx, dy)) {
            ::SetWindowRgn(m_hWnd, region, TRUE);
            SetPropA(m_hWnd, "region", region);
        }
    }
    Invalidate(TRUE);
    return handled;
}

BOOL CStampPreviewWnd::SetMaterial(const MATERIAL_INFO* material, LPCSTR photoPath, const BITMAPINFO* header,
                                   const void* pixels)
{
    CMaterialPreviewWnd::SetMaterial(material, photoPath, header, pixels);
    if (material && material->szPath[0] && material->szStampImageName[0]) {
        int w = 0, h = 0, mw = 0, mh = 0;
        m_hPicture = LoadLibraryBitmap(material->szPath, material->szStampImageName, &w, &h);
        if (material->szStampMaskName[0])
            m_hMask = LoadLibraryBitmap(material->szPath, material->szStampMaskName, &mw, &mh);
        if (m_hPicture && m_hMask) {
            // With a mask, the mask's size becomes both the source rectangle and the reference for
            // fitting. A stamp without a mask uses the picture's own size and is not composed.
            m_rcPicture.SetRect(0, 0, mw, mh);
            m_rcReference = m_rcPicture;
        } else if (m_hPicture)
            m_rcPicture.SetRect(0, 0, w, h);
    }
    if (m_hWnd)
        Invalidate(TRUE);
    return TRUE;
}

BOOL CStampPreviewWnd::Draw(CDC* pDC)
{
    if (m_hGround)
        FnpStretchBitmap(pDC->GetSafeHdc(), m_rcBox, m_hGround, BitmapRect(m_hGround), SRCCOPY);
    else
        FillSkin(pDC, m_rcBox);
    if (!m_pMaterial || !m_hPicture)
        return FALSE;
    if (!m_hMask) {
        // A stamp without a mask is drawn as it is.
        m_dwRop = SRCCOPY;
        return DrawFitted(m_hPicture, m_rcPicture, TRUE);
    }
    return DrawComposite(TRUE);
}

// ---- Dialogs --------------------------------------------------------------------

CMaterialDlg::CMaterialDlg(CWnd* parent)
    : CKemDialog(), m_nCategory(255), m_pPhotoHeader(NULL), m_pPhotoPixels(NULL), m_pPreview(NULL),
      m_template(EmptyDialogForm())
{
    // The catalogue keeps a pointer to the sample list, so the list is refilled in place and must
    // live as long as the control. The template is a member for the same reason: the dialog is
    // created from it only later, when it is run.
    m_wndCatalog.SetSamples(&m_samples);
    InitModalIndirect((LPCDLGTEMPLATE)m_template.data(), parent);
}

CMaterialDlg::~CMaterialDlg()
{
    // The derived destructors have already deleted their preview and cleared the pointer, so this
    // matters only when one is still set. It must precede the freeing of the records.
    if (m_pPreview)
        m_pPreview->SetMaterial(NULL, NULL, NULL, NULL);
    FreeBitmaps();
    m_reader.FreeAll(m_records);
    m_codes.clear();
}

BOOL CMaterialDlg::SetSelection(LPCSTR path, int category)
{
    m_strPath = path ? path : "";
    m_nCategory = category;
    return TRUE;
}

// While the dialog runs, the path changes only in OnOK but the category with every load, so the
// two belong together only after IDOK.
BOOL CMaterialDlg::GetSelection(CString* path, int* category)
{
    if (path)
        *path = m_strPath;
    if (category)
        *category = m_nCategory;
    return TRUE;
}

const MATERIAL_INFO* CMaterialDlg::GetRecord(int index) const
{
    // Gives NULL for any index outside the list, such as -1 when nothing is hot, so callers can
    // pass the hot item unchecked.
    return index >= 0 && index < m_records.GetSize() ? (const MATERIAL_INFO*)m_records[index] : NULL;
}

void CMaterialDlg::CreateControls()
{
    SetWindowPos(NULL, 0, 0, 462, 440, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(GetCaption());
    m_wndCategory.CreateKem(8, 9, 228, this, IDC_MAT_CATEGORY, kChild | WS_TABSTOP);
    if (m_wndCatalog.CreateKem(CRect(8, 37, 236, 403), this, IDC_MAT_CATALOG, kChild | WS_TABSTOP)) {
        m_wndCatalog.SetFrameStyle(KEMFS_FLATBORDER | KEMFS_INNERBARS);
        m_wndCatalog.SetInternalColor(0xFFFFFF);
        m_wndCatalog.KemScrollBarShow(SB_VERT, TRUE);
    }
    // The derived constructor made the object; only its window is created here.
    if (m_pPreview)
        m_pPreview->Create(CRect(263, 100, 443, 280), this, IDC_MAT_PREVIEW);
    m_wndOK.CreateKem(GlossaryText(20378), CPoint(288, 380), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(GlossaryText(20071), CPoint(378, 381), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(252, 381), 20, this, IDC_MAT_HELP, KEMBS_PUSH, KEM_BUTTON_STYLE);
    tagKemImageListIndex help = {{NULL, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
}

// The codes run parallel to the combo box entries, so entry n must stay at position n; a sorted
// combo box would load the wrong category. For frames, entry 1 stands for code 22.
void CMaterialDlg::FillCategories()
{
    int count = 0;
    const MATERIAL_CATEGORY* table = GetCategories(&count);
    m_wndCategory.ResetContent();
    m_codes.clear();
    for (int i = 0; i < count; ++i) {
        m_wndCategory.AddString(GlossaryText(table[i].nName));
        m_codes.push_back(table[i].nCode);
    }
}

BOOL CMaterialDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    // The order matters: the categories need the combo box, and the first selection needs the
    // categories and the catalogue.
    CreateControls();
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, GetIconIndex()};
    SetAppIcon(&icon);
    FillCategories();
    SelectInitial();
    CenterWindow();
    return TRUE;
}

void CMaterialDlg::SelectInitial()
{
    // A category that is not in the table falls back to the first entry. The constructor's 255
    // matches no code, so a dialog without SetSelection opens there.
    int entry = 0;
    for (size_t i = 0; i < m_codes.size(); ++i)
        if (m_codes[i] == m_nCategory) {
            entry = (int)i;
            break;
        }
    m_wndCategory.SetCurSel(entry);
    LoadCategory();
    int hot = 0;
    // Finds the earlier choice by its library path, compared with regard to case. If it is gone,
    // or there was none, the first item is taken.
    for (int i = 0; i < GetRecordCount(); ++i)
        if (!m_strPath.IsEmpty() && m_strPath == GetRecord(i)->szPath) {
            hot = i;
            break;
        }
    if (m_wndCatalog.GetItemCount() > 0) {
        m_wndCatalog.SetHotItem(hot);
        m_wndCatalog.EnsureVisible(hot, FALSE);
    }
    UpdatePreview();
}

void CMaterialDlg::LoadCategory()
{
    // With no entry selected the combo box gives -1, and the present contents stay as they are.
    int entry = m_wndCategory.GetCurSel();
    if (entry < 0 || entry >= (int)m_codes.size())
        return;
    CWaitCursor wait;
    // The preview points into the records: let it go before they are freed.
    if (m_pPreview)
        m_pPreview->SetMaterial(NULL, m_strPhotoPath, m_pPhotoHeader, m_pPhotoPixels);
    // The items go before the samples they index, and the new samples are loaded before
    // FillCatalog makes items for them.
    m_wndCatalog.DeleteAllItems(TRUE);
    m_reader.FreeAll(m_records);
    m_reader.Load(m_codes[entry], m_records);
    FreeBitmaps();
    LoadSampleBitmaps();
    FillCatalog();
    m_nCategory = m_codes[entry];
}

void CMaterialDlg::LoadSampleBitmaps()
{
    // Records without a loadable sample are freed and removed, which keeps records and samples in
    // step. With A, B and C where B has no sample, B goes at index 1, the index stays, and C is
    // examined there next; the samples become A and C.
    for (INT_PTR i = 0; i < m_records.GetSize();) {
        MATERIAL_INFO* record = (MATERIAL_INFO*)m_records[i];
        int w = 0, h = 0;
        HBITMAP sample =
            record->szSampleImageName[0] ? LoadLibraryBitmap(record->szPath, record->szSampleImageName, &w, &h) : NULL;
        if (!sample) {
            m_reader.FreeRecord(record);
            m_records.RemoveAt(i);
            continue;
        }
        m_samples.push_back(sample);
        ++i;
    }
}

void CMaterialDlg::FillCatalog()
{
    m_wndCatalog.DeleteAllItems(TRUE);
    for (size_t i = 0; i < m_samples.size(); ++i) {
        // The sample's index is stored as the item's data, from which GetItemInfo finds the
        // bitmap.
        tagKemICItem item = {0, 0, (DWORD)i};
        m_wndCatalog.InsertItem((int)i, item, FALSE);
    }
    m_wndCatalog.Invalidate(TRUE);
}

void CMaterialDlg::FreeBitmaps()
{
    for (HBITMAP b : m_samples)
        if (b)
            DeleteObject(b);
    m_samples.clear();
}

void CMaterialDlg::UpdatePreview()
{
    // Does nothing while the catalogue has no window. With no record at the hot index the preview
    // is also left alone; after a load it is already empty, because LoadCategory cleared it.
    if (!m_pPreview || !m_wndCatalog.GetSafeHwnd())
        return;
    int hot = m_wndCatalog.GetHotItem();
    if (const MATERIAL_INFO* record = GetRecord(hot))
        m_pPreview->SetMaterial(record, m_strPhotoPath, m_pPhotoHeader, m_pPhotoPixels);
}

void CMaterialDlg::OnCategoryChosen()
{
    LoadCategory();
    // An empty category has no item to make hot; its preview then stays blank.
    if (m_wndCatalog.GetItemCount() > 0)
        m_wndCatalog.SetHotItem(0);
    UpdatePreview();
}

void CMaterialDlg::OnOK()
{
    const MATERIAL_INFO* record = GetRecord(m_wndCatalog.GetHotItem());
    // If the category was empty, OK returns an empty path.
    m_strPath = record ? record->szPath : "";
    EndDialog(IDOK);
}

void CMaterialDlg::ShowHelp()
{
    if (GetHelpId())
        KemHelp(m_hWnd, GetHelpId());
}

BOOL CMaterialDlg::PreTranslateMessage(MSG* msg)
{
    // The help key is tried first, and a message it takes goes no further.
    return HelpOnF1(msg, m_hWnd, GetHelpId()) || CKemDialog::PreTranslateMessage(msg);
}

BOOL CMaterialDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_MAT_HELP && code == BN_CLICKED) {
            ShowHelp();
            *pResult = 0;
            return TRUE;
        }
        if (id == IDC_MAT_CATEGORY && code == CBN_SELCHANGE) {
            OnCategoryChosen();
            *pResult = 0;
            return TRUE;
        }
    }
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // Drawn after the base class has painted, which would otherwise cover it. The rule stands at x
    // 244, between the catalogue, ending at 236, and the controls on the right, starting at 251.
    if (message == WM_PAINT)
        DrawDialogRule(m_hWnd, 244, 4, 244, 400);
    return handled;
}

// ---- The three kinds ------------------------------------------------------------

CBackgroundDlg::CBackgroundDlg(BOOL screen, CWnd* parent) : CMaterialDlg(parent), m_bScreen((BYTE)!!screen)
{
    m_pPreview = new CBackgroundPreviewWnd;
}

CBackgroundDlg::~CBackgroundDlg()
{
    // Runs before the base destructor frees the records, so the preview is gone while its record
    // still exists. Clearing the pointer keeps the base class from using the deleted object.
    delete m_pPreview;
    m_pPreview = NULL;
}

CString CBackgroundDlg::GetCaption()
{
    return GlossaryText(20036);
}

const MATERIAL_CATEGORY* CBackgroundDlg::GetCategories(int* count)
{
    // Each pair is the glossary number of the name and the code the reader loads by. The counts
    // given out below are written by hand and must follow any change to the tables.
    static const MATERIAL_CATEGORY kPrint[] = {{20044, 11}, {20548, 12}, {20549, 13}, {20391, 19}};
    static const MATERIAL_CATEGORY kScreen[] = {{20044, 101}, {20548, 102}, {20549, 103}};
    *count = m_bScreen ? 3 : 4;
    return m_bScreen ? kScreen : kPrint;
}

CFrameDlg::CFrameDlg(CWnd* parent) : CMaterialDlg(parent), m_bAllPictures(0)
{
    m_pPreview = new CFramePreviewWnd;
}

CFrameDlg::~CFrameDlg()
{
    delete m_pPreview;
    m_pPreview = NULL;
}

CString CFrameDlg::GetCaption()
{
    return GlossaryText(20229);
}

const MATERIAL_CATEGORY* CFrameDlg::GetCategories(int* count)
{
    static const MATERIAL_CATEGORY kFrames[] = {{20044, 21}, {20162, 22}, {20391, 29}};
    *count = 3;
    return kFrames;
}

BOOL CFrameDlg::SetFrameInfo(LPCSTR path, int category, LPCSTR photoPath, const BITMAPINFO* header,
                             const void* pixels, BOOL allPictures)
{
    SetSelection(path, category);
    // The path is copied, but only the pointers to the header and pixels are kept, so the caller
    // must hold that memory until the dialog has finished.
    m_strPhotoPath = photoPath ? photoPath : "";
    m_pPhotoHeader = header;
    m_pPhotoPixels = pixels;
    m_bAllPictures = (BYTE)!!allPictures;
    return TRUE;
}

BOOL CFrameDlg::GetFrameInfo(CString* path, int* category, BOOL* allPictures)
{
    GetSelection(path, category);
    if (allPictures)
        *allPictures = m_bAllPictures;
    return TRUE;
}

void CFrameDlg::CreateControls()
{
    CMaterialDlg::CreateControls();
    m_wndAll.CreateKem(GlossaryText(20010), CRect(251, 357, 456, 373), this, IDC_MAT_ALLFRAMES, KEMBS_CHECKBOX,
                       KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndAll.SetCheck(m_bAllPictures ? 1 : 0);
}

void CFrameDlg::OnOK()
{
    // The check box is read before the base class ends the dialog, since its window does not
    // survive the closing. Cancel leaves the earlier setting untouched.
    if (m_wndAll.GetSafeHwnd())
        m_bAllPictures = m_wndAll.SendMessage(BM_GETCHECK) == BST_CHECKED;
    CMaterialDlg::OnOK();
}

CStampDlg::CStampDlg(CWnd* parent) : CMaterialDlg(parent)
{
    m_pPreview = new CStampPreviewWnd;
}

CStampDlg::~CStampDlg()
{
    delete m_pPreview;
    m_pPreview = NULL;
}

CString CStampDlg::GetCaption()
{
    return GlossaryText(20527);
}

const MATERIAL_CATEGORY* CStampDlg::GetCategories(int* count)
{
    static const MATERIAL_CATEGORY kStamps[] = {{20074, 31}, {20262, 32}, {20391, 39}};
    *count = 3;
    return kStamps;
}
