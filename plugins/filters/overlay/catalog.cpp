// CIFPTemplateCatalogCtrl: the templates of the overlay folder as
// thumbnails, one a row.
#include "overlay.h"
#include <kemmovie.h>
#include <kemuifrw/global.h>
#include <algorithm>
#include <string.h>

namespace {

// Larger pictures are not frame templates; reading them would only take
// the memory of the picture being edited.
const ULONGLONG kMaxTemplatePixels = 40000000;
// A COLORREF has its bytes as blue, green, red from the top: blue 0x7F, green 0x7C, red 0, a dark
// teal.
const COLORREF kChosen = 0x7F7C00;

// A thumbnail fitting `size` as a 32-bit DIB section, drawn by the
// importer; NULL when the picture cannot be drawn.
HBITMAP MakeThumbnail(KemGraphicsImporter imp, const KemImageDescription& desc, CSize size)
{
    // The smaller ratio keeps the proportions within the box: 400 x 800 into 80 x 60 gives
    // min(0.2, 0.075) = 0.075, a thumbnail of 30 x 60. Pictures smaller than the box are enlarged.
    const double scale = std::min((double)size.cx / desc.width, (double)size.cy / desc.height);
    KemMatrix m;
    KemSetIdentityMatrix(&m);
    KemScaleMatrix(&m, scale, scale);
    RECT bounds;
    KemGWorld world = nullptr;
    // The bounds are asked for after the matrix is set, so they are those of the scaled picture.
    if (KemGraphicsImportSetMatrix(imp, &m) != KEMMOVIE_OK || KemGraphicsImportGetBoundsRect(imp, &bounds) != KEMMOVIE_OK)
        return nullptr;
    // A very long, thin picture can scale to less than a pixel: 4000 x 10 at 0.02 is 0.2 high. At
    // least 1 keeps the world and the bitmap from being empty.
    const LONG w = std::max(1L, bounds.right - bounds.left), h = std::max(1L, bounds.bottom - bounds.top);
    RECT box = {0, 0, w, h};
    if (KemNewGWorld(&world, &box) != KEMMOVIE_OK)
        return nullptr;
    HBITMAP thumb = nullptr;
    // The world's rows may be longer than w * 4, so the copy steps the source by rowBytes and the
    // thumbnail by w * 4.
    LONG rowBytes = 0;
    BYTE* src = nullptr;
    if (KemGraphicsImportSetGWorld(imp, world) == KEMMOVIE_OK && KemGraphicsImportDraw(imp) == KEMMOVIE_OK &&
        (src = KemGetGWorldPixels(world, &rowBytes)) != nullptr) {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        thumb = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (thumb) {
            // The world is top-down, the thumbnail bottom-up.
            for (LONG y = 0; y < h; ++y)
                memcpy((BYTE*)bits + (size_t)(h - 1 - y) * w * 4, src + (size_t)y * rowBytes, (size_t)w * 4);
        }
    }
    // The pixels have been copied by now, so the thumbnail does not depend on the world.
    KemDisposeGWorld(world);
    return thumb;
}

}  // namespace

// Only remembers the folder; the pictures are read by FillFromFolder.
CIFPTemplateCatalogCtrl::CIFPTemplateCatalogCtrl(const char* folder)
    : m_strFolder(folder ? folder : ""), m_szCell(80, 60), m_szThumb(80, 60)
{
}

CIFPTemplateCatalogCtrl::~CIFPTemplateCatalogCtrl()
{
    DeleteItems();
}

// The catalogue owns the items and their thumbnails, so handles from GetItemBitmap end here. The
// window's entries hold indexes into m_items and are removed with them; without a window there are
// none.
void CIFPTemplateCatalogCtrl::DeleteItems()
{
    for (Item* item : m_items) {
        if (item->hThumb)
            DeleteObject(item->hThumb);
        delete item;
    }
    m_items.clear();
    if (GetSafeHwnd())
        DeleteAllItems(TRUE);
}

// Applies to pictures read from now on; thumbnails already made keep their size. A width or height
// of 0 or less is ignored.
void CIFPTemplateCatalogCtrl::SetThumbnailSize(int width, int height)
{
    if (width > 0 && height > 0)
        m_szThumb = CSize(width, height);
}

// Index -1 stands for the focused item. Without a window, or for an index outside the list, the
// result is null, which the getters turn into a null bitmap, an empty path or FALSE.
CIFPTemplateCatalogCtrl::Item* CIFPTemplateCatalogCtrl::ItemAt(int index)
{
    if (index == -1)
        index = GetSafeHwnd() ? GetNextItem(-1, KEMIC_FOCUSED) : -1;
    if (index < 0 || index >= (int)m_items.size())
        return nullptr;
    return m_items[index];
}

// The bitmap stays the catalogue's: the caller must not delete it or keep it past a refill or the
// end of the window.
HBITMAP CIFPTemplateCatalogCtrl::GetItemBitmap(int index)
{
    Item* item = ItemAt(index);
    return item ? item->hThumb : nullptr;
}

CString CIFPTemplateCatalogCtrl::GetItemPath(int index)
{
    Item* item = ItemAt(index);
    return item ? item->path : CString();
}

BOOL CIFPTemplateCatalogCtrl::GetItemImageInfo(int index, PLGIIP_IMAGEINFO* info)
{
    Item* item = ItemAt(index);
    if (!item || !info)
        return FALSE;
    *info = item->info;
    return TRUE;
}

// Replaces the list with the pictures of one folder, not descending into subfolders. Files that no
// importer takes, that are too large or that cannot be drawn are passed over without failing the
// call. It works with or without a window; without one, WM_CREATE inserts the entries later.
BOOL CIFPTemplateCatalogCtrl::FillFromFolder(const char* folder)
{
    DeleteItems();
    m_strFolder = folder ? folder : "";
    if (!m_strFolder.IsEmpty() && m_strFolder[m_strFolder.GetLength() - 1] != '\\')
        m_strFolder += '\\';
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(m_strFolder + "*.*", &fd);
    // A folder with no files is a success with an empty list; other errors, such as a missing
    // path, give FALSE.
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_NO_MORE_FILES || GetLastError() == ERROR_FILE_NOT_FOUND;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        const CString path = m_strFolder + fd.cFileName;
        // Only what a picture reader recognises by its bytes.
        KemGraphicsImporter imp = nullptr;
        if (KemGetGraphicsImporterForFile(path, &imp) != KEMMOVIE_OK)
            continue;
        KemImageDescription desc = {};
        const bool described = KemGraphicsImportGetImageDescription(imp, &desc) == KEMMOVIE_OK;
        HBITMAP thumb = nullptr;
        // The size comes from the description, so an oversized picture is skipped before it is
        // drawn. The casts keep the product from overflowing 32 bits; 8000 x 5000 is exactly the
        // limit and still accepted.
        if (described && desc.width > 0 && desc.height > 0 &&
            (ULONGLONG)desc.width * (ULONGLONG)desc.height <= kMaxTemplatePixels)
            thumb = MakeThumbnail(imp, desc, m_szThumb);
        // Closed before the thumbnail is tested, so a picture that could not be drawn does not
        // leave its importer open.
        KemCloseGraphicsImporter(imp);
        if (!thumb)
            continue;
        Item* item = new Item;
        item->path = path;
        item->info = PLGIIP_IMAGEINFO{desc.cType, (DWORD)desc.width, (DWORD)desc.height, (DWORD)desc.depth, 0};
        item->hThumb = thumb;
        // Added before InsertItem, so that the index in the entry is valid if the control draws at
        // once.
        m_items.push_back(item);
        if (GetSafeHwnd()) {
            tagKemICItem entry = {0, 0, (DWORD)(m_items.size() - 1)};
            InsertItem(GetItemCount(), entry, FALSE);
        }
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    if (GetSafeHwnd()) {
        SetScrollPos(SB_VERT, 0, TRUE);
        Invalidate();
    }
    return TRUE;
}

void CIFPTemplateCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint&)
{
    ::FillRect(pDC->GetSafeHdc(), &rcClient, (HBRUSH)::GetStockObject(WHITE_BRUSH));
}

void CIFPTemplateCatalogCtrl::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint&)
{
    HDC dc = pDC->GetSafeHdc();
    const RECT& cell = pDraw->rcItem;
    const bool chosen = pDraw->pItem && (pDraw->pItem->dwState & KEMIC_SELECTED);
    // Centres the picture: in a cell of 163 x 90 an 80 x 60 picture starts 41 from the left and 15
    // from the top.
    const int x = cell.left + (cell.right - cell.left - m_szCell.cx) / 2;
    const int y = cell.top + (cell.bottom - cell.top - m_szCell.cy) / 2;
    const RECT picture = {x, y, x + m_szCell.cx, y + m_szCell.cy};
    const int saved = SaveDC(dc);
    // Leaves the picture's area out of the background fill, so it is not painted twice and does
    // not flicker. RestoreDC brings the clipping back before the picture is drawn.
    ExcludeClipRect(dc, picture.left, picture.top, picture.right, picture.bottom);
    HBRUSH face = CreateSolidBrush(chosen ? kChosen : RGB(255, 255, 255));
    FillRect(dc, &cell, face);
    DeleteObject(face);
    RestoreDC(dc, saved);
    Item* item = pDraw->nItem >= 0 && pDraw->nItem < (int)m_items.size() ? m_items[pDraw->nItem] : nullptr;
    BITMAP bm;
    if (!item || !item->hThumb || !GetObject(item->hThumb, sizeof bm, &bm)) {
        FillRect(dc, &picture, (HBRUSH)GetStockObject(WHITE_BRUSH));
        return;
    }
    HDC src = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(src, item->hThumb);
    const int mode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, picture.left, picture.top, m_szCell.cx, m_szCell.cy, src, 0, 0, bm.bmWidth,
               bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, mode);
    // A bitmap still selected into a DC cannot be deleted, so the thumbnail is released here for
    // DeleteItems to free later.
    SelectObject(src, old);
    DeleteDC(src);
}

BOOL CIFPTemplateCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_CREATE) {
        // The base class handles the message first, so the sizes and spacing set below are not
        // overwritten by its own setup.
        BOOL r = CKemItemCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        SetFrameStyle(0x20000002);
        m_nItemWidth = 163;
        m_nItemHeight = 90;
        m_nSpaceX = m_nSpaceY = m_nMarginX = m_nMarginY = 1;
        // Items read before the window existed are shown now.
        for (size_t i = 0; i < m_items.size(); ++i) {
            tagKemICItem entry = {0, 0, (DWORD)i};
            InsertItem((int)i, entry, FALSE);
        }
        return r;
    }
    if (message == WM_SIZE) {
        BOOL r = CKemItemCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
        // An item takes the full width between the margins, which gives one a row: a client width
        // of 300 with margins of 1 makes items 298 wide. A width too small for the margins keeps
        // the previous item width.
        const int width = LOWORD(lParam) - 2 * m_nMarginX;
        if (width > 0)
            m_nItemWidth = width;
        return r;
    }
    if (message == WM_DESTROY) {
        for (Item* item : m_items) {
            if (item->hThumb)
                DeleteObject(item->hThumb);
            delete item;
        }
        // Leaves the destructor nothing to free a second time. A window created again starts empty
        // until FillFromFolder runs.
        m_items.clear();
        CKemItemCatalogCtrl::DeleteAllItems(FALSE);
    }
    return CKemItemCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}
